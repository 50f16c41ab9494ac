// The one dynamic value: reading, writing, copying and the JSON codec.
#include "core/Obj.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/EntryCrypto.h"
#include "core/ObjPool.h"
#include "platform/engine/base/Saturate.h"
#include "platform/engine/io/FileUtils.h"

namespace {

const std::string kEmpty;

// Out-of-range doubles saturate instead of being undefined behaviour; NaN reads as 0.
int toInt(double d) { return engine::saturatingInt(d); }
long long toInt64(double d) { return engine::saturatingInt64(d); }

// atoi/atoll semantics (leading blanks, sign, digits up to the first other character),
// clamped instead of overflowing.
long long parseLeadingInteger(const std::string& s, long long lo, long long hi) {
    errno = 0;
    // strtoll itself stops at the long long limits, and the checks below narrow that to the
    // caller's range: with int limits "99999999999" gives 2147483647, "12abc" gives 12 and ""
    // gives 0.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

std::string printfString(const char* fmt, double d) {
    // Large enough for "%f" of the largest double: a sign, 309 digits, the point and six decimals
    // make 317 characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, d);
    return buf;
}

std::string printfInt64(const char* fmt, long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string resolvePath(const std::string& path) {
    // A path with a slash is used as given; a bare name such as "save.dat" goes into the writable
    // folder.
    if (path.find('/') != std::string::npos) return path;
    return engine::FileUtils::getInstance()->getWritablePath() + path;
}

}  // namespace

// --- allocation ---

void* Obj::operator new(size_t size) { return objpool::allocate(size); }

void Obj::operator delete(void* p, size_t size) { objpool::deallocate(p, size); }

Obj::Obj() : type(Map) {}
Obj::Obj(ObjType t) : type(t) {}
Obj::Obj(int value) : type(Int), number(value) {}
// Every number lives in a double, so whole values are exact up to 2^53 in magnitude and rounded
// beyond that.
Obj::Obj(long long value) : type(Int64), number(static_cast<double>(value)) {}
Obj::Obj(double value) : type(Double), number(value) {}
Obj::Obj(const std::string& value) : type(String), string(value) {}
Obj::Obj(const char* value) : type(String), string(value ? value : "") {}

// A deep copy, unlike the copy constructor below: the children are duplicated, and a null source
// leaves a Null value.
Obj::Obj(const Obj* other) : type(Null) {
    if (other) other->copyTo(*this);
}

Obj::Obj(const rapidjson::Value& json) : type(Null) { parseMsgPack(json); }

// A shallow copy: both values share the same children, each retained once more, so a change made
// inside a child shows in both. The Ref base is built afresh, which keeps the source's reference
// count out of the new value.
Obj::Obj(const Obj& other) : engine::Ref(), type(other.type), string(other.string), number(other.number) {
    array = other.array;
    for (Obj* c : array) c->retain();
    map = other.map;
    for (auto& kv : map) kv.second->retain();
}

Obj& Obj::operator=(const Obj& other) {
    if (this == &other) return *this;
    // Take the new children before letting go of the old, in case they are shared.
    ArrayType newArray = other.array;
    for (Obj* c : newArray) c->retain();
    MapType newMap = other.map;
    for (auto& kv : newMap) kv.second->retain();
    releaseChildren();
    type = other.type;
    string = other.string;
    number = other.number;
    array.swap(newArray);
    map.swap(newMap);
    return *this;
}

namespace {
// Children whose release is pending. Destroying a deep tree releases level by level from this
// list instead of recursing once per level, which would overflow the stack.
thread_local std::vector<Obj*>* t_pendingRelease = nullptr;

// The children are fetched as they are queued, so that a tree too large for the cache is
// read a container's children at a time rather than one miss after the other.
void queueChildren(const Obj::ArrayType& a, const Obj::MapType& m, std::vector<Obj*>& out) {
    for (Obj* c : a) {
        __builtin_prefetch(c, 1);
        out.push_back(c);
    }
    for (const auto& kv : m) {
        __builtin_prefetch(kv.second, 1);
        out.push_back(kv.second);
    }
}

void drain(std::vector<Obj*>& pending) {
    t_pendingRelease = &pending;
    while (!pending.empty()) {
        Obj* c = pending.back();
        pending.pop_back();
        // Ours is the only reference, so no other thread can reach the value: it dies without
        // the atomic decrement, whose barrier would stall a tree's teardown at every value.
        if (c->getReferenceCount() == 1) {
            std::atomic_thread_fence(std::memory_order_acquire);
            delete c;
        } else {
            c->release();
        }
    }
    t_pendingRelease = nullptr;
}
}  // namespace

Obj::~Obj() {
    if (array.empty() && map.empty()) return;
    if (t_pendingRelease) {  // within a teardown; the members free their own storage
        queueChildren(array, map, *t_pendingRelease);
        return;
    }
    std::vector<Obj*> pending;
    pending.reserve(array.size() + map.size());
    queueChildren(array, map, pending);
    drain(pending);
}

void Obj::releaseChildren() {
    if (array.empty() && map.empty()) return;
    ArrayType a;
    a.swap(array);
    MapType m;
    m.swap(map);
    if (t_pendingRelease) {
        queueChildren(a, m, *t_pendingRelease);
        return;
    }
    std::vector<Obj*> pending;
    pending.reserve(a.size() + m.size());
    queueChildren(a, m, pending);
    drain(pending);
}

// The caller gets a borrowed value: it has to be retained or added to a container to outlive the
// autorelease.
Obj* Obj::create(ObjType t) {
    Obj* o = new Obj(t);
    o->autorelease();
    return o;
}

void Obj::copyTo(Obj& target) const { copyInto(target, 0); }

void Obj::copyInto(Obj& target, int depth) const {
    target.type = type;
    target.string = string;
    target.number = number;
    // At the limit the copy keeps its type, text and number but gets no children.
    if (depth >= kMaxDepth) return;
    // Children the target already has are kept: array copies go behind them, and a map copy
    // replaces the entry with the same key.
    for (const Obj* c : array) {
        Obj* copy = new Obj(Null);
        c->copyInto(*copy, depth + 1);
        // The reference from `new` passes to the target, hence no retain.
        target.array.push_back(copy);
    }
    for (const auto& kv : map) {
        Obj* copy = new Obj(Null);
        kv.second->copyInto(*copy, depth + 1);
        auto it = target.map.find(kv.first);
        if (it != target.map.end()) {
            it->second->release();
            it->second = copy;
        } else {
            target.map.emplace(kv.first, copy);
        }
    }
}

// Returns the value itself so that calls can be chained. A mismatch throws, with the needed type
// number first and the actual one in brackets.
Obj* Obj::valid(ObjType t) {
    if (type != t) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Type need %d[%d]", static_cast<int>(t), static_cast<int>(type));
        throw std::runtime_error(buf);
    }
    return this;
}

int Obj::size() const {
    if (type == Array) return static_cast<int>(array.size());
    if (type == Map) return static_cast<int>(map.size());
    // Scalars count as 0, and so does a text, whatever its length.
    return 0;
}

int Obj::getInt() const {
    // Types ordered before Int are read through their text, the others through `number`. A type
    // without text therefore reads as 0.
    return type < Int ? static_cast<int>(parseLeadingInteger(string, INT_MIN, INT_MAX)) : toInt(number);
}

long long Obj::getInt64() const {
    return type < Int ? parseLeadingInteger(string, LLONG_MIN, LLONG_MAX) : toInt64(number);
}

// strtod understands fractions and exponents where the integer getters stop at the first
// non-digit: the text "1e3" is 1000 here and 1 from getInt().
double Obj::getDouble() const { return type < Int ? std::strtod(string.c_str(), nullptr) : number; }

std::string Obj::getString() const {
    switch (type) {
        case String: return string;
        // "%f" prints six decimals, so 2.5 reads as "2.500000".
        case Double: return printfString("%f", number);
        case Int64: return printfInt64("%lld", toInt64(number));
        case Int: return printfInt64("%lld", toInt(number));
        default: return "";
    }
}

// Converts nothing, unlike getString(): a number gives the empty text, because there is no stored
// string to refer to. The reference is good only while this value lives and its text is unchanged.
const std::string& Obj::getStringRef() const { return type == String ? string : kEmpty; }
const char* Obj::getChar() const { return type == String ? string.c_str() : kEmpty.c_str(); }

// --- array access ---

Obj* Obj::at(int index) const {
    // The child is returned without a retain. Null for an index out of range is what lets the
    // typed getters below answer 0 or an empty text.
    if (index < 0 || index >= static_cast<int>(array.size())) return nullptr;
    return array[index];
}

int Obj::getInt(int index) const {
    const Obj* o = at(index);
    return o ? o->getInt() : 0;
}
long long Obj::getInt64(int index) const {
    const Obj* o = at(index);
    return o ? o->getInt64() : 0;
}
double Obj::getDouble(int index) const {
    const Obj* o = at(index);
    return o ? o->getDouble() : 0;
}
std::string Obj::getString(int index) const {
    const Obj* o = at(index);
    return o ? o->getString() : "";
}
const std::string& Obj::getStringRef(int index) const {
    const Obj* o = at(index);
    // kEmpty has static storage, so the returned reference stays valid even when there is no
    // child.
    return o ? o->getStringRef() : kEmpty;
}
const char* Obj::getChar(int index) const {
    const Obj* o = at(index);
    return o ? o->getChar() : kEmpty.c_str();
}

int Obj::indexOf(const Obj* child) const {
    // Compares addresses, not contents: an equal value held in another object is not found.
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i] == child) return static_cast<int>(i);
    return -1;
}

