// GameMap: the frame stages. Each stage holds a walk over the lists for its whole length, so a
// unit removed during the stage is skipped from then on and let go when the stage ends.
#include <algorithm>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "platform/engine/actions/ActionManager.h"

namespace {
// Below this a frame's remainder is float residue, not a step.
constexpr float kStepEpsilon = 1e-6f;
}  // namespace

GameMap::FixedSteps GameMap::fixedStepsOf(float t) {
    FixedSteps steps;
    if (!(t > kStepEpsilon)) return steps;  // NaN too
    // Whole steps counted in integers: the remainder is taken off one step at a time, as the
    // steps run, so a frame of exactly n steps gives n whole steps and no residue step.
    float r = t;
    while (r > kStepEpsilon && steps.whole < kMaxFixedSteps) {
        if (r < kFixedStep) {
            steps.rest = r;
            break;
        }
        ++steps.whole;
        r -= kFixedStep;
    }
    return steps;
}

void GameMap::update(float dt, float speed) {
    if (speed == 0 || !(dt > 0)) return;
    const float t = dt * speed;
    gameTime += t;
    RPGMap::update(t);  // the camera's glide
    if (paused) {
        endFrame();
        return;
    }
    updateFrame(t);
    if (finished) {
        stepFinished(t);
    } else {
        const FixedSteps steps = fixedStepsOf(t);
        for (int i = 0; i < steps.whole; ++i) fixedStep(kFixedStep);
        if (steps.rest > 0) fixedStep(steps.rest);
        runPostedActions();
        checkDeploy(t);
        checkOutcome();
    }
    popSound();
    endFrame();
}

void GameMap::updateFrame(float t) {
    WalkGuard guard(*this);
    {
        std::vector<engine::RefPtr<engine::Node>> playing(recycled.begin(), recycled.end());
        for (auto& node : playing) node->update(t);
    }
    normalActions->update(t);
    scanPathResult();
    {
        ++bulletWalk;
        const size_t n = bullets.size();  // projectiles added meanwhile start next frame
        for (size_t i = n; i-- > 0;) {
            engine::RefPtr<engine::Node> bullet(bullets[i]);
            if (bullet) bullet->update(t);
        }
        --bulletWalk;
    }
    forEach(kAllGroups, [t](GameObject* unit) { unit->update(t); });
}

void GameMap::fixedStep(float s) {
    WalkGuard guard(*this);
    ++fixedStepCount;
    fixedActions->update(s);
    forEach(kAllGroups, [s](GameObject* unit) { unit->action(s * unit->getScaleTime()); });
}
