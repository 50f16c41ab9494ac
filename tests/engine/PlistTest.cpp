/*
 * Feeds plist text to parsePlist() and checks the resulting tree of typed values, then feeds it
 * malformed and over-deep text. A result is all or nothing: on failure the output value is reset
 * to None and the error text is filled in. The error argument may be left out.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/io/Plist.h"

using engine::PlistValue;
using engine::parsePlist;

namespace {

TEST(Plist, ReadsNestedValuesWithTheirTypes) {
    // The text mixes forms that real files contain: a comment between entries, self-closed
    // elements, escaped characters and a key with no text.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <!-- a comment between entries -->\n"
        "  <key>frames</key><dict><key>a.png</key><dict><key>frame</key><string>{{1,2},{3,4}}</string>"
        "<key>rotated</key><true/></dict></dict>\n"
        "  <key>list</key><array><integer>-7</integer><real>2.5</real><false/><string/></array>\n"
        "  <key>text</key><string>a &lt;b&gt; &amp; &quot;c&quot;</string>\n"
        "  <key/><date>2020-01-01</date>\n"
        "</dict></plist>";
    PlistValue v;
    std::string error;
    ASSERT_TRUE(parsePlist(xml, v, &error)) << error;
    ASSERT_TRUE(v.isDict());
    EXPECT_EQ(v["frames"]["a.png"]["frame"].asString(), "{{1,2},{3,4}}");
    EXPECT_TRUE(v["frames"]["a.png"]["rotated"].asBool());
    const auto& list = v["list"].array;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].type, PlistValue::Type::Integer);
    EXPECT_EQ(list[0].asInt(), -7);
    EXPECT_DOUBLE_EQ(list[1].asDouble(), 2.5);
    EXPECT_EQ(list[2].type, PlistValue::Type::Bool);
    EXPECT_FALSE(list[2].asBool());
    EXPECT_EQ(list[3].type, PlistValue::Type::String);
    EXPECT_EQ(list[3].asString(), "");
    EXPECT_EQ(v["text"].asString(), "a <b> & \"c\"");
    // A key element without text is stored under the empty name, and a date is kept as its plain
    // text.
    EXPECT_EQ(v[""].asString(), "2020-01-01");
    // Looking up an absent key yields a None value rather than failing, so lookups can be chained.
    EXPECT_EQ(v["absent"].type, PlistValue::Type::None);
    // A bare value without the plist wrapper reads too.
    ASSERT_TRUE(parsePlist("<array><integer>1</integer></array>", v));
    EXPECT_EQ(v.array.size(), 1u);
    // Numbers out of the int range saturate.
    ASSERT_TRUE(parsePlist("<array><real>1e300</real><real>-1e300</real><real>nan</real></array>", v));
    // v still held a one-element array from the parse before, so finding the new number at index 0
    // shows that a parse replaces the old content instead of adding to it.
    EXPECT_EQ(v.array[0].asInt(), 2147483647);
    // The lower bound mirrors the upper one and is therefore one above the smallest int; a value
    // that is not a number reads as 0.
    EXPECT_EQ(v.array[1].asInt(), -2147483647);
    EXPECT_EQ(v.array[2].asInt(), 0);
}

// Every array is closed again, so the text is well formed at any depth and only the depth itself
// can be a reason to refuse it.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return "<plist>" + s + "</plist>";
}

TEST(Plist, RefusesBrokenAndTooDeepDocuments) {
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"not closed", "<plist><dict><key>a</key><string>x</string>"},
        {"mismatched", "<plist><array></dict></plist>"},
        {"value where a key belongs", "<plist><dict><string>x</string><string>y</string></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"empty plist", "<plist/>"},
        {"nested past the value limit", nested(66)},
        {"nested past the parser's limit", nested(5000)},
    };
    for (const auto& c : cases) {
        PlistValue v;
        // A type is set beforehand so that None afterwards proves a reset and not merely an
        // untouched value.
        v.type = PlistValue::Type::Dict;
        std::string error;
        EXPECT_FALSE(parsePlist(c.xml, v, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(v.type, PlistValue::Type::None) << c.what;
    }
    // The accepted side of the limit: 64 levels pass here, 66 fail above.
    PlistValue v;
    EXPECT_TRUE(parsePlist(nested(64), v));
}

}  // namespace
