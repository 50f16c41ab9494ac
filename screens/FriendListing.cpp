// The friends popup: friends who play, and social friends to invite.
#include "screens/FriendListing.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "battle/units/Manager.h"
#include "net/FacebookManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "screens/FriendItem.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"

namespace {
// Shows two lists in one grid: `friends` as set from outside, and `shown`, a random part of
// `invitable`. Opening the invitations asks Facebook for friends; the answer comes back through
// `onEvent`, is rebuilt as plain entries and passes through `setData`, which draws `shown` before
// showing the tab. An invitation keeps its entries in `inviting` until its own event arrives, then
// marks them and asks the server for the reward, which `onNetworkEvent` applies. The lists share
// the same entry objects, so a mark set through one is seen in the others.
constexpr int kSheet = 6, kBackground = 59, kButtonImage = 60, kCloseImage = 62;
constexpr int kTitleText = 83, kFriendsText = 22, kInviteText = 23, kInviteAllText = 25, kInviteMessage = 26;
constexpr int kWarm = 0xFFEABB;
constexpr float kItemW = 573, kItemH = 233, kGridW = 1200, kGridH = 640;
const engine::Vec2 kCentre(0.5f, 0.5f);
engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }

// Created by the first `getInstance` and null again after `destroyInstance`, so a later call
// builds a new popup with empty lists.
FriendListing* g_popup = nullptr;

int defaultDraw(int n) {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n - 1)(generator);
}
// Returned by reference so that `setRandom` can replace the function held here.
std::function<int(int)>& randomDraw() {
    static std::function<int(int)> d = defaultDraw;
    return d;
}

// Null when the current screen is not a GameScreen, so callers test it before showing anything.
GameScreen* currentScreen() { return dynamic_cast<GameScreen*>(SuperManager::getInstance()->getScreen()); }
}  // namespace

FriendListing* FriendListing::getInstance() {
    if (!g_popup) g_popup = new FriendListing();
    return g_popup;
}

// Leaves the scene first, then gives up the reference held since `new`.
void FriendListing::destroyInstance() {
    if (!g_popup) return;
    g_popup->removeFromParent();
    g_popup->release();
    g_popup = nullptr;
}

void FriendListing::setRandom(std::function<int(int)> d) { randomDraw() = d ? std::move(d) : defaultDraw; }

FriendListing::FriendListing() { build(); }

void FriendListing::build() {
    SuperManager* m = SuperManager::getInstance();
    const std::string sheet = m->getPlist(kSheet);
    if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    setBackground(m->getImage(kBackground), engine::Size());
    addCloseButton(m->getImage(kCloseImage), at(650, 400));
    entry::addLabelSTF(this, entry::getString(kTitleText), "", entry::scalef(47), at(0, 430), 0xFFE9BA, kCentre);
    grid = SmGridView::create(this, entry::scalef(kGridW, kGridH));
    grid->setAnchorPoint(engine::Vec2(0.5f, 1));
    grid->setPosition(at(0, 355));
    grid->setPadding(entry::scalef(25), 0, entry::scalef(25), 0);
    grid->setItemPad(0, entry::scalef(20));
    grid->setClipable(true);
    addChild(grid);
    // Button order matters: 0 shows the friends, 1 opens the invitations, 2 invites everyone
    // offered and is hidden by `showTab` on the friends tab.
    const int captions[3] = {kFriendsText, kInviteText, kInviteAllText};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = entry::withCaption(SmButton::create(entry::scalef(300, 90), m->getImage(kButtonImage), "", nullptr,
                                                         engine::Vec2(-0.5f, -0.5f), kCentre),
                                        entry::getString(captions[i]), entry::scalef(36));
        buttons[i]->setAnchorPoint(kCentre);
        // Centres at -420, 0 and 420 design units from the middle.
        buttons[i]->setPosition(at(-420 + 420 * i, -405));
        addChild(buttons[i]);
    }
    buttons[0]->setOnClick([this] { showTab(FRIENDS); });
    buttons[1]->setOnClick([this] { openInvitations(); });
    buttons[2]->setOnClick([this] { inviteAll(); });
    invitedLabel = entry::addLabelSTF(this, "", "", entry::scalef(32), at(420, -335), kWarm, kCentre);
    emptyLabel = entry::addLabelSTF(this, "", "", entry::scalef(40), at(0, -325), kWarm, kCentre);
}

