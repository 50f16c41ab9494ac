/*
 * Checks how rows, columns and pivot boxes measure themselves and place their children, by
 * building small trees and calling layout() directly, with no screen or frame. The child helper
 * anchors its nodes at the centre, so their expected positions are centres, with y counted
 * upwards. Sizes given with setSize and margins are stored as parameters on a node, and the
 * container reads them when it lays out; a length of -1 there means the parent's length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/base/Director.h"
#include "ui/SmLinear.h"
#include "ui/SmScale9Sprite.h"

using engine::Size;
using engine::Vec2;

namespace {
// Filled by position in the tables: width, height, then left, top, right and bottom margin,
// visibility and size parameter.
struct Child {
    float w, h;
    int ml = 0, mt = 0, mr = 0, mb = 0;
    bool visible = true;
    int sizeW = 0;  // a size parameter width when not 0
};
// centres needs one entry for each child, hidden ones too; a negative x marks a child that must
// stay unplaced.
struct Case {
    const char* what;
    int orientation;
    Vec2 align;
    int pad;
    std::vector<Child> children;
    Size expected;
    std::vector<Vec2> centres;
};

SmNode* child(const Child& c) {
    SmNode* n = SmNode::create(Size(c.w, c.h));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setVisible(c.visible);
    // Parameters are set only when asked for, so a plain child is laid out by its content size
    // alone.
    if (c.ml || c.mt || c.mr || c.mb) n->setMargin(c.ml, c.mt, c.mr, c.mb);
    if (c.sizeW) n->setSize(Size(c.sizeW, c.h));
    return n;
}
}  // namespace

TEST(Layout, RowsAndColumnsPlaceChildrenByPaddingAndMarginsAndSkipHiddenOnes) {
    const Case cases[] = {
        {"row with padding", 0, {0.5f, 0.5f}, 5, {{40, 20}, {60, 30}}, {110, 40}, {{25, 20}, {75, 20}}},
        {"margins widen and shift", 0, {0.5f, 0.5f}, 0, {{40, 20, 10, 0, 6, 0}, {60, 30}}, {116, 30},
         {{30, 15}, {86, 15}}},
        {"invisible takes no room", 0, {0.5f, 0.5f}, 0, {{40, 20}, {500, 500, 0, 0, 0, 0, false}, {60, 30}}, {100, 30},
         {{20, 15}, {-1, -1}, {70, 15}}},
        {"column top down", 1, {0.5f, 0.5f}, 0, {{40, 20}, {60, 30}}, {60, 50}, {{30, 40}, {30, 15}}},
    };
    // With a padding of 5 the row is 5 + 40 + 60 + 5 = 110 wide and the second child is centred at
    // 45 + 30 = 75. Margins of 10 and 6 put the second child's left edge at 56 and its centre at
    // 86. In the column, 50 high, the first child is on top, centred at 50 - 10 = 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RefPtr<SmLinear> row(SmLinear::create());
        row->setOrientation(c.orientation);
        row->setContentAlign(c.align);
        if (c.pad) row->setPadding(c.pad);
        std::vector<SmNode*> nodes;
        for (const Child& ch : c.children) {
            nodes.push_back(child(ch));
            row->addChild(nodes.back());
        }
        Size s = row->layout();
        EXPECT_EQ(s, c.expected);
        EXPECT_EQ(row->getContentSize(), c.expected);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (c.centres[i].x < 0) {
                EXPECT_EQ(nodes[i]->getPosition(), Vec2(0, 0));  // not placed
                continue;
            }
            EXPECT_EQ(nodes[i]->getPosition(), c.centres[i]) << i;
        }
    }
}

TEST(Layout, AFixedSizeRowAlignsItsChildToEitherEdgeInsideThePadding) {
    // The child is 40 wide, so its centre is at 10 + 20 = 30 on the left and 300 - 10 - 20 = 270
    // on the right.
    for (float ax : {0.f, 1.f}) {
        engine::RefPtr<SmLinear> row(SmLinear::create());
        row->setSize(Size(300, 50));
        row->setPadding(10);
        row->setContentAlign(Vec2(ax, 0.f));
        SmNode* a = child({40, 20});
        row->addChild(a);
        EXPECT_EQ(row->layout(), Size(300, 50));
        // Left edge at the left padding, or right edge at the right padding; bottom at the padding.
        EXPECT_EQ(a->getPosition(), ax == 0 ? Vec2(30, 20) : Vec2(270, 20));
    }
}

TEST(Layout, ParentLengthsStayInsideTheirMargins) {
    engine::RefPtr<SmLinear> column(SmLinear::create());
    column->setOrientation(1);
    column->setSize(Size(300, 200));
    // The width of -1 resolves to 300 - 20 - 20 = 260, which puts the centre at 20 + 130 = 150.
    SmNode* bar = child({10, 20, 20, 0, 20, 0, true, -1});
    column->addChild(bar);
    column->layout();
    EXPECT_EQ(bar->getContentSize().width, 260);
    EXPECT_EQ(bar->getPosition().x, 150);

    // A nested row that takes the parent's width measures as nothing on its own.
    engine::RefPtr<SmLinear> outer(SmLinear::create());
    outer->setOrientation(1);
    SmLinear* inner = SmLinear::create();
    inner->setSize(Size(-1, -2));
    inner->addChild(child({30, 10}));
    outer->addChild(inner);
    outer->addChild(child({120, 10}));
    // Only the child of 120 decides the column's width; if the nested row counted with a width of
    // its own, the two would depend on each other.
    Size s = outer->layout();
    EXPECT_EQ(s, Size(120, 20));
    EXPECT_EQ(inner->getContentSize().width, 120);  // stretched by the column
    EXPECT_GE(inner->getContentSize().height, 0);

    engine::RefPtr<SmLinear> alone(SmLinear::create());
    alone->setSize(Size(-1, -1));
    EXPECT_EQ(alone->layout(), Size(0, 0));  // no parent: never negative
}

TEST(Layout, APivotPlacesAChildInItsBoxAndAParamOfTheWrongClassReadsAsAbsent) {
    engine::RefPtr<SmRelative> box(SmRelative::create());
    box->setSize(Size(200, 100));
    box->setPadding(10);
    SmNode* n = SmNode::create(Size(20, 20));
    auto* pivot = new PivotParam();
    pivot->x = 1;
    pivot->y = 0.5;
    n->addParam(Param::Pivot, pivot);
    // The node holds its own reference by now, so the one from new is given up.
    pivot->release();
    n->setMargin(5);
    box->addChild(n);
    EXPECT_EQ(box->layout(), Size(200, 100));
    // The pivot is taken within what padding and margin leave: x = 1 is the right end, 200 - 10 -
    // 5 = 185, and y = 0.5 the middle of 15 to 85.
    EXPECT_EQ(n->getPosition(), Vec2(185, 50));

    // A parameter of the wrong class reads as absent and is replaced by the setters.
    auto* wrong = new PaddingParam();
    n->addParam(Param::Margin, wrong);
    wrong->release();
    EXPECT_EQ(n->getParam<MarginParam>(Param::Margin, false), nullptr);
    // The setter puts a MarginParam in place of the wrong one; the length is cut to a whole
    // number, not rounded, so 3.9 reads back as 3.
    n->setMarginLeft(3.9f);
    EXPECT_EQ(n->getParam<MarginParam>(Param::Margin, false)->left, 3);
}

TEST(Layout, ABackgroundIsNotAnItemOfItsRow) {
    engine::RefPtr<SmLinear> row(SmLinear::create());
    row->addChild(child({40, 20}));
    row->addChild(child({60, 30}));
    SmScale9Sprite* back = SmScale9Sprite::create("", Size(5, 5));
    row->setBackground(back);
    // Counted as an item, the background would make the row 105 wide in the first pass and 200 in
    // the second.
    for (int pass = 0; pass < 2; ++pass) {  // the second pass measures the background at its new size
        row->requestLayout();
        EXPECT_EQ(row->layout(), Size(100, 30)) << pass;
        EXPECT_EQ(back->getContentSize(), Size(100, 30));
        EXPECT_EQ(back->getPosition(), Vec2(0, 0));
    }
    // Removed some other way than setBackground: the row forgets it.
    row->removeAllChildren();
    row->requestLayout();
    EXPECT_EQ(row->layout(), Size(0, 0));
    // The pointer must be cleared together with the child, or the next layout would size a node
    // the row no longer holds.
    EXPECT_EQ(row->background, nullptr);
}
