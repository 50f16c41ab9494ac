// Formatting and text.
#include "core/EntryFormat.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Saturate.h"
#include "platform/engine/text/FontMetrics.h"

namespace entry {

namespace {
// Builds display text: fills formats from typed or plain arguments, shortens money amounts, splits
// and recases strings, and cuts text to a width. Work on single characters goes from UTF-8 through
// toUtf16 and back through toUtf8, as in convertString and trimText, which return malformed text
// unchanged. The money formatters share the two separators below, which setDelim replaces for the
// whole process. Client strings, server messages and the letter tables come from SuperManager.
std::string g_thousands = ".";
std::string g_decimal = ",";

void appendInt64(std::string& out, long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", v);
    out += buf;
}

void appendDouble(std::string& out, double v) {
    char buf[512];
    // The largest double takes 309 digits before the point and six after it, so 512 bytes hold
    // every finite value.
    std::snprintf(buf, sizeof buf, "%f", v);
    out += buf;
}

// Appends a code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 shows the split: its top bits, 3, give byte C3, and its low six bits, hex 29,
        // give A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// value with the thousands separator between every group of three digits from the right.
std::string groupThousands(long long value) {
    std::string digits;
    appendInt64(digits, value);
    // A minus sign is copied first and left out of the digit count, so "-123" does not become
    // "-.123".
    size_t start = digits[0] == '-' ? 1 : 0;
    std::string out = digits.substr(0, start);
    size_t n = digits.size() - start;
    for (size_t i = 0; i < n; ++i) {
        // n - i digits are still to come. For 1234567 separators go in at i = 1 and i = 4, giving
        // 1.234.567 with the default; i > 0 keeps one from leading 123456.
        if (i > 0 && (n - i) % 3 == 0) out += g_thousands;
        out += digits[start + i];
    }
    return out;
}

// 10 to the power p as an exact integer, capped at the largest long long (the float power
// the formatter once used drifts from 10^11 on and overflows at 10^19).
long long powerOfTen(int p) {
    if (p < 0) return 0;
    long long v = 1;
    for (int i = 0; i < p; ++i) {
        // Testing before multiplying avoids signed overflow, which is undefined. 10^18 still fits;
        // p = 19 returns LLONG_MAX.
        if (v > LLONG_MAX / 10) return LLONG_MAX;
        v *= 10;
    }
    return v;
}
}  // namespace

void setDelim(const std::string& thousands, const std::string& decimal) {
    g_thousands = thousands;
    g_decimal = decimal;
}
const std::string& thousandsDelim() { return g_thousands; }
const std::string& decimalDelim() { return g_decimal; }

std::string doformat(const std::string& format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        char ch = format[i];
        // A '%' as the last character has nothing after it to read and is copied as text.
        if (ch != '%' || i + 1 >= n) {
            out += ch;
            continue;
        }
        char d = format[i + 1];
        size_t width = 2;
        if (d == 'l') {
            // Meant as "%lld": the four characters from "%" are the directive whatever the last
            // two are (fewer at the end of the format).
            width = std::min<size_t>(4, n - i);
        } else if (d != 'c' && d != 'd' && d != 'f' && d != 's') {
            // Both characters are consumed, so "%%d" comes out as "%%d": the second '%' does not
            // start a directive and no argument is used.
            out += ch;
            out += d;
            ++i;
            continue;
        }
        const std::string written = format.substr(i, width);
        // The loop's own ++i steps over the last character of the directive.
        i += width - 1;
        if (next >= args.size()) {
            out += written;
            continue;
        }
        // The argument is used up even when it does not suit the directive: "%d %s" with the texts
        // "x" and "y" gives "%d y".
        const FormatArg& a = args[next++];
        bool number = a.kind != FormatArg::Text;
        // A plain cast of a double outside the range of long long is undefined, hence the
        // saturating conversion.
        long long asInt = a.kind == FormatArg::Double ? engine::saturatingInt64(a.d) : a.i;
        switch (d) {
            case 'c':
                if (number) out += static_cast<char>(asInt);
                else out += written;
                break;
            case 'd':
                if (number) appendInt64(out, asInt);
                else out += written;
                break;
            case 'l':
                if (number) appendInt64(out, asInt);
                else out += written;
                break;
            case 'f':
                if (number) appendDouble(out, a.kind == FormatArg::Double ? a.d : static_cast<double>(a.i));
                else out += written;
                break;
            case 's':
                // Numbers are accepted here as well: 5 becomes "5" and 1.5 becomes "1.500000".
                if (!number) out += a.s;
                else if (a.kind == FormatArg::Double) appendDouble(out, a.d);
                else appendInt64(out, a.i);
                break;
        }
    }
    return out;
}

