// The rich text label: mark-up to spans (colours, styles, pictures, breaks), wrapping by word and
// by character into the bounds, and the placed block's size. Fixed font metrics: a character is
// half the font size wide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/UiFixture.h"
#include "ui/SmLabel.h"
#include "ui/SmLabelHtml.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr float kSize = 20;  // 10 points a character

std::vector<std::string> lineTexts(SmLabelHtml* l) {
    std::vector<std::string> out;
    for (const auto& line : l->getAllItem()) {
        std::string text;
        for (engine::Node* n : line)
            if (auto* label = dynamic_cast<engine::Label*>(n)) text += label->getString();
            else text += "[img]";
        out.push_back(text);
    }
    return out;
}
}  // namespace

TEST_F(UiTest, RichTextRunsTakeTheirMarkupColoursAndStyles) {
    auto* l = SmLabelHtml::create("Hello <font color='#ff0000'>red</font>", "", kSize, "#00ff00", Size());
    ASSERT_EQ(l->getItemCount(), 1);
    const auto& line = l->getAllItem()[0];
    ASSERT_EQ(line.size(), 2u);
    auto* hello = static_cast<engine::Label*>(line[0]);
    auto* red = static_cast<engine::Label*>(line[1]);
    EXPECT_EQ(hello->getString(), "Hello ");
    EXPECT_EQ(hello->getTextColor().g, 255);
    EXPECT_EQ(hello->getTextColor().r, 0);
    EXPECT_EQ(red->getString(), "red");
    EXPECT_EQ(red->getTextColor().r, 255);
    EXPECT_EQ(red->getTextColor().g, 0);

    const struct {
        const char* markup;
        int flags;
        int r, g, b;
    } spans[] = {
        {"<font color='#f00'>x</font>", 0, 255, 255, 255},  // a short colour is white
        {"<b><i>x</i></b>", SpanElementText::BOLD | SpanElementText::ITALIC, 255, 255, 255},
        {"<u><del>x</del></u>", SpanElementText::UNDERLINE | SpanElementText::STRIKE, 255, 255, 255},
        {"<a href='u'>x</a>", SpanElementText::UNDERLINE | SpanElementText::LINK, 0, 0, 255},
    };
    for (const auto& c : spans) {
        auto* s = SmLabelHtml::create(c.markup, "", kSize, "#ffffff", Size());
        ASSERT_EQ(s->getElements().size(), 1u) << c.markup;
        auto* t = static_cast<SpanElementText*>(s->getElements()[0].get());
        EXPECT_EQ(t->flags, c.flags) << c.markup;
        EXPECT_EQ(int(t->colour.r), c.r) << c.markup;
        EXPECT_EQ(int(t->colour.g), c.g) << c.markup;
        EXPECT_EQ(int(t->colour.b), c.b) << c.markup;
    }

    // Sizes nest: big of a 20 font is 25; the span's own size is kept (the label's is drawn).
    auto* big = SmLabelHtml::create("<font size='20'><big>x</big></font>", "", kSize, "#ffffff", Size());
    EXPECT_FLOAT_EQ(static_cast<SpanElementText*>(big->getElements()[0].get())->fontSize, 25);

    // Mark-up that does not parse shows nothing; an image without a source is dropped.
    EXPECT_EQ(SmLabelHtml::create("a <b>b", "", kSize, "#ffffff", Size())->getElements().size(), 0u);
    EXPECT_EQ(SmLabelHtml::create("a<img/>", "", kSize, "#ffffff", Size())->getElements().size(), 1u);
}

