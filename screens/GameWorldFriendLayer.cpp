// The world map's layer of friends' avatar groups, one group at each level a friend reached.
#include "screens/GameWorldFriendLayer.h"

#include <string>

#include "core/EntryScale.h"
#include "core/Obj.h"
#include "platform/engine/input/Touch.h"
#include "screens/GameLevel.h"
#include "screens/GameWorldFriend.h"
#include "screens/WorldMapImages.h"
#include "ui/SmAvatar.h"
#include "ui/SmSprite.h"

namespace {
// Turns a map from level number to friends into avatar groups placed just below the matching level
// flags, and keeps at most the touched group open. Setting a list discards the former groups and
// builds new ones from the flags' positions at that moment, so the flags must already be placed.
constexpr int kPlaceholderImage = 475;

// A level number written in plain decimal digits ("3", not "+3", " 3" or "3x"); 0 otherwise.
int levelNumber(const std::string& key) {
    // Six digits at most keep the sum within an int; a longer key counts as no level.
    if (key.empty() || key.size() > 6) return 0;
    int n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}
}  // namespace

GameWorldFriendLayer* GameWorldFriendLayer::create() {
    auto* l = new GameWorldFriendLayer();
    l->autorelease();
    return l;
}

void GameWorldFriendLayer::setFriendList(Obj* list, const std::vector<GameLevel*>& levels) {
    // The pointers in the list hold no reference of their own, so they are dropped right after the
    // nodes leave the layer.
    for (GameWorldFriend* g : groups) g->removeFromParent();
    groups.clear();
    if (!list || !list->is(Obj::Map)) return;
    for (const auto& [key, friends] : list->getMap()) {
        int n = levelNumber(key);
        // Keys count from 1 and the vector from 0: with 20 levels "20" lands on the last flag,
        // while "0" and "21" are skipped.
        if (n < 1 || n > int(levels.size()) || !friends || !friends->is(Obj::Array)) continue;
        auto* group = GameWorldFriend::create();
        group->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        group->setPosition(levels[size_t(n - 1)]->getPosition() + engine::Vec2(0, entry::scalef(-40)));
        for (Obj* f : friends->getArray()) {
            auto* avatar = SmAvatar::create(entry::scalef(100), "world_avatar2.png", entry::scalef(10));
            group->add(avatar);
            std::string address = f && f->is(Obj::Map) ? f->getString("avatar", "") : "";
            // The placeholder goes in first, so a friend without an address, or an entry that is
            // not a map, still shows a picture.
            avatar->getPicture()->setImage(worldMapImage(kPlaceholderImage));
            if (!address.empty()) avatar->setImage(address, worldMapImage(kPlaceholderImage));
        }
        addChild(group);
        groups.push_back(group);
    }
}

bool GameWorldFriendLayer::onTouchBegan(engine::Touch* touch) {
    // The base class handles the touch first, since the lookup by touch id below depends on what
    // it recorded.
    bool taken = SmTouchGroup::onTouchBegan(touch);
    SmTouch* touched = touch ? getTouched(touch->getId()) : nullptr;
    // The loop runs over a copy, so it stays valid even if the group list changes meanwhile.
    std::vector<GameWorldFriend*> snapshot = groups;
    for (GameWorldFriend* g : snapshot)
        if (static_cast<SmTouch*>(g) != touched) g->hide();
    return taken;
}
