// Asset look-up along search paths, and the writable directory.
#include "platform/engine/io/FileUtils.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    // Only the path is chosen here; getWritablePath creates the folder.
    if (const char* env = std::getenv("BRENNVALE_WRITABLE_DIR")) {
        writablePath_ = env;
    } else if (const char* home = std::getenv("HOME")) {
        writablePath_ = std::string(home) + "/.local/share/brennvale";
    } else {
        writablePath_ = "/tmp/brennvale";
    }
    if (writablePath_.back() != '/') writablePath_ += '/';
}

// Pass a copy when starting from getSearchPaths(): the member list is cleared before `paths` is
// read.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    forgetRemembered();
    searchPaths_.clear();
    for (const auto& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    forgetRemembered();
    std::string p = path;
    // Look-ups join folder and name by plain concatenation, so the slash must be there. An empty
    // path stays empty and stands for the working directory.
    if (!p.empty() && p.back() != '/') p += '/';
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    // Remembered answers depend on the root as well as on the search paths.
    forgetRemembered();
    resourceRoot_ = path;
    if (!resourceRoot_.empty() && resourceRoot_.back() != '/') resourceRoot_ += '/';
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::string full = findFullPath(filename);
    if (full.empty() && !filename.empty() && popupNotify_)
        std::fprintf(stderr, "engine: file not found: %s\n", filename.c_str());
    return full;
}

std::string FileUtils::findFullPath(const std::string& filename) const {
    if (filename.empty()) return "";
    std::error_code ec;
    // Returned without a look at the disk, so a non-empty answer for an absolute path does not
    // prove that the file exists. It is not counted as a look-up either.
    if (isAbsolutePath(filename)) return filename;
    ++lookups_;
    // The first folder holding the name wins, so order decides between files of the same name. The
    // error_code overload makes an unreadable folder count as "not here" instead of throwing.
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + filename;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    if (!resourceRoot_.empty() && fs::is_regular_file(resourceRoot_ + filename, ec)) return resourceRoot_ + filename;
    // Relative to the working directory, as the desktop build runs from its build folder.
    if (fs::is_regular_file(filename, ec)) return filename;
    return "";
}

// The lock is held during the look-up, so threads asking for the same new name search the disk
// once. findFullPath must therefore never call forgetRemembered, which takes the same
// non-recursive mutex. A miss is remembered as "" too: a file created by other means stays missing
// until something clears the map. The answer is returned as a copy because its entry may be
// cleared once the lock is released.
std::string FileUtils::rememberedFullPath(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(rememberedLock_);
    auto it = remembered_.find(filename);
    if (it == remembered_.end()) it = remembered_.emplace(filename, findFullPath(filename)).first;
    return it->second;
}

void FileUtils::forgetRemembered() const {
    std::lock_guard<std::mutex> lock(rememberedLock_);
    remembered_.clear();
}

std::string FileUtils::getWritablePath() const {
    std::error_code ec;
    // A failure is ignored here and shows up when the caller opens a file in the folder.
    fs::create_directories(writablePath_, ec);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = path;
    if (writablePath_.empty() || writablePath_.back() != '/') writablePath_ += '/';
}

// For a relative path this also creates the writable directory, even when the caller only removes
// or renames.
std::string FileUtils::resolveWritable(const std::string& path) const {
    return isAbsolutePath(path) ? path : getWritablePath() + path;
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::error_code ec;
    ++lookups_;
    // Unlike findFullPath, an absolute path is checked on disk.
    if (isAbsolutePath(path)) return fs::is_regular_file(path, ec);
    for (const auto& dir : searchPaths_)
        if (fs::is_regular_file(dir + path, ec)) return true;
    if (!resourceRoot_.empty() && fs::is_regular_file(resourceRoot_ + path, ec)) return true;
    return fs::is_regular_file(path, ec);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

long FileUtils::getFileSize(const std::string& path) const {
    std::error_code ec;
    // A relative path goes through the warning look-up, so asking for the size of a missing file
    // may print a message.
    std::string full = isAbsolutePath(path) ? path : fullPathForFilename(path);
    if (full.empty()) return -1;
    auto n = fs::file_size(full, ec);
    return ec ? -1 : static_cast<long>(n);
}

bool FileUtils::getContents(const std::string& path, std::string& out) const {
    out.clear();
    std::string full = isAbsolutePath(path) ? path : fullPathForFilename(path);
    if (full.empty()) return false;
    // A folder, a device or a pipe is not a file to read whole: a folder "opens" and reports
    // a nonsense size, a device never ends.
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    // The position at the end of a binary stream is the file's size in bytes.
    std::streamoff n = in.tellg();
    if (n < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(n));
    // A file that shrank since it was measured gives a short read, which fails as a whole rather
    // than returning a part.
    if (n > 0 && !in.read(&out[0], n)) {
        out.clear();
        return false;
    }
    return true;
}

// A missing file and an empty one both give ""; call getContents to tell them apart.
std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string s;
    getContents(path, s);
    return s;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& path) const {
    std::string s;
    getContents(path, s);
    return std::vector<unsigned char>(s.begin(), s.end());
}

// The target is touched only by the final rename, so a failure before it leaves the old file
// intact. The temporary file sits beside the target because rename cannot cross file systems.
bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path) const {
    forgetRemembered();
    std::string full = resolveWritable(path);
    std::error_code ec;
    fs::path parent = fs::path(full).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // Process id and counter keep simultaneous writers apart, even for one target: process 1234
    // writes "a.json" through "a.json.tmp1234-0", then "a.json.tmp1234-1".
    static std::atomic<unsigned> counter{0};
    std::string tmp = full + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Each call stands left of `&& ok` so that it runs even after an earlier failure; otherwise a
    // failed write would leave the file open.
    ok = std::fflush(f) == 0 && ok;
    // The data must be on disk before the rename, or a power cut could leave the new name on an
    // empty file.
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), full.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::appendStringToFile(const std::string& data, const std::string& path) const {
    forgetRemembered();
    std::string full = resolveWritable(path);
    std::error_code ec;
    fs::path parent = fs::path(full).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    FILE* f = std::fopen(full.c_str(), "ab");
    if (!f) return false;
    // The close must come first in the return, as it both releases the file and reports errors of
    // buffered writes.
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so the result is judged
    // by what is there afterwards.
    return fs::is_directory(path, ec);
}

// The path is used as given, not placed under the writable directory as in removeFile. A folder
// that is already missing counts as success.
bool FileUtils::removeDirectory(const std::string& path) const {
    forgetRemembered();
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

bool FileUtils::removeFile(const std::string& path) const {
    forgetRemembered();
    std::error_code ec;
    // False when there was nothing to remove, although that sets no error.
    return fs::remove(resolveWritable(path), ec);
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    forgetRemembered();
    // An existing file at the target is replaced.
    return std::rename(resolveWritable(from).c_str(), resolveWritable(to).c_str()) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dir) const {
    std::vector<std::string> names;
    std::error_code ec;
    // Subfolders are listed as well, in no particular order. An error ends the walk, and the names
    // found so far are returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

}  // namespace engine
