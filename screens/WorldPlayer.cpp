// The player card on the world map.
#include "screens/WorldPlayer.h"

#include <cstdio>
#include <string>

#include "battle/units/Manager.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "screens/GameAsset.h"
#include "screens/GameWorld.h"
#include "screens/WorldMapImages.h"
#include "ui/SmAvatar.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
// Lays out the player card and fills it from two sources that are refreshed separately. create
// places the widgets with default name and picture, then calls refresh, which turns the world's
// star count into the bar and the rank medal. updateInfo replaces the defaults with the player's
// name and avatar where these are known.
constexpr int kFrameImage = 477, kDefaultAvatar = 476;
constexpr const char* kDefaultName = "Brennvale";
constexpr int kRankThresholds[] = {0, 15, 45, 75, 100, 135};
const engine::Vec2 kMiddleLeft(0, 0.5f);
engine::Vec2 design(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

WorldPlayer* WorldPlayer::create() {
    auto* p = new WorldPlayer();
    p->autorelease();
    engine::Size size = entry::scalef(375, 160);
    p->setContentSize(size);
    // The star bar runs out from behind the picture, the rank medal under it.
    p->starBar = GameAsset::create(GameAsset::TYPE_4);
    p->starBar->setAnchorPoint(kMiddleLeft);
    p->starBar->setPosition(design(125, 100));
    p->addChild(p->starBar);
    p->rankSprite = SmSprite::create();
    p->rankSprite->setAnchorPoint(kMiddleLeft);
    p->rankSprite->setPosition(design(160, 40));
    p->addChild(p->rankSprite);
    p->avatar = SmAvatar::create(entry::scalef(160), worldMapImage(kFrameImage), entry::scalef(2));
    p->avatar->setPosition(engine::Vec2(entry::scalef(85), size.height / 2));
    p->avatar->getPicture()->setImage(worldMapImage(kDefaultAvatar));
    p->addChild(p->avatar);
    p->name = addText(p, kDefaultName, entry::scalef(28), design(170, 145), 0xFFE9BA, kMiddleLeft);
    // Comes after the star bar and medal exist, because refresh writes to both.
    p->refresh();
    return p;
}

int WorldPlayer::rankOf(int t) {
    int r = 0;
    // Counts the thresholds reached: 50 stars pass 0, 15 and 45 and give rank 3, and 135 or more
    // give 6. A negative count passes none and is raised to 1.
    for (int threshold : kRankThresholds)
        if (t >= threshold) ++r;
    return r < 1 ? 1 : r;
}

void WorldPlayer::refresh() {
    GameWorld* world = GameWorld::getInstance();
    int levels = world ? world->size() : 0;
    stars = starCount(levels);
    // Three stars a level, so 20 levels give 60; without a world the total is 0.
    maxStars = 3 * levels;
    int r = rankOf(stars);
    // The medal's image is set again only when the rank changes. Ranks run from 1 to 6, so the
    // single digit after the 0 in the file name is enough.
    if (r != rank) {
        rank = r;
        char picture[32];
        std::snprintf(picture, sizeof picture, "Layer 4486_0%d.png", r);
        rankSprite->setImage(picture);
        rankSprite->setTag(r);
    }
    starBar->set(static_cast<float>(stars), maxStars);
}

void WorldPlayer::updateInfo() {
    // The login profile carries the player's name; the store key is kept for older callers.
    std::string shown;
    if (Obj* profile = Manager::getInstance()->getData(); profile && profile->is(Obj::Map))
        shown = profile->getString("name", "");
    SuperManager* store = SuperManager::getInstance();
    if (shown.empty()) shown = store->getString("name", "");
    name->setString(shown.empty() ? kDefaultName : shown);
    // The avatar may be a map or a string. A missing value, an empty string or another type leaves
    // the current picture as it is.
    Obj* ref = store->at("avatar");
    if (ref && ref->is(Obj::Map)) avatar->setImage(ref, worldMapImage(kDefaultAvatar), true);
    else if (ref && ref->is(Obj::String) && !ref->getStringRef().empty())
        avatar->setImage(ref->getStringRef(), worldMapImage(kDefaultAvatar));
}
