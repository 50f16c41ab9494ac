#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A value of an XML property list (sprite sheets, particle files).
struct PlistValue {
    enum class Type { None, String, Integer, Real, Bool, Array, Dict };
    Type type = Type::None;
    std::string text;  // strings; the literal text of numbers
    double number = 0;  // integers, reals, bools (1/0)
    std::vector<PlistValue> array;
    std::map<std::string, PlistValue> dict;

    bool isDict() const { return type == Type::Dict; }
    // Member of a dictionary, or an empty value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const { return dict.count(key) != 0; }
    std::string asString() const;
    double asDouble() const;
    // Clamped to the int range (0 for not-a-number): out-of-range conversions are undefined.
    int asInt() const;
    bool asBool() const;
};

// Parses the XML form. False with `error` set for malformed or too deeply nested input.
bool parsePlist(const std::string& xml, PlistValue& out, std::string* error = nullptr);
// Reads the file along the search paths.
bool loadPlistFile(const std::string& path, PlistValue& out, std::string* error = nullptr);

}  // namespace engine
