// The settings store.
#include "platform/engine/io/UserDefault.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/engine/base/Saturate.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/JsonDepth.h"

namespace engine {

namespace {
using Members = std::map<std::string, std::string>;

std::string toJson(const rapidjson::Value& v) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return sb.GetString();
}

std::string serialise(const Members& members) {
    std::string out = "{";
    for (const auto& kv : members) {
        rapidjson::Value k(kv.first.c_str(), static_cast<rapidjson::SizeType>(kv.first.size()));
        if (out.size() > 1) out += ",";
        out += toJson(k) + ":" + kv.second;
    }
    return out + "}";
}

// Reads the members of a top-level JSON object one by one. A member counts only once the
// text after it shows it complete (a comma or the closing brace), so a file cut inside a
// number never yields a shorter number. Nesting deeper than the limit stops the read.
class MemberReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MemberReader> {
public:
    explicit MemberReader(Members& out) : out_(out) {}

    bool Null() { return scalar([this] { return w_.Null(); }); }
    bool Bool(bool b) { return scalar([&] { return w_.Bool(b); }); }
    bool Int(int i) { return scalar([&] { return w_.Int(i); }); }
    bool Uint(unsigned u) { return scalar([&] { return w_.Uint(u); }); }
    bool Int64(int64_t i) { return scalar([&] { return w_.Int64(i); }); }
    bool Uint64(uint64_t u) { return scalar([&] { return w_.Uint64(u); }); }
    bool Double(double d) { return scalar([&] { return w_.Double(d); }); }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        return scalar([&] { return w_.String(s, n); });
    }
    bool StartObject() {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return open() && w_.StartObject();
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (depth_ != 1) return w_.Key(s, n);
        commit();
        key_.assign(s, n);
        sb_.Clear();
        w_.Reset(sb_);
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        if (--depth_ == 0) {
            commit();
            complete_ = true;
            return true;
        }
        return close(w_.EndObject());
    }
    bool StartArray() { return depth_ > 0 && open() && w_.StartArray(); }
    bool EndArray(rapidjson::SizeType) {
        --depth_;
        return close(w_.EndArray());
    }

    bool complete() const { return complete_; }

private:
    template <class F>
    bool scalar(F&& write) {
        if (depth_ == 0) return false;  // the top level is not an object
        if (!write()) return false;
        if (depth_ == 1) pending_ = true;
        return true;
    }
    bool open() { return ++depth_ <= kMaxJsonDepth; }
    bool close(bool ok) {
        if (ok && depth_ == 1) pending_ = true;
        return ok;
    }
    void commit() {
        if (pending_) out_[key_] = sb_.GetString();
        pending_ = false;
    }

    Members& out_;
    rapidjson::StringBuffer sb_;
    rapidjson::Writer<rapidjson::StringBuffer> w_{sb_};
    std::string key_;
    int depth_ = 0;
    bool pending_ = false;
    bool complete_ = false;
};

// The members that can be read from `text`; true when the whole text is one clean object.
bool readMembers(const std::string& text, Members& out) {
    MemberReader handler(out);
    rapidjson::Reader reader;
    rapidjson::StringStream in(text.c_str());
    reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(in, handler);
    if (reader.HasParseError() || !handler.complete()) return false;
    // Only white space may follow the object (a NUL inside the text also ends the parse).
    for (size_t i = in.Tell(); i < text.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The JSON kind of a value's text: its first character tells it apart.
char kindOf(const std::string& json) {
    char c = json.empty() ? 0 : json[0];
    return c == '-' || (c >= '0' && c <= '9') ? '0' : c == 't' ? 'f' : c;
}

const char* describe(const std::string& json) {
    switch (kindOf(json)) {
    case '"': return "a text";
    case '0': return "a number";
    case 'f': return "true or false";
    case 'n': return "null";
    case '[': return "a list";
    case '{': return "an object";
    default: return "something else";
    }
}
}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::getFilePath() const { return FileUtils::getInstance()->getWritablePath() + "UserDefault.json"; }

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
    values_.clear();
    backup_.clear();
    unsettled_.clear();
    warned_.clear();
    badKept_ = false;
    loadMessage_.clear();
}

std::string UserDefault::loadMessage() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return loadMessage_;
}

void UserDefault::keepBadCopy(const std::string& text) {
    if (badKept_) return;
    badKept_ = FileUtils::getInstance()->writeStringToFile(text, getBadPath());
}

