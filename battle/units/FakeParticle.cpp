// The particle emitter of battle effects (unit attachments, projectile trails).
#include "battle/units/FakeParticle.h"

#include <cstdio>
#include <unordered_map>

#include "battle/map/GameMap.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/io/FileUtils.h"

engine::Rand48& FakeParticle::effectRandom() {
    if (GameMap* map = GameMap::getInstance()) return map->getLookRandom();
    static engine::Rand48 idle(1);
    return idle;
}

FakeParticle* FakeParticle::create(const std::string& file) {
    // A battle makes the same few emitters over and over (a trail for every shot): each file
    // is read and parsed once, remembered by where it was found. Refused files are not kept.
    static std::unordered_map<std::string, Settings> read;
    const std::string full = engine::FileUtils::getInstance()->rememberedFullPath(file);
    auto it = read.find(full);
    if (it == read.end()) {
        Settings settings;
        std::string why;
        if (!readFile(file, settings, &why)) {
            std::fprintf(stderr, "battle: particle file refused: %s\n", why.c_str());
            return nullptr;
        }
        it = read.emplace(full, settings).first;
    }
    auto* p = new FakeParticle(it->second, effectRandom());
    p->autorelease();
    p->setAutoUpdate(false);
    p->setStop(GameMap::getInstance());
    return p;
}

void FakeParticle::setStop(engine::Node* stop) {
    stop_ = stop;
    setWorldNode(stop);
}
