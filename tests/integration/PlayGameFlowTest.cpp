// The game played headless against the dev server through its screens: the splash logs in and
// preloads, the world map shows, a tap on the current flag opens the difficulty choice, the
// battle is fought and its result recorded by the server, and the map then shows the level's
// stars with the next flag open; with the server down the play ends at the splash.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <string>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "platform/engine/net/HttpClient.h"
#include "screens/GameLevel.h"
#include "screens/GameWorld.h"
#include "screens/GameWorldItem.h"
#include "screens/PlayFlow.h"
#include "screens/PlayScreen.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/DevServer.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {

// The parameters of the requests of one id the server received.
std::vector<Obj> received(DevServer& server, int id) {
    Obj state(Obj::Map);
    const std::string text = server.state();
    std::vector<Obj> out;
    if (!state.loadFrom(text.data(), static_cast<int>(text.size()))) return out;
    Obj* list = state.at("requests");
    for (int i = 0; list && i < list->size(); ++i)
        if (list->at(i)->getInt("id", -1) == id) out.emplace_back(list->at(i)->at("params"));
    return out;
}

struct PlayGame : ::testing::Test {
    DevServer server;
    RecordingHost host;
    GameManager* gm = nullptr;
    std::vector<std::string> lines;

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        SuperManager::setScale(1);
        host.deviceId = "flow-" + std::to_string(::getpid());
        host::NativeUtil::setHost(&host);
        engine::UserDefault::getInstance()->setIntegerForKey("load", 1);
        // A player past the guided first steps, with a full energy bar.
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        gm = GameManager::getInstance();
        gm->loadConfig("BRENNVALE");
        gm->loadJsonNames();
        gm->addPair(997, "player/login");
        gm->setJsonUrl(server.baseUrl());
        gm->setSignature(server.signature(host.deviceId, gm->platform));
        gm->setSession("");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        SIOManager::getInstance()->setUrl(server.socketUrl());
        engine::HttpClient::getInstance()->setTimeoutForConnect(30);
        engine::HttpClient::getInstance()->setTimeoutForRead(30);
    }
    void TearDown() override { resetScreens(); }

    std::string all() const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }
    bool has(const std::string& part) const { return all().find(part) != std::string::npos; }
};

}  // namespace

TEST_F(PlayGame, FromTheSplashAFlagTapPlaysALevelAndTheMapShowsItsStarsAndTheNextFlag) {
    const bool ok = playGameHeadless(1, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(ok) << all();
    // The road through the screens, each step printed.
    EXPECT_TRUE(has("login: ok")) << all();
    EXPECT_TRUE(has("world map: 9 flags: 1 current, 2 locked")) << all();
    EXPECT_TRUE(has("tap: flag 1 at ")) << all();
    EXPECT_FALSE(has("chosen directly")) << "the tap itself opens the difficulty choice:\n" << all();
    EXPECT_TRUE(has("STAGE 1: stars 0")) << all();
    EXPECT_TRUE(has("first battle frame: ")) << all();
    EXPECT_TRUE(has("reply 21 (ec 0)")) << all();
    EXPECT_TRUE(has("finish: win, level 1, stars 1")) << all();
    EXPECT_TRUE(has("world map: 9 flags: 1 won 1 star, 2 current, 3 locked")) << all();
    EXPECT_TRUE(has("next flag: 2, open")) << all();
    EXPECT_FALSE(has("session")) << "the session is a secret:\n" << all();

    // The server recorded one won result of level 1.
    std::vector<Obj> results = received(server, PlayScreen::kResultRequest);
    ASSERT_EQ(results.size(), 1u) << server.state();
    EXPECT_EQ(results[0].getInt("level", 0), 1);
    EXPECT_EQ(results[0].getInt("star", 0), 1);

    // What the map shows: the stars on flag 1, flag 2 open, flag 3 still locked.
    PlayScreen* screen = PlayScreen::getInstance();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(gm->getScreen(), screen);
    EXPECT_TRUE(screen->isWorldShowing());
    GameWorld* world = screen->getWorld();
    GameLevel* won = world->levelAt(0);
    EXPECT_EQ(won->getLevelType(), GameLevel::WON);
    EXPECT_TRUE(won->getStars()->isVisible());
    EXPECT_EQ(won->getStars()->getName(), "world_1star.png");
    GameLevel* next = world->levelAt(1);
    EXPECT_EQ(next->getLevelType(), GameLevel::CURRENT);
    EXPECT_TRUE(next->isEnable());
    EXPECT_EQ(next->getNumber()->getString(), "2");
    EXPECT_EQ(world->levelAt(2)->getLevelType(), GameLevel::LOCKED);

    // The first page's art arrived after the switch from the splash, and the map covers the screen.
    GameWorldItem* page = world->getWorld(0);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->getChildByName(page->pointName()), nullptr);
    EXPECT_EQ(page->thumb, nullptr);
    engine::Rect drawn = page->getNodeToWorldTransform().apply(
        engine::Rect(0, 0, page->getContentSize().width, page->getContentSize().height));
    EXPECT_NEAR(drawn.getMinX(), 0, 1);
    EXPECT_NEAR(drawn.getMinY(), 0, 1);
    EXPECT_NEAR(drawn.getMaxX(), screen->getContentSize().width, 1);
    EXPECT_NEAR(drawn.getMaxY(), screen->getContentSize().height, 1);
}

