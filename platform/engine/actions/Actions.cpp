// The actions and easings the game runs, each made by its create function.
#include "platform/engine/actions/Actions.h"

#include <cmath>

#include "platform/engine/scene/Node.h"

namespace engine {

namespace {
// Every create function ends here: the new object's own reference goes to the autorelease pool, so
// a caller that wants the action to outlive the pool's next drain has to retain it or hand it to
// something that does.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
float clamp01(float t) { return t < 0 ? 0.f : (t > 1 ? 1.f : t); }
}  // namespace

// --- Sequence ---

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    // Both parts must be non-null, since they are dereferenced unchecked; the list version below
    // filters nulls out first. Each part is retained until the destructor releases it.
    auto* s = new Sequence();
    s->actions_[0] = a;
    s->actions_[1] = b;
    a->retain();
    b->retain();
    s->initWithDuration(a->getDuration() + b->getDuration());
    return autoreleased(s);
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

// Builds a left-leaning chain of pairs: a, b, c becomes ((a, b), c), each outer pair retaining the
// inner one. Nulls are skipped, and a list with fewer than two actions is padded with zero-length
// delays, so the result is never null.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> actions;
    for (auto* a : in)
        if (a) actions.push_back(a);
    if (actions.empty()) return createWithTwoActions(DelayTime::create(0), DelayTime::create(0));
    if (actions.size() == 1) return createWithTwoActions(actions[0], DelayTime::create(0));
    Sequence* s = createWithTwoActions(actions[0], actions[1]);
    for (size_t i = 2; i < actions.size(); ++i) s = createWithTwoActions(s, actions[i]);
    return s;
}

Sequence::~Sequence() {
    for (auto* a : actions_)
        if (a) a->release();
}

// Starts neither part; update starts each one when its share of the time is reached, so the second
// part reads the node's state as the first part left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fraction of the whole that belongs to the first part. Parts of 1 s and 3 s give 0.25, so
    // t = 0.5 is (0.5 - 0.25) / 0.75, a third of the way through the second part. A zero total
    // gives 0, which leads straight to the second part.
    split_ = duration_ > 0 ? actions_[0]->getDuration() / duration_ : 0.f;
    last_ = -1;
}

// Only the part that last_ names is stopped here; before the first update last_ is -1 and there is
// none.
void Sequence::stop() {
    if (last_ >= 0) actions_[last_]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    int found;
    float local;
    if (t < split_) {
        found = 0;
        local = split_ > 0 ? t / split_ : 1.f;
    } else {
        found = 1;
        // With a zero-length second part split_ is 1, and the division would be by zero; that part
        // simply gets its final value.
        local = split_ >= 1 ? 1.f : (t - split_) / (1 - split_);
    }
    Node* target = target_;
    if (found == 1 && last_ != 1) {
        // The first part must have run to its end before the second starts.
        if (last_ == -1) actions_[0]->startWithTarget(target);
        // Reached also when one long frame jumps past the whole first part, or when that part has
        // no length. It still gets its start, its final update(1) and its stop, so its end state
        // and side effects are not lost.
        actions_[0]->update(1);
        actions_[0]->stop();
        if (!target_) return;  // the first part stopped this sequence
    }
    // An instant part fires once, however often the sequence is updated past it.
    if (found == last_ && actions_[found]->isDone()) return;
    if (found != last_) actions_[found]->startWithTarget(target);
    last_ = found;
    // Interval parts are driven by update alone, which leaves their elapsed_ at 0. Their isDone
    // therefore stays false unless they have practically no length, and they keep receiving
    // updates up to here.
    actions_[found]->update(clamp01(local));
}

// --- Spawn ---

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    float d = 0;
    for (auto* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        // The longest part sets the length of the whole; shorter ones finish early in update.
        d = std::fmax(d, a->getDuration());
    }
    s->initWithDuration(d);
    return autoreleased(s);
}

