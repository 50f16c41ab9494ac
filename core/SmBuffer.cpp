// A growable little-endian byte buffer with a read/write position and the binary Obj codec.
#include "core/SmBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"

SmBuffer::SmBuffer(int size) {
    // length counts room, not written bytes: SmBuffer(64) starts with length 64 and position 0.
    if (size > 0) {
        data = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        if (data) length = size;
    }
}

SmBuffer::SmBuffer(const std::string& path) {
    std::string bytes;
    // Copied, because the string dies with this constructor. An unreadable file and an empty one
    // both leave an empty buffer with no failure set.
    if (engine::FileUtils::getInstance()->getContents(path, bytes) && !bytes.empty())
        setData(bytes.data(), static_cast<int>(bytes.size()), true);
}

SmBuffer::SmBuffer(const char* bytes, int size, bool copy) { setData(bytes, size, copy); }

SmBuffer::~SmBuffer() { freeBuffer(); }

void SmBuffer::setData(const char* bytes, int size, bool copy) {
    // The old block goes first, so bytes must not point into it.
    freeBuffer();
    failed_ = false;
    if (size <= 0 || !bytes) {
        // Ownership passes even when the size is unusable: the adopted block is freed here, since
        // the caller has given it up.
        if (!copy && bytes) std::free(const_cast<char*>(bytes));
        return;
    }
    if (copy) {
        data = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        if (!data) return;
        std::memcpy(data, bytes, static_cast<size_t>(size));
    } else {
        data = const_cast<char*>(bytes);
    }
    length = size;
}

// Resets the storage fields, so a second call is harmless, but leaves failed_ as it was.
void SmBuffer::freeBuffer() {
    position = 0;
    std::free(data);  // also a block of length 0
    data = nullptr;
    length = 0;
}

void SmBuffer::setPosition(int p) {
    if (p < 0) p = 0;
    position = p;
    // Room is counted from the new position, so setPosition(10) needs a block of at least 20
    // bytes.
    checkStorage(p);
}

// Grows to the larger of the exact need and 1.25 times the old length, so a run of small puts does
// not reallocate each time. With length and position both 100, one more byte gives a block of 125;
// with both at 2 it gives 3. After a growth, pointers from getData or getBuff are stale.
bool SmBuffer::checkStorage(int n) {
    if (n < 0) return false;
    int64_t needed = static_cast<int64_t>(position) + n;
    if (length >= needed) return true;
    if (needed > std::numeric_limits<int>::max()) {
        failed_ = true;
        return false;
    }
    int64_t grown = static_cast<int64_t>(static_cast<float>(length) * 1.25f);
    int64_t capacity = needed > grown ? needed : grown;
    // Near the int limit the extra quarter is given up and only the exact need, already checked
    // above, is allocated.
    if (capacity > std::numeric_limits<int>::max()) capacity = needed;
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (!block) {
        failed_ = true;
        return false;
    }
    // Only bytes before the position are carried over; whatever lay after it is dropped when the
    // block grows.
    int keep = position < length ? position : length;
    if (data && keep > 0) std::memcpy(block, data, static_cast<size_t>(keep));
    std::free(data);
    data = block;
    length = static_cast<int>(capacity);
    return true;
}

// Saves up to the position rather than length, because growth leaves spare room past the last put.
bool SmBuffer::save(const std::string& path) const {
    return engine::FileUtils::getInstance()->writeDataToFile(data, static_cast<size_t>(position), path);
}

bool SmBuffer::need(int n) {
    // The subtraction comes last, once position is known to lie between 0 and length, so it cannot
    // overflow as position + n could.
    if (failed_ || n < 0 || position < 0 || position > length || length - position < n) {
        failed_ = true;
        return false;
    }
    return true;
}

