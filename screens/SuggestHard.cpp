// The offer of a harder difficulty after a better win with fewer than three stars.
#include "screens/SuggestHard.h"

#include <algorithm>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {
constexpr int kTextColour = 0xFFE9BA;
}

SuggestHard* SuggestHard::show(int stars, int level, Play play) {
    auto* p = new SuggestHard();
    p->initConfirm2();
    p->autorelease();
    p->setTitle(kTitle);
    // One star offers 2 and two stars offer 3; the clamp keeps the result in 1..3 for other input.
    const int harder = std::clamp(stars + 1, 1, 3);
    p->setLeftAction([play, level] {
        // `level` counts from 1, so used as a 0-based index it is already the next level: after
        // level 4, index 4 is the fifth.
        if (play) play(level, 1);
    });
    p->checkbox = SmCheckbox::create(entry::scalef(520, 60), "", "", kHideText, "", entry::scalef(32), kTextColour,
                                     engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
    p->checkbox->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    p->checkbox->setPosition(engine::Vec2(0, -entry::scalef(90)));
    p->checkbox->setSelected(isHidden());
    // The box itself: empty or ticked, left of the caption.
    auto* mark = SmLabel::createSTF(isHidden() ? "[x]" : "[ ]", "", entry::scalef(32));
    const engine::Size box = p->checkbox->getContentSize();
    const float caption = p->checkbox->getLabel() ? p->checkbox->getLabel()->getContentSize().width : 0;
    // Half the space beside the caption is where a centred caption starts, and the mark goes 35
    // further left. With widths 520 and 300 that is 110 - 35 = 75.
    mark->setPosition(engine::Vec2((box.width - caption) / 2 - entry::scalef(35), box.height / 2));
    p->checkbox->addChild(mark);
    p->checkbox->setOnChecked([p, mark](bool on) {
        mark->setString(on ? "[x]" : "[ ]");
        p->setHideAgain(on);
    });
    p->addChild(p->checkbox);
    p->showConfirm(entry::formatString(kQuestion, harder), [play, level, harder] {
        // Back to the 0-based index of the level just played; level 0 stays at 0.
        if (play) play(std::max(0, level - 1), harder);
    });
    return p;
}

// A missing entry reads as 0, so the offer shows until the player turns it off.
bool SuggestHard::isHidden() { return SuperManager::getInstance()->getInt(kStoreKey, 0) != 0; }

void SuggestHard::setHideAgain(bool hide) {
    SuperManager::getInstance()->add(kStoreKey, hide ? 1 : 0);
    // Brings the box in line when the call did not come from it, and leaves it alone when it
    // already agrees.
    if (checkbox && checkbox->isSelected() != hide) checkbox->setSelected(hide);
}
