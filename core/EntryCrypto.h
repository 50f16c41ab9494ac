#pragma once
#include <string>

class Obj;

// Base64, the chained-XOR scrambling and the scrambled Obj container:
// [2-byte little-endian key length k][k key bytes][binary Obj scrambled with the key].
// The scrambling only keeps casual eyes off the data; the key travels in the file.
namespace entry {

std::string encodeBase64(const std::string& text);
std::string encodeBase64(const char* bytes, int count);
// "" when the input is empty, its length is not a multiple of 4, or it is not Base64.
std::string decodeBase64(const std::string& text);
std::string decodeBase64(const char* bytes, int count);
// The decoded bytes in a block from new[] (the caller deletes it); null and outCount 0 when
// the input is empty, its length is not a multiple of 4, or it is not Base64.
char* decodeBase64(const char* bytes, int count, int& outCount);

// In place: c[i] = c[i-1] ^ k[i mod n] ^ p[i] with c[-1] = 0. An empty key leaves the bytes.
void xorEncrypt(char* bytes, int count, const std::string& key);
void xorDecrypt(char* bytes, int count, const std::string& key);

// The container in memory. False for a key length of 0 or past the end, or a body that is
// not a whole binary Obj; `target` is then left as it was.
bool decryptContainer(const char* bytes, int count, Obj* target);
// The container bytes for `value` scrambled with `key` (at least one byte); false when the
// value breaks the binary format's limits.
bool encryptContainer(const Obj* value, const std::string& key, std::string& out);
// A key of `length` printable characters (space to '~') drawn from the process generator.
std::string makeContainerKey(int length);

// Reads a container file (packaged assets included) into `target`; false (target unchanged)
// when the file is missing or broken.
bool openAndDecrypt(Obj* target, const std::string& path);
// Writes `value` as a container with a fresh random key of keyLength (at least 1) characters.
bool encryptAndSave(const Obj* value, const std::string& path, int keyLength);
// The same with a given key, for reproducible files.
bool encryptAndSaveWithKey(const Obj* value, const std::string& path, const std::string& key);

}  // namespace entry
