// Level sources -> level records and pictures. Index: grid reading; pictures; roads (named
// cells -> lanes in design units); the record.
#include "tools/LevelCompiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "core/Obj.h"
#include "platform/engine/base/Rand48.h"
#include "tools/ContentCompiler.h"
#include "tools/LevelRecord.h"

namespace fs = std::filesystem;

namespace content {

// The record stays null when compileLevel gives up before building it, hence the test. Copying is
// deleted in the header, so one CompiledLevel gives back its one reference once.
CompiledLevel::~CompiledLevel() {
    if (record) record->release();
}

namespace {

// Digits count as names too, so a road's "via" can list holes. '@' is not included: callers that
// accept the Town Center as a named cell test for it separately.
bool isName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isHole(char c) { return c >= '0' && c <= '9'; }
// Named cells, holes and the Town Center are painted as road as well; otherwise the painted road
// would have gaps wherever a road cell carries a name.
bool isRoad(char c) { return c == '=' || isName(c) || c == '@'; }
bool isSpot(char c) { return c == '+' || c == '!'; }
// The grid characters that are not names. readLevelGrid refuses whatever is neither a name nor in
// this string, so a new cell kind has to be added here as well.
const std::string kLegend = "~.#=@+!";

// A cell's centre in design units, y up (row 0 is the top of the map).
struct Point {
    double x = 0, y = 0;
};
// Rows count downwards and design units upwards, so the row is flipped. With a height of 10,
// column 0, row 0 gives (12, 228) and row 9 gives y = 12.
Point centre(const LevelGrid& g, int col, int row) {
    return {(col + 0.5) * kCellDesign, (g.height - 1 - row + 0.5) * kCellDesign};
}

std::string cellName(int col, int row) { return "column " + std::to_string(col) + ", row " + std::to_string(row); }

}  // namespace

// Faults are collected instead of stopping at the first, so one run lists every bad row. `out` is
// filled even when the result is false and must not be used then.
bool readLevelGrid(const std::string& text, LevelGrid& out, Report& report) {
    out = LevelGrid();
    size_t start = 0;
    int line = 0;
    bool ok = true;
    std::map<char, int> seen;
    // The end of the text counts as a line end, so a last row without a newline is still read.
    // Setting start to size() + 1 is what ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string row = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        ++line;
        while (!row.empty() && (row.back() == '\r' || row.back() == ' ' || row.back() == '\t')) row.pop_back();
        // Skipped lines are not rows of the map. That is why messages carry two numbers: the key
        // counts grid rows, `line` counts lines of the source.
        if (row.empty() || row.rfind("//", 0) == 0) continue;
        std::string key = childKey("grid", static_cast<int>(out.rows.size()));
        for (size_t i = 0; i < row.size(); ++i) {
            char c = row[i];
            if (!isName(c) && kLegend.find(c) == std::string::npos) {
                report.error(key, std::string("'") + c + "' (line " + std::to_string(line) + ") is not a grid character");
                ok = false;
            } else if ((isName(c) || c == '@') && seen[c]++) {
                report.error(key, std::string("'") + c + "' names a second cell (each name marks one cell)");
                ok = false;
            }
        }
        // The first row sets the width. LevelGrid::at does no range check of its own, so the code
        // that later walks width x height relies on equal rows.
        if (!out.rows.empty() && row.size() != out.rows[0].size()) {
            report.error(key, "has " + std::to_string(row.size()) + " cells, the first row " + std::to_string(out.rows[0].size()));
            ok = false;
        }
        // A refused row is kept too, so that the row numbers in later messages stay right.
        out.rows.push_back(row);
    }
    out.height = static_cast<int>(out.rows.size());
    out.width = out.rows.empty() ? 0 : static_cast<int>(out.rows[0].size());
    // The path grid keeps cell numbers in 16 bits; pictures stay well inside the image limit.
    if (out.width < 4 || out.height < 4 || out.width > 1024 || out.height > 1024) {
        report.error("grid", "must be 4 to 1024 cells wide and high (is " + std::to_string(out.width) + " x " +
                                 std::to_string(out.height) + ")");
        ok = false;
    }
    // Together with the duplicate test above this guarantees exactly one '@', which compileLevel
    // relies on when it looks the cell up. It is skipped after other errors.
    if (ok && !seen['@']) {
        report.error("grid", "has no Town Center '@'");
        ok = false;
    }
    return ok;
}

