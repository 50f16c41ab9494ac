#pragma once
#include "platform/engine/scene/Node.h"

class GameAsset;
class SmAvatar;
class SmLabel;
class SmSprite;

// The player card on the world map: avatar, name, rank picture and the star count out of the
// map's stars. Reads the economy (stars), the profile (name) and the manager's store (avatar).
// Main thread.
class WorldPlayer : public engine::Node {
public:
    static WorldPlayer* create();
    // Stars and rank again; the bar's maximum is 3 stars per level of the world map.
    void refresh();
    // Name and avatar again.
    void updateInfo();
    // 1 ... 6: how many of the rank thresholds the star count reaches.
    static int rankOf(int stars);

    int getStars() const { return stars; }
    int getMaxStars() const { return maxStars; }
    int getRank() const { return rank; }

    GameAsset* starBar = nullptr;  // the stars out of the map's, as a filling bar
    SmSprite* rankSprite = nullptr;
    SmAvatar* avatar = nullptr;
    SmLabel* name = nullptr;
    int stars = 0, maxStars = 0, rank = 0;
};
