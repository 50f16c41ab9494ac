// The shop, the wheel and the new packs against the dev server, through the desktop host's
// sandbox store and videos: gems bought through the store whose report is cut off are credited
// once after the next login, a chest bought with them opens with the server's cards and
// balances, the wheel stops on the server's slot for a free, a video and a paid spin, and a
// one-time pack is bought once and then shown as bought.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/host/DesktopHost.h"
#include "screens/ChestPopup.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameScreenPurchases.h"
#include "screens/GameWorld.h"
#include "screens/LoadingLayer.h"
#include "screens/MetaPopups.h"
#include "screens/NewPack.h"
#include "screens/PlayScreen.h"
#include "screens/ShopItem.h"
#include "screens/ShopPopup.h"
#include "screens/WheelPopup.h"
#include "ui/SmButton.h"
#include "tests/support/DevServer.h"

namespace {

// Plays the shop, wheel and pack popups on a real PlayScreen: a test presses a button, runUntil()
// turns the director's main loop until a condition holds, and the outcome is checked on three
// sides, the client's balances, the store's finished orders and the server's own records. count()
// tells how many requests with an id the server has logged, which is how a double purchase would
// show. It returns -1 when the log cannot be read, so a check for 0 fails instead of passing by
// accident.
int count(DevServer& server, int id) {
    Obj state(Obj::Map);
    const std::string text = server.state();
    int n = 0;
    if (!state.loadFrom(text.data(), int(text.size()))) return -1;
    Obj* list = state.at("requests");
    for (int i = 0; list && i < list->size(); ++i) n += list->at(i)->getInt("id", -1) == id;
    return n;
}

// Each test gets its own server, a new player and a play screen whose first replies are already
// in. The popups, managers and director are shared singletons, so what SetUp() builds has to be
// taken down again before the next test.
class ShopOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        SuperManager::setScale(1);
        gm = GameManager::getInstance();
        gm->loadConfig("BRENNVALE");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        // A purchase report kept from an earlier run would be sent after a login and upset the
        // counts of reports and orders.
        std::remove(GameScreenPurchases::path().c_str());

        // The counter separates the tests of one process and the process id separates processes:
        // the second test of process 4321 plays as "shop4321x2".
        static int n = 0;
        deviceId = "shop" + std::to_string(::getpid()) + "x" + std::to_string(++n);
        // Stored before the host is created, so that the host, the signature and the player looked
        // up on the server agree on one id.
        engine::UserDefault::getInstance()->setStringForKey(host::DesktopHost::kDeviceIdKey, deviceId);
        host = std::make_unique<host::DesktopHost>();
        host->install();
        entry::installNativeBridge();
        // Short but not zero: the store and the video still answer some frames later, as they do
        // in play, without slowing the test.
        host->setPurchaseDelay(std::chrono::milliseconds(20));
        host->setVideoDelay(std::chrono::milliseconds(20));
        gm->setJsonUrl(server.baseUrl());
        gm->addPair(997, "player/login");
        gm->setSignature(server.signature(deviceId, 2));
        SIOManager::getInstance()->setUrl(server.socketUrl());
        engine::HttpClient::getInstance()->setTimeoutForConnect(30);
        engine::HttpClient::getInstance()->setTimeoutForRead(30);
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        MetaPopups::installForGame();

