// A label's text as the back end receives it: glyph quads on the shared atlas's pages, the
// outline rings under the glyphs, a text window clipped through the scissor, long texts split
// where 16-bit indices end; and no glyphs at all for a renderer that draws no pixels.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/base/Ref.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/text/GlyphAtlas.h"
#include "platform/engine/text/Label.h"

using namespace engine;

namespace {

void drawInto(RecordingRenderer& rec, Node* root) {
    rec.beginFrame();
    root->visit(rec, AffineTransform::IDENTITY, 0);
    rec.endFrame();
}

TEST(LabelGlyphs, QuadsSitOnAtlasPagesInsideTheBoxWithTheOutlineUnderneath) {
    RefPtr<Node> root(Node::create());
    auto* label = Label::createWithSystemFont("HI", "Arial", 20);
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->enableOutline(Color4B(255, 0, 0, 255), 1);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(30, 40);
    root->addChild(label);

    RecordingRenderer rec;
    drawInto(rec, root.get());
    ASSERT_EQ(rec.entries().size(), 1u);  // no pixels drawn: the text and its box only
    EXPECT_EQ(rec.entries()[0].command.what, "HI");
    EXPECT_TRUE(rec.entries()[0].command.vertices.empty());

    rec.setPixelsPerPoint(2);
    drawInto(rec, root.get());
    ASSERT_EQ(rec.entries().size(), 1u);  // two glyphs on one page
    const RecordedCommand& c = rec.entries()[0].command;
    EXPECT_EQ(c.kind, DrawCommand::Kind::Text);
    EXPECT_EQ(c.what, "HI");
    ASSERT_NE(c.texture, nullptr);
    EXPECT_EQ(c.texture->getPixelsWide(), GlyphAtlas::kPageSize);
    ASSERT_EQ(c.indices.size(), 2u * 9 * 6);  // eight rings and the glyph, two triangles each
    // The rings come first, in the outline's colour; the glyphs last, in the text's.
    EXPECT_EQ(c.vertices.front().color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(c.vertices.back().color, Color4B(0, 255, 0, 255));
    Rect box = c.bounds;
    EXPECT_EQ(box, Rect(30, 40, label->getContentSize().width, label->getContentSize().height));
    for (const Vertex& v : c.vertices) {
        EXPECT_TRUE(v.position.x >= box.getMinX() - 1 && v.position.x <= box.getMaxX() + 1) << v.position.x;
        EXPECT_TRUE(v.position.y >= box.getMinY() - 1 && v.position.y <= box.getMaxY() + 1) << v.position.y;
        EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
    }
}

TEST(LabelGlyphs, AWindowOfTheTextIsClippedAndALongTextSplitsBeforeIndicesOverflow) {
    RefPtr<Node> root(Node::create());
    auto* window = Label::createWithSystemFont("A marquee over a long text", "Arial", 20);
    window->setAnchorPoint(Vec2(0, 0));
    window->setTextVisibleRect(Rect(40, 0, 100, window->getContentSize().height));
    window->setTextOffsetX(10);
    root->addChild(window);
    // 2,000 glyphs with an outline are 72,000 vertices: more than one command can index.
    auto* longText = Label::createWithSystemFont(std::string(2000, 'x'), "Arial", 10);
    longText->enableOutline(Color4B(0, 0, 0, 255), 1);
    root->addChild(longText);

    RecordingRenderer rec;
    rec.setPixelsPerPoint(1);
    drawInto(rec, root.get());
    ASSERT_FALSE(rec.entries().empty());
    const auto& first = rec.entries()[0];
    ASSERT_EQ(first.command.node, window);
    EXPECT_TRUE(first.scissored);
    EXPECT_EQ(first.scissor, Rect(10, 0, 100, window->getContentSize().height));
    size_t quads = 0, commands = 0;
    for (const auto& e : rec.entries()) {
        if (e.command.node != longText) continue;
        ++commands;
        EXPECT_FALSE(e.scissored);  // the window's clip ends with its label
        EXPECT_LE(e.command.vertices.size(), 0x10000u);
        for (uint16_t i : e.command.indices) ASSERT_LT(i, e.command.vertices.size());
        quads += e.command.indices.size() / 6;
    }
    EXPECT_GE(commands, 2u);
    EXPECT_EQ(quads, 2000u * 9);  // none lost at the split
}

}  // namespace
