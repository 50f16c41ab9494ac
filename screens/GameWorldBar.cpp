// A counter bar of the world map's overlay (gems, gold, energy).
#include "screens/GameWorldBar.h"

#include <string>

#include "core/EntryScale.h"
#include "screens/WorldMapImages.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

// Builds a button from an icon and a left-aligned number, then redraws either part only when its
// value differs from the one remembered, so callers can push the same figures repeatedly at little
// cost.
GameWorldBar* GameWorldBar::create(int iconImage) {
    auto* b = new GameWorldBar();
    b->autorelease();
    b->ready();
    engine::Size size = entry::scalef(280, 80);
    b->setContentSize(size);
    b->iconSprite = SmSprite::create();
    b->iconSprite->setPosition(engine::Vec2(entry::scalef(40), size.height / 2));
    b->addChild(b->iconSprite);
    b->label = addText(b, "", entry::scalef(34), engine::Vec2(entry::scalef(90), size.height / 2),
                       engine::Vec2(0, 0.5f));
    b->setIcon(iconImage);
    return b;
}

bool GameWorldBar::setValue(int64_t v) {
    // The field starts at -1 with an empty label, so a first value of 0 counts as a change and is
    // drawn.
    if (v == value) return false;
    value = v;
    label->setString(std::to_string(v));
    return true;
}

void GameWorldBar::setIcon(int image) {
    if (image == icon) return;
    icon = image;
    iconSprite->setImage(worldMapImage(image));
}
