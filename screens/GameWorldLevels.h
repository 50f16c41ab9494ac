#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/Types.h"

class Obj;

// The data behind the world map, apart from its nodes: reading the level list ("map.dat", a
// scrambled container) and the page list ("world.json", plain JSON), the flag places, and the
// won / current / locked state of every level from the stars. Pure functions; any thread.
namespace GameWorldLevels {

// The level list into `list` (always an array afterwards). False with a reason when the
// file is missing, broken, not a list or empty: the map then has no levels.
bool readLevels(const std::string& path, Obj& list, std::string& error);
// The page list into `list`: an array of maps, at least one page (an entry that is not a map
// counts as a page with the default art). False with a reason when the file is missing, not
// JSON or not a list; one default page stands in then.
bool readPages(const std::string& path, Obj& list, std::string& error);
// Where a record's flag stands on the strip: ("x", "y") x screen height / 1150; a missing or
// non-numeric coordinate counts as 0.
engine::Vec2 flagPosition(const Obj* record, float screenHeight);

struct State {
    int type = 2;  // GameLevel::Type: 0 won, 1 current, 2 locked
    int stars = 0;
};
// For levels 1 .. count, with starOf(level number) the stars won there (0: none). The first
// level without stars is the current one and every later level without stars is locked;
// `current` gets its index, or -1 when every level has stars.
std::vector<State> states(int count, const std::function<int(int level)>& starOf, int* current = nullptr);

// The page whose middle is nearest the view's left edge plus half a page, clamped to the pages.
int pageAt(float offset, float pageWidth, int pages);

}  // namespace GameWorldLevels
