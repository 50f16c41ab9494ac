#pragma once
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace engine {

// The settings store: typed keys kept in a JSON object in "UserDefault.json" under the
// writable directory. Every set writes the file through (a temporary file, flushed, renamed)
// and then the same text to "UserDefault.json.bak", the last good copy.
//
// The file holds the player's device identifier, so damage never costs more than it must:
// a file cut short or garbled keeps every key read before the damage and takes the rest from
// the last good copy, and is kept as "UserDefault.json.bad"; a key of the wrong type falls
// back, for that key only, to the last good copy's value and then to the default. A read
// never rewrites either file.
class UserDefault {
public:
    static UserDefault* getInstance();

    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0);
    double getDoubleForKey(const char* key, double defaultValue = 0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    // Each returns whether the value reached the disk; it is kept in memory for the run
    // either way.
    bool setBoolForKey(const char* key, bool value);
    bool setIntegerForKey(const char* key, int value);
    bool setFloatForKey(const char* key, float value);
    bool setDoubleForKey(const char* key, double value);
    bool setStringForKey(const char* key, const std::string& value);
    bool deleteValueForKey(const char* key);
    bool hasKey(const char* key);

    // Writes the file now; false when the write failed.
    bool flush();
    // Forget what was loaded; the next access reads the file again (tests, writable-dir changes).
    void reload();
    std::string getFilePath() const;
    std::string getBackupPath() const { return getFilePath() + ".bak"; }
    std::string getBadPath() const { return getFilePath() + ".bad"; }
    // What the last load found wrong, one line; empty when the file read cleanly.
    std::string loadMessage();

private:
    UserDefault() = default;
    void ensureLoaded();
    bool setRaw(const char* key, std::string json);
    bool lookup(const char* key, std::string& json);
    template <class Accept>
    bool read(const char* key, Accept&& accept);
    void keepBadCopy(const std::string& text);

    std::mutex mutex_;
    bool loaded_ = false;
    std::map<std::string, std::string> values_;  // key -> JSON text of the value
    std::map<std::string, std::string> backup_;  // the last good copy as loaded
    // Keys whose value changed JSON kind between the file and the copy: until a read settles
    // which is right, the copy keeps its own value.
    std::set<std::string> unsettled_;
    std::set<std::string> warned_;
    bool badKept_ = false;
    std::string loadMessage_;
};

}  // namespace engine
