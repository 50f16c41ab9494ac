// The battlefield's camera.
#include "battle/map/RPGMap.h"

#include <algorithm>
#include <cmath>

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/input/EventListener.h"
#include "platform/engine/input/Touch.h"
#include "ui/SmScreen.h"

using engine::Size;
using engine::Touch;
using engine::Vec2;

namespace {
constexpr float kClickTime = 0.2f;      // a tap is shorter than this
constexpr float kPanWaitTime = 0.2f;    // a finger held this long pans at once
constexpr float kRetouchGuard = 0.1f;   // one-finger moves this soon after a lift are ignored
// Scale difference under which the zoom glide takes its target exactly and ends.
constexpr float kZoomSnap = 0.01f;
// Below this finger distance a pinch has no scale to compare with.
constexpr float kMinPinchDistance = 1e-3f;

// `one` ends a centre glide, `tap` is the travel a click may have and a waiting pan must exceed,
// `cancel` is the drag that takes a press away from a widget, and `glide` caps the distance fed to
// the smoothing.
struct Units {
    float one, tap, cancel, glide;
};
// Design units in points, computed once per process.
const Units& units() {
    static const Units u{entry::scalef(1), entry::scalef(30), entry::scalef(50), entry::scalef(1000)};
    return u;
}
}  // namespace

RPGMap* RPGMap::create() {
    auto* m = new RPGMap();
    m->autorelease();
    m->init();
    return m;
}

// Placed by its corner: position = screen centre - scaled centre.
RPGMap::RPGMap() { setAnchorPoint(Vec2()); }

// Each entry in `fingers` holds one reference, taken in onTouchBegan, so it is given back here.
RPGMap::~RPGMap() {
    for (Touch* t : fingers) t->release();
    if (wheelListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(wheelListener);
        wheelListener->release();
    }
}

void RPGMap::onEnter() {
    SmTouchGroup::onEnter();
    if (wheelListener) return;
    wheelListener = engine::EventListenerMouse::create();
    wheelListener->retain();
    // The lambda holds a bare `this`, so the listener has to be removed before the map is gone;
    // onExit and the destructor both do so.
    wheelListener->onMouseScroll = [this](float notches, const Vec2& at, engine::Event*) { onMouseScroll(notches, at); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheelListener, this);
}

void RPGMap::onExit() {
    if (wheelListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(wheelListener);
        wheelListener->release();
        wheelListener = nullptr;
    }
    SmTouchGroup::onExit();
}

void RPGMap::onMouseScroll(float notches, const Vec2& location) {
    // With two fingers down the pinch owns `zoomAnchor` and `pinchCentre`, which a wheel step
    // would overwrite.
    if (!std::isfinite(notches) || notches == 0 || fingers.size() >= 2) return;
    auto* screen = dynamic_cast<SmScreen*>(SuperManager::getInstance()->getScreen());
    if (screen && screen->getPopupCount() > 0) return;
    // Anchored like a pinch whose centre is the pointer.
    zoomAnchor = location - getPosition();
    pinchCentre = location;
    // Notches arriving during a zoom glide build on its target, so two quick ones multiply by
    // kWheelStep twice instead of restarting from the half-way scale.
    float from = (flags & kGlideZoom) ? targetZoom : getScale();
    zoom = getScale();
    targetZoom = from * std::pow(kWheelStep, std::max(-20.0f, std::min(notches, 20.0f)));
    checkBound(targetZoom);
    flags |= kGlideZoom;
}

bool RPGMap::init() {
    flags = 0;
    return true;
}

void RPGMap::setupView(const Size& size, const Vec2& c, float extraMin, float range, float extraZoom) {
    mapSize = size;
    screenSize = engine::Director::getInstance()->getVisibleSize();
    setContentSize(mapSize);
    // The larger ratio makes the map cover the screen on both axes: a 960x640 screen over a
    // 1920x1600 map gives max(0.4, 0.5) = 0.5.
    float fit = mapSize.width > 0 && mapSize.height > 0
                    ? std::max(screenSize.height / mapSize.height, screenSize.width / mapSize.width)
                    : 1.0f;
    minZoom = fit + extraMin;
    maxZoom = minZoom + range;
    flags = 0;
    zoom = targetZoom = minZoom + extraZoom;
    // From scale 1, so that the centre is scaled once however often the view is set up.
    setScale(1);
    setCenter(c);
    zoomAnchor = c;
    // Anchored at the screen centre, the two screen terms in setZoom cancel, leaving `c` times the
    // new scale as the centre, which is then clamped.
    setZoom(zoom, screenCentre());
}

