// The guided overlay of a new player's first steps.
#include "screens/TutorialLayer.h"

#include <algorithm>
#include <cmath>

#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/Touch.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

namespace {
// Shows one tutorial step at a time over the current screen and turns its end into a callback.
// init fills a table of steps once; starting a step looks up its row, places the box, arrow and
// guide around a target point and holds event delivery. Touches then pass through this layer to
// the current target, and onAction ends the step: it drops it from the pending list, detaches the
// layer and runs the callback last. dismiss and skip detach the same way but discard the callback.
// Starting a step does not consult the pending list, which callers can read through hasAction.
constexpr int kDimImage = 468, kBoxImage = 390, kArrowImage = 391;
constexpr float kHoleSize = 100;
constexpr float kEventHold = 9999;
const engine::Size kMinBox(400, 231);

// Writes one depth into the node and its whole subtree. Earlier depths are not remembered, so
// after clearObjects every part of a lifted widget has global depth 0, whatever it had before.
void setDepthTree(engine::Node* node, int depth) {
    node->setGlobalZOrder(depth);
    for (engine::Node* child : node->getChildren()) setDepthTree(child, depth);
}

// An unknown image gives an empty name, because building a std::string from a null pointer is
// undefined.
std::string image(int index) {
    const char* name = SuperManager::getInstance()->getImage(index);
    return name ? name : "";
}

engine::Vec2 scaled(const engine::Vec2& v) { return engine::Vec2(entry::scalef(v.x), entry::scalef(v.y)); }
}  // namespace

TutorialLayer* TutorialLayer::instance_ = nullptr;

TutorialLayer* TutorialLayer::getInstance() {
    if (!instance_) {
        // The reference from new stays with the singleton until destroyInstance releases it, so
        // the layer survives being removed from a screen between steps.
        instance_ = new TutorialLayer();
        instance_->init();
    }
    return instance_;
}

void TutorialLayer::destroyInstance() {
    if (!instance_) return;
    TutorialLayer* layer = instance_;
    // Cleared first, so code reached during the teardown cannot fetch the dying layer through
    // instance_.
    instance_ = nullptr;
    layer->stopAllActions();
    layer->clearObjects();
    layer->removeFromParentAndCleanup(true);
    layer->release();
}

TutorialLayer::TutorialLayer() = default;

TutorialLayer::~TutorialLayer() {
    if (instance_ == this) instance_ = nullptr;
}

void TutorialLayer::init() {
    engine::Size screen = engine::Director::getInstance()->getVisibleSize();
    setContentSize(screen);

    dim = SmScale9Sprite::create(image(kDimImage), screen);
    dim->setAnchorPoint(engine::Vec2::ZERO);
    dim->setColor(engine::Color3B(0, 0, 0));
    dim->setOpacity(180);
    dim->setGlobalZOrder(kDimDepth);
    addChild(dim);

    box = SmScale9Sprite::create(image(kBoxImage), kMinBox);
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Lets the label, a child of the box, fade in together with it.
    box->setCascadeOpacityEnabled(true);
    box->setGlobalZOrder(kBoxDepth);
    addChild(box);
    text = SmLabel::createSTF("", "", 40);
    text->setTextColor(engine::Color4B(255, 255, 204, 255));
    text->setAlignment(engine::TextHAlignment::Center);
    text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    text->setGlobalZOrder(kTextDepth);
    box->addChild(text);

    arrow = SmSprite::create(image(kArrowImage));
    arrow->setGlobalZOrder(kArrowDepth);
    addChild(arrow);

    // The guide is optional: without this skeleton it stays null and startAction skips placing it.
    if (auto* priest = SkeletonLoader::getInstance()->getSkeleton("priest")) {
        priest->setAnimation(0, "animation", true);
        guide = priest;
        guide->setGlobalZOrder(kGuideDepth);
        addChild(guide);
    }

    hole = SmButton::create(engine::Size(kHoleSize, kHoleSize));
    hole->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    hole->setFastMode(true);
    // Reads current at the moment of the tap, so this one button serves whichever step is showing.
    hole->setOnClick([this] { onAction(current); });
    addChild(hole, kHoleDepth);

    // Steps the table does not place get the text box above and the arrow just above the target.
    auto add = [&](int a, const char* t, engine::Vec2 b = engine::Vec2(0, 250), engine::Vec2 r = engine::Vec2(0, 100)) {
        addConfig(a, b, r, t);
    };
    add(1, "Click here to play Level 1", {0, 375}, {0, 150});
    add(2, "Try the Easy Mode first", {-600, 200}, {-200, 100});
    add(3, "You will lose when your\nTown Center is out of HP", {250, -350}, {0, -100});
    add(4, "You can protect your\nTown Center by setup towers", {-350, -400}, {-100, -150});
    add(5, "Tap here to build a Tower");
    add(6, "Build a Recruit Barrack");
    add(7, "Tap on the Tower for options");
    add(8, "You can direct these clubmen");
    add(9, "Tap here and choose\na new rally point");
    add(10, "Double tap to start the war!");
    add(11, "Tap here to boost\nthe battle speed");
    add(12, "Call waves earlier will\nreward you extra coins");
    add(13, "You can arrange your team here");
    add(14, "Tap here to select your heroes");
    // An empty text makes startAction hide the box, so such a row shows only its arrow and the
    // guide.
    add(15, "", {0, -250}, {0, -100});
    add(16, "", {-250, -250}, {-100, -100});
    add(17, "Tap here to select your skills");
    add(18, "Tap here to get some skills");
    add(19, "Tap here to take Meteors");
    add(21, "", {0, -250}, {0, -100});
    add(22, "", {-250, -250}, {-100, -100});
    add(23, "Tap here to select and\nupgrade your buildings");
    add(24, "Tap here to upgrade\nyour archer tower");
    add(25, "", {300, 300}, {100, 100});
    add(26, "Hurry up! The enemies\nare approaching", {-600, 0}, {-200, 0});  // beside the OK, clear of the popup's lines
    add(27, "", {500, 0}, {250, 0});
    add(28, "", {-250, -250}, {-100, -100});
    add(29, "", {-250, -250}, {-100, -100});
    add(30, "", {-250, -250}, {-100, -100});
    add(31, "Show'em your new power!", {0, 375}, {0, 150});
}

