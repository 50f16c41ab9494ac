// Battle results not yet confirmed by the server, oldest first, kept in a file of the writable directory.
#include "screens/PlayScreenResults.h"

#include "platform/engine/io/FileUtils.h"

// Works as a queue in memory mirrored to disk. The constructor fills the list from the file; add
// and popFront change the list first, then have save rewrite the whole file. Their result
// therefore speaks of the disk: when the write fails, the change still stands in memory.
PlayScreenResults::PlayScreenResults(const std::string& p) : path(p) {
    auto* files = engine::FileUtils::getInstance();
    std::string text;
    const std::string full = path.empty() || path[0] == '/' ? path : files->getWritablePath() + path;
    if (!files->isFileExist(full) || !files->getContents(full, text)) return;
    Obj read(Obj::Array);
    if (!text.empty() && read.loadFrom(text.data(), static_cast<int>(text.size())) && read.is(Obj::Array)) {
        // Entries that are not maps are skipped, so a list of a map, a number and a map loads as
        // two results.
        for (int i = 0; i < read.size(); ++i)
            if (read.at(i) && read.at(i)->is(Obj::Map)) list.add(read.at(i));
        return;
    }
    files->renameFile(path, path + ".bad");
    loadMessage_ = path + " is not a list of results; it was set aside as " + path + ".bad";
}

bool PlayScreenResults::add(const Obj* result) {
    Obj* copy = new Obj(result);
    list.add(copy);
    copy->release();
    return save();
}

bool PlayScreenResults::popFront() {
    if (list.empty()) return false;
    list.remove(0);
    return save();
}

bool PlayScreenResults::save() {
    auto* files = engine::FileUtils::getInstance();
    // An emptied queue is stored as no file, which the constructor reads back as an empty list.
    if (list.empty()) {
        files->removeFile(path);
        return !files->isFileExist(path[0] == '/' ? path : files->getWritablePath() + path);
    }
    return files->writeStringToFile(list.toString(), path);
}
