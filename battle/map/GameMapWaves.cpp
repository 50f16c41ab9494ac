// GameMap: its waves on the map (loading the records, releasing monsters out of roads and
// holes), the wave pointers at the screen's edges with their preview, and calling a wave early.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/MapBridge.h"
#include "battle/map/MapHole.h"
#include "battle/map/WavePreview.h"
#include "battle/map/WayPointGroup.h"
#include "battle/units/GameObject.h"
#include "battle/units/Monster.h"
#include "battle/units/Info.h"
#include "battle/units/Tower.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "platform/engine/base/Director.h"

namespace {
constexpr int kIceWorld = 4;
constexpr int kTutorialCallEarly = 12, kTutorialStartWar = 10;
constexpr float kHoleShareDistance = 100;  // design units
constexpr float kInsideMargin = 50;         // design units
constexpr int kLayerDepth = 9999;

void warn(const std::string& what) { std::fprintf(stderr, "battle: %s\n", what.c_str()); }
}  // namespace

// Gives back the references that addPointer and onPathStart took with retain(). Wave groups keep
// their pointer as a plain unretained address, so the waves must not be run against these pointers
// afterwards.
void GameMap::releaseWaveParts() {
    for (GameWavePointer* p : pointers) p->release();
    pointers.clear();
    for (MapHole* h : holes) h->release();
    holes.clear();
}

SmTouchGroup* GameMap::getPointerLayer() {
    if (!pointerLayer) {
        pointerLayer = SmTouchGroup::create();
        pointerLayer->setAnchorPoint(engine::Vec2::ZERO);
        addChild(pointerLayer, kLayerDepth);
    }
    return pointerLayer;
}

// Made on first use as a child of the pointer layer, so hiding that layer in onWaveBegin takes the
// preview off the screen as well.
WavePreview* GameMap::getWavePreview() {
    if (!wavePreview) {
        wavePreview = WavePreview::create();
        getPointerLayer()->addChild(wavePreview, kLayerDepth);
    }
    return wavePreview;
}

// Tells roads that begin on open ground from roads that begin at the border. With a scaled margin
// of 50 on a map 1000 wide, x from 50 to 950 counts as inside, both ends included.
bool GameMap::isRiseArea(const engine::Vec2& root) const {
    const float m = entry::scalef(kInsideMargin);
    return root.x >= m && root.y >= m && root.x <= mapSize.width - m && root.y <= mapSize.height - m;
}

// Queues one GameWave per record. The pointer to the records is kept because onWaveEnd may load
// them again, so they must outlive the battle's waves. Pointers and roads must already exist,
// since groups are tied to them here.
void GameMap::createWave(const Obj* records) {
    waveRecords = records;
    if (!records || !records->is(Obj::Array)) return;
    for (int w = 0; w < records->size(); ++w) {
        engine::RefPtr<GameWave> wave = engine::RefPtr<GameWave>::adopt(new GameWave(records->at(w), this));
        auto& groups = wave->getInfos();
        // The index advances at the end of the body, because erasing a group moves the next one
        // into the same place.
        for (size_t g = 0; g < groups.size();) {
            GameWaveInfo* group = groups[g];
            WayPointGroup* road = findWay(group->getPath());
            if (!road || !group->getInfo()) {
                warn("wave " + std::to_string(w) + " group " + std::to_string(g) + ": " +
                     (road ? "unknown monster" : "road " + std::to_string(group->getPath()) + " does not exist") +
                     "; the group is skipped");
                // The wave's destructor releases just the groups still in its list, so a group
                // taken out here has to be released by hand.
                groups.erase(groups.begin() + static_cast<long>(g));
                group->release();
                continue;
            }
            const int pointerNumber = road->getData();
            // getPointer gives null for any number outside the list, -1 included; such a group
            // still spawns but shows no pointer.
            group->setPointer(getPointer(pointerNumber));
            // A level without pointers has nothing for the default number to name.
            if (pointerNumber != -1 && !group->getPointer() && !pointers.empty())
                warn("road " + std::to_string(group->getPath()) + " names pointer " + std::to_string(pointerNumber) +
                     ", which the level does not have");
            group->setPosition(road->getRoot());
            group->setInside(isRiseArea(road->getRoot()));
            ++g;
        }
        // The kinds still named by a group, in order.
        wave->getObjects() = wave->listMonster();
        // addWave takes its own reference, so the wave outlives the local RefPtr. A wave that lost
        // all its groups is queued too: it starts in its turn and ends in the same checkDeploy
        // pass.
        addWave(wave.get());
    }
}

