// Monster: the road state machine, the leash, burrowing, hidden monsters, auras and splitting.
#include "battle/units/Monster.h"

#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/map/WayPointGroup.h"
#include "battle/units/GroundEffect.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Rand48.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {
// Moves a walker between the road, the walk back to it and hunting, using the flags onRoad,
// returning and hunting. setWay picks a lane point and startMoveOnWay queues the lane from there;
// taking a target clears onRoad, losing it starts the walk back, and reaching the end of the lane
// turns on hunting. The hooks onTargetChanged, onLostTarget, onPathResult and onMoveComplete make
// these changes, sharing returnIndex, progress and leavePoint. Apart from movement, onAction
// checks burrowing, hiding and the speed aura on a timer, and doSpawnChildren places new monsters
// that enter the same cycle through setWay.
constexpr float kTwoPi = 6.28318530718f;
constexpr float kHuntFactor = 100;
}  // namespace

Monster::Monster() = default;
Monster::~Monster() = default;

bool Monster::init(Info* definition) {
    if (!DynamicObject::init(definition)) return false;
    hunting = returning = invisible = false;
    onRoad = true;
    checkTimer = 0;
    returnIndex = progress = 0;
    Obj* g = info->getObj("ground", 1);
    if (g && g->is(Obj::Map)) {
        // A burrow of no length would tint the monster for good and retrigger every check.
        if (g->getDouble("duration", 0) > 0) {
            ground = GroundEffect::create();
            addChild(ground);
            ground->setData(g, this);
        } else {
            reportOnce("\"ground\" without a positive \"duration\" is ignored");
        }
    }
    return true;
}

// --- the road ---

void Monster::setWay(WayPointPath* path) {
    way = path;
    const int best = path ? path->findBest(getPosition(), progress) : -1;
    if (best < 0) {
        // No lane to follow: straight to hunting, rather than walking nowhere.
        way = nullptr;
        onRoad = false;
        hunting = true;
        targetTimer = -1;
        return;
    }
    startMoveOnWay(best);
}

// Queues the lane from point i to its end and sets progress one behind it: i = 5 queues points 5,
// 6 and so on with progress 4, while 0 and 1 both give 0. An index past the end queues nothing, so
// setWay(nullptr) turns the monster to hunting; that call cannot come back here, because a null
// path returns early.
void Monster::startMoveOnWay(int i) {
    returning = false;
    forcedMove = false;
    waypoints.clear();
    if (way)
        for (int k = std::max(0, i); k < way->size(); ++k) waypoints.push_back(toPhysics(way->at(k)));
    pathPending = false;
    if (waypoints.empty()) {
        setWay(nullptr);
        return;
    }
    updateState(MOVING, facing);
    onRoad = true;
    progress = i > 1 ? i - 1 : 0;
}

void Monster::onMoveStep() {
    if (onRoad) progress += 1;
}

// Only the first target taken on the road sets leavePoint. Switching targets during the fight
// keeps the old point, so the leash in getFindCenter does not creep along with the monster.
void Monster::onTargetChanged() {
    if (target && onRoad) {
        onRoad = false;
        leavePoint = getPosition();
    }
}

// A hunter has no road to return to and stops after the base handling. Otherwise returnIndex is
// stored before moveTo, because onPathResult and onMoveComplete both read it later.
void Monster::onLostTarget() {
    DynamicObject::onLostTarget();
    if (hunting) return;
    if (!way) {
        setWay(nullptr);
        return;
    }
    returnIndex = way->findBest(getPosition(), progress);
    returning = true;
    moveTo(way->at(returnIndex), false, false);
}

// Catches a monster that left the road to fight and now has nothing to fight. Testing returning
// keeps a walk back that is already under way from being started again.
void Monster::onNoTarget() {
    if (!onRoad && !hunting && !returning) onLostTarget();
}

void Monster::onPathResult(const Path& path) {
    if (path.empty() && pathPending && returning && way) {
        // No way back found: walk straight to the road point, as the road itself is walked.
        pathPending = false;
        pathTimer = optimizePathDelay();
        moveTo(way->at(returnIndex), false, true);
        return;
    }
    DynamicObject::onPathResult(path);
}

// The end of the lane sets hunting but leaves onRoad set until onTargetChanged clears it. The end
// of a walk back makes the rejoining point the new leavePoint and resumes the lane at returnIndex.
void Monster::onMoveComplete() {
    if (onRoad) {
        pathTimer = -1;
        targetTimer = -1;
        forcedMove = false;
        returning = false;
        hunting = true;
    } else if (hunting) {
        DynamicObject::onMoveComplete();
    } else if (returning) {
        leavePoint = getPosition();
        startMoveOnWay(returnIndex);
    }
}

// With radius 10 and vision 200 the range is 210, or 20010 while hunting.
float Monster::getFindRange() { return radius + vision * (hunting ? kHuntFactor : 1); }

// The leash: with a range of 210, a monster less than 420 from leavePoint searches around itself,
// and from 420 on it searches around leavePoint, so a chase cannot draw it ever further from the
// road.
engine::Vec2 Monster::getFindCenter() {
    const engine::Vec2 own = getPosition();
    if (onRoad || returning) return own;
    return own.distance(leavePoint) < 2 * getFindRange() ? own : leavePoint;
}

// --- combat rules ---

bool Monster::isUnderground() const { return ground && ground->isActived(); }

// Special buildings skip the underground test, so a burrow does not rule them out as targets;
// inAttackState ends the burrow once the attack begins. Other targets are refused while it lasts.
bool Monster::canFire(GameObject* t) {
    if (!t) return false;
    if (t->getGroup() == Info::kBuilding) {
        if (!t->isSpecial()) return false;
    } else if (isUnderground()) {
        return false;
    }
    return GameObject::canFire(t);
}

