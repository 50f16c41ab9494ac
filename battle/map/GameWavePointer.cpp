// The round marker at the map's edge that announces a wave on one road.
#include "battle/map/GameWavePointer.h"

#include <algorithm>
#include <cmath>

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "ui/SmProgress.h"
#include "ui/SmSprite.h"

namespace {
constexpr int kPulseTag = 0x57;
}  // namespace

GameWavePointer* GameWavePointer::create(const engine::Vec2& home) {
    auto* pointer = new GameWavePointer();
    pointer->init(home);
    // The caller gets no reference of its own: it must retain the pointer or add it to a parent
    // before the autorelease pool drains.
    pointer->autorelease();
    return pointer;
}

// Passing null gives back the reference that setGameWave took on the last wave.
GameWavePointer::~GameWavePointer() { setGameWave(nullptr); }

void GameWavePointer::init(const engine::Vec2& h) {
    home = h;
    SuperManager* m = SuperManager::getInstance();
    ring = SmProgress::create(m->getImage(kRingImage), "", false, 0, 360, engine::Vec2(0.5f, 0.5f));
    focusMark = SmCheckbox::create(m->getImage(kFocusOffImage), m->getImage(kFocusOnImage), nullptr,
                                   engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
    arrow = SmSprite::create(m->getImage(kArrowImage));
    // The size of the ring picture, or a default spot when it is missing.
    engine::Size size = ring->getContentSize();
    // Written as a negated test so that a NaN size also falls back to the default.
    if (!(size.width > 0 && size.height > 0)) size = engine::Size(entry::scalef(90), entry::scalef(90));
    setContentSize(size);
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    for (engine::Node* part : {static_cast<engine::Node*>(ring), static_cast<engine::Node*>(focusMark)}) {
        part->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        part->setPosition(centre);
        addChild(part);
    }
    // Swings around the button as it turns.
    arrow->setAnchorPoint(engine::Vec2(-2.3f, 0.5f));
    // With an anchor of -2.3 the pivot lies 2.3 arrow widths left of the picture, so at rotation 0
    // the arrow sits to the right of the centre and setRotation carries it round the ring.
    arrow->setPosition(centre);
    addChild(arrow);
    focusMark->setEnable(false);  // the pointer takes the taps, not its mark
    setPosition(home);
    setVisible(false);
    const float margin = entry::scalef(25);
    setSpace(margin);
}

void GameWavePointer::setGameWave(GameWave* wave) {
    // Retain comes before release: if the same wave is set again and this holds its last
    // reference, the other order would destroy it.
    if (wave) wave->retain();
    if (gameWave) gameWave->release();
    gameWave = wave;
}

void GameWavePointer::show(GameWave* wave, const engine::Vec2& t) {
    target = t;
    setFocused(false);
    setGameWave(wave);
    // Drops the pulse of an earlier show, which would otherwise run beside the new one. It may
    // have stopped between 1 and 1.1, hence the scale reset that follows.
    stopAllActions();
    setScale(1);
    setVisible(true);
    auto* pulse = engine::RepeatForever::create(engine::Sequence::create(
        {engine::EaseSineOut::create(engine::ScaleTo::create(0.25f, 1.1f)),
         engine::EaseSineOut::create(engine::ScaleTo::create(0.25f, 1.0f))}));
    pulse->setTag(kPulseTag);
    runAction(pulse);
    ring->setPercent(0, false);
}

// The wave stays retained while hidden, until another one is set or the pointer is destroyed.
void GameWavePointer::hide() {
    stopAllActions();
    setVisible(false);
}

void GameWavePointer::setFocused(bool f) {
    focused = f;
    focusMark->setSelected(f);
}

void GameWavePointer::onTick(float fraction) { ring->setPercent(fraction, false); }

engine::Vec2 GameWavePointer::closestPointInBound(const engine::Rect& bound, const engine::Vec2& p) {
    const float minX = bound.origin.x, maxX = bound.origin.x + bound.size.width;
    const float minY = bound.origin.y, maxY = bound.origin.y + bound.size.height;
    // The inner max handles a negative size: with origin 10 and width -4, the upper limit becomes
    // 10 instead of 6, so every x gives 10.
    return engine::Vec2(std::min(std::max(p.x, minX), std::max(minX, maxX)),
                        std::min(std::max(p.y, minY), std::max(minY, maxY)));
}

void GameWavePointer::refresh(const engine::Rect& bound) {
    // Clamps home, not the current position, so the marker returns towards home when the bound
    // grows again.
    const engine::Vec2 p = closestPointInBound(bound, home);
    if (!arrow->isVisible()) arrow->setVisible(true);
    const float dx = p.x - target.x, dy = p.y - target.y;
    // The angle runs from target to marker, and 180 minus it turns the arrow back at the target. A
    // marker 100 left of its target has dx -100, dy 0, angle 180 and so rotation 0.
    arrow->setRotation(180 - std::atan2(dy, dx) * 180.0f / float(M_PI));
    setPosition(p);
}
