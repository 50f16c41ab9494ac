// The desktop window under a virtual X server: it opens, mouse clicks pushed through SDL's
// event queue tap the demo's "Play" button (also after a resize that letterboxes the design
// area), Ctrl makes a second finger, keys, the wheel and window events reach their listeners and the host, and the drawn
// window is saved as a PNG snapshot; on the level screen a click on a flag of the world map opens
// the difficulty choice, whose button, clicked, starts the battle.
#include <gtest/gtest.h>

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/DemoScene.h"
#include "app/DesktopDisplay.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/input/Touch.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/SdlRenderer.h"
#include "battle/map/GameMap.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "screens/GameLevel.h"
#include "screens/GameWorld.h"
#include "screens/MetaPopups.h"
#include "screens/PlayScreen.h"
#include "screens/PvPPopup.h"
#include "screens/PvPStart.h"
#include "screens/StarSelector.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"

namespace {

std::string findXvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string candidate = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start) + "/Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// A virtual X server on a display number it picks itself, stopped when the fixture ends.
class VirtualDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        std::string xvfb = findXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the window test needs it";
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t self = ::getpid();
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // A test that dies (a sanitizer report ends it) must not leave the server holding
            // the test's output open, or the runner waits for it until its timeout.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != self) ::_exit(1);
            ::close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not report its display";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    void TearDown() override {
#if defined(__SANITIZE_ADDRESS__)
        keepSystemLibrariesLoaded();
#endif
        display_.reset();
        engine::Director::getInstance()->setRenderer(nullptr);
        engine::Director::getInstance()->reset();
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Opens the window and puts the demo screen in it.
    void openWithDemo(int& clicks) {
        display_ = std::make_unique<DesktopDisplay>();
        std::string message;
        ASSERT_TRUE(display_->open(true, 960, 540, engine::Size(1920, 1080), message)) << message;
        ASSERT_TRUE(display_->isWindow()) << message;
        showLiveDemo([&clicks] { ++clicks; });
        engine::Director::getInstance()->setRenderer(display_->renderer());
        frames(3);
    }
    void frames(int n) {
        auto* director = engine::Director::getInstance();
        for (int i = 0; i < n; ++i) {
            display_->pollEvents(*director->getEventDispatcher(), host_);
            director->mainLoop(1.0f / 60);
            display_->present();
        }
    }
    // A left click at a window point, through SDL's queue.
    static void click(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
    }

#if defined(__SANITIZE_ADDRESS__)
    // Closing the window unloads the GL driver SDL opened; its leftovers would then be reported
    // from an unknown module at exit. Kept loaded, they name their system library, which the
    // leak suppressions know.
    static void keepSystemLibrariesLoaded() {
        std::vector<std::string> names;
        ::dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                std::string name = info->dlpi_name ? info->dlpi_name : "";
                if (name.rfind("/usr/lib/", 0) == 0 || name.rfind("/lib/", 0) == 0)
                    static_cast<std::vector<std::string>*>(out)->push_back(name);
                return 0;
            },
            &names);
        for (const std::string& name : names) ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
#endif

    pid_t pid_ = -1;
    std::unique_ptr<DesktopDisplay> display_;
    DesktopDisplay::Host host_;
};

TEST_F(VirtualDisplay, ClicksTapTheDemoButtonAndTheWindowIsSaved) {
    int clicks = 0;
    openWithDemo(clicks);
    // 960 x 540 shows the design area at half size: the button centre (960, 420) is at (480, 330).
    engine::Vec2 button = demoPlayButtonPosition();
    click(int(button.x / 2), int((1080 - button.y) / 2));
    frames(2);
    EXPECT_EQ(clicks, 1);
    // Wider than 16:9: bars left and right, 120 points each at half scale.
    SDL_SetWindowSize(display_->window(), 1200, 540);
    frames(3);
    click(120 + int(button.x / 2), int((1080 - button.y) / 2));
    frames(2);
    EXPECT_EQ(clicks, 2);

    // The window as drawn, saved and read back: the panel's blue inside, black bars outside.
    auto* director = engine::Director::getInstance();
    director->drawScene();
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + "window.png", error;
    ASSERT_TRUE(display_->renderer()->saveSnapshot(path, &error)) << error;
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(path)) << shot.getError();
    EXPECT_EQ(shot.getWidth(), 1200);
    EXPECT_EQ(shot.getHeight(), 540);
    engine::Image::Pixel bar = shot.pixel(60, 270), panel = shot.pixel(600, 200);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0);
    EXPECT_GT(panel.b, panel.r);
    EXPECT_GT(panel.b, 90);
}