Spawn::~Spawn() {
    for (auto* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}

// Parts that reached their end were already stopped by update, so only the unfinished ones are
// stopped here.
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        float d = actions_[i]->getDuration();
        // Converts the common t to the part's own time. In a 4 s spawn a 1 s part gets 0.5 at t =
        // 0.125 and its final 1 from t = 0.25 on. Parts without length get 1 on the first update.
        float local = d > 0 ? clamp01(t * duration_ / d) : 1.f;
        actions_[i]->update(local);
        if (!target_) return;  // a part stopped the whole
        if (local >= 1) {
            // Marked only after the update returned with target_ still set. If the part stopped
            // the spawn instead, stop() has already dealt with it as unfinished.
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* r = new Repeat();
    r->inner_ = action;
    action->retain();
    // Zero rounds count as one.
    r->times_ = times == 0 ? 1 : times;
    r->initWithDuration(action->getDuration() * r->times_);
    return autoreleased(r);
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round update has already stopped the inner action.
    if (done_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    float pos = t * static_cast<float>(times_);
    while (done_ < times_ && (pos >= static_cast<float>(done_ + 1) || t >= 1)) {
        inner_->update(1);
        if (!target_) return;  // the round stopped the repeat
        inner_->stop();
        ++done_;
        if (done_ < times_) inner_->startWithTarget(target_);
    }
    if (done_ < times_) inner_->update(clamp01(pos - static_cast<float>(done_)));
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    r->inner_ = action;
    action->retain();
    return autoreleased(r);
}

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// The inner action is stepped rather than updated, so its own elapsed_ measures the round.
void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (!target_) return;  // the round stopped it: no new round on a null target
    if (inner_->isDone()) {
        // Must be read before the restart, which resets elapsed_ to 0. A 1 s round that has
        // reached 2.3 s is 1.3 over, and the fmod below starts the new round at 0.3; the full
        // round in between is skipped, not played.
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        // A zero-length inner action would otherwise spin; the leftover carries over.
        if (over > 0 && inner_->getDuration() > 0) inner_->step(std::fmod(over, inner_->getDuration()));
    }
}

// --- Speed ---

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* s = new Speed();
    s->inner_ = action;
    action->retain();
    s->speed_ = speed;
    return autoreleased(s);
}

Speed::~Speed() { inner_->release(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// Progress lives in the inner action, which is why isDone asks it too. At speed 2 a 1 s action
// ends after 0.5 s; at speed 0 it stands still.
void Speed::step(float dt) { inner_->step(dt * speed_); }
bool Speed::isDone() const { return inner_->isDone(); }

// --- simple interval actions ---

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Taken at the start, not at creation, so the move begins wherever the node is by then.
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Computed from the start position each time, so rounding does not add up over frames;
    // position changes made by others meanwhile are overwritten.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float d, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = position;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs start_, so it comes after MoveBy's start; MoveBy's update then does the moving.
    delta_ = end_ - start_;
}

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // Here endX_ and endY_ are factors, not final scales: from scale 2 with factor 1.5 the delta
    // is 1 and the node ends at 3.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

RotateTo* RotateTo::create(float d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->end_ = degrees;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.f);
    delta_ = std::fmod(end_, 360.f) - start_;
    // A difference of more than half a circle is turned the other way: from 350 to 10 degrees the
    // delta is -340, corrected to 20, and the node ends at 370, the same direction as 10.
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::create(float d, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->delta_ = degrees;
    return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Not reduced to one circle, unlike RotateTo, so 720 degrees makes two full turns.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // Rounds to the nearest value instead of cutting off: halfway from 255 to 0 is 127.5, which
    // becomes 128. The result fits a byte as long as t stays in [0, 1].
    if (target_) target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (float(to_) - float(from_)) * t)));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    // Fades from the opacity the node has at the start, so a node that is already opaque shows no
    // change.
    a->to_ = 255;
    return autoreleased(a);
}

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->to_ = 0;
    return autoreleased(a);
}

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return autoreleased(a);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (float(b) - float(a)) * t)); };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

namespace {
// One coordinate of a cubic Bezier curve: a at t = 0, d at t = 1, pulled toward b and c between.
// At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
float bezier(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->initWithDuration(d);
    a->config_ = c;
    return autoreleased(a);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const BezierConfig& c = config_;
    // The curve starts at 0 because all its points are offsets from start_, which is added at the
    // end.
    float x = bezier(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = bezier(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    target_->setPosition(start_ + Vec2(x, y));
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    auto* a = new BezierTo();
    a->initWithDuration(d);
    a->absolute_ = c;
    return autoreleased(a);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Turns the absolute points into the offsets BezierBy works with. absolute_ itself stays
    // unchanged, so the same action can run again from another position.
    config_.controlPoint_1 = absolute_.controlPoint_1 - start_;
    config_.controlPoint_2 = absolute_.controlPoint_2 - start_;
    config_.endPosition = absolute_.endPosition - start_;
}

// --- instants ---

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

void CallFunc::update(float) {
    if (!fn_) return;
    // The call may stop this very action; keep both alive until it returns.
    retain();
    // Called through a copy, so the function object being executed does not depend on the member.
    auto fn = fn_;
    fn();
    release();
}

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->position_ = p;
    return autoreleased(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
void RemoveSelf::update(float) {
    // The ActionManager retains a node while it has actions and holds releases back during an
    // update, so the node outlives this call. If the removal stops the node's actions, an
    // enclosing composite finds its target_ null and returns early.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
