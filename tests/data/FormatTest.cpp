#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/EntryCrypto.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"

namespace {

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { entry::setDelim(",", "."); }
};

struct MoneyCase {
    int formatter;  // 1, 2 (keep decimals), 3 (2 without), 4 = formatMoney3
    long long value;
    int arg;
    const char* expected;
};

TEST_F(FormatTest, MoneyIsGroupedOrAbbreviatedToFitItsWidthWithoutWrapping) {
    const MoneyCase cases[] = {
        {1, 999, 6, "999"},
        {1, 1234567, 9, "1,234,567"},
        {1, 1234567, 6, "1,234K"},
        {1, 1234567, 3, "1M"},
        {1, -5000, 3, "-5000"},
        {1, 5000000000000LL, 3, "5,000B"},  // no step past B
        {1, 99999999000LL, 11, "99,999,999,000"},  // 10^11 exactly, not the float 99999997952
        {1, 9000000000000000000LL, 19, "9,000,000,000,000,000,000"},
        {3, 1000, 0, "1K"},
        {3, 1500, 0, "1.5K"},
        {3, 1234, 0, "1.2K"},
        {2, 1234, 0, "1.234K"},
        {3, 1050, 0, "1K"},
        {2, 1050, 0, "1.05K"},
        {3, 2500000, 0, "2.5M"},
        {2, 12345678, 0, "12.345M"},
        {3, 5000000000LL, 0, "5000M"},
        {3, 999, 0, "999"},
        {3, -2500000, 0, "-2500000"},
        {2, 4000000000000000LL, 0, "4000000000M"},  // no 32-bit wrap
        {4, 1234567, 6, "1.2M"},
        {4, 123456, 6, "123,456"},
        {4, -1234567, 6, "-1234567"},
    };
    for (const auto& c : cases) {
        std::string got;
        switch (c.formatter) {
            case 1: got = entry::formatMoney(c.value, c.arg); break;
            case 2: got = entry::formatMoney2(c.value, true); break;
            case 3: got = entry::formatMoney2(c.value, false); break;
            default: got = entry::formatMoney3(c.value, c.arg); break;
        }
        EXPECT_EQ(got, c.expected) << "formatter " << c.formatter << " value " << c.value << " arg " << c.arg;
    }
}

TEST_F(FormatTest, SeparatorsFollowSetDelim) {
    entry::setDelim(".", ",");
    EXPECT_EQ(entry::formatMoney(1234567, 9), "1.234.567");
    EXPECT_EQ(entry::formatMoney2(1500, false), "1,5K");
}

