#pragma once
#include "platform/engine/scene/Node.h"

class SmSprite;

// The waiting spinner: one picture turning -360 degrees a second while it shows, fading in
// and out over fadeTime. Main thread.
class Loading : public engine::Node {
public:
    static Loading* create();
    void show();
    void hide();
    bool isShowing() const { return showing; }
    float getFadeTime() const { return fadeTime; }
    void setFadeTime(float t) { fadeTime = t; }

private:
    SmSprite* image = nullptr;
    float fadeTime = 0.1f;
    bool showing = false;
};
