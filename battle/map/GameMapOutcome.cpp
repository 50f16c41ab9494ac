// GameMap: deciding the battle and playing out its end. When the player loses, the buildings
// crumble in a ring spreading from the Town Center; the result goes to the host once.
#include <vector>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/WavePreview.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"

namespace {
// Checks after the fixed steps of a frame whether the battle is decided, then plays the ending
// until the host can be told. checkOutcome looks for a living home building, enemies and waves;
// onFinished latches the result, stops or kills the units and fills sweepQueue on a loss. From the
// next frame GameMap::update calls stepFinished in place of the fixed steps, and it drains that
// queue and finishTimer before it sends the result.
constexpr float kFinishSeconds = 3;
constexpr float kForcedFinishSeconds = 0.01f;
constexpr float kSweepTick = 0.15f;
constexpr float kSweepStep = 100;  // design units per tick
constexpr double kWinFrom = 100, kWinTo = 200;
}  // namespace

// Loss is tested first, so losing the last home in the same frame as the last enemy counts as a
// loss.
void GameMap::checkOutcome() {
    if (!levelLoaded || finished) return;
    bool homeAlive = false;
    forEach(Info::kBuilding, [&homeAlive](GameObject* unit) {
        if (unit->isLiving() && unit->getInfo() && unit->getInfo()->getSpecialType() == Info::kHome)
            homeAlive = true;
    });
    if (!homeAlive) onFinished(false);
    else if (countObjects(Info::kEnemy) == 0 && !hasWave()) onFinished(true);
}

// The first outcome sticks: a later call returns at once and cannot turn a loss into a win.
void GameMap::onFinished(bool w) {
    if (finished) return;
    if (redFlash) redFlash->setVisible(false);
    if (wavePreview) wavePreview->hide();
    if (pointerLayer) pointerLayer->setVisible(false);
    selected = nullptr;
    finished = true;
    won = w;
    sweepRadius = 0;
    sweepTick = 0;

    const engine::Vec2 home = host->getHomeLocation();
    // Held copies, because kill() and stop() below may change the lists or drop units.
    std::vector<engine::RefPtr<GameObject>> everyone;
    forEach(kAllGroups, [&everyone](GameObject* unit) { everyone.emplace_back(unit); });
    for (auto& unit : everyone) {
        if (!unit->isLiving()) continue;
        // On a win group 1 is killed and the rest stop; on a loss (won false) group 1 stops and
        // the others go to the sweep queue.
        const bool monster = unit->getGroup() == 1;
        if (monster != won) {
            unit->stop();  // a winner
        } else if (won) {
            unit->kill();
        } else {
            unit->leaveMeAlone();
            unit->stop();
            // The queue stores a bare pointer; stepFinished gives this reference back when it
            // takes the unit out.
            unit->retain();
            sweepQueue.emplace(unit->getPosition().distance(home), unit.get());
        }
    }

    std::vector<engine::Node*> flying;
    flying.swap(bullets);
    for (engine::Node* bullet : flying) {
        if (!bullet) continue;
        bullet->stopAllActions();
        runOn(normalActions, bullet, engine::Sequence::create({engine::FadeOut::create(0.1f), engine::RemoveSelf::create()}));
        // Gives back addBullet's reference; being a child of the map keeps the node alive while it
        // fades.
        bullet->release();
    }
    clearPending();
    finishTimer = kFinishSeconds;
    host->showFlow(won);
}

// After an earlier finish this only resets the timer: won keeps its value and resultSent still
// blocks a second report.
void GameMap::forceStop() {
    onFinished(true);
    finishTimer = kForcedFinishSeconds;
}

void GameMap::stepFinished(float t) {
    if (finishTimer > 0 || !sweepQueue.empty()) {
        finishTimer -= t;
        sweepTick += t;
    }
    // At most one ring step per frame, as the tick restarts from zero. If scalef left 100
    // unchanged, a unit 250 away would fall on the third step, when the radius is 300.
    if (!sweepQueue.empty() && sweepTick >= kSweepTick) {
        sweepRadius += entry::scalef(kSweepStep);
        while (!sweepQueue.empty() && sweepQueue.begin()->first < sweepRadius) {
            GameObject* unit = sweepQueue.begin()->second;
            sweepQueue.erase(sweepQueue.begin());
            // It may have died meanwhile (its own effects still run): then it is only let go.
            if (unit->isLiving()) unit->kill();
            unit->release();
        }
        sweepTick = 0;
    }
    if (finishTimer > 0 || !sweepQueue.empty() || resultSent) return;
    // Set before the host is called, so the result cannot go out twice.
    resultSent = true;
    Obj* config = UnitCatalogue::getConfig();
    const double from = config ? config->getDouble("winFrom", kWinFrom) : kWinFrom;
    const double to = config ? config->getDouble("winTo", kWinTo) : kWinTo;
    const double u = static_cast<double>(battleRandom.nextLong()) / 2147483648.0;
    // With the default range and u = 0.25 a win adds 125 to rewardBase, which removeObject raises
    // by one per enemy; a loss pays rewardBase alone, though the random number is drawn either
    // way.
    const float coins = static_cast<float>(rewardBase + (from + (to - from) * u) * (won ? 1 : 0));
    engine::RefPtr<Obj> record = engine::RefPtr<Obj>::adopt(toObj());
    host->requestStop(won, coins, record.get());
}
