#include "screens/StarSelector.h"

#include <algorithm>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {
constexpr const char* kFont = "";  // the system font
constexpr int kTextColour = 0xFFEABB;
}  // namespace

StarSelector* StarSelector::show(int levelIndex, int stars, const std::string& background, Choose onChoose) {
    auto* p = new StarSelector();
    p->autorelease();
    p->levelIndex = std::max(0, levelIndex);
    p->stars = std::clamp(stars, 0, 3);
    p->thumbnail = thumbnailOf(background);
    p->onChoose = std::move(onChoose);
    p->build();
    p->SmPopup::show();
    return p;
}

std::string StarSelector::thumbnailOf(const std::string& background) {
    if (background.empty()) return "";
    const size_t dot = background.rfind('.');
    const size_t slash = background.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? background.substr(0, dot) : background) + "_thumb.jpg";
}

void StarSelector::build() {
    const float w = entry::scalef(900), h = entry::scalef(600);
    setContentSize(engine::Size(w, h));
    setBound(engine::Rect(-w / 2, -h / 2, w, h));
    title = "STAGE " + std::to_string(levelIndex + 1);
    auto* titleLabel = SmLabel::createSTF(title, "", entry::scalef(48));
    titleLabel->setPosition(engine::Vec2(0, h / 2 - entry::scalef(60)));
    addChild(titleLabel);
    for (int i = 0; i < 3; ++i) {
        const std::string text = std::string(i < stars ? "*" : "-");
        auto* mark = SmLabel::createSTF(text, "", entry::scalef(60));
        mark->setPosition(engine::Vec2(entry::scalef(120) * (i - 1), entry::scalef(80)));
        addChild(mark);
        const std::string name = i == 0 ? "EASY" : i == 1 ? "NORMAL" : "HARD";
        auto* b = SmButton::create(entry::scalef(240, 90), "", "", name, kFont, entry::scalef(32),
                                   kTextColour, engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f));
        b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        b->setPosition(engine::Vec2(entry::scalef(280) * (i - 1), -entry::scalef(150)));
        b->setState(isChoiceEnabled(i));
        b->setOnClick([this, i] { choose(i); });
        addChild(b);
        buttons[i] = b;
    }
}

bool StarSelector::isChoiceEnabled(int button) const { return button >= 0 && button < 3 && stars >= button; }

void StarSelector::choose(int button) {
    if (!isChoiceEnabled(button)) return;
    engine::RefPtr<StarSelector> self(this);
    Choose cb = onChoose;
    hide();
    if (cb) cb(button + 1);
}
