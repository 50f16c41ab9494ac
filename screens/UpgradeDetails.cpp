// The research of one building.
#include "screens/UpgradeDetails.h"

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/Research.h"
#include "screens/TutorialFlow.h"
#include "screens/TutorialLayer.h"
#include "screens/UpgradeView.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"

using engine::Vec2;

namespace {
// Shows a building's research steps as rows and turns their buttons into server requests. show
// rebuilds the rows when the building or its step count changes, and refresh recomputes their
// state from the building. send marks a request pending, which blocks further starts and finishes;
// its reply clears the mark but leaves the redraw to the next update. While a research runs,
// update also moves the countdown and reports its end.
constexpr int kBackground = 178, kCloseImage = 219;
constexpr int kVideoResearch = 0;  // the root screen's video reward: research speed-up
constexpr int kResearchVideo = 23;
constexpr float kRowHeight = 120;
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

UpgradeDetails* UpgradeDetails::instance_ = nullptr;

UpgradeDetails* UpgradeDetails::getInstance() {
    if (!instance_) {
        instance_ = new UpgradeDetails();
        instance_->build();
    }
    return instance_;
}

void UpgradeDetails::destroyInstance() {
    if (!instance_) return;
    UpgradeDetails* p = instance_;
    instance_ = nullptr;
    // Taken off the screen before the singleton's own reference is released.
    if (SmScreen* s = SmScreen::current()) s->removePopup(p);
    p->release();
}

void UpgradeDetails::build() {
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size(entry::scalef(1400), entry::scalef(900)));
    closeButton = addCloseButton(m->getImage(kCloseImage), Vec2(entry::scalef(650), entry::scalef(400)));
    title = entry::addLabelSTF(this, "", "", entry::scalef(50), Vec2(0, entry::scalef(370)), 0xFFE9BA, kCentre);
    scheduleUpdate();
}

void UpgradeDetails::clearRows() {
    // rows holds plain pointers to children, so it has to be emptied together with their removal.
    for (UpgradeView* r : rows) r->removeFromParent();
    rows.clear();
}

void UpgradeDetails::show(Info* b) {
    if (!b) return;
    // A request still covered by the loading layer is on its way; otherwise its reply came while
    // the popup was away and nothing is pending any more.
    if (!LoadingLayer::getInstance()->isShowing()) pending = 0;
    // The rows are reused when the same building is shown again with as many steps; refresh then
    // brings them up to date. A building without a step list has no rows.
    if (b != building || rows.size() != static_cast<size_t>(b->steps ? b->steps->size() : 0)) {
        clearRows();
        building = b;
        title->setString(b->getName());
        const int n = b->steps ? b->steps->size() : 0;
        // Centres the column on the popup: four rows give 120 * 3 / 2 = 180, so they stand at 180,
        // 60, -60 and -180 before scaling.
        const float top = entry::scalef(kRowHeight) * (n - 1) / 2;
        for (int i = 0; i < n; ++i) {
            UpgradeView* row = UpgradeView::create(i, b->steps->at(i), [this](int index, UpgradeView::Action a) {
                if (a == UpgradeView::Action::Start) start(index);
                if (a == UpgradeView::Action::Finish) finishNow();
                if (a == UpgradeView::Action::Video) watchVideo();
            });
            row->setAnchorPoint(kCentre);
            row->setPosition(Vec2(0, top - entry::scalef(kRowHeight) * i));
            addChild(row);
            rows.push_back(row);
        }
    }
    // Has to come before the row states are read below for the tutorial.
    refresh();
    SmPopup::show();
    const int u = b->getUpgradeLevel();
    // The upgrade level is also the index of the next step, so it equals the row count once
    // everything is researched.
    if (u >= 0 && u < int(rows.size()) && rows[u]->getState() == Research::State::Available)
        TutorialFlow::researchShown(rows[u]->getButton());
}

void UpgradeDetails::refresh() {
    needRefresh = false;
    if (!building) return;
    const int u = building->getUpgradeLevel();
    const int64_t left = Research::remaining(building);
    shownLeft = left;
    bool playSound = false;
    running = false;
    for (UpgradeView* row : rows) {
        const int i = row->getIndex();
        Obj* step = Research::stepAt(building, i);
        const long long time = step ? step->getInt64("time", 0) : 0;
        // Only the row at the current level gets the remaining time, the others get 0. A missing
        // step counts as zero gold, gems and time.
        Research::Row r = Research::rowState(u, i, i == u ? left : 0, step ? step->getInt64("gold", 0) : 0,
                                             step ? step->getInt64("gem", 0) : 0, time);
        // insert reports true only the first time a completed row is met, so later redraws stay
        // silent. Several new ones in one pass still play a single sound, and steps already
        // complete when a building is first opened count as new.
        if (r.state == Research::State::Completed && seenDone.insert({building->getName(), i}).second) playSound = true;
        if (r.state == Research::State::Running) running = true;
        row->setRow(r, left, time);
    }
    // Applied after the rows are set, so rows just built during a request are switched off as
    // well.
    setBusy(pending != 0);
    if (playSound) SmAudioManager::getInstance()->playSound("upgrade");
}

