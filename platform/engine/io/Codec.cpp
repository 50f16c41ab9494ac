// Base64, MD5 and inflate with an output cap.
#include "platform/engine/io/Codec.h"

#include <openssl/evp.h>
#include <zlib.h>

namespace engine {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. Blanks, line breaks and '=' give -1 too, so base64Decode refuses them
// inside the text.
int decodeChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for sizes 0 and 1.
    for (; i + 2 < size; i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5, 46, or "TWFu".
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over, and '=' fills the group up to four characters: "M" gives
    // "TQ==", "Ma" gives "TWE=".
    if (i < size) {
        unsigned v = p[i] << 16;
        if (i + 1 < size) v |= p[i + 1] << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The two arguments must be different strings, since out is emptied before text is read.
bool base64Decode(const std::string& text, std::string& out) {
    out.clear();
    size_t n = text.size();
    while (n > 0 && text[n - 1] == '=') --n;
    // A last group of one character carries only 6 bits, less than a byte, so no valid text has
    // that length.
    if (text.size() - n > 2 || n % 4 == 1) return false;
    out.reserve(n * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = decodeChar(static_cast<unsigned char>(text[i]));
        if (d < 0) {
            out.clear();
            return false;
        }
        // Between characters at most 6 bits are pending; older ones shift out of the top of acc
        // unread. "TWE=" brings 18 bits: two bytes come out and the last 2 bits are dropped.
        acc = (acc << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return true;
}

std::string md5Hex(const void* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data, size, digest, &len, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // High half first, so byte 0x0a becomes "0a".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool inflate(const void* data, size_t size, std::string& out, size_t maxOutput) {
    out.clear();
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;  // +32: zlib or gzip header
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    zs.avail_in = static_cast<uInt>(size);
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        size_t produced = sizeof chunk - zs.avail_out;
        // Tested before the append, so out never grows past maxOutput; an output of exactly that
        // size still passes.
        if (out.size() + produced > maxOutput) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.append(chunk, produced);
        // No input left, nothing produced and no end marker: without this exit the loop could not
        // progress.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            rc = Z_DATA_ERROR;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    // Output counts only once the stream's end was reached; anything decoded before a failure is
    // discarded.
    if (rc != Z_STREAM_END) out.clear();
    return rc == Z_STREAM_END;
}

}  // namespace engine
