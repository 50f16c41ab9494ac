// Packs pictures into one sprite sheet.
#include "tools/art/SheetPacker.h"

#include <algorithm>

namespace content {

namespace {
constexpr int kGap = 2;  // keeps filtering from bleeding a neighbour into a frame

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
}  // namespace

PackedSheet packSheet(std::vector<SheetFrame> frames, const std::string& textureFile, int maxWidth) {
    std::sort(frames.begin(), frames.end(), [](const SheetFrame& a, const SheetFrame& b) {
        if (a.picture->height() != b.picture->height()) return a.picture->height() > b.picture->height();
        return a.name < b.name;
    });
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = 0, y = 0, shelf = 0, width = 1;
    for (const SheetFrame& f : frames) {
        const int w = f.picture->width(), h = f.picture->height();
        if (x > 0 && x + w > maxWidth) {
            x = 0;
            y += shelf + kGap;
            shelf = 0;
        }
        places.push_back({x, y});
        x += w + kGap;
        shelf = std::max(shelf, h);
        width = std::max(width, x - kGap);
    }
    PackedSheet sheet;
    sheet.page = Canvas(width, std::max(1, y + shelf));
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n <key>frames</key><dict>\n";
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].name < frames[b].name; });
    for (size_t i = 0; i < frames.size(); ++i) sheet.page.draw(*frames[i].picture, places[i].x, places[i].y);
    for (size_t i : order) {
        const int w = frames[i].picture->width(), h = frames[i].picture->height();
        std::string rect = "{{" + std::to_string(places[i].x) + "," + std::to_string(places[i].y) + "},{" + std::to_string(w) +
                           "," + std::to_string(h) + "}}";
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