std::string formatString2(const char* format, ...) {
    if (!format) return "";
    static const size_t kLimit = 102400;
    // One buffer for each thread, allocated on first use and then kept, so concurrent calls do not
    // overwrite each other's text.
    static thread_local std::vector<char> buffer;
    if (buffer.empty()) buffer.resize(kLimit);
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buffer.data(), kLimit, format, ap);
    va_end(ap);
    if (n < 0) return "";
    // vsnprintf returns the length the full text needed, so n at or above the limit means it was
    // cut. The last byte holds the terminator, leaving 102399 bytes of text.
    return std::string(buffer.data(), static_cast<size_t>(n) < kLimit ? static_cast<size_t>(n) : kLimit - 1);
}

std::string formatServer(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        if (format[i] == '%' && i + 1 < n) {
            if (format[i + 1] == 's') {
                if (next < args.size()) out += args[next];
                ++next;
            } else {
                // The pair is copied and skipped together, so "%%s" stays whole and takes no
                // argument.
                out += format[i];
                out += format[i + 1];
            }
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

std::string formatMoney(long long value, int power) {
    // Negative amounts leave here too, without grouping: -5000 gives "-5000". The code below sees
    // only values from 1000 up.
    if (value < 1000) {
        std::string out;
        appendInt64(out, value);
        return out;
    }
    long long limit = powerOfTen(power);
    const char* suffix = "";
    // Each step divides only while the value still reaches the limit. With power 6, 12345678
    // becomes 12345, which is under 1000000, so the result is "12.345K" with the default
    // separator. The division drops the remainder without rounding.
    if (value >= limit) {
        value /= 1000;
        suffix = "K";
        if (value >= limit) {
            value /= 1000;
            suffix = "M";
            if (value >= limit) {
                value /= 1000;
                suffix = "B";
            }
        }
    }
    return groupThousands(value) + suffix;
}

std::string formatMoney2(long long value, bool keepDecimals) {
    long long whole = value;
    const char* suffix = "";
    std::string fraction;
    char buf[32];
    if (value >= 1000000) {
        whole = value / 1000000;
        suffix = "M";
        if (long long rest = value % 1000000) {
            // The zero padding keeps each digit in its place: 1050000 leaves 50000, written
            // "050000", and the first three digits are "050".
            std::snprintf(buf, sizeof buf, "%06lld", rest);
            fraction.assign(buf, 3);
        }
    } else if (value >= 1000) {
        whole = value / 1000;
        suffix = "K";
        if (long long rest = value % 1000) {
            std::snprintf(buf, sizeof buf, "%03lld", rest);
            fraction.assign(buf, 3);
        }
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Without keepDecimals at most one digit stays, cut and not rounded: 1250000 gives "1,2M" with
    // the default separator. A leading zero drops the whole fraction, so 1050000 gives "1M", where
    // keepDecimals gives "1,05M".
    if (!keepDecimals) fraction = !fraction.empty() && fraction[0] != '0' ? fraction.substr(0, 1) : "";
    std::string out;
    appendInt64(out, whole);
    if (!fraction.empty()) out += g_decimal + fraction;
    return out + suffix;
}

std::string formatMoney3(long long value, int power) {
    // The sign is removed as a double because negating the smallest long long would overflow.
    double magnitude = value < 0 ? -static_cast<double>(value) : static_cast<double>(value);
    // With power 6, 250000 goes to formatMoney and gives "250.000", while 1250000 gives "1,2M".
    if (magnitude >= std::pow(10.0, power)) return formatMoney2(value, false);
    return formatMoney(value, power);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    split(text, separator, out);
    return out;
}

// Pieces are added after what out already holds; it is not cleared.
void split(const std::string& text, char separator, std::vector<std::string>& out) {
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, separator)) out.push_back(piece);
}

bool toUtf16(const std::string& text, std::u16string& out) {
    out.clear();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char b = s[i];
        char32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            // The mask strips the length marker from the lead byte, leaving the top bits of the
            // code point; each following byte adds six more.
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        // This must come before the continuation bytes are read, or a character cut off at the end
        // would read past the text.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point each length may carry, indexed by length. Bytes C0 80 decode to
        // 0, below the 0x80 needed for two bytes, and are refused as an overlong form.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            // The 20 bits left after the subtraction are split ten and ten. U+1F600 leaves hex
            // F600, which gives the pair D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return true;
}

bool toUtf8(const std::u16string& text, std::string& out) {
    out.clear();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a low one right after it; the length test comes first so the
            // end of the text is not read past.
            if (i + 1 >= n || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, u);
    }
    return true;
}

