// DynamicObject: set-up, the action loop, target search and reach, path requests and their
// answers, steering with crowd separation, the special action and the animation choice.
#include "battle/units/DynamicObject.h"

#include <algorithm>
#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/map/PathSearch.h"
#include "battle/map/PathWorker.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/SpeedEffect.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/skeleton/SkeletonAnimation.h"

using skeleton::SkeletonAnimation;

namespace {
// findPath parks pathTimer at this value so that action's pathTimer < 0 test stays false until
// onPathResult writes a real delay.
constexpr float kPathStop = 9999;
constexpr float kFixedGoalDelay = 10;
constexpr float kNearTarget = 100;  // design points

// Used by collide to measure how much of a velocity runs along a push direction.
float dot(const engine::Vec2& a, const engine::Vec2& b) { return a.x * b.x + a.y * b.y; }

// Whether a cell stops a unit with this pass bit: a footprint of anything but `target`, or,
// when nothing stands there, terrain with the bit. Values only: it runs on path workers.
bool blocks(PathNode* n, const GameObject* target, int bit) {
    // The occupant alone decides for an occupied cell: the target's own footprint is passable
    // whatever the terrain flag says. With a null target every occupied cell blocks.
    GameObject* o = n->getObject();
    if (o) return o != target;
    return (n->getFlag() & bit) != 0;
}
}  // namespace

DynamicObject::DynamicObject() = default;
DynamicObject::~DynamicObject() = default;

// --- set-up ---

void DynamicObject::loadInfo() {
    GameObject::loadInfo();
    // The definition counts speed in cells; from here on it is a distance in physics units. A
    // definition without one gives 0, and such a unit never gains velocity in doMove.
    speed = static_cast<float>(info->getInt("speed", 0, level)) * GameObject::cell();
}

bool DynamicObject::init(Info* definition) {
    if (!GameObject::init(definition)) return false;
    steerFactor = 0.1f;
    pathPending = forcedMove = false;
    auraEffect = getEffect(EFFECT_ALWAYS);
    if (auraEffect && auraEffect->getType() == EffectInfo::SPEED) {
        // Only the sign of the percentage picks the look; 0 counts as an increase.
        const char* look = auraEffect->getPercent() >= 0 ? "increasespeedskill" : "decreasespeedskill";
        if (SkeletonAnimation* s = SkeletonLoader::getInstance()->getSkeleton(look)) {
            s->setAutoAdvance(false);
            if (GameMap* map = GameMap::getInstance()) map->addChild(s);
            const auto& animations = s->getData()->getAnimations();
            if (!animations.empty()) s->setAnimation(0, animations.front().getName(), true);
            // Without the bone the aura sits at the unit's feet.
            auras[s] = Held<engine::Node>{s, skeleton ? skeleton->findBone("decreasespeedskill") : nullptr};
        }
    }
    specialEffect = getEffect(EFFECT_HIT);
    // Starts somewhere between minus getRandom() and 0, so units made together do not act
    // together. With a random part of 3 and a draw of 0.5 the timer starts at -1.5, and a delay of
    // 5 is passed after about 6.5 seconds.
    specialTimer = specialEffect ? -static_cast<float>(battleRandom().nextDouble()) * specialEffect->getRandom() : 0;
    return true;
}

void DynamicObject::onAdded() {
    GameObject::onAdded();
    // inSafeArea reads this cached cell, so it must be set on arrival; afterwards placeAt keeps it
    // current.
    if (GameMap* map = GameMap::getInstance()) cell = map->nodeAt(getPosition());
}

// Any flag bit on the cell counts, not just the unit's own pass bit. A unit without a cell is
// outside.
bool DynamicObject::inSafeArea() { return cell && cell->getFlag() != 0; }

// --- states ---

void DynamicObject::updateState(State s, float angle) {
    // The old state is compared after the base call, so the clean-up below runs only on a real
    // change. doMove calls this on every step just to turn the unit, and that must not cancel a
    // path request or the velocity.
    const State old = state;
    GameObject::updateState(s, angle);
    if (state == old) return;
    pathPending = false;
    // The next walk then steers up from rest instead of carrying on in the old direction.
    if (old == MOVING) velocity = engine::Vec2();
}

