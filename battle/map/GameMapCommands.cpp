// GameMap: the player's commands. Taps on units and building spots (onItemClick), taps on the
// ground (onClick), the build selector's buttons (onControlClicked), the selection state, the
// two map skills, the click marker and the range indicator.
//
// Index: touch entry points; build selector commands; selection; moves and heroes; skills;
// marker and range indicator.
#include <algorithm>

#include "battle/map/BattleHost.h"
#include "battle/map/GameItem.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameSelector.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/map/WavePreview.h"
#include "battle/units/GameObject.h"
#include "battle/units/Hero.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/Soldier.h"
#include "battle/units/Tower.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"

namespace {
constexpr int kAcceptedImage = 69;
constexpr int kRefusedImage = 68;
constexpr int kRangeImage = 86;
constexpr int kRefusedDepth = 999;
constexpr int kSkillDepth = 9999;
constexpr float kMarkerSeconds = 1.2f;
constexpr float kMarkerLift = 75;  // design units
// Added to the length doUpgrade returns, so the ring reopens a little after that time and not
// right on it.
constexpr float kReopenMargin = 0.25f;
constexpr float kPulse = 1.05f;
// Ratio between ground depth and drawn height: a ground length along y is drawn divided by this,
// and a drawn y is multiplied by it before distances are measured, as castMeteor does for its
// target.
constexpr float kGroundScaleY = GameObject::kDepthSquash;
constexpr int kBarracksActionType = 4;
constexpr int kFullRepair = 9999;
const engine::Color3B kRangeOnRing(0, 255, 255);
const engine::Color3B kRangeAlone(153, 255, 51);
const engine::Color3B kMeteorTint(255, 165, 0);

// Tutorial steps the commands report.
enum TutorialAction { kOpenedSpot = 5, kBuiltBarracks = 6, kOpenedTower = 7, kMovedRally = 8 };

// A null unit or one without an Info is no hero. The group is checked too, so a unit of another
// group with the hero type can't be selected or walked by the player.
bool isHero(GameObject* unit) {
    Info* info = unit ? unit->getInfo() : nullptr;
    return info && unit->getGroup() == Info::kFriend && info->getSpecialType() == Info::kHero;
}

// Looks at the type alone, whatever the group; onClick uses it to tell an armed hero from an armed
// skill.
bool isHeroDefinition(Info* info) { return info && info->getSpecialType() == Info::kHero; }

// Grows and shrinks a node about its current scale, for ever.
engine::Action* pulse(float sx, float sy) {
    // One cycle lasts half a second. Both targets are absolute scales, so the node returns to
    // exactly sx, sy each time and doesn't drift: 2 goes to 2.1 and back to 2.
    return engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.25f, sx * kPulse, sy * kPulse), engine::ScaleTo::create(0.25f, sx, sy)}));
}

// Scales a sprite into an ellipse `width` wide and width / 1.5 high.
void fitEllipse(engine::Sprite* sprite, float width, float& sx, float& sy) {
    // Only the picture's width is measured, so the ellipse has the stated shape when the picture
    // is square. A 200 wide picture fitted to 300 gets sx 1.5 and, with a squash of 1.5, sy 1. An
    // empty sprite has width 0 and takes sx 1 instead of a division by zero. The scales go back to
    // the caller because pulse needs them as its resting size.
    const float w = sprite->getContentSize().width;
    sx = w > 0 ? width / w : 1;
    sy = sx / kGroundScaleY;
    sprite->setScale(sx, sy);
}

// The duration is zeroed before any check, so a missing skeleton, missing data or an empty
// animation list gives "" together with 0 and the caller needs no test of its own.
std::string firstAnimation(skeleton::SkeletonAnimation* s, float* duration) {
    if (duration) *duration = 0;
    if (!s || !s->getData() || s->getData()->getAnimations().empty()) return "";
    const skeleton::Animation& a = s->getData()->getAnimations().front();
    if (duration) *duration = a.getDuration();
    return a.getName();
}
}  // namespace

// --- touch entry points ---