        // This login goes past the game's own client, so no login reply reaches the screen. The
        // session is handed over by hand, and the balances are copied from the server further
        // down.
        const std::string session = server.login(deviceId);
        ASSERT_FALSE(session.empty());
        gm->setSession(session);
        auto* scene = engine::Scene::create();
        screen = PlayScreen::create("shop-results-" + deviceId + ".json");
        // The fixture's own reference keeps the pointer valid until TearDown() releases it,
        // whatever happens to the scene.
        screen->retain();
        scene->addChild(screen);
        gm->setScreen(screen);
        director->runWithScene(scene);
        // The session's first replies: the shop's promotion, the new packs, the wheel's look.
        ASSERT_TRUE(runUntil([&] { return !screen->getWaitShop() && !screen->getWaitSpin(); }, 20));
        runUntil([] { return false; }, 0.5);
        // The wheel may open by itself once its data is in. It is hidden so that a test starts
        // with the popup it opens itself.
        if (WheelPopup::getInstance()->isShowing()) WheelPopup::getInstance()->hide();
        // The balances of the login reply, as the server keeps them.
        Obj p = player();
        Manager::getInstance()->setGold(p.getInt64("gold", 0));
        Manager::getInstance()->setGem(p.getInt64("gem", 0));
        runUntil([] { return false; }, 0.3);
    }
    void TearDown() override {
        // Replies still on their way land while the popups and the screen they belong to exist.
        runUntil([] { return false; }, 0.5);
        ShopPopup::destroyInstance();
        WheelPopup::destroyInstance();
        NewPack::destroyInstance();
        // TearDown() also runs when an ASSERT stopped SetUp() before the screen was made.
        if (screen) screen->release();
        SIOManager::getInstance()->close();
        SkeletonLoader::destroyInstance();
        director->reset();
        LoadingLayer::destroyInstance();
        gm->clearEvents();
        gm->setScreen(nullptr);
        Manager::destroyInstance();
        PlayPopups::install(nullptr);
        host.reset();
        host::NativeUtil::setReceiver(nullptr);
        std::remove(GameScreenPurchases::path().c_str());
    }

    // The limit is real time, while each pass plays 1/60 s of game time and sleeps at least 0.5
    // ms. Animations can therefore run faster than the clock, at most about 2000 frames or 33 game
    // seconds in one real second, and the sleep leaves time for the server and the store. The
    // condition is checked before the first frame, so one that already holds costs nothing. With a
    // condition that is never true the call is a plain pause.
    bool runUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            director->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // A tap as the player makes it: through the screen's click road.
    void tap(SmButton* b) {
        // A failed ASSERT leaves only tap(), before the null button is used.
        ASSERT_NE(b, nullptr);
        b->onClick();
        runUntil([] { return false; }, 0.4);
    }
    // The player's document as the server holds it, or an empty object when the request fails.
    Obj player() {
        std::string reply;
        Obj o;
        if (server.control("{\"action\":\"player\",\"deviceId\":\"" + deviceId + "\"}", &reply))
            o.loadFrom(reply.data(), int(reply.size()));
        return o;
    }
    // Calls the hook the world has for its buttons, so no button has to be found or be visible.
    void press(GameWorld::Button b, Obj* data = nullptr) { screen->getWorld()->getHooks().onButton(b, data); }
    // The popup added last, or null when there is none. A dynamic_cast of null is null too, so
    // callers need just one check.
    SmPopup* top() { return screen->getPopups().empty() ? nullptr : screen->getPopups().back(); }
    // A missing document or field reads as -1, so it shows up as a difference and not as a balance
    // of zero.
    void expectServerBalances() {
        Obj p = player();
        EXPECT_EQ(Manager::getInstance()->getGold(), p.getInt64("gold", -1));
        EXPECT_EQ(Manager::getInstance()->getGem(), p.getInt64("gem", -1));
    }
    bool idle() { return !LoadingLayer::getInstance()->isShowing(); }

    DevServer server;
    std::string deviceId;
    std::unique_ptr<host::DesktopHost> host;
    GameManager* gm = nullptr;
    engine::Director* director = engine::Director::getInstance();
    PlayScreen* screen = nullptr;
};