void DynamicObject::stop() {
    GameObject::stop();
    // updateState drops a request only when the state changes. Here it goes in any case, so
    // onPathResult ignores an answer that comes later.
    pathPending = false;
}

void DynamicObject::kill() {
    GameObject::kill();
    pathPending = false;
}

void DynamicObject::onMoveComplete() {
    // updateState clears pathPending when it leaves MOVING. The flag is saved and put back so that
    // the answer to a request made during the walk still counts.
    const bool pending = pathPending;
    updateState(IDLE, facing);
    pathPending = pending;
    // Both timers are set as run out, so the rest of this same action step can look for a target
    // and request a path without waiting.
    pathTimer = -1;
    targetTimer = 0;
    forcedMove = false;
}

void DynamicObject::onLostTarget() {
    pathPending = false;
    updateState(IDLE, facing);
}

// --- the action loop ---

void DynamicObject::action(float step) {
    // The unit holds a reference to itself for the whole step, so its members stay valid even if
    // something called below lets go of it.
    engine::RefPtr<DynamicObject> keep(this);
    onAction(step);
    // Counted before the isReady test, so the special action's delay also runs during steps in
    // which the unit may not act.
    specialTimer += step;
    if (!isReady(step)) return;
    doMove(step);
    // A forced move suppresses the special action, target search and attack until onMoveComplete
    // clears the flag.
    if (forcedMove || !isLiving()) return;

    specialActive = false;
    if (specialEffect && specialTimer > specialEffect->getDelay()) {
        if (!maybeRandom()) {
            specialTimer = specialEffect->getDelay() - 1;  // try again in a second
        } else {
            specialActive = true;
            // A running attack is not interrupted. specialTimer then keeps its value, so the next
            // ready step tries again, while specialActive lets updateAnimation return the unit to
            // idle after the attack.
            if (state != ATTACKING) playSpecial();
        }
    }

    // Neither side may stand in a safe area. This branch returns, so while the target can be
    // attacked no new target or path is looked for; keepTarget holds off the search for at least 4
    // more seconds.
    if (hasTarget() && getDistance(target.get()) < range && !target->inSafeArea() && !inSafeArea()) {
        inAttackState();
        if (attackTimer < 0) doFire(target.get());
        keepTarget(4);
        return;
    }

    if (target) {
        // The leash is measured from getFindCenter(), the same centre findTarget uses, and not
        // from the unit's own position.
        const engine::Vec2 c = toPhysics(getFindCenter());
        if (!(target->isLiving() && target->isOnMap() && target->getDistance(c) <= getFindRange())) {
            if (resumeAttack) {
                resumeAttack = false;
                updateState(IDLE, facing);
            }
            // The search leaves targetTimer at 0.25 or more whatever it finds, so the periodic
            // search below does not run a second time in this step.
            updateTarget();
            if (!target) onLostTarget();
        }
    }
    if (targetTimer < 0.1f) {
        updateTarget();
        if (!target) onNoTarget();
    }
    // updateTarget sets pathTimer to -1 for a new target, so its path is requested in the same
    // step. A target already in range or in a safe area is not walked to.
    if (pathTimer < 0 && hasTarget() && !inRange(target.get()) && !target->inSafeArea()) findPath();
}

