// Whole files and folders, as the engine's file layer resolves them.
#include "core/EntryFiles.h"

#include <cstdlib>
#include <cstring>

#include "platform/engine/io/FileUtils.h"

namespace entry {

// Passes whole-file and folder work to the engine's file layer, giving callers plain blocks, int
// counts and success flags.
int readFile(const std::string& path, char*& out) {
    out = nullptr;
    std::string bytes;
    if (!engine::FileUtils::getInstance()->getContents(path, bytes) || bytes.empty()) return 0;
    // The byte count is an int everywhere the blocks travel.
    if (bytes.size() > 0x7fffffffu) return 0;
    // The local string's storage ends with this call, so the caller gets its own copy.
    out = static_cast<char*>(std::malloc(bytes.size()));
    if (!out) return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

bool writeFile(const std::string& path, const char* bytes, int count) {
    // A null pointer passes only with a count of 0. A negative count must stop here, since the
    // cast to size_t would make it huge.
    if (count < 0 || (count > 0 && !bytes)) return false;
    return engine::FileUtils::getInstance()->writeDataToFile(bytes, static_cast<size_t>(count), path);
}

int getFileSize(const std::string& path) {
    long n = engine::FileUtils::getInstance()->getFileSize(path);
    return static_cast<int>(n < 0 ? -n : n);
}

bool createFolder(const std::string& path) { return engine::FileUtils::getInstance()->createDirectory(path); }

bool removeFolder(const std::string& path) { return engine::FileUtils::getInstance()->removeDirectory(path); }

}  // namespace entry
