#pragma once
#include "ui/SmRelative.h"

// Stacks its visible children in a row (orientation 0) or a column (1) with margins, padding,
// wrap-content sizes and a content alignment. Built with size (-2, -2), alignment (0.5, 0.5).
class SmLinear : public SmRelative {
public:
    static SmLinear* create();
    SmLinear();
    engine::Size layout() override;
    void onLayout() override;
    // Off: behaves as an SmRelative.
    virtual void setLinearMode(bool on) { linearMode = on; }
    // Drawn behind the children, given the content size at each layout; not one of the items.
    virtual void setBackground(engine::Node* node);
    void setOrientation(int orientation);
    void setContentAlign(const engine::Vec2& align);

    bool linearMode = true;
    float paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    int orientation = 0;
    float mainExtent = 0;
    engine::Node* background = nullptr;  // a child; forgotten when it leaves

protected:
    void onChildEvent(ChildEvent event, engine::Node* child) override;
};