namespace {
template <class T>
T readLE(const char* p) {
    uint64_t v = 0;
    // The unsigned cast keeps a byte such as 0xF0 from being sign-extended over the higher ones.
    // Bytes 34 12 give 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    T out;
    std::memcpy(&out, &v, sizeof(T));  // little-endian hosts: the low bytes of v
    return out;
}

template <class T>
void writeLE(char* p, T value) {
    uint64_t v = 0;
    std::memcpy(&v, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
}  // namespace

signed char SmBuffer::getChar() {
    if (!need(1)) return 0;
    return static_cast<signed char>(data[position++]);
}

short SmBuffer::getShort() {
    if (!need(2)) return 0;
    short v = readLE<short>(data + position);
    position += 2;
    return v;
}

int SmBuffer::getInt() {
    if (!need(4)) return 0;
    int v = readLE<int32_t>(data + position);
    position += 4;
    return v;
}

long long SmBuffer::getInt64() {
    if (!need(8)) return 0;
    long long v = readLE<int64_t>(data + position);
    position += 8;
    return v;
}

double SmBuffer::getDouble() {
    if (!need(8)) return 0;
    double v = readLE<double>(data + position);
    position += 8;
    return v;
}

std::string SmBuffer::getString() {
    unsigned short n = 0;
    const char* p = getBuff(n);
    return p ? std::string(p, n) : std::string();
}

const char* SmBuffer::getBuff(unsigned short& n) {
    n = 0;
    if (!need(2)) return nullptr;
    unsigned short count = readLE<uint16_t>(data + position);
    // Length and text are checked before the position moves, so a cut-off text leaves it at the
    // length. With 10 bytes left, count may be at most 8.
    if (length - position - 2 < count) {
        failed_ = true;
        return nullptr;
    }
    position += 2;
    const char* p = data + position;
    position += count;
    n = count;
    return p;
}

void SmBuffer::putChar(char v) {
    if (!checkStorage(1)) return;
    data[position++] = v;
}

void SmBuffer::putShort(int v) {
    if (!checkStorage(2)) return;
    // The mask keeps the low 16 bits, so lengths up to 65535 fit here and getBuff reads them back
    // unsigned.
    writeLE<uint16_t>(data + position, static_cast<uint16_t>(v & 0xffff));
    position += 2;
}

void SmBuffer::putInt(int v) {
    if (!checkStorage(4)) return;
    writeLE<int32_t>(data + position, v);
    position += 4;
}

void SmBuffer::putInt64(long long v) {
    if (!checkStorage(8)) return;
    writeLE<int64_t>(data + position, v);
    position += 8;
}

void SmBuffer::putDouble(double v) {
    if (!checkStorage(8)) return;
    writeLE<double>(data + position, v);
    position += 8;
}

void SmBuffer::putString(const std::string& v) { putBuff(v.data(), static_cast<int>(v.size())); }

void SmBuffer::putBuff(const char* bytes, int n) {
    if (n < 0 || n > kMaxText) {
        failed_ = true;
        return;
    }
    // Room for length and text is asked for at once, so a failed growth cannot leave a length
    // without its text.
    if (!checkStorage(2 + n)) return;
    putShort(n);
    if (n > 0) std::memcpy(data + position, bytes, static_cast<size_t>(n));
    position += n;
}

// --- binary Obj encoding ---

bool SmBuffer::writeObj(const Obj* v) {
    if (!v) return false;
    return v->type == Obj::Map ? writeMap(v) : writeArray(v);
}

// Both names write the tag from v->type, so a caller of readMap or readArray must first consume
// that byte. An earlier failure still pending also makes the result false.
bool SmBuffer::writeMap(const Obj* v) { return v && writeContainer(v, 0) && !failed_; }
bool SmBuffer::writeArray(const Obj* v) { return v && writeContainer(v, 0) && !failed_; }

// Writes one container and its subtree. Nothing is rolled back on failure: bytes already put stay,
// and the position stays after them.
bool SmBuffer::writeContainer(const Obj* v, int depth) {
    // The count is read back as a signed short, hence the limit of 32767. The root is depth 0, and
    // readers apply the same depth limit.
    if (depth > Obj::kMaxDepth || v->size() > kMaxCount) {
        failed_ = true;
        return false;
    }
    putChar(static_cast<char>(v->type));
    putShort(v->size());
    if (v->type == Obj::Map) {
        for (const auto& kv : v->map) {
            if (kv.first.size() > static_cast<size_t>(kMaxText)) {
                failed_ = true;
                return false;
            }
            putString(kv.first);
            if (!writeValue(kv.second, depth + 1)) return false;
        }
    } else {
        for (const Obj* c : v->array)
            if (!writeValue(c, depth + 1)) return false;
    }
    return !failed_;
}

bool SmBuffer::writeValue(const Obj* c, int depth) {
    switch (c->type) {
        case Obj::Map:
        case Obj::Array: return writeContainer(c, depth);
        case Obj::String:
            if (c->string.size() > static_cast<size_t>(kMaxText)) {
                failed_ = true;
                return false;
            }
            putChar(Obj::String);
            putString(c->string);
            break;
        case Obj::Int:
            putChar(Obj::Int);
            putInt(c->getInt());
            break;
        case Obj::Double:
            putChar(Obj::Double);
            putDouble(c->number);
            break;
        case Obj::Int64:
            putChar(Obj::Int64);
            putInt64(c->getInt64());
            break;
        // Null is a tag with nothing after it.
        default: putChar(Obj::Null); break;
    }
    return !failed_;
}

bool SmBuffer::readObj(Obj* v) {
    if (!v) return false;
    signed char tag = getChar();
    if (failed_) return false;
    return tag == Obj::Map ? readMapAt(v, 0) : readArrayAt(v, 0);
}

// The public readers start after the tag, as readObj leaves them.
bool SmBuffer::readMap(Obj* v) { return v && readMapAt(v, 0); }
bool SmBuffer::readArray(Obj* v) { return v && readArrayAt(v, 0); }

// Reads the value behind a tag. A container is handed out through child before its contents are
// read, so the caller gets it even when the result is false and must attach or release it. A Null
// succeeds with child left null, so the callers add nothing: [1, null, 2] comes back as two
// elements.
bool SmBuffer::readChild(int tag, Obj*& child, int depth) {
    child = nullptr;
    switch (tag) {
        case Obj::Null: return true;
        case Obj::Array:
            child = new Obj(Obj::Array);
            return readArrayAt(child, depth + 1);
        case Obj::Map:
            child = new Obj(Obj::Map);
            return readMapAt(child, depth + 1);
        case Obj::String: {
            unsigned short n = 0;
            const char* text = getBuff(n);
            if (failed_) return false;
            child = new Obj(Obj::String);
            child->string.assign(text, n);
            return true;
        }
        case Obj::Int: {
            int i = getInt();
            if (failed_) return false;
            child = new Obj(i);
            return true;
        }
        case Obj::Double: {
            double d = getDouble();
            if (failed_) return false;
            child = new Obj(d);
            return true;
        }
        case Obj::Int64: {
            long long l = getInt64();
            if (failed_) return false;
            child = new Obj(l);
            return true;
        }
        default:
            failed_ = true;  // not a tag of the format
            return false;
    }
}

bool SmBuffer::readArrayAt(Obj* v, int depth) {
    v->type = Obj::Array;
    if (depth > Obj::kMaxDepth) {
        failed_ = true;
        return false;
    }
    short count = getShort();
    if (failed_) return false;
    // Each element takes at least its tag byte, so a count of 30000 with 10 bytes left reserves
    // nothing and the loop fails when the data runs out.
    if (count > 0 && count <= remaining()) v->array.reserve(v->array.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        signed char tag = getChar();
        if (failed_) return false;
        Obj* child = nullptr;
        bool ok = readChild(tag, child, depth);
        // Attached before ok is checked: a half-read container would otherwise leak, and its
        // contents would be lost to the caller.
        if (child) {
            v->array.push_back(child);  // the array takes the creation reference
        }
        if (!ok) return false;
    }
    return true;
}

bool SmBuffer::readMapAt(Obj* v, int depth) {
    v->type = Obj::Map;
    if (depth > Obj::kMaxDepth) {
        failed_ = true;
        return false;
    }
    short count = getShort();
    if (failed_) return false;
    // Every entry takes at least three bytes; a larger count is corrupt, so do not reserve for it.
    if (count > 0 && count <= remaining() / 3) v->map.reserve(v->map.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        unsigned short n = 0;
        const char* keyBytes = getBuff(n);
        if (failed_) return false;
        signed char tag = getChar();
        if (failed_) return false;
        Obj* child = nullptr;
        bool ok = readChild(tag, child, depth);
        if (child) {
            auto found = v->map.find(keyBytes, n);
            if (found == v->map.end()) {
                v->map.appendNew(keyBytes, n, child);  // the map takes the creation reference
            } else {
                found->second->release();
                found->second = child;
            }
        }
        if (!ok) return false;
    }
    return true;
}