// Stops at the first fault, unlike readLevelGrid. The width and height of `out` stay 0 until every
// row has passed. The result has no '@' and no named cells.
bool readBenchmarkMap(const std::string& text, LevelGrid& out, Report& report) {
    out = LevelGrid();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    int width = -1, height = -1;
    size_t row = 0;
    // Header lines may come in either order, and others such as "type" are passed over. The
    // offsets 7 and 6 skip "height " and "width "; text that is no number becomes 0 and fails the
    // range check below.
    for (; row < lines.size() && lines[row] != "map"; ++row) {
        if (lines[row].rfind("height ", 0) == 0) height = std::atoi(lines[row].c_str() + 7);
        if (lines[row].rfind("width ", 0) == 0) width = std::atoi(lines[row].c_str() + 6);
    }
    if (row == lines.size() || width < 1 || height < 1 || width > 1024 || height > 1024) {
        report.error("", "not a benchmark map (a header with \"height\", \"width\" of 1 to 1024, then \"map\")");
        return false;
    }
    for (int r = 0; r < height; ++r) {
        // Map row r stands r + 1 lines below "map". A text that ends early gives a null line,
        // reported like a row of the wrong width; lines after the last row are ignored.
        const std::string* line = row + 1 + r < lines.size() ? &lines[row + 1 + r] : nullptr;
        if (!line || static_cast<int>(line->size()) != width) {
            report.error(childKey("map", r), "must have " + std::to_string(width) + " cells");
            return false;
        }
        std::string cells;
        for (char c : *line) cells += c == '.' || c == 'G' ? '.' : '#';
        out.rows.push_back(cells);
    }
    out.width = width;
    out.height = height;
    return true;
}

// Row 0 is the top in the grid and in the picture, so nothing is flipped here. Names, holes, spots
// and the Town Center all come out as open ground.
Canvas collisionPicture(const LevelGrid& g) {
    Canvas c(g.width, g.height);
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col) {
            char ch = g.at(col, row);
            c.set(col, row, ch == '~' ? Colour(0, 0, 0, 0) : ch == '#' ? Colour(0, 0, 0) : Colour(255, 255, 255));
        }
    return c;
}

