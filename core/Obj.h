#pragma once
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "core/ObjArray.h"
#include "core/ObjMap.h"
#include "platform/engine/base/Ref.h"

// The one dynamic value: null, array, string-keyed map, string, or a number (Int, Int64 and
// Double are all held as a double). Reference counted; a container holds one reference to
// each child.
class Obj : public engine::Ref {
public:
    enum ObjType { Null = 0, Array = 1, Map = 2, String = 3, Int = 4, Double = 5, Int64 = 6 };
    using ArrayType = ObjArray;
    using MapType = ObjMap;

    // Deeper trees are refused by the JSON reader and cut off by the writers, so hostile
    // input cannot exhaust the stack.
    static constexpr int kMaxDepth = 512;

    Obj();  // an empty Map
    explicit Obj(ObjType type);
    explicit Obj(int value);
    explicit Obj(long long value);
    explicit Obj(double value);
    explicit Obj(const std::string& value);
    explicit Obj(const char* value);
    explicit Obj(const Obj* other);  // deep copy; null gives Null
    explicit Obj(const rapidjson::Value& json);
    Obj(const Obj& other);
    Obj& operator=(const Obj& other);
    ~Obj() override;

    // A new empty value, autoreleased.
    static Obj* create(ObjType type);

    void copyTo(Obj& target) const;

    ObjType getObjType() const { return type; }
    bool is(ObjType t) const { return type == t; }
    void setObjType(ObjType t) { type = t; }
    // This value when its type is t; otherwise throws std::runtime_error "Type need %d[%d]".
    Obj* valid(ObjType t);
    int size() const;
    bool empty() const { return size() == 0; }

    // Scalar reads of the value itself.
    int getInt() const;
    long long getInt64() const;
    double getDouble() const;
    std::string getString() const;
    const std::string& getStringRef() const;
    const char* getChar() const;

    // Array access. Out-of-range positions give null, 0 or "".
    Obj* at(int index) const;
    int getInt(int index) const;
    long long getInt64(int index) const;
    double getDouble(int index) const;
    std::string getString(int index) const;
    const std::string& getStringRef(int index) const;
    const char* getChar(int index) const;
    int indexOf(const Obj* child) const;
    void add(Obj* child);  // retains; adding a value to itself is refused
    void add(int value);
    void add(long long value);
    void add(double value);
    void add(const std::string& value);
    void add(const char* value);
    // Removes and returns the element, kept alive until the end of the frame; null when out of range.
    Obj* remove(int index);
    ArrayType& getArray() { return array; }
    const ArrayType& getArray() const { return array; }

    // Map access.
    Obj* at(const std::string& key) const;
    bool contain(const std::string& key) const;
    int getInt(const std::string& key, int def) const;
    long long getInt64(const std::string& key, long long def) const;
    double getDouble(const std::string& key, double def) const;
    std::string getString(const std::string& key, const std::string& def) const;
    const char* getChar(const std::string& key, const char* def) const;
    void add(const std::string& key, Obj* child);  // inserts or replaces; retains
    void add(const std::string& key, int value);
    void add(const std::string& key, long long value);
    void add(const std::string& key, double value);
    void add(const std::string& key, const std::string& value);
    void add(const std::string& key, const char* value);
    Obj* remove(const std::string& key);  // kept alive until the end of the frame; null when absent
    MapType& getMap() { return map; }
    const MapType& getMap() const { return map; }

    void clear();
    void merge(const Obj* other);
    void minusOne() { dropReferenceWithoutDelete(); }

    // Compact JSON.
    std::string toString() const;
    // Compact JSON, zero-terminated, allocated with new[]; length excludes the zero.
    char* toByteArray(int& length) const;
    bool saveTo(const std::string& path, const std::string& key) const;
    bool loadFrom(const std::string& path, const std::string& key);
    bool loadFrom(const char* bytes, int length);
    // Fills this value from a parsed JSON value (true/false become Int 1/0, null Null).
    // False when the input nests deeper than kMaxDepth (what was read so far stays).
    bool parseMsgPack(const rapidjson::Value& json, int depth = 0);
    // Writes this value into a JSON document (root object for a Map, array otherwise).
    void write(rapidjson::Document& doc) const;

    std::string getDescription(const std::string& first, const std::string& indent) const;

    // Values are small and made by the thousand when a reply is read: they come from
    // per-thread free lists instead of the general heap, as do their containers' storage.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // Fields, as the rest of the system knows them (the tag first, where it packs beside the
    // reference count).
    ObjType type = Map;
    std::string string;
    double number = 0;
    ArrayType array;
    MapType map;

private:
    void writeValue(rapidjson::Value& out, rapidjson::Document& doc, int depth) const;
    void releaseChildren();
    void copyInto(Obj& target, int depth) const;
    void describe(std::string& out, const std::string& first, const std::string& indent, int depth) const;
};
