#pragma once
#include "battle/map/GameWave.h"
#include "ui/SmButton.h"

class SmProgress;
class SmSprite;

// The round marker at the map's edge that announces a wave on one road: its ring empties as
// the countdown runs, its arrow points at the road's entry, a first tap focuses it (and opens
// the preview), a second calls the wave. Kept by the battlefield's pointer list.
class GameWavePointer : public SmButton, public GameWaveListener {
public:
    static constexpr int kRingImage = 176, kFocusOffImage = 174, kFocusOnImage = 175, kArrowImage = 172;

    static GameWavePointer* create(const engine::Vec2& home);
    ~GameWavePointer() override;
    void init(const engine::Vec2& home);

    void show(GameWave* wave, const engine::Vec2& target);
    void hide();
    void setFocused(bool f);
    // Keeps the pointer inside the bound rectangle, aimed at its road.
    void refresh(const engine::Rect& bound);

    void onTick(float fraction) override;
    virtual bool getFocused() { return focused; }
    virtual GameWave* getGameWave() { return gameWave; }
    virtual void setGameWave(GameWave* wave);
    const engine::Vec2& getHome() const { return home; }
    const engine::Vec2& getTarget() const { return target; }
    SmProgress* getRing() const { return ring; }
    SmSprite* getArrow() const { return arrow; }
    SmCheckbox* getFocusMark() const { return focusMark; }

    // The home point clamped into the rectangle.
    static engine::Vec2 closestPointInBound(const engine::Rect& bound, const engine::Vec2& point);

private:
    engine::Vec2 home, target;
    SmProgress* ring = nullptr;
    SmCheckbox* focusMark = nullptr;
    SmSprite* arrow = nullptr;
    GameWave* gameWave = nullptr;  // retained
    bool focused = false;
};
