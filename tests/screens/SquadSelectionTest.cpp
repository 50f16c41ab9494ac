// The squad store: top-up to four buildings, slot limits, owned heroes and usable skills, and
// the "squad.bin" file through fresh installs, round trips and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "platform/engine/io/FileUtils.h"
#include "screens/SquadSelection.h"
#include "tests/units/UnitFixture.h"

namespace {

// Every entry after the town center brings its own leading comma, so the JSON stays valid when
// buildings is 0 and the first loop adds nothing. catalogue(2) holds T1 and T2; the six heroes and
// four skills are there for any count, each kind one more than its slots.
std::string catalogue(int buildings) {
    std::string objects = R"({"type": "home", "name": "Town Center"})";
    for (int i = 1; i <= buildings; ++i) objects += R"(, {"type": "tower", "name": "T)" + std::to_string(i) + "\"}";
    for (int i = 1; i <= 6; ++i) objects += R"(, {"type": "hero", "name": "H)" + std::to_string(i) + "\"}";
    objects += R"(, {"type": "soldier", "name": "Footman"}, {"type": "monster", "name": "Goblin"})";
    return R"({"objects": [)" + objects +
           R"(], "skill": [{"name": "S1"}, {"name": "S2"}, {"name": "S3"}, {"name": "S4"}]})";
}

using Keys = std::vector<std::string>;

// Keeps the order of the infos, so a comparison with a Keys list also checks the order the store
// returns.
Keys keysOf(const std::vector<Info*>& infos) {
    Keys out;
    for (Info* i : infos) out.push_back(i->getKey());
    return out;
}

// Gives each test its own catalogue and a store path with no file behind it. files must stay
// declared above path, because members are initialised in that order and path calls it.
struct Squad : ::testing::Test {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->getWritablePath() + "squad_test.bin";

    // Six buildings leave two spare beyond the four slots, which the swapping test needs.
    void SetUp() override { useCatalogue(6); }
    // Both the store and its ".bad" copy go, or the next test would not start as a fresh install.
    // The catalogue is shared static state and has to be cleared too.
    void TearDown() override {
        files->removeFile(path);
        files->removeFile(path + ".bad");
        UnitCatalogue::clear();
    }
    // Skeletons are installed for numbers 1 to 8, more than any catalogue here declares, so the
    // building count alone decides how many towers there are. A test may call this again to
    // replace the catalogue from SetUp.
    void useCatalogue(int buildings) {
        Keys installed = {"towncenter", "footman", "goblin"};
        for (int i = 1; i <= 8; ++i)
            for (const char* p : {"t", "h", "s"}) installed.push_back(p + std::to_string(i));
        unitfixture::installSkeletons(installed);
        Obj* config = unitfixture::parse(catalogue(buildings));
        UnitCatalogue::loadConfig(config);
        config->release();
    }
    // Looks up by the lower-case key such as "t1", while the catalogue and getSquad use the name
    // "T1".
    static Info* def(const std::string& key) { return unitfixture::byKey(key); }
    std::string fileText() const { return files->getStringFromFile(path); }
};

TEST_F(Squad, FreshInstallGetsTheFirstFourBuildingsAndKeepsThemTopped) {
    SquadSelection s(path);
    // A store file that does not exist is a normal start, so no message is left.
    EXPECT_EQ(s.loadMessage(), "");
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::TOWER)), (Keys{"t1", "t2", "t3", "t4"}));
    // The town center has type "home" and takes no tower slot.
    EXPECT_FALSE(s.isSelected(def("towncenter")));
    // Unselecting below four is undone by the next query.
    EXPECT_EQ(s.setSelected(def("t2"), false), SquadSelection::Result::Done);
    // The query refills the free slot with the first building that is off, which is t2 again. It
    // returns to second place, so the list does not follow the order of selecting.
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::TOWER)), (Keys{"t1", "t2", "t3", "t4"}));
    // A fifth does not fit; swapping one out first does.
    EXPECT_EQ(s.setSelected(def("t6"), true), SquadSelection::Result::SlotsFull);
    EXPECT_FALSE(s.isSelected(def("t6")));
    // No getSelected may come between this call and the next: it would put t2 back, and t6 would
    // get SlotsFull once more.
    EXPECT_EQ(s.setSelected(def("t2"), false), SquadSelection::Result::Done);
    EXPECT_EQ(s.setSelected(def("t6"), true), SquadSelection::Result::Done);
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::TOWER)), (Keys{"t1", "t3", "t4", "t6"}));
    // The first store is still alive here, so the swap must have reached the file during
    // setSelected and not at destruction.
    SquadSelection again(path);
    EXPECT_EQ(keysOf(again.getSelected(SquadSelection::TOWER)), (Keys{"t1", "t3", "t4", "t6"}));
}

