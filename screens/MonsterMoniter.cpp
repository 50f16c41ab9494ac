// The battle's new-monster notice.
#include "screens/MonsterMoniter.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/io/UserDefault.h"
#include "ui/SmSprite.h"

namespace {
// The entrance and the exit share this one tag, so stopping it ends whichever of the two is
// running.
constexpr int kFrameImage = 79, kSlideTag = 0x6d6f6e;
// Lengths are in design units and go through entry::scalef. Icon centres sit 250 below the top
// edge, then 400, then 550.
constexpr float kTop = 250, kPitch = 150, kSlide = 0.2f, kStay = 3.f;
}  // namespace

MonsterMoniter* MonsterMoniter::create() {
    auto* m = new MonsterMoniter();
    m->autorelease();
    m->init();
    return m;
}

std::string MonsterMoniter::seenKey(const Info* monster) { return "_" + monster->getKey(); }

// Reads back the marks that show() writes. A monster has to be in the catalogue by now, or its
// mark is not loaded and it would be announced again.
void MonsterMoniter::init() {
    setAnchorPoint(engine::Vec2(0, 0));
    setVisible(false);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    for (Info* info : UnitCatalogue::getInfos())
        if (info->getGroup() == Info::kEnemy && settings->getIntegerForKey(seenKey(info).c_str(), 0) != 0) seen.push_back(info);
}

// The old notice is cleared before the arguments are checked, so a call with null names, or while
// inactive, still takes it down.
void MonsterMoniter::show(Obj* names) {
    stopActionByTag(kSlideTag);
    setVisible(false);
    for (engine::Node* icon : icons) icon->removeFromParent();
    icons.clear();
    // While inactive nothing is marked as seen, so these monsters can still be announced later.
    if (!actived || !names || !names->is(Obj::Array)) return;

    engine::UserDefault* settings = engine::UserDefault::getInstance();
    const std::string frame = SuperManager::getInstance()->getImage(kFrameImage);
    const float top = entry::ScreenHeight() - entry::scalef(kTop);
    for (int i = 0; i < names->size(); ++i) {
        Info* info = UnitCatalogue::getInfo(names->getString(i));
        // Since seen grows inside the loop, a name listed twice in one wave gets a single icon.
        if (!info || info->getGroup() != Info::kEnemy || std::find(seen.begin(), seen.end(), info) != seen.end()) continue;
        settings->setIntegerForKey(seenKey(info).c_str(), 1);
        seen.push_back(info);
        SmSprite* holder = SmSprite::create(frame);
        const engine::Size fs = holder->getContentSize();
        SmSprite* icon = SmSprite::create(info->getKey() + "_icon.png");
        icon->setPosition(engine::Vec2(fs.width / 2, fs.height / 2));
        holder->addChild(icon);
        holder->setAnchorPoint(engine::Vec2(0, 0.5f));
        // Rows count the icons made, not i: if only names 0 and 2 are new, they take rows 0 and 1
        // without a gap.
        holder->setPosition(engine::Vec2(entry::scalef(10), top - entry::scalef(kPitch) * float(icons.size())));
        addChild(holder);
        icons.push_back(holder);
    }
    if (icons.empty()) return;
    // Slide in from the left edge, stay, then leave the same way.
    const float width = entry::scalef(200);
    setVisible(true);
    setPositionX(-width);
    auto* run = engine::Sequence::create({engine::EaseOut::create(engine::MoveTo::create(kSlide, engine::Vec2(0, getPositionY())), 2),
                                          engine::DelayTime::create(kStay),
                                          engine::CallFunc::create([this] { hide(); })});
    // Tagged so that a new show() can cancel the pending hide(), which would otherwise cut the
    // next notice short.
    run->setTag(kSlideTag);
    runAction(run);
}

// Leaves from wherever the group stands, even halfway in. The icons stay children until the next
// show() removes them.
void MonsterMoniter::hide() {
    stopActionByTag(kSlideTag);
    auto* leave = engine::Sequence::create({engine::MoveTo::create(kSlide, engine::Vec2(-entry::scalef(200), getPositionY())),
                                            engine::Hide::create()});
    leave->setTag(kSlideTag);
    runAction(leave);
}
