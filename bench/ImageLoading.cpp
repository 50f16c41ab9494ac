// link: net core platform
// Decoding pictures (the image loader's one worker does nothing else) and the loader's whole
// path: background decode, texture cache, callback on the frame loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "net/ImageAsyncLoader.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/TextureCache.h"
#include "tests/support/JpegEncode.h"

namespace {
std::vector<unsigned char> rgba(int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    unsigned s = 7;
    for (size_t i = 0; i < px.size(); ++i) {
        s = s * 1103515245u + 12345u;
        // Smooth gradients with a little noise, like painted art rather than static.
        px[i] = (unsigned char)((i / 4 % size_t(w)) / 4 + ((s >> 16) & 7));
    }
    return px;
}

std::string pngOf(int w, int h) {
    std::vector<unsigned char> px = rgba(w, h);
    engine::Image img;
    img.initWithRawData(px.data(), w, h);
    std::vector<unsigned char> png = img.encodePng();
    return std::string(png.begin(), png.end());
}

std::string jpegOf(int w, int h) {
    std::vector<unsigned char> px = rgba(w, h);
    std::vector<unsigned char> jpeg = encodeJpeg(px.data(), w, h, 85);
    return std::string(jpeg.begin(), jpeg.end());
}

// Arguments: side of the square picture, 0 for PNG or 1 for JPEG.
void BM_Decode(benchmark::State& state) {
    const int side = int(state.range(0));
    std::string bytes = state.range(1) ? jpegOf(side, side) : pngOf(side, side);
    for (auto _ : state) {
        engine::Image img;
        benchmark::DoNotOptimize(img.initWithImageData(bytes));
    }
    // bytes_per_second is the decoded RGBA output; the file's own rate is named as such.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(side) * side * 4);
    state.counters["file_kb"] = double(bytes.size()) / 1024;
    state.counters["file_bytes_per_second"] =
        benchmark::Counter(double(bytes.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Decode)->ArgNames({"side", "jpeg"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMillisecond);

// Ten 512 x 512 textures through the loader, frames run until all have arrived.
void BM_LoaderTenTextures(benchmark::State& state) {
    char dir[] = "/tmp/brennvale-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto* fu = engine::FileUtils::getInstance();
    fu->setWritablePath(dir);
    std::string png = pngOf(512, 512);
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) {
        files.push_back(fu->getWritablePath() + "t" + std::to_string(i) + ".png");
        fu->writeStringToFile(png, files.back());
    }
    auto* loader = ImageAsyncLoader::getInstance();
    for (auto _ : state) {
        engine::TextureCache::getInstance()->removeAllTextures();
        int arrived = 0;
        for (auto& f : files) loader->loadAsync(nullptr, f, [&](const std::string&, engine::Texture2D*) { ++arrived; });
        while (arrived < 10) {
            engine::Director::getInstance()->mainLoop(1.0f / 60);
            usleep(100);
        }
    }
    engine::TextureCache::getInstance()->removeAllTextures();
    fu->removeDirectory(dir);
}
BENCHMARK(BM_LoaderTenTextures)->Unit(benchmark::kMillisecond);
}  // namespace
