#pragma once
#include <string>
#include <vector>

#include "tools/art/Canvas.h"

class Obj;

// Levels drawn as ASCII grids become level records, collision pictures and backgrounds.
//
//   content/levels/<name>.json   what the grid cannot say: gold, the flag on the world map,
//                                roads as lists of named grid cells, wave pointers, waves
//   content/levels/<name>.txt    the grid, one character per cell, row 0 at the top
//
// Grid characters (lines starting with "//" are comments):
//   ~ outside the map       . open ground      # obstacle        = road
//   a-z A-Z a named road cell (roads list them in walking order)
//   0-9 a named hole (a road starting there rises out of the ground)
//   @ the Town Center       + building spot    ! exposed building spot (monsters attack its tower)
namespace content {

class Report;
struct UnitCatalogue;

// Size of one grid cell in design units: the battle's cell, and the background's pixels per cell.
constexpr int kCellDesign = 24;

struct LevelGrid {
    int width = 0, height = 0;
    std::vector<std::string> rows;  // rows[0] is the top of the map
    char at(int col, int row) const { return rows[size_t(row)][size_t(col)]; }
};

// Parses a grid; false with the reasons in `report` (keys "grid[row]").
bool readLevelGrid(const std::string& text, LevelGrid& out, Report& report);

// A grid benchmark map ("type octile", "height H", "width W", "map", then H rows; '.' and 'G'
// open, every other character an obstacle) as a grid of open ground and obstacles.
bool readBenchmarkMap(const std::string& text, LevelGrid& out, Report& report);

// The collision picture: open = opaque white, obstacle = opaque black, outside = transparent;
// one pixel per cell.
Canvas collisionPicture(const LevelGrid& grid);
// The background: kCellDesign pixels per cell, grass, road, spots, holes and the Town Center's
// square; `seed` varies the grass and the obstacles' looks.
Canvas backgroundPicture(const LevelGrid& grid, unsigned long long seed);

struct CompiledLevel {
    std::string name;  // the sources' base name ("level01")
    LevelGrid grid;
    Obj* record = nullptr;  // owned
    CompiledLevel() = default;
    CompiledLevel(const CompiledLevel&) = delete;
    CompiledLevel& operator=(const CompiledLevel&) = delete;
    ~CompiledLevel();
};

// Reads <name>.json and its grid and builds the level record; the pictures are named
// "<pictureFolder>/<name>.png" and "..._collision.png". False with the reasons in `report`.
bool compileLevel(const std::string& jsonPath, const std::string& pictureFolder, const UnitCatalogue& units,
                  CompiledLevel& out, Report& report);

}  // namespace content
