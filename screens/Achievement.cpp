// The achievement tab.
#include "screens/Achievement.h"

#include <algorithm>

#include "core/EntryScale.h"
#include "screens/AchievementItem.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "ui/SmScreen.h"

namespace {
// Shows achievements as a grid that is its own adapter: the view asks getItem() for cards, which
// are filled from the achievements list. setData() and a successful collect reply both change that
// list and then go through resort(), which orders it and reloads the view; only setData() also
// scrolls back to the start.
constexpr int kCollect = 2;
}

Achievement* Achievement::create(const engine::Size& size) {
    auto* a = new Achievement();
    a->autorelease();
    a->SmScrollView::init();
    a->setAdapter(a);
    a->setContentSize(size);
    a->setHorizontal(true);
    a->setClipable(true);
    a->cardSize = entry::scalef(kCardW, kCardH);
    a->setItemPad(0, entry::scalef(20));
    a->setPadding(entry::scalef(45), 0, entry::scalef(30), 0);
    return a;
}

// The adapter is this same object, so the link is cut while its adapter half still exists.
Achievement::~Achievement() { setAdapter(nullptr); }

float Achievement::getItemSize() { return cardSize.height; }
float Achievement::getGroupSize() { return cardSize.width; }

engine::Node* Achievement::getItem(int index, engine::Node* reuse) {
    if (index < 0 || index >= int(achievements.size())) return nullptr;
    auto* item = dynamic_cast<AchievementItem*>(reuse);
    if (!item) {
        item = new AchievementItem();
        item->autorelease();
        item->init(cardSize);
    }
    item->format(achievements[index].get());
    return item;
}

void Achievement::setData(Obj* reply) {
    Obj* list = reply ? reply->at("achievements") : nullptr;
    if (list && list->is(Obj::Array)) {
        achievements.clear();
        for (int i = 0; i < list->size(); ++i)
            if (Obj* e = list->at(i); e && e->is(Obj::Map)) achievements.emplace_back(e);
    }
    resort();
    scrollToBegin(false);
}

void Achievement::resort() {
    // Only status 1 moves forward: statuses 0, 1, 2, 1 become 1, 1, 0, 2, with equal ones in their
    // old order.
    std::stable_partition(achievements.begin(), achievements.end(),
                          [](const engine::RefPtr<Obj>& e) { return e->getInt("status", 0) == 1; });
    setState(SmScrollView::Reload);
}

bool Achievement::onNetworkEvent(int ec, int code, Obj* reply) {
    if (code != kCollect) return false;
    LoadingLayer::getInstance()->hide(false);
    if (ec != 0) {
        if (auto* screen = dynamic_cast<GameScreen*>(SmScreen::current())) screen->notify(reply, true);
        return false;
    }
    const int id = reply->getInt("id", 0);
    for (auto& e : achievements)
        if (e->getInt("id", 0) == id) {
            e = reply;
            // This reorders the list being looped over, so the loop must end right after it.
            resort();
            break;
        }
    return false;
}
