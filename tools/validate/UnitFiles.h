#pragma once
// What the unit validators share: the raw/ folder, its skeletons (read once per compile) and
// the checks of a skeleton's animations and events.
#include <filesystem>
#include <map>
#include <string>

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonData.h"
#include "tools/ContentCompiler.h"

namespace content {

// The raw/ folder beside the containers/ folder the source came from.
inline std::filesystem::path rawFolder(const Report& report) {
    std::filesystem::path p = std::filesystem::path(report.file()).parent_path();
    while (!p.empty() && p.filename() != "containers" && p != p.parent_path()) p = p.parent_path();
    return p.filename() == "containers" ? p.parent_path() / "raw" : std::filesystem::path();
}

// Skeletons read once per compile.
class Skeletons {
public:
    explicit Skeletons(std::filesystem::path raw) : raw_(std::move(raw)) {}
    ~Skeletons() {
        for (auto& kv : cache_)
            if (kv.second) kv.second->release();
    }
    // Null, with `why` filled, when the files are missing or unreadable.
    skeleton::SkeletonData* get(const std::string& key, std::string& why) {
        auto it = cache_.find(key);
        if (it != cache_.end()) {
            why = errors_[key];
            return it->second;
        }
        skeleton::SkeletonData* data = load(key, why);
        cache_[key] = data;
        errors_[key] = why;
        return data;
    }

private:
    skeleton::SkeletonData* load(const std::string& key, std::string& why) {
        std::filesystem::path json = raw_ / (key + ".json"), atlasFile = raw_ / (key + ".atlas");
        if (!std::filesystem::exists(json)) {
            why = "skeleton \"" + key + ".json\" is not in " + raw_.generic_string();
            return nullptr;
        }
        std::string error;
        skeleton::Atlas* atlas = skeleton::Atlas::createFromFile(atlasFile.string(), &error);
        if (!atlas) {
            why = "atlas \"" + key + ".atlas\": " + (error.empty() ? "missing or unreadable" : error);
            return nullptr;
        }
        for (const auto& page : atlas->getPages()) {
            // A page missing from raw/ may be placeholder art drawn by this run.
            if (!std::filesystem::exists(raw_ / page.file) && !isGenerated(page.file)) {
                why = "atlas \"" + key + ".atlas\" names the missing picture \"" + page.file + "\"";
                atlas->release();
                return nullptr;
            }
        }
        skeleton::SkeletonJson reader(atlas);
        skeleton::SkeletonData* data = reader.readSkeletonDataFile(json.string());
        atlas->release();
        if (!data) why = "skeleton \"" + key + ".json\": " + reader.getError();
        return data;
    }

    std::filesystem::path raw_;
    std::map<std::string, skeleton::SkeletonData*> cache_;
    std::map<std::string, std::string> errors_;
};

// Whether the animation (null: none) fires the event `name`.
inline bool hasEvent(const skeleton::SkeletonData* data, const skeleton::Animation* a, const std::string& name) {
    if (!a) return false;
    const auto& events = data->getEvents();
    for (const auto& e : a->getEvents())
        if (e.event >= 0 && e.event < static_cast<int>(events.size()) && events[e.event].name == name) return true;
    return false;
}

// A skeleton the battle plays by name, with the animation it plays (empty: any animation).
inline void needLook(Skeletons& skeletons, const std::string& name, const std::string& animation,
                     const std::string& key, Report& report) {
    std::string why;
    skeleton::SkeletonData* data = skeletons.get(name, why);
    if (!data)
        report.error(key, why);
    else if (!animation.empty() && !data->findAnimation(animation))
        report.error(key, "skeleton \"" + name + ".json\" has no animation \"" + animation + "\"");
    else if (animation.empty() && data->getAnimations().empty())
        report.error(key, "skeleton \"" + name + ".json\" has no animation");
}

}  // namespace content
