#pragma once
#include <string>

#include "tools/art/Canvas.h"

// The placeholder figures: one drawing per shape and pose, inside a box of the canvas.
namespace content {

struct Style {
    std::string shape = "effect";  // creature, beast, flyer, soldier, tower, building, castle,
                                   // bullet, cracks, effect, icon, button, panel, bar, ring,
                                   // flash, flag, dot, spot, star, stars (three, the label
                                   // lit), avatar, clouds; and
                                   // worldpage, painted by the art compiler from the levels
    Colour colour = Colour(200, 120, 60);
    std::string label;
};

// Draws `style` in the box (x, y, w, h); `pose` is the atlas region's name ("body", "attack",
// "weapon", ...). Figures face right.
void drawFigure(Canvas& canvas, int x, int y, int w, int h, const Style& style, const std::string& pose);

}  // namespace content
