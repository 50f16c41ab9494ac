#pragma once
#include <string>
#include <vector>

class Obj;

// Placeholder art: every picture the game names that content/raw does not hold is drawn from
// the styles in content/art/ (plain shapes, colours per kind, a readable label), so a fresh
// build has a picture behind every name. What is drawn:
//   - each atlas page under raw/ whose picture is missing: every region in the pose its name
//     says ("body" standing, "attack" striking, "weapon", ...), facing right;
//   - every image of the configuration's "img" table, and the extra files of art/ui.json;
//   - the world pages' thumbnails "world_map_bg_NN_thumb.jpg", with the level flags of "map.dat".
namespace content {

struct Options;

// `levels` is the compiled level list (for the flags on the thumbnails), or null.
bool compileArt(const Options& options, const Obj* levels, std::vector<std::string>& log);

}  // namespace content
