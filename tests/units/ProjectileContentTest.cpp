// The content compiler's rules for shooters: projectile skeletons, ice shards and trails.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/io/FileUtils.h"
#include "tests/units/ContentFiles.h"

namespace {

using contentfiles::dir;
using contentfiles::expectRefused;
using contentfiles::kHome;
using contentfiles::skeletonFiles;
using contentfiles::write;

// The bones ice1 and ice2 matter to a tower that shoots "ice": a picture is wanted for each, which
// is how Frost comes to miss ice2.png. The attack animation fires its event, so the towers have no
// fault there.
const char* kTower = R"({"bones": [{"name": "root"}, {"name": "ice1", "parent": "root"}, {"name": "ice2", "parent": "root"}],
    "events": {"attack": {}}, "animations": {
    "lv1idle": {"duration": 1}, "lv1attack": {"duration": 1, "events": [{"time": 0.5, "name": "attack"}]}}})";
// A complete projectile: it flies, explodes, and has the bones "root" and "trail" to hang
// particles on. It has no "wing", which the Trails tower relies on.
const char* kBullet = R"({"bones": [{"name": "root"}, {"name": "trail", "parent": "root"}],
    "animations": {"flying": {"duration": 0.5}, "explosion": {"duration": 0.4}}})";

TEST(ProjectileContent, TheCompilerRefusesShootersWithBrokenProjectiles) {
    std::string root = dir("shots");
    write(root + "/raw/p.png", "not looked at");
    skeletonFiles(root, "home", kHome);
    // Five towers share one skeleton, but "blind" gets no projectile file below. A projectile's
    // key is the tower's key plus "bullet", so the compiler asks for blindbullet.json.
    for (const char* k : {"good", "blind", "numb", "frost", "trails"}) skeletonFiles(root, k, kTower);
    for (const char* k : {"goodbullet", "frostbullet", "trailsbullet"}) skeletonFiles(root, k, kBullet);
    // The good tower's damage look, so that only projectile faults are reported for it.
    skeletonFiles(root, "gooddamage", R"({"bones": [{"name": "root"}], "animations": {"60per": {}, "30per": {}}})");
    // It can fly but has no "explosion", the one animation fault expected for Numb.
    skeletonFiles(root, "numbbullet", R"({"bones": [{"name": "root"}], "animations": {"flying": {}}})");
    // With ice1.png written and ice2.png left out, the test can tell a check of each shard from a
    // blanket complaint.
    write(root + "/raw/ice1.png", "a shard");
    // Two particle files that differ in the sign of maxParticles: 5 is accepted, -5 is out of
    // range. A third name, "gone", is used below without a file.
    write(root + "/raw/fine.plist", R"(<plist><dict><key>maxParticles</key><integer>5</integer>
        <key>particleLifespan</key><real>1</real></dict></plist>)");
    write(root + "/raw/broken.plist", R"(<plist><dict><key>maxParticles</key><integer>-5</integer></dict></plist>)");
    // Good is a correct shooter placed among the broken ones. Trails puts three particle faults on
    // three bones: an unknown bone with a good file, a known bone with a bad file, and a known
    // bone with no file.
    write(root + "/containers/config.dat.json", R"({
      "objects": [
        {"type": "home", "name": "Home"},
        {"type": "tower", "name": "Good", "actionType": "archer", "bulletParticle": {"trail": {"name": "fine"}}},
        {"type": "tower", "name": "Blind", "actionType": "bomb"},
        {"type": "tower", "name": "Numb", "actionType": "archer", "bulletSpeed": 0},
        {"type": "tower", "name": "Frost", "actionType": "magic", "bullet": "ice"},
        {"type": "tower", "name": "Trails", "actionType": "archer", "bullet": "fire",
         "bulletParticle": {"wing": {"name": "fine"}, "trail": {"name": "broken"}, "root": {"name": "gone"}}}
      ]
    })");
    const std::string output = expectRefused(root, "shots-out", {
        "\"objects[2]\": shoots, but its projectile skeleton is missing: skeleton \"blindbullet.json\"",
        "\"objects[3].bulletSpeed\": must be a number above 0",
        "\"objects[3]\": projectile skeleton \"numbbullet\" has no animation \"explosion\"",
        "\"objects[4]\": ice shard picture \"ice2.png\" is not in",
        "\"objects[5].bullet\": must be \"\" (an arrow) or \"ice\"",
        "\"objects[5].bulletParticle.wing\": projectile skeleton \"trailsbullet\" has no bone \"wing\"",
        "\"objects[5].bulletParticle.trail.name\": particle file \"broken.plist\": \"maxParticles\" is out of range",
        "\"objects[5].bulletParticle.root.name\": particle file \"gone.plist\" is not in",
    });
    // Good sits at objects[1] and must not be mentioned at all. This guards against rules that
    // refuse correct shooters too.
    EXPECT_EQ(output.find("objects[1]"), std::string::npos) << output;
    EXPECT_EQ(output.find("\"ice1.png\" is not in"), std::string::npos) << output;
}

}  // namespace