// `centre` is measured in scaled map points from the map's corner, so the same spot has a larger
// centre at a larger zoom.
void RPGMap::setCenter(const Vec2& c, bool unclamped) {
    centre = c;
    if (!unclamped) checkBound(centre);
    setPosition(screenCentre() - centre);
    onDirty();
}

// Keeps the map point at `zoomAnchor` under the screen point `anchor`. Going from scale 1 to 2
// with zoomAnchor (400,200), anchor (300,200) and screen centre (480,320), the centre becomes
// (980,520) and the position (-500,-200), so the point is again at (300,200), unless the bounds
// shift it.
void RPGMap::setZoom(float z, const Vec2& anchor) {
    checkBound(z);
    float r = getScale() != 0 ? z / getScale() : 1.0f;
    // The ratio needs the old scale and the clamp inside setCenter needs the new one, so the scale
    // changes between them.
    setScale(z);
    zoomAnchor = zoomAnchor * r;
    setCenter(zoomAnchor + screenCentre() - anchor);
    targetCentre = centre;
}

void RPGMap::checkBound(Vec2& p) const {
    float s = getScale();
    // Keeps the view inside the map at the current scale: a 2000 wide map at 0.5 on a 960 wide
    // screen allows 480 to 520. If the map is narrower than the screen, the upper limit wins.
    p.x = std::min(std::max(p.x, screenSize.width / 2), mapSize.width * s - screenSize.width / 2);
    p.y = std::min(std::max(p.y, screenSize.height / 2), mapSize.height * s - screenSize.height / 2);
}

bool RPGMap::checkBound(float& z) const {
    bool below = std::max(z, minZoom) < maxZoom;
    z = std::min(std::max(z, minZoom), maxZoom);
    return below;
}

Vec2 RPGMap::locationOnMap(const Vec2& p) const { return (p - getPosition()) / getScale(); }
Vec2 RPGMap::locationOnScreen(const Vec2& m) const { return m * getScale() + getPosition(); }

// --- gestures ---

bool RPGMap::prepareFly() {
    if (fingers.size() != 1) return false;
    velocityX.reset();
    velocityY.reset();
    // Measured from where the finger is now, not where it landed, so the finger left over from a
    // pinch starts with no travel.
    flyStart = fingers[0]->getLocation();
    flags &= ~kGlideCentre;
    centre = targetCentre = screenCentre() - getPosition();
    return true;
}

bool RPGMap::prepareZoom() {
    if (fingers.size() != 2) return false;
    Vec2 a = fingers[0]->getLocation(), b = fingers[1]->getLocation();
    pinchDistance = a.distance(b);
    Vec2 mid = (a + b) * 0.5f;
    zoomAnchor = mid - getPosition();
    pinchCentre = mid;
    zoom = targetZoom = pinchStartZoom = getScale();
    // Stops both glides, so the pinch starts from the scale and position on screen.
    flags = 0;
    zoomVelocity.reset();
    return true;
}

bool RPGMap::onTouchBegan(Touch* touch) {
    if (!touch) return false;
    engine::RefPtr<RPGMap> self(this);
    // A second finger aborts a press on a child widget.
    if (hasTouched()) cancelTouches();
    // A start time is kept just for touches no widget took; without one, a touch cannot click the
    // map on release.
    if (!SmTouchGroupImpl::onTouchBegan(touch)) touchStarts[touch] = entry::currentTime();
    if (std::find(fingers.begin(), fingers.end(), touch) == fingers.end()) {
        touch->retain();
        fingers.push_back(touch);
    }
    panWait = fingers.size() == 1;
    lastTouch = touch;
    if (prepareFly()) lastEndTime = 0;
    else prepareZoom();
    return true;
}