TEST_F(PlayGame, AServerThatIsDownEndsThePlayAtTheSplashWithTheReason) {
    server.stop();
    EXPECT_FALSE(playGameHeadless(1, [&](const std::string& line) { lines.push_back(line); }));
    EXPECT_TRUE(has("login: failed; the splash asks to retry")) << all();
    EXPECT_FALSE(has("tap: ")) << all();
    EXPECT_EQ(PlayScreen::getInstance(), nullptr);
}

// Pushes in the middle of a battle that nobody asked for: an arena outcome, a link reply that
// is a text, a result reply, then a social-link reply whose profile takes the battlefield away. The driver neither counts the first as the
// battle's answer nor reads the battlefield after the second freed it.
TEST_F(PlayGame, RepliesNobodyAskedForMidBattleNeitherFoolNorCrashTheDriver) {
    bool pushed = false;
    auto midBattle = [&] {
        PlayScreen* screen = PlayScreen::getInstance();
        if (pushed || !screen || !screen->isBattleReady()) return;
        pushed = true;
        // An arena outcome outside any match, and a link reply that is no profile: both ignored.
        ASSERT_TRUE(server.push(PlayScreen::kArenaOutcomePush, R"({"ec":0,"isWin":1,"gem":9,"addGem":9})"));
        ASSERT_TRUE(server.push(998, R"("x")"));
        ASSERT_TRUE(server.push(PlayScreen::kResultRequest, R"({"ec":0,"gold":5,"level":1,"addStar":3,"addGold":5})"));
        ASSERT_TRUE(server.push(998, R"({"ec":0,"session":"other","uid":99,"gold":7,"gem":7,"levelArray":[],
                                        "hero":{"Knight":"x"},"heroCard":{"Knight":"y"}})"));
    };
    EXPECT_FALSE(playGameHeadless(1, [&](const std::string& line) { lines.push_back(line); }, std::chrono::steady_clock::now(),
                                  midBattle));
    EXPECT_TRUE(pushed) << all();
    EXPECT_TRUE(has("reply 21 (ec 0)")) << all();
    EXPECT_TRUE(has("level 1: the battle was taken away by a reply (unfinished)")) << all();
    EXPECT_FALSE(has("finish: ")) << "the unasked 21 is no answer:\n" << all();
}

namespace {
// Runs the headless runner on a replay; its printed lines.
std::string replayWithRunner(const std::string& replayJson, int& status) {
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + "live-replay.json";
    files->writeStringToFile(replayJson, path);
    const std::string program = std::string(BV_ASSETS_DIR) + "/../app/brennvale";
    FILE* p = ::popen(("'" + program + "' replay '" + path + "' 2>/dev/null").c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    status = p ? ::pclose(p) : -1;
    return out;
}

struct LiveReplay : PlayGame, ::testing::WithParamInterface<int> {};
}  // namespace

// A battle played live through the screens (path workers threaded), at a display rate, sends
// its replay with the result; the runner plays it again to the hash the game recorded.
TEST_P(LiveReplay, ABattleOfTheGameReplaysToItsOwnHash) {
    const int fps = GetParam();
    setHeadlessFrameTime(1.0f / fps);
    const bool ok = playGameHeadless(1, [&](const std::string& line) { lines.push_back(line); });
    setHeadlessFrameTime(1.0f / 60);
    ASSERT_TRUE(ok) << all();
    EXPECT_TRUE(has("reply 21 (ec 0)")) << "the server played the battle again and paid it:\n" << all();
    std::vector<Obj> results = received(server, PlayScreen::kResultRequest);
    ASSERT_EQ(results.size(), 1u) << server.state();
    const Obj* replay = results[0].at("replay");
    ASSERT_NE(replay, nullptr) << results[0].toString();
    EXPECT_EQ(replay->getInt("level", 0), 1);
    const Obj* commands = replay->at("commands");
    ASSERT_TRUE(commands && commands->size() > 0);
    const std::string hash = replay->getString("hash", "");
    ASSERT_EQ(hash.size(), 16u);

    int status = -1;
    const std::string out = replayWithRunner(replay->toString(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("hash: " + hash), std::string::npos) << out;
    EXPECT_NE(out.find("result: won"), std::string::npos) << out;
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(FramesASecond, LiveReplay, ::testing::Values(30, 60, 144));