void TutorialLayer::addConfig(int action, const engine::Vec2& boxOffset, const engine::Vec2& arrowOffset,
                              const std::string& hint) {
    // A second call for the same action replaces its row. Offsets are stored unscaled and go
    // through scalef only when the step is shown.
    configs[action] = Config{boxOffset, arrowOffset, hint};
}

const TutorialLayer::Config* TutorialLayer::getConfig(int action) const {
    auto it = configs.find(action);
    return it == configs.end() ? nullptr : &it->second;
}

// Refills the list from scratch, so steps already done become pending again. The activated flag is
// not cleared afterwards, not even by skip.
void TutorialLayer::active() {
    activated = true;
    pending.clear();
    for (int a = kFirstAction; a <= kLastAction; ++a) pending.push_back(a);
}

bool TutorialLayer::hasAction(int action) const {
    return std::find(pending.begin(), pending.end(), action) != pending.end();
}

// An attached layer keeps the parent it has; it changes screens by detaching in leave and
// attaching here later. With no current screen it stays detached, and isShowing is then false.
void TutorialLayer::attachToScreen() {
    if (getParent()) return;
    if (SmScreen* screen = SmScreen::current()) screen->addChild(this, kScreenDepth);
}

void TutorialLayer::setTarget(SmTouch* t) {
    target = t;
    // A touch begun on the former target must not deliver its move or end to the new one.
    targetTook = false;
    // SmTouch carries no reference count of its own here, so the cast finds the object's Ref side.
    // A null target, or one that is not a Ref, leaves the hold empty.
    targetHold = engine::RefPtr<engine::Ref>(dynamic_cast<engine::Ref*>(t));
}