bool GameMap::prepareTouch() {
    // After the battle has ended a tap only drops what was still selected; the false tells
    // onItemClick and onClick to stop there.
    if (finished) {
        clearPending();
        return false;
    }
    if (wavePreview) wavePreview->hide();
    for (GameWavePointer* pointer : pointers) pointer->setFocused(false);
    return true;
}

// A spot may still point at a tower that has died or left the map. Such a tower counts as none, so
// the spot opens as an empty one and buildTower accepts it again.
GameObject* GameMap::towerOn(TowerHolder* spot) {
    GameObject* tower = spot ? spot->getObject() : nullptr;
    return tower && tower->isOnMap() && tower->isLiving() ? tower : nullptr;
}

void GameMap::onItemClick(engine::Node* node) {
    if (!prepareTouch()) return;
    auto* spot = dynamic_cast<TowerHolder*>(node);
    auto* unit = dynamic_cast<GameObject*>(node);
    // A spot's touch circle reaches past its tower's own shape: a tap there means the tower.
    if (GameObject* tower = towerOn(spot)) unit = tower;
    // An empty spot, or a node of neither kind. clearPending has to run before showOptions, since
    // it would close the ring just opened.
    if (!unit) {
        clearPending();
        if (spot) showOptions(spot);
        return;
    }
    // Returning before clearPending means a tap on a dying or removed unit leaves the current
    // selection as it is.
    if (!unit->isLiving() || !unit->isOnMap()) return;
    // Copied first because clearPending sets selected to null, and the second-tap tests below
    // compare with the old value.
    GameObject* previous = selected;
    clearPending();
    if (isHero(unit)) {
        if (previous == unit) return;  // a second tap deselects
        addSelected(unit);
        selected = unit;
        mode = kMoveMode;
    } else if (unit->getGroup() == Info::kFriend) {
        // A soldier stands for its whole squad; a second tap on the squad only deselects.
        GameObject* barracks = unit->getMaster();
        // The comparison is with the barracks and not with the tapped soldier, because prepareMove
        // stores the barracks in selected. A soldier whose barracks is gone can't be given a rally
        // point, so nothing is selected.
        if (barracks && barracks != previous && barracks->isLiving() && barracks->isOnMap()) prepareMove(barracks);
    } else if (unit->getGroup() == Info::kBuilding) {
        if (previous != unit) showOptions(unit);  // tapping the open tower again closes its ring
    }
}

void GameMap::onClick(const engine::Vec2& point) {
    if (!prepareTouch()) return;
    // An armed item takes the tap before any selected unit does. This branch leaves the clearing
    // to the two calls: deployHero clears only on success, so after a refused spot the selection
    // is untouched and the player can tap elsewhere.
    if (Info* armed = host->getArmedItem()) {
        if (isHeroDefinition(armed)) {
            deployHero(armed, point);
            host->logAction("Hero-" + armed->getName());
        } else {
            onSkill(armed, point);
        }
        return;
    }
    if (selected && mode == kMoveMode) {
        GameObject* unit = selected;
        if (unit->getGroup() == Info::kBuilding) {
            doMove(unit, point);
        } else if (isHero(unit)) {
            walkHero(unit, point);
        }
    }
    // Reached whether or not the move was accepted, so one ground tap always ends move mode.
    clearPending();
}

// --- build selector commands ---

void GameMap::onControlClicked(int code) {
    GameSelector* ring = getSelector();
    if (finished) {
        clearPending();
        return;
    }
    // The unit may have died or left since the ring opened, so it is checked again. With t null
    // the tower commands do nothing, while building still works because it goes by the ring's
    // spot.
    GameObject* t = selected && selected->isOnMap() && selected->isLiving() ? selected : nullptr;
    // Holds the tower until the switch is done: selling kills it, and the map's own reference may
    // go while t is still in use.
    engine::RefPtr<GameObject> keep(t);
    switch (code) {
        case GameSelector::SELL:
            sellTower(t);
            break;
        case GameSelector::UPGRADE:
            upgradeTower(t);
            break;
        case GameSelector::MOVE:
            if (t && ring->getItem(GameSelector::MOVE)->isEnable()) {
                host->onTutorialAction(kMovedRally);
                // The ring->hide() after the switch closes only the ring. The selection and move
                // mode set here stay, so the next tap on the ground reaches doMove.
                prepareMove(t);
            }
            break;
        case GameSelector::REPAIR:
            if (t && repairPaid(t)) hideOptions();
            break;
        default:
            // Build codes name a slot of the ring. A slot without a definition, or a ring not
            // opened on a spot, builds nothing; the price is checked in buildTower.
            if (code >= GameSelector::BUILD_FIRST && code <= GameSelector::BUILD_LAST) {
                GameItem* item = ring->getItem(code);
                Info* definition = item ? item->getInfo() : nullptr;
                if (definition && ring->getHolder()) buildTower(ring->getHolder(), definition);
            }
            break;
    }
    ring->hide();
}

