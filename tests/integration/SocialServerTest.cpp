// The social link played headless against the dev server: the connect popup links the account
// through the stand-in kit, the friends button then lists a friend who plays (and the map shows
// their avatar at their level), an invitation is rewarded once, and the leaderboards open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "battle/map/GameMap.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "net/FacebookManager.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/social/LocalSocialKit.h"
#include "screens/FriendListing.h"
#include "screens/GameWorld.h"
#include "screens/MetaPopups.h"
#include "screens/PlayScreen.h"
#include "screens/TopPopup.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/FramesUntil.h"
#include "ui/SmLabel.h"

namespace {

struct SocialOnline : ::testing::Test {
    DevServer server;
    RecordingHost host;
    GameManager* gm = nullptr;
    std::shared_ptr<LocalSocialKit> kit = std::make_shared<LocalSocialKit>();

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        SuperManager::setScale(1);
        host.deviceId = "social-" + std::to_string(::getpid());
        host::NativeUtil::setHost(&host);
        engine::UserDefault::getInstance()->setIntegerForKey("load", 1);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        gm = GameManager::getInstance();
        gm->loadConfig("BRENNVALE");
        gm->loadJsonNames();
        gm->addPair(997, "player/login");
        gm->addPair(998, "player/connectFB");
        gm->setJsonUrl(server.baseUrl());
        gm->setSignature(server.signature(host.deviceId, gm->platform));
        gm->setSession("");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        SIOManager::getInstance()->setUrl(server.socketUrl());
        engine::HttpClient::getInstance()->setTimeoutForConnect(10);
        engine::HttpClient::getInstance()->setTimeoutForRead(10);
        SocialKit::install(kit);
        FacebookManager::getInstance()->init();
        GameScreen::setSocialLogin([](int, int) { FacebookManager::getInstance()->login(); },
                                   [] { FacebookManager::getInstance()->logout(); });
        MetaPopups::installForGame();
    }
    void TearDown() override {
        FriendListing::destroyInstance();
        TopPopup::destroyInstance();
        PlayPopups::install(nullptr);
        FacebookManager::destroyInstance();
        SocialKit::install(nullptr);
        resetScreens();
        UnitCatalogue::clear();
    }
    GameScreen* current() { return dynamic_cast<GameScreen*>(gm->getScreen()); }

    // A second player, linked as `fbId`, straight over the HTTP API.
    void linkedPlayer(const std::string& device, const std::string& fbId, const std::string& name) {
        const std::string sig = server.signature(device, 2);
        Obj login;
        const std::string a = server.post("player/login", R"({"deviceId":")" + device + R"(","session":"","platform":2,"deviceToken":"","version":"20171214","signature":")" + sig + R"(","config":0})");
        ASSERT_TRUE(login.loadFrom(a.data(), int(a.size()))) << a;
        const std::string b = server.post("player/connectFB", R"({"deviceId":")" + device + R"(","session":")" + login.getString("session", "") +
                                                                   R"(","platform":2,"name":")" + name + R"(","fbId":")" + fbId +
                                                                   R"(","accessToken":"sandbox:)" + fbId + R"(","choice":1,"force":0})");
        Obj linked;
        ASSERT_TRUE(linked.loadFrom(b.data(), int(b.size()))) << b;
        ASSERT_EQ(linked.getInt("ec", -1), 0) << b;
    }
    Obj serverPlayer() {
        std::string reply;
        Obj o;
        if (server.control("{\"action\":\"player\",\"deviceId\":\"" + host.deviceId + "\"}", &reply))
            o.loadFrom(reply.data(), int(reply.size()));
        return o;
    }
};

TEST_F(SocialOnline, LinkListFriendsInviteAndSeeTheLeaderboard) {
    linkedPlayer("fern-" + std::to_string(::getpid()), "fb-fern", "Fern");
    LocalSocialKit::Script me = LocalSocialKit::parse("{}");
    me.account = {"fb-me", "Me", "", "", "", ""};
    me.friends = {{"fb-fern", "Fern", "", "", "", ""}, {"fb-new", "Newt", "", "", "", "https://pictures.example/newt.png"}};
    kit->setScript(me);

    SplashScreen::setNextScreen([] { return static_cast<GameScreen*>(PlayScreen::createNext()); });
    SplashScreen::start();
    ASSERT_TRUE(framesUntil([&] { return dynamic_cast<PlayScreen*>(current()) != nullptr; }, 60)) << "still on the splash";
    GameWorld* world = GameWorld::getInstance();
    ASSERT_NE(world, nullptr);
    // Held to the end: the link may rebuild the world map, and this one must stay readable.
    engine::RefPtr<GameWorld> unlinked(world);

    // Not linked: the friends button offers the link, which goes through the kit.
    world->openFriend();
    ASSERT_TRUE(framesUntil([] { return ConnectPopup::getInstance()->isShowing(); }));
    ConnectPopup::getInstance()->connect();
    ASSERT_TRUE(framesUntil([&] { return serverPlayer().getString("fbId", "") == "fb-me"; }, 10)) << serverPlayer().toString();
    framesUntil([] { return false; }, 0.3);
    // The link may have rebuilt the world map: the one shown now.
    world = GameWorld::getInstance();
    ASSERT_NE(world, nullptr);

    // Linked: the friends who play, at their levels.
    world->openFriend();
    FriendListing* friends = FriendListing::getInstance();
    ASSERT_TRUE(framesUntil([&] { return friends->isShowing() && !friends->getFriends().empty(); }, 10));
    EXPECT_EQ(friends->getFriends()[0]->getString("name", ""), "Fern");
    EXPECT_EQ(friends->getFriends()[0]->getInt("level", 0), 1);

    // The kit's friends to invite; one invitation, rewarded once by the server.
    friends->openInvitations();
    ASSERT_TRUE(framesUntil([&] { return friends->getTab() == FriendListing::INVITE && !friends->getShown().empty(); }, 10));
    const long long goldBefore = Manager::getInstance()->getGold();
    Obj* newt = nullptr;
    for (const auto& e : friends->getShown())
        if (e->getString("id", "") == "fb-new") newt = e.get();
    ASSERT_NE(newt, nullptr);
    friends->invite(newt);
    ASSERT_TRUE(framesUntil([&] { return Manager::getInstance()->getGold() > goldBefore; }, 10));
    EXPECT_EQ(Manager::getInstance()->getGold(), serverPlayer().getInt64("gold", -1));
    EXPECT_EQ(friends->getInvitedLabel()->getString(), "Invited friend: 1/5");
    friends->hide();

    // The leaderboards answer and show.
    sendData(31, nullptr);
    TopPopup* top = TopPopup::getInstance();
    ASSERT_TRUE(framesUntil([&] { return top->isShowing(); }, 10));
    EXPECT_EQ(top->getCode(), 31);
    EXPECT_NE(top->getOwnRow(), nullptr);
}

}  // namespace