// Turns a raw list into owned entries. A null or non-array list gives an empty result, and
// elements that are not maps are skipped.
std::vector<engine::RefPtr<Obj>> FriendListing::entries(Obj* list) {
    std::vector<engine::RefPtr<Obj>> out;
    if (!list || !list->is(Obj::Array)) return out;
    // A friend listed twice (by social id, or by player id) is shown once.
    std::set<std::string> seen;
    for (Obj* e : list->getArray()) {
        if (!e || !e->is(Obj::Map)) continue;
        // The prefix keeps the two kinds of id apart, and "id" wins when both are present. Entries
        // with id 7, uid 7 and id 7 again get the keys "s7", "u7" and "s7", so the third is
        // dropped. An entry with neither has an empty key and is kept without a duplicate check.
        const std::string key = e->contain("id") ? "s" + e->getString("id", "") : e->contain("uid") ? "u" + e->getString("uid", "") : "";
        if (!key.empty() && !seen.insert(key).second) continue;
        out.emplace_back(e);
    }
    return out;
}

void FriendListing::setData(Obj* list, int t) {
    if (t == INVITE) {
        invitable = entries(list);
        // `showTab` reads `shown`, not `invitable`, so the draw has to come before it.
        reloadFriendList();
    } else {
        friends = entries(list);
    }
    showTab(t);
}

void FriendListing::showTab(int t) {
    // Set before the grid and labels are touched, because `list()`, and through it `getItemCount`
    // and `getItem`, chooses its list by `tab`. Values other than INVITE fall back to the friends.
    tab = t == INVITE ? INVITE : FRIENDS;
    grid->setAdapter(this);
    grid->scrollToBegin(false);
    buttons[2]->setVisible(tab == INVITE);
    invitedLabel->setVisible(tab == INVITE);
    emptyLabel->setVisible(list().empty());
    emptyLabel->setString(tab == INVITE ? "No friend to invite!" : "No friend!");
}

void FriendListing::setInvited(int current, int goal) {
    invitedLabel->setString(entry::formatString("Invited friend: %d/%d", std::max(current, 0), std::max(goal, 0)));
}

void FriendListing::reloadFriendList() {
    // Invited friends leave for good here, so later draws can't offer them again.
    invitable.erase(std::remove_if(invitable.begin(), invitable.end(),
                                   [](const engine::RefPtr<Obj>& e) { return e->getInt("invited", 0) != 0; }),
                    invitable.end());
    // Drawing from a copy leaves `invitable` whole for the next draw, while erasing each pick from
    // the copy keeps a friend from being drawn twice. With 30 invitable friends, 24 are shown and
    // 6 stay in the pool; with 10, all are shown in random order.
    std::vector<engine::RefPtr<Obj>> pool = invitable;
    shown.clear();
    while (!pool.empty() && int(shown.size()) < kOffered) {
        const int n = int(pool.size());
        // A function given to `setRandom` may return a number outside the range: with n = 10, a
        // draw of 12 becomes 9. The loop condition guarantees n is at least 1.
        const int i = std::clamp(randomDraw()(n), 0, n - 1);
        shown.push_back(pool[size_t(i)]);
        pool.erase(pool.begin() + i);
    }
    // Refreshes the grid only when it is showing this list; `showTab` does not draw again, so
    // there is no loop between the two.
    if (tab == INVITE) showTab(INVITE);
}

void FriendListing::openInvitations() {
    // Nothing to offer means a fetch, and the tab changes only when the answer reaches `onEvent`.
    // This also happens once everyone fetched has been invited. Otherwise each visit makes a new
    // draw from the friends already held.
    if (invitable.empty()) {
        LoadingLayer::getInstance()->show(0, false, false);
        FacebookManager::getInstance()->friendListing();
        return;
    }
    reloadFriendList();
    showTab(INVITE);
}

void FriendListing::invite(Obj* e) {
    if (!e || e->getInt("invited", 0) != 0 || e->getString("id", "").empty()) return;
    // Holds the entry until the invitation event, which is where it gets marked; a failed
    // invitation therefore leaves it on offer.
    inviting = {engine::RefPtr<Obj>(e)};
    FacebookManager::getInstance()->inviteFriends({e->getString("id", "")}, "Brennvale", "Play with me!");
}

void FriendListing::inviteAll() {
    inviting.clear();
    std::vector<std::string> ids;
    // Covers the friends on offer, not the whole of `invitable`. `inviting` and `ids` are filled
    // together so that the entries marked later are those whose ids were sent.
    for (const auto& e : shown)
        if (e->getInt("invited", 0) == 0 && !e->getString("id", "").empty()) {
            inviting.push_back(e);
            ids.push_back(e->getString("id", ""));
        }
    if (!ids.empty()) FacebookManager::getInstance()->inviteFriends(ids, "Brennvale", entry::getString(kInviteMessage));
}