bool GameMap::sellTower(GameObject* t) {
    if (finished || !t || !t->isOnMap() || !t->isLiving() || t->getGroup() != Info::kBuilding) return false;
    // The spot index and the refund are read while the tower still stands, before kill. The
    // command is recorded only at the end, so a refused sale leaves no trace in the record.
    BattleCommand c;
    c.kind = BattleCommand::kSell;
    c.index = spotIndexOf(t);
    const int refund = t->getSellCost();
    host->changeCoin(refund);
    onCoin(refund);
    onSell(t->getInfo());
    t->kill();
    recordCommand(c);
    return true;
}

bool GameMap::upgradeTower(GameObject* t) {
    if (finished || !t || !t->isOnMap() || !t->isLiving() || !t->canUpgrade()) return false;
    // A price of 0 means the data has no further level.
    const int cost = t->getUpgradeCost();
    if (cost <= 0 || host->getCoin() < cost) return false;
    BattleCommand c;
    c.kind = BattleCommand::kUpgrade;
    c.index = spotIndexOf(t);
    const float length = t->doUpgrade();
    // The reopening is booked before hideOptions closes the ring. If doUpgrade returns 1, the ring
    // comes back after 1.25.
    getSelector()->reopenAfter(t, length + kReopenMargin);
    host->changeCoin(-cost);
    hideOptions();
    recordCommand(c);
    return true;
}

bool GameMap::repairPaid(GameObject* t) {
    if (finished || !t || !t->isOnMap() || !t->isLiving()) return false;
    // The price must be read before the repair, which changes the state it is worked out from. In
    // the condition below repairTower stands last, so it runs only when there is something to pay
    // and the coins suffice, and a unit that can't be repaired costs nothing.
    const int cost = t->getRepairCost();
    if (cost <= 0 || host->getCoin() < cost || !repairTower(t)) return false;
    host->changeCoin(-cost);
    BattleCommand c;
    c.kind = BattleCommand::kRepair;
    c.index = spotIndexOf(t);
    recordCommand(c);
    return true;
}

// Returns null with nothing spent when a check fails: the price is compared before the tower is
// created, and the coins are taken only once creation has succeeded. Exactly enough coins is
// enough.
GameObject* GameMap::buildTower(TowerHolder* spot, Info* definition) {
    if (finished || !spot || !definition || definition->getGroup() != Info::kBuilding) return nullptr;
    if (towerOn(spot)) return nullptr;  // never over a standing tower
    const int cost = definition->getCost();
    if (host->getCoin() < cost) return nullptr;
    GameObject* tower = GameObject::create(definition);
    if (!tower) return nullptr;
    host->changeCoin(-cost);
    setFixedHolder(nullptr);
    addObject(tower, spot->getPosition());
    tower->setSpecial(!spot->isSafe());
    // Spot and tower are linked both ways: this lets towerOn find the tower, and attachToSpot
    // tells the tower its spot. The spot index for the command is asked for only after that.
    spot->setObject(tower);
    attachToSpot(tower, spot);
    host->recordBuild(definition->getIndex());
    pushSound(definition, Info::kUnit, 1);
    onBuild(definition);
    BattleCommand c;
    c.kind = BattleCommand::kBuild;
    c.index = spotIndexOf(tower);
    c.name = definition->getName();
    recordCommand(c);
    if (host->hasTutorialAction(kBuiltBarracks)) {
        // The report runs as an action and not inside this call. The reference keeps the tower
        // valid until then, even if it is sold in between.
        engine::RefPtr<GameObject> built(tower);
        BattleHost* h = host;
        runOn(normalActions, this, engine::CallFunc::create([built, h] {
                  if (built->getActionType() == kBarracksActionType) h->onTutorialAction(kBuiltBarracks);
              }));
    }
    return tower;
}

