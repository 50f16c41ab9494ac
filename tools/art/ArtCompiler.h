#pragma once
#include <string>
#include <vector>

class Obj;

// The demo art: every picture the game names that content/raw does not hold is rendered from the
// SVG sources of content/art/svg (shared palette and shapes, see SvgLibrary) in the styles of
// content/art/units.json and ui.json, so a fresh build has a designed picture behind every name:
//   - each atlas page under raw/ whose picture is missing: every region in the pose its name
//     says ("body" standing, "attack" striking, "weapon", ...), facing right;
//   - every image of the configuration's "img" table, and the extra files of art/ui.json;
//   - the sprite sheets of ui.json's "sheets": listed pictures packed into one page each;
//   - the world pages' thumbnails "world_map_bg_NN_thumb.jpg", with the level flags of "map.dat".
namespace content {

struct Options;

// `levels` is the compiled level list (for the flags on the thumbnails), or null.
bool compileArt(const Options& options, const Obj* levels, std::vector<std::string>& log);

}  // namespace content
