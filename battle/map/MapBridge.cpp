// The bridge of level 36.
#include "battle/map/MapBridge.h"

#include "battle/map/GameMap.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/SmAudioManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/skeleton/SkeletonAnimation.h"

// Waits for a spawn group whose kind is the catalogue's witch, compared by pointer, then starts
// one delayed sequence on the map's normal action manager. When the delay ends, the listener runs
// first, then the sound is requested and the road skeleton is attached to the bridge.
MapBridge* MapBridge::create() {
    auto* bridge = new MapBridge();
    bridge->autorelease();
    return bridge;
}

void MapBridge::refresh(Info* definition) {
    // A separate flag, so that a lookup that found nothing is not repeated for each group.
    if (!witchLooked) {
        witch = UnitCatalogue::getInfo("Ice Witch");
        witchLooked = true;
    }
    if (triggered || !definition || definition != witch) return;
    triggered = true;
    GameMap* map = GameMap::getInstance();
    if (!map) return;
    // The callback holds this reference, so the bridge is still alive when the delay ends.
    engine::RefPtr<MapBridge> self(this);
    GameMap::runOn(map->getNormalActionManager(), this,
                   engine::Sequence::create({engine::DelayTime::create(kFormSeconds), engine::CallFunc::create([self] {
                       if (self->listener) self->listener();
                       SmAudioManager::getInstance()->requestSound("ice_map");
                       // Fetched again because the map may have gone during the delay.
                       GameMap* m = GameMap::getInstance();
                       auto* road = SkeletonLoader::getInstance()->getSkeleton("ice_road");
                       if (!m || !road) return;  // without its skeleton the road only changes the grid
                       road->setScale(entry::scalef(1));
                       road->setTimeScale(0.5f);
                       road->setAnimation(0, "animation", false);
                       self->addChild(road);
                       // With skeleton data the length is 1e9 seconds, far longer than a battle,
                       // so the road stays.
                       m->recycleItem(road, road->getData() ? 1e9f : 0, false, 0);
                   })}));
}
