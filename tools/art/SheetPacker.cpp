// Packs pictures into one sprite sheet.
#include "tools/art/SheetPacker.h"

#include <algorithm>

namespace content {

namespace {
// Sets aside pictures over the area limit, sorts the rest by size, tries a range of page widths
// with a skyline packer, then draws the best layout onto one canvas and describes it in a plist.
// The link between a picture and its position is the index: places[i] belongs to frames[i], so the
// frames must keep their order once packing has begun. skyline writes only to its output
// parameters, which lets packSheet run it as a trial and copy the result when it beats the best so
// far. Each frame's picture must be non-null and stay alive during the call.
constexpr int kGap = 2;  // keeps filtering from bleeding a neighbour into a frame

// Names land in XML element text, where quotes need no escape. Bytes outside ASCII pass through as
// they are.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

struct Place {
    int x = 0, y = 0;
};

// Skyline bottom-left: each picture (with its gap) goes where its top edge is lowest, then
// leftmost, on the outline of what is placed. Gives the page size; false when a picture is
// wider than `width`.
bool skyline(const std::vector<SheetFrame>& frames, int width, std::vector<Place>& places, int& pageW, int& pageH) {
    // One flat stretch of the outline, with y the first free row under it. Segments run left to
    // right without holes and together span width + kGap.
    struct Segment {
        int x, y, w;
    };
    // The extra kGap lets the last picture's gap hang over the page edge: a 100 wide picture takes
    // 102 columns and still fits a width of 100.
    std::vector<Segment> line{{0, 0, width + kGap}};
    places.assign(frames.size(), Place{});
    pageW = pageH = 1;
    for (size_t f = 0; f < frames.size(); ++f) {
        const int w = frames[f].picture->width() + kGap, h = frames[f].picture->height() + kGap;
        int bestY = -1, bestX = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const int x = line[i].x;
            // Starts only grow from here on, so no later segment can fit either.
            if (x + w > width + kGap) break;
            int y = 0;
            // The picture must clear the lowest-reaching segment it spans: over one stretch at y
            // 10 and one at y 24 it goes to 24.
            for (size_t j = i; j < line.size() && line[j].x < x + w; ++j) y = std::max(y, line[j].y);
            // The strict comparison keeps the leftmost start when two are equally high.
            if (bestY < 0 || y < bestY) bestY = y, bestX = x;
        }
        if (bestY < 0) return false;
        places[f] = {bestX, bestY};
        pageW = std::max(pageW, bestX + w - kGap);
        pageH = std::max(pageH, bestY + h - kGap);
        // The new top edge replaces the outline under it.
        std::vector<Segment> next;
        for (const Segment& s : line) {
            if (s.x + s.w <= bestX || s.x >= bestX + w) {
                next.push_back(s);
                continue;
            }
            if (s.x < bestX) next.push_back({s.x, s.y, bestX - s.x});
            // Just one overlapped segment contains bestX, so the new edge is added once even when
            // the picture covers several.
            if (s.x <= bestX) next.push_back({bestX, bestY + h, w});
            if (s.x + s.w > bestX + w) next.push_back({bestX + w, s.y, s.x + s.w - bestX - w});
        }
        line.clear();
        for (const Segment& s : next)
            if (!line.empty() && line.back().y == s.y) line.back().w += s.w;
            else line.push_back(s);
    }
    return true;
}
}  // namespace

PackedSheet packSheet(std::vector<SheetFrame> frames, const std::string& textureFile, int maxWidth) {
    PackedSheet sheet;
    std::vector<SheetFrame> kept;
    // The limit itself still fits: 960 x 540 is 518400 pixels, one more than the limit, and is
    // left out.
    for (SheetFrame& f : frames)
        if (long(f.picture->width()) * f.picture->height() > kLargestPackedArea) sheet.leftOut.push_back(f.name);
        else kept.push_back(std::move(f));
    frames = std::move(kept);
    std::sort(sheet.leftOut.begin(), sheet.leftOut.end());
    // std::sort does not preserve the order of equal elements, so the name has to settle what
    // height and width leave open.
    std::sort(frames.begin(), frames.end(), [](const SheetFrame& a, const SheetFrame& b) {
        if (a.picture->height() != b.picture->height()) return a.picture->height() > b.picture->height();
        if (a.picture->width() != b.picture->width()) return a.picture->width() > b.picture->width();
        return a.name < b.name;
    });
    // Every width from the widest picture to the limit, in steps: the least area wins, then
    // the squarer page; a page taller than the limit only when no width avoids it.
    int widest = 1;
    for (const SheetFrame& f : frames) widest = std::max(widest, f.picture->width());
    std::vector<Place> places, trial;
    int width = 1, height = 1;
    bool found = false;
    // Rules apply in order, and a full tie keeps the earlier, narrower trial. With equal areas,
    // 256 x 256 beats 512 x 128.
    auto better = [&](int w, int h) {
        if (!found) return true;
        if ((h > maxWidth) != (height > maxWidth)) return h <= maxWidth;
        if (long(w) * h != long(width) * height) return long(w) * h < long(width) * height;
        return std::max(w, h) < std::max(width, height);
    };
    // Starting at the widest picture makes every trial succeed, even when that picture exceeds
    // maxWidth; then this first pass is also the last. The final step is clamped: 2040 is followed
    // by 2048.
    for (int w = widest;; w = std::min(maxWidth, w + 16)) {
        int pw = 0, ph = 0;
        if (skyline(frames, w, trial, pw, ph) && better(pw, ph)) {
            found = true;
            places = trial;
            width = pw;
            height = ph;
        }
        if (w >= maxWidth) break;
    }
    sheet.page = Canvas(width, height);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n <key>frames</key><dict>\n";
    // Only these indices are sorted by name; sorting frames itself would part them from their
    // places.
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].name < frames[b].name; });
    for (size_t i = 0; i < frames.size(); ++i) sheet.page.draw(*frames[i].picture, places[i].x, places[i].y);
    for (size_t i : order) {
        const int w = frames[i].picture->width(), h = frames[i].picture->height();
        // The size is the picture's own, without the gap: 64 x 32 at (66, 0) gives
        // {{66,0},{64,32}}.
        std::string rect = "{{" + std::to_string(places[i].x) + "," + std::to_string(places[i].y) + "},{" + std::to_string(w) +
                           "," + std::to_string(h) + "}}";
        // Pictures are neither trimmed nor turned, hence the zero offset, the false flag and a
        // source size equal to the frame's.
        xml += "  <key>" + escaped(frames[i].name) + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{" +
               std::to_string(w) + "," + std::to_string(h) + "}</string></dict>\n";
    }
    xml += " </dict>\n <key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           escaped(textureFile) + "</string></dict>\n</dict></plist>\n";
    sheet.plist = std::move(xml);
    return sheet;
}

}  // namespace content
