// The data behind the world map, apart from its nodes.
#include "screens/GameWorldLevels.h"

#include <cmath>

#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"

namespace GameWorldLevels {
namespace {
// Turns the two map files into arrays the map can use even after a failure, and computes flag
// places, level states and the page in view from plain values. Both readers reset the output list
// first and report problems through a result and a reason text. A failed level list stays empty,
// whereas the page list always ends with at least one page.
constexpr float kMapUnits = 1150;
constexpr double kMaxCoordinate = 1e6;  // far beyond any strip; keeps the float finite

double coordinate(const Obj* record, const char* key) {
    const Obj* v = record && record->is(Obj::Map) ? record->at(key) : nullptr;
    if (!v || !(v->is(Obj::Int) || v->is(Obj::Int64) || v->is(Obj::Double))) return 0;
    double d = v->getDouble();
    // NaN would pass both comparisons below unchanged, so it is caught here; infinities are
    // clamped like other large values.
    if (std::isnan(d)) return 0;
    return d < -kMaxCoordinate ? -kMaxCoordinate : d > kMaxCoordinate ? kMaxCoordinate : d;
}
// Without the autorelease pool, which only the main thread drains.
void addEmptyPage(Obj& list) {
    Obj* page = new Obj(Obj::Map);
    list.add(page);
    // The list keeps its own reference, so the creator's is given back.
    page->release();
}
}  // namespace

bool readLevels(const std::string& path, Obj& list, std::string& error) {
    list.clear();
    list.setObjType(Obj::Array);
    Obj read;
    if (!entry::openAndDecrypt(&read, path)) {
        error = "level list \"" + path + "\" is missing or damaged";
        return false;
    }
    if (!read.is(Obj::Array)) {
        error = "level list \"" + path + "\" is not a list";
        return false;
    }
    read.copyTo(list);
    if (list.empty()) {
        error = "level list \"" + path + "\" has no levels";
        return false;
    }
    return true;
}

bool readPages(const std::string& path, Obj& list, std::string& error) {
    list.clear();
    list.setObjType(Obj::Array);
    bool ok = true;
    std::vector<unsigned char> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    Obj read;
    if (bytes.empty()) {
        error = "page list \"" + path + "\" is missing";
        ok = false;
    } else if (!read.loadFrom(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()))) {
        error = "page list \"" + path + "\" is not JSON";
        ok = false;
    } else if (!read.is(Obj::Array)) {
        error = "page list \"" + path + "\" is not a list";
        ok = false;
    }
    if (ok)
        for (Obj* page : read.getArray()) {
            // A bad entry is replaced rather than dropped, so the pages after it keep their index.
            if (page && page->is(Obj::Map)) list.add(page);
            else addEmptyPage(list);
        }
    // The flags need a strip to stand on.
    if (list.empty()) addEmptyPage(list);
    return ok;
}

engine::Vec2 flagPosition(const Obj* record, float screenHeight) {
    // Coordinates are written for a strip 1150 units high: on a screen 575 high k is 0.5, and x =
    // 300 gives 150.
    float k = screenHeight / kMapUnits;
    return engine::Vec2(float(coordinate(record, "x")) * k, float(coordinate(record, "y")) * k);
}

std::vector<State> states(int count, const std::function<int(int)>& starOf, int* current) {
    std::vector<State> out(count > 0 ? size_t(count) : 0);
    int found = -1;
    for (int i = 0; i < count; ++i) {
        int s = starOf ? starOf(i + 1) : 0;
        if (s < 0) s = 0;
        // A level with stars counts as won even after the current one. Stars 3, 0, 2, 0 give won,
        // current, won, locked, with current index 1.
        if (s > 0 || found >= 0) {
            out[size_t(i)] = {s > 0 ? 0 : 2, s};
        } else {
            out[size_t(i)] = {1, 0};
            found = i;
        }
    }
    if (current) *current = found;
    return out;
}

int pageAt(float offset, float pageWidth, int pages) {
    if (pages <= 0) return -1;
    if (!(pageWidth > 0)) return 0;
    // Adding half a page before rounding down picks the nearest page: with width 1000, offset 400
    // gives 0 and offset 700 gives 1.
    float f = std::floor((offset + pageWidth * 0.5f) / pageWidth);
    // Written as a negation so that NaN also ends on page 0.
    if (!(f >= 0)) return 0;
    // The upper bound is tested as a float, before the cast, because a huge offset would not fit
    // an int.
    return f >= float(pages - 1) ? pages - 1 : int(f);
}

}  // namespace GameWorldLevels
