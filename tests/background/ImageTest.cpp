/*
 * Checks that PNG and JPEG bytes decode to four-byte RGBA pixels, and that bad input leaves an
 * empty image with an error text. Inputs are made in memory by two helpers, one drawing a pattern
 * whose pixels can be worked out by hand, the other encoding a flat colour as JPEG. The refusal
 * cases are cut or altered from those same good files, and the last test mixes good and bad
 * decodes across threads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>


#include "platform/engine/io/FileUtils.h"
#include "platform/engine/image/Image.h"
#include "tests/support/JpegEncode.h"

using engine::Image;

namespace {

// Red follows the column, green the row, blue the checker and alpha the column again, so swapped
// channels, rows or columns show up. Red and green wrap past index 25, which matters only for the
// 64 by 64 picture, where just the width is checked.
Image makeChecker(int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            p[0] = (unsigned char)(x * 10);
            p[1] = (unsigned char)(y * 10);
            p[2] = ((x + y) & 1) ? 255 : 0;
            p[3] = (unsigned char)(128 + x);
        }
    Image img;
    img.initWithRawData(px.data(), w, h);
    return img;
}

std::vector<unsigned char> encodeJpeg(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    // The leading :: is needed: without it the name finds this five-argument helper instead of the
    // global encoder. The last argument is the quality.
    return ::encodeJpeg(px.data(), w, h, 95);
}

}  // namespace

TEST(Image, PngRoundTripKeepsEveryPixelAndAlpha) {
    Image src = makeChecker(7, 5);
    std::vector<unsigned char> png = src.encodePng();
    ASSERT_FALSE(png.empty());
    Image back;
    ASSERT_TRUE(back.initWithImageData(png)) << back.getError();
    EXPECT_EQ(back.getFormat(), Image::Format::Png);
    ASSERT_EQ(back.getWidth(), 7);
    ASSERT_EQ(back.getHeight(), 5);
    ASSERT_EQ(back.getDataLen(), size_t(7 * 5 * 4));
    // An exact comparison is possible because PNG is lossless. It also fails if colours come back
    // multiplied by alpha.
    EXPECT_EQ(0, std::memcmp(back.getData(), src.getData(), back.getDataLen()));
    // From makeChecker: 3 * 10 = 30, 2 * 10 = 20, 3 + 2 is odd so blue is 255, and 128 + 3 = 131.
    EXPECT_EQ(back.pixel(3, 2), (Image::Pixel{30, 20, 255, 131}));
    // Columns run from 0 to 6, so 7 is one past the edge. Outside reads give an all-zero pixel,
    // which the pattern itself cannot produce since its alpha starts at 128.
    EXPECT_EQ(back.pixel(7, 0), (Image::Pixel{0, 0, 0, 0}));  // outside
    EXPECT_EQ(back.pixel(-1, 0), (Image::Pixel{0, 0, 0, 0}));
}

TEST(Image, JpegDecodesToOpaqueRgba) {
    std::vector<unsigned char> jpg = encodeJpeg(16, 8, 200, 40, 10);
    Image img;
    ASSERT_TRUE(img.initWithImageData(jpg)) << img.getError();
    EXPECT_EQ(img.getFormat(), Image::Format::Jpeg);
    EXPECT_EQ(img.getWidth(), 16);
    EXPECT_EQ(img.getHeight(), 8);
    Image::Pixel p = img.pixel(5, 5);
    // JPEG is lossy, so even a flat colour may shift a little. Alpha is checked exactly because
    // the format stores none and the decoder has to fill in 255.
    EXPECT_NEAR(p.r, 200, 6);
    EXPECT_NEAR(p.g, 40, 6);
    EXPECT_NEAR(p.b, 10, 6);
    EXPECT_EQ(p.a, 255);
}

TEST(Image, FromFileAlongSearchPaths) {
    auto* fu = engine::FileUtils::getInstance();
    std::vector<unsigned char> png = makeChecker(3, 3).encodePng();
    // Written under a bare name and read back through the full path, which shows that bare names
    // land in the writable folder.
    ASSERT_TRUE(fu->writeDataToFile(png.data(), png.size(), "pic.png"));
    Image img;
    ASSERT_TRUE(img.initWithImageFile(fu->getWritablePath() + "pic.png")) << img.getError();
    EXPECT_EQ(img.getWidth(), 3);
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile("no/such/picture.png"));
    EXPECT_FALSE(missing.getError().empty());
}

// Each case must fail cleanly: no crash, empty image, a reason given.
TEST(Image, BytesThatDoNotDecodeAreRefused) {
    std::vector<unsigned char> png = makeChecker(20, 20).encodePng();
    std::vector<unsigned char> jpg = encodeJpeg(32, 32, 1, 2, 3);
    std::string html = "<html><body>502 Bad Gateway</body></html>";
    struct Case { const char* name; std::vector<unsigned char> bytes; };
    std::vector<Case> cases = {
        {"empty", {}},
        {"html error page", std::vector<unsigned char>(html.begin(), html.end())},
        {"png signature only", std::vector<unsigned char>(png.begin(), png.begin() + 8)},
        {"png cut in half", std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2)},
        {"jpeg header only", std::vector<unsigned char>(jpg.begin(), jpg.begin() + 4)},
        {"jpeg cut in half", std::vector<unsigned char>(jpg.begin(), jpg.begin() + jpg.size() / 2)},
    };
    // A PNG claiming to be 100000 pixels wide: refused without allocating it.
    std::vector<unsigned char> huge = png;
    // The PNG width is a big-endian number at bytes 16 to 19, after the 8-byte signature and the
    // header chunk's length and type. 0x000186A0 is 100000.
    huge[16] = 0; huge[17] = 1; huge[18] = 0x86; huge[19] = 0xA0;
    cases.push_back({"png claims huge size", huge});
    for (const Case& c : cases) {
        Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes)) << c.name;
        EXPECT_FALSE(img.isValid()) << c.name;
        EXPECT_EQ(img.getDataLen(), 0u) << c.name;
        EXPECT_FALSE(img.getError().empty()) << c.name;
    }
    // A failed decode empties an image that held a picture.
    Image reused;
    ASSERT_TRUE(reused.initWithImageData(png));
    // cases[1] is the HTML page. The image still holds the 20 by 20 picture at this point, so a
    // width of 0 proves it was emptied.
    EXPECT_FALSE(reused.initWithImageData(cases[1].bytes));
    EXPECT_EQ(reused.getWidth(), 0);
}

TEST(Image, DecodesOnSeveralThreadsAtOnce) {
    std::vector<unsigned char> png = makeChecker(64, 64).encodePng();
    std::vector<unsigned char> jpg = encodeJpeg(64, 64, 9, 9, 9);
    std::vector<std::thread> threads;
    // One slot per thread, each written by its owner alone and read after the joins, so no lock is
    // needed. A vector<bool> would not do, since its elements share bytes.
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                Image img;
                bool good = img.initWithImageData(t % 2 ? png : jpg) && img.getWidth() == 64;
                Image bad;
                // Every round also decodes a PNG cut to a third, so failures on one thread run
                // beside good decodes on others. Odd threads use the whole PNG, even ones the
                // JPEG.
                bool refused = !bad.initWithImageData(png.data(), png.size() / 3);
                if (good && refused) ++ok[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 20);
}
