#pragma once
#include <string>

class Obj;

// A growable little-endian byte buffer with a read/write position and the binary Obj codec.
// Readers never pass the end of the data: a read that would sets a sticky failure flag,
// returns zero/empty, and leaves the position where it was.
class SmBuffer {
public:
    explicit SmBuffer(int size = 0);
    explicit SmBuffer(const std::string& path);
    SmBuffer(const char* bytes, int size, bool copy);
    ~SmBuffer();
    SmBuffer(const SmBuffer&) = delete;
    SmBuffer& operator=(const SmBuffer&) = delete;

    // Frees the current bytes first. With copy false the buffer adopts `bytes` (malloc'd).
    void setData(const char* bytes, int size, bool copy);
    void freeBuffer();
    char* getData() const { return data; }
    int getPosition() const { return position; }
    // Moves the position and guarantees room for p more bytes after it.
    void setPosition(int p);
    int bufferLength() const { return length; }
    static int preferSize(int a, int b) { return a > b ? a : b; }
    // Room for n more bytes at the position; false if the size would overflow or allocation failed.
    bool checkStorage(int n);
    bool save(const std::string& path) const;

    // Readable bytes left after the position (for a buffer made from existing bytes).
    int remaining() const { return length - position; }
    // True once any read ran out of data or met a value the format does not allow.
    bool failed() const { return failed_; }
    void clearFailure() { failed_ = false; }

    signed char getChar();
    short getShort();
    int getInt();
    long long getInt64();
    double getDouble();
    std::string getString();
    // Points into the buffer (no copy) and advances past the n bytes; null on failure.
    const char* getBuff(unsigned short& n);

    void putChar(char v);
    void putShort(int v);
    void putInt(int v);
    void putInt64(long long v);
    void putDouble(double v);
    void putString(const std::string& v);
    void putBuff(const char* bytes, int n);

    // The binary Obj encoding. Writers return false (and fail the buffer) for arrays or maps of
    // more than 32767 children, texts over 65535 bytes, or trees deeper than Obj::kMaxDepth.
    // Readers add to the target and return false on truncated or corrupt input; what was read
    // before the fault stays in the target.
    bool writeObj(const Obj* v);
    bool writeMap(const Obj* v);
    bool writeArray(const Obj* v);
    bool readObj(Obj* v);
    bool readMap(Obj* v);
    bool readArray(Obj* v);

    static constexpr int kMaxCount = 32767;
    static constexpr int kMaxText = 65535;

    // Fields, as the rest of the system knows them.
    int position = 0;
    char* data = nullptr;
    int length = 0;

private:
    bool need(int n);  // n readable bytes at the position, or fail
    bool writeValue(const Obj* v, int depth);
    bool writeContainer(const Obj* v, int depth);
    bool readArrayAt(Obj* v, int depth);
    bool readMapAt(Obj* v, int depth);
    bool readChild(int tag, Obj*& child, int depth);
    bool failed_ = false;
};
