#pragma once
#include <map>
#include <mutex>
#include <string>

namespace engine {

// The settings store: typed keys kept in a JSON object in "UserDefault.json" under the
// writable directory. Every set writes the file through. A file that is missing or not
// JSON reads as empty (defaults everywhere) and is not overwritten until the next set.
class UserDefault {
public:
    static UserDefault* getInstance();

    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0);
    double getDoubleForKey(const char* key, double defaultValue = 0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    void deleteValueForKey(const char* key);
    bool hasKey(const char* key);

    // Writes the file now; false when the write failed.
    bool flush();
    // Forget what was loaded; the next access reads the file again (tests, writable-dir changes).
    void reload();
    std::string getFilePath() const;

private:
    UserDefault() = default;
    void ensureLoaded();
    void setRaw(const char* key, std::string json);
    bool lookup(const char* key, std::string& json);

    std::mutex mutex_;
    bool loaded_ = false;
    std::map<std::string, std::string> values_;  // key -> JSON text of the value
};

}  // namespace engine
