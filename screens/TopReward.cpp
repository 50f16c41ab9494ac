// The claim popup of ranking rewards and gifts.
#include "screens/TopReward.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "net/SIOManager.h"
#include "screens/LoadingLayer.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
// Shows one reward at a time and sends the claim for it. show creates the single popup when
// needed, stores the request code, fills in the reward and opens it; claim then sends the reward's
// id under that same code. The claiming flag links the two halves: it blocks a second claim and
// lets onNetworkEvent tell an awaited reply from others with the same code.
constexpr int kBackground = 217, kClaimImage = 218, kCloseImage = 219, kCardImage = 290;
constexpr int kGoldIcon = 497, kGemIcon = 495;
const engine::Vec2 kCentre(0.5f, 0.5f);
engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }
TopReward* g_popup = nullptr;
}  // namespace

// Unlike show, this does not create the popup, so callers must expect null, also after
// destroyInstance.
TopReward* TopReward::getInstance() { return g_popup; }

void TopReward::destroyInstance() {
    if (!g_popup) return;
    g_popup->removeFromParent();
    g_popup->release();
    g_popup = nullptr;
}

TopReward::TopReward() {
    setCanBack(false);
    setCanDismiss(false);
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size());
    title = entry::addLabelSTF(this, "", "", entry::scalef(47), at(0, 330), 0xFFE9BA, kCentre);
    message = entry::addLabelSTF(this, "", "", entry::scalef(35), at(0, 185), 0xFFFFFF, kCentre);
    message->setAlignment(engine::TextHAlignment::Center);
    message->setMaxLineWidth(entry::scalef(1000));
    addCloseButton(m->getImage(kCloseImage), at(605, 385));
    claimButton = entry::withCaption(entry::addButton(this, m->getImage(kClaimImage), at(0, -290), kCentre), "CLAIM",
                                     entry::scalef(42));
    claimButton->setOnClick([this] { claim(); });
}

// A missing reward or one that is not a map returns null and leaves an open popup as it was. The
// code is set on each call because claim sends under it and onNetworkEvent compares replies with
// it.
TopReward* TopReward::show(int code, Obj* reward) {
    if (!reward || !reward->is(Obj::Map)) return nullptr;
    if (!g_popup) g_popup = new TopReward();
    g_popup->setCode(code);
    g_popup->setData(reward);
    // The static show declared in this class hides the inherited one, so the base class has to be
    // named.
    g_popup->SmPopup::show();
    return g_popup;
}

void TopReward::setData(Obj* reward) {
    // The popup is reused, so the state of the previous reward's claim is cleared and the button
    // works again.
    claiming = false;
    claimButton->setEnable(true);
    id = reward->getString("id", "");
    title->setString(reward->getString("title", ""));
    message->setString(reward->getString("message", ""));
    // The icons and amounts all hang under this one node, so removing it clears the previous
    // reward's whole row.
    if (rewards) rewards->removeFromParent();
    rewards = engine::Node::create();
    addChild(rewards);
    SuperManager* m = SuperManager::getInstance();
    // The rewards side by side: gold, gems, then the hero's card.
    struct Shown {
        std::string icon;
        std::string text;
        bool card;
    };
    std::vector<Shown> shown;
    const long long gold = reward->getInt64("gold", 0), gem = reward->getInt64("gem", 0);
    if (gold > 0) shown.push_back({m->getImage(kGoldIcon), entry::formatMoney(gold, 10), false});
    if (gem > 0) shown.push_back({m->getImage(kGemIcon), entry::formatMoney(gem, 10), false});
    // An unknown or missing hero gives null and adds no card. A count below 1 is shown as x1.
    if (Info* hero = UnitCatalogue::getInfo(reward->getString("hero", "")))
        shown.push_back({"squad_ic_" + hero->getKey() + ".png", entry::formatString("x%d", std::max(reward->getInt("heroCount", 1), 1)), true});
    const float pitch = entry::scalef(260);
    // Centres the row on x = 0. Three rewards stand at -260, 0 and 260 design units, two at -130
    // and 130, and a single one at 0.
    float x = -pitch * float(shown.size() - 1) / 2;
    for (const Shown& s : shown) {
        // The card is added before the hero's icon so that it lies behind it.
        if (s.card) entry::addSprite(rewards, m->getImage(kCardImage), engine::Vec2(x, entry::scalef(10)), kCentre);
        entry::addSprite(rewards, s.icon, engine::Vec2(x, entry::scalef(20)), kCentre);
        entry::addLabelSTF(rewards, s.text, "", entry::scalef(38), engine::Vec2(x, entry::scalef(-100)), 0xFFFFFF, kCentre);
        x += pitch;
    }
}

void TopReward::claim() {
    if (claiming) return;  // one claim until its reply
    // Set before sending, since onNetworkEvent ignores replies that arrive while no claim is
    // pending.
    claiming = true;
    claimButton->setEnable(false);
    Obj* params = Obj::create(Obj::Map);
    params->add("giftId", id);
    LoadingLayer::getInstance()->show(0, false, false);
    sendData(getCode(), params);
}

bool TopReward::onNetworkEvent(int ec, int replyCode, Obj*) {
    if (replyCode != getCode() || !claiming) return false;
    LoadingLayer::getInstance()->hide(false);
    claiming = false;
    claimButton->setEnable(true);
    // After an error the popup stays open with its button enabled, so the player can claim again.
    if (ec == 0) hide();
    return false;  // the root screen credits the reward
}