// --- selection ---

void GameMap::showOptions(engine::Node* node) {
    // Both resets come first, since hideOptions clears selected and clearSelected clears the mode
    // and the squad's marks. For a spot selected then stays null; the ring itself remembers which
    // spot it was opened on.
    hideOptions();
    clearSelected();
    if (auto* unit = dynamic_cast<GameObject*>(node)) {
        selected = unit;
        // The ring is shown before the range because showRanger picks its colour by whether the
        // ring is visible.
        getSelector()->show(unit);
        showRanger(unit);
        host->onTutorialAction(kOpenedTower);
    } else if (auto* spot = dynamic_cast<TowerHolder*>(node)) {
        getSelector()->show(spot);
        host->onTutorialAction(kOpenedSpot);
    }
}

// Uses the selector field and not getSelector, so hiding never creates the ring. Soldier marks and
// the mode are left to clearSelected.
void GameMap::hideOptions() {
    if (selector) selector->hide();
    selected = nullptr;
    hideRanger();
}

void GameMap::clearSelected() {
    mode = kNoMode;
    std::vector<GameObject*> was;
    // The list is emptied before the soldiers are told, so anything that looks at the selection
    // from onSelected finds it already cleared and can't disturb the loop.
    was.swap(selectedSoldiers);
    for (GameObject* soldier : was) markSelected(soldier, false);
}

// Back to nothing chosen: ring, range, squad marks, mode and whatever the host has pending. A
// caller that still needs the old selection must copy it first, as onItemClick does.
void GameMap::clearPending() {
    if (selector) selector->hide();
    hideOptions();
    clearSelected();
    host->hidePending();
    mode = kNoMode;
}

void GameMap::addSelected(GameObject* soldier) {
    if (!soldier || !soldier->isOnMap()) return;
    // A soldier already in the list is skipped, so it is marked only once even when prepareMove
    // and onSpawn both offer it.
    if (std::find(selectedSoldiers.begin(), selectedSoldiers.end(), soldier) != selectedSoldiers.end()) return;
    markSelected(soldier, true);
    selectedSoldiers.push_back(soldier);
}

void GameMap::removeSelected(GameObject* soldier) {
    for (GameObject* s : selectedSoldiers) markSelected(s, false);
    selectedSoldiers.erase(std::remove(selectedSoldiers.begin(), selectedSoldiers.end(), soldier),
                           selectedSoldiers.end());
}

// --- moves and heroes ---

void GameMap::prepareMove(GameObject* unit) {
    if (!unit) return;
    if (isHero(unit)) {
        clearSelected();
        addSelected(unit);
        selected = unit;
        mode = kMoveMode;
        return;
    }
    // Nothing is cleared here because both callers arrive with an empty list: onItemClick has just
    // run clearPending, and the ring was opened through showOptions.
    for (GameObject* soldier : squadOf(unit)) addSelected(soldier);
    // The barracks is stored and not its soldiers: onClick hands it to doMove, and onSpawn
    // compares each new soldier's master with it.
    selected = unit;
    mode = kMoveMode;
    showRanger(unit);
}

bool GameMap::doMove(GameObject* tower, const engine::Vec2& point) {
    if (finished || !tower) return false;
    // The reach starts at the tower's edge, so the radius is added to the range. showRanger draws
    // the same sum, which keeps the ellipse and the accepted area in step.
    const float reach = tower->getRange() + tower->getRadius();
    engine::Vec2 p = point;
    // findBestPoint may shift p to a better place near the tap. moveRallyPoint is tried only if it
    // found one, and still refuses a point the tower has no path to; in either case nothing has
    // moved and the refused marker appears at the tap.
    if (findBestPoint(p, tower->getPosition(), reach) && moveRallyPoint(tower, p)) {
        notifyPoint(p, true);
        pushSound(tower->getInfo(), Info::kMove, tower->getLevel());
        BattleCommand c;
        c.kind = BattleCommand::kRally;
        c.index = spotIndexOf(tower);
        // The tapped point is recorded and not the adjusted p, so running the command again starts
        // from the same input. walkHero does likewise.
        c.point = point;
        recordCommand(c);
        return true;
    }
    notifyPoint(point, false);
    return false;
}

