#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/art/Canvas.h"

// Packs pictures into one sprite sheet: a page picture and a property list of frames named
// like the pictures' own files, so a sprite finds the same picture in the sheet or on disk.
// Shelf packing, tallest first, ties by name: the same pictures give the same bytes.
namespace content {

struct SheetFrame {
    std::string name;
    const Canvas* picture = nullptr;
};

struct PackedSheet {
    Canvas page{1, 1};
    std::string plist;  // format 2, naming `textureFile` relative to the plist's folder
};

PackedSheet packSheet(std::vector<SheetFrame> frames, const std::string& textureFile, int maxWidth = 2048);

}  // namespace content