std::string convertString(const std::string& text, bool toUpper) {
    std::u16string units;
    if (!toUtf16(text, units)) return text;
    SuperManager* manager = SuperManager::getInstance();
    const std::u16string& from = toUpper ? manager->getLower() : manager->getUpper();
    const std::u16string& to = toUpper ? manager->getUpper() : manager->getLower();
    for (char16_t& u : units) {
        size_t at = from.find(u);
        // The tables pair letters by position, so a letter beyond the end of the other table has
        // no partner and falls through to the next test.
        if (at != std::u16string::npos && at < to.size()) {
            u = to[at];
        } else if (u <= 255) {
            // toupper and tolower are defined only for unsigned char values and EOF, so larger
            // units stay as they are.
            u = static_cast<char16_t>(toUpper ? std::toupper(u) : std::tolower(u));
        }
    }
    std::string out;
    // A table could turn half of a surrogate pair into something else; the original text is
    // returned if the result no longer converts.
    return toUtf8(units, out) ? out : text;
}

std::string trimText(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& width) {
    if (width(text) < maxWidth) return text;
    std::u16string units;
    if (!toUtf16(text, units)) return text;
    const size_t n = units.size();
    // Texts under seven units come back whole, even when too wide.
    if (n < 7) return text;
    // Walking m = n, n - 1, ... down to 7 stops at the first cut that fits or that splits a
    // surrogate pair (leaving the cut before it). Splits are found by looking at the units; the
    // fitting cut by bisection over prefix widths, which grow with m, so a long text costs a
    // few measurements instead of one per removed unit.
    size_t lo = 7;
    // A cut at m splits a pair when unit m - 1 is a high surrogate. With a pair at indexes 7 and
    // 8, m = 8 splits it, so lo becomes 9. Searching downward finds the split nearest the end, so
    // no cut from lo up breaks a character.
    for (size_t m = n - 1; m >= 7; --m)
        if (units[m - 1] >= 0xD800 && units[m - 1] <= 0xDBFF) {
            lo = m + 1;
            break;
        }
    auto candidate = [&](size_t m) {
        std::string head;
        toUtf8(units.substr(0, m), head);  // no split at or above lo
        return head + "...";
    };
    // The largest m in [lo, n] whose candidate fits; none fits: the walk ended at lo.
    size_t good = lo - 1, bad = n + 1;  // candidate(good) fits (or good < lo), candidate(bad) does not
    // With lo 7 and n 20, good starts at 6 and bad at 21, and the first cut measured is 13. Both
    // ends start outside the range, so every cut in it can be chosen.
    while (bad - good > 1) {
        size_t mid = good + (bad - good) / 2;
        if (width(candidate(mid)) < maxWidth) good = mid;
        else bad = mid;
    }
    // When nothing fits, good is still lo - 1 and the shortest cut is returned, which may be wider
    // than maxWidth.
    return candidate(good >= lo ? good : lo);
}

std::string trimText(const std::string& text, float maxWidth, const std::string& font, float size) {
    engine::FontMetrics* metrics = engine::FontMetrics::get();
    // The lambda refers to font and size without copying them, which holds because the measuring
    // ends before this call returns.
    return trimText(text, maxWidth, [&](const std::string& s) { return metrics->measureWidth(s, font, size); });
}

engine::Color3B color(int rgb) { return engine::Color3B::fromRGB(rgb); }

std::string getString(int textIndex) { return SuperManager::getInstance()->getClientString(textIndex); }

std::string getString(Obj* message) { return SuperManager::getInstance()->getServerString(message); }

std::string getString(Obj* message, const std::string& fallback) {
    std::string s = getString(message);
    // An empty message text counts as absent, so it too yields the fallback.
    return s.empty() ? fallback : s;
}

}  // namespace entry
