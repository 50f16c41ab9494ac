// Store purchases and paid replies as every screen handles them: the host's completed
// purchase reported to the server (and kept until a final answer), and the balances, cards,
// research and skills the replies bring.
#include "screens/GameScreen.h"

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/GameScreenParts.h"
#include "screens/GameScreenPurchases.h"
#include "screens/LoadingLayer.h"
#include "screens/TutorialLayer.h"
#include "ui/SmSprite.h"

using namespace gamescreen;

// Turns the host's purchase report into a server request. The report stays on disk until
// applyPurchase sees a final answer, so a reply that never comes does not lose it.
int GameScreen::onPurchaseCompleted(SmEvent* event) {
    Obj paid = parseObject(event->getText());
    // The store's own refusal (cancelled by the player, or failed): nothing was paid.
    if (const int storeEc = paid.getInt("ec", 0); storeEc != 0) {
        LoadingLayer::getInstance()->hide(false);
        showHint(storeEc == 2 ? "Purchase cancelled" : "The purchase failed, nothing was charged");
        // This return comes before keep, so a refused purchase leaves nothing on disk to send
        // again.
        return 1;
    }
    const std::string orderId = paid.getString("orderId", "");
    const std::string name = paid.getString("name", "");
    const int type = paid.getInt("type", 0);
    // Type 6 goes out as request 10 and type 2 as request 8. Anything else, a missing type
    // included, becomes 28, which is also the code resendAll falls back on.
    const int request = type == 6 ? kIapNewPack : type == 2 ? kIapGem : kIapOther;
    engine::RefPtr<Obj> params = engine::RefPtr<Obj>::adopt(new Obj());
    params->add("platform", manager->platform);
    params->add("dtId", entry::getNativeData(entry::kNativeDtId));
    params->add("packageId", paid.getString("packageId", ""));
    params->add("receipt", paid.getString("receipt", ""));
    params->add("signature", paid.getString("signature", ""));
    Obj* data = Obj::create(Obj::Map);
    data->add("name", name);
    data->add("orderId", orderId);
    params->add("data", data);
    // Kept before it is sent: if the app quits or the socket drops in between, the report is
    // already on disk. It also stores the parameters before sendData adds this login's session. An
    // empty order id is not kept, so such a report goes out only this once.
    GameScreenPurchases::keep(orderId, request, params.get());
    sendData(request, params.get());
    logNamed("Iap-paid-%s", name);
    return 1;
}

// A store order is finished at the host only when the server's answer settles it; until
// then the report stays on disk and is sent again after the next login.
void GameScreen::applyPurchase(int ec, int code, Obj* reply) {
    const std::string orderId = reply->getString("orderId", "");
    // The order is settled by ec 0, 400 or 409, so a final refusal is finished and forgotten as
    // well. A transport failure (-1) leaves it on disk. This must stay above the ec check below,
    // which returns on every refusal.
    if (!orderId.empty() && GameScreenPurchases::isFinal(ec)) {
        // The host is told first. If the app quits before forget, the report is still kept and is
        // sent again.
        entry::fromCpp(entry::kHostFinishOrder, orderId);
        GameScreenPurchases::forget(orderId);
    }
    if (ec != 0) {
        notify(reply, true);
        return;
    }
    const std::string name = reply->getString("name", "");
    if (code != kClaimRank && code != kClaimRankIap) logNamed("Iap-%s", name);
    const long long addGem = reply->getInt64("addGem", 0), addGold = reply->getInt64("addGold", 0);
    if (addGem) notifyAddGem(addGem, 0);
    if (addGold) notifyAddGold(addGold, addGem ? 1.0f : 0.0f);
    Manager* economy = Manager::getInstance();
    economy->setHeroBought(reply->at("hero"), reply->at("heroCard"));
    // A balance missing from the reply reads as -1, which the setters can tell from an empty purse
    // of 0.
    const long long gem = reply->getInt64("gem", -1), gold = reply->getInt64("gold", -1);
    // Balances are the server's at once; only the shown counters animate towards them.
    economy->setGem(gem);
    economy->setGold(gold);
    if (Obj* chest = mapOrNull(reply, "chest")) {
        // openChest is given only the chest map, so the new balances are copied into it.
        chest->add("gem", gem);
        chest->add("gold", gold);
        openChest(chest);
    } else if (Obj* cards = mapOrNull(reply, "cards"); cards && !cards->empty()) {
        // The emptiness test above is required: showHeroIcon takes the first entry of the map
        // without looking.
        showHeroIcon(cards);
        manager->pushEvent(EventCode::kHeroChanged, "");
    }
    // Test purchases stay out of the analytics. A reply without the field counts as a real
    // purchase.
    if (reply->getInt("sandbox", 0) == 0) {
        Obj event;
        event.add("eventName", "fb_mobile_purchase");
        event.add("fb_currency", reply->getString("currency", ""));
        event.add("valueToSum", reply->getDouble("money", 0));
        entry::fromCpp(entry::kHostAnalytics, event.toString());
    }
}