TEST_F(ShopOnline, GemsFromTheStoreAreCreditedOnceThoughTheReportWasCutOffThenAChestBoughtWithThemOpens) {
    press(GameWorld::GEM);
    ShopPopup* shop = ShopPopup::getInstance();
    ASSERT_TRUE(runUntil([&] { return shop->isShowing(); }));
    ASSERT_EQ(shop->getShownTab(), ShopPopup::GEM);
    ASSERT_FALSE(shop->getItems().empty());
    const long long gemsBefore = Manager::getInstance()->getGem();
    const long long packGems = shop->getItems()[0]->getPack()->getInt64("gem", 0);

    // The server credits the order but the socket closes instead of answering.
    ASSERT_TRUE(server.closeSocketNext(8));
    tap(shop->getItems()[0]);
    // The server has logged the report and the loading layer is gone, so the client has noticed
    // the lost answer.
    ASSERT_TRUE(runUntil([&] { return count(server, 8) == 1 && idle(); }));
    runUntil([] { return false; }, 0.5);
    // The order stays open in the store and its report stays on disk until the server confirms it.
    // At this point the server has credited the gems and the client has not, which is the gap the
    // next login has to close.
    EXPECT_TRUE(host->finishedOrders().empty()) << "finished before the server said so";
    EXPECT_EQ(GameScreenPurchases::count(), 1);
    EXPECT_EQ(Manager::getInstance()->getGem(), gemsBefore);
    EXPECT_EQ(player().getInt64("gem", -1), gemsBefore + packGems);

    // The next login sends the kept report again; the server answers as the first time.
    const std::string body = server.post("player/login", "{\"deviceId\":\"" + deviceId + "\",\"session\":\"\",\"platform\":2,"
                                         "\"deviceToken\":\"\",\"version\":\"20171214\",\"signature\":\"" +
                                         server.signature(deviceId, 2) + "\",\"config\":0}");
    engine::RefPtr<Obj> login(new Obj());  // the manager keeps the login reply
    // Gives up the creator's reference, which leaves the RefPtr as the owner here.
    login->release();
    ASSERT_TRUE(login->loadFrom(body.data(), int(body.size()))) << body;
    screen->onLoginData(login.get());
    ASSERT_TRUE(runUntil([&] { return host->finishedOrders().size() == 1; }));
    runUntil([] { return false; }, 0.5);
    // Two reports but one credit: with 100 gems before and a pack of 500, both sides must end at
    // 600, not 1100.
    EXPECT_EQ(count(server, 8), 2);
    EXPECT_EQ(GameScreenPurchases::count(), 0);
    EXPECT_EQ(Manager::getInstance()->getGem(), gemsBefore + packGems);
    expectServerBalances();

    // A chest for gems: the question, then one request, and the server's cards in the result.
    auto serverCards = [this] {
        // Adds up the player's cards of all heroes on the server; a player without any counts as
        // 0. It is taken before and after the purchase to compare with what the popup shows.
        Obj p = player();
        int n = 0;
        if (Obj* hc = p.at("heroCard"))
            for (const auto& kv : hc->getMap()) n += kv.second->getInt();
        return n;
    };
    const int cardsBefore = serverCards();
    shop->showTab(ShopPopup::CHEST);
    ShopItem* metallic = nullptr;
    for (ShopItem* i : shop->getItems())
        if (i->getNameText() == "Metallic Chest") metallic = i;
    ASSERT_NE(metallic, nullptr);
    tap(metallic);
    auto* ask = dynamic_cast<ConfirmPopup*>(top());
    ASSERT_NE(ask, nullptr);
    ask->pressRight();
    tap(metallic);  // covered by the loading layer: pays nothing more
    ChestPopup* chest = nullptr;
    // The chest comes up only after the server's reply and its opening animation, so the pointer
    // is looked up again at each check.
    ASSERT_TRUE(runUntil([&] {
        chest = dynamic_cast<ChestPopup*>(top());
        return chest && chest->isTapReady();
    }));
    EXPECT_EQ(count(server, 27), 1);
    // Only texts that start with "squad_ic_" are cards. The amount follows the last 'x', so
    // "squad_ic_Foxx12" adds 12 even though the name has an 'x' of its own.
    int cards = 0;
    for (const std::string& item : chest->getItemTexts())
        if (item.rfind("squad_ic_", 0) == 0) cards += std::stoi(item.substr(item.rfind('x') + 1));
    EXPECT_GT(cards, 0);
    // The cards shown must be the ones the server added, neither invented by the client nor left
    // out.
    EXPECT_EQ(cardsBefore + cards, serverCards());
    EXPECT_EQ(chest->getKind(), 1);
    expectServerBalances();
    chest->collect();
    ASSERT_TRUE(runUntil([&] { return !chest->isShowing(); }));
}