void DynamicObject::playSpecial() {
    const std::string& name = specialEffect->getAnimation();
    skeleton::TrackEntry* e = skeleton ? skeleton->setAnimation(kSpecialTrack, name, false) : nullptr;
    // Restarted before the check for a missing animation, so a unit without one waits a full delay
    // before the next try instead of failing on every step.
    specialTimer = -static_cast<float>(battleRandom().nextDouble()) * specialEffect->getRandom();
    if (!e) {
        // No such animation: nothing to time the action by, so it is skipped.
        reportOnce("special animation \"" + name + "\" is missing; the special action is skipped");
        specialActive = false;
        return;
    }
    // The unit's cooldown covers the whole animation.
    fireCooldown = e->getAnimation()->getDuration();
    if (!specialEffect->getSound().empty()) SmAudioManager::getInstance()->requestSound(specialEffect->getSound());
    for (auto& [bone, settings] : sortedEntries(info->getObj("particle", level))) {
        engine::Node* p = addParticle(bone, settings);
        if (!p) continue;
        p->setOpacity(20);
        // The callback owns a reference to the unit, which therefore outlives the three seconds of
        // fading in, waiting and fading out. `body` is only compared: if the skeleton was replaced
        // meanwhile, `particles` is left alone and just the node is removed.
        engine::RefPtr<DynamicObject> self(this);
        SkeletonAnimation* body = skeleton;
        GameMap::runOn(fixedActions(), p,
                       engine::Sequence::create({engine::FadeIn::create(1), engine::DelayTime::create(1),
                                                 engine::FadeTo::create(1, 20), engine::CallFunc::create([self, p, body] {
                                                     if (self->skeleton == body) self->particles.erase(p);
                                                     p->removeFromParent();
                                                 })}));
    }
}

// Tells whether the special action has anyone to act on. Effects other than SPEED always qualify.
// A speed effect needs another unit within its range: a friend for a positive percentage, a unit
// of any other group for zero or less.
bool DynamicObject::maybeRandom() {
    if (!specialEffect || specialEffect->getType() != EffectInfo::SPEED) return true;
    GameMap* map = GameMap::getInstance();
    if (!map) return false;
    float p = specialEffect->getPercent();
    int mask = p > 0 ? friendsOf(group) : (GameMap::kAllGroups & ~friendsOf(group));
    // The limit is 2 because the unit itself may be among the results; with 1 it could take the
    // only place and hide a neighbour.
    GameMap::Found found = map->findObjects(this, mask, specialEffect->getRange() * GameObject::cell(), nullptr, 2);
    for (auto& kv : found)
        if (kv.second != this) return true;
    return false;
}

namespace {
// The cells a bounded search from `start` can reach: it expands the start and every cell
// without the pass bit within `reach` of the start, and reaches their neighbours. A best-first
// search with these rules finds a goal exactly when the goal is in this set, whatever its
// estimate, so one flood answers every candidate of a target search (a failed search would
// have visited the same cells once per candidate). Main thread; the marks are reused.
class Reach {
public:
    bool contains(GameMap& map, PathNode* start, int bit, float reach, PathNode* goal) {
        if (!start || !goal) return false;
        // The last flood is reused as long as map, start, pass bit and reach are the same; a
        // change in any of them floods again.
        if (start != start_ || bit != bit_ || reach != reach_ || &map != map_)
            flood(map, start, bit, reach);
        return mark_[index(goal)] == stamp_;
    }
    // A null start matches no valid query, so the next contains() floods afresh.
    void forget() { start_ = nullptr; }

private:
    // Cells are stored column by column: with a height of 40, the cell at x 3, y 5 has index 125.
    size_t index(const PathNode* n) const { return static_cast<size_t>(n->x) * height_ + n->y; }
    void flood(GameMap& map, PathNode* start, int bit, float reach) {
        map_ = &map;
        start_ = start;
        bit_ = bit;
        reach_ = reach;
        width_ = map.getWidth();
        height_ = map.getHeight();
        const size_t n = static_cast<size_t>(width_) * height_;
        if (mark_.size() != n) {
            mark_.assign(n, 0);
            stamp_ = 0;
        }
        // Raising the stamp makes all earlier marks stale without touching the array. When the
        // counter wraps to 0, the value of a cell never marked, the array is cleared and counting
        // restarts at 1.
        if (++stamp_ == 0) {
            std::fill(mark_.begin(), mark_.end(), 0);
            stamp_ = 1;
        }
        open_.clear();
        mark_[index(start)] = stamp_;
        open_.push_back(start);
        while (!open_.empty()) {
            PathNode* c = open_.back();
            open_.pop_back();
            // Only terrain flags stop the flood; footprints, which blocks() does count, are
            // ignored here. The limit is the straight distance from the start and not the length
            // of the way, so the order in which cells leave open_ does not change the result.
            if (c != start && ((c->getFlag() & bit) != 0 || distance(start, c) > reach)) continue;
            for (int j = 0; j < 8; ++j) {
                const int x = c->x + pathsearch::kDx[j], y = c->y + pathsearch::kDy[j];
                if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
                PathNode* nb = map.getNode(x, y);
                uint32_t& m = mark_[index(nb)];
                if (m == stamp_) continue;
                // Marked when pushed rather than when popped, so each cell enters open_ at most
                // once.
                m = stamp_;
                open_.push_back(nb);
            }
        }
    }

