// The special-offer button in the world map's side column.
#include "screens/PromotionNode.h"

#include <cstdio>

#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/GameCounter.h"
#include "screens/GameWorld.h"
#include "ui/SmLabel.h"

// Builds the offer button and runs its countdown. The button starts hidden; start shows it and
// sets the counter going, and the counter's callback rewrites the label. Below one second the
// callback hands the end to the world map, or without one calls start(0), which hides the button
// and stops the counter.
PromotionNode* PromotionNode::create() {
    auto* p = new PromotionNode();
    p->autorelease();
    p->ready();
    engine::Size size = entry::scalef(150, 150);
    p->setContentSize(size);
    engine::Vec2 centre(size.width / 2, size.height / 2);
    if (auto* look = SkeletonLoader::getInstance()->getSkeleton("promotion")) {
        look->setPosition(centre);
        look->setScale(entry::scalef(1));
        look->setAnimation(0, "animation", true);
        p->addChild(look);
    }
    p->label = addText(nullptr, "", entry::scalef(26), engine::Vec2(size.width / 2, entry::scalef(22)),
                       engine::Vec2(0.5f, 0.5f));
    p->addChild(p->label, 100);
    // A bare pointer is enough because the counter is p's own child; a counted one would form a
    // cycle.
    p->counter = GameCounter::create([p](int s, int) {
        if (s < 1) {
            if (GameWorld* world = GameWorld::getInstance()) world->setPromotionTime(0);
            else p->start(0);
            return;
        }
        p->label->setString(formatTime(s));
    });
    p->addChild(p->counter);
    p->setVisible(false);
    return p;
}

void PromotionNode::start(int64_t ms) {
    setVisible(ms > 0);
    if (ms > 0) counter->start(ms, ms);
    else counter->stop();
}

std::string PromotionNode::formatTime(int s) {
    char text[48];
    // 86399 still shows as 23:59:59; 86400 up to 172799 gives "1 day", since the division drops
    // the part day.
    if (s > 86399) {
        int days = s / 86400;
        std::snprintf(text, sizeof text, "%d day%s", days, days == 1 ? "" : "s");
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    }
    return text;
}
