#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/art/Canvas.h"

// Packs pictures into one sprite sheet: a page picture and a property list of frames named
// like the pictures' own files, so a sprite finds the same picture in the sheet or on disk.
// A sheet's page stays in memory as long as any of its pictures shows, so it holds only
// pieces: a picture of a quarter screen or more (a background, a dialog) is left out and
// drawn from its own file, and the page is packed tight (skyline, at the width of least
// area, then the squarest). Tallest first, ties by width then name: the same pictures give the same bytes.
namespace content {

struct SheetFrame {
    std::string name;
    const Canvas* picture = nullptr;
};

struct PackedSheet {
    Canvas page{1, 1};
    std::string plist;  // format 2, naming `textureFile` relative to the plist's folder
    std::vector<std::string> leftOut;  // pictures too large to share a page, by name
};

// Pictures of at least this many pixels are left out of sheets (a quarter of the
// 1920 x 1080 design screen).
constexpr long kLargestPackedArea = 1920L * 1080 / 4 - 1;

PackedSheet packSheet(std::vector<SheetFrame> frames, const std::string& textureFile, int maxWidth = 2048);

}  // namespace content
