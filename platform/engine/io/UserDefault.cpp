/*
 * Keeps settings in memory as a map from key to JSON text and mirrors that map to one file. The
 * first access loads the file, getters parse the stored text of a single key, and setters replace
 * that text and then rewrite the whole file. One mutex guards the map and the loaded flag. It is
 * held for map work only and is not recursive, so it must be free before a method that locks it is
 * called.
 */
#include "platform/engine/io/UserDefault.h"

#include <cstdio>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/engine/base/Saturate.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/JsonDepth.h"

namespace engine {

namespace {
std::string toJson(const rapidjson::Value& v) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return sb.GetString();
}
}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::getFilePath() const { return FileUtils::getInstance()->getWritablePath() + "UserDefault.json"; }

// Values set earlier but not written, because a write failed, are lost here.
void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
    values_.clear();
}

// The caller must hold mutex_. The flag is set before reading, so a missing or malformed file is
// tried once and not on every access.
void UserDefault::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    std::string text;
    if (!FileUtils::getInstance()->getContents(getFilePath(), text) || text.empty()) return;
    rapidjson::Document doc;  // left null, so refused below, when the text nests too deep
    // The iterative flag keeps the parser from recursing, but toJson below still recurses through
    // nested values, so the depth limit is needed for it as well. Text after the closing brace is
    // ignored.
    if (jsonNestingWithin(text.data(), text.size()))
        doc.Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        std::fprintf(stderr, "engine: settings file is not a JSON object, using defaults\n");
        return;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
        values_[std::string(it->name.GetString(), it->name.GetStringLength())] = toJson(it->value);
}

// Copies the JSON text out under the lock, so getters can parse it after the lock is released.
bool UserDefault::lookup(const char* key, std::string& json) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    json = it->second;
    return true;
}

void UserDefault::setRaw(const char* key, std::string json) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoaded();
        values_[key] = std::move(json);
    }
    // Called after the inner block has ended, since flush takes the same mutex. Its result is
    // dropped: after a failed write the new value still holds in memory.
    flush();
}

// Any non-zero number counts as true, so 0.5 does too. A string such as "true" does not convert
// and gives the default.
bool UserDefault::getBoolForKey(const char* key, bool def) {
    std::string j;
    if (!lookup(key, j)) return def;
    rapidjson::Document d;
    d.Parse(j.c_str());
    if (d.IsBool()) return d.GetBool();
    if (d.IsNumber()) return d.GetDouble() != 0;
    return def;
}

int UserDefault::getIntegerForKey(const char* key, int def) {
    std::string j;
    if (!lookup(key, j)) return def;
    rapidjson::Document d;
    d.Parse(j.c_str());
    // A number like 2.0 or 3000000000 is not an int to the parser and takes the double route on
    // the next line.
    if (d.IsInt()) return d.GetInt();
    if (d.IsNumber()) return saturatingInt(d.GetDouble());  // the file may hold any number
    if (d.IsBool()) return d.GetBool() ? 1 : 0;
    return def;
}

float UserDefault::getFloatForKey(const char* key, float def) {
    return saturatingFloat(getDoubleForKey(key, def));  // a double beyond the float range does not convert
}

double UserDefault::getDoubleForKey(const char* key, double def) {
    std::string j;
    if (!lookup(key, j)) return def;
    rapidjson::Document d;
    d.Parse(j.c_str());
    return d.IsNumber() ? d.GetDouble() : def;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& def) {
    std::string j;
    if (!lookup(key, j)) return def;
    rapidjson::Document d;
    d.Parse(j.c_str());
    return d.IsString() ? std::string(d.GetString(), d.GetStringLength()) : def;
}

void UserDefault::setBoolForKey(const char* key, bool v) { setRaw(key, v ? "true" : "false"); }
void UserDefault::setIntegerForKey(const char* key, int v) { setRaw(key, std::to_string(v)); }
// The float is widened first: 0.1f is stored as roughly 0.1000000015, which narrows back to the
// same float.
void UserDefault::setFloatForKey(const char* key, float v) { setDoubleForKey(key, v); }
void UserDefault::setDoubleForKey(const char* key, double v) {
    rapidjson::Value val(v);
    setRaw(key, toJson(val));
}
void UserDefault::setStringForKey(const char* key, const std::string& v) {
    // The value only points at the characters of v, which outlive the call to toJson. The explicit
    // length keeps embedded zero bytes.
    rapidjson::Value val(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
    setRaw(key, toJson(val));
}

void UserDefault::deleteValueForKey(const char* key) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoaded();
        values_.erase(key);
    }
    flush();
}

// Tells only that the key is stored: a typed getter may still return its default when the value
// has another type.
bool UserDefault::hasKey(const char* key) {
    std::string j;
    return lookup(key, j);
}

bool UserDefault::flush() {
    std::string out = "{";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Without this, a flush before the first access would replace the existing file with an
        // empty object.
        ensureLoaded();
        bool first = true;
        for (const auto& kv : values_) {
            rapidjson::Value k(kv.first.c_str(), static_cast<rapidjson::SizeType>(kv.first.size()));
            if (!first) out += ",";
            first = false;
            // The values are JSON already and are pasted as they are; only the key needs quoting.
            // A map of a to 1 and b to true gives {"a":1,"b":true}.
            out += toJson(k) + ":" + kv.second;
        }
    }
    out += "}";
    return FileUtils::getInstance()->writeStringToFile(out, getFilePath());
}

}  // namespace engine
