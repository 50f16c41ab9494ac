// The message unit of the raw TCP channel.
#include "net/Packet.h"

#include <atomic>
#include <cstring>

#include "core/EntryCrypto.h"
#include "core/SuperManager.h"
#include "platform/engine/io/Codec.h"

namespace {

// Atomic because packets are constructed on the main thread and on a client's worker thread, and
// each constructor reads it.
std::atomic<unsigned char> g_defaultFlag{0};

// Reading through unsigned char keeps bytes from 0x80 up from sign-extending, and building the
// value bytewise works for any alignment or host byte order: 10 01 00 00 in hex gives 272.
uint32_t readU32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void putU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Values a debug dump must never show.
bool isSecretKey(const std::string& k) {
    return k == "session" || k == "signature" || k == "accessToken" || k == "receipt" || k == "key";
}

void maskSecrets(Obj& v, int depth) {
    if (depth > Obj::kMaxDepth) return;
    if (v.is(Obj::Map)) {
        for (auto& entry : v.getMap()) {
            if (isSecretKey(entry.first)) {
                // The value is retyped in place, so a secret holding a whole map or array is also
                // replaced by the mask, and the map being walked keeps its entries.
                entry.second->clear();
                entry.second->setObjType(Obj::String);
                entry.second->string = "***";
            } else {
                maskSecrets(*entry.second, depth + 1);
            }
        }
    } else if (v.is(Obj::Array)) {
        for (Obj* child : v.getArray()) maskSecrets(*child, depth + 1);
    }
}

}  // namespace

unsigned char Packet::getDefaultFlag() { return g_defaultFlag; }
void Packet::setDefaultFlag(unsigned char f) { g_defaultFlag = f; }

Packet::Packet() : Obj(Obj::Map), flag(g_defaultFlag) {}

Packet::~Packet() { freeData(); }

int Packet::isPacket(const char* bytes, int length) {
    if (!bytes || length < kHeaderSize) return 0;
    uint32_t n = readU32(bytes + 12);
    // Compared while still unsigned and before the header size is added: 0xFFFFFFFF would turn
    // negative as an int and pass for a short body. With n = 5, 20 bytes give 0 and 21 bytes give
    // 21.
    if (n > static_cast<uint32_t>(kMaxBodyLength)) return -1;
    int size = kHeaderSize + static_cast<int>(n);
    return length >= size ? size : 0;
}

int Packet::readJson(const char* bytes, int length, const std::string& k) {
    int size = isPacket(bytes, length);
    if (size <= 0) return size;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    flag = u[0];
    type = static_cast<uint16_t>(u[1] | u[2] << 8);
    sRid = u[3];
    requestID = readU32(bytes + 4);
    time = readU32(bytes + 8);
    int n = size - kHeaderSize;
    // Drops the previous body, so a packet object read into twice does not mix fields of both
    // messages.
    clear();
    setObjType(Obj::Map);
    // A packet without a body is valid and leaves an empty map, whatever its flag bits say.
    valid = n == 0 || readBody(bytes + kHeaderSize, n, k);
    if (!valid) {
        clear();
        setObjType(Obj::Map);
        add("ec", kUnreadableBody);
    }
    // An unreadable body still counts as consumed: its length is known, so the caller can go on
    // with the next packet in the stream.
    return size;
}

bool Packet::readBody(const char* body, int n, const std::string& k) {
    if (!(flag & (kFlagCipher | kFlagZip))) return loadFrom(body, n);
    // Unscrambling works in place, so it runs on a copy and leaves the caller's receive buffer as
    // it was. It has to come before inflating, because the scrambling lies over the compressed
    // bytes.
    std::string text(body, static_cast<size_t>(n));
    if (flag & kFlagCipher) entry::xorDecrypt(&text[0], n, k);
    if (flag & kFlagZip) {
        std::string inflated;
        if (!engine::inflate(text.data(), text.size(), inflated, kMaxBodyLength)) return false;
        text.swap(inflated);
    }
    if (text.empty()) return false;
    return loadFrom(text.data(), static_cast<int>(text.size()));
}

int Packet::writeJson(std::string& out) {
    std::string body;
    if (data) {
        body.assign(data, static_cast<size_t>(dataLength));
    } else {
        body = toString();
    }
    // Checked before anything is appended, so a return of 0 leaves out untouched.
    if (body.size() > static_cast<size_t>(kMaxBodyLength)) return 0;
    // A raw body may come compressed by the caller, who then sets bit 1; the JSON written here
    // never is, so its header must not say so.
    unsigned char outFlag = data ? flag : static_cast<unsigned char>(flag & ~kFlagZip);
    // Scrambling rewrites the bytes in place without changing their number, so the length written
    // into the header below holds for both forms.
    if (outFlag & kFlagCipher) {
        std::string k = key.empty() ? SuperManager::getInstance()->getSessionKey() : key;
        if (!body.empty()) entry::xorEncrypt(&body[0], static_cast<int>(body.size()), k);
    }
    out.reserve(out.size() + kHeaderSize + body.size());
    out.push_back(static_cast<char>(outFlag));
    putU16(out, type);
    out.push_back(static_cast<char>(sRid));
    putU32(out, requestID);
    putU32(out, time);
    putU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    return kHeaderSize + static_cast<int>(body.size());
}

// The old data is freed first, so bytes must not point into this packet's own copy. Null or an
// empty length just clears the raw body, and writeJson then goes back to sending the JSON value.
void Packet::setData(const char* bytes, int length, bool copy) {
    freeData();
    if (!bytes || length <= 0) return;
    if (copy) {
        data = new char[static_cast<size_t>(length)];
        std::memcpy(data, bytes, static_cast<size_t>(length));
    } else {
        data = const_cast<char*>(bytes);
    }
    ownsData = copy;
    dataLength = length;
}

void Packet::freeData() {
    // Borrowed bytes are only forgotten, never deleted; resetting all three fields makes a second
    // call harmless.
    if (ownsData) delete[] data;
    data = nullptr;
    dataLength = 0;
    ownsData = false;
}

// Without raw data this serialises the whole value on each call, so its cost grows with the body.
int Packet::getSize() const {
    if (data) return kHeaderSize + dataLength;
    return kHeaderSize + static_cast<int>(toString().size());
}

void Packet::setCipher(bool on) { flag = on ? (flag | kFlagCipher) : (flag & ~kFlagCipher); }

std::string Packet::print(const std::string& prefix) const {
    Obj body(static_cast<const Obj*>(this));
    maskSecrets(body, 0);
    std::string out = prefix + "flag=" + std::to_string(flag) + " type=" + std::to_string(type) +
                      " sRid=" + std::to_string(sRid) + " requestID=" + std::to_string(requestID) +
                      " time=" + std::to_string(time) + " valid=" + (valid ? "1" : "0") + "\n";
    return out + body.getDescription(prefix, "  ");
}
