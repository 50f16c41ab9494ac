#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Asset look-up along search paths, and the writable directory. Every whole-file write goes
// to a temporary file in the same folder that is then renamed into place, so a crash never
// leaves a half-written file behind.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Where the packaged assets live; searched after the search paths (an empty search-path
    // list still finds the packaged files).
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return resourceRoot_; }
    // An absolute path as it is; otherwise the first search path holding the file, or "" if none.
    std::string fullPathForFilename(const std::string& filename) const;
    // The same look-up without the missing-file warning, for names that may not be files.
    std::string findFullPath(const std::string& filename) const;
    // findFullPath's answer ("" for a missing file), looked up once per name and remembered
    // until the search paths, the resource root or a file written, renamed or removed through
    // this class change it. For names asked for over and over (every shot's particle file,
    // every spawn's pictures), so that a warm battle frame makes no file-system call.
    std::string rememberedFullPath(const std::string& filename) const;
    bool isFileRemembered(const std::string& filename) const { return !rememberedFullPath(filename).empty(); }
    // How many times a name was looked up along the search paths (tests: a warm frame makes none).
    long getLookupCount() const { return lookups_.load(); }

    // Ends with "/". Created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    bool isFileExist(const std::string& path) const;  // searched like fullPathForFilename
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    bool isDirectoryExist(const std::string& path) const;
    long getFileSize(const std::string& path) const;  // -1 when missing

    // Whole-file read; false (and `out` emptied) when missing, unreadable or not a regular
    // file (a folder, a device).
    bool getContents(const std::string& path, std::string& out) const;
    std::string getStringFromFile(const std::string& path) const;
    std::vector<unsigned char> getDataFromFile(const std::string& path) const;

    // Whole-file write through a temporary file and rename. Relative paths are under the
    // writable directory.
    bool writeDataToFile(const void* data, size_t size, const std::string& path) const;
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    // Appends to a log-like file (created when missing); relative paths are under the writable
    // directory. Not for data that must never be half written: use the whole-file writes.
    bool appendStringToFile(const std::string& data, const std::string& path) const;

    bool createDirectory(const std::string& path) const;  // with missing parents
    bool removeDirectory(const std::string& path) const;  // recursive
    bool removeFile(const std::string& path) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    std::vector<std::string> listFiles(const std::string& dir) const;  // names, not paths

    // The desktop build warns on stderr about missing files unless this is off. Read by
    // look-ups on worker threads (sound preloading), hence atomic.
    void setPopupNotify(bool notify) { popupNotify_ = notify; }
    bool isPopupNotify() const { return popupNotify_; }

private:
    FileUtils();
    std::string resolveWritable(const std::string& path) const;
    void forgetRemembered() const;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::string resourceRoot_;
    std::atomic<bool> popupNotify_{true};
    mutable std::atomic<long> lookups_{0};
    // Worker threads look files up too.
    mutable std::mutex rememberedLock_;
    mutable std::unordered_map<std::string, std::string> remembered_;
};

}  // namespace engine