// Paints in layers, each over the one before: ground, road rims, road surfaces, then objects. The
// same grid and seed give the same picture, as all variation comes from one generator. Adding or
// moving a draw from it changes the look of everything painted afterwards.
Canvas backgroundPicture(const LevelGrid& g, unsigned long long seed) {
    const int s = kCellDesign;
    Canvas c(g.width * s, g.height * s);
    // The characters of the grid are mixed into the seed, so two levels with the same seed still
    // differ in their speckles and trees. The product may wrap, which is well defined for unsigned
    // values.
    unsigned long long h = seed;
    for (const auto& r : g.rows)
        for (char ch : r) h = h * 131 + static_cast<unsigned char>(ch);
    engine::Rand48 rng(h);
    const Colour grass(88, 142, 64), road(196, 170, 122), water(52, 98, 160), plaza(160, 156, 146);
    // Ground: each cell its base colour in speckles of a few shades (few shades keep the
    // picture small).
    const int speck = 6;
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col) {
            char ch = g.at(col, row);
            Colour base = ch == '~' ? water : grass;
            c.fillRect(col * s, row * s, s, s, base);
            // With 24 pixels per cell and speckles of 6, each cell has 4 x 4 of them and takes 16
            // numbers from the generator, whether or not a speckle is painted.
            for (int y = 0; y < s; y += speck)
                for (int x = 0; x < s; x += speck) {
                    // Values 0, 1 and 2 paint a darker, slightly darker or lighter speckle; the
                    // other values leave the base colour.
                    long shade = rng.nextLong() % 8;
                    if (shade < 3) c.fillRect(col * s + x, row * s + y, speck, speck, base.scaled(shade == 0 ? 0.9f : shade == 1 ? 0.95f : 1.06f));
                }
        }
    // Roads as overlapping discs, so that bends and junctions come out round.
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
            if (isRoad(g.at(col, row))) c.fillCircle((col + 0.5f) * s, (row + 0.5f) * s, s * 0.85f, road.scaled(0.85f));
    // The surface needs a pass of its own after all rims; in a single pass, the rim of the next
    // cell would cut across the road already painted. A radius of 0.7 x 24 = 16.8 pixels makes
    // discs 24 pixels apart overlap.
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
            if (isRoad(g.at(col, row))) c.fillCircle((col + 0.5f) * s, (row + 0.5f) * s, s * 0.7f, road);
    // Objects reach beyond their own cell, so they wait until the ground and roads are finished.
    // Among themselves, those later in reading order cover earlier ones.
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col) {
            char ch = g.at(col, row);
            float cx = (col + 0.5f) * s, cy = (row + 0.5f) * s;
            if (ch == '#') {
                if (rng.nextLong() % 3 == 0) {  // a rock
                    c.fillEllipse(cx, cy + 2, s * 0.55f, s * 0.42f, Colour(96, 96, 100));
                    c.fillEllipse(cx - 2, cy - 1, s * 0.38f, s * 0.28f, Colour(140, 140, 146));
                } else {  // a tree
                    c.fillCircle(cx, cy, s * 0.62f, Colour(34, 78, 36));
                    c.fillCircle(cx - 2, cy - 3, s * 0.4f, Colour(52, 110, 50));
                }
            } else if (ch == '@') {
                // The square covers the '@' cell and three cells on each side, 7 x 7 in all, and
                // hides the road discs below it. The lines then mark the edges of its cells.
                c.fillRect(col * s - 3 * s, row * s - 3 * s, 7 * s, 7 * s, plaza);
                for (int k = -3; k <= 3; ++k) {
                    c.line((col + k) * s, (row - 3) * s, (col + k) * s, (row + 4) * s, 1, plaza.scaled(0.8f));
                    c.line((col - 3) * s, (row + k) * s, (col + 4) * s, (row + k) * s, 1, plaza.scaled(0.8f));
                }
            } else if (isHole(ch)) {
                c.fillEllipse(cx, cy, s * 1.3f, s * 0.9f, Colour(92, 64, 40));
                c.fillEllipse(cx, cy, s * 0.9f, s * 0.55f, Colour(30, 20, 14));
            } else if (isSpot(ch)) {
                // The ring tells the two spots apart: red for the exposed '!', grey for '+'.
                c.fillCircle(cx, cy, s * 1.7f, Colour(150, 120, 84));
                c.ring(cx, cy, s * 1.7f, 3, ch == '!' ? Colour(190, 60, 50) : Colour(110, 108, 104));
            }
        }
    return c;
}