TEST_F(ShopOnline, TheWheelStopsOnTheServersSlotForAFreeAVideoAndAPaidSpin) {
    sendData(38, nullptr);
    press(GameWorld::WHEEL);
    WheelPopup* wheel = WheelPopup::getInstance();
    ASSERT_TRUE(runUntil([&] { return wheel->isShowing() && idle(); }));
    std::vector<WheelPopup::Mode> modes;
    // Spins until the paid mode has been played. The limit of 6 is one more than the 5 spins
    // expected, so a mode that never changes ends the loop and fails the comparison below.
    for (int spin = 0; spin < 6 && (modes.empty() || modes.back() != WheelPopup::PAID); ++spin) {
        const WheelPopup::Mode mode = wheel->getMode();
        modes.push_back(mode);
        Manager::getInstance()->setGem(std::max<long long>(Manager::getInstance()->getGem(), 0));
        wheel->spin();
        if (mode == WheelPopup::PAID) {
            auto* ask = dynamic_cast<ConfirmPopup*>(top());
            ASSERT_NE(ask, nullptr) << "no question before a paid spin";
            ask->pressRight();
        }
        // Both waits are needed: right after spin() the wheel stands still until the video or the
        // reply is through, so waiting just for it to stop could end too early.
        ASSERT_TRUE(runUntil([&] { return wheel->isSpinning(); })) << mode;
        // The popup must refuse to be left while the wheel turns.
        EXPECT_FALSE(wheel->requestBack(false));
        ASSERT_TRUE(runUntil([&] { return !wheel->isSpinning(); }, 30)) << mode;
        // Compares the angle the wheel is drawn at with the slot it was told to stop on, so an
        // error in the rotation shows even when the prize is right.
        EXPECT_EQ(WheelPopup::slotAtTop(wheel->getWheel()->getRotation()), wheel->getLastIndex()) << mode;
        // The mode's value is also the id of its request. The free spin is number 0, so the videos
        // are spins 1, 2 and 3 and the index equals the videos so far: after spin 2 the log holds
        // 2 of them.
        EXPECT_EQ(count(server, mode), mode == WheelPopup::VIDEO ? spin : 1) << mode;
        runUntil([] { return false; }, 0.3);
        // A slot can pay a chest, whose popup then lies on top. It is collected so that the next
        // spin finds the wheel, or its question, uncovered.
        if (auto* chest = dynamic_cast<ChestPopup*>(top())) {
            ASSERT_TRUE(runUntil([&] { return chest->isTapReady(); }));
            chest->collect();
            runUntil([&] { return !chest->isShowing(); });
        }
        expectServerBalances();
    }
    EXPECT_EQ(modes, (std::vector<WheelPopup::Mode>{WheelPopup::FREE, WheelPopup::VIDEO, WheelPopup::VIDEO, WheelPopup::VIDEO,
                                                    WheelPopup::PAID}));
}

TEST_F(ShopOnline, AOneTimePackIsBoughtOnceAndThenShownAsBought) {
    GameWorld* world = screen->getWorld();
    ASSERT_NE(world->getNewPack(), nullptr);
    ASSERT_TRUE(world->getNewPack()->isVisible());
    tap(world->getNewPack());
    NewPack* packs = NewPack::getInstance();
    ASSERT_TRUE(packs->isShowing());
    ASSERT_FALSE(packs->isBought(0));
    const long long goldBefore = Manager::getInstance()->getGold();
    // The second tap comes while the first purchase is in progress or done, and must not start
    // another.
    tap(packs->getBuyButton(0));
    tap(packs->getBuyButton(0));
    // The second request 11 fetches the list again after the purchase. Checking before it has
    // arrived would still show the old offers.
    ASSERT_TRUE(runUntil([&] { return !packs->isShowing() && count(server, 11) == 2 && idle(); }));
    runUntil([] { return false; }, 0.5);
    // One report to the server and one order finished in the store, in spite of the two taps.
    EXPECT_EQ(count(server, 10), 1);
    EXPECT_EQ(host->finishedOrders().size(), 1u);
    EXPECT_GT(Manager::getInstance()->getGold(), goldBefore);
    expectServerBalances();
    // The new list: the side button still offers the other pack, which shows the first as bought.
    ASSERT_TRUE(world->getNewPack()->isVisible());
    tap(world->getNewPack());
    ASSERT_TRUE(packs->isShowing());
    EXPECT_TRUE(packs->isBought(0));
    // The bought pack stays in the list, but its button is switched off and the other pack is
    // unaffected.
    EXPECT_FALSE(packs->getBuyButton(0)->isEnable());
    EXPECT_FALSE(packs->isBought(1));
}

TEST_F(ShopOnline, AStoreThatCancelsOrFailsChargesNothingAndFreesTheShop) {
    press(GameWorld::GEM);
    ShopPopup* shop = ShopPopup::getInstance();
    ASSERT_TRUE(runUntil([&] { return shop->isShowing(); }));
    using Outcome = host::DesktopHost::PurchaseOutcome;
    // Both outcomes use the same item, so the second round also proves that the shop accepts a new
    // purchase after the first one ended.
    for (Outcome o : {Outcome::Cancelled, Outcome::Failed}) {
        const std::string product = shop->getItems()[0]->getPack()->getString("package", "");
        host->setPurchaseOutcome(product, o);
        tap(shop->getItems()[0]);
        // The shop remembers the purchase in progress and must let go of it without any word from
        // the server.
        ASSERT_TRUE(runUntil([&] { return !shop->getBuy(); }));
    }
    runUntil([] { return false; }, 0.3);
    // No report was sent and none was kept for a later login, so nothing can be credited
    // afterwards.
    EXPECT_EQ(count(server, 8), 0);
    EXPECT_EQ(GameScreenPurchases::count(), 0);
    for (ShopItem* i : shop->getItems()) EXPECT_TRUE(i->isEnable());
    expectServerBalances();
}

}  // namespace