void Obj::add(Obj* child) {
    // A value holding a reference to itself could never reach a count of zero, so adding it to
    // itself is ignored, as is null. The type is neither checked nor changed: size() and
    // toString() look at these children only when it is Array.
    if (!child || child == this) return;
    child->retain();
    array.push_back(child);
}

namespace {
template <class T>
Obj* handOver(T v) {
    // The new value carries the one reference from `new`, which the receiving container takes
    // over; a retain on top of it would leak the value.
    Obj* o = new Obj(v);
    return o;
}
}  // namespace

void Obj::add(int v) { array.push_back(handOver(v)); }
void Obj::add(long long v) { array.push_back(handOver(v)); }
void Obj::add(double v) { array.push_back(handOver(v)); }
void Obj::add(const std::string& v) { array.push_back(handOver(v)); }
void Obj::add(const char* v) { array.push_back(handOver(v)); }

Obj* Obj::remove(int index) {
    if (index < 0 || index >= static_cast<int>(array.size())) return nullptr;
    Obj* o = array[index];
    // The caller's reference is secured before the array's is given up. A child held only here
    // goes from 1 to 2, back to 1 at the release below, and dies when the autorelease falls due
    // unless the caller retains it.
    o->retain();
    o->autorelease();
    array.erase(array.begin() + index);
    o->release();
    return o;
}

