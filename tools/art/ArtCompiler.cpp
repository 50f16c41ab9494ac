// Renders the demo art from its SVG sources and packs it into sprite sheets.
#include "tools/art/ArtCompiler.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/Obj.h"
#include "platform/engine/image/Image.h"
#include "tests/support/JpegEncode.h"
#include "tools/ContentCompiler.h"
#include "tools/art/Canvas.h"
#include "tools/art/SheetPacker.h"
#include "tools/art/SvgLibrary.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// How one picture is drawn: the SVG source (`shape`, a template of art/svg) and its colour.
struct Style {
    std::string shape = "effect";
    Colour colour = Colour(200, 120, 60);
};

// Reads a JSON source of art/ or raw/ into `out`; a missing file is not an error.
bool readJson(const fs::path& p, Obj& out, Report& report, bool required) {
    // Parse failures are recorded in `report`, and false covers both a missing file and an
    // unreadable one. compileArt ignores the result for its optional sources, because `out` starts
    // as an empty map there and lookups on it find nothing.
    std::string text;
    if (!fs::exists(p)) {
        if (required) report.error("", "is missing");
        return false;
    }
    return readSourceFile(p.string(), text) && parseSource(text, out, report);
}

Style styleFrom(const SvgLibrary& lib, const Obj* o, Style s, const std::string& key, Report& report) {
    // `s` comes in by value holding the fallback, so an entry overrides only what it names. A null
    // entry, or one that is not a map, returns the fallback unchanged.
    if (!o || !o->is(Obj::Map)) return s;
    s.shape = o->getString("shape", s.shape);
    if (const Obj* c = o->at("colour"); c && !lib.colour(c->getString(), s.colour))
        report.error(childKey(key, "colour"), "must be a palette name, \"#rrggbb\" or \"#rrggbbaa\"");
    return s;
}

// The style of a skeleton: its own entry, else the first "*suffix" or "prefix*" entry that
// matches, else a burst in a colour of its own name.
Style styleOf(const SvgLibrary& lib, const Obj* styles, const std::string& name, Report& report) {
    Style s;
    // The unsigned hash wraps on long names, which is well defined. Each channel takes a different
    // slice of it and stays within 80 to 229, so a name gets the same colour in every build. For
    // "a" the hash is 7 * 31 + 97 = 314, which gives red 80 + 14, green 80 + 2 and blue 80 + 0.
    unsigned h = 7;
    for (unsigned char ch : name) h = h * 31 + ch;
    s.colour = Colour(80 + h % 150, 80 + (h / 150) % 150, 80 + (h / 22500) % 150);
    if (!styles || !styles->is(Obj::Map)) return s;
    // The name colour in `s` is the fallback here and for the patterns below, so an entry that
    // sets only a shape still leaves the names it covers in different colours.
    if (const Obj* own = styles->at(name)) return styleFrom(lib, own, s, childKey("styles", name), report);
    for (const auto& kv : styles->getMap()) {
        const std::string& p = kv.first;
        // A lone "*" is skipped, so it cannot act as a catch-all entry.
        if (p.size() < 2) continue;
        // For "*_boss" and "orc_boss" the tail length is 5, so the name is compared from position
        // 3. The length test must come first: with a shorter name the unsigned subtraction would
        // wrap and compare would throw. The prefix case needs no such test, since compare from
        // position 0 just clips a short name and finds it unequal.
        bool match = p.front() == '*' ? name.size() >= p.size() - 1 && name.compare(name.size() - (p.size() - 1), p.size() - 1, p, 1) == 0
                   : p.back() == '*' ? name.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0
                                     : false;
        if (match) return styleFrom(lib, kv.second, s, childKey("styles", p), report);
    }
    return s;
}

// Draws `style` in `pose` into a box of the canvas; a shape without a source is an error.
bool drawStyle(const SvgLibrary& lib, Canvas& c, int x, int y, int w, int h, const Style& style, const std::string& pose,
               const std::string& key, Report& report) {
    // The library picks the source from shape and pose together, and an empty name means it found
    // none. That error goes under the entry's "shape" key, while a failure during drawing goes
    // under the entry itself with the library's own message.
    std::string name = lib.find(style.shape, pose), error;
    if (name.empty()) {
        report.error(childKey(key, "shape"), "has no SVG source art/svg/" + style.shape + ".svg");
        return false;
    }
    if (!lib.draw(c, x, y, w, h, name, style.colour, error)) {
        report.error(key, error);
        return false;
    }
    return true;
}

