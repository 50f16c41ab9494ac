#pragma once
#include <cstdint>
#include <string>

#include "core/Obj.h"

// The message unit of the raw TCP channel: a 16-byte little-endian header and a compact JSON
// body, optionally scrambled with the chained XOR and (on receipt) zlib-compressed. A received
// packet is its own parsed body, so it can ride in an event.
//
//   0 flag (bit 0 scrambled, bit 1 compressed)  1 type (u16)  3 sRid  4 requestID (u32)
//   8 time (u32)  12 body length n (u32)  16 body
//
// Every length from the wire is checked against what arrived and against kMaxBodyLength, and
// inflating stops at kMaxBodyLength, so a hostile peer cannot make the reader allocate without
// bound.
class Packet : public Obj {
public:
    static constexpr int kHeaderSize = 16;
    static constexpr int kMaxBodyLength = 1 << 20;  // the largest receive buffer of the channel
    static constexpr unsigned char kFlagCipher = 1;
    static constexpr unsigned char kFlagZip = 2;
    // What readJson leaves in a packet whose body could not be read.
    static constexpr int kUnreadableBody = 28;

    // The flag new packets start with.
    static unsigned char getDefaultFlag();
    static void setDefaultFlag(unsigned char flag);

    Packet();
    ~Packet() override;
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    // The size of the first complete packet at bytes (16 + n); 0 while fewer bytes have
    // arrived; -1 when the header announces a body over kMaxBodyLength (the stream cannot be
    // trusted further).
    static int isPacket(const char* bytes, int length);

    // Reads the packet at bytes: the header, then (n > 0) the body unscrambled with key when
    // bit 0 is set, inflated when bit 1 is set, and parsed into this value. Returns the bytes
    // consumed (16 + n), 0 when the packet is not complete, -1 when it is oversized. A body that
    // cannot be read leaves valid false and the value {"ec": 28}.
    int readJson(const char* bytes, int length, const std::string& key);
    // Appends the header and the body: the raw data when set (sent with the flag as it is), else
    // this value as compact JSON (never compressed). The body is scrambled when bit 0 of the flag
    // is set, with the key or else the manager's session key. Returns the bytes written; 0 when
    // the body is over kMaxBodyLength.
    int writeJson(std::string& out);

    // The raw body; with copy false the packet only points at bytes, which must outlive it.
    void setData(const char* bytes, int length, bool copy);
    const char* getData() const { return data; }
    void freeData();
    int getSize() const;
    void setCipher(bool on);
    bool isValid() const { return valid; }
    // A debug dump of the header and the body; the key is never shown and the values of
    // secret fields are masked.
    std::string print(const std::string& prefix) const;

    virtual unsigned char getFlag() { return flag; }
    virtual void setFlag(unsigned char f) { flag = f; }
    virtual char getRequestType() { return requestType; }
    virtual void setRequestType(char t) { requestType = t; }
    virtual std::string getKey() { return key; }
    virtual void setKey(std::string k) { key = std::move(k); }
    virtual unsigned short getType() { return type; }
    virtual void setType(unsigned short t) { type = t; }
    virtual unsigned char getSRid() { return sRid; }
    virtual void setSRid(unsigned char s) { sRid = s; }
    virtual unsigned getRequestID() { return requestID; }
    virtual void setRequestID(unsigned id) { requestID = id; }
    virtual unsigned getTime() { return time; }
    virtual void setTime(unsigned t) { time = t; }
    virtual int getDataLength() { return dataLength; }

    // Fields, as the rest of the system knows them.
    std::string key;
    bool valid = false;
    uint32_t requestID = 0;
    unsigned char flag;
    uint16_t type = 0;
    unsigned char sRid = 128;
    uint32_t time = 0;
    char* data = nullptr;
    int dataLength = 0;
    char requestType = 0;

private:
    bool readBody(const char* body, int n, const std::string& key);
    bool ownsData = false;
};