// --- map access ---

Obj* Obj::at(const std::string& key) const {
    auto it = map.find(key);
    // Null means the key is absent; a key stored with a Null value still returns its object.
    return it == map.end() ? nullptr : it->second;
}

bool Obj::contain(const std::string& key) const { return map.find(key) != map.end(); }

int Obj::getInt(const std::string& key, int def) const {
    const Obj* o = at(key);
    // The default stands in for a missing key only. A child that is present but does not convert
    // gives 0: the text "abc" with a default of 5 reads as 0.
    return o ? o->getInt() : def;
}
long long Obj::getInt64(const std::string& key, long long def) const {
    const Obj* o = at(key);
    return o ? o->getInt64() : def;
}
double Obj::getDouble(const std::string& key, double def) const {
    const Obj* o = at(key);
    return o ? o->getDouble() : def;
}
std::string Obj::getString(const std::string& key, const std::string& def) const {
    const Obj* o = at(key);
    return o ? o->getString() : def;
}
const char* Obj::getChar(const std::string& key, const char* def) const {
    const Obj* o = at(key);
    // Points into the child's own text, or is `def` itself, so it must not be kept past a change
    // to the child.
    return o ? o->getChar() : def;
}

namespace {
// Puts a value the map now owns (one reference) under key, releasing a replaced one.
void putOwned(Obj::MapType& map, const std::string& key, Obj* child) {
    auto it = map.find(key);
    if (it != map.end()) {
        Obj* old = it->second;
        // The entry is switched before the old value is released, so the map holds no pointer to a
        // destroyed value while destructors run.
        it->second = child;
        old->release();
    } else {
        map.appendNew(key, child);
    }
}
}  // namespace

void Obj::add(const std::string& key, Obj* child) {
    if (!child || child == this) return;
    // Retaining first makes it harmless to add a child again under its own key: the count goes
    // from 1 to 2, and releasing the replaced entry brings it back to 1.
    child->retain();
    putOwned(map, key, child);
}

