#pragma once
#include <vector>

#include "ui/SmTouchGroup.h"

class GameLevel;
class GameWorldFriend;
class Obj;

// The world map's layer of friends' avatar groups, one group at each level a friend reached.
// A touch on the layer collapses every group but the one touched. Main thread.
class GameWorldFriendLayer : public SmTouchGroup {
public:
    static GameWorldFriendLayer* create();

    // `list`: level number (text, 1-based) -> [{"avatar": address}]. Replaces every group;
    // keys that are not a level number of `levels`, and entries that are not arrays, are skipped.
    void setFriendList(Obj* list, const std::vector<GameLevel*>& levels);
    bool onTouchBegan(engine::Touch* touch) override;

    std::vector<GameWorldFriend*> groups;  // children of the layer
};
