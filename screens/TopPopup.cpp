// The leaderboards popup.
#include "screens/TopPopup.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "net/SIOManager.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "screens/GameCounter.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/TopItem.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"

namespace {
// Shows four server lists as tabs of one popup. Choosing a tab only sends its request; the reply
// comes back through onNetworkEvent, and setData then switches the tab, keeps the list and builds
// a new grid, which pulls its rows from this object through the adapter methods. The popup's code
// says which tab is current and so decides the row type, the padding and what a finished countdown
// requests again. It therefore has to be set before the grid asks for rows.
constexpr int kSheet = 25, kBackground = 361, kCloseImage = 119, kUnchecked = 125, kChecked = 121, kTitleText = 6;
constexpr float kGridW = 1450, kGridH = 790, kRowW = 1413, kRowH = 194, kOwnRowH = 100;
const char* const kTabNames[4] = {"Season", "Season Reward", "Event Rank", "Event Reward"};
const engine::Vec2 kCentre(0.5f, 0.5f);
engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }
TopPopup* g_popup = nullptr;

// Null when the current screen is not a GameScreen, so callers test the result before using it.
GameScreen* currentScreen() { return dynamic_cast<GameScreen*>(SuperManager::getInstance()->getScreen()); }
}  // namespace

constexpr int TopPopup::kCodes[4];

TopPopup* TopPopup::getInstance() {
    if (!g_popup) g_popup = new TopPopup();
    return g_popup;
}

// The popup may still be attached to a parent, so it is detached before the reference held since
// getInstance is given up. Clearing the pointer lets a later getInstance build a new one.
void TopPopup::destroyInstance() {
    if (!g_popup) return;
    g_popup->removeFromParent();
    g_popup->release();
    g_popup = nullptr;
}

TopPopup::TopPopup() {
    setCode(kCodes[0]);
    build();
}

TopPopup::~TopPopup() {
    if (data) data->release();
}

// Gives the tab's index, or -1 for a code that is no tab's. request and onNetworkEvent use it as
// the test of whether a code belongs here.
int TopPopup::tabOf(int c) {
    for (int i = 0; i < 4; ++i)
        if (kCodes[i] == c) return i;
    return -1;
}

void TopPopup::build() {
    SuperManager* m = SuperManager::getInstance();
    const std::string sheet = m->getPlist(kSheet);
    if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    setBackground(m->getImage(kBackground), entry::scalef(1560, 1064));
    addCloseButton(m->getImage(kCloseImage), at(720, 410));
    entry::addLabelSTF(this, entry::getString(kTitleText), "", entry::scalef(47), at(0, 475), 0xFFE9BA, kCentre);
    addSnow2(this, at(0, 475), 0);
    for (int i = 0; i < 4; ++i) {
        tabs[i] = SmCheckbox::create(m->getImage(kUnchecked), m->getImage(kChecked), kTabNames[i], "", entry::scalef(38), 0xFFFFFF,
                                     engine::Vec2(-0.5f, -0.5f), kCentre);
        tabs[i]->setAnchorPoint(kCentre);
        // Centres the four tabs around x = 0: the indexes 0 to 3 give -525, -175, 175 and 525
        // design units.
        tabs[i]->setPosition(at((float(i) - 1.5f) * 350, 312));
        const int c = kCodes[i];
        tabs[i]->setOnClick([this, c] { request(c); });
        addChild(tabs[i]);
    }
    title = entry::addLabelSTF(this, "", "", entry::scalef(40), at(-700, 400), 0xFFFFFF, engine::Vec2(0, 0.5f));
    // The status ends at 320 and the time starts at 340, so the gap between them stays 20 design
    // units however long either text is.
    status = entry::addLabelSTF(this, "", "", entry::scalef(34), at(320, 400), 0xFFE9BA, engine::Vec2(1, 0.5f));
    time = entry::addLabelSTF(this, "00:00:00", "", entry::scalef(34), at(340, 400), 0xFFFFFF, engine::Vec2(0, 0.5f));
    counter = GameCounter::create([this](int seconds, int) { onSecond(seconds); });
    addChild(counter);
}

void TopPopup::request(int c) {
    if (tabOf(c) < 0) return;
    LoadingLayer::getInstance()->show(0, false, false);
    sendData(c, nullptr);
}

bool TopPopup::onNetworkEvent(int ec, int c, Obj* reply) {
    if (tabOf(c) < 0) return false;
    // Hidden before the error checks, so a failed or empty reply does not leave the loading layer
    // up. Both of those cases return without touching the list already shown.
    LoadingLayer::getInstance()->hide(false);
    GameScreen* screen = currentScreen();
    if (ec != 0) {
        if (screen) screen->notify(reply, true);
        return true;
    }
    if (!reply || !reply->is(Obj::Map) || reply->empty()) {
        if (screen) screen->showHint("Data is empty!");
        return true;
    }
    setData(c, reply);
    if (!isShowing()) show();
    return true;
}

