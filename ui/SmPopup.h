#pragma once
#include <functional>
#include <set>
#include <string>

#include "platform/engine/base/Types.h"
#include "ui/SmTouchGroup.h"

class Obj;
class SmEvent;
class SmScreen;

// A modal touch group shown over the current screen, with show and hide transitions, a
// dimming cloud behind it, dismissal by a tap outside and Back-key handling. Its local origin
// is the screen centre.
class SmPopup : public SmTouchGroup {
public:
    using Callback = std::function<void()>;
    using Transition = std::function<void(SmPopup*)>;

    static SmPopup* create();
    SmPopup();

    // Inside `bound`, edges included.
    bool contain(engine::Touch* touch) override;
    virtual void preHide() {}
    virtual void preShow() {}
    virtual void onScreenChanged() {}
    // Whether a tap outside (true) or the Back key (false) may close it.
    virtual bool requestBack(bool outside) { return true; }
    virtual bool getCanBack() { return canBack; }
    virtual void setCanBack(bool v) { canBack = v; }
    virtual bool getCanDismiss() { return canDismiss; }
    virtual void setCanDismiss(bool v) { canDismiss = v; }
    virtual bool getHideBelow() { return hideBelow; }
    virtual void setHideBelow(bool v) { hideBelow = v; }
    virtual bool getCanDraw() { return canDraw; }
    virtual void setCanDraw(bool v) { canDraw = v; }
    virtual bool getPopupMode() { return popupMode; }
    virtual void setPopupMode(bool v) { popupMode = v; }
    virtual void setReuse(bool v) { reuse = v; }
    virtual int getSingleTaskID() { return singleTaskID; }
    virtual void setSingleTaskID(int v) { singleTaskID = v; }
    virtual const engine::Rect& getBound() { return bound; }
    virtual void setBound(const engine::Rect& r) { bound = r; }
    virtual const Callback& getOnShow() { return onShowCallback; }
    virtual void setOnShow(Callback cb) { onShowCallback = std::move(cb); }
    virtual const Callback& getOnHide() { return onHideCallback; }
    virtual void setOnHide(Callback cb) { onHideCallback = std::move(cb); }
    virtual const Callback& getPreShow() { return preShowCallback; }
    virtual void setPreShow(Callback cb) { preShowCallback = std::move(cb); }
    virtual const Callback& getPreHide() { return preHideCallback; }
    virtual void setPreHide(Callback cb) { preHideCallback = std::move(cb); }
    virtual int getCloudOpacity() { return cloudOpacity; }
    virtual void setCloudOpacity(int v) { cloudOpacity = v; }
    virtual int getCloudColor() { return cloudColor; }
    virtual void setCloudColor(int v) { cloudColor = v; }
    virtual int getFixedOrder() { return fixedOrder; }
    virtual void setFixedOrder(int v) { fixedOrder = v; }
    virtual bool onEvent(SmEvent* event) { return false; }
    virtual bool onNetworkEvent(int ec, int code, Obj* reply) { return false; }
    virtual void onShow() {}
    virtual void onHide() {}
    virtual void show();
    virtual void hide();
    virtual void goBack();
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;

    bool isShowing() const { return showing; }
    // Behind everything at z -1; the bound becomes its box and the popup takes its size.
    void setBackground(engine::Node* node);
    // A nine-slice of that size when the width is not 0, else a plain picture.
    void setBackground(const std::string& image, const engine::Size& size);
    // A button at z 10 whose click hides the popup; its touch area reaches 25 design units out.
    SmButton* addCloseButton(const std::string& image, const engine::Vec2& position);
    void setTransitionEffect(Transition show, Transition hide);
    SmScreen* getScreen() const { return screen; }
    // Whether the delayed removal after a hide is still to come.
    bool isHidePending() const { return hidePending; }
    // Runs the end of a hide now: the onHide callbacks and the removal, once.
    void finishHide();

    SmScreen* screen = nullptr;
    float hideDelay = 0.05f;
    bool showing = false;
    Transition showTransition, hideTransition;
    bool canBack = true, canDismiss = true, hideBelow = false, canDraw = true, popupMode = true, reuse = false;
    int singleTaskID = 0;
    engine::Rect bound;
    Callback onShowCallback, onHideCallback, preShowCallback, preHideCallback;
    int cloudOpacity = 100;
    int cloudColor = 0;
    int fixedOrder = 0;

protected:
    std::set<int> outside;  // touches that began outside, by id
    bool hidePending = false;
};

// Fixed decoration pieces on popup title bars.
void addSnow(SmPopup* popup, const engine::Vec2& position, float inset);
void addSnow2(SmPopup* popup, const engine::Vec2& position, float inset);
void addSnow3(SmPopup* popup, const engine::Vec2& position, float inset);
