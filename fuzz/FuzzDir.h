#pragma once
#include <cstdlib>
#include <string>

#include "platform/engine/io/FileUtils.h"

// A private writable directory for targets that read files, also on the search path, made once
// per process.
inline const std::string& fuzzDir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/bv-fuzz-XXXXXX";
        std::string d = std::string(mkdtemp(tmpl)) + "/";
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(d);
        files->addSearchPath(d, true);
        return d;
    }();
    return dir;
}

inline void fuzzWrite(const std::string& name, const std::string& bytes) {
    engine::FileUtils::getInstance()->writeStringToFile(bytes, fuzzDir() + name);
}