void TopPopup::setData(int c, Obj* reply) {
    setCode(c);
    for (int i = 0; i < 4; ++i) tabs[i]->setSelected(kCodes[i] == c);
    title->setString(reply->getString("name", ""));
    const char* what = c == 31 ? "Seasion" : "Event";
    const int state = reply->getInt("status", 1);
    // 0 is a period still to come and 2 a running one; any other value, including the default 1,
    // reads as ended.
    const char* format = state == 0 ? "%s starts in:" : state == 2 ? "%s ends in:" : "%s ended:";
    status->setString(entry::formatString(format, what));
    time->setString("00:00:00");
    counter->stop();

    Obj* list = reply->at("data");
    if (list && !list->is(Obj::Array)) list = nullptr;
    // The list belongs to the reply, so it is retained to outlive it. Retaining the new list
    // before releasing the old one matters when both are the same object, which could otherwise be
    // destroyed in between.
    if (list) list->retain();
    if (data) data->release();
    data = list;

    // A new grid for each reply drops the rows of the previous tab. The previous own row was a
    // child of the old grid's content, so its pointer is cleared below as well.
    if (grid) grid->removeFromParent();
    grid = SmGridView::create(this, entry::scalef(kGridW, kGridH));
    grid->setAnchorPoint(kCentre);
    grid->setPosition(at(0, -95));
    // The rankings' 110 units leave room for the own row: 100 high and centred 55 below the
    // content's top, it covers 5 to 105.
    grid->setPadding(entry::scalef(isRanking() ? 110 : 25), 0, entry::scalef(25), 0);
    grid->setItemPad(0, entry::scalef(5));
    grid->setClipable(true);
    addChild(grid);
    own = nullptr;
    if (isRanking()) {
        // The player's own row heads the list: its entry from the list, else its name alone.
        // A slim row, so that it fits the list's top padding.
        const engine::Size ownSize = entry::scalef(kRowW, kOwnRowH);
        own = c == 35 ? TopItem3::create(ownSize) : TopItem::create(ownSize);
        Obj* mine = nullptr;
        int place = 3;  // the plain badge when the player is not listed
        const long long uid = SuperManager::getInstance()->getUID();
        for (int i = 0; list && i < list->size() && !mine; ++i)
            if (list->at(i) && list->at(i)->is(Obj::Map) && list->at(i)->getInt64("uid", 0) == uid) mine = list->at(i), place = i;
        Obj* self = mine;
        if (!self) {
            self = Obj::create(Obj::Map);
            self->add("uid", uid);
            // format prefers an entry's rank over its index, so without this dash an unlisted
            // player would appear as number 4, from place 3.
            self->add("rank", "-");
        }
        own->format(self, place);
        grid->prepareRefresh();  // the content's length, which places the row
        SmTouchGroup* content = grid->getContent();
        own->setPosition(engine::Vec2(grid->getContentSize().width / 2, content->getContentSize().height - entry::scalef(55)));
        content->addChild(own, 5);
    }
    const long long remain = reply->getInt64("remainTime", 0);
    // The reply counts in seconds and the counter starts from milliseconds. With nothing remaining
    // it stays stopped at 00:00:00, so an ended period does not keep requesting itself.
    if (remain > 0) counter->start(remain * 1000);
}

void TopPopup::onSecond(int seconds) {
    // Hours are not carried into days: 90061 seconds show as 25:01:01.
    const int h = seconds / 3600, mnt = seconds / 60 % 60, s = seconds % 60;
    time->setString(entry::formatString2("%02d:%02d:%02d", h, mnt, s));
    // The period turned: the tab again, but only for a player who is looking at it.
    if (seconds <= 0) {
        counter->stop();
        if (isShowing()) request(getCode());
    }
}

void TopPopup::onHide() {
    counter->stop();
    SmPopup::onHide();
}

// The own row is added straight to the grid's content and is not counted here.
int TopPopup::getRowCount() const { return data ? data->size() : 0; }

engine::Node* TopPopup::getItem(int index, engine::Node* reuse) {
    Obj* entry = data ? data->at(index) : nullptr;
    if (!entry || !entry->is(Obj::Map)) return nullptr;
    const engine::Size size = entry::scalef(kRowW, kRowH);
    const int code = getCode();
    if (code == 32 || code == 36) {
        auto* row = dynamic_cast<TopItem2*>(reuse);
        if (!row) row = TopItem2::create(size);
        row->format(entry, index);
        return row;
    }
    TopItem* row = dynamic_cast<TopItem*>(reuse);
    // A TopItem3 also passes the cast to TopItem, so the exact kind is compared too. On tab 31 a
    // reused TopItem3 makes the sides false and true, and a plain TopItem is created instead.
    if (!row || (code == 35) != (dynamic_cast<TopItem3*>(row) != nullptr))
        row = code == 35 ? TopItem3::create(size) : TopItem::create(size);
    row->format(entry, index);
    return row;
}

// These two must match the size getItem gives its rows: width here, height in getGroupSize.
float TopPopup::getItemSize() { return entry::scalef(kRowW); }
float TopPopup::getGroupSize() { return entry::scalef(kRowH); }
