#pragma once
#include <vector>

#include "ui/SmCalculator.h"
#include "ui/SmTouchGroup.h"

// A window onto a longer content group: the finger drags it, a release flings it, it springs
// back past its ends and may clip its drawing to its own rectangle. Taps on children stay
// taps until the finger travels `dragThreshold`; a nested view of the other direction keeps
// the gestures along its own axis. Subclasses show items through the pool below (grids).
// Main thread only; the view steps itself every frame while it is in the running scene.
class SmScrollView : public SmTouchGroup, public SmCalculator {
public:
    enum State { UpToDate = 0, Relayout = 1, Reload = 2, Rebuild = 3 };

    // A view of `size` whose content is `innerLength` long along the axis.
    static SmScrollView* create(const engine::Size& size, float innerLength, bool vertical);
    // Scrolls the given group; its current length along the axis is the inner length.
    static SmScrollView* create(const engine::Size& size, SmTouchGroup* content, bool vertical);
    SmScrollView();
    ~SmScrollView() override;
    // Adds the content (a new empty group unless one is given), anchored top-left.
    virtual bool init(SmTouchGroup* content = nullptr);

    void updateContent() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    virtual float getDragThresHold() { return dragThreshold; }
    virtual void setDragThresHold(float t) { dragThreshold = t; }
    virtual bool getEnableScroll() { return enableScroll; }
    virtual void setEnableScroll(bool e) { enableScroll = e; }
    void setListener(SmScrollListener* l) override;
    // Takes the content's length again when the state asks for it; runs before each step.
    virtual void prepareRefresh();
    virtual bool getClipable() { return clipable; }
    virtual void setClipable(bool c) { clipable = c; }
    virtual void setHorizontal(bool h) { horizontal = h; }
    virtual void setReuse(bool r) { reuse = r; }
    virtual void setPreferContent(bool p) { preferContent = p; }
    virtual void updateItemAt(int index) {}

    void onEnter() override;
    void onExit() override;
    // Clipped to the view's rectangle in world space, inside whatever clip encloses it.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;

    void setInnerSize(float length);
    float getInnerSize() const;
    void setState(int s) { state = s; }
    int getState() const { return state; }
    void scrollToBegin(bool animated);
    void scrollToEnd(bool animated);
    // Clips and allows over-scroll only when there is something to scroll (by range: more
    // than two units of it; otherwise whenever dragging is possible).
    void detectClip(bool byRange);
    bool isShowing(int index) const { return itemFrom < index && index < itemTo; }
    bool isHorizontal() const { return horizontal; }
    const std::vector<engine::RefPtr<engine::Node>>& getContents() const { return contents; }
    const std::vector<engine::RefPtr<engine::Node>>& getPool() const { return pool; }
    SmTouchGroup* getContent() const { return content; }
    int getItemFrom() const { return itemFrom; }
    int getItemTo() const { return itemTo; }
    // One frame: relayout when asked, then the scroll model's step. Only while visible.
    void step(float dt);

    // --- item pool, for subclasses ---
    // Shows the node at `index` of the shown items (-1: at the end), taking it from the pool
    // and adding it to the content when it has no parent.
    void onAddItem(engine::Node* node, int index);
    // Hides the node and keeps it for reuse as a child of the content; destroys it without reuse.
    void onRemoveItem(engine::Node* node);
    // Takes the node out of both lists and hides it; `removeFromContent` also detaches it.
    void onDestroyItem(engine::Node* node, bool removeFromContent);

protected:
    float viewLength() const;
    float axisLength(const engine::Size& s) const { return horizontal ? s.width : s.height; }
    // Whether a nested scroll view of the other direction that can be dragged holds the touch.
    bool nestedCrossViewHolds(int id) const;

    SmTouchGroup* content = nullptr;  // retained as a child
    bool horizontal = false;
    bool clipable = false;
    bool reuse = true;
    bool preferContent = false;
    bool enableScroll = true;
    float dragThreshold;
    int state = Reload;
    std::vector<engine::RefPtr<engine::Node>> contents;
    std::vector<engine::RefPtr<engine::Node>> pool;
    int itemFrom = -1, itemTo = -1;
    engine::Vec2 downPoint, lastPoint;
    bool needCheck = false;
};