bool GameMap::deployHero(Info* item, const engine::Vec2& point) {
    if (finished || !item) return false;
    const float cell = cellSize();
    // The far edges are excluded: with 80 columns of 10, x may be 0 up to just under 800. Outside
    // the map nodeAt isn't asked at all, and the null node leads to a refusal.
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < getWidth() * cell && point.y < getHeight() * cell;
    PathNode* node = inside ? nodeAt(point) : nullptr;
    const int cost = host->getItemCost(item);
    GameObject* hero = nullptr;
    // A blocked or taken cell, a price the coins do not pay, or that hero already alive on the
    // field (the bar never offers it; a replay could): refused, nothing spent.
    if (!node || node->getFlag() != 0 || node->getObject() || host->getCoin() < cost ||
        heroNamed(item->getName()) || !(hero = Hero::deploy(item, point))) {
        notifyPoint(point, false);
        return false;
    }
    // Has to come before the hero is selected, or it would drop the new selection. The hero is
    // left in move mode, so the next ground tap walks it.
    clearPending();
    addSelected(hero);
    selected = hero;
    mode = kMoveMode;
    host->onDeployHero(hero);
    host->changeCoin(-cost);
    pushSound(item, Info::kUnit, hero->getLevel());
    onHeroDeploy();
    BattleCommand c;
    c.kind = BattleCommand::kHero;
    c.name = item->getName();
    c.point = point;
    recordCommand(c);
    return true;
}

bool GameMap::walkHero(GameObject* hero, const engine::Vec2& point) {
    // Checked again here although onClick has tested the type, so a call from elsewhere can't move
    // a dead hero or another kind of unit.
    if (finished || !hero || !hero->isOnMap() || !hero->isLiving() || !isHero(hero)) return false;
    engine::Vec2 p = point;
    if (!findBestPoint(p)) {
        notifyPoint(point, false);
        return false;
    }
    notifyPoint(p, true);
    moveHero(hero, p);
    pushSound(hero->getInfo(), Info::kMove, hero->getLevel());
    BattleCommand c;
    c.kind = BattleCommand::kHeroMove;
    // A hero stands on no building spot, so its commands carry its name where tower commands carry
    // a spot index.
    c.name = hero->getInfo()->getName();
    c.point = point;
    recordCommand(c);
    return true;
}

// --- skills ---

void GameMap::onSkill(Info* skill, const engine::Vec2& point) {
    // Done before the checks, so the confirmation closes even when the skill has no uses left.
    host->hideConfirm();
    if (finished || !skill || skill->getRemain() < 1) return;
    host->logAction("Skill-" + skill->getName());
    const std::string& name = skill->getName();
    // A skill of another name has no effect of its own here but still goes through the use, sound
    // and record steps below.
    if (name == "Meteor" || name == "Hyper Meteor") {
        castMeteor(skill, point);
    } else if (name == "Frostbite" || name == "Hyper Frostbite") {
        castFrostbite(skill);
    }
    host->onUseItem(skill);
    pushSound(skill, Info::kAttack, 1);
    clearPending();
    onUseSkill(skill);
    BattleCommand c;
    c.kind = BattleCommand::kSkill;
    c.name = name;
    c.point = point;
    recordCommand(c);
}

void GameMap::strikeMeteor(const engine::Vec2& target, float range, int kind, int damage) {
    // Also guards the division by range in the falloff.
    if (finished || range <= 0) return;
    // A strike kills; the dead leave the list (with whatever they swallowed) as it is walked.
    std::vector<engine::RefPtr<GameObject>> monsters;
    forEach(Info::kEnemy, [&monsters](GameObject* m) { monsters.emplace_back(m); });
    for (size_t i = monsters.size(); i-- > 0;) {
        GameObject* m = monsters[i].get();
        // An earlier hit in this loop may have killed or removed this one; the copied references
        // keep it valid to ask.
        if (!m->isOnMap() || !m->isLiving()) continue;
        const float d = m->getDistance(target);
        if (d >= range) continue;
        // Damage falls in a straight line from full at the centre towards a quarter at the edge.
        // With range 100, a monster at 50 takes 0.25 + 0.75 * 50 / 100 = 0.625, one at 100 is
        // already skipped. A distance below 0 is held at 1, where the formula would give more.
        const float factor = d <= 0 ? 1 : 0.25f + 0.75f * (range - d) / range;
        m->onHit(kind, damage, nullptr, factor);
    }
}

