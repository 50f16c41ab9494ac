// content/sounds.json -> the game's sounds.
#include "tools/audio/SoundCompiler.h"

#include <filesystem>

#include "core/Obj.h"
#include "tools/ContentCompiler.h"
#include "tools/audio/OggEncoder.h"
#include "tools/audio/Synth.h"

namespace fs = std::filesystem;

namespace content {

namespace {
// Turns each recipe of sounds.json into an encoded file in the output folder, passing it from the
// synthesiser through encodeOggVorbis to writeBytes. A faulty recipe is reported and skipped while
// the others are still made. Messages collect in one report and are copied to the log before
// returning.
constexpr int kRate = 22050;
constexpr float kQuality = 0.1f;

// Hashes the file name with wrapping unsigned arithmetic, so a file keeps its stream serial from
// build to build; std::hash gives no such promise across libraries.
uint32_t serialOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}
}  // namespace

bool compileSounds(const Options& o, std::vector<std::string>& log) {
    const fs::path src(o.sourceDir), out(o.outputDir), recipes = src / "sounds.json";
    // Having no recipes counts as success.
    if (!fs::exists(recipes)) return true;
    Report report(recipes.string());
    std::string text;
    Obj root(Obj::Map);
    if (!readSourceFile(recipes.string(), text) || !parseSource(text, root, report)) {
        for (const auto& e : report.errors()) log.push_back(e);
        return false;
    }
    int made = 0;
    for (const char* group : {"sounds", "music"}) {
        const Obj* list = root.at(group);
        if (!list) continue;
        if (!list->is(Obj::Map)) {
            report.error(group, "must be a map of name to recipe");
            continue;
        }
        const bool music = std::string(group) == "music";
        for (const auto& [name, recipe] : list->getMap()) {
            const std::string file = music ? name : name + ".ogg", key = childKey(group, name);
            // This comes before the recipe is checked, so a faulty recipe replaced by a raw file
            // causes no error.
            if (fs::exists(src / "raw" / file)) continue;
            if (!recipe->is(Obj::Map)) {
                report.error(key, "a recipe is a map");
                continue;
            }
            std::vector<float> samples = music ? synthMusic(*recipe, kRate, key, report) : synthSound(*recipe, kRate, key, report);
            // The synthesisers put their own errors in the report, so none is added here.
            if (samples.empty()) continue;
            std::vector<unsigned char> bytes = encodeOggVorbis(samples, kRate, kQuality, serialOf(file));
            if (bytes.empty() || !writeBytes((out / file).string(), bytes)) {
                report.error(key, "cannot write " + (out / file).string());
                continue;
            }
            // Noted only once the bytes have been written.
            noteGenerated(file);
            ++made;
        }
    }
    log.push_back("sounds " + std::to_string(made) + " synthesised");
    for (const auto& e : report.errors()) log.push_back(e);
    return report.ok();
}

}  // namespace content
