// The engine's entry points into the game.
#include "app/AppDelegate.h"

#include <cstdio>
#include <ctime>

#include "app/ServerAddress.h"
#include "core/EntryFormat.h"
#include "battle/units/Manager.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "net/FacebookManager.h"
#include "net/GameManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/io/Codec.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "ui/SmButton.h"
#include "screens/MetaPopups.h"
#include "screens/GameScreen.h"
#include "screens/ImageHooks.h"
#include "platform/engine/base/Device.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/engine/base/Rand48.h"

namespace {
constexpr float kDesignWidth = 1920;
constexpr const char* kConfigName = "BRENNVALE";
}  // namespace

// The whole launch sequence, in order. Services that are not part of this build yet are
// skipped; each step that runs says so in log().
bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    auto* files = engine::FileUtils::getInstance();

    engine::Rand48::global().seed48(static_cast<uint64_t>(std::time(nullptr)));

    GameManager* manager = GameManager::getInstance();
    manager->setVersion("2.2");
    note("manager created, version " + manager->getVersion() + ", map " + manager->getMapName());
    // The host's callbacks reach the manager only once it exists.
    entry::installNativeBridge();

    // Labels measure with the real fonts.
    engine::FontMetrics::install(std::make_shared<engine::FreeTypeMetrics>());

    if (!director->getOpenGLView())
        director->setOpenGLView(std::make_unique<engine::GLView>("Brennvale", engine::Size(1920, 1080)));
    engine::Size frame = director->getOpenGLView()->getFrameSize();
    // A minimised or headless view may report no width; keep the design scale then.
    float scale = frame.width > 0 ? kDesignWidth / frame.width : 1.0f;
    SuperManager::setScale(scale);
    director->setContentScaleFactor(scale);
    director->getOpenGLView()->setDesignResolutionSize(frame.width, frame.height, engine::ResolutionPolicy::ShowAll);
    note("view " + std::to_string(static_cast<int>(frame.width)) + "x" + std::to_string(static_cast<int>(frame.height)) +
         ", scale " + std::to_string(scale));

    entry::setDelim(",", ".");

    engine::HttpClient::getInstance()->setTimeoutForConnect(30);
    engine::HttpClient::getInstance()->setTimeoutForRead(30);

    files->setSearchPaths({});

    // A folder that cannot be written keeps nothing past this run: say so once, plainly. The
    // settings keep what this run sets (the device identifier too) in memory.
    auto* settings = engine::UserDefault::getInstance();
    if (!settings->flush()) {
        std::string line = "warning: " + files->getWritablePath() +
                           " cannot be written: nothing is saved after this run (a new account at every launch, no battle "
                           "that spends energy)";
        std::fprintf(stderr, "%s\n", line.c_str());
        note(line);
    } else if (!settings->loadMessage().empty()) {
        note(settings->loadMessage());
    }

    manager->loadConfig(kConfigName);
    note("configuration " + std::string(kConfigName) + ": " + std::to_string(manager->config.size()) + " tables, language " +
         manager->getLanguageName() + ", sound " + (manager->sound ? "on" : "off") + ", music " +
         (manager->music ? "on" : "off"));
    const ServerAddress server = ServerAddress::resolve(manager->getText(2), manager->getText(3));
    if (!server.warning.empty()) {
        std::fprintf(stderr, "warning: %s\n", server.warning.c_str());
        note("warning: " + server.warning);
    }
    note("API " + server.api + ", socket " + server.socket + " (" + server.source + ")");

    manager->loadJsonNames();
    manager->addPair(997, "player/login");
    manager->addPair(998, "player/connectFB");
    manager->addPair(999, "player/reset");

    manager->start();

    manager->setJsonUrl(server.api);
    SIOManager::getInstance()->setUrl(server.socket);

    director->setNextDeltaTimeZero(true);

    manager->createStorage("brennvale-resource");
    entry::installImageHooks();
    MetaPopups::installForGame();
    note("file cache brennvale-resource ready");

    SmAudioManager::getInstance()->setSoundExt(".ogg");

    files->setPopupNotify(false);

    // The request signature: device id, platform and the configuration's salt. It is sent,
    // never shown or logged.
    const std::string deviceId = entry::getNativeData(entry::kNativeDeviceId);
    manager->setSignature(engine::md5Hex(deviceId + entry::formatString("$%d$", manager->platform) + manager->getText(4)));
    note("device " + std::string(deviceId.empty() ? "unknown" : "identified") + ", request signature set");

    bool units = UnitCatalogue::loadFile("config.dat");
    note(units ? "unit catalogue: " + std::to_string(UnitCatalogue::getInfos().size()) + " units, " +
                     std::to_string(UnitCatalogue::getSkills().size()) + " skills"
               : std::string("unit catalogue: config.dat missing or unreadable"));

    SmButton::setSound("click");
    setEnergyPrompt(&GameScreen::offerEnergyVideo);

    // The social kit: a link always starts from a log-in through it, never from a session a
    // previous run left behind.
    FacebookManager* social = FacebookManager::getInstance();
    social->init();
    social->logout();
    GameScreen::setSocialLogin([](int, int) { FacebookManager::getInstance()->login(); },
                               [] { FacebookManager::getInstance()->logout(); });
    note("social kit ready");

    engine::Device::setKeepScreenOn(true);
    return true;
}

// Animation stops first, then the manager pauses. applicationWillEnterForeground undoes both in
// the same order, so a step added here needs its counterpart there.
void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    GameManager::getInstance()->pause();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    GameManager::getInstance()->resume();
}

void AppDelegate::applicationWillTerminate() { GameManager::getInstance()->stop(); }