void GameMap::castMeteor(Info* skill, const engine::Vec2& point) {
    const int damage = skill->getInt("damage", 0, 1);
    const float range = skill->getFloat("damageRange", 0, 1) * cellSize();
    const int count = std::max(0, skill->getInt("damageCount", 0, 1));
    const float delay = std::max(0.f, skill->getFloat("damageDelay", 0, 1));
    const int kind = GameObject::findActionType(skill->getString("actionType", "", 1));
    // Length of the whole show: both half-second fades plus the strikes. With 5 strikes 0.4 apart
    // it is 3: strikes at 0.5, 0.9, 1.3, 1.7 and 2.1, fade-out from 2.5 to 3.
    const float total = count * delay + 1;
    // Distances are measured in ground units, so y is stretched for the strikes, while the carrier
    // and the marker are placed at the unstretched point.
    const engine::Vec2 target(point.x, point.y * kGroundScaleY);

    // Without its skeleton the strikes still land; only the look is skipped.
    engine::Node* carrier = SkeletonLoader::getInstance()->getSkeleton(skill->getKey());
    if (auto* look = dynamic_cast<skeleton::SkeletonAnimation*>(carrier)) {
        const std::string first = firstAnimation(look, nullptr);
        if (!first.empty()) look->setAnimation(0, first, true);
    } else {
        carrier = engine::Node::create();
    }
    carrier->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    carrier->setPosition(point);
    carrier->setOpacity(0);
    addChild(carrier, kSkillDepth);

    engine::Sprite* marker = engine::Sprite::create(SuperManager::getInstance()->getImage(kRangeImage));
    if (marker) {
        marker->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        marker->setPosition(point);
        marker->setColor(kMeteorTint);
        float sx = 1, sy = 1;
        // Twice the range, as fitEllipse takes the full width; the ellipse then outlines the area
        // strikeMeteor hits.
        fitEllipse(marker, 2 * range, sx, sy);
        addChild(marker, 1);
        runOn(normalActions, marker, pulse(sx, sy));
    }
    // The marker is a child of the map and not of the carrier, so it needs its own removal at the
    // end. The reference keeps it valid until then, and may be null if the picture was missing.
    engine::RefPtr<engine::Sprite> markerRef(marker);
    auto strike = [this, target, range, kind, damage] { strikeMeteor(target, range, kind, damage); };
    engine::Node* node = carrier;
    // The strikes start as a separate action on the carrier and run beside the wait in the outer
    // sequence, which lasts exactly count * delay. Each round strikes first and waits after, so
    // the first one lands as the fade-in ends.
    auto* start = engine::CallFunc::create([this, node, strike, count, delay] {
        if (count <= 0) return;
        auto* one = engine::Sequence::create({engine::CallFunc::create(strike), engine::DelayTime::create(delay)});
        runOn(normalActions, node, engine::Repeat::create(one, static_cast<unsigned>(count)));
    });
    runOn(normalActions, carrier,
          engine::Sequence::create({engine::FadeIn::create(0.5f), start, engine::DelayTime::create(total - 1),
                                    engine::FadeOut::create(0.5f), engine::CallFunc::create([markerRef] {
                                        if (markerRef) markerRef->removeFromParent();
                                    }),
                                    engine::RemoveSelf::create()}));
}

