// A small on-disk cache of downloaded files keyed by a 64-bit id, each with the caller's version.
#include "core/Storage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/EntryFiles.h"
#include "core/SmBuffer.h"
#include "platform/engine/io/FileUtils.h"

// Keeps a table of records in memory beside one file per id in a folder. createStorage must run
// first, because it sets the paths; before that saveFile and saveMap fail. saveFile and modify
// stamp a record with a time from this clock, and increateStorage sorts by those stamps to choose
// what to drop. Changes to the table reach the disk only through saveMap, so a file saved after
// the last saveMap is swept away at the next opening.
long long Storage::now() {
    using namespace std::chrono;
    // Strictly increasing, so files saved within one millisecond still keep their order of use.
    static long long last = 0;
    long long t = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // If the clock stands still or is set back, the stamp still moves on by one: readings of 5000,
    // 5000 and 4990 give 5000, 5001 and 5002.
    last = t > last ? t : last + 1;
    return last;
}

void Storage::createStorage(const std::string& name) {
    auto* fu = engine::FileUtils::getInstance();
    files.clear();
    folder = fu->getWritablePath() + name + "/";
    mapPath = folder + name;
    std::string bytes;
    // A missing or empty index does not count as corrupt, but it leaves no known ids, so the sweep
    // below removes the listed files all the same.
    if (!name.empty() && fu->getContents(mapPath, bytes) && !bytes.empty() && !readIndex(bytes, files)) {
        // An index we cannot trust names nothing reliably: start the cache afresh.
        files.clear();
        fu->removeDirectory(folder);
    }
    increateStorage();
    fu->createDirectory(folder);
    // Files the index does not name (saved after its last write, before the app was killed)
    // would never be trimmed: they go now.
    for (const std::string& file : fu->listFiles(folder)) {
        if (file == name) continue;
        char* end = nullptr;
        long long id = std::strtoll(file.c_str(), &end, 10);
        // The name must be spelled exactly as fullPath writes it. "7.tmp" stops the parse early,
        // and "007" parses to 7 but differs from "7", so both are removed even when id 7 is known.
        if (*end != '\0' || !files.count(id) || std::to_string(id) != file) fu->removeFile(folder + file);
    }
}

bool Storage::readIndex(const std::string& bytes, std::unordered_map<long long, FileRecord>& files) {
    if (bytes.size() < 8 || bytes.size() > 0x7fffffffu) return false;
    SmBuffer in(bytes.data(), static_cast<int>(bytes.size()), true);
    int format = in.getInt();
    int count = in.getInt();
    if (format != kFormat || count < 0) return false;
    // The length must match exactly: two entries need 8 + 2 * 28 = 64 bytes. This also bounds the
    // loop before any entry is read.
    if (bytes.size() != 8 + static_cast<size_t>(count) * kEntryBytes) return false;
    for (int i = 0; i < count; ++i) {
        long long id = in.getInt64();
        FileRecord r;
        r.version = in.getInt64();
        r.size = in.getInt();
        r.time = in.getInt64();
        if (in.failed() || r.size < 0) return false;
        // A repeated id overwrites the earlier entry, so the table can end up smaller than count.
        files[id] = r;
    }
    return true;
}

void Storage::increateStorage() {
    if (files.size() < static_cast<size_t>(kTrimAt)) return;
    // Works on a copy, because deleteFile erases from the table and would invalidate an iterator
    // over it.
    std::vector<std::pair<long long, FileRecord>> order(files.begin(), files.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        // Newest first; equal times fall back to the id, so the choice does not depend on hash
        // order. With 100 files, positions 50 to 99 are deleted; with 99 nothing is.
        if (a.second.time != b.second.time) return a.second.time > b.second.time;
        return a.first < b.first;
    });
    for (size_t i = kKeep; i < order.size(); ++i) deleteFile(order[i].first);
}

std::string Storage::fullPath(long long id) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", id);
    return folder + buf;
}

std::string Storage::saveFile(long long id, const char* bytes, int size, long long version) {
    // A refused save also drops any older file under this id, so a caller never finds outdated
    // content after a failure. Null bytes are accepted when size is 0.
    if (folder.empty() || size < 0 || (size > 0 && !bytes)) {
        deleteFile(id);
        return "";
    }
    std::string path = fullPath(id);
    if (!entry::writeFile(path, bytes, size)) {
        deleteFile(id);
        return "";
    }
    FileRecord r;
    r.version = version;
    r.size = size;
    r.time = now();
    // Recorded only after the write succeeded, replacing any earlier version, size and time.
    files[id] = r;
    return path;
}

int Storage::loadFile(long long id, char*& bytes) {
    bytes = nullptr;
    auto it = files.find(id);
    if (it == files.end()) return 0;
    std::string data;
    bool read = engine::FileUtils::getInstance()->getContents(fullPath(id), data);
    // An unreadable file is treated like one of the wrong length. Loading does not renew the time
    // stamp; a caller that wants the file to count as used calls modify.
    if (!read || data.size() != static_cast<size_t>(it->second.size)) {
        deleteFile(id);
        return 0;
    }
    // A valid empty file also gives 0 and null, but keeps its entry; hasFile tells it from an
    // unknown id.
    if (data.empty()) return 0;
    bytes = static_cast<char*>(std::malloc(data.size()));
    if (!bytes) return 0;
    std::memcpy(bytes, data.data(), data.size());
    return static_cast<int>(data.size());
}

bool Storage::hasFile(long long id) const { return files.count(id) != 0; }

long long Storage::getVersion(long long id) const {
    auto it = files.find(id);
    return it == files.end() ? 0 : it->second.version;
}

void Storage::modify(long long id) {
    auto it = files.find(id);
    if (it != files.end()) it->second.time = now();
}

void Storage::deleteFile(long long id) {
    files.erase(id);
    if (!folder.empty()) engine::FileUtils::getInstance()->removeFile(fullPath(id));
}

bool Storage::saveMap() {
    if (mapPath.empty()) return false;
    auto* fu = engine::FileUtils::getInstance();
    if (files.empty()) {
        // A stale index would name files that are gone.
        if (fu->isFileExist(mapPath)) fu->removeFile(mapPath);
        return true;
    }
    // Must agree with the layout readIndex expects, field by field: three entries make 8 + 3 * 28
    // = 92 bytes.
    const int bytes = 8 + static_cast<int>(files.size()) * kEntryBytes;
    SmBuffer out(bytes);
    out.putInt(kFormat);
    out.putInt(static_cast<int>(files.size()));
    for (const auto& kv : files) {
        out.putInt64(kv.first);
        out.putInt64(kv.second.version);
        out.putInt(kv.second.size);
        out.putInt64(kv.second.time);
    }
    if (out.getPosition() != bytes) return false;  // the buffer could not grow
    return entry::writeFile(mapPath, out.getData(), bytes);
}

void Storage::cleanCache() {
    files.clear();
    if (!folder.empty()) engine::FileUtils::getInstance()->removeDirectory(folder);
}

std::string Storage::dump() const {
    std::string out = "StorageInfo: " + folder;
    char buf[160];
    double total = 0;
    for (const auto& kv : files) {
        // KB here means 1000 bytes, so a size of 1500 prints as 1.50KB.
        std::snprintf(buf, sizeof buf, "\nId: %lld  => version %lld => Size %.2fKB =>Time %lld", kv.first,
                      kv.second.version, kv.second.size / 1000.0, kv.second.time);
        out += buf;
        total += kv.second.size;
    }
    std::snprintf(buf, sizeof buf, "\nTotal %d files, %.2fKB", static_cast<int>(files.size()), total / 1000.0);
    return out + buf;
}
