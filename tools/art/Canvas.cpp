// An RGBA8 drawing surface for the placeholder art the content compiler generates.
#include "tools/art/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/image/Image.h"

namespace content {

Colour Colour::scaled(float f) const {
    // Rounds to the nearest step and clamps, so 200 scaled by 1.5 gives 255 rather than wrapping
    // round. Alpha is passed through unscaled.
    auto ch = [f](uint8_t v) { return std::clamp(static_cast<int>(std::lround(v * f)), 0, 255); };
    return Colour(ch(r), ch(g), ch(b), a);
}

bool parseColour(const std::string& text, Colour& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 255, so the six-digit form is opaque.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        std::string pair = text.substr(1 + 2 * i, 2);
        char* end = nullptr;
        long n = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character that is not a hex digit, so "1g" leaves `end` short
        // of the terminator and is refused. It would accept a sign, which is why "+5" is caught
        // separately. `out` is written only after every pair has passed.
        if (!end || *end || pair[0] == '-' || pair[0] == '+') return false;
        v[i] = static_cast<int>(n);
    }
    out = Colour(v[0], v[1], v[2], v[3]);
    return true;
}

// A side below 1 is raised to 1, so the buffer is never empty. Pixels lie row by row, four bytes
// each, and the size is computed in size_t so that large sides do not overflow int.
Canvas::Canvas(int width, int height, Colour fill) : w_(std::max(width, 1)), h_(std::max(height, 1)) {
    px_.resize(size_t(w_) * size_t(h_) * 4);
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = fill.r;
        px_[i + 1] = fill.g;
        px_[i + 2] = fill.b;
        px_[i + 3] = fill.a;
    }
}

void Canvas::set(int x, int y, Colour c) {
    // Points outside the canvas are ignored. Unlike blend, this replaces the pixel, alpha
    // included, so it can also make a pixel transparent.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Colour Canvas::get(int x, int y) const {
    // Reading outside the canvas gives full transparency, which blend then treats as nothing to
    // draw.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Colour(0, 0, 0, 0);
    const uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    return Colour(p[0], p[1], p[2], p[3]);
}

void Canvas::blend(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || c.a == 0) return;
    uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    if (c.a == 255) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        return;
    }
    // Integer source-over with straight alpha.
    int sa = c.a, da = p[3] * (255 - sa) / 255, oa = sa + da;
    if (oa == 0) return;
    // Each channel is an average weighted by the two alpha shares. White at alpha 128 over opaque
    // black gives da = 127, oa = 255 and a channel of 255 * 128 / 255 = 128. Over a transparent
    // pixel da is 0, so the new colour is stored unchanged.
    p[0] = uint8_t((c.r * sa + p[0] * da) / oa);
    p[1] = uint8_t((c.g * sa + p[1] * da) / oa);
    p[2] = uint8_t((c.b * sa + p[2] * da) / oa);
    p[3] = uint8_t(oa);
}

void Canvas::fillRect(int x, int y, int w, int h, Colour c) {
    for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i) blend(i, j, c);
}

void Canvas::roundRect(int x, int y, int w, int h, int radius, Colour fill, Colour rim, int rimWidth) {
    // A radius above half the shorter side would make opposite corners overlap, so it is cut to
    // that half.
    radius = std::max(0, std::min(radius, std::min(w, h) / 2));
    auto inside = [&](int i, int j, int inset) {
        int r = std::max(radius - inset, 0);
        int left = x + inset, top = y + inset, right = x + w - 1 - inset, bottom = y + h - 1 - inset;
        if (i < left || i > right || j < top || j > bottom) return false;
        // The point is pulled to the nearest corner centre; along the straight sides the distance
        // on that axis is 0, so only corners are cut. In a 10 by 10 box with radius 3, pixel 0, 0
        // is measured from 3, 3 and 18 > 9 leaves it out, while pixel 0, 3 gives 9 and stays.
        int cx = i < left + r ? left + r : (i > right - r ? right - r : i);
        int cy = j < top + r ? top + r : (j > bottom - r ? bottom - r : j);
        int dx = i - cx, dy = j - cy;
        return dx * dx + dy * dy <= r * r;
    };
    for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i) {
            if (!inside(i, j, 0)) continue;
            // A pixel inside the outline but outside the same shape shrunk by `rimWidth` belongs
            // to the rim.
            blend(i, j, inside(i, j, rimWidth) ? fill : rim);
        }
}

void Canvas::fillEllipse(float cx, float cy, float rx, float ry, Colour c) {
    if (rx <= 0 || ry <= 0) return;
    int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    for (int j = std::max(y0, 0); j <= std::min(y1, h_ - 1); ++j)
        for (int i = std::max(x0, 0); i <= std::min(x1, w_ - 1); ++i) {
            // Pixels are tested at their centres, hence the half. Dividing by the radii turns the
            // ellipse into a unit circle.
            float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) blend(i, j, c);
        }
}

void Canvas::ring(float cx, float cy, float r, float t, Colour c) {
    int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
    int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
    for (int j = std::max(y0, 0); j <= std::min(y1, h_ - 1); ++j)
        for (int i = std::max(x0, 0); i <= std::min(x1, w_ - 1); ++i) {
            float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            // The band grows inwards from `r`, so a `t` of `r` or more fills the whole disc.
            if (d <= r && d >= r - t) blend(i, j, c);
        }
}