void TutorialLayer::startAction(int action, const engine::Vec2& point, Callback done) {
    const Config* config = getConfig(action);
    if (!config) return;  // no such step (action 20 among them)

    attachToScreen();
    setVisible(true);
    dim->stopAllActions();
    // A step started at a bare point keeps the dim fully transparent; showNode fades it in
    // afterwards.
    dim->setOpacity(0);
    clearObjects();

    hole->setVisible(true);
    hole->setContentSize(engine::Size(kHoleSize, kHoleSize));
    hole->setPosition(point);
    setTarget(hole);
    // Starting over a step still showing replaces its callback without running it, and that step
    // stays pending.
    onDone = std::move(done);
    current = action;
    // Holds event delivery until leave sets the delay back to 0.
    SuperManager::getInstance()->delay(kEventHold);

    text->setString(config->text);
    engine::Size t = text->getContentSize();
    // Padding around the text with a minimum size: at scale 1 a 300 x 90 text gives 450 x 231, the
    // width from 300 + 150 and the height from the minimum, since 90 + 60 is less.
    engine::Size size(std::max(t.width + entry::scalef(150), entry::scalef(kMinBox.width)),
                      std::max(t.height + entry::scalef(60), entry::scalef(kMinBox.height)));
    box->setContentSize(size);
    text->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    // The box stays whole on the screen, however near an edge its target lies.
    const engine::Size screen = getContentSize();
    const float margin = entry::scalef(10);
    engine::Vec2 offset = scaled(config->boxOffset);
    // Near an edge the box goes to the target's other side rather than over the target.
    if (point.y + offset.y + size.height / 2 > screen.height || point.y + offset.y - size.height / 2 < 0) offset.y = -offset.y;
    // On a screen 1000 wide, a 400 wide box with its target at x 100 and offset -250 would start
    // at -350; mirrored, it spans 150 to 550. The mirrored place is not tested again, as the clamp
    // below handles what still sticks out.
    if (point.x + offset.x + size.width / 2 > screen.width || point.x + offset.x - size.width / 2 < 0) offset.x = -offset.x;
    engine::Vec2 at = point + offset;
    // The centre of a 400 wide box on a 1000 wide screen stays within 210 to 790. The inner max
    // keeps the upper bound from falling below the lower one when the box is wider than the
    // screen, which std::clamp does not allow.
    at.x = std::clamp(at.x, size.width / 2 + margin, std::max(size.width / 2 + margin, screen.width - size.width / 2 - margin));
    at.y = std::clamp(at.y, size.height / 2 + margin, std::max(size.height / 2 + margin, screen.height - size.height / 2 - margin));
    box->setPosition(at);
    box->setVisible(!config->text.empty());
    box->stopAllActions();
    box->setOpacity(50);
    box->runAction(engine::FadeTo::create(0.2f, 255));

    // The arrow, too, goes to the target's other side rather than off the screen.
    engine::Vec2 arrowOffset = scaled(config->arrowOffset);
    // Room kept around the arrow's position when testing the screen edges.
    const float reach = entry::scalef(60);
    if (point.y + arrowOffset.y + reach > screen.height || point.y + arrowOffset.y - reach < 0) arrowOffset.y = -arrowOffset.y;
    if (point.x + arrowOffset.x + reach > screen.width || point.x + arrowOffset.x - reach < 0) arrowOffset.x = -arrowOffset.x;
    const float theta = std::atan2(arrowOffset.y, arrowOffset.x);
    const float degrees = theta * 180.0f / float(M_PI);
    arrow->stopAllActions();
    arrow->setPosition(point + arrowOffset);
    arrow->setOpacity(255);
    // An arrow below its target, offset (0, -100), has angle -90 and so rotation 0; one above,
    // offset (0, 150), has angle 90 and rotation -180.
    arrow->setRotation(-degrees - 90);
    // The bob runs along the line away from the target: for an arrow straight above, it is 30
    // units up and back. The two moves cancel out, so the arrow does not drift over the repeats.
    const engine::Vec2 bob(std::cos(theta) * entry::scalef(30), std::sin(theta) * entry::scalef(30));
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::EaseSineInOut::create(engine::MoveBy::create(0.25f, bob)),
         engine::EaseSineInOut::create(engine::MoveBy::create(0.25f, engine::Vec2(-bob.x, -bob.y)))})));

    if (guide) {
        const float width = getContentSize().width;
        // The guide stands on the half of the screen opposite the arrow, mirrored when on the
        // left. Taking the absolute scale first keeps repeated steps from flipping it back.
        const bool right = arrow->getPosition().x > width / 2;
        guide->setPosition(engine::Vec2(right ? entry::scalef(300) : width - entry::scalef(300), entry::scalef(200)));
        guide->setScaleX(right ? -std::abs(guide->getScaleX()) : std::abs(guide->getScaleX()));
    }
}

void TutorialLayer::showNode(int action, engine::Node* node, Callback done, bool anyTap) {
    // startAction drops the previously lifted widgets, and that could be the last reference to
    // this node.
    engine::RefPtr<engine::Node> keep(node);
    const engine::Size s = node->getContentSize();
    startAction(action, node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)), std::move(done));
    // startAction returns without touching current when the step has no row; nothing may be lifted
    // then.
    if (current != action) return;
    auto* touchable = dynamic_cast<SmTouch*>(node);
    if (touchable && touchable->isEnable() && !anyTap) {
        // Must follow startAction, which makes the hole the target. The tap now reaches the
        // widget's own handler, so the step ends only when some code calls onAction.
        setTarget(touchable);
        hole->setVisible(false);
    } else {
        const engine::Size screen = getContentSize();
        // A disabled or plain node cannot take the tap, so the hole grows to the whole screen and
        // its click ends the step.
        hole->setContentSize(screen);
        hole->setPosition(engine::Vec2(screen.width / 2, screen.height / 2));
    }
    dim->runAction(engine::FadeTo::create(0.2f, 150));
    addObject(node);
}

