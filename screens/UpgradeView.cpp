// One row of the research popup.
#include "screens/UpgradeView.h"

#include <algorithm>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/scene/LayerColor.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

using engine::Vec2;

namespace {
// Builds a research row's widgets once and afterwards changes only their text, visibility and
// size. setRow takes a whole new state and passes a running one on to setCountdown, which can then
// be called alone for the parts that change with time. The press handlers read the stored row at
// the moment of the press, so they need no rebinding, and they report an action to the owner's
// callback without changing the row themselves.
constexpr int kButtonImage = 181;
constexpr float kBarFull = 340, kBarMin = 10, kBarHeight = 53;
const Vec2 kCentre(0.5f, 0.5f), kLeftMiddle(0, 0.5f), kRightMiddle(1, 0.5f);

SmButton* captioned(engine::Node* parent, const std::string& image, const std::string& text, float size, const Vec2& at,
                    const engine::Size& box = engine::Size()) {
    SmButton* b = box.width > 0 ? entry::addButton(parent, image, box, at, kCentre) : entry::addButton(parent, image, at, kCentre);
    return entry::withCaption(b, text, size);
}
}  // namespace

UpgradeView* UpgradeView::create(int index, Obj* step, Press press) {
    auto* v = new UpgradeView();
    v->index = index;
    v->press = std::move(press);
    v->build(step);
    // The reference from new goes to the autorelease pool, so the caller has to add the row to a
    // parent or retain it before the pool drains.
    v->autorelease();
    return v;
}

void UpgradeView::build(Obj* step) {
    SuperManager* m = SuperManager::getInstance();
    auto s = [](float v) { return entry::scalef(v); };
    setContentSize(engine::Size(s(1340), s(110)));
    std::string text = step ? step->getString("desc", step->getString("name", "")) : "";
    if (text.empty()) text = entry::formatString("Level %d", index + 1);
    desc = entry::addLabelSTF(this, text, "", s(36), Vec2(s(20), s(55)), 0xF5E0A7, kLeftMiddle);
    bar = engine::LayerColor::create(engine::Color4B(80, 200, 80, 255), 0, s(kBarHeight));
    bar->setPosition(Vec2(s(400), s(28)));
    addChild(bar);
    time = entry::addLabelSTF(this, "", "", s(34), Vec2(s(570), s(55)), 0xFFFFFF, kCentre);
    price = entry::addLabelSTF(this, "", "", s(36), Vec2(s(1030), s(55)), 0xFFE9BA, kRightMiddle);
    button = captioned(this, m->getImage(kButtonImage), "UPGRADE", s(36), Vec2(s(1190), s(55)));
    button->setOnClick([this] {
        if (!press) return;
        if (row.state == Research::State::Available) press(index, Action::Start);
        if (row.state == Research::State::Running) press(index, Action::Finish);
    });
    // Read once here; setRow offers the video only when this is above 0. The caption divides whole
    // numbers, so 1800 reads "-30 Mins" and 90 reads "-1 Mins".
    ads = step ? step->getInt("ads", 0) : 0;
    video = captioned(this, m->getImage(kButtonImage), entry::formatString("-%d Mins", ads / 60), s(30), Vec2(s(835), s(55)),
                      engine::Size(s(160), s(80)));
    video->setOnClick([this] {
        if (press && row.state == Research::State::Running) press(index, Action::Video);
    });
    video->setVisible(false);
}

float UpgradeView::barWidth(int64_t left, long long t) {
    if (t <= 0) return 0;
    // A negative left counts as 0, and the result is held between 10 and 340, so an overdue row
    // still shows a stub. With t 3600, left 1800 gives 170, while left 60 gives 5.67 and is raised
    // to 10.
    double w = static_cast<double>(std::max<int64_t>(left, 0)) * kBarFull / static_cast<double>(t);
    return static_cast<float>(std::max(std::min(w, static_cast<double>(kBarFull)), static_cast<double>(kBarMin)));
}

void UpgradeView::setRow(const Research::Row& r, int64_t left, long long t) {
    // Stored first, because setBusy below reads row.enabled and setCountdown writes into row.
    row = r;
    const bool running = r.state == Research::State::Running;
    bar->setVisible(running);
    time->setVisible(running);
    price->setString(r.label);
    button->setVisible(r.state != Research::State::Completed);
    button->setText(running ? "Finish now" : "UPGRADE");
    video->setVisible(running && ads > 0);
    // Reapplies the flag kept from earlier, so a redraw during a request does not switch the
    // button back on.
    setBusy(busy);
    if (running) setCountdown(left, t, static_cast<int>(r.price));
}

void UpgradeView::setCountdown(int64_t left, long long t, int gems) {
    row.price = gems;
    row.label = entry::formatString("x%d", gems);
    price->setString(row.label);
    time->setString(Research::formatTime(left));
    bar->setContentSize(engine::Size(entry::scalef(barWidth(left, t)), entry::scalef(kBarHeight)));
}

void UpgradeView::setBusy(bool b) {
    busy = b;
    button->setState(row.enabled && !busy);
}

std::string UpgradeView::getPriceText() const { return price->getString(); }
std::string UpgradeView::getButtonText() const { return button->getText(); }
// A hidden label keeps its last text, so visibility decides whether there is a time to report;
// getBarWidth does the same.
std::string UpgradeView::getTimeText() const { return time->isVisible() ? time->getString() : ""; }
float UpgradeView::getBarWidth() const { return bar->isVisible() ? bar->getContentSize().width : 0; }
bool UpgradeView::isButtonEnabled() const { return button->isVisible() && button->isEnable(); }
