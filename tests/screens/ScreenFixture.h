#pragma once
// A headless root screen with a recording host bridge, a captured HTTP transport and the
// socket's sent requests read back, for the screen tests.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "net/JsonClient.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/host/NativeUtil.h"
#include "screens/ConnectConfict.h"
#include "screens/ConnectPopup.h"
#include "screens/GameScreen.h"
#include "screens/GameScreenPurchases.h"
#include "screens/LoadingLayer.h"
#include "screens/SplashScreen.h"
#include "screens/TutorialLayer.h"

// The host app: records every call, answers the device data.
struct RecordingHost : host::NativeHost {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> calls;
    std::string deviceId = "device-screen";
    void fromCpp(int code, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(code, text);
    }
    std::string getNativeData(int code) override {
        if (code == -1) return deviceId;
        if (code == -2) return "dt-1";
        if (code == -26) return "push-token";
        return "";
    }
    bool isNetworkAvailable() override { return true; }
    bool isAppInstalled(const std::string&) override { return false; }
    std::vector<std::string> texts(int code) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.first == code) out.push_back(c.second);
        return out;
    }
};

// Drops the scene, every screen singleton, the manager and the host, and the kept purchases.
inline void resetScreens() {
    SIOManager::getInstance()->close();
    engine::Director::getInstance()->reset();
    LoadingLayer::destroyInstance();
    ConnectConfict::destroyInstance();
    ConnectPopup::destroyInstance();
    TutorialLayer::destroyInstance();
    SkeletonLoader::destroyInstance();
    Manager::destroyInstance();
    GameScreen::setSocialLogin(nullptr, nullptr);
    GameScreen::resetRelink();
    SplashScreen::setNextScreen(nullptr);
    SuperManager::destroyInstance();
    host::NativeUtil::setHost(nullptr);
    std::remove(GameScreenPurchases::path().c_str());
}

// A root screen that records the hooks of other screens' services.
class ProbeScreen : public GameScreen {
public:
    void notifyAddGold(long long amount, float delay) override { golds.emplace_back(amount, delay); }
    void notifyAddGem(long long amount, float delay) override { gems.emplace_back(amount, delay); }
    void openChest(Obj* chest) override { chests.push_back(chest ? chest->toString() : ""); }
    std::vector<std::pair<long long, float>> golds, gems;
    std::vector<std::string> chests;
};

struct Sent {
    int code;
    Obj params;
    engine::RefPtr<engine::HttpRequest> request;  // HTTP only
};

struct ScreenTest : ::testing::Test {
    engine::Director* director = engine::Director::getInstance();
    GameManager* gm = nullptr;
    RecordingHost host;
    std::vector<Sent> http;  // HTTP requests handed to the transport
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        host::NativeUtil::setHost(&host);
        std::remove(GameScreenPurchases::path().c_str());
        engine::UserDefault::getInstance()->setIntegerForKey("load", 1);
        engine::UserDefault::getInstance()->setIntegerForKey("video", -5);
        gm = GameManager::getInstance();
        gm->loadConfig("BRENNVALE");
        gm->loadJsonNames();
        gm->addPair(997, "player/login");
        gm->addPair(998, "player/connectFB");
        gm->addPair(999, "player/reset");
        captureHttp();
        GameScreen::resetRelink();
        SplashScreen::setNextScreen(nullptr);
        // Skeleton pages answer at once (none exist in these tests).
        SkeletonLoader::getInstance()->setTextureLoader([](const std::string&, std::function<void(bool)> done) { done(false); });
    }
    void TearDown() override { resetScreens(); }

    // HTTP requests go nowhere; their codes and bodies are recorded.
    void captureHttp() {
        gm->setJsonTransport([this](engine::HttpRequest* r) {
            auto* jr = static_cast<JsonRequest*>(r);
            Sent s{jr->code, Obj(), engine::RefPtr<engine::HttpRequest>(r)};
            const auto& body = r->getRequestData();
            s.params.loadFrom(body.data(), int(body.size()));
            http.push_back(std::move(s));
        });
    }

    // Completes HTTP request i as the transport would (status 200 with the body, or no response).
    void answerHttp(size_t i, bool ok, const std::string& body) {
        engine::HttpRequest* r = http.at(i).request.get();
        auto* resp = new engine::HttpResponse(r);
        resp->setResult(ok, ok ? 200 : -1, body);
        r->getResponseCallback()(nullptr, resp);
        resp->release();
    }

    // A running scene whose current screen is `screen` (taken over: the scene holds it).
    template <class S>
    S* run(S* screen) {
        auto* scene = engine::Scene::create();
        gm->setScreen(screen);
        director->runWithScene(scene);
        scene->addChild(screen);
        screen->init();
        screen->release();
        frames(30);
        return screen;
    }
    void frames(int n, float dt = kDt) { director->stepFrames(n, dt); }

    // Delivers a reply straight to the current screen.
    void reply(int code, const std::string& json) {
        Obj* o = new Obj();
        ASSERT_TRUE(o->loadFrom(json.data(), int(json.size()))) << json;
        auto* e = new SmEvent(code, o);
        current()->processEvent(e);
        e->release();
    }
    void local(int code, const std::string& text, int flag = 0) {
        auto* e = new SmEvent(code, flag, text);
        current()->processEvent(e);
        e->release();
    }
    GameScreen* current() { return dynamic_cast<GameScreen*>(gm->getScreen()); }

    // The requests handed to the realtime socket since the last call (closing it fails them,
    // which is how they are read back), oldest first.
    std::vector<Sent> socketSent() {
        SIOManager* sio = SIOManager::getInstance();
        sio->close();
        std::vector<Sent> out;
        std::vector<SmEvent*> taken;
        {
            std::lock_guard<std::mutex> lock(gm->eventMutex);
            for (auto it = gm->events.begin(); it != gm->events.end();) {
                SmEvent* e = *it;
                if (e->getCode() >= 0 && e->getObj() && e->getObj()->getInt("ec", 0) == -1) {
                    taken.push_back(e);
                    it = gm->events.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (SmEvent* e : taken) {
            out.push_back({e->getCode(), Obj(), {}});
            e->release();
        }
        return out;
    }
    // The local events waiting in the queue, by code.
    std::vector<std::pair<int, std::string>> queued() {
        std::lock_guard<std::mutex> lock(gm->eventMutex);
        std::vector<std::pair<int, std::string>> out;
        for (SmEvent* e : gm->events) out.emplace_back(e->getCode(), e->getText());
        return out;
    }
    void dropQueue() {
        std::lock_guard<std::mutex> lock(gm->eventMutex);
        for (SmEvent* e : gm->events) e->release();
        gm->events.clear();
    }
    template <class P>
    P* topPopup() {
        auto* s = current();
        if (!s || s->getPopups().empty()) return nullptr;
        return dynamic_cast<P*>(s->getPopups().back());
    }
};
