#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/base/Types.h"

class Obj;

// Formatting and text: the small formatter, printf, the money formatters with their
// separators, splitting, case conversion, label trimming, and the text of table entries and
// server messages.
namespace entry {

// One argument of the small formatter, with its type kept so a directive can never read an
// argument as something it is not.
struct FormatArg {
    enum Kind { Int, Int64, Double, Text } kind;
    long long i = 0;
    double d = 0;
    std::string s;
    FormatArg(int v) : kind(Int), i(v) {}
    FormatArg(unsigned v) : kind(Int64), i(v) {}
    FormatArg(long v) : kind(Int64), i(v) {}
    FormatArg(long long v) : kind(Int64), i(v) {}
    FormatArg(unsigned long v) : kind(Int64), i(static_cast<long long>(v)) {}
    FormatArg(unsigned long long v) : kind(Int64), i(static_cast<long long>(v)) {}
    FormatArg(char v) : kind(Int), i(v) {}
    FormatArg(bool v) : kind(Int), i(v) {}
    FormatArg(float v) : kind(Double), d(v) {}
    FormatArg(double v) : kind(Double), d(v) {}
    FormatArg(const char* v) : kind(Text), s(v ? v : "") {}
    FormatArg(const std::string& v) : kind(Text), s(v) {}
};

// Thousands separator and decimal point of the money formatters ("." and "," until set).
void setDelim(const std::string& thousands, const std::string& decimal);
const std::string& thousandsDelim();
const std::string& decimalDelim();

// The small formatter: replaces %c %d %f %lld and %s with the next argument and copies
// everything else (there is no width, precision or "%%"). A directive without an argument
// left, or whose argument cannot stand for it, stays in the output as written.
std::string doformat(const std::string& format, const std::vector<FormatArg>& args);
template <class... A>
std::string formatString(const std::string& format, A&&... args) {
    return doformat(format, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
}
// The same with the client string `textIndex` of the current language as the format.
std::string getString(int textIndex);
template <class... A>
std::string formatString(int textIndex, A&&... args) {
    return doformat(getString(textIndex), std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
}
// The full C printf, for formats written in the code. Output is cut at 102400 bytes.
std::string formatString2(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Server-sent formats: each "%s" takes the next text (nothing once they run out); every other
// character, other directives included, is copied as it stands.
std::string formatServer(const std::string& format, const std::vector<std::string>& args);

std::string formatMoney(long long value, int power);
std::string formatMoney2(long long value, bool keepDecimals);
std::string formatMoney3(long long value, int power);

// Cut at each separator as a line reader does: "a,,b," gives "a", "", "b"; "" gives nothing.
std::vector<std::string> split(const std::string& text, char separator);
void split(const std::string& text, char separator, std::vector<std::string>& out);

// UTF-8 <-> UTF-16; false on malformed input (`out` then holds what converted so far).
bool toUtf16(const std::string& text, std::u16string& out);
bool toUtf8(const std::u16string& text, std::string& out);
// Upper or lower case through the configuration's letter tables, then the C library for
// code units up to 255. Text that is not UTF-8 comes back unchanged.
std::string convertString(const std::string& text, bool toUpper);

// Shortens `text` with "..." until `width` of it is below maxWidth: the first m UTF-16 units
// plus "..." for the largest m from n down to 7 that fits; a cut that splits a character ends
// the search above it. Returns the text itself when it already fits, the shortest candidate
// when none does. `width` must not shrink as the text grows: the cut is found by bisection,
// so `width` sees only a few candidates, not one per removed character.
std::string trimText(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& width);
// The same measured with the engine's font metrics.
std::string trimText(const std::string& text, float maxWidth, const std::string& font, float size);
// For any label with getString(), setString(text) and getContentSize().width: candidates are
// set on the label and measured there, and the label ends with the chosen text.
template <class Label>
void trim(Label* label, float maxWidth) {
    if (!label) return;
    std::string text = label->getString();
    if (label->getContentSize().width < maxWidth) return;
    std::string chosen = trimText(text, maxWidth, [label, &text](const std::string& candidate) {
        if (candidate == text) return static_cast<float>(label->getContentSize().width);
        label->setString(candidate);
        return static_cast<float>(label->getContentSize().width);
    });
    if (label->getString() != chosen) label->setString(chosen);
}

// 0xRRGGBB as a colour.
engine::Color3B color(int rgb);

// The text of a message the server sent for display: a text, a map by language code, a
// number looked up in the language pack, or an array of a format and up to four arguments.
std::string getString(Obj* message);
std::string getString(Obj* message, const std::string& fallback);

}  // namespace entry