TEST_F(VirtualDisplay, PinchKeysWheelAndWindowEventsReachListenersAndTheHost) {
    int clicks = 0;
    openWithDemo(clicks);
    std::vector<std::string> log;
    host_.background = [&log] { log.push_back("background"); };
    host_.foreground = [&log] { log.push_back("foreground"); };
    host_.quit = [&log] { log.push_back("quit"); };
    auto* input = engine::Director::getInstance()->getEventDispatcher();
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [&log](engine::KeyCode k, engine::Event*) {
        log.push_back(k == engine::KeyCode::Back ? "back" : "key");
    };
    input->addEventListenerWithFixedPriority(keys, -100);
    auto* mouse = engine::EventListenerMouse::create();
    mouse->onMouseScroll = [&log](float amount, const engine::Vec2&, engine::Event*) {
        log.push_back("scroll " + std::to_string(int(amount)));
    };
    input->addEventListenerWithFixedPriority(mouse, 1);

    auto* fingers = engine::EventListenerTouchAllAtOnce::create();
    fingers->onTouchesBegan = [&log](const std::vector<engine::Touch*>& ts, engine::Event* e) {
        std::string line = "began";
        for (auto* t : ts)
            line += " " + std::to_string(int(t->getLocation().x)) + "," + std::to_string(int(t->getLocation().y));
        log.push_back(line);
        e->stopPropagation();
    };
    input->addEventListenerWithFixedPriority(fingers, -200);
    fingers->setSwallowTouches(true);
    fingers->onTouchesCancelled = [&log](const std::vector<engine::Touch*>& ts, engine::Event*) {
        log.push_back("cancelled " + std::to_string(ts.size()));
    };
    // Ctrl held: a second finger mirrored about the centre, for pinches.
    SDL_SetModState(KMOD_LCTRL);
    click(100, 100);
    frames(1);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(log, std::vector<std::string>{"began 200,880 1720,200"});
    log.clear();

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1;
    SDL_PushEvent(&e);
    // A press that loses the window's focus is cancelled, not left down.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = e.button.y = 50;
    SDL_PushEvent(&e);
    for (Uint8 w : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
        e = SDL_Event{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = w;
        e.window.windowID = SDL_GetWindowID(display_->window());
        SDL_PushEvent(&e);
    }
    e = SDL_Event{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    frames(2);
    // Losing focus and then minimising pause once; coming back resumes once.
    EXPECT_EQ(log, (std::vector<std::string>{"back", "scroll 1", "began 100,980", "cancelled 1", "background",
                                             "foreground", "quit"}));
    EXPECT_EQ(input->getActiveTouchCount(), 0u);
    input->removeEventListener(keys);
    input->removeEventListener(mouse);
    input->removeEventListener(fingers);
}

}  // namespace

TEST_F(VirtualDisplay, AClickOnAFlagOpensTheDifficultyChoiceAndItsButtonStartsTheBattle) {
    engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
    GameManager::getInstance()->loadConfig("BRENNVALE");
    ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
    SmAudioManager::getInstance()->setSoundExt(".ogg");
    GameMap::setSoundLoadingFloor(0);
    engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
    Manager::getInstance()->setEnergy(Manager::kEnergyMax);
    display_ = std::make_unique<DesktopDisplay>();
    std::string message;
    ASSERT_TRUE(display_->open(true, 960, 540, engine::Size(1920, 1080), message)) << message;
    auto* director = engine::Director::getInstance();
    director->setRenderer(display_->renderer());
    auto* scene = engine::Scene::create();
    PlayScreen* screen = PlayScreen::create("window-results.json");
    engine::RefPtr<PlayScreen> hold(screen);
    std::vector<int> sent;
    screen->setSender([&sent](int id, Obj*) { sent.push_back(id); });
    scene->addChild(screen);
    GameManager::getInstance()->setScreen(screen);
    director->runWithScene(scene);
    frames(30);
    // The window shows the design area at half size; y runs down.
    auto windowPoint = [](engine::Node* n) {
        engine::Size s = n->getContentSize();
        engine::Vec2 at = n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        return std::make_pair(int(at.x / 2), int((1080 - at.y) / 2));
    };
    GameLevel* flag = screen->getWorld()->levelAt(0);
    ASSERT_NE(flag, nullptr);
    auto [fx, fy] = windowPoint(flag);
    EXPECT_GT(fx, 0);
    EXPECT_GT(fy, 0);
    click(fx, fy);
    frames(30);
    StarSelector* choice = screen->getStarSelector();
    ASSERT_NE(choice, nullptr) << "the click at " << fx << "," << fy << " opened no difficulty choice";
    EXPECT_TRUE(choice->isShowing());
    EXPECT_EQ(choice->getLevelIndex(), 0);
    auto [bx, by] = windowPoint(choice->getButton(0));
    EXPECT_TRUE(bx > 0 && bx < 960 && by > 0 && by < 540) << bx << "," << by;
    click(bx, by);
    frames(5);
    ASSERT_NE(screen->getGameMap(), nullptr);
    EXPECT_EQ(Manager::getInstance()->getEnergy(), Manager::kEnergyMax - 3);
    // The level loads in the background (pictures, skeletons, sounds); then the battle runs.
    for (int i = 0; i < 5000 && !screen->isBattleReady() && screen->getLoadError().empty(); ++i) {
        frames(1);
        ::usleep(2000);
    }
    EXPECT_TRUE(screen->isBattleReady()) << screen->getLoadError();
    EXPECT_FALSE(screen->isWorldShowing());

    // The scene goes first: the battlefield it holds still talks to the loader as it goes.
    hold = nullptr;
    director->reset();
    TutorialLayer::destroyInstance();
    SkeletonLoader::destroyInstance();
    Manager::destroyInstance();
    SuperManager::getInstance()->clearEvents();
}

TEST_F(VirtualDisplay, AClickOnArenaOpensTheArenaAndAClickOnFightAsksForAMatch) {
    engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
    GameManager::getInstance()->loadConfig("BRENNVALE");
    engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
    MetaPopups::installForGame();
    Manager::getInstance()->setGold(500);
    display_ = std::make_unique<DesktopDisplay>();
    std::string message;
    ASSERT_TRUE(display_->open(true, 960, 540, engine::Size(1920, 1080), message)) << message;
    auto* director = engine::Director::getInstance();
    director->setRenderer(display_->renderer());
    auto* scene = engine::Scene::create();
    PlayScreen* screen = PlayScreen::create("window-arena-results.json");
    engine::RefPtr<PlayScreen> hold(screen);
    std::vector<std::pair<int, std::string>> sent;
    screen->setSender([&sent](int id, Obj* p) { sent.emplace_back(id, p ? p->toString() : ""); });
    scene->addChild(screen);
    GameManager::getInstance()->setScreen(screen);
    director->runWithScene(scene);
    frames(30);
    sent.clear();
    auto windowPoint = [](engine::Node* n) {
        engine::Size s = n->getContentSize();
        engine::Vec2 at = n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        return std::make_pair(int(at.x / 2), int((1080 - at.y) / 2));
    };
    auto [ax, ay] = windowPoint(screen->getWorld()->getArenaButton());
    click(ax, ay);
    frames(30);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 42);
    Obj* info = new Obj();
    const std::string text = R"({"data":[],"tax":"10","pvpPrice":100,"betRange":[10,20,50]})";
    ASSERT_TRUE(info->loadFrom(text.data(), int(text.size())));
    auto* reply = new SmEvent(42, info);
    screen->processEvent(reply);
    reply->release();
    frames(30);
    PvPPopup* arena = PvPPopup::getInstance();
    ASSERT_TRUE(arena->isShowing());
    auto [fx, fy] = windowPoint(arena->getFightButton());
    click(fx, fy);
    frames(30);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, 45);
    EXPECT_EQ(sent[1].second, R"({"bet":0})");

    PvPPopup::destroyInstance();
    PvPStart::destroyInstance();
    PlayPopups::install(nullptr);
    hold = nullptr;
    director->reset();
    TutorialLayer::destroyInstance();
    SkeletonLoader::destroyInstance();
    Manager::destroyInstance();
    SuperManager::getInstance()->clearEvents();
}
