// GameObject: creation, definitions, the skeleton and its attachments, the unit's clock,
// queries, prices, targets and upgrades. The combat rules are in GameObjectCombat.cpp.
#include "battle/units/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/Bullet.h"
#include "battle/units/FakeParticle.h"
#include "battle/units/HPBar.h"
#include "battle/units/Hero.h"
#include "battle/units/Info.h"
#include "battle/units/Monster.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/SpeedEffect.h"
#include "battle/units/Tower.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/skeleton/SkeletonAnimation.h"

using skeleton::SkeletonAnimation;

namespace {
// The battle's own projectiles and effect emitters unless a test installs others.
GameObject::BulletMaker g_bulletMaker = Bullet::make;
GameObject::ParticleMaker g_particleMaker = [](const std::string& file) -> engine::Node* { return FakeParticle::create(file); };

bool fileExists(const std::string& name) { return engine::FileUtils::getInstance()->isFileRemembered(name); }
}  // namespace

// Sorting by key fixes the order in which onAdded creates attachments, whatever order the map
// itself keeps. The values are plain pointers, so the map must outlive the result.
std::vector<std::pair<std::string, Obj*>> GameObject::sortedEntries(Obj* map) {
    std::vector<std::pair<std::string, Obj*>> out;
    if (!map || !map->is(Obj::Map)) return out;
    for (const auto& kv : map->getMap()) out.emplace_back(kv.first, kv.second);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void GameObject::setBulletMaker(BulletMaker maker) { g_bulletMaker = std::move(maker); }
void GameObject::setParticleMaker(ParticleMaker maker) { g_particleMaker = std::move(maker); }

float GameObject::cell() { return entry::scalef(24); }

namespace {
// Every text below the value (a definition's sound lists, whatever their nesting).
void collectTexts(const Obj* value, std::vector<std::string>& out) {
    if (!value) return;
    if (value->is(Obj::String)) {
        if (!value->getStringRef().empty()) out.push_back(value->getStringRef());
    } else if (value->is(Obj::Array)) {
        for (int i = 0; i < value->size(); ++i) collectTexts(value->at(i), out);
    } else if (value->is(Obj::Map)) {
        for (const auto& kv : value->getMap()) collectTexts(kv.second, out);
    }
}

// The "name" of every entry of a map of effect records.
void collectNames(const Obj* map, std::vector<std::string>& out) {
    if (!map || !map->is(Obj::Map)) return;
    for (const auto& kv : map->getMap())
        if (kv.second && kv.second->is(Obj::Map)) {
            std::string name = kv.second->getString("name", "");
            if (!name.empty()) out.push_back(name);
        }
}
}  // namespace

// Appends to both lists without clearing them or removing duplicates. The "bullet" skeleton is
// listed only for a recognised action type, since OTHER covers units with no known attack.
void GameObject::listAssets(Info* info, std::vector<std::string>& skeletons, std::vector<std::string>& sounds) {
    if (!info) return;
    Obj* data = info->getData();
    skeletons.push_back(info->getKey());
    collectTexts(data ? data->at("sound") : nullptr, sounds);
    const std::string action = data ? data->getString("actionType", "") : "";
    if (!action.empty() && findActionType(action) != OTHER) skeletons.push_back(info->getKey() + "bullet");
    collectNames(data ? data->at("deadEffect") : nullptr, skeletons);
    collectNames(data ? data->at("skeleton") : nullptr, skeletons);
}

int GameObject::findActionType(const std::string& name) {
    if (name == "melee") return MELEE;
    if (name == "archer") return ARCHER;
    if (name == "bomb") return BOMB;
    if (name == "magic") return MAGIC;
    return OTHER;
}

// The new unit starts with one reference, which is released if init fails and handed to the
// autorelease pool if it succeeds. init is a separate call because it uses virtual methods such as
// loadInfo and updateState, which would not reach the subclass from a base constructor.
GameObject* GameObject::create(Info* info) {
    if (!info || info->getGroup() == 0) return nullptr;
    GameObject* unit = nullptr;
    switch (info->getGroup()) {
        case Info::kEnemy: unit = new Monster(); break;
        case Info::kFriend:
            unit = info->getSpecialType() == Info::kHero ? static_cast<GameObject*>(new Hero()) : new Soldier();
            break;
        case Info::kBuilding: unit = new Tower(); break;
        default: unit = new GameObject(); break;
    }
    if (!unit->init(info)) {
        unit->release();
        return nullptr;
    }
    unit->autorelease();
    return unit;
}

GameObject* GameObject::create(const std::string& name) { return create(UnitCatalogue::getInfo(name)); }

GameObject::GameObject() = default;

// The skeleton's listeners capture this unit as a plain pointer, so they are cleared in case
// something else keeps the skeleton alive longer than the unit.
GameObject::~GameObject() {
    if (skeleton) {
        skeleton->setEventListener(nullptr);
        skeleton->setCompleteListener(nullptr);
    }
    for (auto& s : transient) s->stopAllActions();
    // The auras stand on the battlefield, not on the unit: they leave it with the unit.
    for (auto& kv : auras) kv.first->removeFromParent();
}

// Damage and critical rolls draw from this generator, so an extra draw shifts every later roll of
// the battle. Purely visual code should use lookRandom instead.
engine::Rand48& GameObject::battleRandom() {
    // Units outside any battle (previews) draw from a fixed stream of their own.
    static engine::Rand48 outside(1);
    GameMap* map = GameMap::getInstance();
    return map ? map->getBattleRandom() : outside;
}

engine::Rand48& GameObject::lookRandom() {
    static engine::Rand48 outside(2);
    GameMap* map = GameMap::getInstance();
    return map ? map->getLookRandom() : outside;
}

// Outside a battle there is no battlefield manager, so the node's own one is used; normalActions
// falls back in the same way.
engine::ActionManager* GameObject::fixedActions() {
    GameMap* map = GameMap::getInstance();
    return map ? map->getFixedActionManager() : getActionManager();
}

engine::ActionManager* GameObject::normalActions() {
    GameMap* map = GameMap::getInstance();
    return map ? map->getNormalActionManager() : getActionManager();
}

// A projectile needs a battlefield to live on, so without one nothing is made. A maker that
// returns null simply fires nothing.
void GameObject::launch(GameObject* t, const engine::Vec2& aim) {
    GameMap* map = GameMap::getInstance();
    if (!g_bulletMaker || !map) return;
    if (engine::Node* b = g_bulletMaker(this, t, aim)) map->addBullet(b);
}

void GameObject::pushSound(int kind, int variant) {
    if (GameMap* map = GameMap::getInstance())
        if (info) map->pushSound(info, kind, variant);
}

// The set lasts for the whole run and is keyed by unit name plus problem, so the same fault in two
// definitions prints two lines, while a hundred units of one definition print one.
void GameObject::reportOnce(const std::string& problem) {
    static std::set<std::string> reported;
    std::string line = (info ? info->getName() : std::string("?")) + ": " + problem;
    if (reported.insert(line).second) std::fprintf(stderr, "battle: %s\n", line.c_str());
}

EffectInfo* GameObject::getEffect(EffectState s) const {
    auto it = effects.find(s);
    return it == effects.end() ? nullptr : it->second.get();
}

// --- creation ---

bool GameObject::init(Info* definition) {
    if (!definition) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    scaleTime = 1;
    info = definition;
    // The size is a diameter in cells: a size of 2 gives a radius of one cell.
    radius = info->size * cell() / 2;
    enemyCount = 0;
    home = info->getSpecialType() == Info::kHome;
    special = home;
    group = info->getGroup();
    facing = 999;
    level = 1;
    // This must be set before loadInfo, which compares the definition's "file" text with it, and
    // loadInfo must run before loadAnimation, because it may choose another skeleton file.
    file = info->getKey();
    loadInfo();
    fireCooldown = targetTimer = attackTimer = pathTimer = 0;
    state = UNSET;
    loadAnimation();
    updateState(IDLE, 0);
    onLevelChanged();

    const char* image = SuperManager::getInstance()->getImage(group == Info::kEnemy ? kEnemyBarImage : kFriendBarImage);
    float factor = 1;
    if (group == Info::kEnemy)
        if (GameMap* map = GameMap::getInstance()) factor = map->getHost().getHPScale();
    // Enemy health is scaled by the host and then cut to a whole number: 55 with a factor of 1.25
    // is 68.75 and becomes 68.
    double hp = std::trunc(static_cast<double>(info->getFloat("hp", 0, level)) * factor);
    // Written as a negation so that NaN lands here too; a plain "hp < 1" would let it through.
    if (!(hp >= 1)) {
        // A unit without health would divide by zero in its bar and prices.
        reportOnce("no \"hp\"; it gets 1");
        hp = 1;
    }
    hpBar = HPBar::create(image ? image : "");
    // The cap keeps the value within the range of int, where the conversion is defined.
    hpBar->setMaxValue(static_cast<int>(std::min(hp, 2e9)));
    hpBar->value = static_cast<float>(hpBar->getMaxValue());
    hpBar->onUpdate();
    float barY = skeleton ? info->getHpHeight(skeleton->getSkeleton()) : info->getHpHeight();
    hpBar->setPosition(engine::Vec2(0, barY));
    addChild(hpBar.get(), 16);
    setEnable(group != Info::kEnemy && !home);
    return true;
}

// Runs in init and again after each level gain in doUpgrade, so it reads each value afresh for the
// current level. It may drop the skeleton; the caller then has to load the new one.
void GameObject::loadInfo() {
    const float c = cell();
    // A NaN or infinite number in the definition is replaced by the default, so it cannot spread
    // into distances and damage.
    auto F = [this](const char* k, float def) {
        float v = info->getFloat(k, def, level);
        return std::isfinite(v) ? v : def;
    };
    armor = static_cast<float>(info->getInt("armor", 0, level));
    resist = static_cast<float>(info->getInt("resist", 0, level));
    float r = F("range", 0);
    range = r < 2 ? 1 : r * c;  // melee units touch: distances are between edges
    vision = F("vision", 0) * c;
    // A missing or zero vision becomes the range plus five cells: a range of 3 cells gives a
    // vision of 8.
    if (vision == 0) vision = range + 5 * c;
    attackDelay = F("attackDelay", 0);
    if (attackDelay < 0) {
        reportOnce("negative \"attackDelay\"; 0 is used");
        attackDelay = 0;
    }
    // Clamped to 0 through 1,000,000 before the cast, so a huge or negative number cannot give an
    // invalid int.
    targetCount = static_cast<int>(std::min(std::max(F("targetCount", 1), 0.f), 1e6f));
    damageMin = F("damageMin", 0);
    // Damage is kept as a minimum and a spread: 10 to 15 becomes 10 and 5. When "damageMax" is
    // missing or below the minimum, the spread is 0 and each hit deals the minimum.
    float spread = F("damageMax", 0) - damageMin;
    damageSpread = spread > 0 ? spread : 0;
    spawnCount = info->getInt("spawnCount", 0, level);
    spawnName = info->getString("spawnName", "", level);
    missValue = F("miss", 0);
    bulletSpeed = F("bulletSpeed", 1);
    bulletHeight = F("bulletHeight", 1);
    swallow = info->getInt("swallow", 0, level) != 0;
    // The default of -1 is below any draw, so hasCritical is false for units without the key.
    critical = F("critical", -1);
    damageRange = F("damageRange", 0) * c;
    actionType = findActionType(info->getString("actionType", "", level));
    // Area wins over multiple: a unit with both a damage range and several targets is AREA. The
    // range is compared after its conversion from cells.
    damageType = damageRange >= 1 ? AREA : (targetCount >= 2 ? MULTIPLE : SINGLE);
    // An area attack with a count below 2, which includes the default of 1, gets 32; a larger
    // count from the definition is kept.
    if (damageType == AREA && targetCount < 2) targetCount = 32;

    auto addEffect = [this](Obj* map) {
        if (EffectInfo* e = EffectInfo::create(map)) effects[e->getState()] = e;
    };
    // The key may hold one record or an array of them. Effects are stored by state, so of two
    // records with the same state the later one wins.
    if (Obj* e = info->getObj("effect", level)) {
        if (e->is(Obj::Map))
            addEffect(e);
        else if (e->is(Obj::Array))
            for (int i = 0; i < e->size(); ++i) addEffect(e->at(i));
    }

    dropCoin[0] = dropCoin[1] = 0;
    // Both amounts were just set to 0, so a level without a proper pair does not keep the coins of
    // the level before.
    if (Obj* d = info->getObj("dropCoin", level); d && d->is(Obj::Array) && d->size() >= 2) {
        dropCoin[0] = d->getInt(0);
        dropCoin[1] = d->getInt(1);
    }

    std::string f = info->getString("file", info->getKey(), level);
    // The look changes only if the new file exists; otherwise the current skeleton stays. During
    // init there is no skeleton to drop yet, while in doUpgrade the null left by dropSkeleton is
    // the signal to load again.
    if (f != file && fileExists(f + ".json")) {
        file = f;
        if (skeleton) dropSkeleton();
    }

    // The factors apply to values read afresh above, so they do not pile up over repeated calls.
    // Scaling both damage parts scales the whole span: 10 with a spread of 5 at factor 2 becomes
    // 20 to 30.
    if (group == Info::kEnemy)
        if (GameMap* map = GameMap::getInstance()) {
            BattleHost& host = map->getHost();
            armor *= host.getArmorScale();
            resist *= host.getResistScale();
            damageMin *= host.getDamageScale();
            damageSpread *= host.getDamageScale();
        }
}

void GameObject::dropSkeleton() {
    // Every pointer into the old skeleton goes with it; speed effects move to the new one.
    for (auto& e : speedEffects) e->removeFromParentAndCleanup(false);
    // The listeners go first, so a skeleton still held elsewhere cannot call into a unit that has
    // moved on to another one.
    skeleton->setEventListener(nullptr);
    skeleton->setCompleteListener(nullptr);
    skeleton->removeFromParent();
    skeleton = nullptr;
    weaponBone = nullptr;
    swallowBone = nullptr;
    swallowBoneLooked = false;
    missEffect = nullptr;
    // The emitters and attached skeletons are children of the old skeleton and leave the scene
    // with it; only the tables that point at its bones need clearing.
    particles.clear();
    attached.clear();
    attachedByName.clear();
    releaseSwallowed();
    // doUpgrade hangs its effect on the unit, not on the skeleton, so it would stay behind unless
    // removed here.
    for (auto& s : transient) {
        s->stopAllActions();
        s->removeFromParent();
    }
    transient.clear();
    // A null bone tells reattachEffects to look the bone up again in the next skeleton.
    for (auto& kv : auras) kv.second.bone = nullptr;
}

// A unit whose file cannot be read goes on without a skeleton, so code that uses the skeleton has
// to check for null first.
void GameObject::loadAnimation() {
    skeleton = SkeletonLoader::getInstance()->getSkeleton(file);
    if (!skeleton) {
        reportOnce("skeleton \"" + file + "\" cannot be read; the unit stands still");
        return;
    }
    // GameObject::update steps the skeleton in the unit's own scaled time; with automatic advance
    // left on it would be stepped twice.
    skeleton->setAutoAdvance(false);
    weaponBone = skeleton->findBone("weapon");
    if (!weaponBone) weaponBone = skeleton->findBone("gun");
    skeleton->setToSetupPose();
    // Called while the skeleton is in its setup pose, before any animation has moved the bones.
    info->loadRect(skeleton->getSkeleton());

    bullet.clear();
    bulletScale = 1;
    if (group == Info::kBuilding) {
        // Searches down from the current level for the nearest bullet skeleton: at level 3 it
        // tries "bullet3", "bullet2", then "bullet1".
        for (int i = level; i >= 1 && bullet.empty(); --i) {
            std::string name = file + "bullet" + std::to_string(i);
            if (fileExists(name + ".json")) bullet = name;
        }
        if (bullet.empty()) {
            bullet = file + "bullet";
            // With no numbered file, the shared bullet grows with the level instead: 0.8 at level
            // 1, 1.0 at level 2, 1.2 at level 3.
            bulletScale = 0.8f + 0.2f * (level - 1);
        }
    } else {
        bullet = file + "bullet";
    }

    addChild(skeleton, 0);
    skeleton->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    skeleton->setPosition(home ? engine::Vec2(entry::scalef(0), entry::scalef(30)) : engine::Vec2());
    // Both listeners hold the unit without retaining it, which is why the destructor and
    // dropSkeleton must clear them.
    skeleton->setEventListener([this](skeleton::TrackEntry* e, const skeleton::Event& ev) { onAnimationEvent(e, ev); });
    skeleton->setCompleteListener([this](skeleton::TrackEntry* e) { onAnimationComplete(e); });
    reattachEffects();
}

// Called when a one-shot effect has ended. The reference is moved out before the erase, so the
// skeleton is still alive when it is taken off its parent.
void GameObject::forgetTransient(SkeletonAnimation* s) {
    auto it = std::find(transient.begin(), transient.end(), s);
    if (it == transient.end()) return;  // gone with an old skeleton
    engine::RefPtr<SkeletonAnimation> held = std::move(*it);
    transient.erase(it);
    s->removeFromParent();
}

// Returns null both without a skeleton and for an unknown animation name; only the second is
// reported, since loadAnimation has already reported the first.
skeleton::TrackEntry* GameObject::playAnimation(int track, const std::string& name, bool loop) {
    if (!skeleton) return nullptr;
    skeleton::TrackEntry* e = skeleton->setAnimation(track, name, loop);
    if (!e) reportOnce("skeleton \"" + file + "\" has no animation \"" + name + "\"");
    return e;
}

// Needs a loaded skeleton. Speed effects that still have a parent and auras that still have a bone
// are left alone, so only those detached by dropSkeleton, or never attached, are handled.
void GameObject::reattachEffects() {
    for (auto& e : speedEffects)
        if (!e->getParent()) skeleton->addChild(e.get(), 99);
    for (auto& kv : auras)
        if (!kv.second.bone) kv.second.bone = skeleton->findBone("decreasespeedskill");
}

// Also called by doUpgrade after a skeleton change, because dropSkeleton has cleared the
// attachments that this method builds.
void GameObject::onAdded() {
    attackTimer = 0;
    physicsPosition = toPhysics(getPosition());
    for (auto& kv : sortedEntries(info->getObj("particle", level))) addParticle(kv.first, kv.second);
    for (auto& kv : sortedEntries(info->getObj("skeleton", level))) {
        Obj* s = kv.second;
        if (!s || !s->is(Obj::Map)) continue;
        std::string name = s->getString("name", "");
        SkeletonAnimation* sk = addSkeleton(kv.first, name);
        if (!sk) continue;
        sk->setScale(static_cast<float>(s->getDouble("scale", 1)));
        double opacity = std::min(std::max(s->getDouble("opacity", 1), 0.0), 1.0);
        // The clamp above keeps the product within a byte: 0.5 gives 127. A non-zero "fade" below
        // replaces the result with 150.
        sk->setOpacity(static_cast<uint8_t>(opacity * 255));
        sk->setLocalZOrder(s->getInt("order", 1));
        sk->setAnimation(0, s->getString("animation", ""), true);
        sk->setTag(s->getInt("remove", KEEP));
        if (s->getInt("fade", 0) != 0) sk->setOpacity(150);
        attachedByName[name] = sk;
    }
}

// A missing bone falls back to "root" here, whereas addParticle gives up. Null means nothing was
// attached, and onAdded skips that entry.
SkeletonAnimation* GameObject::addSkeleton(const std::string& boneName, const std::string& name) {
    if (!skeleton || name.empty()) return nullptr;
    skeleton::Bone* bone = skeleton->findBone(boneName);
    if (!bone) bone = skeleton->findBone("root");
    if (!bone || !fileExists(name + ".json")) return nullptr;
    SkeletonAnimation* s = SkeletonLoader::getInstance()->getSkeleton(name);
    if (!s) return nullptr;
    s->setAutoAdvance(false);
    skeleton->addChild(s, 10);
    s->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
    // Registering the pair makes update move the skeleton along with its bone and step its
    // animation.
    attached[s] = bone;
    return s;
}

// Both the bone and the particle file must exist. An empty maker turns emitters off.
engine::Node* GameObject::addParticle(const std::string& boneName, Obj* settings) {
    if (!skeleton || !settings || !settings->is(Obj::Map) || !g_particleMaker) return nullptr;
    skeleton::Bone* bone = skeleton->findBone(boneName);
    std::string name = settings->getString("name", "");
    if (!bone || name.empty() || !fileExists(name + ".plist")) return nullptr;
    engine::Node* emitter = g_particleMaker(name + ".plist");
    if (!emitter) return nullptr;
    skeleton->addChild(emitter, settings->getInt("order", 10));
    particles[emitter] = bone;
    emitter->setScale(entry::scalef(static_cast<float>(settings->getDouble("scale", 1))));
    emitter->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
    emitter->unscheduleUpdate();  // the unit advances it
    // The tag carries a setting for update: with the default of 1 the emitter turns with its bone,
    // with 0 it only follows the position.
    emitter->setTag(settings->getInt("allowRotate", 1));
    return emitter;
}

SkeletonAnimation* GameObject::clone() {
    if (!skeleton) return nullptr;
    SkeletonAnimation* copy = SkeletonAnimation::createWithData(skeleton->getData());
    copy->setAutoAdvance(false);
    // Tracks are replayed in rising order onto track 0 of the copy, so the highest track that is
    // playing replaces the lower ones. Copying the track time makes the copy start at the same
    // moment of the animation.
    for (int t = 0; t <= kSpecialTrack; ++t)
        if (skeleton::TrackEntry* e = skeleton->getCurrent(t))
            if (skeleton::TrackEntry* c = copy->setAnimation(0, e->getAnimationName(), e->getLoop()))
                c->setTrackTime(e->getTrackTime());
    // A step of zero applies the pose without moving time on.
    copy->update(0);
    copy->setScaleX(skeleton->getScaleX());
    return copy;
}

// --- life cycle ---

void GameObject::onRemoved() {
    // Clearing the target here lets the other unit count one attacker less; otherwise it could go
    // on looking full to others.
    setTarget(nullptr);
    setToFire(nullptr);
    for (auto& kv : auras) kv.first->removeFromParent();
    auras.clear();
    for (auto& e : speedEffects) e->removeFromParent();
    speedEffects.clear();
    scaleTime = 1;
    setColor(engine::Color3B::WHITE);
}

// May follow onRemoved; clearing an already empty target changes no count, so the repetition does
// no harm.
void GameObject::onExit() {
    GameImpl::onExit();
    setTarget(nullptr);
    setToFire(nullptr);
}

void GameObject::stop() {
    updateState(IDLE, facing);
    setTarget(nullptr);
    setToFire(nullptr);
}

void GameObject::kill() {
    // A bar given through setHpBar is not a child of the unit and stays visible.
    if (hpBar && hpBar->getParent() == this) hpBar->setVisible(false);
    updateState(DEAD, facing);
    setTarget(nullptr);
    setToFire(nullptr);
}

void GameObject::setMaster(GameObject* m) { master = m; }

// The unit holds itself for the whole step, because an animation callback may drop the last
// outside reference to it.
void GameObject::update(float dt) {
    engine::RefPtr<GameObject> keep(this);
    processSpeed(dt);
    // Read after processSpeed, so a change of pace made there counts in this step already. At a
    // scale of 0.5, a step of 0.1 moves the animations by 0.05.
    const float t = dt * scaleTime;
    if (!skeleton) return;
    skeleton->update(t);
    {
        // Here and in the next blocks the table is copied with references before the loop: a
        // callback fired by an update may add or remove entries, which would break iteration over
        // the table itself.
        std::vector<Held<GameObject>> held;
        held.reserve(swallowed.size());
        for (auto& kv : swallowed) held.push_back(kv.second);
        for (auto& [victim, bone] : held) {
            if (bone) {
                victim->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
                victim->setRotation(bone->getWorldRotation() - 90);
            }
            if (victim->getSkeleton()) victim->getSkeleton()->update(t);
        }
    }
    {
        std::vector<std::pair<engine::RefPtr<engine::Node>, skeleton::Bone*>> held(particles.begin(), particles.end());
        for (auto& [emitter, bone] : held) {
            emitter->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
            if (emitter->getTag() != 0) emitter->setRotation(bone->getWorldRotation() + 90);
            emitter->update(t);
        }
    }
    {
        std::vector<std::pair<engine::RefPtr<SkeletonAnimation>, skeleton::Bone*>> held(attached.begin(), attached.end());
        for (auto& [s, bone] : held) {
            if (bone) {
                s->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
                // On buildings the bone's scale replaces the one onAdded took from the definition.
                if (group == Info::kBuilding) s->setScale(bone->getWorldScaleX(), bone->getWorldScaleY());
            }
            s->update(t);
        }
    }
    {
        std::vector<engine::RefPtr<SkeletonAnimation>> held(transient.begin(), transient.end());
        for (auto& s : held) s->update(t);
    }
    for (auto& [node, aura] : auras) {
        skeleton::Bone* bone = aura.bone;
        node->update(t);
        // Auras stand on the battlefield and do not inherit the skeleton's mirroring, so it is
        // applied by hand: a bone at x 10 with a scale of -1 gives an offset of -10. Without a
        // bone the aura sits on the unit's position.
        engine::Vec2 off = bone ? engine::Vec2(bone->getWorldX() * skeleton->getScaleX(), bone->getWorldY()) : engine::Vec2();
        node->setPosition(getPosition() + off);
    }
}

// --- queries ---

bool GameObject::hasTarget() { return target && target->isLiving() && target->isOnMap() && !target->isProtected(); }

// Works in map coordinates; a unit exactly on the border counts as outside.
bool GameObject::inMap() {
    GameMap* map = GameMap::getInstance();
    if (!map) return false;
    const engine::Size& s = map->getMapSize();
    float x = getPositionX(), y = getPositionY();
    return x > 0 && x < s.width && y > 0 && y < s.height;
}

// The limit comes from the definition. The home's count stays at 0, because onEnemyChanged ignores
// it.
bool GameObject::isFullEnemy() { return info && enemyCount >= info->enemyCount; }

// Each call draws a new number, so take the result once per hit and keep it. With a minimum of 10
// and a spread of 5, a draw of 0.5 gives 12.5, which is cut to 12.
int GameObject::getDamage() {
    double d = damageMin + damageSpread * battleRandom().nextDouble();
    return static_cast<int>(std::min(std::max(d, -2e9), 2e9));
}

// The value is a chance: 0.25 succeeds for draws below 0.25. Each call uses up one draw of the
// battle's generator.
bool GameObject::hasCritical() { return critical > battleRandom().nextDouble(); }

bool GameObject::canUpgrade() { return info && level < info->getMaxLevel(); }

// Measures between edges, not centres: centres 100 apart with radii 20 and 30 give 50. Overlapping
// units give 0, never a negative distance.
float GameObject::getDistance(GameObject* o) {
    return std::max(0.f, (o->getPhysicsPosition() - getPhysicsPosition()).length() - getRadius() - o->getRadius());
}

float GameObject::getDistance(const engine::Vec2& point) {
    return std::max(0.f, (point - getPhysicsPosition()).length() - getRadius());
}

engine::Vec2 GameObject::centerHit() {
    engine::Rect r = info ? info->getHitRect() : engine::Rect();
    return getPosition() + engine::Vec2(r.getMidX(), r.getMidY());
}

engine::Rect GameObject::getHitRect() {
    engine::Rect r = info ? info->getHitRect() : engine::Rect();
    const engine::Vec2& p = getPhysicsPosition();
    // The definition's rectangle is in map proportions, so its vertical offset and height are
    // stretched to match the physics position; centerHit stays in map coordinates.
    return engine::Rect(p.x + r.origin.x, p.y + r.origin.y * kDepthSquash, r.size.width, r.size.height * kDepthSquash);
}

bool GameObject::contain(engine::Touch* touch) {
    engine::Node* space = GameMap::getInstance() ? static_cast<engine::Node*>(GameMap::getInstance()) : getParent();
    if (!touch || !space) return false;
    engine::Vec2 p = space->convertTouchToNodeSpace(touch);
    // The touch is brought into physics space, where the unit's position, radius and hit rectangle
    // are compared.
    p.y *= kDepthSquash;
    const float c = cell();
    if (home) return (getPhysicsPosition() - p).length() - 4 * c < 1;
    if (group == Info::kBuilding) {
        const engine::Vec2& at = getPhysicsPosition();
        // The box reaches 1.5 cells to each side and starts one cell below the position. It ends
        // 4.5 cells above it, or 3.5 for a building that spawns units.
        engine::Rect box(at.x - 1.5f * c, at.y - c, 3 * c, (spawnName.empty() ? 5.5f : 4.5f) * c);
        return distance(box, p) < 1;
    }
    // Either the body circle or the hit rectangle is enough, with just under one point of
    // tolerance.
    return std::min(getDistance(p), distance(getHitRect(), p)) < 1;
}

void GameObject::drawDebug(engine::DrawNode* draw) {
    if (!draw) return;
    const engine::Vec2& p = getPhysicsPosition();
    draw->drawCircle(p, radius, 24, engine::Color4B(255, 255, 255, 255));
    draw->drawCircle(p, radius + range, 24, engine::Color4B(255, 255, 0, 255));
    if (group != Info::kBuilding) draw->drawCircle(p, radius + vision, 24, engine::Color4B(255, 165, 0, 255));
    engine::Rect r = getHitRect();
    draw->drawRect(r.origin, engine::Vec2(r.getMaxX(), r.getMaxY()), engine::Color4B(255, 255, 255, 255));
}

// --- prices ---

int GameObject::getUpgradeCost() { return info->getUpgradeCost(level); }

// Above level 1 this is half the price of the last upgrade alone, not of everything spent; at
// level 1 it is half the purchase price. Odd prices round down.
int GameObject::getSellCost() { return level > 1 ? info->getUpgradeCost(level - 1) / 2 : info->getCost() / 2; }

// The purchase price is charged by the share of health lost, and half of each upgrade already made
// is added in full. With a price of 100, 50 of 200 health and upgrades of 60 and 80, that is 75 +
// 30 + 40 = 145.
int GameObject::getRepairCost() {
    if (!hpBar || hpBar->getMaxValue() <= 0 || hpBar->getValue() >= hpBar->getMaxValue()) return 0;
    int cost = static_cast<int>(info->getCost() * (1 - hpBar->getValue() / hpBar->getMaxValue()));
    for (int i = 1; i <= level - 1; ++i) cost += info->getUpgradeCost(i) / 2;
    return cost;
}

// --- targets ---

void GameObject::setTarget(GameObject* o) {
    // Counts move only on a real change, so setting the same target again does not count this
    // attacker twice.
    if (target != o) {
        // The old target is let go only after it has counted one attacker less.
        engine::RefPtr<GameObject> old = std::move(target);
        if (o) o->onEnemyChanged(1);
        target = o;
        if (old) old->onEnemyChanged(-1);
    }
    // onTargetChanged runs even when the target stays the same, so overrides must not take the
    // call as proof of a change.
    if (!o) targetTimer = 0;
    onTargetChanged();
}

void GameObject::onEnemyChanged(int n) {
    if (!home) enemyCount += n;
}

void GameObject::setToFire(GameObject* o) { toFire = o; }

// The new bar takes the current health as its maximum and so starts full: 80 of 200 becomes 80 of
// 80. It is not added to the unit, so whoever passes it in has to place it in the scene.
void GameObject::setHpBar(HPBar* bar) {
    if (!bar || hpBar == bar) return;
    float now = hpBar ? hpBar->getValue() : 0;
    if (hpBar && hpBar->getParent() == this) hpBar->removeFromParent();
    hpBar = bar;
    hpBar->setMaxValue(static_cast<int>(now));
    hpBar->value = now;
    hpBar->onUpdate();
    hpBar->setVisible(true);
}

// --- upgrades ---

float GameObject::doUpgrade() {
    if (!canUpgrade()) return 0;  // never past the top level, whatever the caller checked
    level += 1;
    // Tells a unit whose skeleton was just dropped by loadInfo from one that never had any; only
    // the first loads the new look and rebuilds its attachments.
    const bool hadSkeleton = skeleton != nullptr;
    loadInfo();
    if (hadSkeleton && !skeleton) {
        loadAnimation();
        onAdded();
    }
    onLevelChanged();
    const bool house = actionType == OTHER || home;
    std::string sound = info->getSound(Info::kUpgrade, level);
    if (sound.empty()) sound = house ? "upgrade_house" : "upgrade_tower";
    SmAudioManager::getInstance()->requestSound(sound);
    SkeletonAnimation* look = SkeletonLoader::getInstance()->getSkeleton(house ? "buildingupgrade" : "towerupgrade");
    // The level has already been raised at this point. A result of 0 therefore means that there is
    // no animation to wait for, not that the upgrade failed.
    if (!look) return 0;
    look->setAutoAdvance(false);
    addChild(look, 10);
    skeleton::TrackEntry* e = look->setAnimation(0, "upgrade", false);
    float d = e ? e->getAnimation()->getDuration() : 0;
    // Being in this list keeps the effect alive and lets update step it, as its automatic advance
    // is off.
    transient.emplace_back(look);
    // The callback holds the unit until the effect ends, so a unit sold or destroyed meanwhile
    // still exists when forgetTransient runs.
    engine::RefPtr<GameObject> keep(this);
    GameMap::runOn(normalActions(), look,
                   engine::Sequence::create({engine::DelayTime::create(d), engine::CallFunc::create([keep, look] { keep->forgetTransient(look); })}));
    return d;
}
