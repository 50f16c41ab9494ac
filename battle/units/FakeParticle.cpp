#include "battle/units/FakeParticle.h"

#include <cstdio>

#include "battle/map/GameMap.h"
#include "platform/engine/base/Rand48.h"

engine::Rand48& FakeParticle::effectRandom() {
    if (GameMap* map = GameMap::getInstance()) return map->getLookRandom();
    static engine::Rand48 idle(1);
    return idle;
}

FakeParticle* FakeParticle::create(const std::string& file) {
    Settings settings;
    std::string why;
    if (!readFile(file, settings, &why)) {
        std::fprintf(stderr, "battle: particle file refused: %s\n", why.c_str());
        return nullptr;
    }
    auto* p = new FakeParticle(settings, effectRandom());
    p->autorelease();
    p->setAutoUpdate(false);
    p->setStop(GameMap::getInstance());
    return p;
}

void FakeParticle::setStop(engine::Node* stop) {
    stop_ = stop;
    setWorldNode(stop);
}