bool sizeOf(const Obj* o, int& w, int& h) {
    // Callers load `w` and `h` with their defaults first. An entry without a size leaves those
    // alone and counts as success; false is kept for a size that is malformed or outside 1 to
    // 4096.
    const Obj* size = o && o->is(Obj::Map) ? o->at("size") : nullptr;
    if (!size) return true;
    if (!size->is(Obj::Array) || size->size() != 2) return false;
    w = size->getInt(0), h = size->getInt(1);
    return w >= 1 && h >= 1 && w <= 4096 && h <= 4096;
}

bool writePicture(const fs::path& out, const std::string& rel, const std::vector<unsigned char>& bytes, Report& report) {
    fs::path p = out / rel;
    if (!writeBytes(p.string(), bytes)) {
        report.error("", "cannot write " + p.string());
        return false;
    }
    // Only a file that was really written is noted as generated. A failed write has already been
    // reported here, so callers need not report it again.
    noteGenerated(rel);
    return true;
}

// World page `page` (0-based) in the box: land, and the road between the flags of the levels
// that stand on it (flag places are map units, 1150 per page height, pages side by side).
void paintWorldPage(Canvas& c, int bx, int by, int bw, int bh, int page, const Obj* levels, bool numbers) {
    // Both box sides must be above zero, because the scatter of dark patches below takes
    // remainders by them. The patches depend only on `k` and `page`, so a page looks the same in
    // every build: on page 0 of a 1280 by 720 box, k = 4 lands at 1588 % 1280 = 308 and 892 % 720
    // = 172.
    c.fillRect(bx, by, bw, bh, Colour(96, 150, 70));
    for (int k = 0; k < 12; ++k)
        c.fillEllipse(bx + static_cast<float>((k * 397 + page * 131) % bw), by + static_cast<float>((k * 223 + page * 71) % bh),
                      bw * 0.07f, bh * 0.07f, Colour(78, 128, 58));
    // One scale, taken from the height, serves both axes, so a 16:9 box shows exactly one page
    // width of about 2044 units. At 720 pixels high, a level at x = 2500 on page 1 is 455.6 units
    // into the page and lands about 285 pixels from the left edge.
    const double unit = bh / 1150.0, pageWidth = 1150.0 * 1280 / 720;
    std::vector<std::pair<float, float>> flags;
    std::vector<int> numbersOf;
    for (int i = 0; levels && i < levels->size(); ++i) {
        double mx = levels->at(i)->getInt("x", 0) - page * pageWidth, my = levels->at(i)->getInt("y", 0);
        if (mx < 0 || mx >= pageWidth) continue;
        // Map y grows upwards and canvas y downwards, hence the subtraction from the bottom of the
        // box. The number stored next is the level's place in the whole list, not its place on
        // this page.
        flags.emplace_back(static_cast<float>(bx + mx * unit), static_cast<float>(by + bh - my * unit));
        numbersOf.push_back(i + 1);
    }
    float road = std::max(3.0f, bh / 72.0f), dot = std::max(4.0f, bh / 33.0f);
    // The road joins flags that follow each other in list order, leaving out levels of other
    // pages. It is drawn before the dots so that they cover its joints.
    for (size_t i = 1; i < flags.size(); ++i)
        c.line(flags[i - 1].first, flags[i - 1].second, flags[i].first, flags[i].second, road, Colour(200, 176, 120));
    for (size_t i = 0; i < flags.size(); ++i) {
        c.fillCircle(flags[i].first, flags[i].second, dot, Colour(180, 60, 50));
        if (numbers)
            c.textCentred(static_cast<int>(flags[i].first), static_cast<int>(flags[i].second), std::to_string(numbersOf[i]),
                          std::max(1, bh / 240), static_cast<int>(dot * 1.8f), Colour(250, 250, 245));
    }
}

// The page number in a world page skeleton's name ("worldmap2_point" -> 1), or -1.
int worldPageOf(const std::string& name) {
    size_t d = name.find_first_of("0123456789");
    return d == std::string::npos ? -1 : std::atoi(name.c_str() + d) - 1;
}

