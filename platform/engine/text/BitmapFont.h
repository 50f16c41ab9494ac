#pragma once
#include <map>
#include <memory>
#include <string>

namespace engine {

// The metrics of a text ".fnt" bitmap font: per-character advances, kerning and line height.
class BitmapFont {
public:
    // Cached by path; null (with a warning) when the file is missing or has no characters.
    static std::shared_ptr<BitmapFont> load(const std::string& path);
    static std::shared_ptr<BitmapFont> parse(const std::string& text);

    float measureWidth(const std::string& utf8) const;
    float getLineHeight() const { return lineHeight_; }
    float getSize() const { return size_; }
    const std::string& getPageFile() const { return page_; }

private:
    std::map<unsigned, float> advance_;
    std::map<std::pair<unsigned, unsigned>, float> kerning_;
    float lineHeight_ = 0, size_ = 0;
    std::string page_;
};

// Code points of a UTF-8 text; malformed bytes count as one code point each.
std::u32string utf8ToCodePoints(const std::string& utf8);
// The same into `out` (cleared first; its capacity is kept, so a reused buffer allocates nothing).
void utf8ToCodePoints(const std::string& utf8, std::u32string& out);
// The code point starting at byte `i`, which moves past it (`i` < size).
char32_t nextCodePoint(const std::string& utf8, size_t& i);

}  // namespace engine
