#pragma once
#include "platform/engine/scene/Node.h"

class Obj;
class SmAvatar;
class SmLabel;
class SmScale9Sprite;

// One row of the arena's top list: avatar, name and Elo rating; the player's own row is
// highlighted. A grid item (init once, format for each record it shows). Main thread.
class PvPItem : public engine::Node {
public:
    void init(const engine::Size& size);
    // A record {"avatar", "name", "uid", "elo"}; `index` is its place in the list (0 = best).
    void format(Obj* record, int index);

    const std::string& getNameText() const;
    const std::string& getEloText() const;
    bool isHighlighted() const;

private:
    SmScale9Sprite* highlight = nullptr;
    SmAvatar* avatar = nullptr;
    SmLabel* place = nullptr;
    SmLabel* name = nullptr;
    SmLabel* elo = nullptr;
};
