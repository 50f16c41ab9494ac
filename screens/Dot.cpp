// The number badge on a button (the task count).
#include "screens/Dot.h"

#include <string>

#include "core/EntryScale.h"
#include "screens/WorldMapImages.h"
#include "ui/SmLabel.h"

namespace {
constexpr int kBadgeImage = 509;
}

Dot* Dot::create() {
    auto* d = new Dot();
    d->autorelease();
    d->setImage(worldMapImage(kBadgeImage));
    d->setCascadeColorEnabled(true);
    d->setCascadeOpacityEnabled(true);
    engine::Size s = d->getContentSize();
    d->label = addText(d, "", entry::scalef(30),
                       engine::Vec2(s.width / 2, s.height / 2 + entry::scalef(5)), engine::Vec2(0.5f, 0.5f));
    // Hidden from the start, so a new badge shows nothing until setValue gets a positive count.
    d->setVisible(false);
    return d;
}

// The label is rewritten even when the badge hides: -3 becomes 0 and hides it, 7 shows "7", 250
// shows "99".
void Dot::setValue(int n) {
    if (n < 0) n = 0;
    setVisible(n != 0);
    label->setString(n < 100 ? std::to_string(n) : "99");
}
