#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An RGBA8 drawing surface for the placeholder art the content compiler generates: plain shapes,
// a small bitmap font for labels, PNG bytes out. Rows run top to bottom like engine::Image.
// Everything is integer or fixed-order float arithmetic, so the same calls give the same bytes.
namespace content {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    Colour() = default;
    Colour(int red, int green, int blue, int alpha = 255)
        : r(uint8_t(red)), g(uint8_t(green)), b(uint8_t(blue)), a(uint8_t(alpha)) {}
    // Each channel times `f` (0..2), clamped.
    Colour scaled(float f) const;
    Colour withAlpha(int alpha) const { return Colour(r, g, b, alpha); }
};

// "#rrggbb" or "#rrggbbaa"; false leaves `out` unchanged.
bool parseColour(const std::string& text, Colour& out);

class Canvas {
public:
    Canvas(int width, int height, Colour fill = Colour(0, 0, 0, 0));
    int width() const { return w_; }
    int height() const { return h_; }

    // Source-over blend of one pixel; outside the canvas is ignored.
    void blend(int x, int y, Colour c);
    void set(int x, int y, Colour c);
    Colour get(int x, int y) const;

    void fillRect(int x, int y, int w, int h, Colour c);
    // A rectangle with rounded corners and a darker rim, the look of panels and buttons.
    void roundRect(int x, int y, int w, int h, int radius, Colour fill, Colour rim, int rimWidth);
    void fillEllipse(float cx, float cy, float rx, float ry, Colour c);
    void fillCircle(float cx, float cy, float r, Colour c) { fillEllipse(cx, cy, r, r, c); }
    void ring(float cx, float cy, float r, float thickness, Colour c);
    void line(float x0, float y0, float x1, float y1, float thickness, Colour c);
    void fillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Colour c);

    // Upper-case letters, digits and a few signs in a 5x7 font, `scale` pixels per dot;
    // other characters draw as blanks. Returns the width drawn.
    int text(int x, int y, const std::string& s, int scale, Colour c);
    static int textWidth(const std::string& s, int scale);
    // Centred on (cx, cy), shrunk to fit `maxWidth` (at least scale 1).
    void textCentred(int cx, int cy, const std::string& s, int scale, int maxWidth, Colour c);

    // Paste another canvas with its top-left corner at (x, y), blending.
    void draw(const Canvas& other, int x, int y);

    const std::vector<uint8_t>& pixels() const { return px_; }
    std::vector<unsigned char> png() const;

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

}  // namespace content
