// Announces the achievements a battle completed, one at a time and only on the level screen.
#include "screens/AchievementDone.h"

#include "core/EntryScale.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Scheduler.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/PlayScreen.h"
#include "screens/TaskPopup.h"
#include "screens/WorldMapImages.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Runs a queue of completed achievements through a single popup. setData() fills the queue, next()
// takes an entry when nothing is showing, and show() fills the widgets and opens the popup. The
// collect button sends a request, whose reply reaches onNetworkEvent() and hides the popup; hiding
// schedules next() again, which keeps the queue moving. Entries stay queued while another screen
// is current.
constexpr int kBackground = 379, kButton = 383, kTitleText = 77, kCollectText = 20, kStarOff = 366, kStarOn = 367;
constexpr int kGoldIcon = 382, kGemIcon = 381, kCollect = 2;
constexpr int kTitleColour = 0xFFE9BA, kCaptionColour = 0xFFFFCC, kRewardColour = 0xFFEBB9;
constexpr float kPanelW = 1000, kPanelH = 800;
const Vec2 kCentre(0.5f, 0.5f), kLeft(0, 0.5f);

Vec2 at(float x, float y) { return Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

AchievementDone* AchievementDone::instance_ = nullptr;

AchievementDone* AchievementDone::getInstance() {
    if (!instance_) {
        instance_ = new AchievementDone();  // the instance's own reference
        instance_->init();
    }
    return instance_;
}

void AchievementDone::destroyInstance() {
    if (!instance_) return;
    AchievementDone* p = instance_;
    // The pointer and the hide callback are cleared before the popup leaves its parent, so the
    // removal cannot announce another entry and a next() already scheduled finds no instance.
    instance_ = nullptr;
    p->setOnHide(nullptr);
    if (p->getParent()) p->removeFromParent();
    p->release();
}

void AchievementDone::init() {
    SuperManager* m = SuperManager::getInstance();
    setCanDismiss(false);
    setCanBack(false);
    setHideBelow(true);
    setBackground(worldMapImage(kBackground), entry::scalef(kPanelW, kPanelH));
    entry::addLabelSTF(this, m->getClientString(kTitleText), "", entry::scalef(47), at(0, 320), kTitleColour, kCentre);
    auto* caption = SmLabel::createSTF(m->getClientString(kCollectText), "", entry::scalef(40));
    caption->setColor(engine::Color3B::fromRGB(kCaptionColour));
    collect = SmButton::create(worldMapImage(kButton), "", caption, Vec2(-0.5f, -0.5f), kCentre);
    entry::addNode(this, collect, at(0, -280), kCentre);
    // The id is read at the click, so this one handler serves whichever entry show() filled in
    // last. The loading layer stays up until onNetworkEvent() hides it.
    collect->setOnClick([this] {
        Obj* p = Obj::create(Obj::Map);
        p->add("achievementId", id);
        TaskPopup::send(kCollect, p);
        LoadingLayer::getInstance()->show(0, false, false);
    });
    desc = entry::addLabelSTF(this, "", "", entry::scalef(35), at(0, 205), 0xFFFFFF, kCentre);
    desc->setMaxLineWidth(entry::scalef(kPanelW - 160));
    desc->setAlignment(engine::TextHAlignment::Center);
    for (int k = 0; k < 3; ++k) {
        stars[k] = SmCheckbox::create(worldMapImage(kStarOff), worldMapImage(kStarOn), nullptr, Vec2(-0.5f, -0.5f), kCentre);
        stars[k]->setEnable(false);
        // The offsets from the middle are -130, 0 and 130.
        entry::addNode(this, stars[k], at((k - 1) * 130, -20), kCentre);
    }
    entry::addLabelSTF(this, "Reward", "", entry::scalef(35), at(-170, -140), kRewardColour, kLeft);
    award = entry::addLabelSTF(this, "", "", entry::scalef(40), at(50, -140), kRewardColour, kLeft);
    awardIcon = entry::addSprite(this, "", at(0, -145), kCentre);
}

void AchievementDone::setData(Obj* list) {
    // The old queue is dropped even when the list is null. An entry on screen stays up: next()
    // returns at once while it shows, and the new queue starts when it hides.
    queue.clear();
    for (int i = 0; list && list->is(Obj::Array) && i < list->size(); ++i)
        if (Obj* e = list->at(i); e && e->is(Obj::Map)) queue.emplace_back(e);
    // Whenever it hides, the next one is announced on the next frame.
    setOnHide([] {
        // Nothing is captured; instance_ is looked up when the call runs, because the popup may
        // have been destroyed by then.
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([] {
            if (instance_) instance_->next();
        });
    });
    next();
}

void AchievementDone::next() {
    if (queue.empty() || isShowing() || !dynamic_cast<PlayScreen*>(SmScreen::current())) return;
    // This reference keeps the entry alive after pop_front() removes the queue's own, while show()
    // reads it.
    engine::RefPtr<Obj> entry = queue.front();
    queue.pop_front();
    show(entry.get());
}

void AchievementDone::show(Obj* entry) {
    desc->setString(entry->getString("desc", ""));
    award->setString("x" + entry->getString("award", ""));
    const bool gold = entry->getInt("awardType", 0) == 1;
    awardIcon->setImage(worldMapImage(gold ? kGoldIcon : kGemIcon));
    // The step just reached shows lit with those before it.
    const int steps = entry->getInt("level", 0) + 1;
    // With level 0 steps is 1 and only the first star is lit; with level 2 all three are.
    for (int k = 0; k < 3; ++k) stars[k]->setSelected(k < steps);
    SmAudioManager::getInstance()->playSound(gold ? "gold_add" : "gem_add");
    id = entry->getInt("id", 0);
    SmPopup::show();
}

bool AchievementDone::onNetworkEvent(int ec, int code, Obj* reply) {
    // The achievement cards send the same request code, so a reply that arrives while this popup
    // is hidden is not its own.
    if (code != kCollect || !isShowing()) return false;
    LoadingLayer::getInstance()->hide(false);
    if (ec != 0) {
        if (auto* screen = dynamic_cast<GameScreen*>(SmScreen::current())) screen->notify(reply, true);
    } else if (reply->getInt("status", 0) != 0) {
        // The reply goes to the front, so the next step of this achievement is announced before
        // the others waiting.
        queue.emplace_front(reply);
    }
    // A failed collect closes the popup too; its entry is not queued again and the queue moves on.
    hide();
    return false;
}