bool Monster::isProtected() { return invisible || isUnderground(); }

void Monster::inAttackState() {
    if (isUnderground()) ground->stop();
}

void Monster::onStartGround() {
    if (skeleton) skeleton->setColor(engine::Color3B(255, 0, 0));
}

void Monster::onEndGround() {
    if (skeleton) skeleton->setColor(engine::Color3B::WHITE);
}

bool Monster::inVision(bool) {
    GameMap* map = GameMap::getInstance();
    if (!map) return false;
    bool seen = false;
    map->forEach(Info::kFriend, [&](GameObject* u) {
        if (!seen && u->inVision(this)) seen = true;
    });
    return seen;
}

void Monster::onAction(float step) {
    const bool aura = auraEffect && auraEffect->getType() == EffectInfo::SPEED;
    if (!info->hidden && !ground && !aura) return;
    // Refreshed on every step, before the timer check, so the burrow does not advance in
    // half-second jumps.
    if (ground) ground->refresh(step);
    checkTimer -= step;
    if (checkTimer >= 0) return;
    checkTimer = kCheckPeriod;
    // The calls below reach other objects and may drop the last outside reference, so this one
    // holds the monster until the method returns.
    engine::RefPtr<Monster> keep(this);
    if (!info->hidden) {
        if ((!target || target->getGroup() != Info::kBuilding) && ground && ground->isAvailable() && inVision(true) &&
            state != ATTACKING) {
            // The target is let go before the burrow starts, since canFire would refuse it
            // underground; onLostTarget then sends a monster that is not hunting back to its lane.
            if (target) {
                setTarget(nullptr);
                onLostTarget();
            }
            ground->start();
        }
    } else {
        const bool visible = inVision(true);
        // Acts only on a change: a hidden monster that is now seen compares true with false,
        // clears invisible and is shown.
        if (invisible != !visible) {
            invisible = !visible;
            setVisible(visible);
        }
    }
    GameMap* map = GameMap::getInstance();
    if (aura && map && isLiving()) {
        const float p = auraEffect->getPercent();
        // A positive percentage goes to friends, zero or a negative one to opponents. One object
        // more than kMaxAffected is asked for because the search may return this monster itself,
        // which the loop below leaves out.
        GameMap::Found found = map->findObjects(this, p > 0 ? friendsOf(group) : opponentsOf(group),
                                                auraEffect->getRange() * GameObject::cell(), nullptr, kMaxAffected + 1);
        // The references keep each unit alive while updateSpeed runs on the ones before it.
        std::vector<engine::RefPtr<GameObject>> hit;
        for (auto& kv : found)
            if (kv.second != this && static_cast<int>(hit.size()) < kMaxAffected) hit.emplace_back(kv.second);
        for (auto& u : hit) u->updateSpeed(0, p);
    }
}

// --- holes and children ---

void Monster::appear() {
    // Growth takes 0.25 of the 0.5 cooldown, so the monster is at full size before it can fire.
    fireCooldown = 0.5f;
    setScale(0.5f);
    GameMap::runOn(normalActions(), this, engine::ScaleTo::create(0.25f, 1));
}

void Monster::spawnChild() {
    GameMap* map = GameMap::getInstance();
    if (!map) return;
    // The parent is dead by now: the posted call holds it until the children are out.
    engine::RefPtr<Monster> self(this);
    map->postAction([self] { self->doSpawnChildren(); });
}

// Gives each child up to kSpawnTries random spots and skips a child that finds none, so fewer than
// spawnCount may appear.
void Monster::doSpawnChildren() {
    GameMap* map = GameMap::getInstance();
    if (!map) return;
    Info* child = UnitCatalogue::getInfo(getSpawnName());
    if (!child || child->getGroup() == 0) return;
    engine::Rand48& rng = battleRandom();
    const engine::Size& size = map->getMapSize();
    for (int n = 0; n < spawnCount; ++n) {
        bool placed = false;
        engine::Vec2 spot;
        for (int attempt = 0; attempt < kSpawnTries && !placed; ++attempt) {
            const float angle = static_cast<float>(rng.nextDouble()) * kTwoPi;
            // The distance runs from the parent's radius to four cells beyond it; a draw of 0.5
            // gives radius plus two cells.
            const float dist = radius + static_cast<float>(rng.nextDouble()) * 4 * GameObject::cell();
            engine::Vec2 p = physicsPosition + engine::Vec2(std::cos(angle), std::sin(angle)) * dist;
            spot = toMap(p);
            // The cell look-up clamps to the grid: a spot off the map would borrow an edge cell.
            if (!(spot.x >= 0 && spot.y >= 0 && spot.x < size.width && spot.y < size.height)) continue;
            PathNode* node = map->nodeAt(spot);
            placed = node && node->getFlag() == 0 && !node->getObject();
        }
        if (!placed) continue;
        GameObject* unit = GameObject::create(child);
        auto* m = dynamic_cast<Monster*>(unit);
        if (!m) continue;
        // The child goes onto the map before setWay, which chooses the lane point from its
        // position.
        map->addObject(m, spot);
        m->setWayGroup(wayGroup);
        WayPointPath* lane = wayGroup ? wayGroup->random(rng) : nullptr;
        m->setWay(lane);  // none: the child hunts
        m->setOpacity(0);
        GameMap::runOn(getActionManager(), m, engine::FadeIn::create(0.5f));
    }
}
