// What the desktop play command does after start-up while frames run headless.
#include "app/PlayShowcase.h"

#include <cstdio>
#include <string>

#include "app/DemoScene.h"
#include "battle/units/SkeletonLoader.h"
#include "core/SmEventTarget.h"
#include "net/GameManager.h"
#include "net/ImageAsyncLoader.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/skeleton/SkeletonData.h"

namespace showcase {

namespace {
// Starts online and background work whose results are printed later, as callbacks arrive. logIn
// makes the static Console the screen and sends the login; a good reply stores the session and uid
// in GameManager, gives SIOManager its address and sends request 25, whose reply comes back to the
// same handler. startBackgroundLoads asks for skeletons, reported by PrintArrivals, and a picture,
// reported by a lambda. showDemoScreen needs neither and prints the finished demo at once.
struct PrintArrivals : SkeletonListener {
    void onSkeletonLoaded(const std::string& name) override {
        SkeletonGroup* g = SkeletonLoader::getInstance()->getGroup(name);
        unsigned long long frame = engine::Director::getInstance()->getTotalFrames();
        if (auto* d = g ? g->getSkeleton() : nullptr)
            std::printf("skeleton: %s arrived at frame %llu: %zu bones, %zu animations%s\n", name.c_str(), frame,
                        d->getBones().size(), d->getAnimations().size(), g->textureMissing ? " (picture missing)" : "");
        else
            std::printf("skeleton: %s failed: %s\n", name.c_str(), g ? g->error.c_str() : "unknown");
    }
};

// Stands in for the screens: prints the replies the log-in asks for.
struct Console : SmEventTarget {
    void processEvent(SmEvent* e) override {
        Obj* reply = e->getObj();
        int ec = reply ? reply->getInt("ec", 0) : 0;
        if (e->getCode() == kLoginRequest) {
            if (ec != 0) {
                std::printf("login: failed, ec %d (is the dev server running? scripts/devserver.sh start)\n", ec);
                return;
            }
            GameManager* gm = GameManager::getInstance();
            std::string session = reply->getString("session", "");
            gm->setSession(session);
            gm->setUID(reply->getInt("uid", 0));
            std::string socketUrl = reply->getString("socketUrl", "");
            if (!socketUrl.empty()) {
                // Closing comes first so that the new address is not set on a connection still
                // open. An empty socketUrl skips both calls and leaves the address as it was.
                SIOManager::getInstance()->close();
                SIOManager::getInstance()->setUrl(socketUrl);
            }
            std::printf("login: session %s... (%zu characters), uid %d, gold %lld, gems %lld\n",
                        session.substr(0, 4).c_str(), session.size(), gm->getUID(), reply->getInt64("gold", 0),
                        reply->getInt64("gem", 0));
            // Sent last, once the session, uid and socket address are in place; a failed login
            // returns earlier and never gets here.
            sendData(25, nullptr);
        } else if (e->getCode() == 25) {
            std::string text = reply ? reply->toString() : "";
            // A 300-byte reply prints as its first 240 bytes and three dots.
            if (text.size() > 240) text = text.substr(0, 240) + "...";
            std::printf("socket: first reply (request 25, ec %d): %s\n", ec, text.c_str());
        }
    }
};
}  // namespace

void logIn() {
    // Static because GameManager keeps being handed replies for it after this function has
    // returned.
    static Console console;
    GameManager* gm = GameManager::getInstance();
    gm->setScreen(&console);
    sendLogin(false);
}

void startBackgroundLoads() {
    static PrintArrivals arrivals;  // lives as long as the loads
    for (const char* name : {"demo/tower", "demo/monster", "demo/bullet"})
        SkeletonLoader::getInstance()->request(&arrivals, name, true);

    for (const char* file : {"demo/tower.png"}) {
        // Captures nothing, so it can run long after this function has ended.
        ImageAsyncLoader::getInstance()->loadAsync(nullptr, file, [](const std::string& f, engine::Texture2D* t) {
            if (t)
                std::printf("picture: %s arrived in the background, %dx%d\n", f.c_str(), t->getPixelsWide(),
                            t->getPixelsHigh());
            else
                std::printf("picture: %s did not load\n", f.c_str());
        });
    }
}

void showDemoScreen() { std::printf("screen: drawn by the recording renderer\n%s", runDemoScene().c_str()); }

}  // namespace showcase
