#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "tools/art/Canvas.h"

// The art sources: every picture is drawn from an SVG file of content/art/svg/. A file is a
// template an artist opens like any SVG; before rendering, "{{fill}}", "{{dark}}", "{{light}}"
// and "{{rim}}" become the picture's colour and its shades, "{{<name>}}" a colour of the shared
// palette (content/art/palette.json) and "{{w}}"/"{{h}}" the picture's size in pixels.
namespace content {

class Report;

class SvgLibrary {
public:
    // Reads palette.json and every svg/*.svg under `artDir`; problems go to `report`.
    bool load(const std::filesystem::path& artDir, Report& report);
    // A palette name or "#rrggbb"/"#rrggbbaa".
    bool colour(const std::string& text, Colour& out) const;
    // The template of `shape` for `pose`: "<shape>-<pose>", then "<shape>-attack" for every
    // pose starting with "attack", then "<shape>". Empty when there is none.
    std::string find(const std::string& shape, const std::string& pose) const;
    // Renders the template into the box (x, y, w, h) of `canvas`, blending over what is there.
    bool draw(Canvas& canvas, int x, int y, int w, int h, const std::string& templateName, Colour fill,
              std::string& error) const;
    // The template text with its colours filled in (what the renderer reads).
    std::string fill(const std::string& templateName, Colour fill, int w, int h) const;

private:
    std::map<std::string, std::string> templates_;
    std::map<std::string, Colour> palette_;
    mutable std::map<std::string, Canvas> rendered_;  // by size and filled text
};

}  // namespace content
