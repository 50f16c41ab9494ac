// Shown once the last level of the list is won.
#include "screens/CleanAllPopup.h"

#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {
// Builds the popup in create() and starts its looping firework only in show(), doing without the
// firework if its skeleton cannot be loaded.
constexpr int kSheet = 4, kBackground = 49, kClose = 50;
}

CleanAllPopup* CleanAllPopup::create() {
    auto* p = new CleanAllPopup();
    p->autorelease();
    p->build();
    return p;
}

void CleanAllPopup::build() {
    SuperManager* m = SuperManager::getInstance();
    const std::string sheet = m->getPlist(kSheet);
    // Frames are registered before the images below are requested, so an image held in this sheet
    // can be found.
    if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    setBackground(m->getImage(kBackground), engine::Size());
    addCloseButton(m->getImage(kClose), engine::Vec2(entry::scalef(690), entry::scalef(335)));
    firework = SkeletonLoader::getInstance()->getSkeleton("firework");
    if (firework) addChild(firework, 5);
}

void CleanAllPopup::show() {
    // The last argument makes the animation loop until the popup goes away.
    if (firework) firework->setAnimation(0, "animation", true);
    SmPopup::show();
}
