#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

namespace engine {

class Action;
class ActionManager;
class Renderer;
class Scheduler;
class Touch;

// A node of the scene graph. Children are retained, ordered by local z-order and, among equal
// z-orders, by order of arrival. Every attach, detach and reorder of a child passes through
// onChildEvent, so subclasses that index their children can keep their lists exact.
class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;

    // --- tree ---
    // All forms end in one attach; z defaults to the child's own local z-order.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    // Every child, with clean-up.
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Re-sorts the children by (z-order, order of arrival) when an add or reorder unsettled them.
    virtual void sortAllChildren();

    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Routed through the parent's reorderChild when there is one.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    // Draw depth across the whole scene: a node with a higher global z-order is drawn above
    // every node with a lower one, wherever it sits in the tree (0 keeps tree order).
    void setGlobalZOrder(int z);
    int getGlobalZOrder() const { return globalZOrder_; }
    // How many nodes have a global z-order other than 0 (while none do, a frame is one pass).
    static int liftedNodeCount() { return liftedNodes_; }
    // The distinct global z-orders of the visible tree below (and with) this node, ascending.
    void collectGlobalZOrders(std::vector<int>& out) const;
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- geometry --- (positions are of the anchor point, in the parent's space)
    virtual void setPosition(const Vec2& p) {
        position_ = p;
        transformDirty_ = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a) {
        anchorPoint_ = a;
        transformDirty_ = true;
    }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
    }
    virtual void setContentSize(const Size& s) {
        contentSize_ = s;
        transformDirty_ = true;
    }
    void setContentSize(float w, float h) { setContentSize(Size(w, h)); }
    virtual const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
        transformDirty_ = true;
    }
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees) {
        rotation_ = degrees;
        transformDirty_ = true;
    }
    float getRotation() const { return rotation_; }
    void setSkewX(float degrees) {
        skewX_ = degrees;
        transformDirty_ = true;
    }
    void setSkewY(float degrees) {
        skewY_ = degrees;
        transformDirty_ = true;
    }
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Recomputed only after a change of position, anchor, size, scale, rotation or skew.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    Vec2 convertToWorldSpaceAR(const Vec2& local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned box).
    Rect getBoundingBox() const;

    // --- colour ---
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    // The parent's shown colour/opacity arrived: recompute ours and pass it on when cascading.
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    // How textured content is shaded (the disabled-widget grey look).
    void setShaderLook(ShaderLook look) { look_ = look; }
    ShaderLook getShaderLook() const { return look_; }

    // --- life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and callbacks of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag);
    size_t getNumberOfRunningActions() const;
    // Moves this node's running actions, as they stand, onto another manager.
    void setActionManager(ActionManager* manager);
    ActionManager* getActionManager() const { return actionManager_; }

    // --- scheduling --- (paused while the node is not running)
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(std::function<void(float)> fn, const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses or resumes this node's callbacks and actions.
    void pause();
    void resume();

    // --- drawing ---
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t flags);
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {}

    // Flags for the event dispatcher.
    bool hasSceneGraphListeners() const { return sceneGraphListeners_ > 0; }
    void adjustSceneGraphListeners(int delta) { sceneGraphListeners_ += delta; }

protected:
    enum class ChildEvent { Added, Removing, Reordered };
    // Called after a child was attached or reordered and before it is detached.
    virtual void onChildEvent(ChildEvent event, Node* child) {}
    void detachChild(size_t index, bool cleanup);

    // What a frame's walk and draw read comes first, so it sits in the object's first lines (the
    // walk prefetches those); the rest follows.
    bool visible_ = true;
    // Geometry setters mark it; a subclass writing the geometry fields directly must too.
    mutable bool transformDirty_ = true;
    bool reorderDirty_ = false;
    bool running_ = false;
    int localZOrder_ = 0;
    int globalZOrder_ = 0;
    std::vector<Node*> children_;
    mutable AffineTransform localTransform_;
    Size contentSize_;
    Color3B displayedColor_;
    uint8_t displayedOpacity_ = 255;
    ShaderLook look_ = ShaderLook::Default;
    Node* parent_ = nullptr;
    Vec2 position_;
    Vec2 anchorPoint_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0, skewY_ = 0;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool cascadeColor_ = false, cascadeOpacity_ = false;
    static int liftedNodes_;
    uint64_t orderOfArrival_ = 0;
    int tag_ = -1;
    int sceneGraphListeners_ = 0;
    Scheduler* scheduler_;
    ActionManager* actionManager_;
    std::string name_;

private:
    void attach(Node* child, int z, int tag, const std::string* name);
    Color3B parentShownColor() const;
    uint8_t parentShownOpacity() const;
};

}  // namespace engine
