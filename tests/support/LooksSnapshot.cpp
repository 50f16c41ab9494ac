/*
 * Draws the director's current scene once into a temporary offscreen renderer and saves the result
 * as a PNG.
 */
#include "tests/support/LooksSnapshot.h"

#include "platform/engine/base/Director.h"
#include "platform/engine/render/SdlRenderer.h"

namespace testsupport {

bool saveLooks(const std::string& dir, const std::string& name, std::string* error) {
    constexpr int kW = 1920, kH = 1080;
    auto renderer = engine::SdlRenderer::createOffscreen(kW, kH, engine::Size(kW, kH));
    if (!renderer) {
        if (error) *error = "no offscreen renderer";
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    director->setRenderer(renderer.get());
    renderer->beginFrame();
    director->drawScene();
    renderer->endFrame();
    // The renderer is destroyed on return, so the director must drop its raw pointer first; it is
    // left with none.
    director->setRenderer(nullptr);
    return renderer->saveSnapshot(dir + "/" + name + ".png", error);
}

}  // namespace testsupport
