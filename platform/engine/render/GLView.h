#pragma once
#include <string>

#include "platform/engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

// The drawing surface: a window on the desktop, or a bare frame size when headless.
class GLView {
public:
    explicit GLView(const std::string& title, Size frame = Size(1920, 1080)) : title_(title), frame_(frame) {}
    virtual ~GLView() = default;
    const std::string& getTitle() const { return title_; }
    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size s) { frame_ = s; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p) { design_ = Size(w, h); policy_ = p; }
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // With show-all the whole design area is visible, so the visible size is the design size.
    Size getVisibleSize() const { return design_.width > 0 ? design_ : frame_; }

private:
    std::string title_;
    Size frame_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
};

}  // namespace engine
