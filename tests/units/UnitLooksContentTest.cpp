// The unit configuration's effects, attachments and battle looks: what the compiler refuses,
// and that the demo content exercises every key the battle unit reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"
#include "tests/units/ContentFiles.h"

namespace {

using contentfiles::dir;
using contentfiles::expectRefused;
using contentfiles::kHome;
using contentfiles::kWalker;
using contentfiles::skeletonFiles;
using contentfiles::write;


// Builds a skeleton with a root bone and one animation of the given name. The tests choose a right
// or a wrong name to decide whether a look is accepted.
std::string look(const std::string& animation) {
    return R"({"bones": [{"name": "root"}], "animations": {")" + animation + R"(": {"duration": 1}}})";
}

}  // namespace

// Faults in effects, attachments and shared battle skeletons are gathered on one monster, so the
// path in each message has to tell them apart.
TEST(UnitContent, TheCompilerChecksEffectsAttachmentsAndLooks) {
    std::string root = dir("looks");
    write(root + "/raw/p.png", "not looked at");
    skeletonFiles(root, "towncenter", kHome);
    skeletonFiles(root, "grunt", kWalker);
    // "block" has the expected "animation" and effect_critical has it under a wrong name, while
    // effect_stun is not written at all. That gives one good, one faulty and one absent shared
    // skeleton.
    skeletonFiles(root, "block", look("animation"));
    skeletonFiles(root, "effect_critical", look("wrong"));
    // Both files exist but lack what Grunt asks of them: a dead effect needs "explosion", and the
    // totem is told to play "float" though it can only "spin".
    skeletonFiles(root, "burst", look("animation"));
    skeletonFiles(root, "totem", look("spin"));
    // The place in the "effect" array becomes the second index of a message: the freeze with the
    // unknown "dance" is objects[1].effect[2]. The bare "attack_effect" names a skeleton directly,
    // without a bone.
    write(root + "/containers/config.dat.json", R"({
      "objects": [
        {"type": "home", "name": "Town Center"},
        {"type": "monster", "name": "Grunt", "miss": 2, "targetCount": 0,
         "effect": [{"name": "fireball", "state": "sometimes"},
                    {"name": "stun", "state": "attack", "value": 1},
                    {"name": "freeze", "animation": "dance", "percent": 0.2},
                    {"name": "replace", "state": "die", "range": -1}],
         "deadEffect": {"root": {"name": "burst"}},
         "skeleton": {"root": {"name": "totem", "animation": "float"}},
         "particle": {"hand": {"name": "sparks"}},
         "attack_effect": "slash"}
      ]
    })");
    // An attachment is checked for its file and for its bone separately. "hand" fails both and
    // must give two messages, so a check that stops at the first fault would not pass.
    const std::string output = expectRefused(root, "looks-out", {
        "\"objects[1].effect[0].name\": must be one of critical",
        "\"objects[1].effect[0].state\": must be one of always",
        "\"objects[1].effect[1].percent\": an attack effect with no chance never happens",
        "\"objects[1].effect[2].delay\": a special action needs a delay above 0",
        "\"objects[1].effect[2].animation\": skeleton \"grunt.json\" has no animation \"dance\"",
        "\"objects[1].effect[3]\": splits into nothing",
        "\"objects[1].effect[3].range\": must not be negative",
        "\"objects[1].miss\": must be a chance from 0 to 1",
        "\"objects[1].targetCount\": must be 1 or more",
        "\"objects[1].deadEffect.root\": skeleton \"burst.json\" has no animation \"explosion\"",
        "\"objects[1].skeleton.root\": skeleton \"totem.json\" has no animation \"float\"",
        "\"objects[1].particle.hand\": particle file \"sparks.plist\" is not in",
        "\"objects[1].particle.hand\": skeleton \"grunt.json\" has no bone \"hand\"",
        "\"objects[1].attack_effect\": skeleton \"slash.json\" is not in",
        "\"objects\": skeleton \"effect_critical.json\" has no animation \"animation\"",
        "\"objects\": skeleton \"effect_stun.json\" is not in",
    });
    // The well-formed shared skeleton must not be reported along with the two bad ones.
    EXPECT_EQ(output.find("\"objects\": skeleton \"block.json\""), std::string::npos) << output;
}

// Guards the demo content, not the code: if the last unit that uses a feature is removed from the
// configuration, the matching check fails.
TEST(UnitContent, TheDemoUnitsUseEveryKeyOfTheBattleUnit) {
    ASSERT_TRUE(UnitCatalogue::loadFile(std::string(BV_ASSETS_DIR) + "/config.dat"));
    // Some definition at some level satisfies each rule.
    auto anyone = [](const std::function<bool(Obj* def)>& rule) {
        // The base definition is tried first, then each level's own data, since a key may appear
        // only from some level on. Units without levels have a null list, which the loop condition
        // checks before asking for its size.
        for (Info* info : UnitCatalogue::getInfos()) {
            if (rule(info->getData())) return true;
            for (int i = 0; info->levels && i < info->levels->size(); ++i)
                if (rule(info->levels->at(i))) return true;
        }
        return false;
    };
    // Asks whether a key is present, whatever its value. Rules that depend on the value call
    // anyone directly.
    auto has = [&](const char* key) { return anyone([key](Obj* d) { return d->contain(key); }); };
    for (const char* key : {"dropCoin", "miss", "limit", "deadEffect", "particle", "skeleton", "rotate",
                            "attack_effect", "file", "resist", "swallow"})
        EXPECT_TRUE(has(key)) << key;
    // A missing key reads as 0 and so satisfies neither this rule nor the next. What is wanted is
    // a unit that hits at least two targets, and one whose armor is below zero.
    EXPECT_TRUE(anyone([](Obj* d) { return d->getInt("targetCount", 0) >= 2; }));
    EXPECT_TRUE(anyone([](Obj* d) { return d->getInt("armor", 0) < 0; }));
    // Looks for one effect that has the state, the name and, unless "also" is null, one further
    // key. All of them must meet in the same effect; a match spread over two effects does not
    // count.
    auto effect = [&](const std::string& state, const std::string& name, const char* also) {
        return anyone([&](Obj* d) {
            Obj* e = d->at("effect");
            if (!e) return false;
            // "effect" may be a single map or an array of maps. A single map gets one pass and is
            // used as it is; an array is walked by index.
            for (int i = 0; i < (e->is(Obj::Array) ? e->size() : 1); ++i) {
                Obj* one = e->is(Obj::Array) ? e->at(i) : e;
                // An effect that gives no state counts as "hit", so the three "hit" checks below
                // also accept effects that leave it out.
                if (one->getString("state", "hit") == state && one->getString("name", "") == name &&
                    (!also || one->contain(also)))
                    return true;
            }
            return false;
        });
    };
    EXPECT_TRUE(effect("attack", "critical", nullptr));
    EXPECT_TRUE(effect("attack", "stun", nullptr));
    EXPECT_TRUE(effect("die", "destroy", nullptr));
    EXPECT_TRUE(effect("die", "freeze", nullptr));
    EXPECT_TRUE(effect("die", "replace", nullptr));
    // The same state and name are asked for three times with a different extra key, and three
    // different units may supply them.
    EXPECT_TRUE(effect("hit", "freeze", "delay"));
    EXPECT_TRUE(effect("hit", "freeze", "random"));
    EXPECT_TRUE(effect("hit", "freeze", "animation"));
    EXPECT_TRUE(effect("always", "freeze", nullptr));
    UnitCatalogue::clear();
}