void UserDefault::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    auto* files = FileUtils::getInstance();
    const std::string path = getFilePath();
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    std::string text;
    const bool readable = files->getContents(path, text);
    Members fromFile;
    const bool clean = readable && readMembers(text, fromFile);
    std::string copyText;
    if (files->getContents(getBackupPath(), copyText)) readMembers(copyText, backup_);

    if (clean || (!present && backup_.empty())) {
        values_ = std::move(fromFile);
    } else {
        // Damaged or gone: what the file still holds wins over the older copy.
        values_ = backup_;
        for (auto& kv : fromFile) values_[kv.first] = std::move(kv.second);
        if (readable) keepBadCopy(text);
        const char* why = !present ? "is missing" : !readable ? "cannot be read" : "is damaged";
        loadMessage_ = "settings file " + path + " " + why + "; " + std::to_string(fromFile.size()) + " keys read from it, " +
                       (backup_.empty() ? std::string("no last good copy") : "the rest from " + getBackupPath()) +
                       (badKept_ ? ", the damaged file kept as " + getBadPath() : "");
        std::fprintf(stderr, "engine: %s\n", loadMessage_.c_str());
    }
    for (const auto& kv : backup_) {
        auto it = values_.find(kv.first);
        if (it != values_.end() && kindOf(it->second) != kindOf(kv.second)) unsettled_.insert(kv.first);
    }
}

template <class Accept>
bool UserDefault::read(const char* key, Accept&& accept) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto takes = [&](const std::string& json) {
        rapidjson::Document d;
        d.Parse(json.c_str(), json.size());
        return !d.HasParseError() && accept(d);
    };
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    if (takes(it->second)) {
        unsettled_.erase(key);
        return true;
    }
    auto copy = backup_.find(key);
    if (copy != backup_.end() && copy->second != it->second && takes(copy->second)) {
        it->second = copy->second;  // the next write mends the file
        unsettled_.erase(key);
        return true;
    }
    if (warned_.insert(key).second) {
        std::fprintf(stderr, "engine: setting \"%s\" holds %s, not what is read; its default is used\n", key,
                     describe(it->second));
        std::string text;
        if (FileUtils::getInstance()->getContents(getFilePath(), text)) keepBadCopy(text);
    }
    return false;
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

bool UserDefault::setRaw(const char* key, std::string json) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoaded();
        values_[key] = std::move(json);
        unsettled_.erase(key);
    }
    return flush();
}

bool UserDefault::getBoolForKey(const char* key, bool def) {
    bool v = def;
    read(key, [&](const rapidjson::Document& d) {
        if (d.IsBool()) v = d.GetBool();
        else if (d.IsNumber()) v = d.GetDouble() != 0;
        else return false;
        return true;
    });
    return v;
}

int UserDefault::getIntegerForKey(const char* key, int def) {
    int v = def;
    read(key, [&](const rapidjson::Document& d) {
        if (d.IsInt()) v = d.GetInt();
        else if (d.IsNumber()) v = saturatingInt(d.GetDouble());  // the file may hold any number
        else if (d.IsBool()) v = d.GetBool() ? 1 : 0;
        else return false;
        return true;
    });
    return v;
}

float UserDefault::getFloatForKey(const char* key, float def) {
    return saturatingFloat(getDoubleForKey(key, def));  // a double beyond the float range does not convert
}

double UserDefault::getDoubleForKey(const char* key, double def) {
    double v = def;
    read(key, [&](const rapidjson::Document& d) {
        if (!d.IsNumber()) return false;
        v = d.GetDouble();
        return true;
    });
    return v;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& def) {
    std::string v = def;
    read(key, [&](const rapidjson::Document& d) {
        if (!d.IsString()) return false;
        v.assign(d.GetString(), d.GetStringLength());
        return true;
    });
    return v;
}

bool UserDefault::setBoolForKey(const char* key, bool v) { return setRaw(key, v ? "true" : "false"); }
bool UserDefault::setIntegerForKey(const char* key, int v) { return setRaw(key, std::to_string(v)); }
bool UserDefault::setFloatForKey(const char* key, float v) { return setDoubleForKey(key, v); }
bool UserDefault::setDoubleForKey(const char* key, double v) {
    rapidjson::Value val(v);
    return setRaw(key, toJson(val));
}
bool UserDefault::setStringForKey(const char* key, const std::string& v) {
    rapidjson::Value val(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
    return setRaw(key, toJson(val));
}

bool UserDefault::deleteValueForKey(const char* key) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoaded();
        values_.erase(key);
        unsettled_.erase(key);
    }
    return flush();
}

// Tells only that the key is stored: a typed getter may still return its default when the value
// has another type.
bool UserDefault::hasKey(const char* key) {
    std::string j;
    return lookup(key, j);
}

bool UserDefault::flush() {
    std::string out, copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoaded();
        out = serialise(values_);
        Members kept = values_;
        for (const auto& key : unsettled_) kept[key] = backup_[key];
        copy = unsettled_.empty() ? out : serialise(kept);
    }
    auto* files = FileUtils::getInstance();
    bool wrote = files->writeStringToFile(out, getFilePath());
    // The copy is written second, so one of the two is whole whenever the program stops. It
    // is also what remains when the file's own place cannot be written (a folder in its way).
    bool copied = files->writeStringToFile(copy, getBackupPath());
    return wrote || copied;
}

}  // namespace engine
