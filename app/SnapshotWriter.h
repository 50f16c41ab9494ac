#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SdlRenderer;
}

// Saves drawn frames as PNG files, every Nth frame and the last one, named after the frame
// number. A folder that cannot be made or written is reported once; the game goes on without
// snapshots. Main thread.
class SnapshotWriter {
public:
    SnapshotWriter(const std::string& dir, int every);
    // Called after frame `frame` was drawn; saves it when it is due (or `last`).
    void frameDrawn(uint64_t frame, engine::SdlRenderer& renderer, bool last = false);
    const std::vector<std::string>& written() const { return written_; }
    bool isFailed() const { return failed_; }

private:
    std::string dir_;
    int every_;
    bool ready_ = false, failed_ = false;
    uint64_t lastSaved_ = UINT64_MAX;
    std::vector<std::string> written_;
};
