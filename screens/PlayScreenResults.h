#pragma once
#include <string>

#include "core/Obj.h"

// Battle results not yet confirmed by the server, oldest first, kept in a file of the writable
// directory (compact JSON list, written whole through a temporary file and rename) so that a
// result whose reply was lost, or that the player left unsent, is sent again before the next
// one, with the same body. The server answers a repeated result without paying it twice.
// Main thread only; owned by the level screen.
class PlayScreenResults {
public:
    static constexpr const char* kDefaultFile = "results.json";

    // Reads the file at once; a missing file is an empty list, an unreadable one is set aside as
    // path + ".bad" (loadMessage() says so) and the list starts empty.
    explicit PlayScreenResults(const std::string& path = kDefaultFile);

    bool empty() const { return list.empty(); }
    int size() const { return list.size(); }
    // The oldest result, or null.
    Obj* front() const { return list.at(0); }
    // Appends a copy; false when it could not be written (it is still kept for this run).
    bool add(const Obj* result);
    // Drops the oldest one (confirmed or refused for good).
    bool popFront();
    const std::string& loadMessage() const { return loadMessage_; }
    const std::string& getPath() const { return path; }

private:
    bool save();

    std::string path;
    Obj list{Obj::Array};
    std::string loadMessage_;
};
