// The panel that opens beside a focused wave pointer.
#include "battle/map/WavePreview.h"

#include <algorithm>
#include <cmath>

#include "battle/map/GameWavePointer.h"
#include "battle/units/Info.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

namespace {
// Builds one panel and refills it for whichever wave pointer is shown. init creates the
// background, labels and icon group hidden; show lists the monsters per kind, sizes the panel to
// their grid, fills it and lets refresh place it beside the pointer. The pointer is held without a
// retain, so the panel has to be hidden before that pointer is destroyed.
constexpr int kTextColour = 0xFFEABB;
}

WavePreview* WavePreview::create() {
    auto* preview = new WavePreview();
    preview->init();
    preview->autorelease();
    return preview;
}

void WavePreview::init() {
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    background = entry::addScale9Sprite(this, SuperManager::getInstance()->getImage(kBackgroundImage),
                                        engine::Size(entry::scalef(300), entry::scalef(150)), engine::Vec2::ZERO,
                                        engine::Vec2::ZERO);
    title = entry::addLabel(this, "NEXT WAVE", "", entry::scalef(22), engine::Vec2(0, entry::scalef(125)), kTextColour,
                            engine::Vec2::ANCHOR_MIDDLE);
    hint = entry::addLabel(this, "Tap again to call it early", "", entry::scalef(20),
                           engine::Vec2(0, entry::scalef(25)), kTextColour, engine::Vec2::ANCHOR_MIDDLE);
    icons = entry::newTouchGroup(this, engine::Vec2::ZERO, engine::Vec2::ZERO);
    setVisible(false);
}

WavePreview::Grid WavePreview::gridFor(int n) {
    Grid g;
    if (n <= 0) return g;
    // Up to four kinds share one row, and larger numbers get columns that keep up to twelve kinds
    // within two rows.
    g.columns = n < 5 ? n : n <= 6 ? 3 : n <= 8 ? 4 : n <= 10 ? 5 : 6;
    // Division rounded up: 7 kinds in 4 columns give (7 + 3) / 4 = 2 rows.
    g.rows = (n + g.columns - 1) / g.columns;
    return g;
}

void WavePreview::hide() {
    setVisible(false);
    pointer = nullptr;
}

void WavePreview::show(GameWavePointer* p) {
    // Closing first means that each early return below leaves no panel, rather than the previous
    // pointer's contents.
    hide();
    if (!p || !p->getGameWave()) return;
    const auto counts = p->getGameWave()->listMonster(p);
    const int n = static_cast<int>(counts.size());
    // Nothing coming on this road: no panel (and no grid of zero columns).
    if (n == 0) return;
    setVisible(true);
    icons->removeAllChildren();
    pointer = p;

    const Grid g = gridFor(n);
    const float cw = entry::scalef(105), ch = entry::scalef(75);
    // In design units, two columns need 50 + 210 = 260 and are widened to 300, while three need
    // 365. One row makes the height 150, the size set in init.
    const float w = std::max(entry::scalef(300), entry::scalef(50) + g.columns * cw);
    const float h = entry::scalef(75) + g.rows * ch;
    setContentSize(engine::Size(w, h));
    background->setContentSize(engine::Size(w, h));
    title->setPosition(engine::Vec2(w / 2, h - entry::scalef(20)));
    hint->setPosition(engine::Vec2(w / 2, hint->getPosition().y));

    int k = 0;
    for (const auto& kind : counts) {
        // Row 0 is the bottom one, so the first kinds land in the top row and a partly filled row
        // comes last.
        const int row = g.rows - k / g.columns - 1;
        // The number of icons really in this row, needed to centre a short one. Five kinds use 3
        // columns, which leaves 2 for the bottom row, at half a cell left and right of the middle.
        const int inRow = row == 0 ? (n % g.columns == 0 ? g.columns : n % g.columns) : g.columns;
        const int column = k % g.columns;
        // The shift of 15 to the left makes up for the count label, which starts 40 to the right
        // of the icon's centre.
        const engine::Vec2 at(w / 2 - entry::scalef(15) + (column - inRow / 2.0f + 0.5f) * cw,
                              entry::scalef(35) + (row + 0.5f) * ch);
        SmSprite* icon = entry::addSprite(icons, kind.first->getKey() + "_icon.png", at, engine::Vec2::ANCHOR_MIDDLE);
        icon->setScale(0.5f);
        entry::addLabel(icons, "x" + std::to_string(kind.second), "", entry::scalef(22),
                        at + engine::Vec2(entry::scalef(40), 0), kTextColour, engine::Vec2(0, 0.5f));
        ++k;
    }
    refresh();
}

void WavePreview::refresh() {
    if (!isVisible() || !pointer) return;
    const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
    const engine::Size pc = pointer->getContentSize();
    const engine::Vec2 q = pointer->convertToWorldSpace(engine::Vec2(pc.width / 2, pc.height / 2));
    const float b = entry::scalef(300);
    // Each sign points away from a screen edge closer than 300 design units, and is 0 when neither
    // edge on that axis is near.
    const int sx = q.x < b ? 1 : q.x > screen.width - b ? -1 : 0;
    const int sy = q.y < b ? 1 : q.y > screen.height - b ? -1 : 0;
    // Near a side edge only, the panel sits level with the pointer; in a corner it moves
    // diagonally. Away from all edges it would cover the pointer, so it drops below instead.
    const float f = (sx != 0 || sy != 0) ? float(sy) : -1.0f;
    const engine::Size size = getContentSize();
    // The panel is anchored at its middle, hence half its size plus a gap. The position is taken
    // from the pointer's own, so both nodes need the same parent space.
    setPosition(pointer->getPosition() +
                engine::Vec2((size.width / 2 + entry::scalef(75)) * sx, (size.height / 2 + entry::scalef(50)) * f));
}
