// The art sources: shapes, palette and their SVG files.
#include "tools/art/SvgLibrary.h"

#include <algorithm>
#include <cstdio>

#include "core/Obj.h"
#include "tools/ContentCompiler.h"
#include "tools/art/SvgRender.h"

namespace fs = std::filesystem;

namespace content {

namespace {
// Loads SVG templates and a colour palette from a folder, fills the {{...}} slots of a template
// and draws the rendered result onto a canvas. load has to run first; find then turns a shape and
// pose into a template name, and draw takes that name through fill and renderSvg. Finished
// pictures stay in rendered_, which draw changes although it is const. Colours enter the SVG text
// as six hex digits without alpha, so a template shows transparency only through {{opacity}}.
std::string hex(Colour c) {
    // Room for the hash sign, six digits and the closing zero.
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
    return b;
}
// Lighter without washing out: towards white by a third.
Colour lighter(Colour c) {
    // Integer steps: 60 becomes 60 + 195 / 3 = 125, and 255 stays 255.
    auto up = [](int v) { return v + (255 - v) / 3; };
    return Colour(up(c.r), up(c.g), up(c.b), c.a);
}
}  // namespace

bool SvgLibrary::load(const fs::path& artDir, Report& report) {
    // rendered_ can stay, because its key contains the whole filled text: a changed template or
    // colour gives a new key.
    templates_.clear();
    palette_.clear();
    std::string text;
    // A palette that cannot be read is passed over without an error and leaves the palette empty.
    if (readSourceFile((artDir / "palette.json").string(), text)) {
        Obj palette(Obj::Map);
        if (parseSource(text, palette, report) && palette.is(Obj::Map))
            for (const auto& kv : palette.getMap()) {
                Colour c;
                if (!parseColour(kv.second->getString(), c)) report.error(kv.first, "must be \"#rrggbb\" or \"#rrggbbaa\"");
                else palette_[kv.first] = c;
            }
    }
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error_code forms a missing folder ends the loop instead of throwing.
    for (auto it = fs::directory_iterator(artDir / "svg", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".svg") files.push_back(it->path());
    // Directory order depends on the file system; sorting gives the same order of messages on
    // every machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        if (!readSourceFile(p.string(), text)) {
            report.error(p.filename().string(), "cannot be read");
            continue;
        }
        // The file name without its ending is the key that find builds, such as "tower-attack".
        templates_[p.stem().string()] = text;
    }
    return report.ok();
}

bool SvgLibrary::colour(const std::string& text, Colour& out) const {
    auto it = palette_.find(text);
    if (it != palette_.end()) {
        out = it->second;
        return true;
    }
    return parseColour(text, out);
}

std::string SvgLibrary::find(const std::string& shape, const std::string& pose) const {
    // For "soldier" and "attack2" this tries "soldier-attack2", "soldier-attack", "soldier". For a
    // pose without that prefix the middle entry is empty and skipped.
    for (const std::string& name : {shape + "-" + pose, pose.rfind("attack", 0) == 0 ? shape + "-attack" : std::string(), shape})
        if (!name.empty() && templates_.count(name)) return name;
    return "";
}

// Works in one pass from left to right and does not scan inserted text again. An unknown template
// gives an empty string, which draw turns into an error.
std::string SvgLibrary::fill(const std::string& templateName, Colour fill, int w, int h) const {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) return "";
    const std::string& t = it->second;
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
        size_t open = t.find("{{", i);
        if (open == std::string::npos) {
            out.append(t, i, std::string::npos);
            break;
        }
        size_t close = t.find("}}", open + 2);
        // An unclosed slot is copied as it stands, so draw still finds its braces and refuses the
        // text.
        if (close == std::string::npos) {
            out.append(t, i, std::string::npos);
            break;
        }
        out.append(t, i, open - i);
        std::string key = t.substr(open + 2, close - open - 2);
        // Built-in names are tested before the palette, so a palette entry called "fill" or "w" is
        // never reached. Opacity is cut to five characters: alpha 128 gives "0.501".
        if (key == "fill") out += hex(fill);
        else if (key == "dark") out += hex(fill.scaled(0.62f));
        else if (key == "rim") out += hex(fill.scaled(0.4f));
        else if (key == "light") out += hex(lighter(fill));
        else if (key == "opacity") out += std::to_string(fill.a / 255.0).substr(0, 5);
        else if (key == "w") out += std::to_string(w);
        else if (key == "h") out += std::to_string(h);
        else if (auto p = palette_.find(key); p != palette_.end()) out += hex(p->second);
        else out += t.substr(open, close + 2 - open);  // left as written; the renderer says why
        i = close + 2;
    }
    return out;
}

// On failure `error` is set and the canvas stays untouched, since rendering happens in a separate
// box first.
bool SvgLibrary::draw(Canvas& canvas, int x, int y, int w, int h, const std::string& templateName, Colour fill,
                      std::string& error) const {
    std::string svg = this->fill(templateName, fill, w, h);
    if (svg.empty()) {
        error = "no SVG source \"" + templateName + "\"";
        return false;
    }
    if (svg.find("{{") != std::string::npos) {
        error = "svg/" + templateName + ".svg: unknown colour name near \"" + svg.substr(svg.find("{{"), 20) + "\"";
        return false;
    }
    // Many pictures share a source, a colour and a size (the image table's plain tiles): each
    // such picture is rendered once.
    const std::string key = std::to_string(w) + "x" + std::to_string(h) + "\n" + svg;
    // Size and filled text identify a picture completely; the colour counts through the text, and
    // templates with equal text share one entry.
    auto cached = rendered_.find(key);
    if (cached == rendered_.end()) {
        Canvas box(w, h);
        // A failed render is not stored, so the next call tries again.
        if (!renderSvg(svg, box, error)) {
            error = "svg/" + templateName + ".svg: " + error;
            return false;
        }
        cached = rendered_.emplace(key, std::move(box)).first;
    }
    canvas.draw(cached->second, x, y);
    return true;
}

}  // namespace content
