#pragma once
#include <cstddef>
#include <string>

namespace engine {

std::string base64Encode(const void* data, size_t size);
inline std::string base64Encode(const std::string& s) { return base64Encode(s.data(), s.size()); }
// False on characters outside the alphabet or a bad length; padding is optional.
bool base64Decode(const std::string& text, std::string& out);

// MD5 digest as 32 lower-case hexadecimal characters.
std::string md5Hex(const void* data, size_t size);
inline std::string md5Hex(const std::string& s) { return md5Hex(s.data(), s.size()); }

// zlib or gzip inflate; false on corrupt input or when the output would pass maxOutput bytes.
bool inflate(const void* data, size_t size, std::string& out, size_t maxOutput);

}  // namespace engine
