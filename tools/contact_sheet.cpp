// contact_sheet <folder of PNGs> <out.png>: every picture of the folder (the looks tests'
// screens, popups and tutorial steps), each scaled to 1280 x 720 under its name, in one PNG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>

#include "platform/engine/image/Image.h"
#include "tools/ContentCompiler.h"
#include "tools/art/Canvas.h"

namespace fs = std::filesystem;

namespace {

// Sizes in pixels. kCaption is the strip above each picture that holds its name, and kGap
// separates neighbouring cells and borders the sheet.
constexpr int kTileW = 1280, kTileH = 720, kCaption = 44, kGap = 8;

// Area-averaged scaling: every source pixel counts towards the tile pixel it falls in.
void drawScaled(content::Canvas& sheet, const engine::Image& image, int x0, int y0) {
    const int sw = image.getWidth(), sh = image.getHeight();
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            // The source range is half open and at least one pixel wide, so pictures smaller than
            // the tile still fill it by repeating pixels. At sw = 2560, x = 3 averages columns 6
            // and 7; at sw = 640, x = 2 and x = 3 both read column 1. Width and height scale
            // separately, so a picture that is not 16:9 is stretched.
            const int ax = x * sw / kTileW, bx = std::max(ax + 1, (x + 1) * sw / kTileW);
            const int ay = y * sh / kTileH, by = std::max(ay + 1, (y + 1) * sh / kTileH);
            long r = 0, g = 0, b = 0, n = 0;
            for (int v = ay; v < by && v < sh; ++v)
                for (int u = ax; u < bx && u < sw; ++u) {
                    auto p = image.pixel(u, v);
                    r += p.r, g += p.g, b += p.b, ++n;
                }
            // n stays 0 only when the picture has no pixels, and the test then prevents a division
            // by zero. Alpha is ignored.
            if (n) sheet.set(x0 + x, y0 + y, content::Colour(int(r / n), int(g / n), int(b / n)));
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contact_sheet <folder of PNGs> <out.png>\n");
        return 2;
    }
    std::vector<fs::path> pictures;
    std::error_code ec;
    // The error code overload does not throw: a folder that cannot be opened ends the loop at once
    // and is reported below as having no PNG. Subfolders are not entered, and the extension must
    // be lower case.
    for (auto it = fs::directory_iterator(argv[1], ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".png") pictures.push_back(it->path());
    // Directory order is unspecified; sorting gives the same sheet layout on each run.
    std::sort(pictures.begin(), pictures.end());
    if (pictures.empty()) {
        std::fprintf(stderr, "contact_sheet: no PNG in %s\n", argv[1]);
        return 1;
    }
    // A near-square grid: 5 pictures give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows. The
    // empty case has already returned, so columns is at least 1.
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(pictures.size()))));
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    const int cellW = kTileW + kGap, cellH = kTileH + kCaption + kGap;
    // Each cell includes the gap to its right and below, and the extra kGap supplies the left and
    // top border. For 3 columns and 2 rows that is 3 x 1288 + 8 = 3872 by 2 x 772 + 8 = 1552.
    content::Canvas sheet(columns * cellW + kGap, rows * cellH + kGap, content::Colour(24, 28, 38));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int x = kGap + int(i) % columns * cellW, y = kGap + int(i) / columns * cellH;
        std::string bytes;
        engine::Image image;
        // A failed picture leaves its cell in the background colour; the others keep their places,
        // since position depends on i alone.
        if (!content::readSourceFile(pictures[i].string(), bytes) || !image.initWithImageData(bytes)) {
            std::fprintf(stderr, "contact_sheet: %s does not decode\n", pictures[i].string().c_str());
            continue;
        }
        std::string name = pictures[i].stem().string();
        // The cast to unsigned char matters: toupper is undefined for negative values, which bytes
        // of a non-ASCII name can be.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        sheet.text(x + 6, y + 8, name, 4, content::Colour(240, 236, 220));
        drawScaled(sheet, image, x, y + kCaption);
    }
    // Larger than the game's pictures may be: written with libpng's own writer.
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(sheet.width());
    out.height = static_cast<png_uint_32>(sheet.height());
    out.format = PNG_FORMAT_RGBA;
    // Row stride 0 lets libpng derive it from the width, so the canvas must hold tightly packed
    // rows of four bytes per pixel.
    if (!png_image_write_to_file(&out, argv[2], 0, sheet.pixels().data(), 0, nullptr)) {
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("contact_sheet: %zu pictures, %d x %d, in %s\n", pictures.size(), sheet.width(), sheet.height(), argv[2]);
    return 0;
}