    GameMap* map_ = nullptr;
    PathNode* start_ = nullptr;
    int bit_ = 0;
    float reach_ = 0;
    int width_ = 0, height_ = 0;
    uint32_t stamp_ = 0;
    std::vector<uint32_t> mark_;
    std::vector<PathNode*> open_;
};

Reach& reachCache() {
    static Reach r;
    return r;
}
// Set while a target search walks its candidates: only then may one flood serve several.
bool g_searching = false;
}  // namespace

// --- targets ---

void DynamicObject::keepTarget(float t) { targetTimer = std::max(targetTimer, t); }

void DynamicObject::updateTarget() {
    // The old target is dropped first and has to win the search again like any other candidate.
    setTarget(nullptr);
    if (GameObject* t = findTarget()) {
        setTarget(t);
        pathTimer = -1;  // a path at once
        keepTarget(4);
    } else {
        // keepTarget takes the larger value, so a longer wait still on the timer is not cut short.
        keepTarget(0.25f);
    }
}

GameObject* DynamicObject::findTarget() {
    GameMap* map = GameMap::getInstance();
    if (!map || !inMap()) return nullptr;
    const float R = getFindRange();
    const engine::Vec2 C = toPhysics(getFindCenter());
    // The price, in distance, of each enemy already engaged with a candidate. Two enemies at 3
    // cells score 13 cells, so a free unit at 12 cells is preferred.
    const float defender = 5 * GameObject::cell();
    struct Candidate {
        float score;
        size_t order;  // in the battlefield's walk
        GameObject* unit;
        bool operator==(const Candidate& o) const { return score == o.score && unit == o.unit; }
    };
    auto gather = [&](std::vector<Candidate>& out, bool indexed) {
        out.clear();
        map->forNear(getFindFlag(), C, R, [&](GameObject* u) {
            if (u == this || !canFire(u) || u->inSafeArea() || u->isProtected()) return;
            // The exact range test is made here, so the result does not depend on how generously
            // forNear picks units.
            float d = u->getDistance(C);
            if (d > R) return;
            // A home unit counts half an enemy less, an advantage of 2.5 cells over another unit
            // at the same distance.
            float engaged = u->isHome() ? u->getEnemyCount() - 0.5f : static_cast<float>(u->getEnemyCount());
            out.push_back(Candidate{engaged * defender + d, out.size(), u});
        }, indexed);
        // Equal scores keep the battlefield's order. (A plain sort on the walk position as well:
        // a stable sort would take a buffer from the heap on every search.)
        std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
            return a.score < b.score || (!(b.score < a.score) && a.order < b.order);
        });
    };
    // Kept between searches (the reach tests below never search again), so a warm search
    // allocates nothing.
    static std::vector<Candidate> candidates;
    gather(candidates, true);
    // On request the search is repeated without the index, and the map is told whether both ways
    // gave the same units with the same scores in the same order.
    if (map->checkingQueries()) {
        std::vector<Candidate> walked;
        gather(walked, false);
        GameMap::noteQueryCheck(walked == candidates);
    }
    // Forgetting comes before the flag is set: the first hasPath of this search floods the current
    // terrain, and the later candidates share that flood.
    reachCache().forget();
    g_searching = true;
    GameObject* found = nullptr;
    for (const Candidate& c : candidates) {
        // Candidates that are already fully engaged are passed over, except those of the group
        // Info::kEnemy.
        if (c.unit->getGroup() != Info::kEnemy && c.unit->isFullEnemy()) continue;
        // Candidates are sorted by score, so the first reachable one is the best. The line test
        // goes first, and the flood is needed only when a line is blocked.
        if (hasLine(c.unit) || hasPath(c.unit)) {
            found = c.unit;
            break;
        }
    }
    g_searching = false;
    return found;
}