namespace {

// One road of the source: named cells in walking order, lanes side by side.
struct RoadSource {
    // Cell centres in design units, one for each character of "via". Only the lanes made from this
    // line go into the record.
    std::vector<Point> centre;
    bool fromBorder = false;
    Point outward;  // unit vector off the map, for roads entering at the border
};

// Two equal points give a zero vector instead of a division by zero. lane() relies on this where a
// road turns straight back.
Point normalised(double x, double y) {
    double len = std::sqrt(x * x + y * y);
    return len > 0 ? Point{x / len, y / len} : Point{0, 0};
}

// The centre line moved sideways by `offset` design units (to the left of the walking direction
// for positive offsets), corners mitred.
std::vector<Point> lane(const std::vector<Point>& line, double offset) {
    // Each corner moves along the bisector of the two segments' normals. Dividing by the cosine of
    // half the turn keeps the lane at its full distance from both segments: at a right angle the
    // cosine is 0.707, so the corner moves 1.41 times the offset. The result has one point for
    // each input point.
    std::vector<Point> out;
    size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        // The ends have only one segment: the last point reuses the incoming direction, the first
        // takes the outgoing one, so both move straight sideways.
        Point in = i > 0 ? normalised(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y) : Point{};
        Point next = i + 1 < n ? normalised(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y) : in;
        if (i == 0) in = next;
        // A quarter turn to the left, with y pointing up: walking along (1, 0) gives the normal
        // (0, 1).
        Point n0{-in.y, in.x}, n1{-next.y, next.x};
        Point m = normalised(n0.x + n1.x, n0.y + n1.y);
        // The lower bound keeps sharp turns from throwing the corner far away, at most 1 / 0.35 =
        // 2.86 times the offset. In a full reversal the normals cancel, m is zero and the point
        // stays on the centre line.
        double cosHalf = std::max(m.x * n0.x + m.y * n0.y, 0.35);
        out.push_back({line[i].x + m.x * offset / cosHalf, line[i].y + m.y * offset / cosHalf});
    }
    return out;
}

int rounded(double v) { return static_cast<int>(std::lround(v)); }

// The caller holds a reference and must release it after handing the array on.
Obj* intArray() { return new Obj(Obj::Array); }

// The first cell of the stretch a -> b that a road may not cross, or false.
bool blockedStretch(const LevelGrid& g, int c0, int r0, int c1, int r1, int& bc, int& br) {
    // Samples the straight line four times per cell along its longer axis, both ends included.
    // From (0, 0) to (3, 1) that is 12 steps, and step 6 lands on (1.5, 0.5), rounded to cell (2,
    // 1). Samples stay between the two ends, so at() stays inside the grid. bc and br are set only
    // when the result is true.
    int steps = 4 * std::max(std::abs(c1 - c0), std::abs(r1 - r0));
    for (int k = 0; k <= steps; ++k) {
        double t = steps ? static_cast<double>(k) / steps : 0;
        int c = rounded(c0 + (c1 - c0) * t), r = rounded(r0 + (r1 - r0) * t);
        char ch = g.at(c, r);
        if (ch == '#' || ch == '~') {
            bc = c, br = r;
            return true;
        }
    }
    return false;
}

// A misspelt key would otherwise be ignored in silence and its default used. The error does not
// stop the compilation, but it makes the final result false.
void checkKeys(const Obj& m, const std::set<std::string>& known, const std::string& key, Report& report) {
    for (const auto& kv : m.getMap())
        if (!known.count(kv.first)) report.error(childKey(key, kv.first), "is not a key of a level source");
}

}  // namespace