void GameMap::castFrostbite(Info* skill) {
    const float duration = static_cast<float>(std::max(0, skill->getInt("duration", 0, 1)));
    std::vector<engine::RefPtr<GameObject>> monsters;
    forEach(Info::kEnemy, [&monsters](GameObject* m) { monsters.emplace_back(m); });
    for (auto& m : monsters)
        if (m->isOnMap() && m->isLiving()) m->updateSpeed(duration, -1);

    // Without its skeleton the monsters are still slowed, but the waves are not held.
    auto* look = SkeletonLoader::getInstance()->getSkeleton("frostbitescreen");
    if (!look) return;
    float length = 0;
    const std::string first = firstAnimation(look, &length);
    if (!first.empty()) look->setAnimation(0, first, true);
    // Waves are held for the length of the animation, not for the skill's duration; without an
    // animation that is 0.
    setHoldOff(length);
    look->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    look->setPosition(engine::Vec2(mapSize.width / 2, mapSize.height / 2));
    look->setOpacity(0);
    addChild(look, kSkillDepth);
    runOn(normalActions, look,
          engine::Sequence::create({engine::FadeIn::create(0.5f), engine::DelayTime::create(duration),
                                    engine::FadeOut::create(0.5f), engine::RemoveSelf::create()}));
}

// --- marker and range indicator ---

void GameMap::prepareCommands() {
    // onDataLoaded calls this once the level's objects exist. Making the ring, the range and the
    // marker now spares the first tap that work; all three start hidden.
    setOnClick([this](const engine::Vec2& point) { onClick(point); });
    getSelector()->hide();
    getRanger();
    getClickMarker();
}

engine::Sprite* GameMap::getClickMarker() {
    if (!clickMarker) {
        clickMarker = engine::Sprite::create();
        clickMarker->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        clickMarker->setVisible(false);
        addChild(clickMarker, kRefusedDepth);
    }
    return clickMarker;
}

engine::Sprite* GameMap::getRanger() {
    if (!ranger) {
        ranger = engine::Sprite::create(SuperManager::getInstance()->getImage(kRangeImage));
        // An empty sprite stands in for a missing picture, so callers needn't test for null and
        // fitEllipse falls back to a scale of 1.
        if (!ranger) ranger = engine::Sprite::create();
        ranger->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        ranger->setVisible(false);
        ranger->setColor(kRangeOnRing);
        addChild(ranger, 0);
    }
    return ranger;
}

GameSelector* GameMap::getSelector() {
    if (!selector) {
        // The list is read from the squad once, when the ring is first needed, so a later change
        // of squad doesn't reach it. Unknown names and units that aren't buildings are left out.
        std::vector<Info*> towers;
        for (const std::string& name : host->getSquad(0)) {
            Info* info = UnitCatalogue::getInfo(name);
            if (info && info->getGroup() == Info::kBuilding) towers.push_back(info);
        }
        selector = GameSelector::create(towers);
        addChild(selector, kSelectorDepth);
    }
    return selector;
}

void GameMap::notifyPoint(const engine::Vec2& point, bool accepted) {
    engine::Sprite* marker = getClickMarker();
    const std::string picture = SuperManager::getInstance()->getImage(accepted ? kAcceptedImage : kRefusedImage);
    // The node's name remembers which picture it shows, so the frame is exchanged only when the
    // answer changes from accepted to refused or back.
    if (marker->getName() != picture) {
        if (auto* frame = engine::Sprite::create(picture)) marker->setSpriteFrame(frame->getSpriteFrame());
        marker->setName(picture);
    }
    // Without this the Hide of an earlier tap would switch off the new marker too soon.
    marker->stopAllActions();
    // Accepted stands with its foot on the point; refused is centred over it.
    marker->setAnchorPoint(accepted ? engine::Vec2(0.5f, 0) : engine::Vec2::ANCHOR_MIDDLE);
    marker->setPosition(point);
    marker->setVisible(true);
    marker->setTag(accepted ? 1 : 0);
    auto* done = engine::Sequence::create({engine::DelayTime::create(kMarkerSeconds), engine::Hide::create()});
    if (accepted) {
        marker->setLocalZOrder(depthFor(point.y));
        const float h = entry::scalef(kMarkerLift);
        // Starts lifted by h, drops to the point and rises again. Three bounces of 0.4 seconds
        // make 1.2, the time after which done hides the marker.
        marker->setPosition(point + engine::Vec2(0, h));
        auto* bounce = engine::Sequence::create({engine::EaseOut::create(engine::MoveBy::create(0.2f, engine::Vec2(0, -h)), 3),
                                                 engine::EaseIn::create(engine::MoveBy::create(0.2f, engine::Vec2(0, h)), 3)});
        runOn(normalActions, marker, engine::Repeat::create(bounce, 3));
    } else {
        marker->setLocalZOrder(kRefusedDepth);
        // 1.2 / 6 = 0.2 seconds hidden and 0.2 shown, three times over, which again fills the
        // marker's 1.2 seconds.
        const float half = kMarkerSeconds / 6;
        auto* blink = engine::Sequence::create(
            {engine::Hide::create(), engine::DelayTime::create(half), engine::Show::create(), engine::DelayTime::create(half)});
        runOn(normalActions, marker, engine::Repeat::create(blink, 3));
    }
    runOn(normalActions, marker, done);
}

