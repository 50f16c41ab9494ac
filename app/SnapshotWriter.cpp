// Saves drawn frames as PNG files, every Nth frame and the last one, named after the frame number.
#include "app/SnapshotWriter.h"

#include <cstdio>

#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/SdlRenderer.h"

// Saves the drawn frames that are due, making the folder only when the first one is. An interval
// of zero or less becomes 1, which keeps the modulo in frameDrawn valid. The first failure sets
// failed_, and later calls then return at once.
SnapshotWriter::SnapshotWriter(const std::string& dir, int every) : dir_(dir), every_(every > 0 ? every : 1) {
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
}

void SnapshotWriter::frameDrawn(uint64_t frame, engine::SdlRenderer& renderer, bool last) {
    // lastSaved_ stops a last call from writing the same frame twice; it starts at UINT64_MAX so
    // that frame 0 still counts as new.
    if (failed_ || dir_.empty() || frame == lastSaved_) return;
    if (!last && frame % uint64_t(every_) != 0) return;
    auto* files = engine::FileUtils::getInstance();
    if (!ready_) {
        ready_ = files->isDirectoryExist(dir_) || files->createDirectory(dir_);
        if (!ready_) {
            failed_ = true;
            std::fprintf(stderr, "snapshot: cannot make the folder %s; the game goes on without snapshots\n", dir_.c_str());
            return;
        }
    }
    char name[32];
    // Frame 60 becomes frame-00060.png; even a 20-digit number fits the buffer.
    std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(frame));
    std::string path = dir_ + name, error;
    if (!renderer.saveSnapshot(path, &error)) {
        failed_ = true;
        std::fprintf(stderr, "snapshot: %s; the game goes on without snapshots\n", error.c_str());
        return;
    }
    lastSaved_ = frame;
    written_.push_back(path);
    std::printf("snapshot: %s\n", path.c_str());
    std::fflush(stdout);
}
