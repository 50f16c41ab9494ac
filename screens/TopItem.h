#pragma once
#include "platform/engine/scene/Node.h"

class Obj;
class SmAvatar;
class SmLabel;
class SmSprite;

// A ranking row of the leaderboards: the rank badge and text, the player's picture and name,
// and the points; the player's own row is highlighted. TopItem3, the event ranking's row,
// differs by its points icon and its left padding. Grid items (init once, format per entry).
class TopItem : public engine::Node {
public:
    static TopItem* create(const engine::Size& size);
    virtual void init(const engine::Size& size);
    // A ranking entry {"uid", "name", "rank", "avatar", "point"} at `index` (0 = first).
    void format(Obj* entry, int index);

    SmLabel* getRankLabel() const { return rank; }
    SmLabel* getNameLabel() const { return name; }
    SmLabel* getPointLabel() const { return point; }
    bool isHighlighted() const;

protected:
    virtual int pointIcon() const { return 117; }
    virtual float padding() const { return 0; }

private:
    engine::Node* highlight = nullptr;
    SmSprite* badge = nullptr;
    SmLabel* rank = nullptr;
    SmAvatar* avatar = nullptr;
    SmLabel* name = nullptr;
    SmLabel* point = nullptr;
};

class TopItem3 : public TopItem {
public:
    static TopItem3* create(const engine::Size& size);

protected:
    int pointIcon() const override { return 116; }
    float padding() const override { return 75; }
};

// A reward row of the leaderboards: the rank range, the reward's name and what it gives (a
// hero's cards, gems, gold).
class TopItem2 : public engine::Node {
public:
    static TopItem2* create(const engine::Size& size);
    void init(const engine::Size& size);
    // A reward entry {"from", "to", "name", "hero", "heroCount", "gem", "gold"}.
    void format(Obj* entry, int index);
    SmLabel* getRangeLabel() const { return range; }
    SmLabel* getRewardLabel() const { return reward; }

private:
    SmSprite* rangePicture = nullptr;
    SmLabel* range = nullptr;
    SmLabel* name = nullptr;
    SmSprite* heroIcon = nullptr;
    SmLabel* reward = nullptr;
};