bool DynamicObject::hasLine(GameObject* t) {
    GameMap* map = GameMap::getInstance();
    // Without a line checker the answer is no, which leaves the decision in findTarget to hasPath.
    if (!map || !t || !map->getFastCheck()) return false;
    const int bit = passBit();
    return map->getFastCheck()->hasLine(map->nodeAt(getFindCenter()), map->nodeAt(t->getPosition()),
                                        [t, bit](PathNode* n) { return blocks(n, t, bit); });
}

bool DynamicObject::hasPath(GameObject* t) {
    GameMap* map = GameMap::getInstance();
    if (!map || !t || map->getWidth() <= 0) return false;
    if (!g_searching) reachCache().forget();  // terrain may have changed since the last answer
    return reachCache().contains(*map, map->nodeAt(getFindCenter()), passBit(), getFindRange(), map->nodeAt(t->getPosition()));
}

// --- paths ---

void DynamicObject::moveTo(const engine::Vec2& point, bool forced, bool direct) {
    fireCooldown = 0;
    pathTimer = 0;
    // findPath prefers a target over targetPoint, so the target must be gone before the walk to
    // the point is planned.
    setTarget(nullptr);
    targetPoint = point;
    forcedMove = forced;
    if (direct) {
        updateState(MOVING, facing);
        waypoints.assign(1, toPhysics(point));
    } else {
        findPath();
    }
}

void DynamicObject::findPath() {
    pathPending = true;
    pathTimer = kPathStop;  // no new request until the answer
    const engine::Vec2 goal = target ? target->getPosition() : targetPoint;
    // Stored because onPathResult ends the route at targetPoint and not at the centre of the last
    // cell.
    setTargetPoint(goal);
    GameMap* map = GameMap::getInstance();
    // Flyers, and units without a grid, go straight to the goal. No answer will come, so the
    // timer, the pending flag and the state are settled here.
    if (info->fly || !map || map->getWidth() <= 0) {
        waypoints.assign(1, toPhysics(goal));
        pathTimer = optimizePathDelay();
        pathPending = false;
        updateState(MOVING, facing);
        return;
    }
    // The callbacks run on a worker: they hold the target only to compare cells with it.
    const GameObject* t = target.get();
    // The pass bit is read now and copied, so neither callback touches this unit. The estimate
    // makes blocked cells very dear: a distance of 3 gives 96 on a free cell and 32864 on a
    // blocked one.
    const int bit = passBit();
    map->requestPath(this, map->nodeAt(getPosition()), map->nodeAt(goal),
                     [t, bit](PathNode* n, PathNode* g) { return (distance(n, g) + (blocks(n, t, bit) ? 1024.f : 0.f)) * 32; },
                     [t, bit](PathNode* n) { return blocks(n, t, bit); }, PathBlocked());
}

void DynamicObject::onPathResult(const Path& path) {
    // Set even when the answer is then ignored; otherwise pathTimer would stay at kPathStop and
    // hold back further requests.
    pathTimer = optimizePathDelay();
    if (!pathPending) return;
    pathPending = false;
    waypoints.clear();
    // No path means the goal cannot be approached: the unit goes idle.
    if (path.empty()) {
        onLostTarget();
        return;
    }
    updateState(MOVING, facing);
    GameMap* map = GameMap::getInstance();
    if (map) {
        const float half = PathFinder::cellSize() / 2;
        // Cell centres, between the unit's own cell and the goal's.
        for (int i = 1; i + 1 < path.size(); ++i)
            waypoints.push_back(toPhysics(map->pointAt(path.at(i)) + engine::Vec2(half, half)));
    }
    // A path of 5 cells gives 4 waypoints: the centres of its three inner cells and the exact
    // goal. A path of one or two cells gives the goal alone.
    waypoints.push_back(toPhysics(targetPoint));
}