TEST_F(FormatTest, ServerFormatterCopiesUnknownDirectivesAndSaturatesNumbers) {
    EXPECT_EQ(entry::formatString("%d/%d %s", 3, 10, "ok"), "3/10 ok");
    EXPECT_EQ(entry::formatString("100%"), "100%");
    EXPECT_EQ(entry::formatString("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(entry::formatString("%f", 1.5), "1.500000");
    EXPECT_EQ(entry::formatString("%lld!", 12345678901LL), "12345678901!");
    EXPECT_EQ(entry::formatString("$%d$", 2), "$2$");
    EXPECT_EQ(entry::formatString(std::string("%s"), std::string("text")), "text");
    // Not directives: copied as they stand, no argument consumed.
    EXPECT_EQ(entry::formatString("%x %5d %% %d", 7), "%x %5d %% 7");
    // "%l" takes the four characters from "%" as a "%lld", whatever follows it, and no more
    // than the format has left.
    EXPECT_EQ(entry::formatString("%ld %d", 4, 5), "45");  // the space went with "%ld "
    EXPECT_EQ(entry::formatString("%ld%d", 4LL, 5), "4d");
    EXPECT_EQ(entry::formatString("a%l", 6), "a6");
    EXPECT_EQ(entry::formatString("a%ll"), "a%ll");
    // More directives than arguments, or an argument of the wrong kind: the directive stays.
    EXPECT_EQ(entry::formatString("%s and %s", "one"), "one and %s");
    EXPECT_EQ(entry::formatString("%d", "text"), "%d");
    EXPECT_EQ(entry::formatString("%s", 42), "42");
    // Doubles outside the 64-bit range, or NaN, saturate (a server's number may be anything).
    EXPECT_EQ(entry::formatString("%d %lld %d", 1e300, -1e300, std::nan("")),
              "9223372036854775807 -9223372036854775808 0");
    EXPECT_EQ(entry::formatString("%s", 1e20), "100000000000000000000.000000");
}

TEST_F(FormatTest, PrintfStyleFormattingFollowsTheFlagsAndCapsTheLength) {
    EXPECT_EQ(entry::formatString2("%05.1f|%-3d|%x", 3.14159, 7, 255), "003.1|7  |ff");
    std::string big(200000, 'a');
    EXPECT_EQ(entry::formatString2("%s", big.c_str()).size(), 102399u);
}

TEST_F(FormatTest, ServerFormatsSubstituteTextsOnly) {
    using V = std::vector<std::string>;
    EXPECT_EQ(entry::formatServer("%s got %s", V{"Ann", "5"}), "Ann got 5");
    EXPECT_EQ(entry::formatServer("%s%s%s%s%s%s", V{"a", "b"}), "ab");
    EXPECT_EQ(entry::formatServer("%d %n %f %x %s", V{"t"}), "%d %n %f %x t");
    EXPECT_EQ(entry::formatServer("50%", V{}), "50%");
    EXPECT_EQ(entry::formatServer("%%s", V{"x"}), "%%s");
}

TEST_F(FormatTest, SplitKeepsInnerEmptiesDropsTheTrailingOneAndAppends) {
    using V = std::vector<std::string>;
    EXPECT_EQ(entry::split("a,,b,", ','), (V{"a", "", "b"}));
    EXPECT_EQ(entry::split("", ','), V{});
    EXPECT_EQ(entry::split(",", ','), V{""});
    EXPECT_EQ(entry::split("abc", ','), V{"abc"});
    V out{"x"};
    entry::split("1;2", ';', out);
    EXPECT_EQ(out, (V{"x", "1", "2"}));
}

TEST_F(FormatTest, Base64RoundTripsAndRefusesBadLengthsAndLetters) {
    EXPECT_EQ(entry::encodeBase64("hello"), "aGVsbG8=");
    EXPECT_EQ(entry::encodeBase64(""), "");
    EXPECT_EQ(entry::decodeBase64("aGVsbG8="), "hello");
    EXPECT_EQ(entry::decodeBase64("abc"), "");      // length not a multiple of 4
    EXPECT_EQ(entry::decodeBase64("ab!="), "");     // not the alphabet
    EXPECT_EQ(entry::decodeBase64(""), "");
    int n = -1;
    char* bytes = entry::decodeBase64("aGk=", 4, n);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, n), "hi");
    delete[] bytes;
    // Undecodable input is reported as such, not handed back as if decoded.
    EXPECT_EQ(entry::decodeBase64("abcde", 5, n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(FormatTest, ConvertStringUsesLetterTables) {
    SuperManager* m = SuperManager::getInstance();
    m->lower = u"éàœ";
    m->upper = u"ÉÀŒ";
    EXPECT_EQ(entry::convertString("café œuvre à b", true), "CAFÉ ŒUVRE À B");
    EXPECT_EQ(entry::convertString("CAFÉ ŒUVRE", false), "café œuvre");
    // A letter outside both the tables and Latin-1 stays.
    EXPECT_EQ(entry::convertString("ж", true), "ж");
    EXPECT_EQ(entry::convertString(std::string("\xff" "a"), true), std::string("\xff" "a"));
}

TEST_F(FormatTest, TrimCutsWithEllipsis) {
    // Width: 10 per UTF-16 unit.
    auto width = [](const std::string& s) {
        std::u16string u;
        entry::toUtf16(s, u);
        return 10.0f * u.size();
    };
    EXPECT_EQ(entry::trimText("short", 100, width), "short");
    // 20 units, room for under 15: 11 units + "..." = 140.
    EXPECT_EQ(entry::trimText("abcdefghijklmnopqrst", 150, width), "abcdefghijk...");
    // Never below 7 units: the last text tried stays even when too wide.
    EXPECT_EQ(entry::trimText("abcdefghijklmnopqrst", 20, width), "abcdefg...");
    // A cut inside a surrogate pair stops at once; the previous text stays.
    std::string withPair = std::string("abcdefghi") + "\xF0\x9F\x98\x80" + "jk";  // 9 + 2 + 2 units
    EXPECT_EQ(entry::trimText(withPair, 125, width), std::string("abcdefghi") + "\xF0\x9F\x98\x80" + "...");
}

// The walk from the longest cut down, one measurement per cut: what the bisection must match.
std::string trimByWalking(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& width) {
    if (width(text) < maxWidth) return text;
    std::u16string units;
    if (!entry::toUtf16(text, units)) return text;
    std::string last = text;
    for (size_t m = units.size(); m >= 7; --m) {
        std::string head;
        if (!entry::toUtf8(units.substr(0, m), head)) break;
        last = head + "...";
        if (width(last) < maxWidth) break;
    }
    return last;
}

TEST_F(FormatTest, TrimByBisectionCutsWhereTheWalkDoes) {
    // Uneven advances (wide 'w' and 'M', narrow 'i', emoji as one wide glyph) and every width limit.
    auto width = [](const std::string& s) {
        std::u16string u;
        entry::toUtf16(s, u);
        float w = 0;
        for (char16_t c : u) w += c == 'w' || c == 'M' ? 13 : c == 'i' ? 3 : c >= 0xD800 && c <= 0xDBFF ? 15 : c >= 0xDC00 && c <= 0xDFFF ? 0 : 7;
        return w;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string texts[] = {
        "abcdefghijklmnopqrstuvwxyz",
        "wiwiwiMMMiiiiwwwwabcdefg",
        "abcdef",                                    // shorter than the shortest cut
        "abcdefg",                                   // exactly the shortest cut
        "abcdefghi" + emoji + "jk",                  // a pair near the end
        "ab" + emoji + "cdefghijklmnop" + emoji + "qrstuvw" + emoji + "xyz",
        "abcde" + emoji + emoji + emoji + emoji + "fghij",
    };
    for (const std::string& text : texts) {
        for (float limit = 0; limit <= 360; limit += 1) {
            SCOPED_TRACE(text + " at " + std::to_string(limit));
            int measured = 0;
            auto counting = [&](const std::string& s) {
                ++measured;
                return width(s);
            };
            ASSERT_EQ(entry::trimText(text, limit, counting), trimByWalking(text, limit, width));
        }
    }
    // 512 characters take a handful of measurements.
    int measured = 0;
    std::string longText(512, 'w');
    std::string cut = entry::trimText(longText, 200, [&](const std::string& s) {
        ++measured;
        return width(s);
    });
    EXPECT_EQ(cut, trimByWalking(longText, 200, width));
    EXPECT_LE(measured, 12);
}

struct FakeLabel {
    std::string text;
    int sets = 0;
    struct Size {
        float width;
    };
    std::string getString() const { return text; }
    void setString(const std::string& s) {
        text = s;
        ++sets;
    }
    Size getContentSize() const { return Size{8.0f * text.size()}; }
};

TEST_F(FormatTest, TrimOnALabelLeavesTheFittingText) {
    FakeLabel label{"0123456789abcdef"};
    entry::trim(&label, 100);
    EXPECT_EQ(label.text, "012345678...");
    FakeLabel fits{"ok"};
    entry::trim(&fits, 100);
    EXPECT_EQ(fits.sets, 0);
}

TEST_F(FormatTest, DesignUnitsScaleByTheFrameAndHexColoursSplitIntoBytes) {
    SuperManager::setScale(1.5f);  // a 1280-wide frame
    EXPECT_FLOAT_EQ(entry::scalef(24), 16);
    EXPECT_FLOAT_EQ(entry::scalef(30, 60).height, 40);
    engine::Rect r = entry::scalef(3, 6, 9, 12);
    EXPECT_FLOAT_EQ(r.origin.y, 4);
    EXPECT_FLOAT_EQ(r.size.width, 6);
    EXPECT_EQ(entry::unscalef(10.5f), 15);
    SuperManager::setScale(1);
    EXPECT_EQ(entry::color(0x12ABEF), engine::Color3B(0x12, 0xAB, 0xEF));
}

}  // namespace