// Atlas pages missing from raw/: each region in its pose.
void drawAtlasPages(const SvgLibrary& lib, const fs::path& raw, const fs::path& out, const Obj* styles, const Obj* levels,
                    Report& styleReport, std::vector<std::string>& log, bool& ok) {
    // With the error code overloads a missing raw/ folder ends the function quietly instead of
    // throwing.
    std::error_code ec;
    if (!fs::is_directory(raw, ec)) return;
    std::vector<fs::path> atlases;
    for (auto it = fs::recursive_directory_iterator(raw, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!ec && it->is_regular_file() && it->path().extension() == ".atlas") atlases.push_back(it->path());
    // Directory order differs between file systems; sorting keeps the drawing order and the log
    // the same everywhere.
    std::sort(atlases.begin(), atlases.end());
    for (const fs::path& a : atlases) {
        Report report(a.string());
        Obj atlas(Obj::Map);
        if (!readJson(a, atlas, report, true) || !atlas.at("pages") || !atlas.at("pages")->is(Obj::Array)) {
            report.error("pages", "an atlas needs a list of pages");
        } else {
            // The style comes from units.json, so its errors go to that file's report and not to
            // the atlas's own.
            Style style = styleOf(lib, styles, a.stem().string(), styleReport);
            const Obj* pages = atlas.at("pages");
            for (int i = 0; i < pages->size(); ++i) {
                const Obj* page = pages->at(i);
                std::string k = childKey("pages", i), file = page->getString("file", "");
                // A page's file name is relative to its atlas, and the output repeats the folder
                // layout of raw/. An atlas in raw/hero with the page "a.png" gives "hero/a.png",
                // and "../b.png" gives "b.png" once normalised. A picture that already exists at
                // that place in raw/ is never drawn over.
                fs::path rel = (fs::relative(a.parent_path(), raw) / file).lexically_normal();
                if (file.empty() || fs::exists(raw / rel)) continue;
                int w = page->getInt("width", 0), h = page->getInt("height", 0);
                if (w < 1 || h < 1 || w > 4096 || h > 4096) {
                    report.error(k, "a drawn page needs a width and a height of 1 to 4096");
                    continue;
                }
                Canvas canvas(w, h);
                if (const Obj* regions = page->at("regions"); regions && regions->is(Obj::Map))
                    for (const auto& kv : regions->getMap()) {
                        const Obj* r = kv.second;
                        if (!r->is(Obj::Array) || r->size() != 4) continue;
                        // This shape is painted by code and needs no SVG source. The page number
                        // is read from the atlas name, and a name without digits counts as page 0.
                        if (style.shape == "worldpage")
                            paintWorldPage(canvas, r->getInt(0), r->getInt(1), r->getInt(2), r->getInt(3),
                                           std::max(0, worldPageOf(a.stem().string())), levels, false);
                        else
                            drawStyle(lib, canvas, r->getInt(0), r->getInt(1), r->getInt(2), r->getInt(3), style, kv.first,
                                      childKey(k, kv.first), report);
                    }
                // The page is written even if one of its regions could not be drawn; the region's
                // error still makes the whole run fail below.
                if (writePicture(out, rel.generic_string(), canvas.png(), report)) log.push_back("art " + rel.generic_string());
            }
        }
        if (!report.ok()) {
            // `ok` is shared by the whole run and is only ever lowered here, so a later good atlas
            // cannot hide an earlier bad one.
            ok = false;
            for (const auto& e : report.errors()) log.push_back(e);
        }
    }
}

// The sheets of the configuration's "plist" table: the pictures ui.json's "sheets" lists for a
// sheet (image indices and file names), and for every sheet it does not list an equal share of
// the image table in index order. Frames are named like the pictures' files; large pictures
// stay out (see packSheet) and are drawn from those files. A sheet raw/ holds is the artist's own.
void packSheets(const Obj* plist, const Obj* img, const Obj* lists, const std::map<std::string, Canvas>& drawn,
                const fs::path& raw, const fs::path& out, Report& report, std::vector<std::string>& log) {
    if (!plist || !plist->is(Obj::Array) || plist->size() == 0) return;
    const int sheets = plist->size(), images = img && img->is(Obj::Array) ? img->size() : 0;
    // The frames below keep pointers to canvases in `drawn` and in this map. Map nodes do not move
    // when more are added, so those pointers stay valid while a sheet is being collected; a vector
    // would break that.
    std::map<std::string, Canvas> decoded;  // pictures of raw/ a sheet takes in
    size_t leftOut = 0;
    auto pictureOf = [&](const std::string& name) -> const Canvas* {
        // Pictures drawn in this run come first, then those already decoded, and only then is the
        // file in raw/ read. A null result means the picture could not be read or decoded.
        if (auto it = drawn.find(name); it != drawn.end()) return &it->second;
        if (auto it = decoded.find(name); it != decoded.end()) return &it->second;
        std::string bytes;
        engine::Image image;
        if (!readSourceFile((raw / name).string(), bytes) || !image.initWithImageData(bytes)) return nullptr;
        Canvas c(image.getWidth(), image.getHeight());
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x) {
                auto p = image.pixel(x, y);
                c.set(x, y, Colour(p.r, p.g, p.b, p.a));
            }
        return &decoded.emplace(name, std::move(c)).first->second;
    };
    for (int s = 0; s < sheets; ++s) {
        const std::string sheet = plist->getString(s);
        if (sheet.empty() || fs::exists(raw / sheet)) continue;
        const std::string key = childKey("sheets", sheet);
        std::vector<std::string> names;
        if (const Obj* list = lists ? lists->at(sheet) : nullptr) {
            if (!list->is(Obj::Array)) report.error(key, "must be a list of image indices and file names");
            for (int i = 0; list->is(Obj::Array) && i < list->size(); ++i) {
                const Obj* e = list->at(i);
                if (e->is(Obj::String)) names.push_back(e->getString());
                else if (int index = e->getInt(); index >= 0 && index < images) names.push_back(img->getString(index));
                else report.error(childKey(key, i), "is not an index of the image table");
            }
        } else {
            // Integer division gives ranges that meet without gaps or overlaps. With 10 images and
            // 3 sheets they are 0 to 2, 3 to 5 and 6 to 9.
            for (int i = s * images / sheets; i < (s + 1) * images / sheets; ++i) names.push_back(img->getString(i));
        }
        // unique removes only neighbours, so the sort has to come first. Without this step, a
        // picture listed by index and again by file name would be packed twice.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        std::vector<SheetFrame> frames;
        // A picture the content lacks is left to the content check, which names who asks for it.
        for (const std::string& name : names)
            if (const Canvas* c = pictureOf(name)) frames.push_back({name, c});
        fs::path plistPath(sheet);
        // The page picture stands beside its plist under the same stem: "ui/a.plist" names the
        // texture "a.png", which is written to "ui/a.png".
        const std::string texture = plistPath.stem().string() + ".png";
        PackedSheet packed = packSheet(frames, texture);
        leftOut += packed.leftOut.size();
        const std::string pageRel = (plistPath.parent_path() / texture).generic_string();
        writePicture(out, pageRel, packed.page.png(), report);
        if (!writeBytes((out / sheet).string(), std::vector<unsigned char>(packed.plist.begin(), packed.plist.end())))
            report.error(key, "cannot write " + (out / sheet).string());
        else noteGenerated(sheet);
    }
    log.push_back("art " + std::to_string(sheets) + " sprite sheets (" + std::to_string(leftOut) +
                  " large pictures left to their own files)");
}

}  // namespace

