#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/scene/Node.h"
#include "ui/SmTouch.h"

class SmButton;
class SmLabel;
class SmScale9Sprite;
class SmSprite;

// The guided overlay of a new player's first steps: the screen darkens, one widget (or a tap
// hole) stays touchable, an arrow bobs next to it and a text box explains what to do. Screens
// start steps ("actions") and report them done; this class keeps which steps are still pending.
// While a step shows, the manager's event delivery is held. One instance, main thread only; it
// moves between screens and holds its own reference.
class TutorialLayer : public engine::Node, public SmTouch {
public:
    using Callback = std::function<void()>;
    enum Action {
        PLAY_LEVEL1 = 1, EASY_MODE = 2, LOSE_HINT = 3, PROTECT_HINT = 4, BUILD_TOWER = 5, BUILD_BARRACK = 6,
        TOWER_OPTIONS = 7, DIRECT_SOLDIERS = 8, RALLY_POINT = 9, START_WAR = 10, SPEED_UP = 11, CALL_EARLY = 12,
        ARRANGE_TEAM = 13, SELECT_HEROES = 14, SELECT_SKILLS = 17, GET_SKILLS = 18, TAKE_METEORS = 19,
        UPGRADE_BUILDINGS = 23, UPGRADE_ARCHER = 24, START_RESEARCH = 25, HURRY_UP = 26, CLOSE_RESEARCH = 28,
        CLOSE_BUILDINGS = 29, CLOSE_SQUAD = 30, NEW_POWER = 31
    };
    static constexpr int kFirstAction = 1, kLastAction = 31;
    // Has no entry and is never started.
    static constexpr int kNoAction = 20;

    struct Config {
        engine::Vec2 boxOffset, arrowOffset;  // design units, from the step's target point
        std::string text;
    };

    static TutorialLayer* getInstance();
    // Tests: drops the instance (leaving its screen first).
    static void destroyInstance();

    // Every step becomes pending.
    void active();
    // active() ran in this run: the steps done since stay done (a lost first battle does not
    // start the tutorial over).
    bool wasActivated() const { return activated; }
    // Takes the step showing off the screen without doing it (the battle ended under it); it
    // stays pending.
    void dismiss();
    bool hasAction(int action) const;
    // Shows the step at a world point; the hole there (100 x 100) is its target.
    void startAction(int action, const engine::Vec2& point, Callback onDone);
    // Shows the step on a node: an enabled touchable node is the target, otherwise any tap on
    // the screen ends the step. With a positive delay the step shows that many seconds later.
    void startAction(int action, engine::Node* node, Callback onDone, float delay);
    // A step that only explains: `node` is lit, and a tap anywhere ends the step.
    void startHint(int action, engine::Node* node, Callback onDone);
    // The player did `action`: ends the step when it is the one showing, else does nothing.
    void onAction(int action);
    void skip();
    bool isShowing() const { return getParent() != nullptr; }
    // Lifts the node and its descendants above the dim until clearObjects.
    void addObject(engine::Node* node);
    void clearObjects();
    void addConfig(int action, const engine::Vec2& boxOffset, const engine::Vec2& arrowOffset, const std::string& text);
    const Config* getConfig(int action) const;

    int getCurrent() const { return current; }
    const std::vector<int>& getPending() const { return pending; }
    SmTouch* getTarget() const { return target; }
    SmButton* getHole() const { return hole; }
    SmScale9Sprite* getBox() const { return box; }
    SmScale9Sprite* getDim() const { return dim; }
    SmSprite* getArrow() const { return arrow; }
    // The widget the step showing lifts above the dim, or null.
    engine::Node* getLit() const { return objects.empty() ? nullptr : objects.front().get(); }
    engine::Node* getGuide() const { return guide; }

    // Every touch is the layer's while a step shows; only the target sees it.
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    bool contain(engine::Touch*) override { return true; }

    // Draw depths across the scene.
    // A lifted widget is drawn above the dim and under the text box and the arrow.
    static constexpr int kLiftDepth = 9999, kDimDepth = 9998, kBoxDepth = 10000, kTextDepth = 10001,
                         kArrowDepth = 10002, kGuideDepth = 999999, kHoleDepth = 256, kScreenDepth = 9999;

private:
    TutorialLayer();
    ~TutorialLayer() override;
    void init();
    void attachToScreen();
    void leave();
    void setTarget(SmTouch* t);
    void showNode(int action, engine::Node* node, Callback onDone, bool anyTap = false);

    static TutorialLayer* instance_;
    std::vector<int> pending;
    int current = -1;
    bool activated = false;
    Callback onDone;
    std::map<int, Config> configs;
    SmScale9Sprite* dim = nullptr;
    SmScale9Sprite* box = nullptr;
    SmLabel* text = nullptr;
    SmSprite* arrow = nullptr;
    engine::Node* guide = nullptr;
    SmButton* hole = nullptr;
    SmTouch* target = nullptr;
    engine::RefPtr<engine::Ref> targetHold;  // the target's node, while it is the target
    bool targetTook = false;
    std::vector<engine::RefPtr<engine::Node>> objects;
};
