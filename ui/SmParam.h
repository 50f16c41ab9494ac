/*
 * Holds layout settings as small reference-counted records, each tagged with a kind number. Layout
 * code asks for a record by kind and type together, so the number a class hands to the base
 * constructor must be the one it is requested under.
 */
#pragma once
#include <string>

#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

// Layout parameters, stored on a widget under their kind number.
class Param : public engine::Ref {
public:
    // In the derived classes the plain name Size means this enumerator, which is why engine types
    // are written with their namespace there.
    enum Kind { Size = 0, Anchor = 1, Pivot = 2, Margin = 3, Padding = 4, Image = 5, ContentAlign = 6, Orientation = 7 };
    explicit Param(int k = -1) : kind(k) {}
    int kind;
};

// -1: the parent's length; -2: wrap the content (honoured by SmLinear).
class SizeParam : public Param {
public:
    SizeParam() : Param(Size) {}
    // A fresh record asks for a fixed length of zero, not for wrapping.
    int width = 0, height = 0;
    // Small integers convert to float exactly, so SmLinear can compare a converted length with
    // these using ==.
    static constexpr int kMatchParent = -1;
    static constexpr int kWrapContent = -2;
};

class AnchorParam : public Param {
public:
    AnchorParam() : Param(Anchor) {}
    double x = 0, y = 0;
};

// Relative position inside the parent's padded area.
class PivotParam : public Param {
public:
    PivotParam() : Param(Pivot) {}
    double x = 0, y = 0;
};

class MarginParam : public Param {
public:
    MarginParam() : Param(Margin) {}
    int left = 0, top = 0, right = 0, bottom = 0;
};

class PaddingParam : public Param {
public:
    PaddingParam() : Param(Padding) {}
    int left = 0, top = 0, right = 0, bottom = 0;
};

class ImageParam : public Param {
public:
    ImageParam() : Param(Image) {}
    std::string image;
};

class ContentAlignParam : public Param {
public:
    ContentAlignParam() : Param(ContentAlign) {}
    float x = 0.5f, y = 0.5f;
    engine::Vec2 toVec2() const { return engine::Vec2(x, y); }
};

// 0 horizontal, 1 vertical.
class OrientationParam : public Param {
public:
    OrientationParam() : Param(Orientation) {}
    int orientation = 0;
};