void Canvas::line(float x0, float y0, float x1, float y1, float t, Colour c) {
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy, half = t / 2;
    int ix0 = static_cast<int>(std::floor(std::min(x0, x1) - half)), ix1 = static_cast<int>(std::ceil(std::max(x0, x1) + half));
    int iy0 = static_cast<int>(std::floor(std::min(y0, y1) - half)), iy1 = static_cast<int>(std::ceil(std::max(y0, y1) + half));
    for (int j = std::max(iy0, 0); j <= std::min(iy1, h_ - 1); ++j)
        for (int i = std::max(ix0, 0); i <= std::min(ix1, w_ - 1); ++i) {
            float px = i + 0.5f - x0, py = j + 0.5f - y0;
            // `u` is the nearest place on the segment, from 0 at the start to 1 at the end.
            // Clamping it gives round ends, and a segment of zero length becomes a dot. For a line
            // from 0, 0 to 10, 0 with t = 4, pixel 11, 0 is painted (2.5 <= 4) and pixel 12, 0 is
            // not (6.5 > 4).
            float u = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
            float ex = px - u * dx, ey = py - u * dy;
            if (ex * ex + ey * ey <= half * half) blend(i, j, c);
        }
}

void Canvas::fillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Colour c) {
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    float area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0) return;
    int ix0 = static_cast<int>(std::floor(std::min({x0, x1, x2}))), ix1 = static_cast<int>(std::ceil(std::max({x0, x1, x2})));
    int iy0 = static_cast<int>(std::floor(std::min({y0, y1, y2}))), iy1 = static_cast<int>(std::ceil(std::max({y0, y1, y2})));
    for (int j = std::max(iy0, 0); j <= std::min(iy1, h_ - 1); ++j)
        for (int i = std::max(ix0, 0); i <= std::min(ix1, w_ - 1); ++i) {
            float px = i + 0.5f, py = j + 0.5f;
            float a = edge(x0, y0, x1, y1, px, py), b = edge(x1, y1, x2, y2, px, py), d = edge(x2, y2, x0, y0, px, py);
            // The sign of the area tells the winding, so the corners may be given in either order.
            // Centres exactly on an edge count as inside.
            bool in = area > 0 ? (a >= 0 && b >= 0 && d >= 0) : (a <= 0 && b <= 0 && d <= 0);
            if (in) blend(i, j, c);
        }
}

namespace {
// 5x7 glyphs, one byte per row, the low five bits from left (bit 4) to right (bit 0).
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},    {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},   {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},     {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
    {'F', {31, 16, 16, 30, 16, 16, 16}}, {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},    {'K', {17, 18, 20, 24, 20, 18, 17}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},  {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}}, {'W', {17, 17, 17, 21, 21, 21, 10}},
    {'X', {17, 17, 10, 4, 10, 17, 17}},  {'Y', {17, 17, 17, 10, 4, 4, 4}},  {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'+', {0, 4, 4, 31, 4, 4, 0}},       {'-', {0, 0, 0, 31, 0, 0, 0}},     {'.', {0, 0, 0, 0, 0, 12, 12}},
    {'/', {1, 1, 2, 4, 8, 16, 16}},      {'!', {4, 4, 4, 4, 4, 0, 4}},      {'?', {14, 17, 1, 2, 4, 0, 4}},
    {'#', {10, 10, 31, 10, 31, 10, 10}}, {':', {0, 12, 12, 0, 12, 12, 0}},
};
const Glyph* glyph(char c) {
    // Small letters share the capitals' glyphs. A character without a glyph gives null, which text
    // turns into a blank cell; spaces work that way.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}
}  // namespace

// Each character takes six columns, five for the glyph and one gap, and the last gap is not
// counted. "12" at scale 3 is 2 * 18 - 3 = 33 wide, while text returns 36 because its advance
// keeps the gap.
int Canvas::textWidth(const std::string& s, int scale) { return s.empty() ? 0 : static_cast<int>(s.size()) * 6 * scale - scale; }

int Canvas::text(int x, int y, const std::string& s, int scale, Colour c) {
    int cx = x;
    for (char ch : s) {
        // Bit 4 is the leftmost column, so the mask 16 moves right with `col`. Each set bit
        // becomes a square of `scale` pixels.
        if (const Glyph* g = glyph(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (16 >> col)) fillRect(cx + col * scale, y + row * scale, scale, scale, c);
        cx += 6 * scale;
    }
    return cx - x;
}

void Canvas::textCentred(int cx, int cy, const std::string& s, int scale, int maxWidth, Colour c) {
    while (scale > 1 && textWidth(s, scale) > maxWidth) --scale;
    // The scale has been lowered until the text fits, but not below 1, so a long text can still be
    // wider than `maxWidth`.
    text(cx - textWidth(s, scale) / 2, cy - 7 * scale / 2, s, scale, c);
}

void Canvas::draw(const Canvas& o, int x, int y) {
    // Goes through blend, so transparent parts of `o` leave this canvas as it was and parts beyond
    // the edge are dropped.
    for (int j = 0; j < o.h_; ++j)
        for (int i = 0; i < o.w_; ++i) blend(x + i, y + j, o.get(i, j));
}

std::vector<unsigned char> Canvas::png() const {
    engine::Image image;
    // An empty result means the image refused the pixels, so callers have no PNG bytes to write.
    if (!image.initWithRawData(px_.data(), w_, h_)) return {};
    return image.encodePng();
}

}  // namespace content
