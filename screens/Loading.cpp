// The waiting spinner.
#include "screens/Loading.h"

#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "ui/SmSprite.h"

namespace {
constexpr int kSpinnerImage = 146;
constexpr int kSpinnerSheet = 9;
constexpr int kSpinTag = 146;
}  // namespace

Loading* Loading::create() {
    auto* l = new Loading();
    l->autorelease();
    SuperManager* m = SuperManager::getInstance();
    // The sheet's frames enter the shared cache before the sprite is created from its image.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m->getPlist(kSpinnerSheet));
    l->image = SmSprite::create(m->getImage(kSpinnerImage));
    l->image->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    l->addChild(l->image);
    l->setCascadeOpacityEnabled(true);
    // Starts transparent, so a new spinner stays unseen until show() fades it in.
    l->setOpacity(0);
    return l;
}

void Loading::show() {
    showing = true;
    // Also drops a fade-out still under way, whose final callback would stop the new rotation.
    stopAllActions();
    // Repeated calls would otherwise stack endless rotations, and two of them would turn the
    // picture at 720 degrees a second.
    image->stopAllActions();
    runAction(engine::FadeIn::create(fadeTime));
    auto* spin = engine::RepeatForever::create(engine::RotateBy::create(1.0f, -360));
    spin->setTag(kSpinTag);
    image->runAction(spin);
}

void Loading::hide() {
    showing = false;
    stopAllActions();
    // The flag drops at once, but the picture keeps turning until the fade ends, so it does not
    // freeze while still visible.
    runAction(engine::Sequence::create({engine::FadeOut::create(fadeTime), engine::CallFunc::create([this] {
                                            image->stopAllActions();
                                        })}));
}