TEST_F(Squad, SmallCataloguesTopUpAsFarAsTheyGo) {
    for (int buildings : {0, 2, 4}) {
        useCatalogue(buildings);
        // Without this the second round would load what the first one saved.
        files->removeFile(path);
        SquadSelection s(path);
        EXPECT_EQ(s.getSelected(SquadSelection::TOWER).size(), size_t(buildings));
        EXPECT_TRUE(s.clear(SquadSelection::TOWER));
        // Clearing cannot leave the towers empty for longer than until the next query, which tops
        // up to the smaller of four and the catalogue's size.
        EXPECT_EQ(s.getSelected(SquadSelection::TOWER).size(), size_t(buildings)) << "topped up again";
    }
}

TEST_F(Squad, HeroAndSkillSlotsFillUpToTheirCountAndTheBattleGetsOnlyOwnedAndUsableOnes) {
    SquadSelection s(path);
    using R = SquadSelection::Result;
    // The steps share one store and build on each other. With h1 to h5 on, h6 is refused, yet h5
    // again is Done because nothing changes; h2 going off then makes room for h6. Skills do the
    // same with three slots, and turning s1 off twice is also Done.
    struct Step {
        const char* key;
        bool on;
        R result;
    } steps[] = {
        {"h1", true, R::Done}, {"h2", true, R::Done}, {"h3", true, R::Done}, {"h4", true, R::Done},
        {"h5", true, R::Done}, {"h6", true, R::SlotsFull}, {"h5", true, R::Done},  // already on: no change
        {"h2", false, R::Done}, {"h6", true, R::Done},                               // a freed slot takes it
        {"s1", true, R::Done}, {"s2", true, R::Done}, {"s3", true, R::Done}, {"s4", true, R::SlotsFull},
        {"s1", false, R::Done}, {"s1", false, R::Done}, {"s4", true, R::Done},
    };
    for (const Step& st : steps) EXPECT_EQ(s.setSelected(def(st.key), st.on), st.result) << st.key << " " << st.on;
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::HERO)), (Keys{"h1", "h3", "h4", "h5", "h6"}));
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::SKILL)), (Keys{"s2", "s3", "s4"}));

    // What reaches the battle: owned heroes, and skills with uses left when asked for usable ones.
    def("h3")->setBought(false);
    def("s3")->setRemain(0);
    // h3 drops out through the ownership check alone; nobody unselected it.
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::HERO)), (Keys{"h1", "h4", "h5", "h6"}));
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::SKILL, true)), (Keys{"s2", "s4"}));
    // Passing false shows that s3 is still selected and was only filtered out for having no uses
    // left.
    EXPECT_EQ(keysOf(s.getSelected(SquadSelection::SKILL, false)), (Keys{"s2", "s3", "s4"}));
    EXPECT_EQ(s.getSquad(SquadSelection::SKILL), (Keys{"S2", "S4"})) << "the battle gets names of usable ones";
    EXPECT_EQ(s.getSquad(SquadSelection::HERO), (Keys{"H1", "H4", "H5", "H6"}));
    EXPECT_TRUE(s.getSquad(3).empty());
    EXPECT_TRUE(s.clear(SquadSelection::SKILL));
    // Skills have no top-up, so unlike the towers they stay empty after a clear.
    EXPECT_TRUE(s.getSelected(SquadSelection::SKILL).empty());
    // Four and not five, because h3 is still not owned.
    EXPECT_EQ(s.getSelected(SquadSelection::HERO).size(), 4u) << "clearing one kind leaves the others";
}

