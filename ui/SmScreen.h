#pragma once
#include <functional>
#include <unordered_set>
#include <vector>

#include "core/SmEventTarget.h"
#include "platform/engine/input/EventListener.h"
#include "ui/SmPopup.h"

namespace engine {
class LayerColor;
}
class SmSprite;

// The full-screen root of the interface: owns the popup stack and its cloud, the touch and
// keyboard listeners, the click debounce, and the per-frame step that drives the manager.
// It sits at the scene's origin; its popups sit at its centre.
class SmScreen : public SmPopup, public SmEventTarget {
public:
    SmScreen();
    ~SmScreen() override;

    // The manager's current screen, when it is one of these.
    static SmScreen* current();

    void processEvent(SmEvent* event) override = 0;
    virtual bool canCloseNetwork() { return true; }
    virtual int getLimitEvent() { return 10; }
    virtual void registerTouch();
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches);
    virtual void onStep(float dt) {}
    virtual bool backPressed(bool flag);
    virtual void onKeyReleased(engine::KeyCode key) {}
    virtual void onKeyPressed(engine::KeyCode key);
    virtual void onStart();
    virtual void onStop();
    void onPause() override;
    void onResume() override;
    virtual bool back() = 0;
    virtual int getTimeout() { return timeout; }
    virtual void setTimeout(int t) { timeout = t; }
    // Whether the raw TCP client is connected; this game never opens it.
    virtual bool isClientConnected() { return false; }
    void onEnterTransitionDidFinish() override;

    void addPopup(SmPopup* popup);
    void removePopup(SmPopup* popup);
    void hideAllPopup();
    int getPopupCount() const { return static_cast<int>(popups.size()); }
    SmPopup* getPopupByTag(int tag) const;
    const std::vector<SmPopup*>& getPopups() const { return popups; }
    void showCloud(int z, int opacity, int colour);
    void hideCloud();
    void checkCloud();
    engine::LayerColor* getCloud() const { return cloud; }

    // Runs `callback` 0.02 s later unless a click was accepted in the last 0.25 s of game
    // time. With `holder`, the widget is kept alive until then and the call is dropped if it
    // has left the screen meanwhile.
    void requestClick(std::function<void()> callback, engine::Node* holder = nullptr);
    // Covers the screen with the picture (an empty name does nothing).
    void setBackground(const std::string& image);
    void setKeyboardEnabled(bool on);
    void unregisterTouch();
    // Calls the manager's step, then onStep; scheduled every frame while the screen runs.
    void step(float dt);

    std::unordered_set<int> activeTouches;
    std::vector<SmPopup*> popups;  // retained, z-order ascending (top last)
    SmSprite* background = nullptr;
    engine::LayerColor* cloud = nullptr;
    engine::EventListenerTouchAllAtOnce* touchListener = nullptr;
    engine::EventListenerKeyboard* keyboardListener = nullptr;
    float lastClickTime = 0;
    long long pausedAt = 0;
    int timeout = 0;

private:
    void fitBackground();
};
