// The metrics of a text ".fnt" bitmap font.
#include "platform/engine/text/BitmapFont.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/engine/io/FileUtils.h"

namespace engine {

// Reads the text form of a bitmap font into advance and kerning tables and measures UTF-8 strings
// with them. load looks in a cache shared by the process and otherwise passes the file's text to
// parse, which splits each line into key=value fields and picks the table by the line's tag.
// measureWidth walks a string with nextCodePoint, the same decoder behind utf8ToCodePoints, and
// looks up what it returns by character code. The decoder moves forward by at least one byte per
// call, which is what ends these loops.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text is treated like a bad lead byte: one byte is
    // consumed and returned as it is.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return c;
    }
    // The mask keeps the payload of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0F, so
    // cp goes 0x2, 0x82, 0x20AC.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so C3 41 yields 0xC3 and the next call still reads
            // the 'A'.
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

void utf8ToCodePoints(const std::string& s, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) out.push_back(nextCodePoint(s, i));
}

std::u32string utf8ToCodePoints(const std::string& s) {
    std::u32string out;
    utf8ToCodePoints(s, out);
    return out;
}

namespace {
// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    // Starting at the first space skips the tag; a line without a space yields no fields.
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t v = eq + 1;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            size_t close = line.find('"', v + 1);
            // An unclosed quote takes the rest of the line, and i then lies past the end, which
            // stops the loop.
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            size_t sp = line.find(' ', v);
            value = line.substr(v, sp == std::string::npos ? std::string::npos : sp - v);
            i = sp;
        }
        out[key] = value;
    }
    return out;
}
float num(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    // A missing key and text that is not a number both read as 0.
    return it == f.end() ? 0.f : std::strtof(it->second.c_str(), nullptr);
}
// A character code of the file, or -1 when it is none (negative, too large, not a number):
// converting such a float to an unsigned is undefined.
long code(const std::map<std::string, std::string>& f, const char* key) {
    float v = num(f, key);
    // NaN fails the first comparison and so gives -1. Codes up to 0x10FFFF are below 2^24, so a
    // float holds them exactly.
    return v >= 0 && v <= 0x10FFFF ? static_cast<long>(v) : -1;
}
}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::parse(const std::string& text) {
    auto font = std::make_shared<BitmapFont>();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends would otherwise leave the '\r' in the last unquoted value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto f = fields(line);
        if (line.rfind("info ", 0) == 0) font->size_ = std::abs(num(f, "size"));
        else if (line.rfind("common ", 0) == 0) font->lineHeight_ = num(f, "lineHeight");
        else if (line.rfind("page ", 0) == 0) font->page_ = f["file"];
        else if (line.rfind("char ", 0) == 0) {
            if (code(f, "id") >= 0) font->advance_[unsigned(code(f, "id"))] = num(f, "xadvance");
        } else if (line.rfind("kerning ", 0) == 0) {
            if (code(f, "first") >= 0 && code(f, "second") >= 0)
                font->kerning_[{unsigned(code(f, "first")), unsigned(code(f, "second"))}] = num(f, "amount");
        }
    }
    if (font->advance_.empty()) return nullptr;
    if (font->size_ <= 0) font->size_ = font->lineHeight_;
    return font;
}

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<BitmapFont>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::string text;
    std::shared_ptr<BitmapFont> font;
    if (FileUtils::getInstance()->getContents(path, text)) font = parse(text);
    if (!font) std::fprintf(stderr, "warning: bitmap font '%s' missing or empty\n", path.c_str());
    // Failures are cached as null too, so a missing file is read and warned about once per path.
    cache[path] = font;
    return font;
}

float BitmapFont::measureWidth(const std::string& utf8) const {
    float w = 0;
    bool first = true;
    char32_t prev = 0;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, i);
        if (!first) {
            // With advances of 10 and 9 and a kerning of -2 for the pair, the width is 10 - 2 + 9
            // = 17.
            auto k = kerning_.find({prev, cp});
            if (k != kerning_.end()) w += k->second;
        }
        auto it = advance_.find(cp);
        // A character the font lacks adds no width but still becomes prev for the next pair.
        if (it != advance_.end()) w += it->second;
        prev = cp;
        first = false;
    }
    return w;
}

}  // namespace engine
