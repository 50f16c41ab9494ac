#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

// A small on-disk cache of downloaded files keyed by a 64-bit id, each with the caller's
// version, its size and its last use, and an index file that survives restarts. Opening the
// cache trims it to the 50 most recently used files once it holds 100 or more.
//
// Index file (little-endian): format number 1 (4 bytes), entry count n (4), then n entries of
// id (8), version (8), size (4), time (8). Main thread only.
class Storage {
public:
    struct FileRecord {
        long long version = 0;
        int size = 0;
        // Wall-clock milliseconds of the last save or modify. Kept whole: the low 32 bits wrap
        // every 49 days and would then sort the newest files as the oldest.
        long long time = 0;
    };

    static constexpr int kFormat = 1;
    static constexpr int kEntryBytes = 28;
    static constexpr int kTrimAt = 100;
    static constexpr int kKeep = 50;

    Storage() = default;
    virtual ~Storage() = default;

    // Sets the paths, loads the index (a short, corrupt or unknown index wipes the cache),
    // trims, creates the folder and removes the files in it that the index does not name.
    void createStorage(const std::string& name);
    // Writes the file; its path on success, "" (entry and file gone) on failure.
    std::string saveFile(long long id, const char* bytes, int size, long long version);
    // The file in a block from malloc (the caller frees it); 0 for an unknown id, and 0 with the
    // entry and file deleted when the file's length no longer matches its record.
    int loadFile(long long id, char*& bytes);
    bool hasFile(long long id) const;
    long long getVersion(long long id) const;  // 0 when unknown
    void modify(long long id);                  // marks the file as just used
    // Always the folder plus the decimal id.
    std::string fullPath(long long id) const;
    void deleteFile(long long id);
    // Writes the index through a temporary file; with no entries, writes none (and removes a
    // stale one). False when the write failed.
    bool saveMap();
    // Removes the whole folder and forgets every entry.
    void cleanCache();
    std::string dump() const;
    // The trim rule.
    void increateStorage();

    // Parses index bytes into `out`; false (out then holds a partial read) unless the bytes are exactly a
    // format-1 index with as many entries as its count says.
    static bool readIndex(const std::string& bytes, std::unordered_map<long long, FileRecord>& out);

    const std::string& getFolder() const { return folder; }
    const std::string& getMapPath() const { return mapPath; }
    size_t fileCount() const { return files.size(); }

    // Fields, as the rest of the system knows them.
    std::string folder;
    std::unordered_map<long long, FileRecord> files;
    std::string mapPath;

private:
    static long long now();
};
