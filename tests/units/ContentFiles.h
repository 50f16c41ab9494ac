#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/engine/io/FileUtils.h"
#include "tests/support/ToolRun.h"

// Small content sources the compiler tests write into the writable folder.
namespace contentfiles {

inline std::string dir(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

inline void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, path));
}

// An atlas of one 4 x 4 page with a "body" region.
inline const char* const kAtlas =
    R"({"pages": [{"file": "p.png", "width": 4, "height": 4, "regions": {"body": [0, 0, 4, 4]}}]})";

// A Town Center: its idle and the damage looks.
inline const char* const kHome = R"({"bones": [{"name": "root"}], "animations": {
    "lv1idle": {}, "100per": {}, "80per": {}, "60per": {}, "40per": {}}})";

// A walker whose attack animation fires the "attack" event.
inline const char* const kWalker = R"({"bones": [{"name": "root"}], "events": {"attack": {}}, "animations": {
    "idle": {"duration": 1}, "walk": {"duration": 1}, "die": {"duration": 1},
    "attack": {"duration": 1, "events": [{"time": 0.5, "name": "attack"}]}}})";

// raw/<key>.json with `json`, and its atlas.
inline void skeletonFiles(const std::string& root, const std::string& key, const std::string& json) {
    write(root + "/raw/" + key + ".json", json);
    write(root + "/raw/" + key + ".atlas", kAtlas);
}

// Runs the content compiler on the sources under `root` into the writable folder's `out`,
// expects it to refuse them naming each of `messages`, and returns what it printed.
inline std::string expectRefused(const std::string& root, const std::string& out, std::initializer_list<const char*> messages) {
    testsupport::ToolRun r = testsupport::runTool(testsupport::toolsDir() + "content_compiler --src " + root + " --out " + dir(out));
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* expected : messages) EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
    return r.output;
}

}  // namespace contentfiles