void Obj::add(const std::string& key, int v) { putOwned(map, key, handOver(v)); }
void Obj::add(const std::string& key, long long v) { putOwned(map, key, handOver(v)); }
void Obj::add(const std::string& key, double v) { putOwned(map, key, handOver(v)); }
void Obj::add(const std::string& key, const std::string& v) { putOwned(map, key, handOver(v)); }
void Obj::add(const std::string& key, const char* v) { putOwned(map, key, handOver(v)); }

Obj* Obj::remove(const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    Obj* o = it->second;
    o->autorelease();  // the map's reference now dies at the end of the frame
    map.erase(it);
    return o;
}

// The type stays, so a cleared map is still a map.
void Obj::clear() { releaseChildren(); }

void Obj::merge(const Obj* other) {
    if (!other || other == this) return;
    // This value's type decides which children of `other` are taken. They are shared, not copied;
    // in a map the entry from `other` wins over an equal key, in an array they go to the end.
    if (type == Map) {
        for (const auto& kv : other->map) add(kv.first, kv.second);
    } else {
        for (Obj* c : other->array) add(c);
    }
}

// --- JSON ---

void Obj::writeValue(rapidjson::Value& out, rapidjson::Document& doc, int depth) const {
    // `out` must already be an object or an array matching this value's type, since its kind
    // selects the children written below. Texts and names are copied into the document's
    // allocator, so the document does not depend on this tree afterwards.
    auto& alloc = doc.GetAllocator();
    auto writeChild = [&](const Obj* c, rapidjson::Value& v) -> bool {
        switch (c->type) {
            case String: v.SetString(c->string.c_str(), static_cast<rapidjson::SizeType>(c->string.size()), alloc); return true;
            case Int: v.SetInt(c->getInt()); return true;
            case Double:
                if (!std::isfinite(c->number)) return false;
                v.SetDouble(c->number);
                return true;
            case Int64: v.SetInt64(c->getInt64()); return true;
            case Array:
                v.SetArray();
                // A container at the depth limit is still written, but empty.
                if (depth + 1 < kMaxDepth) c->writeValue(v, doc, depth + 1);
                return true;
            case Map:
                v.SetObject();
                if (depth + 1 < kMaxDepth) c->writeValue(v, doc, depth + 1);
                return true;
            default: return false;  // Null and unknown types are skipped
        }
    };
    if (out.IsObject()) {
        for (const auto& kv : map) {
            rapidjson::Value v;
            // A child that cannot be expressed drops its name too, so the object gets no member
            // without a value.
            if (!writeChild(kv.second, v)) continue;
            rapidjson::Value k(kv.first.c_str(), static_cast<rapidjson::SizeType>(kv.first.size()), alloc);
            out.AddMember(k, v, alloc);
        }
    } else {
        for (const Obj* c : array) {
            rapidjson::Value v;
            if (writeChild(c, v)) out.PushBack(v, alloc);
        }
    }
}

void Obj::write(rapidjson::Document& doc) const {
    if (type == Map) {
        doc.SetObject();
    } else {
        doc.SetArray();
        if (type != Array) return;  // a scalar at the top is an empty array
    }
    writeValue(doc, doc, 0);
}

namespace {
// JSON has no Null-typed children here (they are skipped) and no infinities or NaN, which a
// huge number in a reply can turn into: such values are skipped alike.
bool writable(const Obj* c) {
    if (c->type == Obj::Double) return std::isfinite(c->number);
    return c->type > Obj::Null && c->type <= Obj::Int64;
}

// Streams a value as compact JSON, the same output as writing a document and serialising it.
template <class Writer>
void streamChildren(const Obj* v, Writer& w, int depth);

template <class Writer>
bool streamValue(const Obj* c, Writer& w, int depth) {
    // `depth` is that of the enclosing container. One that would reach kMaxDepth is closed right
    // after opening and comes out as [] or {}.
    switch (c->type) {
        case Obj::String: w.String(c->string.data(), static_cast<rapidjson::SizeType>(c->string.size())); return true;
        case Obj::Int: w.Int(c->getInt()); return true;
        case Obj::Double: w.Double(c->number); return true;
        case Obj::Int64: w.Int64(c->getInt64()); return true;
        case Obj::Array:
            w.StartArray();
            if (depth + 1 < Obj::kMaxDepth) streamChildren(c, w, depth + 1);
            w.EndArray();
            return true;
        case Obj::Map:
            w.StartObject();
            if (depth + 1 < Obj::kMaxDepth) streamChildren(c, w, depth + 1);
            w.EndObject();
            return true;
        default: return false;  // Null and unknown types are skipped
    }
}

template <class Writer>
void streamChildren(const Obj* v, Writer& w, int depth) {
    if (v->type == Obj::Map) {
        for (const auto& kv : v->map) {
            // Tested before the name goes out: a streamed name cannot be taken back, and without a
            // value after it the JSON would be broken.
            if (!writable(kv.second)) continue;
            w.Key(kv.first.data(), static_cast<rapidjson::SizeType>(kv.first.size()));
            streamValue(kv.second, w, depth);
        }
    } else {
        for (const Obj* c : v->array)
            if (writable(c)) streamValue(c, w, depth);
    }
}
}  // namespace

