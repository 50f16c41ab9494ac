// A value of an XML property list (sprite sheets, particle files).
#include "platform/engine/io/Plist.h"

#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "platform/engine/io/FileUtils.h"

namespace engine {

namespace {

// operator[] returns a reference to this for a missing key. Its own dict is empty, so a chain such
// as v["a"]["b"] needs no check at each step.
const PlistValue kEmpty;
// Values nest at most this deep (the XML parser has its own, larger element limit).
constexpr int kMaxDepth = 64;

bool fail(std::string* error, const std::string& why, const tinyxml2::XMLElement* at) {
    // The first message is kept, so the innermost cause survives. parsePlist clears the string
    // beforehand; a leftover text would hide the new error.
    if (error && error->empty()) *error = why + (at ? " at line " + std::to_string(at->GetLineNum()) : "");
    return false;
}

const char* textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

// Recurses once per nesting level, with the root at depth 0, so depth 64 is read and 65 refused.
// `out` must be a fresh value because entries are added to it; on failure it may be partly filled.
bool readValue(const tinyxml2::XMLElement* e, PlistValue& out, int depth, std::string* error) {
    if (depth > kMaxDepth) return fail(error, "nested too deeply", e);
    const std::string name = e->Name();
    if (name == "dict") {
        out.type = PlistValue::Type::Dict;
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::strcmp(k->Name(), "key") != 0) return fail(error, "key expected", k);
            // Keys and values alternate as siblings. The value is consumed here, and setting k to
            // it lets the loop's own step land on the next key. A repeated key keeps its last
            // value.
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (!v) return fail(error, "value expected", k);
            PlistValue value;
            if (!readValue(v, value, depth + 1, error)) return false;
            out.dict[textOf(k)] = std::move(value);
            k = v;
        }
        return true;
    }
    if (name == "array") {
        out.type = PlistValue::Type::Array;
        for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
            out.array.emplace_back();
            // The element is read in place; deeper calls grow only its own containers, so the
            // reference stays valid.
            if (!readValue(v, out.array.back(), depth + 1, error)) return false;
        }
        return true;
    }
    if (name == "true" || name == "false") {
        out.type = PlistValue::Type::Bool;
        out.number = name == "true" ? 1 : 0;
        return true;
    }
    // Numbers keep their text too, so asString gives them back as written: "1.50" does not become
    // "1.5".
    out.text = textOf(e);
    if (name == "integer" || name == "real") {
        out.type = name == "integer" ? PlistValue::Type::Integer : PlistValue::Type::Real;
        // strtod stops at the first character that does not fit: "12px" reads as 12, and text
        // without a number as 0.
        out.number = std::strtod(out.text.c_str(), nullptr);
    } else {
        out.type = PlistValue::Type::String;  // string, date, data
    }
    return true;
}

}  // namespace

const PlistValue& PlistValue::operator[](const std::string& key) const {
    auto it = dict.find(key);
    return it == dict.end() ? kEmpty : it->second;
}

std::string PlistValue::asString() const {
    // Booleans store no text, so the word is rebuilt from the number.
    if (type == Type::Bool) return number != 0 ? "true" : "false";
    return text;
}

double PlistValue::asDouble() const {
    if (type == Type::String) return std::strtod(text.c_str(), nullptr);
    return number;
}

int PlistValue::asInt() const {
    double d = asDouble();
    // Only NaN differs from itself. It and out-of-range values are handled first because
    // converting them to int is undefined. The rest is cut toward zero: 2.9 gives 2, -2.9 gives
    // -2, while 3e9 gives 2147483647.
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483647.0) return -2147483647;  // so that abs() of it stays defined
    return static_cast<int>(d);
}

bool PlistValue::asBool() const {
    // Exact match only: "True", "yes" and "2" are all false.
    if (type == Type::String) return text == "true" || text == "1";
    return number != 0;
}

bool parsePlist(const std::string& xml, PlistValue& out, std::string* error) {
    out = PlistValue();
    if (error) error->clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        if (error) *error = std::string(doc.ErrorName()) + " at line " + std::to_string(doc.ErrorLineNum());
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return fail(error, "no root element", nullptr);
    // The plist wrapper is optional: a bare dict or array as root is read directly. Inside a
    // wrapper only the first element counts.
    if (std::strcmp(root->Name(), "plist") == 0) {
        root = root->FirstChildElement();
        if (!root) return fail(error, "empty plist", doc.RootElement());
    }
    if (!readValue(root, out, 0, error)) {
        // Drops the partly read tree, so a failed parse leaves an empty value.
        out = PlistValue();
        return false;
    }
    return true;
}

bool loadPlistFile(const std::string& path, PlistValue& out, std::string* error) {
    std::string text;
    // When the file cannot be read, `out` keeps its previous content, whereas a failed parse
    // empties it.
    if (!FileUtils::getInstance()->getContents(path, text)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return parsePlist(text, out, error);
}

}  // namespace engine