TEST_F(Squad, RoundTripIsCompactJsonAndEditedFilesAreCutToTheSlots) {
    {
        SquadSelection s(path);
        s.setSelected(def("h2"), true);
        s.setSelected(def("s1"), true);
    }
    // No tower keys appear, because nothing has asked for the towers yet and the top-up happens in
    // that query.
    EXPECT_EQ(fileText(), R"({"h2":1,"s1":1})");
    SquadSelection back(path);
    EXPECT_TRUE(back.isSelected(def("h2")));
    EXPECT_TRUE(back.isSelected(def("s1")));
    EXPECT_FALSE(back.isSelected(def("h1")));

    // Hand-edited: too many heroes, keys of nothing installed, a zero and a text value.
    ASSERT_TRUE(files->writeStringToFile(
        R"({"h1":1,"h2":1,"h3":1,"h4":1,"h5":1,"h6":1,"dragon":1,"s1":0,"s2":"x","t6":1})", path));
    SquadSelection edited(path);
    // Unknown keys and odd values are passed over one by one; they do not make the file count as
    // damaged.
    EXPECT_EQ(edited.loadMessage(), "");
    EXPECT_EQ(keysOf(edited.getSelected(SquadSelection::HERO)), (Keys{"h1", "h2", "h3", "h4", "h5"}));
    EXPECT_TRUE(edited.getSelected(SquadSelection::SKILL).empty());
    // t6 from the file keeps its slot and the top-up adds t1, t2 and t3 to reach four.
    EXPECT_EQ(keysOf(edited.getSelected(SquadSelection::TOWER)), (Keys{"t1", "t2", "t3", "t6"}));
}

TEST_F(Squad, DamagedFilesGiveTheDefaultWithAReasonAndAreKeptAside) {
    // reason is only a part of the expected message. The binary case passes its length of 3, since
    // a string built up to the first zero byte would be empty and repeat the case above it.
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {R"({"h1":1,"h2)", "not valid JSON"},  // a write cut short
        {"", "empty"},
        {R"([1,2,3])", "does not hold a map"},
        {std::string("\x00\x01\xff", 3), "not valid JSON"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(files->writeStringToFile(c.bytes, path));
        SquadSelection s(path);
        EXPECT_NE(s.loadMessage().find(c.reason), std::string::npos) << s.loadMessage();
        // Nothing is salvaged: the h1 that stands before the cut in the first case is dropped as
        // well.
        EXPECT_TRUE(s.getSelected(SquadSelection::HERO).empty());
        EXPECT_EQ(keysOf(s.getSelected(SquadSelection::TOWER)), (Keys{"t1", "t2", "t3", "t4"}));
        EXPECT_EQ(files->getStringFromFile(path + ".bad"), c.bytes) << "the damaged file is kept";
        EXPECT_EQ(fileText(), R"({"t1":1,"t2":1,"t3":1,"t4":1})") << "and the default written in its place";
        // Each round must make its own copy, not find the one from the round before.
        files->removeFile(path + ".bad");
    }
}

// A plain file stands where the folder should be, so writing below it fails. It lies outside the
// fixture's paths, which is why the test removes it itself.
TEST_F(Squad, AFailedWriteIsReported) {
    std::string notAFolder = files->getWritablePath() + "squad_parent";
    ASSERT_TRUE(files->writeStringToFile("", notAFolder));  // the file's folder is a file
    SquadSelection s(notAFolder + "/squad.bin");
    EXPECT_EQ(s.setSelected(def("h1"), true), SquadSelection::Result::NotSaved);
    EXPECT_NE(s.saveMessage().find("could not be written"), std::string::npos);
    EXPECT_TRUE(s.isSelected(def("h1"))) << "the selection itself still holds for this run";
    files->removeFile(notAFolder);
}

}  // namespace