std::string Obj::toString() const {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    if (type == Map) {
        w.StartObject();
        streamChildren(this, w, 0);
        w.EndObject();
    } else {
        w.StartArray();
        if (type == Array) streamChildren(this, w, 0);  // a scalar at the top is an empty array
        w.EndArray();
    }
    return std::string(sb.GetString(), sb.GetSize());
}

// The caller owns the array and frees it with delete[]. `length` leaves out the closing zero:
// {"a":1} gives a length of 7 in 8 allocated bytes.
char* Obj::toByteArray(int& length) const {
    std::string s = toString();
    length = static_cast<int>(s.size());
    char* out = new char[s.size() + 1];
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = 0;
    return out;
}

// Reads an already parsed JSON value, adding to whatever children are present. False means the
// nesting went past kMaxDepth, and what was built up to there stays attached.
bool Obj::parseMsgPack(const rapidjson::Value& json, int depth) {
    number = 0;
    if (depth > kMaxDepth) return false;
    if (json.IsObject()) {
        type = Map;
        map.reserve(map.size() + json.MemberCount());
        for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it) {
            Obj* child = new Obj(Null);
            bool ok = child->parseMsgPack(it->value, depth + 1);
            std::string key(it->name.GetString(), it->name.GetStringLength());
            auto found = map.find(key);
            if (found == map.end()) {
                map.appendNew(std::move(key), child);
            } else {  // a repeated name keeps the last value
                found->second->release();
                found->second = child;
            }
            // Checked only after the child is stored, so a half-built branch has an owner and is
            // freed with the tree.
            if (!ok) return false;
        }
    } else if (json.IsArray()) {
        type = Array;
        array.reserve(array.size() + json.Size());
        for (auto it = json.Begin(); it != json.End(); ++it) {
            Obj* child = new Obj(Null);
            bool ok = child->parseMsgPack(*it, depth + 1);
            array.push_back(child);
            if (!ok) return false;
        }
    } else if (json.IsString()) {
        type = String;
        string.assign(json.GetString(), json.GetStringLength());
    } else if (json.IsBool()) {
        // A server's true must read as set.
        type = Int;
        number = json.GetBool() ? 1 : 0;
    } else if (json.IsNumber()) {
        if (json.IsDouble()) {
            type = Double;
            number = json.GetDouble();
        } else {
            type = Int64;
            if (json.IsInt64()) number = static_cast<double>(json.GetInt64());
            else number = static_cast<double>(json.GetUint64());
        }
    } else {
        type = Null;
    }
    return true;
}

namespace {

// Builds the tree straight from the parser's events, with no document in between. The
// children of open containers wait on one scratch stack and move into their parent, sized
// exactly, when it closes. A container is made only when it closes, after its children:
// values are then allocated children first, the reverse of the order in which freeing a tree
// hands them back, so the per-thread free list gives the next tree of the same shape the same
// blocks in the same order instead of a new shuffle of them every time.
class ObjBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ObjBuilder> {
public:
    explicit ObjBuilder(Obj* root) : root_(root) {}
    // Frees the values still waiting when a parse breaks off. Only the values may be touched here:
    // loadFrom() declares the text after the builder, so the characters the keys point to are
    // already gone.
    ~ObjBuilder() {
        for (auto& p : pending_) p.value->release();
    }