// Applies the answer to a research paid with gold, a video or gems. The code must be 22, 23 or 24,
// because it indexes the log names: 23 - 22 = 1 gives "Upgrade-Ads".
void GameScreen::applyUpgrade(int code, Obj* reply) {
    static const char* const kLog[] = {"Upgrade", "Upgrade-Ads", "Upgrade-Gem"};
    entry::logAction(kLog[code - kUpgradeGold], 1);
    if (reply->contain("msg")) notify(reply, false);
    const std::string name = reply->getString("upgradeName", "");
    // A name the catalogue does not know has no level to compare.
    Info* info = name.empty() ? nullptr : UnitCatalogue::getInfo(name);
    // Read before setUpgrade stores the reply's objects; read afterwards, it would already be the
    // new level and no change would show.
    const int before = info ? info->getUpgradeLevel() : -1;
    Manager* economy = Manager::getInstance();
    economy->setUpgrade(reply->at("objects"));
    economy->setGold(reply->getInt64("gold", -1));
    economy->setGem(reply->getInt64("gem", -1));
    const bool changed = info && info->getUpgradeLevel() != before;
    // The event names the unit only when its level really moved; otherwise it goes out with an
    // empty name.
    manager->pushEvent(EventCode::kResearchFinished, changed ? name : "");
    // The level logged is the one before the upgrade: going from 3 to 4 ends in "-3".
    if (code == kUpgradeGold && info) entry::logAction(entry::formatString("Upgrade-%s-%d", name.c_str(), before), 1);
}

void GameScreen::applySkill(Obj* reply) {
    Manager* economy = Manager::getInstance();
    economy->setGold(reply->getInt64("gold", -1));
    economy->setGem(reply->getInt64("gem", -1));
    economy->setSkillBought(reply->at("skill"));
    manager->pushEvent(EventCode::kSkillBought, "");
    const std::string name = reply->getString("name", "");
    // The skill's name is also the animation's name, so one the catalogue does not know plays
    // nothing.
    if (!name.empty() && UnitCatalogue::getSkill(name)) {
        if (auto* anim = SkeletonLoader::getInstance()->getSkeleton("shop_skill")) {
            anim->setPosition(getContentSize().width / 2, getContentSize().height / 2);
            anim->setAnimation(0, name, false);
            // The removal runs as an action, so the node is not destroyed inside its own listener.
            anim->setCompleteListener([anim](auto*) { anim->runAction(engine::RemoveSelf::create()); });
            addChild(anim, kHeroIconDepth);
        }
        SmAudioManager::getInstance()->playSound("gold_add");
    }
    TutorialLayer::getInstance()->onAction(kTakeMeteors);
    // Ends any hold on event delivery. It stands outside the name check so that an unknown skill
    // cannot leave events waiting.
    manager->delay(0);
}

// Shows the first hero of the cards, by key, and needs at least one entry. Further cards get no
// icon.
void GameScreen::showHeroIcon(Obj* cards) {
    const std::string hero = cards->getMap().begin()->first;
    SmSprite* icon = SmSprite::create(entry::formatString("squad_ic_%s.png", hero.c_str()));
    if (!icon) return;
    icon->setPosition(getContentSize().width / 2, getContentSize().height / 2 + entry::scalef(300));
    icon->setOpacity(0);
    icon->setScale(2.5f);
    addChild(icon, kHeroIconDepth);
    // The two actions run side by side: the icon shrinks from 2.5 to 1 while it fades in, and the
    // sequence removes it after 0.25 + 2 + 0.25 = 2.5 seconds.
    icon->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f)));
    icon->runAction(engine::Sequence::create({engine::FadeIn::create(0.25f), engine::DelayTime::create(2),
                                              engine::FadeOut::create(0.25f), engine::RemoveSelf::create()}));
}

void GameScreen::resendPurchases() { GameScreenPurchases::resendAll(); }

