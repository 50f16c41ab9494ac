// GameMap: the frame stages. Each stage holds a walk over the lists for its whole length, so a
// unit removed during the stage is skipped from then on and let go when the stage ends.
#include <algorithm>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/map/WayPointGroup.h"
#include "battle/map/WayPointPath.h"
#include "battle/units/Bullet.h"
#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/scene/DrawNode.h"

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
    drawDebug();
    endFrame();
}

void GameMap::updateFrame(float t) {
    WalkGuard guard(*this);
    {
        // Held for the walk (a node's update may end its own recycling); the buffer is the map's
        // and keeps its capacity, unless a nested frame has it.
        std::vector<engine::RefPtr<engine::Node>> playing;
        playing.swap(recycledWalk);
        playing.assign(recycled.begin(), recycled.end());
        for (auto& node : playing) node->update(t);
        playing.clear();
        recycledWalk.swap(playing);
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

engine::DrawNode* GameMap::getDebugNode() {
    if (!debugNode) {
        debugNode = engine::DrawNode::create();
        debugNode->setScaleY(2.0f / 3);  // physics y (map y x 1.5) back to the map
        debugNode->setOpacity(100);
        addChild(debugNode, kBulletDepth);
    }
    return debugNode;
}

void GameMap::drawDebug() {
    if (!debugNode) return;
    debugNode->clear();
    if (!debug) return;
    // Marked and occupied cells: flag 1 outside the picture, 2 and 3 obstacles, occupied open ground.
    const engine::Color4B kFlagColours[] = {{0, 255, 0, 255}, {128, 128, 128, 255}, {255, 128, 0, 255}, {255, 0, 0, 255}};
    const float cell = cellSize();
    for (int x = 0; x < getWidth(); ++x)
        for (int y = 0; y < getHeight(); ++y) {
            PathNode* n = getNode(x, y);
            const int flag = n->getFlag();
            if (flag == 0 && !n->getObject()) continue;
            const engine::Vec2 centre((x + 0.5f) * cell, (y + 0.5f) * cell * GameObject::kDepthSquash);
            debugNode->drawDot(centre, 3, kFlagColours[flag >= 1 && flag <= 3 ? flag : 0]);
        }
    const engine::Color4B white(255, 255, 255, 255);
    for (WayPointGroup* group : groups)
        for (int p = 0; group && p < group->size(); ++p)
            if (WayPointPath* road = group->at(p))
                for (int i = 1; i < road->size(); ++i) {
                    const engine::Vec2 a = road->at(i - 1), b = road->at(i);
                    debugNode->drawLine(GameObject::toPhysics(a), GameObject::toPhysics(b), white);
                }
    forEach(kAllGroups, [this](GameObject* unit) { unit->drawDebug(debugNode); });
    for (engine::Node* node : bullets)
        if (auto* bullet = dynamic_cast<Bullet*>(node)) bullet->drawDebug(debugNode);
}
