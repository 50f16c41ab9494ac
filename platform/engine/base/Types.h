/*
 * Provides small value types for 2D geometry, colours and blending. A rectangle is an origin plus
 * a size, and its edge getters feed the overlap tests and combinations; the affine transform maps
 * points, and maps a rectangle by way of its corners. Floats are compared exactly, with no
 * tolerance. Constants of a type's own kind are declared inside it and defined after it, where the
 * type is complete.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
};
// inline allows this definition in a header included by many source files, which then share one
// object.
inline const Vec2 Vec2::ZERO{0, 0};
inline const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};

inline Size operator*(const Size& s, float f) { return Size(s.width * f, s.height * f); }

struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator==(const Rect& o) const { return equals(o); }
    // Edges count as inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // True unless one rectangle lies wholly beyond a side of the other, so touching edges count.
    // Rect(0,0,10,10) and Rect(10,0,5,5) intersect here, yet intersection() returns an empty
    // rectangle for them.
    bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() || o.getMaxY() < getMinY());
    }
    // The overlap; an empty rectangle at the origin when there is none.
    Rect intersection(const Rect& o) const {
        float x0 = std::fmax(getMinX(), o.getMinX()), y0 = std::fmax(getMinY(), o.getMinY());
        float x1 = std::fmin(getMaxX(), o.getMaxX()), y1 = std::fmin(getMaxY(), o.getMaxY());
        if (x1 <= x0 || y1 <= y0) return Rect();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // Smallest rectangle covering both. An empty one still counts as a point: Rect() with
    // Rect(5,5,2,2) gives Rect(0,0,7,7).
    Rect unionWithRect(const Rect& o) const {
        float x0 = std::fmin(getMinX(), o.getMinX()), y0 = std::fmin(getMinY(), o.getMinY());
        float x1 = std::fmax(getMaxX(), o.getMaxX()), y1 = std::fmax(getMaxY(), o.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // One flat side is enough, and a negative size counts as empty too.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    static const Rect ZERO;
};
inline const Rect Rect::ZERO{};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    // Takes red from bits 16-23, green from 8-15 and blue from 0-7, ignoring higher bits: 0xFF8000
    // gives 255, 128, 0.
    static Color3B fromRGB(int rgb) { return Color3B((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline const Color3B Color3B::WHITE{255, 255, 255};
inline const Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4B() = default;
    Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE;
};
inline const Color4B Color4B::WHITE{255, 255, 255, 255};

// Row-vector 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(const Vec2& p) const { return Vec2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
    // Applies `this` first, then `o`.
    AffineTransform then(const AffineTransform& o) const {
        // The matrix product this * o, so the order matters. Moving by (10, 0) and then scaling by
        // 2 gives a = 2 and tx = 10 * 2 = 20, which takes x = 1 to 22.
        return AffineTransform{a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                               tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A zero determinant means the plane is flattened to a line or point and cannot be mapped
        // back; callers get the identity.
        if (det == 0) return AffineTransform{};
        float id = 1.0f / det;
        // For scale 2 and tx 20, det is 4, so a becomes 2 / 4 = 0.5 and tx becomes -2 * 20 / 4 =
        // -10, which takes 22 back to 1.
        return AffineTransform{d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // Axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const {
        // All four corners are needed, since a turn or flip can make any of them the extreme one.
        // A quarter turn (a=0, b=1, c=-1, d=0) takes Rect(0,0,4,2) to Rect(-2,0,2,4).
        Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                     apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
        // Seeded from a real corner, because starting at 0 would stretch the box to the origin.
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::fmin(x0, q.x); x1 = std::fmax(x1, q.x);
            y0 = std::fmin(y0, q.y); y1 = std::fmax(y1, q.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    static const AffineTransform IDENTITY;
};
inline const AffineTransform AffineTransform::IDENTITY{};

// Factors that weigh the source and destination colours before they are added. The default suits
// premultiplied colours: 200 at half alpha is already stored as 100, so the source factor is One,
// whereas straight alpha needs SrcAlpha to get there.
struct BlendFunc {
    enum Factor : uint16_t { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha };
    Factor src = One, dst = OneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFunc::One, BlendFunc::OneMinusSrcAlpha};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SrcAlpha, BlendFunc::OneMinusSrcAlpha};
// Keeps the destination whole and scales the source by its alpha, so it expects straight alpha.
inline const BlendFunc BlendFunc::ADDITIVE{BlendFunc::SrcAlpha, BlendFunc::One};

// How a textured node is shaded; the grey look is the disabled-widget look.
enum class ShaderLook { Default, Greyscale };

}  // namespace engine
