#include "app/PlayShowcase.h"

#include <cstdio>
#include <string>

#include "app/DemoScene.h"
#include "battle/units/SkeletonLoader.h"
#include "platform/skeleton/SkeletonData.h"
#include "net/ImageAsyncLoader.h"
#include "platform/engine/Director.h"
#include "platform/engine/Texture2D.h"

namespace showcase {

namespace {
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
}  // namespace

void startBackgroundLoads() {
    static PrintArrivals arrivals;  // lives as long as the loads
    for (const char* name : {"demo/tower", "demo/monster", "demo/bullet"})
        SkeletonLoader::getInstance()->request(&arrivals, name, true);

    for (const char* file : {"demo/tower.png"}) {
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