void GameMap::showRanger(GameObject* unit) {
    if (!unit) return;
    engine::Sprite* r = getRanger();
    // Ends the previous unit's pulse, which would otherwise keep pulling the scale back to the old
    // size.
    r->stopAllActions();
    r->setPosition(unit->getPosition());
    r->setVisible(true);
    float sx = 1, sy = 1;
    fitEllipse(r, 2 * (unit->getRange() + unit->getRadius()), sx, sy);
    r->setColor(selector && selector->isVisible() ? kRangeOnRing : kRangeAlone);
    runOn(normalActions, r, pulse(sx, sy));
}

void GameMap::hideRanger() {
    if (!ranger) return;
    ranger->stopAllActions();
    ranger->setVisible(false);
}

void GameMap::notifyHpChanged(GameObject* unit) {
    // The repair price depends on the damage, so it is refreshed only while the ring is open on
    // this very building.
    if (unit && unit->getGroup() == Info::kBuilding && selector && selector->isVisible() &&
        selector->getObject() == unit)
        selector->updateRepairCost();
}

void GameMap::releaseCommands() {
    if (selector) {
        // A reopening booked by upgradeTower could otherwise bring the ring back after the
        // release.
        selector->cancelReopen();
        selector->hide();
    }
    // The soldiers aren't told they were deselected; the pointers are simply dropped, since units
    // may be going away as well.
    selectedSoldiers.clear();
    selected = nullptr;
}

// --- what the commands ask of towers, soldiers and heroes ---

void GameMap::onSpawn(GameObject* soldier) {
    // A soldier that appears while its barracks is selected joins the marked squad at once.
    if (soldier && selected && soldier->getMaster() == selected && !finished) addSelected(soldier);
}

void GameMap::markSelected(GameObject* soldier, bool on) {
    if (auto* s = dynamic_cast<Soldier*>(soldier)) s->onSelected(on);
}

// Plain pointers copied from the tower's own references, valid only as long as the tower keeps
// those soldiers. Anything but a Tower has an empty squad.
std::vector<GameObject*> GameMap::squadOf(GameObject* barracks) {
    std::vector<GameObject*> squad;
    if (auto* tower = dynamic_cast<Tower*>(barracks))
        for (auto& s : tower->getOwners()) squad.push_back(s.get());
    return squad;
}

void GameMap::moveHero(GameObject* hero, const engine::Vec2& point) {
    if (auto* s = dynamic_cast<Soldier*>(hero)) {
        s->setStand(point);
        s->moveTo(point, true, false);
    }
}

bool GameMap::moveRallyPoint(GameObject* barracks, const engine::Vec2& point) {
    auto* tower = dynamic_cast<Tower*>(barracks);
    // The path is tested before anything changes, so a refusal leaves the old rally point in
    // force, both on the spot and in the tower.
    if (!tower || !tower->hasPath(point)) return false;
    if (TowerHolder* spot = tower->getHolder()) spot->setSpawnPoint(point);
    tower->onSpawnChanged(point);
    return true;
}

bool GameMap::repairTower(GameObject* tower) {
    auto* t = dynamic_cast<Tower*>(tower);
    if (!t) return false;
    t->refine(kFullRepair);
    return true;
}

void GameMap::attachToSpot(GameObject* tower, TowerHolder* spot) {
    if (auto* t = dynamic_cast<Tower*>(tower)) {
        t->setHolder(spot);
        // buildTower has already taken the price, so the tower is checked against the coins that
        // are left.
        t->checkUpgrade(host->getCoin());
    }
}
