#pragma once
#include <vector>

#include "ui/SmTouchGroup.h"

class SmAvatar;
class SmButton;

// The friends who reached one level, as a stack of avatars on the world map: the invisible
// toggle over the stack expands it into a row; tapping an expanded avatar collapses it.
// Main thread.
class GameWorldFriend : public SmTouchGroup {
public:
    static GameWorldFriend* create();
    ~GameWorldFriend() override;

    // Stacked behind the others, 5 units further down-right per avatar already there.
    void add(SmAvatar* avatar);
    // Expand (only while collapsed) and collapse (only while expanded).
    void show();
    void hide();
    bool isExpanded() const;

    SmButton* toggle = nullptr;
    std::vector<SmAvatar*> avatars;  // retained

private:
    void move(bool expand);
};
