#pragma once
#include <functional>
#include <string>

#include "ui/SmTouchGroup.h"

class Loading;
class SmLabel;
class SmScale9Sprite;
class SmSprite;

// The waiting overlay every screen puts over itself while it waits for the server: a dim
// that swallows every touch, the spinner, and on request the background picture with a
// random hint. After `timeout` seconds on screen it calls onTimeout (set at start-up: back
// to the splash screen to log in again), so no wait is endless. One instance that moves
// between screens and holds its own reference; main thread.
class LoadingLayer : public SmTouchGroup {
public:
    using Callback = std::function<void()>;
    static LoadingLayer* getInstance();
    // Tests: drops the instance.
    static void destroyInstance();

    // A forced show stays until a forced hide. hideAfter != 0 hides after that many seconds.
    void show(float hideAfter, bool withHint, bool force);
    // Ignored while forced unless force; `now` removes it at once instead of fading out.
    void hide(bool force, bool now = false);
    bool isShowing() const { return showing; }
    bool isForced() const { return forced; }

    virtual float getTimeout() { return timeout; }
    virtual void setTimeout(float t) { timeout = t; }
    virtual const Callback& getOnTimeout() { return onTimeout; }
    virtual void setOnTimeout(Callback cb) { onTimeout = std::move(cb); }

    bool onTouchBegan(engine::Touch* touch) override;
    bool contain(engine::Touch*) override { return true; }

    Loading* getSpinner() const { return spinner; }
    SmLabel* getHintLabel() const { return hintLabel; }
    // A random tip of the unit configuration's "lostHint" list; "" when it has none.
    static std::string pickLostHint();

    static constexpr int kDepth = 2048;

private:
    LoadingLayer();
    ~LoadingLayer() override;
    void build();
    void unscheduleAll();

    Loading* spinner = nullptr;
    SmScale9Sprite* dim = nullptr;
    SmSprite* background = nullptr;
    SmSprite* logo = nullptr;
    SmLabel* hintLabel = nullptr;
    bool forced = false;
    bool showing = false;
    float timeout = 30;
    Callback onTimeout;
    static LoadingLayer* instance_;
};
