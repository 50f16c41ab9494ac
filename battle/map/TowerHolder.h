#pragma once
#include <string>

#include "battle/units/GameImpl.h"

class GameObject;
class SmSprite;

// A building spot of the level: shows the world's spot picture while empty, knows the tower
// standing on it and the rally point of that tower's soldiers (computed once, until the tower
// or the rally point changes). The battlefield keeps its spots in a retained list.
class TowerHolder : public GameImpl {
public:
    static TowerHolder* create(const std::string& picture);
    ~TowerHolder() override;
    bool init(const std::string& picture);

    // Within 45 design units of the spot, vertical offsets counting half again.
    bool contain(engine::Touch* touch) override;
    virtual void setSafe(bool s) { safe = s; }
    bool isSafe() const { return safe; }
    GameObject* getObject() const { return object; }
    // The spot's picture shows only while no tower stands on it.
    void setObject(GameObject* tower);
    // The nearest findable road's first lane at its point closest to the spot, moved to a free
    // point within the tower's reach when a tower stands here.
    engine::Vec2 getSpawnPoint();
    void setSpawnPoint(const engine::Vec2& point);
    SmSprite* getImage() const { return image; }

private:
    SmSprite* image = nullptr;
    GameObject* object = nullptr;  // retained
    bool safe = false;
    engine::Vec2 spawnPoint;
    bool hasSpawnPoint = false;
};
