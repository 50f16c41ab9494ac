// The root of what is on screen.
#include "platform/engine/scene/Scene.h"

#include "platform/engine/base/Director.h"

namespace engine {

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

Scene::Scene() { setContentSize(Director::getInstance()->getVisibleSize()); }

}  // namespace engine
