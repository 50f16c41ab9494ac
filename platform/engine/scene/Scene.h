#pragma once
#include "platform/engine/scene/Node.h"

namespace engine {

// The root of what is on screen: a node of the visible size at the origin.
class Scene : public Node {
public:
    static Scene* create();
    Scene();
};

}  // namespace engine
