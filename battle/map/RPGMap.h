#pragma once
#include <functional>
#include <unordered_map>
#include <vector>

#include "ui/SmTouchGroup.h"
#include "ui/SmVelocity.h"

namespace engine {
class EventListenerMouse;
}

// The battlefield's camera: a node carrying the map that pans with one finger (with inertia),
// zooms with two about the pinch centre, turns short taps into clicks in map coordinates, and
// still lets child widgets (building spots, wave pointers) take their own touches. The view
// never leaves the map. A map point m is shown at m x zoom + position; the camera works with
// the scaled centre c (the map point under the screen centre times the zoom), so
// position = screen size / 2 - c.
//
// Pinches need every finger: the groups above the map must not be single-touch
// (setSingleTouch(false)), or a second finger cancels the first.
//
// Main thread only. The owner (the battlefield) drives the glide with update() once per frame
// with the battle's scaled time; a step of zero does nothing, so the camera stands still while
// the battle's speed is 0.
class RPGMap : public SmTouchGroup {
public:
    using ClickCallback = std::function<void(const engine::Vec2& mapPoint)>;

    static RPGMap* create();
    RPGMap();
    ~RPGMap() override;
    virtual bool init();

    // Zoom range [fit + extraMin, fit + extraMin + range] where fit makes the map cover the
    // screen; starts at the low end + extraZoom, centred on `centre` (map coordinates).
    void setupView(const engine::Size& mapSize, const engine::Vec2& centre, float extraMin, float range,
                   float extraZoom);
    // Scaled centre; clamped unless told otherwise. Moves the node and calls onDirty().
    void setCenter(const engine::Vec2& scaledCentre, bool unclamped = false);
    // Clamps the zoom and scales about the screen point `anchor`.
    void setZoom(float zoom, const engine::Vec2& anchor);
    // Keeps the screen inside the map (the upper bound wins when the map is narrower).
    void checkBound(engine::Vec2& scaledCentre) const;
    // Clamps into the zoom range; true when the unclamped zoom (at least the minimum) was
    // below the maximum.
    bool checkBound(float& zoom) const;
    static float makeSmooth(float base, float ratio, float spread) { return base + (1 - ratio) * spread; }
    engine::Vec2 locationOnMap(const engine::Vec2& screenPoint) const;
    engine::Vec2 locationOnScreen(const engine::Vec2& mapPoint) const;
    const engine::Size& getSize() const { return mapSize; }

    virtual void onDirty() {}
    virtual const ClickCallback& getOnClick() { return onClick; }
    virtual void setOnClick(ClickCallback cb) { onClick = std::move(cb); }

    // One glide step towards the target centre and zoom; dt only says whether time moved.
    void update(float dt) override;

    // The desktop's mouse wheel zooms about the pointer, one notch by kWheelStep, unless a
    // pinch is on or a popup covers the screen.
    void onMouseScroll(float notches, const engine::Vec2& location);
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    float getZoom() const { return zoom; }
    float getTargetZoom() const { return targetZoom; }
    float getMinZoom() const { return minZoom; }
    float getMaxZoom() const { return maxZoom; }
    const engine::Vec2& getCentre() const { return centre; }
    const engine::Vec2& getTargetCentre() const { return targetCentre; }
    size_t getFingerCount() const { return fingers.size(); }
    bool isGliding() const { return flags != 0; }

protected:
    enum Flag { kGlideCentre = 1, kGlideZoom = 2 };
    static constexpr float kWheelStep = 1.1f;

    bool prepareFly();
    bool prepareZoom();
    void dropFinger(engine::Touch* touch);
    void dropAllFingers();
    engine::Vec2 screenCentre() const { return engine::Vec2(screenSize.width / 2, screenSize.height / 2); }

    engine::Size mapSize, screenSize;
    std::vector<engine::Touch*> fingers;               // retained, in the order they began
    std::unordered_map<engine::Touch*, float> touchStarts;  // touches no child widget claimed
    engine::Touch* lastTouch = nullptr;
    bool panWait = false;
    SmVelocity velocityX, velocityY, zoomVelocity;
    int flags = 0;
    engine::Vec2 centre, targetCentre, flyStart;
    float zoom = 1, targetZoom = 1, minZoom = 1, maxZoom = 1, pinchStartZoom = 1;
    float pinchDistance = 0;
    engine::Vec2 zoomAnchor, pinchCentre;
    float lastEndTime = 0;
    ClickCallback onClick;
    engine::EventListenerMouse* wheelListener = nullptr;  // retained while in the scene
};