    // A null is kept as a child, so array positions hold: [1,null,2] has size 3, although
    // toString() writes it back as [1,2].
    bool Null() { return put(new Obj(Obj::Null)); }
    bool Bool(bool b) { return put(new Obj(b ? 1 : 0)); }
    // Whole numbers load as Int64 whatever their size, so an Int saved and loaded again has type
    // Int64 with the same number.
    bool Int(int i) { return putInt64(i); }
    bool Uint(unsigned u) { return putInt64(u); }
    bool Int64(int64_t i) { return putInt64(static_cast<double>(i)); }
    bool Uint64(uint64_t u) { return putInt64(static_cast<double>(u)); }
    bool Double(double d) { return put(new Obj(d)); }
    bool String(const char* str, rapidjson::SizeType len, bool) {
        Obj* o = new Obj(Obj::String);
        o->string.assign(str, len);
        return put(o);
    }
    // Parsing in place, the key's characters stay valid in the parsed text until the end.
    bool Key(const char* str, rapidjson::SizeType len, bool) {
        key_ = str;
        keyLength_ = len;
        return true;
    }
    bool StartObject() { return open(Obj::Map); }
    bool EndObject(rapidjson::SizeType count) { return close(count); }
    bool StartArray() { return open(Obj::Array); }
    bool EndArray(rapidjson::SizeType count) { return close(count); }

private:
    bool putInt64(double v) {
        Obj* o = new Obj(Obj::Int64);
        o->number = v;
        return put(o);
    }
    bool put(Obj* v) {
        if (open_.empty()) {  // a scalar document: the root becomes that value
            root_->type = v->type;
            root_->number = v->number;
            root_->string.swap(v->string);
            v->release();
            return true;
        }
        pending_.push_back(Pending{key_, keyLength_, v});
        return true;
    }
    bool open(Obj::ObjType t) {
        if (open_.size() > static_cast<size_t>(Obj::kMaxDepth)) return false;
        if (open_.empty()) root_->type = t;
        open_.push_back(Open{t, key_, keyLength_});
        return true;
    }
    bool close(size_t count) {
        Open o = open_.back();
        open_.pop_back();
        Obj* c = open_.empty() ? root_ : new Obj(o.type);
        auto first = pending_.end() - static_cast<std::ptrdiff_t>(count);
        if (c->type == Obj::Array) {
            c->array.reserve(c->array.size() + count);
            for (auto it = first; it != pending_.end(); ++it) c->array.push_back(it->value);
        } else if (c->map.empty() && distinctKeys(first, count)) {
            c->map.reserve(count);
            for (auto it = first; it != pending_.end(); ++it)
                c->map.appendNew(it->key, it->keyLength, it->value);
        } else {
            c->map.reserve(c->map.size() + count);
            for (auto it = first; it != pending_.end(); ++it) {
                auto found = c->map.find(it->key, it->keyLength);
                if (found == c->map.end()) {
                    c->map.appendNew(it->key, it->keyLength, it->value);
                } else {  // a repeated name keeps the last value
                    found->second->release();
                    found->second = it->value;
                }
            }
        }
        pending_.erase(first, pending_.end());
        if (c != root_) pending_.push_back(Pending{o.key, o.keyLength, c});
        return true;
    }

    // Whether the keys of an object's members are all different: pairwise for a few, through
    // a scratch hash table of member positions for more. The common case then fills the map
    // with no look-up in it.
    template <class It>
    bool distinctKeys(It first, size_t count) {
        if (count <= 12) {
            for (size_t i = 1; i < count; ++i) {
                const Pending& p = first[static_cast<std::ptrdiff_t>(i)];
                for (size_t j = 0; j < i; ++j) {
                    const Pending& q = first[static_cast<std::ptrdiff_t>(j)];
                    // The first characters are readable even for empty keys (their terminator).
                    if (q.keyLength == p.keyLength && q.key[0] == p.key[0] &&
                        std::memcmp(q.key, p.key, p.keyLength) == 0)
                        return false;
                }
            }
            return true;
        }
        size_t size = 8;
        while (size < count * 2) size <<= 1;
        slots_.assign(size, 0);
        const size_t mask = size - 1;
        for (size_t i = 0; i < count; ++i) {
            const Pending& p = first[static_cast<std::ptrdiff_t>(i)];
            for (size_t slot = ObjMap::hash(p.key, p.keyLength) & mask;; slot = (slot + 1) & mask) {
                uint32_t e = slots_[slot];
                if (e == 0) {
                    slots_[slot] = static_cast<uint32_t>(i + 1);
                    break;
                }
                const Pending& q = first[static_cast<std::ptrdiff_t>(e - 1)];
                if (q.keyLength == p.keyLength && std::memcmp(q.key, p.key, p.keyLength) == 0) return false;
            }
        }
        return true;
    }

