#include "app/PlayShowcase.h"

#include <cstdio>
#include <string>

#include "app/DemoScene.h"
#include "net/ImageAsyncLoader.h"
#include "platform/engine/Texture2D.h"

namespace showcase {

void startBackgroundLoads() {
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
