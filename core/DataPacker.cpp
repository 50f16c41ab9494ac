// The folders of the downloadable resource packs, and the manager's worker task.
#include "core/DataPacker.h"

#include "core/SmBuffer.h"
#include "platform/engine/io/FileUtils.h"

// Holds the two folders for resource packs and the records read from the pack-info file. The
// constructor hands the default location to setPath, which creates both folders and refills the
// records through readPackInfos; the destructor ends the worker task.
DataPacker::DataPacker() { setPath(engine::FileUtils::getInstance()->getWritablePath() + "downloaded"); }

// The body runs before the members are destroyed, so the stop is asked for while the folders and
// records still exist.
DataPacker::~DataPacker() { stopTask(); }

void DataPacker::setPath(const std::string& path) {
    folder = path;
    // The empty test must come first, because back() on an empty string is undefined.
    if (folder.empty() || folder.back() != '/') folder += "/";
    cacheFolder = folder + "downloadcache/";
    auto* fu = engine::FileUtils::getInstance();
    fu->createDirectory(folder);
    fu->createDirectory(cacheFolder);
    packs.clear();
    packFormat = 0;
    std::string info = folder + packInfoName;
    if (fu->isFileExist(info) && fu->getFileSize(info) > 0) readPackInfos(info);
}

bool DataPacker::readPackInfos(const std::string& path) {
    packs.clear();
    packFormat = 0;
    std::string bytes;
    if (!engine::FileUtils::getInstance()->getContents(path, bytes) || bytes.size() < 8) return false;
    SmBuffer buf(bytes.data(), int(bytes.size()), true);
    int format = buf.getInt();
    int count = buf.getInt();
    // Each record takes at least 14 bytes: a count beyond that is a corrupt file.
    if (buf.failed() || count < 0 || count > buf.remaining() / 14) return false;
    // Records gather in a local list, so a cut in record 3 of 5 leaves packs empty and packFormat
    // 0.
    std::vector<PackInfo> read;
    read.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        PackInfo p;
        p.name = buf.getString();
        p.a = buf.getInt();
        p.b = buf.getInt();
        p.c = buf.getInt();
        if (buf.failed()) return false;
        read.push_back(std::move(p));
    }
    packFormat = format;
    packs = std::move(read);
    return true;
}
