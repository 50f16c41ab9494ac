#pragma once
#include "ui/SmImpl.h"
#include "ui/SmTouchGroup.h"

// A touch group that sizes itself from its parameters and places children by their pivots.
class SmRelative : public SmTouchGroup, public SmImpl {
public:
    static SmRelative* create();
    SmRelative();
    engine::Size layout() override;
    void onLayout() override;
    void setPadding(float left, float top, float right, float bottom);
    void setPadding(float all) { setPadding(all, all, all, all); }
    // -1 lengths take the parent's; a margin limits the size to the parent's less the margins.
    // Never negative.
    static void modifySize(engine::Node* node, const engine::Size& parentSize, SizeParam* size, MarginParam* margin);
};