float DynamicObject::optimizePathDelay() {
    // A target that can walk makes its path stale quickly, so the path is renewed twice a second,
    // or four times when the target is near.
    if (target && dynamic_cast<DynamicObject*>(target.get()))
        return getDistance(target.get()) < entry::scalef(kNearTarget) ? 0.25f : 0.5f;
    return kFixedGoalDelay;
}

// --- steering ---

engine::Vec2 DynamicObject::seek(const engine::Vec2& point) {
    engine::Vec2 d = point - physicsPosition;
    float len = d.length();
    // The result has the length of `speed`. On the point itself the zero vector is returned, which
    // avoids a division by 0.
    return len > 0 ? d * (speed / len) : d;
}

void DynamicObject::doMove(float dt) {
    if (state != MOVING || waypoints.empty()) return;
    // A unit in a safe area keeps walking even with its target in range, because action() does not
    // let it attack from there.
    if (hasTarget() && inRange(target.get()) && !inSafeArea()) {
        updateState(IDLE, facing);
        return;
    }
    engine::Vec2 v = waypoints.front() - physicsPosition;
    const float len = v.length();
    // The last waypoint must be reached to within kArrival; one with another behind it may also be
    // passed at kPassBy.
    if (len < entry::scalef(kArrival) || (waypoints.size() >= 2 && len < entry::scalef(kPassBy))) {
        waypoints.erase(waypoints.begin());
        onMoveStep();
        if (waypoints.empty()) {
            onMoveComplete();
            return;
        }
        v = waypoints.front() - physicsPosition;
    }
    // The factor only moves the point further along the same direction; seek normalises the
    // distance, so the desired velocity still has the length of `speed`.
    const engine::Vec2 desired = seek(physicsPosition + v * GameObject::cell());
    // Each call closes a fixed share of the gap. With 0.1 a unit starting from rest has 10%, then
    // 19%, then 27.1% of the desired velocity.
    velocity += (desired - velocity) * steerFactor;
    if (velocity.length() == 0) return;
    collide(group);
    const float vlen = velocity.length();
    // Written as !(vlen > 0) so that NaN is caught too. A bad velocity is reset instead of
    // reaching the position.
    if (!(vlen > 0) || !std::isfinite(vlen)) {
        velocity = engine::Vec2();
        return;
    }
    // Velocity gives only the direction; the step's length comes from speed and dt. At speed 80
    // and dt 0.05 the unit moves 4, or 6 when forced.
    placeAt(physicsPosition + velocity * (speed * dt * (forcedMove ? 1.5f : 1.f) / vlen));
    // The unit faces where it wants to go and not where the crowd pushes it, so it does not jitter
    // in a throng.
    updateState(state, std::atan2(desired.y, desired.x));
}

void DynamicObject::placeAt(const engine::Vec2& physics) {
    physicsPosition = physics;
    setPosition(toMap(physics));
    GameMap* map = GameMap::getInstance();
    if (!map) return;
    // The cell and the crowd entry are refreshed after the position changes, so that both describe
    // the new place.
    cell = map->nodeAt(getPosition());
    map->getCrowd().moved(this);
    // Flyers are ordered as if they stood 25 lower than their position.
    map->updateOrder(this, info->fly ? getPositionY() - 25 : getPositionY());
    onMoved();
}

void DynamicObject::collide(int mask) {
    GameMap* map = GameMap::getInstance();
    if (!map || mask != group) return;
    engine::Vec2 s = map->getCrowd().push(this);
    const float len = s.length();
    if (!(len > 0) || !std::isfinite(len)) return;
    s = s / len;
    const float p = dot(s, velocity);
    // Half of the motion against the push is taken away. With a push along (1, 0), a velocity of
    // (-10, 4) becomes (-5, 4); a velocity that already goes with the push is unchanged.
    if (p < 0) velocity -= s * (p * 0.5f);
}