// Runs once per wave, when its delay has dropped into the announcement window. It hides the
// pointers of the previous wave, then shows those that this wave's groups name.
void GameMap::onWaveNotify(GameWave* wave) {
    SmTouchGroup* layer = getPointerLayer();
    layer->setVisible(true);
    for (GameWavePointer* p : pointers) p->hide();
    std::vector<GameWavePointer*> shown;
    for (GameWaveInfo* group : wave->getInfos()) {
        GameWavePointer* p = group->getPointer();
        // Several groups may share a pointer. It is shown once, at the position of the first group
        // that names it.
        if (!p || std::find(shown.begin(), shown.end(), p) != shown.end()) continue;
        shown.push_back(p);
        p->show(wave, group->getPosition());
    }
    WayPointGroup* nearest = findWay(wave->getNearestWay());
    // The countdown goes to a single pointer, the one of the road whose group has the shortest
    // delay. Null is allowed: GameWave::check then ticks nobody.
    wave->setListener(nearest ? getPointer(nearest->getData()) : nullptr);
    refreshPointer();
    // A new player's first wave notice teaches the call, a later one the early call's reward.
    if (host->hasTutorialAction(kTutorialStartWar) && !shown.empty()) {
        host->startTutorialAction(kTutorialStartWar, shown.front(), nullptr);
    } else if (phase == RUNNING && host->hasTutorialAction(kTutorialCallEarly) && !shown.empty()) {
        // The battle stays paused until the tutorial runs the callback. The first offline
        // announcement can't get here, as checkDeploy calls this while the phase is still
        // NOT_ANNOUNCED.
        setPaused(true);
        host->startTutorialAction(kTutorialCallEarly, shown.front(), [this] { setPaused(false); });
    }
}

// startWave calls this after moving the wave from waiting to running, so the sizes below leave it
// out: starting the first of 10 queued waves reports 9, and an empty queue means the last wave has
// just begun.
void GameMap::onWaveBegin(GameWave* wave) {
    const Obj* record = wave->getData();
    host->showMonsterMonitor(record && record->is(Obj::Map) ? record->at("new") : nullptr);
    forEach(Info::kBuilding, [](GameObject* unit) {
        if (auto* home = dynamic_cast<Tower*>(unit); home && home->isTownCenter()) home->hideLight();
    });
    if (wavePreview) wavePreview->hide();
    // While the layer is hidden refreshPointer does nothing; the next onWaveNotify shows it again.
    if (pointerLayer) pointerLayer->setVisible(false);
    host->updateWaveCount(static_cast<int>(waiting.size()), total);
    onWave();
    if (waiting.empty() && !host->getOnline()) host->showFinalWaveEffect();
}

// checkDeploy takes the finished wave out of running before this call, so two empty lists mean
// that nothing is left to spawn.
void GameMap::onWaveEnd(GameWave* wave) {
    // Online battles play the level's waves again and again.
    if (host->getOnline() && waiting.empty() && running.empty()) createWave(waveRecords);
}

// Runs once per group, just before its first monster, and gives the group a hole. The nearest hole
// is shared if it lies closer than 100 design units: with holes 40 and 90 away the first is taken,
// while one exactly 100 away leads to a new hole.
void GameMap::onPathStart(GameWaveInfo* group) {
    if (bridge) bridge->refresh(group->getInfo());
    const float share = entry::scalef(kHoleShareDistance);
    MapHole* best = nullptr;
    float bestDistance = 0;
    for (MapHole* hole : holes) {
        const float d = hole->getPosition().distance(group->getPosition());
        if (!best || d < bestDistance) {
            best = hole;
            bestDistance = d;
        }
    }
    if (best && bestDistance < share) {
        group->setMapHole(best);
        return;
    }
    MapHole* hole = MapHole::create(this);
    hole->setPosition(group->getPosition());
    addChild(hole, depthFor(group->getPosition().y));
    hole->setActionManager(normalActions);
    // This reference belongs to the holes list, apart from those of the parent node and of each
    // group; releaseWaveParts returns it.
    hole->retain();
    holes.push_back(hole);
    group->setMapHole(hole);
}

void GameMap::onAnnounce(GameWaveInfo* group) {
    if (group->isInside()) {
        const bool ice = host->getWorldNumber() == kIceWorld;
        WayPointGroup* road = findWay(group->getPath());
        // In the ice world a road that can't be found gets the same sound as one that isn't
        // findable.
        const char* sound = !ice ? "undergroundrising" : (road && road->isFindable()) ? "icebreak" : "icebreak2";
        SmAudioManager::getInstance()->requestSound(sound);
    } else {
        pushSound(group->getInfo(), 4, 1);
    }
}