// Faults that leave nothing to build on (an unreadable source, a bad grid) return at once, with no
// record. Later ones are collected while the record is still built, so `out.record` can be set
// although the result is false.
bool compileLevel(const std::string& jsonPath, const std::string& pictureFolder, const UnitCatalogue& units,
                  CompiledLevel& out, Report& report) {
    const fs::path json(jsonPath);
    // The base name also gives the default grid file and the background picture: "level01.json"
    // leads to "level01.txt" and "level01.png".
    out.name = json.stem().string();
    std::string text;
    Obj src(Obj::Map);
    if (!readSourceFile(jsonPath, text)) {
        report.error("", "cannot be read");
        return false;
    }
    if (!parseSource(text, src, report)) return false;
    if (!src.is(Obj::Map)) {
        report.error("", "a level source must be an object");
        return false;
    }
    checkKeys(src, {"grid", "gold", "flag", "home", "pointers", "roads", "wave"}, "", report);

    // The name is taken relative to the JSON file's folder, so several levels can share one grid.
    std::string gridName = src.getString("grid", out.name + ".txt");
    fs::path gridPath = json.parent_path() / gridName;
    std::string gridText;
    if (!readSourceFile(gridPath.string(), gridText)) {
        report.error("grid", "the grid " + gridPath.string() + " cannot be read");
        return false;
    }
    // The grid gets a report of its own so that its messages name the text file instead of the
    // JSON file; they are then added to the caller's report.
    Report gridReport(gridPath.string());
    bool gridOk = readLevelGrid(gridText, out.grid, gridReport);
    report.append(gridReport);
    if (!gridOk) return false;
    const LevelGrid& g = out.grid;

    // Named cells.
    std::map<char, std::pair<int, int>> named;
    // No entry is overwritten here, because readLevelGrid has refused names used twice.
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
            if (isName(g.at(col, row)) || g.at(col, row) == '@') named[g.at(col, row)] = {col, row};

    Obj* record = new Obj(Obj::Map);
    // `out` owns the record from here on, so nothing below has to release it when errors turn up.
    out.record = record;
    record->add("bgr", pictureFolder + "/" + out.name + ".png");
    if (src.at("gold")) {  // checked with the record
        Obj* gold = new Obj(src.at("gold"));
        record->add("gold", gold);
        gold->release();
    } else {
        record->add("gold", 0);
    }
    const Obj* flag = src.at("flag");
    if (flag && (!flag->is(Obj::Array) || flag->size() != 2 || !flag->at(0)->is(Obj::Int) || !flag->at(1)->is(Obj::Int)))
        report.error("flag", "must be [x, y], the flag's place on the world map");
    record->add("x", flag && flag->is(Obj::Array) ? flag->getInt(0) : 0);
    record->add("y", flag && flag->is(Obj::Array) ? flag->getInt(1) : 0);

    // Objects: the Town Center first, then the building spots in reading order.
    Obj* objects = new Obj(Obj::Array);
    // Adding makes the record hold the array, so it can be released at once and still be filled
    // through the pointer. The other arrays below follow the same pattern.
    record->add("objects", objects);
    objects->release();
    // Places are in cells with y up, not in design units as centre() gives them: column 3, row 0
    // of a grid 10 high becomes (3.5, 9.5). "safe" is -1 for the Town Center, 1 for '+' and 0 for
    // '!'.
    auto place = [&](const std::string& name, int safe, int col, int row) {
        Obj* o = new Obj(Obj::Map);
        if (!name.empty()) o->add("name", name);
        o->add("safe", safe);
        o->add("x", col + 0.5);
        o->add("y", g.height - 1 - row + 0.5);
        objects->add(o);
        o->release();
    };
    place(src.getString("home", "Town Center"), -1, named['@'].first, named['@'].second);
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
            if (isSpot(g.at(col, row))) place("", g.at(col, row) == '+' ? 1 : 0, col, row);

    // Wave pointers at named cells, kept on screen.
    Obj* points = new Obj(Obj::Array);
    record->add("point", points);
    points->release();
    // Counts the pointers accepted, not those listed, and is the bound for each road's "point"
    // further down. The pointers must therefore be read before the roads.
    int pointerCount = 0;
    if (const Obj* pointers = src.at("pointers")) {
        for (int i = 0; pointers->is(Obj::Array) && i < pointers->size(); ++i) {
            // A pointer is a single character; a longer or empty text is reported like an unknown
            // cell.
            std::string n = pointers->getString(i);
            auto it = n.size() == 1 ? named.find(n[0]) : named.end();
            if (it == named.end()) {
                report.error(childKey("pointers", i), "\"" + n + "\" names no cell of the grid");
                continue;
            }
            Point p = centre(g, it->second.first, it->second.second);
            const double margin = 72;
            // The list is flat, x then y, so pointer n takes positions 2n and 2n + 1.
            points->add(rounded(std::clamp(p.x, margin, g.width * kCellDesign - margin)));
            points->add(rounded(std::clamp(p.y, margin, g.height * kCellDesign - margin)));
            ++pointerCount;
        }
        if (!pointers->is(Obj::Array)) report.error("pointers", "must be a list of named cells");
    }

    // Roads.
    Obj* paths = new Obj(Obj::Array);
    record->add("path", paths);
    paths->release();
    const Obj* roads = src.at("roads");
    if (roads && !roads->is(Obj::Array)) report.error("roads", "must be an array of roads");
    // A faulty road is reported and left out, and the loop goes on so that the remaining roads are
    // checked in the same run.
    for (int i = 0; roads && roads->is(Obj::Array) && i < roads->size(); ++i) {
        const Obj* r = roads->at(i);
        std::string k = childKey("roads", i);
        if (!r->is(Obj::Map)) {
            report.error(k, "must be a map");
            continue;
        }
        checkKeys(*r, {"via", "lanes", "spread", "point", "flyOnly"}, k, report);
        // Each character of the text is one cell: "aB@" walks from a over B to the Town Center.
        std::string via = r->getString("via", "");
        std::string vk = childKey(k, "via");
        bool ok = via.size() >= 2;
        if (!ok) report.error(vk, "needs two named cells or more (where the road starts ... where it ends)");
        RoadSource road;
        // Stops at the first bad cell, since each stretch needs a valid cell before it. The
        // previous name was therefore found already, and named[] below inserts nothing.
        for (size_t j = 0; ok && j < via.size(); ++j) {
            char ch = via[j];
            auto it = named.find(ch);
            if (it == named.end()) {
                report.error(vk, std::string("'") + ch + "' names no cell of the grid");
                ok = false;
            } else if (isHole(ch) && j != 0) {
                report.error(vk, std::string("hole '") + ch + "' can only start a road");
                ok = false;
            } else if (j > 0 && via[j - 1] == ch) {
                report.error(vk, std::string("'") + ch + "' follows itself");
                ok = false;
            } else {
                road.centre.push_back(centre(g, it->second.first, it->second.second));
                if (j > 0) {
                    auto prev = named[via[j - 1]];
                    int bc = 0, br = 0;
                    // Flying monsters cross woods and water.
                    if (!r->getInt("flyOnly", 0) && blockedStretch(g, prev.first, prev.second, it->second.first, it->second.second, bc, br)) {
                        report.error(vk, std::string("the stretch from '") + via[j - 1] + "' to '" + ch + "' crosses " +
                                             (g.at(bc, br) == '#' ? "an obstacle" : "the outside") + " at " + cellName(bc, br));
                        ok = false;
                    }
                }
            }
        }
        // Checked even when "via" has failed, so that all faults of a road show in one run. The
        // road is dropped only afterwards.
        int laneCount = r->getInt("lanes", 2);
        if (laneCount < 2 || laneCount > 8) {
            report.error(childKey(k, "lanes"), "must be 2 to 8 (monsters spread over the lanes; lane 1 is the reference)");
            ok = false;
        }
        double spread = r->getDouble("spread", 1.0);
        if (!(spread >= 0 && spread <= 4)) {
            report.error(childKey(k, "spread"), "must be 0 to 4 cells between neighbouring lanes");
            ok = false;
        }
        if (!ok) continue;
        auto first = named[via[0]];
        // A hole on the border does not count as a border start; it goes on to the distance test
        // below and is refused there.
        road.fromBorder = !isHole(via[0]) &&
                          (first.first == 0 || first.second == 0 || first.first == g.width - 1 || first.second == g.height - 1);
        // The battle lets monsters rise out of the ground where a road's start lies more than
        // 50 design units inside the map, and walk in elsewhere.
        Point start = road.centre[0];
        // The centre of the second cell from an edge lies at 36 units, that of the third at 60, so
        // a hole needs two cells between it and the edge.
        bool inside = start.x > 50 && start.y > 50 && start.x < g.width * kCellDesign - 50 && start.y < g.height * kCellDesign - 50;
        if (!road.fromBorder && !isHole(via[0])) {
            report.error(vk, std::string("'") + via[0] + "' is neither on the map's border nor a hole: a road starts at one of them");
            continue;
        }
        if (isHole(via[0]) && !inside) {
            report.error(vk, std::string("hole '") + via[0] + "' is too close to the map's edge for monsters to rise from it " +
                                 "(keep it 2 cells in)");
            continue;
        }
        // Columns are tested first, so a road starting in a corner enters from the side. Row 0 is
        // the top of the map, so its outward direction is +y.
        if (road.fromBorder)
            road.outward = first.first == 0 ? Point{-1, 0} : first.first == g.width - 1 ? Point{1, 0}
                         : first.second == 0 ? Point{0, 1} : Point{0, -1};
        Point root = road.centre[0];
        // Lane points are stored relative to this rounded start. They are rounded before it is
        // subtracted, so adding it back gives exactly the rounded position.
        int rx = rounded(root.x), ry = rounded(root.y);
        Obj* group = new Obj(Obj::Map);
        group->add("x", rx);
        group->add("y", ry);
        // A road that names no pointer gets the first one, or -1 when the level has none.
        int pointer = r->at("point") ? r->getInt("point", 0) : (pointerCount > 0 ? 0 : -1);
        if (pointer < -1 || pointer >= pointerCount) {
            report.error(childKey(k, "point"), "wave pointer " + std::to_string(pointer) + " is not in \"pointers\" (" +
                                                   std::to_string(pointerCount) + " of them; -1 for none)");
            pointer = -1;
        }
        group->add("point", pointer);
        group->add("flyOnly", r->getInt("flyOnly", 0) ? 1 : 0);
        Obj* lanes = new Obj(Obj::Array);
        for (int l = 0; l < laneCount; ++l) {
            // The lanes are spread evenly around the centre line: four lanes at spread 1 lie at
            // -36, -12, 12 and 36 units, two lanes at -12 and 12. No lane runs on the centre line
            // when the count is even.
            double offset = (l - (laneCount - 1) / 2.0) * spread * kCellDesign;
            std::vector<Point> pts = lane(road.centre, offset);
            // Monsters of a border road walk in from just off the map.
            if (road.fromBorder) pts.insert(pts.begin(), Point{pts[0].x + road.outward.x * 2 * kCellDesign,
                                                               pts[0].y + road.outward.y * 2 * kCellDesign});
            // A flat list of x, y pairs. For a border road starting at (12, 228) and walking
            // right, the lane at offset 12 begins with the added point (-36, 240) and then (12,
            // 240), stored as -48, 12, 0, 12.
            Obj* flat = intArray();
            for (const Point& p : pts) {
                flat->add(rounded(p.x) - rx);
                flat->add(rounded(p.y) - ry);
            }
            lanes->add(flat);
            flat->release();
        }
        group->add("path", lanes);
        lanes->release();
        paths->add(group);
        group->release();
    }

    Obj* waves = src.at("wave") ? new Obj(src.at("wave")) : new Obj(Obj::Array);
    record->add("wave", waves);
    waves->release();
    // The monster monitor announces the kinds of a wave listed in its "new"; unless the source
    // says otherwise, that is every kind the wave sends.
    for (int i = 0; waves->is(Obj::Array) && i < waves->size(); ++i) {
        Obj* w = waves->at(i);
        const Obj* groups = w->is(Obj::Map) ? w->at("group") : nullptr;
        // A "new" given by the source is kept even when it is empty, which is how a level
        // announces nothing. Waves without a list of groups are left as they are.
        if (!groups || !groups->is(Obj::Array) || w->contain("new")) continue;
        Obj* kinds = new Obj(Obj::Array);
        std::set<std::string> listed;
        for (int j = 0; j < groups->size(); ++j) {
            std::string name = groups->at(j)->is(Obj::Map) ? groups->at(j)->getString("name", "") : "";
            // insert() tells whether the name is new, so each kind is listed once, in order of
            // first appearance: goblin, archer, goblin gives goblin, archer. Names that are not
            // monsters are left out.
            if (units.isMonster(name) && listed.insert(name).second) kinds->add(name);
        }
        w->add("new", kinds);
        kinds->release();
    }

    // Runs last because it judges the finished record, including the parts filled in by default.
    // The key is empty because the record has a file of its own.
    checkLevelRecord(*record, "", units, report);
    return report.ok();
}

}  // namespace content