bool FriendListing::onEvent(SmEvent* event) {
    if (event->getCode() == EventCode::kFacebookFriends) {
        // Closes the layer opened by `openInvitations`, before the result is looked at, so that a
        // failure doesn't leave it up.
        LoadingLayer::getInstance()->hide(false);
        if (event->getFlag() != 0) {
            if (GameScreen* s = currentScreen()) s->showHint("Couldn't connect to facebook!");
            return true;
        }
        Obj reply;
        const std::string& text = event->getText();
        Obj* list = Obj::create(Obj::Array);
        // Text that can't be parsed leaves `list` empty, and the tab then shows "No friend to
        // invite!".
        if (reply.loadFrom(text.data(), int(text.size())) && reply.is(Obj::Map)) {
            Obj* data = reply.at("data");
            for (const engine::RefPtr<Obj>& f : entries(data)) {
                const std::string id = f->getString("id", "");
                if (id.empty()) continue;
                Obj* e = Obj::create(Obj::Map);
                e->add("name", f->getString("name", ""));
                e->add("id", id);
                Obj* picture = f->at("picture");
                // The address sits two maps deep, in picture.data.url. Each level is checked, and
                // a friend without one gets an empty avatar.
                Obj* pictureData = picture && picture->is(Obj::Map) ? picture->at("data") : nullptr;
                e->add("avatar", pictureData && pictureData->is(Obj::Map) ? pictureData->getString("url", "") : "");
                list->add(e);
            }
        }
        setData(list, INVITE);
        return true;
    }
    if (event->getCode() == EventCode::kFacebookInvite) {
        // An empty `inviting` also means this event has been handled already, so a repeat doesn't
        // ask for a second reward.
        if (event->getFlag() != 0 || inviting.empty()) return true;  // a failed invitation changes nothing
        Obj* params = Obj::create(Obj::Map);
        Obj* sent = Obj::create(Obj::Array);
        for (const auto& e : inviting) {
            // The mark goes on the shared entry, which is how `reloadFriendList` below finds it in
            // `invitable` and removes it.
            e->add("invited", 1);
            sent->add(e->getString("avatar", ""));
        }
        inviting.clear();
        params->add("friends", sent);
        LoadingLayer::getInstance()->show(0, false, false);
        sendData(kInviteReward, params);
        entry::logAction("InviteFriend", 1);
        reloadFriendList();
        showTab(INVITE);
        return true;
    }
    return false;
}

// Takes only the reward reply and returns false for other codes. On an error the balances and the
// invitation count stay as they were.
bool FriendListing::onNetworkEvent(int ec, int code, Obj* reply) {
    if (code != kInviteReward) return false;
    LoadingLayer::getInstance()->hide(false);
    GameScreen* screen = currentScreen();
    if (ec != 0 || !reply) {
        if (screen) screen->notify(reply, true);
        return true;
    }
    Manager* economy = Manager::getInstance();
    if (reply->contain("gold")) {
        // The reply carries the new total, which replaces the balance; "addGold" is only the
        // amount announced on the screen. The gems work the same way.
        economy->setGold(reply->getInt64("gold", economy->getGold()));
        if (screen) screen->notifyAddGold(reply->getInt64("addGold", 0), 0);
    }
    if (reply->contain("gem")) {
        economy->setGem(reply->getInt64("gem", economy->getGem()));
        if (screen) screen->notifyAddGem(reply->getInt64("addGem", 0), 0);
    }
    setInvited(reply->getInt("current", 0), reply->getInt("goal", 0));
    if (screen) screen->showHint(reply->getString("msg", "Invited successfully!"));
    return true;
}

engine::Node* FriendListing::getItem(int index, engine::Node* reuse) {
    const auto& l = list();
    if (index < 0 || index >= int(l.size())) return nullptr;
    // A missing row or one of another class gives null here, and a new row is made.
    auto* item = dynamic_cast<FriendItem*>(reuse);
    if (!item) item = FriendItem::create(entry::scalef(kItemW, kItemH));
    Obj* e = l[size_t(index)].get();
    item->format(e, tab);
    // Set on every call, since a reused row still holds the callback of its former entry. It
    // captures the entry and not the index: a new draw may put another friend at that index, and
    // the reference keeps the entry alive until the callback is replaced.
    item->getClick()->setOnClick([this, keep = engine::RefPtr<Obj>(e)] { invite(keep.get()); });
    return item;
}

int FriendListing::getItemCount() { return int(list().size()); }
float FriendListing::getItemSize() { return entry::scalef(kItemW); }
float FriendListing::getGroupSize() { return entry::scalef(kItemH); }
