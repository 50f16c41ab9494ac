// GameMap: the battle clock that turns display frames into battle frames, the record of the
// player's commands and their replay, and the per-frame trace digest.
#include <algorithm>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"

namespace {
// Cuts display time into battle frames of fixed length and keeps what is needed to repeat and
// compare a battle. advance banks the time and calls update, which closes a frame through
// endFrame; that folds the state into traceHash and raises battleFrames. recordCommand stamps
// commands with the same counter, and runCommand carries a stored one out through the map's
// ordinary command methods.
void mix(uint64_t& h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
}
}  // namespace

void GameMap::advance(float dt, float speed, const std::function<void()>& beforeFrame) {
    if (speed != speedFactor) setSpeedFactor(speed);
    if (!(dt > 0)) return;
    // Time beyond the cap is dropped, so a long stall does not cause a burst of catch-up frames.
    frameClock = std::min(frameClock + dt, kFrameTime * kMaxFramesPerAdvance);
    while (frameClock >= kFrameTime) {
        frameClock -= kFrameTime;
        // Runs before the frame's update, so a command issued here carries this frame's number and
        // takes effect in it. speedFactor is read afterwards for the same reason.
        if (beforeFrame) beforeFrame();
        update(kFrameTime, speedFactor);
    }
}

// The negated test refuses NaN as well as negative speeds. Unchanged values are not recorded.
void GameMap::setSpeedFactor(float speed) {
    if (!(speed >= 0) || speed == speedFactor) return;
    speedFactor = speed;
    BattleCommand c;
    c.kind = BattleCommand::kSpeed;
    c.value = speed;
    recordCommand(c);
}

void GameMap::setPaused(bool p) {
    if (p == paused) return;
    paused = p;
    BattleCommand c;
    c.kind = BattleCommand::kPause;
    c.value = p ? 1 : 0;
    recordCommand(c);
}

// The order of these words is part of the digest. The counter goes up last, so commands given
// between frames get the number of the next frame to close. Paused frames count too, but at speed
// 0 update returns before reaching this.
void GameMap::endFrame() {
    mix(traceHash, static_cast<uint64_t>(battleFrames));
    mix(traceHash, stateHash());
    mix(traceHash, static_cast<uint64_t>(static_cast<int64_t>(host->getCoin())));
    mix(traceHash, getWaiting().size());
    mix(traceHash, getRunning().size());
    mix(traceHash, static_cast<uint64_t>(getPhase()));
    mix(traceHash, finished ? 1 : 0);
    ++battleFrames;
}

void GameMap::recordCommand(BattleCommand c) {
    c.frame = battleFrames;
    commandRecord.push_back(c);
}

int GameMap::spotIndexOf(GameObject* tower) const {
    for (size_t i = 0; i < spots.size(); ++i)
        if (tower && spots[i]->getObject() == tower) return static_cast<int>(i);
    return -1;
}

// The first living match in walk order, or null.
GameObject* GameMap::heroNamed(const std::string& name) {
    GameObject* found = nullptr;
    forEach(Info::kFriend, [&](GameObject* unit) {
        if (!found && unit->isLiving() && unit->getInfo() && unit->getInfo()->getSpecialType() == Info::kHero &&
            unit->getInfo()->getName() == name)
            found = unit;
    });
    return found;
}

// Tells whether the command took effect, except that speed and pause report true even when nothing
// changed.
bool GameMap::runCommand(const BattleCommand& c) {
    // An index outside the spots gives null instead of reading past the list; kCall uses the same
    // index for a wave pointer instead.
    TowerHolder* spot = c.index >= 0 && c.index < static_cast<int>(spots.size()) ? spots[static_cast<size_t>(c.index)] : nullptr;
    GameObject* tower = towerOn(spot);
    switch (c.kind) {
        case BattleCommand::kBuild:
            return buildTower(spot, UnitCatalogue::getInfo(c.name)) != nullptr;
        case BattleCommand::kUpgrade:
            return upgradeTower(tower);
        case BattleCommand::kSell:
            return sellTower(tower);
        case BattleCommand::kRepair:
            return repairPaid(tower);
        case BattleCommand::kRally:
            return doMove(tower, c.point);
        case BattleCommand::kHero:
            return deployHero(UnitCatalogue::getInfo(c.name), c.point);
        case BattleCommand::kHeroMove:
            return walkHero(heroNamed(c.name), c.point);
        case BattleCommand::kSkill: {
            Info* skill = UnitCatalogue::getSkill(c.name);
            // onSkill's success is read from the record: it counts as cast only if a command was
            // added.
            const size_t before = commandRecord.size();
            onSkill(skill, c.point);
            return commandRecord.size() > before;
        }
        case BattleCommand::kCall:
            return callWave(getPointer(c.index));
        case BattleCommand::kSpeed:
            setSpeedFactor(c.value);
            // advance applies whatever speed it is given, so a caller still passing the old one
            // would undo the change; the host is told the new value.
            host->onSpeedCommand(c.value);
            return true;
        case BattleCommand::kPause:
            setPaused(c.value != 0);
            return true;
    }
    return false;
}
