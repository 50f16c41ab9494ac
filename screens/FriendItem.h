#pragma once
#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmTouchGroup.h"

class SmAvatar;
class SmButton;
class SmLabel;

// One row of the friends popup: a friend who plays (name, picture, level, stars) or a social
// friend to invite (name, picture and the "INVITE" button, off once invited). Made by the
// popup's grid; main thread only.
class FriendItem : public SmTouchGroup {
public:
    static FriendItem* create(const engine::Size& size);
    void init(const engine::Size& size);
    // Shows `entry` as a row of `tab` (0 friends, 1 invitations).
    void format(Obj* entry, int tab);

    Obj* getData() const { return data.get(); }
    SmButton* getClick() const { return invite; }
    SmAvatar* getAvatar() const { return avatar; }
    SmLabel* getNameLabel() const { return name; }
    SmLabel* getLevelLabel() const { return level; }
    SmLabel* getStarLabel() const { return star; }

private:
    engine::RefPtr<Obj> data;
    SmAvatar* avatar = nullptr;
    SmLabel* name = nullptr;
    SmLabel* level = nullptr;
    SmLabel* star = nullptr;
    SmButton* invite = nullptr;
};
