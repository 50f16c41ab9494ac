// Base64, the chained-XOR scrambling and the scrambled Obj container.
#include "core/EntryCrypto.h"

#include <cstring>

#include "core/EntryFiles.h"
#include "core/Obj.h"
#include "core/SmBuffer.h"
#include "platform/engine/io/Codec.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Rand48.h"

namespace entry {

// Turns an Obj into a scrambled byte container and back, in memory or in a file, and wraps the
// engine's Base64 with stricter input checks. Saving runs from encryptAndSave, which draws a key,
// through encryptAndSaveWithKey and encryptContainer to writeFile; loading runs from
// openAndDecrypt to decryptContainer. The key sits in front of the body, so reading needs nothing
// but the bytes. The Base64 functions stand apart from the container.
std::string encodeBase64(const std::string& text) { return engine::base64Encode(text); }

std::string encodeBase64(const char* bytes, int count) {
    if (!bytes || count <= 0) return "";
    return engine::base64Encode(bytes, static_cast<size_t>(count));
}

std::string decodeBase64(const std::string& text) {
    std::string out;
    // "QUI=" goes on to the decoder, while "QUI" stops here with three characters.
    if (text.empty() || text.size() % 4 != 0 || !engine::base64Decode(text, out)) return "";
    return out;
}

std::string decodeBase64(const char* bytes, int count) {
    if (!bytes || count <= 0) return "";
    return decodeBase64(std::string(bytes, static_cast<size_t>(count)));
}

char* decodeBase64(const char* bytes, int count, int& outCount) {
    outCount = 0;
    // Handing back undecoded bytes as if decoded would hide the fault from the caller.
    std::string decoded = decodeBase64(bytes, count);
    // Input that decodes to no bytes ends here too, so a non-null block holds at least one byte.
    if (decoded.empty()) return nullptr;
    char* out = new char[decoded.size()];
    std::memcpy(out, decoded.data(), decoded.size());
    outCount = static_cast<int>(decoded.size());
    return out;
}

void xorEncrypt(char* bytes, int count, const std::string& key) {
    if (!bytes || count <= 0 || key.empty()) return;
    const size_t n = key.size();
    unsigned char prev = 0;
    for (int i = 0; i < count; ++i) {
        // With key "A" (hex 41), the text "hi" (68 69) becomes 29 01: 00^41^68 is 29, then
        // 29^41^69 is 01.
        unsigned char c = static_cast<unsigned char>(prev ^ static_cast<unsigned char>(key[i % n]) ^
                                                     static_cast<unsigned char>(bytes[i]));
        bytes[i] = static_cast<char>(c);
        prev = c;
    }
}

void xorDecrypt(char* bytes, int count, const std::string& key) {
    if (!bytes || count <= 0 || key.empty()) return;
    const size_t n = key.size();
    unsigned char prev = 0;
    for (int i = 0; i < count; ++i) {
        // The scrambled byte is saved before it is overwritten, because it is the next link of the
        // chain. With key "A", hex 29 01 gives back 68 69.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bytes[i] = static_cast<char>(prev ^ c ^ static_cast<unsigned char>(key[i % n]));
        prev = c;
    }
}

bool decryptContainer(const char* bytes, int count, Obj* target) {
    if (!bytes || count < 2 || !target) return false;
    SmBuffer buffer(bytes, count, true);
    unsigned short keyLength = 0;
    const char* keyBytes = buffer.getBuff(keyLength);
    if (!keyBytes || keyLength == 0) return false;
    std::string key(keyBytes, keyLength);
    int start = buffer.getPosition();
    // A 3-byte key puts start at 5, after two length bytes and the key. The key index restarts at
    // 0 here, matching encryptContainer.
    xorDecrypt(buffer.getData() + start, count - start, key);
    // Read into a fresh value so a broken body leaves the target as it was; a good one is then
    // added to what the target holds, as reading straight into it would.
    Obj value(Obj::Map);
    if (!buffer.readObj(&value)) return false;
    // The type is set before the children go in, since a map takes them by key and an array by
    // order.
    target->setObjType(value.getObjType());
    if (value.is(Obj::Map)) {
        for (auto& entry : value.getMap()) target->add(entry.first, entry.second);
    } else {
        for (Obj* child : value.getArray()) target->add(child);
    }
    return true;
}

bool encryptContainer(const Obj* value, const std::string& key, std::string& out) {
    out.clear();
    if (!value || key.empty() || key.size() > static_cast<size_t>(SmBuffer::kMaxText)) return false;
    SmBuffer buffer(1 << 20);
    buffer.putBuff(key.data(), static_cast<int>(key.size()));
    // Only bytes from here on are scrambled; the length and key must stay readable for
    // decryptContainer.
    int start = buffer.getPosition();
    if (!buffer.writeObj(value) || buffer.failed()) return false;
    int end = buffer.getPosition();
    xorEncrypt(buffer.getData() + start, end - start, key);
    out.assign(buffer.getData(), static_cast<size_t>(end));
    return true;
}

std::string makeContainerKey(int length) {
    std::string key;
    // The remainder picks one of 95 characters: a draw of 100 leaves 5 and adds character 37, '%'.
    // A length of 0 or less gives an empty key.
    for (int i = 0; i < length; ++i)
        key += static_cast<char>(32 + engine::Rand48::global().nextLong() % 95);
    return key;
}

bool openAndDecrypt(Obj* target, const std::string& path) {
    std::string bytes;
    if (!target || !engine::FileUtils::getInstance()->getContents(path, bytes) || bytes.empty()) return false;
    // A larger size would not fit the int count that decryptContainer takes.
    if (bytes.size() > 0x7fffffffu) return false;
    return decryptContainer(bytes.data(), static_cast<int>(bytes.size()), target);
}

bool encryptAndSaveWithKey(const Obj* value, const std::string& path, const std::string& key) {
    std::string bytes;
    // The container is complete before the path is touched, so a value that cannot be encoded
    // leaves an existing file alone.
    if (!encryptContainer(value, key, bytes)) return false;
    return writeFile(path, bytes.data(), static_cast<int>(bytes.size()));
}

bool encryptAndSave(const Obj* value, const std::string& path, int keyLength) {
    // encryptContainer refuses an empty key, so 0 or a negative length becomes 1.
    if (keyLength < 1) keyLength = 1;
    return encryptAndSaveWithKey(value, path, makeContainerKey(keyLength));
}

}  // namespace entry
