// One level flag on the world map.
#include "screens/GameLevel.h"

#include <cstdio>
#include <string>

#include "core/EntryScale.h"
#include "core/Obj.h"
#include "screens/WorldMapImages.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
// Draws a map flag whose state lives partly in its sprites: the number label's tag is the level
// index and the flag's tag the picture shown, which the getters read back. init() builds the
// nodes, and setStar() later sets the picture, stars, enabling and label together. The array is
// indexed by the Picture values, so the two must keep the same order.
constexpr int kPictureImages[] = {483, 484, 480, 481};
constexpr int kLastLevelImage = 482;
}  // namespace

GameLevel* GameLevel::create(int index, int total) {
    auto* l = new GameLevel();
    l->autorelease();
    l->init(index, total);
    return l;
}

GameLevel::~GameLevel() {
    if (data) data->release();
}

void GameLevel::init(int index, int total) {
    ready();
    engine::Size size = entry::scalef(115, 160);
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0));
    flag = SmSprite::create();
    flag->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    // -1 matches no picture, so the first valid setStar() always loads one.
    flag->setTag(-1);
    addChild(flag);
    engine::Vec2 labelAt(size.width / 2, entry::scalef(94));
    number = addText(this, "", entry::scalef(40), labelAt, 0xF2E3E0, engine::Vec2(0.5f, 0.5f));
    starsSprite = SmSprite::create();
    starsSprite->setPosition(engine::Vec2(size.width / 2, 5));
    starsSprite->setVisible(false);
    addChild(starsSprite);
    if (index + 1 == total) {
        // Only hidden, not left out, because its tag still has to hold the index.
        number->setVisible(false);
        auto* last = SmSprite::create(worldMapImage(kLastLevelImage));
        last->setPosition(labelAt);
        last->setTag(kLastLevelImage);
        last->setName("last");
        addChild(last);
    }
    setIndex(index);
}

void GameLevel::setData(Obj* record) {
    // Retained before the old one is released, so setting the same record again cannot free it.
    if (record) record->retain();
    if (data) data->release();
    data = record;
}

int GameLevel::getIndex() const { return number->getTag(); }
int GameLevel::getPicture() const { return flag->getTag(); }

void GameLevel::setIndex(int index) {
    number->setTag(index);
    number->setString(levelType == LOCKED ? "?" : std::to_string(index + 1));
}

void GameLevel::setStar(int type, int stars) {
    starsSprite->setVisible(stars >= 1);
    if (stars >= 1) {
        char picture[32];
        // Counts above 3 share the top picture: 5 gives "world_3star.png".
        std::snprintf(picture, sizeof picture, "world_%dstar.png", stars > 3 ? 3 : stars);
        starsSprite->setImage(picture);
        starsSprite->setName(picture);
    }
    setEnable(type != LOCKED);
    // The other types equal their picture values, so they pass through unchanged; only a win with
    // exactly 3 stars is remapped, from 0 to 3.
    int picture = type == WON && stars == 3 ? PICTURE_PERFECT : type;
    // NONE falls outside the range and keeps the old picture, and an unchanged picture is not
    // loaded again.
    if (picture >= PICTURE_WON && picture <= PICTURE_PERFECT && flag->getTag() != picture) {
        flag->setImage(worldMapImage(kPictureImages[picture]));
        flag->setTag(picture);
    }
    if (type != levelType) {
        levelType = type;
        // The label depends on the type, so it is written again: index 4 reads "?" while locked
        // and "5" once open.
        setIndex(getIndex());
    }
}