// Order matters here. The SVG library and the style files are loaded before anything is drawn, and
// every named picture is drawn before packSheets runs, since the sheets take their frames from
// `drawn`. Problems are collected in reports, so one run shows as many as it can and returns false
// at the end.
bool compileArt(const Options& o, const Obj* levels, std::vector<std::string>& log) {
    const fs::path src(o.sourceDir), out(o.outputDir), art = src / "art", raw = src / "raw";
    bool ok = true;
    Report unitReport((art / "units.json").string()), uiReport((art / "ui.json").string()),
        libReport((art / "svg").string());
    SvgLibrary lib;
    if (fs::is_directory(art)) lib.load(art, libReport);
    Obj units(Obj::Map), ui(Obj::Map);
    readJson(art / "units.json", units, unitReport, false);
    readJson(art / "ui.json", ui, uiReport, false);
    const Obj* styles = units.at("styles");
    drawAtlasPages(lib, raw, out, styles, levels, unitReport, log, ok);

    // Pictures by name: the configuration's image table, then the extra files. Each is kept for
    // the sprite sheets.
    std::map<std::string, Canvas> drawn;
    // The "default" entry of ui.json sets the style and size that table images and extra files
    // start from; their own entries then override parts of it.
    Style base = styleFrom(lib, ui.at("default"), Style(), "default", uiReport);
    int baseW = 96, baseH = 96;
    if (!sizeOf(ui.at("default"), baseW, baseH)) uiReport.error("default.size", "must be [width, height], 1 to 4096");
    auto draw = [&](const std::string& name, const Obj* entry, Style s, const std::string& key) {
        // The first request for a name wins. The image table is walked first, then the extra
        // files, then the per-unit patterns, so a later entry for the same name has no effect. A
        // picture held by raw/ is not drawn at all.
        if (name.empty() || fs::exists(raw / name) || drawn.count(name)) return;
        s = styleFrom(lib, entry, s, key, uiReport);
        int w = baseW, h = baseH;
        if (!sizeOf(entry, w, h)) {
            uiReport.error(childKey(key, "size"), "must be [width, height], 1 to 4096");
            return;
        }
        Canvas canvas(w, h);
        if (const std::string tile = entry ? entry->getString("tile", "") : ""; !tile.empty()) {
            // The unit itself on a tile of its colour: cards and icons tell units apart at a glance.
            Style back = s;
            // The tile shares the colour and changes only the shape. At 96 by 96 the tile fills
            // the box, and the unit is drawn over it at 12, 12 in a 72 by 72 box, leaving a border
            // of one eighth on each side.
            back.shape = tile;
            drawStyle(lib, canvas, 0, 0, w, h, back, "body", key, uiReport);
            drawStyle(lib, canvas, w / 8, h / 8, w * 3 / 4, h * 3 / 4, s, "body", key, uiReport);
        } else {
            drawStyle(lib, canvas, 0, 0, w, h, s, "body", key, uiReport);
        }
        writePicture(out, name, canvas.png(), uiReport);
        // The canvas is moved into the map, so it must be written out before this line.
        drawn.emplace(name, std::move(canvas));
    };
    Obj config(Obj::Map);
    Report configReport((src / "containers" / "BRENNVALE.json").string());
    readJson(src / "containers" / "BRENNVALE.json", config, configReport, false);
    const Obj* img = config.at("img");
    if (fs::exists(art / "ui.json")) {
        const Obj* images = ui.at("images");
        if (img && img->is(Obj::Array))
            for (int i = 0; i < img->size(); ++i) {
                // JSON map keys are text, so the entry for image 3 is looked up under "3". An
                // image without an entry is drawn in the base style.
                std::string index = std::to_string(i);
                draw(img->getString(i), images ? images->at(index) : nullptr, base, childKey("images", index));
            }
        if (const Obj* files = ui.at("files"); files && files->is(Obj::Map))
            for (const auto& kv : files->getMap()) draw(kv.first, kv.second, base, childKey("files", kv.first));
    }
    // Per-unit pictures ("game_%s.png" and the like) for every unit and skill of the unit
    // configuration, in the unit's style.
    std::vector<std::string> keys;
    Obj unitConfig(Obj::Map);
    Report unitConfigReport((src / "containers" / "config.dat.json").string());
    if (ui.at("unitFiles") && readJson(src / "containers" / "config.dat.json", unitConfig, unitConfigReport, false))
        for (const char* list : {"objects", "skill"})
            if (const Obj* defs = unitConfig.at(list); defs && defs->is(Obj::Array))
                for (int i = 0; i < defs->size(); ++i)
                    if (defs->at(i)->is(Obj::Map))
                        keys.push_back(unitKey(defs->at(i)->getString("nameID", defs->at(i)->getString("name", ""))));
    if (const Obj* perUnit = ui.at("unitFiles"); perUnit && perUnit->is(Obj::Map))
        for (const auto& kv : perUnit->getMap())
            for (const std::string& key : keys) {
                std::string name = kv.first;
                size_t at = name.find("%s");
                // Only the first "%s" is replaced: "game_%s.png" with the key "orc" becomes
                // "game_orc.png". A pattern without "%s" is skipped, since every unit would ask
                // for the same file.
                if (key.empty() || at == std::string::npos) continue;
                name.replace(at, 2, key);
                draw(name, kv.second, styleOf(lib, styles, key, unitReport), childKey("unitFiles", kv.first));
            }
    if (!drawn.empty()) log.push_back("art " + std::to_string(drawn.size()) + " pictures by name");
    // This must follow the last call of `draw`, or pictures drawn later would be missing from the
    // sheets.
    packSheets(config.at("plist"), img, ui.at("sheets"), drawn, raw, out, uiReport, log);

    // World page thumbnails with the flags of their levels.
    Obj world(Obj::Array);
    Report worldReport((raw / "world.json").string());
    if (readJson(raw / "world.json", world, worldReport, false) && world.is(Obj::Array)) {
        const int tw = 1280, th = 720;
        // Only the number of entries in world.json matters here; their contents are not read. File
        // names count from 1, so page 0 becomes "world_map_bg_01_thumb.jpg".
        for (int page = 0; page < world.size(); ++page) {
            Canvas c(tw, th);
            paintWorldPage(c, 0, 0, tw, th, page, levels, false);  // the flags carry the numbers
            char name[64];
            std::snprintf(name, sizeof name, "world_map_bg_%02d_thumb.jpg", page + 1);
            if (writePicture(out, name, encodeJpeg(c.pixels().data(), tw, th, 85), worldReport)) log.push_back(std::string("art ") + name);
        }
    }
    // Atlas errors are not in this list, because drawAtlasPages has already logged them and
    // lowered `ok`.
    for (Report* r : {&libReport, &unitReport, &uiReport, &configReport, &worldReport})
        if (!r->ok()) {
            ok = false;
            for (const auto& e : r->errors()) log.push_back(e);
        }
    return ok;
}

}  // namespace content
