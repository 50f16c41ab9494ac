#include "core/Storage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/EntryFiles.h"
#include "platform/engine/FileUtils.h"

namespace {
void putLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint64_t getLE(const char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}
}  // namespace

long long Storage::now() {
    using namespace std::chrono;
    // Strictly increasing, so files saved within one millisecond still keep their order of use.
    static long long last = 0;
    long long t = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    last = t > last ? t : last + 1;
    return last;
}

void Storage::createStorage(const std::string& name) {
    auto* fu = engine::FileUtils::getInstance();
    files.clear();
    folder = fu->getWritablePath() + name + "/";
    mapPath = folder + name;
    std::string bytes;
    if (!name.empty() && fu->getContents(mapPath, bytes) && !bytes.empty() && !readIndex(bytes, files)) {
        // An index we cannot trust names nothing reliably: start the cache afresh.
        files.clear();
        fu->removeDirectory(folder);
    }
    increateStorage();
    fu->createDirectory(folder);
}

bool Storage::readIndex(const std::string& bytes, std::unordered_map<long long, FileRecord>& files) {
    if (bytes.size() < 8) return false;
    const char* p = bytes.data();
    int format = static_cast<int>(static_cast<uint32_t>(getLE(p, 4)));
    int count = static_cast<int>(static_cast<uint32_t>(getLE(p + 4, 4)));
    if (format != kFormat || count < 0) return false;
    if (bytes.size() != 8 + static_cast<size_t>(count) * kEntryBytes) return false;
    p += 8;
    for (int i = 0; i < count; ++i, p += kEntryBytes) {
        long long id = static_cast<long long>(getLE(p, 8));
        FileRecord r;
        r.version = static_cast<long long>(getLE(p + 8, 8));
        r.size = static_cast<int>(static_cast<uint32_t>(getLE(p + 16, 4)));
        r.time = static_cast<long long>(getLE(p + 20, 8));
        if (r.size < 0) return false;
        files[id] = r;
    }
    return true;
}

void Storage::increateStorage() {
    if (files.size() < static_cast<size_t>(kTrimAt)) return;
    std::vector<std::pair<long long, FileRecord>> order(files.begin(), files.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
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
    files[id] = r;
    return path;
}

int Storage::loadFile(long long id, char*& bytes) {
    bytes = nullptr;
    auto it = files.find(id);
    if (it == files.end()) return 0;
    std::string data;
    bool read = engine::FileUtils::getInstance()->getContents(fullPath(id), data);
    if (!read || data.size() != static_cast<size_t>(it->second.size)) {
        deleteFile(id);
        return 0;
    }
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
    std::string out;
    out.reserve(8 + files.size() * kEntryBytes);
    putLE(out, kFormat, 4);
    putLE(out, files.size(), 4);
    for (const auto& kv : files) {
        putLE(out, static_cast<uint64_t>(kv.first), 8);
        putLE(out, static_cast<uint64_t>(kv.second.version), 8);
        putLE(out, static_cast<uint32_t>(kv.second.size), 4);
        putLE(out, static_cast<uint64_t>(kv.second.time), 8);
    }
    return entry::writeFile(mapPath, out.data(), static_cast<int>(out.size()));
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
        std::snprintf(buf, sizeof buf, "\nId: %lld  => version %lld => Size %.2fKB =>Time %lld", kv.first,
                      kv.second.version, kv.second.size / 1000.0, kv.second.time);
        out += buf;
        total += kv.second.size;
    }
    std::snprintf(buf, sizeof buf, "\nTotal %d files, %.2fKB", static_cast<int>(files.size()), total / 1000.0);
    return out + buf;
}
