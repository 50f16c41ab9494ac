// The reward notices.
#include "screens/RewardFlyIn.h"

#include <algorithm>

#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

namespace {
// Shows a short-lived notice on the current screen for gold or gems gained. Both public functions
// go through flyIn, which hangs an animation or icon and a counting label on one hidden holder
// node. A single action sequence on that holder then reveals it, plays the sound, fades it and
// removes it, so nothing outside has to keep track of it.
constexpr int kDepth = 4000;  // above popups and the loading layer
constexpr int kGemIcon = 495, kGoldIcon = 497;
constexpr float kStay = 1.6f;

void flyIn(long long amount, float delay, const char* skeletonName, int icon, const char* sound) {
    if (amount < 1) return;
    SmScreen* screen = SmScreen::current();
    if (!screen) return;
    const engine::Size size = screen->getContentSize();
    auto* holder = engine::Node::create();
    holder->setPosition(size.width / 2, size.height / 2);
    // The smaller of the two ratios is taken, so the notice keeps its proportions and fits a
    // screen of another shape.
    holder->setScale(std::min(size.width / entry::scalef(1920), size.height / entry::scalef(1080)));
    holder->setVisible(false);
    screen->addChild(holder, kDepth);
    skeleton::SkeletonAnimation* anim = SkeletonLoader::getInstance()->getSkeleton(skeletonName);
    if (anim) {
        anim->setAnimation(0, "animation", false);
        holder->addChild(anim);
    } else if (SmSprite* s = SmSprite::create(SuperManager::getInstance()->getImage(icon)); s && !s->isEmpty()) {
        // Without the animation the currency's own icon stands for it.
        s->setScale(2);
        s->setPosition(0, entry::scalef(90));
        holder->addChild(s);
    }
    SmLabel* label = SmLabel::create("+0", "", entry::scalef(80));
    label->setTextColor(engine::Color4B(247, 229, 111, 255));
    label->enableSmooth(9, "+%s", true);
    label->setCurrent(0);
    label->setPosition(0, -entry::scalef(40));
    holder->addChild(label);
    const std::string effect = sound;
    // The holder runs the sequence and owns the label, so the raw pointers stay valid while the
    // callback can run; the sound name is copied because it is used after this function returns.
    // With a delay of 2 the notice appears at 2 s, starts to fade at 3.6 s and is gone at 3.9 s. A
    // negative delay counts as 0.
    holder->runAction(engine::Sequence::create(
        {engine::DelayTime::create(std::max(0.0f, delay)), engine::CallFunc::create([holder, label, amount, effect] {
             holder->setVisible(true);
             label->setTarget(amount, true);
             SmAudioManager::getInstance()->playSound(effect);
         }),
         engine::DelayTime::create(kStay), engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));
}
}  // namespace

void notifyAddGold(long long amount, float delay) { flyIn(amount, delay, "shop_coin", kGoldIcon, "gold_add"); }
void notifyAddGem(long long amount, float delay) { flyIn(amount, delay, "shop_gem", kGemIcon, "gem_add"); }