    Obj* root_;
    struct Open {
        Obj::ObjType type;
        const char* key;  // the container's own name in its parent
        size_t keyLength;
    };
    std::vector<Open> open_;
    struct Pending {
        const char* key;  // into the parsed text; unused for array elements
        size_t keyLength;
        Obj* value;
    };
    std::vector<Pending> pending_;
    std::vector<uint32_t> slots_;
    const char* key_ = "";
    size_t keyLength_ = 0;
};

// Only white space may follow the document.
bool trailingBlank(const char* p, const char* end) {
    // Needed because the parser is told to stop after the first complete value: "{} x" is refused
    // here, while "{}" and a line break pass.
    for (; p < end; ++p)
        if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') return false;
    return true;
}

}  // namespace

bool Obj::loadFrom(const char* bytes, int length) {
    // The old children go before anything is checked, so a failed load leaves the value without
    // children instead of with its former contents.
    clear();
    number = 0;
    if (!bytes || length <= 0) return false;
    ObjBuilder builder(this);
    rapidjson::Reader reader;
    // Parsed in place in a private copy: texts reach the builder without a second copy.
    std::string text(bytes, static_cast<size_t>(length));
    // The parser decodes texts by writing over its input, which is why it needs a writable buffer.
    rapidjson::InsituStringStream stream(&text[0]);
    // The builder refuses nesting past kMaxDepth, so the parser never recurses deeper than that.
    // A zero byte inside ends the text, as for any C string.
    if (!reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag>(stream, builder) ||
        !trailingBlank(text.data() + stream.Tell(), text.data() + text.size())) {
        clear();
        return false;
    }
    return true;
}

bool Obj::saveTo(const std::string& path, const std::string& key) const {
    // At least "[]" or "{}", so there is a first byte to point to below.
    std::string bytes = toString();
    if (!key.empty()) entry::xorEncrypt(&bytes[0], static_cast<int>(bytes.size()), key);
    return engine::FileUtils::getInstance()->writeStringToFile(bytes, resolvePath(path));
}

bool Obj::loadFrom(const std::string& path, const std::string& key) {
    clear();
    std::string bytes;
    // An empty file counts as a failed load, like one that cannot be read.
    if (!engine::FileUtils::getInstance()->getContents(resolvePath(path), bytes) || bytes.empty()) return false;
    if (!key.empty()) entry::xorDecrypt(&bytes[0], static_cast<int>(bytes.size()), key);
    return loadFrom(bytes.data(), static_cast<int>(bytes.size()));
}

// --- debug dump ---

std::string Obj::getDescription(const std::string& first, const std::string& indent) const {
    std::string out;
    describe(out, first, indent, 0);
    return out;
}

// `first` starts the value's own line, and `indent` is added where a container opens, closes and
// lists its children. A map child gets an empty `first`, because its name already began the line.
// The map {"a":1} with both empty gives a line break, " {", "  a: 1" and " }".
void Obj::describe(std::string& out, const std::string& first, const std::string& indent, int depth) const {
    char buf[512];
    switch (type) {
        case Null: out += first + "Null\n"; return;
        case String: out += first + "\"" + string + "\"\n"; return;
        case Double: std::snprintf(buf, sizeof buf, "%f\n", number); out += first + buf; return;
        case Int:
        case Int64: std::snprintf(buf, sizeof buf, "%lld\n", toInt64(number)); out += first + buf; return;
        case Array:
            out += "\n" + first + indent + " [\n";
            // Past the limit only the brackets are printed.
            if (depth < kMaxDepth)
                for (const Obj* c : array) c->describe(out, first + indent + "  ", "", depth + 1);
            out += first + indent + " ]\n";
            return;
        case Map:
            out += "\n" + first + indent + " {\n";
            if (depth < kMaxDepth)
                for (const auto& kv : map) {
                    out += first + indent + "  " + kv.first + ": ";
                    kv.second->describe(out, "", first + indent + "  ", depth + 1);
                }
            out += first + indent + " }\n";
            return;
    }
}
