#pragma once
#include "ui/SmTouchGroup.h"

class GameWavePointer;
class SmLabel;
class SmScale9Sprite;

// The panel that opens beside a focused wave pointer: the monster kinds coming on its road
// with their numbers, and the hint that a second tap calls the wave early.
class WavePreview : public SmTouchGroup {
public:
    static constexpr int kBackgroundImage = 95;
    struct Grid {
        int columns = 0, rows = 0;
    };
    static WavePreview* create();
    void init();

    void show(GameWavePointer* pointer);
    void hide();
    // Opens towards the inside of the screen.
    void refresh();
    // The icon grid for n kinds.
    static Grid gridFor(int kinds);
    GameWavePointer* getPointer() const { return pointer; }
    SmTouchGroup* getIcons() const { return icons; }

private:
    SmScale9Sprite* background = nullptr;
    SmLabel* title = nullptr;
    SmLabel* hint = nullptr;
    SmTouchGroup* icons = nullptr;
    GameWavePointer* pointer = nullptr;  // one of the battlefield's pointers
};
