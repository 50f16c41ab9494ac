#include "platform/engine/io/Plist.h"

#include <cstdlib>
#include <cstring>

#include "platform/engine/io/FileUtils.h"

namespace engine {

namespace {

const PlistValue kEmpty;
constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(const std::string& s) : s_(s) {}

    bool parseDocument(PlistValue& out) {
        skipMisc();
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return fail("no root element");
        if (name == "plist") {
            if (selfClosing) return fail("empty plist");
            skipMisc();
            if (!parseValue(out, 0)) return false;
            skipMisc();
            return expectClose("plist");
        }
        return parseValueBody(name, selfClosing, out, 0);
    }

    std::string error;

private:
    bool fail(const char* why) {
        if (error.empty()) error = std::string(why) + " at byte " + std::to_string(pos_);
        return false;
    }
    bool startsWith(const char* t) const { return s_.compare(pos_, std::strlen(t), t) == 0; }
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
    }
    // Whitespace, comments, processing instructions and the doctype.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (startsWith("<?")) {
                size_t e = s_.find("?>", pos_);
                pos_ = e == std::string::npos ? s_.size() : e + 2;
            } else if (startsWith("<!--")) {
                size_t e = s_.find("-->", pos_);
                pos_ = e == std::string::npos ? s_.size() : e + 3;
            } else if (startsWith("<!")) {
                size_t e = s_.find('>', pos_);
                pos_ = e == std::string::npos ? s_.size() : e + 1;
            } else {
                return;
            }
        }
    }
    bool readOpenTag(std::string& name, bool& selfClosing) {
        if (pos_ >= s_.size() || s_[pos_] != '<' || startsWith("</")) return false;
        size_t e = s_.find('>', pos_);
        if (e == std::string::npos) return false;
        std::string inner = s_.substr(pos_ + 1, e - pos_ - 1);
        pos_ = e + 1;
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing) inner.pop_back();
        size_t sp = inner.find_first_of(" \t\r\n");
        name = inner.substr(0, sp);
        return !name.empty();
    }
    bool expectClose(const std::string& name) {
        skipMisc();
        std::string t = "</" + name;
        if (!startsWith(t.c_str())) return fail("missing close tag");
        size_t e = s_.find('>', pos_);
        if (e == std::string::npos) return fail("unterminated close tag");
        pos_ = e + 1;
        return true;
    }
    bool readText(const std::string& name, std::string& out) {
        size_t e = s_.find("</" + name, pos_);
        if (e == std::string::npos) return fail("unterminated text");
        out = unescape(s_.substr(pos_, e - pos_));
        pos_ = e;
        return expectClose(name);
    }
    static std::string unescape(const std::string& in) {
        std::string out;
        out.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '&') { out += in[i]; continue; }
            size_t semi = in.find(';', i);
            if (semi == std::string::npos) { out += in[i]; continue; }
            std::string ent = in.substr(i + 1, semi - i - 1);
            if (ent == "amp") out += '&';
            else if (ent == "lt") out += '<';
            else if (ent == "gt") out += '>';
            else if (ent == "quot") out += '"';
            else if (ent == "apos") out += '\'';
            else { out += in.substr(i, semi - i + 1); }
            i = semi;
        }
        return out;
    }
    bool parseValue(PlistValue& out, int depth) {
        std::string name;
        bool selfClosing = false;
        skipMisc();
        if (!readOpenTag(name, selfClosing)) return fail("value expected");
        return parseValueBody(name, selfClosing, out, depth);
    }
    bool parseValueBody(const std::string& name, bool selfClosing, PlistValue& out, int depth) {
        if (depth > kMaxDepth) return fail("nested too deeply");
        if (name == "dict") {
            out.type = PlistValue::Type::Dict;
            if (selfClosing) return true;
            for (;;) {
                skipMisc();
                if (startsWith("</")) return expectClose("dict");
                std::string tag;
                bool sc = false;
                if (!readOpenTag(tag, sc) || tag != "key") return fail("key expected");
                std::string key;
                if (!sc && !readText("key", key)) return false;
                PlistValue v;
                if (!parseValue(v, depth + 1)) return false;
                out.dict[key] = std::move(v);
            }
        }
        if (name == "array") {
            out.type = PlistValue::Type::Array;
            if (selfClosing) return true;
            for (;;) {
                skipMisc();
                if (startsWith("</")) return expectClose("array");
                PlistValue v;
                if (!parseValue(v, depth + 1)) return false;
                out.array.push_back(std::move(v));
            }
        }
        if (name == "true" || name == "false") {
            out.type = PlistValue::Type::Bool;
            out.number = name == "true" ? 1 : 0;
            return selfClosing ? true : expectClose(name);
        }
        std::string text;
        if (!selfClosing && !readText(name, text)) return false;
        out.text = text;
        if (name == "integer" || name == "real") {
            out.type = name == "integer" ? PlistValue::Type::Integer : PlistValue::Type::Real;
            out.number = std::strtod(text.c_str(), nullptr);
        } else {
            out.type = PlistValue::Type::String;  // string, date, data
        }
        return true;
    }

    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace

const PlistValue& PlistValue::operator[](const std::string& key) const {
    auto it = dict.find(key);
    return it == dict.end() ? kEmpty : it->second;
}

std::string PlistValue::asString() const {
    if (type == Type::Bool) return number != 0 ? "true" : "false";
    return text;
}

double PlistValue::asDouble() const {
    if (type == Type::String) return std::strtod(text.c_str(), nullptr);
    return number;
}

int PlistValue::asInt() const {
    double d = asDouble();
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483647.0) return -2147483647;  // so that abs() of it stays defined
    return static_cast<int>(d);
}

bool PlistValue::asBool() const {
    if (type == Type::String) return text == "true" || text == "1";
    return number != 0;
}

bool parsePlist(const std::string& xml, PlistValue& out, std::string* error) {
    out = PlistValue();
    Parser p(xml);
    bool ok = p.parseDocument(out);
    if (!ok) {
        out = PlistValue();
        if (error) *error = p.error;
    }
    return ok;
}

bool loadPlistFile(const std::string& path, PlistValue& out, std::string* error) {
    std::string text;
    if (!FileUtils::getInstance()->getContents(path, text)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return parsePlist(text, out, error);
}

}  // namespace engine