TEST_F(UiTest, RichTextWrapsByWordOrCharacterAndSizesItsBlock) {
    const struct {
        const char* text;
        float width;
        SmLabelHtml::WrapMode mode;
        std::vector<std::string> lines;
    } cases[] = {
        // Breaks at the last space whose head fits; that space is dropped.
        {"abcd efgh ijkl", 100, SmLabelHtml::WRAP_WORD, {"abcd efgh", "ijkl"}},
        // One word wider than the bounds goes whole onto its own line.
        {"ab abcdefghijklmno", 100, SmLabelHtml::WRAP_WORD, {"ab", "abcdefghijklmno"}},
        {"ab<br/>cd", 1000, SmLabelHtml::WRAP_WORD, {"ab", "cd"}},
        {"abcdefghijkl", 50, SmLabelHtml::WRAP_CHAR, {"abcde", "fghij", "kl"}},
        // A run that follows text moves whole when its first word does not fit.
        {"abcdefgh<b>xyz</b>", 100, SmLabelHtml::WRAP_WORD, {"abcdefgh", "xyz"}},
        // UTF-8: characters are never cut.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 20, SmLabelHtml::WRAP_CHAR, {"\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"}},
    };
    for (const auto& c : cases) {
        auto* l = SmLabelHtml::create("", "", kSize, "#ffffff", Size(c.width, 0));
        l->setWrapMode(c.mode);
        l->setText(c.text);
        EXPECT_EQ(lineTexts(l), c.lines) << c.text;
    }

    // Broken UTF-8 (continuation bytes alone) drawn wider than the line, as a font with a
    // replacement glyph or an outline draws it, still lays out: whole, on its own line.
    const std::string stray = "\x80\x80\x80";
    const struct {
        SmLabelHtml::WrapMode mode;
        std::vector<std::string> lines;
    } broken[] = {{SmLabelHtml::WRAP_WORD, {"ab", stray}}, {SmLabelHtml::WRAP_CHAR, {"a", "b", stray}}};
    for (const auto& c : broken) {
        auto* l = SmLabelHtml::create("", "", kSize, "#ffffff", Size(10, 0));
        l->setTextCreator([](const std::string& text, const std::string& font, float size, const engine::Color3B&) {
            SmLabel* label = SmLabel::createSTF(text, font, size);
            label->enableOutline(engine::Color4B(0, 0, 0, 255), 20);
            return label;
        });
        l->setWrapMode(c.mode);
        l->setText("ab<b>" + stray + "</b>");
        EXPECT_EQ(lineTexts(l), c.lines) << c.mode;
    }

    // Cropped, without a bounds height: as wide as the widest line, as tall as the lines.
    auto* l = SmLabelHtml::create("abcd efgh ijkl", "", kSize, "#ffffff", Size(100, 0));
    l->setVerticalSpace(4);
    const auto& lines = l->getAllItem();
    ASSERT_EQ(lines.size(), 2u);
    const float lineHeight = lines[0][0]->getContentSize().height;
    EXPECT_FLOAT_EQ(l->getContentSize().width, 90);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 2 * lineHeight + 4);
    // Centred lines: the short second line starts half its missing width in; the first is on top.
    EXPECT_FLOAT_EQ(lines[1][0]->getPosition().x, (90 - 40) / 2.f);
    EXPECT_FLOAT_EQ(lines[0][0]->getPosition().y, lineHeight + 4);
    EXPECT_FLOAT_EQ(lines[1][0]->getPosition().y, 0);
}

TEST_F(UiTest, RichTextOfAnyLengthLaysOutWithAFewMeasuresALine) {
    // Characters measured, summed over every measure: the cost of a layout.
    struct Counting : engine::FixedAdvanceMetrics {
        size_t bytes = 0;
        float measureWidth(const std::string& text, const std::string& font, float size) override {
            bytes += text.size();
            return FixedAdvanceMetrics::measureWidth(text, font, size);
        }
    };
    auto counting = std::make_shared<Counting>();
    engine::FontMetrics::install(counting);
    // Breaks everywhere (no word characters), ten characters a line.
    const std::string text(2000, '-');
    const size_t lines = 200;
    for (auto mode : {SmLabelHtml::WRAP_WORD, SmLabelHtml::WRAP_CHAR}) {
        auto* l = SmLabelHtml::create("", "", kSize, "#ffffff", Size(100, 0));
        l->setWrapMode(mode);
        l->setText(text);
        counting->bytes = 0;
        EXPECT_EQ(l->getItemCount(), static_cast<int>(lines)) << mode;
        // A handful of measures of the rest of the text a line, not one for every break in it.
        EXPECT_LT(counting->bytes, 16 * text.size() * lines) << mode;
    }
}

TEST_F(UiTest, RichTextPicturesTakeTheirGivenWidthAndWrapLikeText) {
    const std::string star = picture("html-star.png", 40, 20);
    auto* l = SmLabelHtml::create("abcdefgh<img src='" + star + "' width='30'/>", "", kSize, "#ffffff", Size(100, 0));
    const auto& lines = l->getAllItem();
    ASSERT_EQ(lines.size(), 2u);  // 80 + 30 > 100: the picture starts the next line
    ASSERT_EQ(lines[1].size(), 1u);
    EXPECT_FLOAT_EQ(lines[1][0]->getScaleX(), 30.f / 40);
    EXPECT_FLOAT_EQ(lines[1][0]->getScaleY(), 30.f / 40);
    // A picture keeps its own colours inside a coloured run.
    auto* red = SmLabelHtml::create("<font color='#ff0000'>x<img src='" + star + "'/></font>", "", kSize, "#ffffff", Size());
    ASSERT_EQ(red->getAllItem().at(0).size(), 2u);
    const engine::Color3B c = red->getAllItem()[0][1]->getColor();
    EXPECT_EQ(int(c.r) * 65536 + c.g * 256 + c.b, 0xFFFFFF);
    // Wider than the bounds: whole, on its own line, with no blank line before it.
    auto* wide = SmLabelHtml::create("<img src='" + star + "'/>ab", "", kSize, "#ffffff", Size(30, 0));
    ASSERT_GE(wide->getAllItem().size(), 2u);
    ASSERT_EQ(wide->getAllItem()[0].size(), 1u);
    EXPECT_FLOAT_EQ(wide->getAllItem()[0][0]->getContentSize().width * wide->getAllItem()[0][0]->getScaleX(), 40);
    // A name that matches nothing is skipped.
    EXPECT_EQ(SmLabelHtml::create("<img src='nothing.png'/>", "", kSize, "#ffffff", Size())->getItemCount(), 1);
    EXPECT_TRUE(SmLabelHtml::create("<img src='nothing.png'/>", "", kSize, "#ffffff", Size())->getAllItem()[0].empty());
}
