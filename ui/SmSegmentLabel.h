#pragma once
#include <string>

#include "ui/SmLinear.h"

// A row of labels and pictures (added by the owner) addressed by index; it lays itself out
// again before the next draw after a change.
class SmSegmentLabel : public SmLinear {
public:
    static SmSegmentLabel* create();
    SmSegmentLabel();
    // An index outside the row is ignored.
    void setText(const std::string& text, int index);
    void setImage(const std::string& image, int index);
    // Lays the row out now rather than at the next draw (its size is read before it is drawn).
    void refresh();
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
    bool dirty = true;

private:
    engine::Node* at(int index);
};