void TutorialLayer::startAction(int action, engine::Node* node, Callback done, float delay) {
    if (!node || !getConfig(action)) return;
    if (delay <= 0) {
        showNode(action, node, std::move(done));
        return;
    }
    attachToScreen();
    // While waiting, the layer is attached but hidden: onTouchBegan refuses touches, so play goes
    // on below, and dismiss can still cancel the wait because leave stops the layer's actions.
    setVisible(false);
    // Captured by the callback below, so the node lives through the delay even if its screen drops
    // it.
    engine::RefPtr<engine::Node> keep(node);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), engine::CallFunc::create([this, action, keep, done] {
             setVisible(true);
             showNode(action, keep.get(), done);
         })}));
}

void TutorialLayer::startHint(int action, engine::Node* node, Callback done) {
    if (node && getConfig(action)) showNode(action, node, std::move(done), true);
}

// Shared ending of onAction, dismiss and skip. It does not touch onDone, so each of them moves it
// out or clears it first; each also holds a reference to the layer across the removal.
void TutorialLayer::leave() {
    current = -1;
    setTarget(nullptr);
    stopAllActions();
    clearObjects();
    // No cleanup, as the same layer and its children are attached again for the next step.
    removeFromParentAndCleanup(false);
    SuperManager::getInstance()->delay(0);
}

void TutorialLayer::onAction(int action) {
    // A delayed step waiting to show is the layer's own action: only the step showing may end it.
    if (action != current || current < 0) return;
    pending.erase(std::remove(pending.begin(), pending.end(), action), pending.end());
    // Taken out before leaving and run last, because the callback may start the next step: that
    // step sets a new onDone, target and event hold, which leave would otherwise undo.
    Callback done = std::move(onDone);
    onDone = nullptr;
    engine::RefPtr<engine::Node> keep(this);
    leave();
    if (done) done();
}

void TutorialLayer::dismiss() {
    // Also true for a delayed step still waiting, so dismiss cancels that too.
    if (!isShowing()) return;
    onDone = nullptr;
    engine::RefPtr<engine::Node> keep(this);
    leave();
}

void TutorialLayer::skip() {
    pending.clear();
    onDone = nullptr;
    engine::RefPtr<engine::Node> keep(this);
    leave();
}

void TutorialLayer::addObject(engine::Node* node) {
    if (!node) return;
    setDepthTree(node, kLiftDepth);
    objects.emplace_back(node);
}

void TutorialLayer::clearObjects() {
    std::vector<engine::RefPtr<engine::Node>> lifted;
    // Emptied before the depths are reset; the local list keeps the nodes alive until the loop is
    // done.
    lifted.swap(objects);
    for (auto& node : lifted) setDepthTree(node.get(), 0);
}

bool TutorialLayer::onTouchBegan(engine::Touch* touch) {
    if (current < 0 || !isVisible()) return false;
    // The handler may end the step, which drops targetHold; this copy keeps the target alive until
    // the call returns.
    engine::RefPtr<engine::Ref> keep = targetHold;
    targetTook = target && target->isEnable() && target->onTouchBegan(touch);
    // Claimed even when the target refuses it, so the touch does not fall through to widgets under
    // the dim.
    return true;
}

void TutorialLayer::onTouchMoved(engine::Touch* touch) {
    if (!targetTook || !target) return;
    engine::RefPtr<engine::Ref> keep = targetHold;
    target->onTouchMoved(touch);
}

void TutorialLayer::onTouchEnded(engine::Touch* touch) {
    if (!targetTook || !target) return;
    // Cleared before the call, since the handler may end this step and start another with a new
    // target.
    targetTook = false;
    engine::RefPtr<engine::Ref> keep = targetHold;
    target->onTouchEnded(touch);
}

void TutorialLayer::onTouchCancelled(engine::Touch* touch) {
    if (!targetTook || !target) return;
    targetTook = false;
    engine::RefPtr<engine::Ref> keep = targetHold;
    target->onTouchCancelled(touch);
}
