#pragma once
#include "ui/SmPopup.h"

namespace skeleton {
class SkeletonAnimation;
}

// Shown once the last level of the list is won: a firework over the all-clear picture and a
// close button. Created per showing; main thread.
class CleanAllPopup : public SmPopup {
public:
    static CleanAllPopup* create();
    // Plays the firework and shows the popup over the current screen.
    void show() override;
    // Null when the firework's files cannot be read (the popup shows without it).
    skeleton::SkeletonAnimation* getFirework() const { return firework; }

private:
    void build();
    skeleton::SkeletonAnimation* firework = nullptr;
};