void DynamicObject::onMoved() {
    for (auto& e : speedEffects) e->onMoved(getPosition());
}

// --- animation ---

void DynamicObject::updateAnimation() {
    if (!skeleton) return;
    // Death ends every track. Other states clear only the body's track, so a running special
    // action plays on.
    if (state == DEAD)
        skeleton->clearTracks();
    else
        skeleton->clearTrack(0);
    skeleton->setToSetupPose();
    const char* name = state == MOVING ? "walk" : state == ATTACKING ? "attack" : state == DEAD ? "die" : "idle";
    const bool loop = state == IDLE || state == MOVING;
    skeleton::TrackEntry* e = skeleton->setAnimation(0, name, loop);
    if (!e && state == MOVING) {
        reportOnce("no \"walk\" animation; it walks in its idle pose");
        e = skeleton->setAnimation(0, "idle", true);
    }
    // The walk plays at its authored pace at 4 cells per second; a speed of 6 cells plays it at
    // 1.5.
    if (state == MOVING && e) e->setTimeScale(speed / (4 * GameObject::cell()));
    if (state == ATTACKING) {
        if (!e) {
            reportOnce("no \"attack\" animation; it cannot attack");
            updateState(IDLE, facing);
            // Leaving here is required: the code below reads the missing track entry.
            return;
        }
        const float D = e->getAnimation()->getDuration();
        const float A = attackTimer;
        // An animation of 1.2 seconds with 0.8 left on attackTimer plays at 1.5 times its pace.
        // One of 0.6 seconds with 1.0 left keeps its pace, and the unit idles for the rest.
        if (D >= A) {
            // Sped up to fit the delay; a delay of 0 has nothing to fit and plays as authored.
            e->setTimeScale(A > 0 && D > 0 ? D / A : 1);
            idleAfterAttack = specialActive;
        } else {
            idleAfterAttack = true;
        }
        // Uses the authored duration, even when the animation was sped up above.
        fireCooldown = D + 0.5f;
        std::string look = info->getSpecialType() == Info::kHero ? info->getString("attack_effect", "", level) : "";
        if (!look.empty())
            if (SkeletonAnimation* fx = SkeletonLoader::getInstance()->getSkeleton(look)) {
                fx->setAutoAdvance(false);
                skeleton->addChild(fx, 10);
                transient.emplace_back(fx);
                // The unit advances fx, so the unit is alive whenever fx completes.
                fx->setCompleteListener([this, fx](skeleton::TrackEntry*) {
                    auto it = std::find(transient.begin(), transient.end(), fx);
                    // An effect no longer in `transient` was already let go, so a repeated
                    // completion does nothing.
                    if (it == transient.end()) return;
                    // Let go at the end of the frame, not inside its own callback.
                    fx->retain();
                    fx->autorelease();
                    transient.erase(it);
                    fx->removeFromParent();
                });
                if (!fx->setAnimation(0, "attack", false)) fx->setCompleteListener(nullptr);
            }
    }
    // Neighbours out of step. Only the body's own loop moves: a special action on its track
    // keeps its timing, so the cosmetic draw never shifts an event.
    if ((state == IDLE || state == MOVING) && e) {
        // The offset is under a quarter of a second and comes from lookRandom, so the draws from
        // battleRandom are not disturbed.
        e->setTrackTime(static_cast<float>(lookRandom().nextDouble()) * 0.25f);
        // Advances no time; it applies the shifted pose at once.
        skeleton->update(0);
    }
}

void DynamicObject::drawDebug(engine::DrawNode* draw) {
    GameObject::drawDebug(draw);
    if (!draw) return;
    const engine::Color4B red(255, 0, 0, 255);
    // Draws the remaining route as a chain from the unit through its waypoints in walking order.
    engine::Vec2 from = physicsPosition;
    for (const engine::Vec2& w : waypoints) {
        draw->drawLine(from, w, red);
        draw->drawDot(w, 4, red);
        from = w;
    }
}