void GameMap::onDeploy(GameWaveInfo* group) {
    WayPointGroup* road = findWay(group->getPath());
    // The group has already counted this monster when the hook runs, so returning early drops the
    // monster but doesn't keep the group from completing.
    if (!road) return;
    WayPointPath* lane = road->random(battleRandom);
    GameObject* monster = GameObject::create(group->getInfo());
    if (!monster) return;
    const bool inside = group->isInside();
    engine::Vec2 start = road->getRoot();
    // Monsters that walk in start at the first point of their random lane; those that rise, or
    // have no lane points, start at the road's root.
    if (!inside && lane && !lane->points.empty()) start = lane->points.front();
    addObject(monster, start);
    if (auto* m = dynamic_cast<Monster*>(monster)) {
        m->setWayGroup(road);
        m->setWay(lane);  // none: it hunts
        if (inside) m->appear();
    }
    if (inside)
        if (MapHole* hole = group->getMapHole()) hole->next(group);
}

// --- wave pointers ---

void GameMap::addPointer(const engine::Vec2& point) {
    // The order of calls matters: a pointer's place in the list is the number that roads refer to
    // and that callWave records.
    GameWavePointer* p = GameWavePointer::create(point);
    p->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    getPointerLayer()->addChild(p);
    p->retain();
    pointers.push_back(p);
    p->setFastMode(true);
    p->setOnClick([this, p] {
        if (p->isVisible()) onPointerClick(p);
    });
}

GameWavePointer* GameMap::getPointer(int index) const {
    return index >= 0 && index < static_cast<int>(pointers.size()) ? pointers[static_cast<size_t>(index)] : nullptr;
}

engine::Vec2 GameMap::closestPointInBound(const engine::Vec2& point) const {
    const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
    // Keeps pointers off the screen's border. At scale 1, with scalef(1) also 1, m is 75, so a
    // 1000 by 600 screen gives the corners (75, 75) and (925, 525), which are then turned into map
    // coordinates.
    const float m = 75 * getScale() / entry::scalef(1);
    const engine::Vec2 a = convertToNodeSpace(engine::Vec2(m, m));
    const engine::Vec2 b = convertToNodeSpace(engine::Vec2(screen.width - m, screen.height - m));
    const engine::Rect bound(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    return GameWavePointer::closestPointInBound(bound, point);
}

// Moves the visible pointers back into view after the map or the wave changed. The bound is worked
// out as in closestPointInBound, so a change to the margin belongs in both.
void GameMap::refreshPointer() {
    if (!pointerLayer || !pointerLayer->isVisible()) return;
    const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
    const float m = 75 * getScale() / entry::scalef(1);
    const engine::Vec2 a = convertToNodeSpace(engine::Vec2(m, m));
    const engine::Vec2 b = convertToNodeSpace(engine::Vec2(screen.width - m, screen.height - m));
    const engine::Rect bound(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (GameWavePointer* p : pointers)
        if (p->isVisible()) p->refresh(bound);
    if (wavePreview) wavePreview->refresh();
}

void GameMap::onDirty() {
    GameMapBase::onDirty();
    refreshPointer();
}

// Calling a wave takes two clicks: the first focuses the pointer, takes the focus from the others
// and opens the preview, the second on the same pointer starts the wave.
void GameMap::onPointerClick(GameWavePointer* pointer) {
    WavePreview* preview = getWavePreview();
    preview->hide();
    if (!pointer->getFocused()) {
        for (GameWavePointer* p : pointers) p->setFocused(p == pointer);
        preview->show(pointer);
        return;
    }
    callWave(pointer);
}

bool GameMap::callWave(GameWavePointer* pointer) {
    if (finished || !pointer || !pointer->isVisible()) return false;
    if (wavePreview) wavePreview->hide();
    // The wave at the head of the queue starts, whichever pointer was clicked. The running list
    // holds the reference, so the plain address stays valid below.
    GameWave* wave = startWave();
    if (!wave) return false;
    // Any call starts the war (only the tutorial step showing ends).
    host->onTutorialAction(kTutorialStartWar);
    BattleCommand c;
    c.kind = BattleCommand::kCall;
    // Recorded after the start succeeded, so a refused call leaves no command behind.
    c.index = static_cast<int>(std::find(pointers.begin(), pointers.end(), pointer) - pointers.begin());
    recordCommand(c);
    if (!hasReward()) return true;
    // Starting a wave doesn't touch its delay, so the reward still reflects the seconds left at
    // the click. It can round to 0, and then no coins, sound or tutorial step follow.
    const int reward = wave->getReward();
    if (reward > 0) {
        onWaveEarly();
        addMoreCoin(reward, pointer->getPosition() + engine::Vec2(entry::scalef(75), 0));
        SmAudioManager::getInstance()->requestSound("coin_collect");
        host->onTutorialAction(kTutorialCallEarly);
    }
    return true;
}
