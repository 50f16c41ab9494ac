#pragma once
#include <functional>

#include "platform/engine/scene/Node.h"

class Info;

// The bridge of level 36: when the first group of the "Ice Witch" starts, the ice road forms
// and, 10 s later, the walkable area changes (the listener swaps the collision grid). Once per
// battle; battle time on the battlefield's normal action manager.
class MapBridge : public engine::Node {
public:
    using Listener = std::function<void()>;
    static constexpr int kLevel = 36;
    static constexpr float kFormSeconds = 10;
    static MapBridge* create();

    // A spawn group of this kind started.
    void refresh(Info* definition);
    void setListener(Listener l) { listener = std::move(l); }
    const Listener& getListener() const { return listener; }
    bool isTriggered() const { return triggered; }

private:
    bool triggered = false;
    Info* witch = nullptr;  // the catalogue's "Ice Witch", looked up once
    bool witchLooked = false;
    Listener listener;
};