void UpgradeDetails::setBusy(bool busy) {
    for (UpgradeView* row : rows) row->setBusy(busy);
}

// Callers check that a building is set and nothing is pending. The mark and the loading layer come
// before the sending, so a reply handled inside that call would already find them.
void UpgradeDetails::send(int code) {
    Obj* p = new Obj();
    p->add("name", building->getName());
    pending = code;
    setBusy(true);
    LoadingLayer::getInstance()->show(0, false, false);
    Research::send(code, p);
    p->release();
}

void UpgradeDetails::start(int index) {
    // Comes before the checks, so the tutorial step ends even when the start is refused, for
    // example for lack of gold.
    TutorialLayer::getInstance()->onAction(TutorialLayer::START_RESEARCH);
    if (pending || !building) return;
    const int u = building->getUpgradeLevel();
    // Steps go strictly in order: at level 2 only the row with index 2 can start, and only while
    // no research is running.
    if (index != u || Research::isRunning(building)) return;
    Obj* step = Research::stepAt(building, u);
    if (!step || u >= building->steps->size()) return;
    if (Manager::getInstance()->getGold() < step->getInt64("gold", 0)) {
        GameScreen::showHintOnCurrent("Not enough gold!");
        return;
    }
    send(Research::kStartResearch);
}

void UpgradeDetails::finishNow() {
    if (pending || !building) return;
    const int price = Research::finishPrice(building);
    // No price means nothing is left to finish, so the rows are redrawn instead.
    if (price <= 0) {
        refresh();
        return;
    }
    if (Manager::getInstance()->getGem() < price) {
        GameScreen::showHintOnCurrent("Not enough gems!");
        return;
    }
    // Asked first, though the button alone would do: gems are bought with money, one tap spends
    // them for good, and the price falls every second, so the player agrees to the figure of
    // that moment rather than to whatever the row showed when the finger moved.
    Info* b = building;
    // The answer captures the building, not this: the popup may be destroyed while the question is
    // open, so instance_ is read again and may be null.
    ConfirmPopup::create()->showConfirm(entry::formatString("Finish the research now for %d gems?", price), [b] {
        // The popup may have moved on, or a request gone out, while the question was open.
        UpgradeDetails* self = instance_;
        if (!self || self->pending || self->building != b || Research::finishPrice(b) <= 0) return;
        self->send(Research::kFinishResearch);
    });
}

void UpgradeDetails::watchVideo() {
    if (pending || !Research::isRunning(building)) return;
    // pending stays 0, as this popup sends nothing itself; the video's reply is recognised by its
    // code in onNetworkEvent and leads to a redraw.
    GameScreen::requestVideoReward(kVideoResearch, building->getName());
}

bool UpgradeDetails::onNetworkEvent(int ec, int code, Obj* reply) {
    if (code != Research::kStartResearch && code != Research::kFinishResearch && code != kResearchVideo) return false;
    // Success or failure, the request is over; the root screen applies the reply after us.
    if (code == pending) pending = 0;
    setBusy(pending != 0);
    needRefresh = true;
    return false;
}

bool UpgradeDetails::onEvent(SmEvent* event) {
    if (event->getCode() == EventCode::kResearchFinished) needRefresh = true;
    return false;
}

void UpgradeDetails::update(float) {
    if (!isShowing() || !building) return;
    // Comes before the running check because refresh recomputes that flag. A redraw asked for
    // while the popup is hidden waits until it shows.
    if (needRefresh) refresh();
    if (!running) return;
    const int64_t left = Research::remaining(building);
    if (left <= 0) {
        // Cleared before the event goes out so that one countdown posts it once; the refresh below
        // sets it again only if a row is still running.
        running = false;
        GameManager::getInstance()->pushEvent(EventCode::kResearchFinished, "");
        refresh();
        return;
    }
    // The countdown and the price change with whole seconds only.
    if (left == shownLeft) return;
    shownLeft = left;
    Obj* step = Research::currentStep(building);
    const long long time = step ? step->getInt64("time", 0) : 0;
    for (UpgradeView* row : rows)
        if (row->getState() == Research::State::Running) row->setCountdown(left, time, Research::finishPrice(building));
}
