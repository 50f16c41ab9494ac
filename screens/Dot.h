#pragma once
#include "ui/SmSprite.h"

class SmLabel;

// The number badge on a button (the task count): hidden at 0, "99" above 99. Main thread.
class Dot : public SmSprite {
public:
    static Dot* create();
    // Negative counts show as none.
    void setValue(int n);
    SmLabel* getLabel() const { return label; }

    SmLabel* label = nullptr;
};
