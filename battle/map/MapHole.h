#pragma once
#include "platform/engine/scene/Node.h"

class GameMap;
class GameWaveInfo;

// A place monsters rise from, shared by the spawn groups whose roads start near it. It plays
// the rising effect at most once per half an effect's length. Lives on the battlefield until
// the battle ends (the battlefield's hole list retains it).
class MapHole : public engine::Node {
public:
    static MapHole* create(GameMap* map);
    explicit MapHole(GameMap* map);

    // Plays the rising effect for a monster of the group, unless one started too recently.
    void next(GameWaveInfo* group);
    float getLastTime() const { return lastTime; }
    float getInterval() const { return interval; }

private:
    GameMap* map;  // owns this hole
    float lastTime;
    float interval = 0.5f;
};
