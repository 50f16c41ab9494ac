#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/io/FileUtils.h"

// Small content sources the compiler tests write into the writable folder.
namespace contentfiles {

inline std::string dir(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

inline void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, path));
}

// An atlas of one 4 x 4 page with a "body" region.
inline const char* const kAtlas =
    R"({"pages": [{"file": "p.png", "width": 4, "height": 4, "regions": {"body": [0, 0, 4, 4]}}]})";

}  // namespace contentfiles