void RPGMap::onTouchMoved(Touch* touch) {
    if (!touch) return;
    engine::RefPtr<RPGMap> self(this);
    SmTouchGroupImpl::onTouchMoved(touch);
    // Dragging across a widget pans the map.
    if (hasTouched() && touch->getLocation().distance(touch->getStartLocation()) > units().cancel) cancelTouches();
    if (std::find(fingers.begin(), fingers.end(), touch) == fingers.end()) return;
    float now = entry::currentTime();
    if (fingers.size() < 2) {
        // Fingers rarely lift together, so the one left after a pinch does not pan at once.
        if (now - lastEndTime < kRetouchGuard) return;
        Vec2 d = touch->getLocation() - flyStart;
        if (panWait) {
            auto start = touchStarts.find(touch);
            if (d.length() > units().tap || (start != touchStarts.end() && now - start->second > kPanWaitTime))
                panWait = false;
            if (panWait) return;
        }
        flags |= kGlideCentre;
        velocityX.update(d.x);
        velocityY.update(d.y);
        // The centre moves against the finger: 10 points right takes 10 off x. This moves the
        // target; update() brings the map there.
        targetCentre = targetCentre - touch->getDelta();
        checkBound(targetCentre);
        return;
    }
    flags |= kGlideZoom;
    Vec2 a = fingers[0]->getLocation(), b = fingers[1]->getLocation();
    float dist = a.distance(b);
    // Fingers at one point give no ratio: keep the last zoom until they part.
    if (pinchDistance > kMinPinchDistance) {
        targetZoom = dist * targetZoom / pinchDistance;
        checkBound(targetZoom);
        zoomVelocity.update(targetZoom - pinchStartZoom);
    }
    // Each move scales from the previous distance: 100 to 120 turns a target of 0.5 into 0.6.
    // Spreading past the limit stores nothing, so closing the fingers zooms out at once.
    pinchDistance = dist;
    pinchCentre = (a + b) * 0.5f;
}

void RPGMap::onTouchEnded(Touch* touch) {
    if (!touch) return;
    engine::RefPtr<RPGMap> self(this);
    engine::RefPtr<Touch> hold(touch);
    SmTouchGroupImpl::onTouchEnded(touch);
    float now = entry::currentTime();
    bool clicked = false;
    auto start = touchStarts.find(touch);
    if (onClick && start != touchStarts.end() && now - start->second < kClickTime &&
        touch->getLocation().distance(touch->getStartLocation()) <= units().tap) {
        clicked = true;
        // Calls a copy, so the callback may replace `onClick` while it runs.
        ClickCallback cb = onClick;
        cb(locationOnMap(touch->getLocation()));
    }
    dropFinger(touch);
    if (prepareFly()) {
        // The pinch coasts on.
        targetZoom += zoomVelocity.getVelocity() * 3;
        checkBound(targetZoom);
    } else if (!clicked && !prepareZoom() && fingers.empty()) {
        // Compared with the previous lift, so the last finger of a pinch, leaving just after the
        // other, does not fling the map.
        if (now - lastEndTime > kRetouchGuard) {
            targetCentre = targetCentre - Vec2(velocityX.getVelocity(), velocityY.getVelocity()) * 6;
            checkBound(targetCentre);
            flags |= kGlideCentre;
        }
    }
    lastEndTime = now;
}

void RPGMap::onTouchCancelled(Touch* touch) {
    engine::RefPtr<RPGMap> self(this);
    SmTouchGroupImpl::onTouchCancelled(touch);
    if (touch) dropFinger(touch);
    else dropAllFingers();
}

void RPGMap::dropFinger(Touch* touch) {
    touchStarts.erase(touch);
    auto it = std::find(fingers.begin(), fingers.end(), touch);
    if (it == fingers.end()) return;
    fingers.erase(it);
    if (lastTouch == touch) lastTouch = nullptr;
    touch->release();
}

void RPGMap::dropAllFingers() {
    touchStarts.clear();
    lastTouch = nullptr;
    std::vector<Touch*> gone;
    // The list is emptied before the releases, so nothing they set off can find a finger about to
    // go.
    gone.swap(fingers);
    for (Touch* t : gone) t->release();
}

// --- glide ---

void RPGMap::update(float dt) {
    // Written this way round to turn away NaN as well as zero and negative steps.
    if (!(dt > 0)) return;
    if (flags & kGlideCentre) {
        Vec2 diff = targetCentre - centre;
        float dist = diff.length();
        if (dist < units().one) {
            centre = targetCentre;
            flags &= ~kGlideCentre;
        } else {
            float base = fingers.empty() ? 0.075f : 0.5f;
            float k = makeSmooth(base, std::min(dist, units().glide) / units().glide, 0.1f);
            centre = centre + diff * k;
        }
        // Needs no clamp, as the touch handlers have already clamped the target.
        setCenter(centre, true);
    }
    if (flags & kGlideZoom) {
        if (std::fabs(targetZoom - zoom) < kZoomSnap) {
            zoom = targetZoom;
            flags &= ~kGlideZoom;
        } else {
            float d = std::min((targetZoom - zoom) * 0.2f, 1.0f);
            float base = fingers.size() < 2 ? 0.1f : 0.2f;
            zoom += (targetZoom - zoom) * makeSmooth(base, d, 0.1f);
        }
        // Runs after the centre glide and sets both `centre` and `targetCentre`, so the zoom's
        // anchoring wins when both are active.
        setZoom(zoom, pinchCentre);
    }
}
