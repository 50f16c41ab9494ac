/*
 * Checks grids that keep nodes only for the rows near the view and fill them from an adapter, from
 * a list of records or from nodes handed in beforehand. Cells is the adapter of the plain grid:
 * getItem takes or makes a node and names it by its index, and onUpdateItem and the tests read
 * that name back to see which item a node stands for. A test changes the offset, the data or the
 * state, or sends touches, then runs frames where the change is only applied at the next layout.
 * What is shown, what waits in the pool and how many children the content has are then compared
 * with numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/Obj.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmAutoGridView.h"
#include "ui/SmGridAdapter.h"
#include "ui/SmGridContainer.h"
#include "ui/SmGridView.h"

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {

// Items named by their index; counts the nodes it makes and what it is told.
struct Cells : SmGridAdapter {
    int count = 0;
    float itemSize = 100, rowSize = 50;
    std::vector<float> rowSizes;  // per group when set
    bool alwaysNew = false;       // ignores the offered node
    // Nodes made by getItem, then the update calls split by the createdNow flag, so a test can
    // tell recycling from creation.
    int created = 0, updatedNew = 0, updatedKept = 0;

    // The offered node may be null; it is also passed over when alwaysNew is set, which plays an
    // adapter that never recycles.
    Node* getItem(int index, Node* reuse) override {
        Node* n = reuse && !alwaysNew ? reuse : nullptr;
        if (!n) {
            n = Node::create();
            ++created;
        }
        // A reused node still carries the name of its former item, so it is renamed each time;
        // otherwise the check in onUpdateItem would fail.
        n->setName(std::to_string(index));
        return n;
    }
    int getItemCount() override { return count; }
    float getItemSize() override { return itemSize; }
    float getGroupSize() override { return rowSize; }
    // The index is not checked: when rowSizes is set it needs an entry for each group, as with
    // three sizes for nine items at three a row.
    float getGroupSize(int g) override { return rowSizes.empty() ? rowSize : rowSizes[size_t(g)]; }
    void onUpdateItem(Node* n, int index, bool createdNow) override {
        ++(createdNow ? updatedNew : updatedKept);
        EXPECT_EQ(n->getName(), std::to_string(index));
    }
};

// A widget made from a record.
class Line : public Node {
public:
    bool init(const Size& s) {
        setContentSize(s);
        return true;
    }
    // Copies the record's string into the node, so a test can tell which record a recycled line
    // was last filled from.
    void format(Obj* record, int index) {
        text = record->getString();
        setName(std::to_string(index));
    }
    std::string text;
};

// The reference from new goes to the autorelease pool, so whoever wants to keep the record must
// take a reference of its own.
Obj* text(const std::string& s) {
    auto* o = new Obj(s);
    o->autorelease();
    return o;
}

}  // namespace

TEST(GridLayout, ItemsFillRowsWhoseCellsAndLengthFollowTheSizes) {
    // One grid set-up and the geometry expected from it: pitch is the distance between the centres
    // of neighbouring cells, crossStart where the first pitch begins, length the size along the
    // scroll direction.
    struct Row {
        const char* what;
        float cross;
        int count;
        float item, itemPad, groupPad;
        bool fillSpace;
        std::vector<float> rows;  // empty: 50 each, same size
        int perGroup, groups;
        float cell, pitch, crossStart, length;
    };
    // Six items of 190 take 1140 of 1300; the 160 left is shared by seven gaps, about 22.86 each,
    // counting the one before the first item and the one after the last.
    const float gap = (1300 - 6 * 190) / 7.0f;
    // Worked through: packed items have a pitch of 190 + 25 = 215, and six of them leave 10, so
    // they start at 5. An item of 400 in 300 shrinks to 300 - 2 * 25 = 250. Ten items at three a
    // row need four rows, 4 * 50 + 3 * 10 = 230 long. Rows of 10, 20 and 30 with two pads of 5
    // make 70.
    const Row rows[] = {
        {"six equal gaps", 1300, 12, 190, 25, 0, true, {}, 6, 2, 190, 190 + gap, 0 /* gaps checked */, 100},
        {"packed without fill", 1300, 12, 190, 25, 0, false, {}, 6, 2, 190, 215, (1300 - 6 * 215) / 2.0f, 100},
        {"too wide is shrunk", 300, 3, 400, 25, 10, true, {}, 1, 3, 250, 250 + 25, 12.5f, 170},
        {"ten by three", 300, 10, 100, 0, 10, false, {}, 3, 4, 100, 100, 0, 230},
        {"zero size", 300, 4, 0, 0, 0, true, {}, 1, 4, 0, 150, 75, 200},
        {"rows of their own size", 300, 9, 100, 0, 5, false, {10, 20, 30}, 3, 3, 100, 100, 0, 70},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Cells cells;
        cells.count = r.count;
        cells.itemSize = r.item;
        cells.rowSizes = r.rows;
        // The grid is declared after its adapter and so is released before it at the end of each
        // pass.
        RefPtr<SmGridView> grid(SmGridView::create(&cells, Size(r.cross, 400)));
        grid->setItemPad(r.itemPad, r.groupPad);
        grid->setFillSpace(r.fillSpace);
        grid->setGroupSameSize(r.rows.empty());
        float length = grid->calculateSize();
        EXPECT_EQ(grid->getPerGroup(), r.perGroup);
        EXPECT_EQ(grid->getGroupCount(), r.groups);
        EXPECT_NEAR(grid->getCell(), r.cell, 1e-3f);
        EXPECT_NEAR(grid->getPitch(), r.pitch, 1e-3f);
        EXPECT_NEAR(length, r.length, 1e-3f);
        // The centre of the first cell is half a pitch after crossStart, and its left edge half a
        // cell before that: 11.43 + 106.43 - 95 = 22.86.
        if (r.fillSpace && r.perGroup > 1) {
            // The gap before the first item equals the gap between items.
            float firstLeft = grid->getCrossStart() + grid->getPitch() / 2 - r.cell / 2;
            EXPECT_NEAR(firstLeft, gap, 1e-3f);
        } else {
            EXPECT_NEAR(grid->getCrossStart(), r.crossStart, 1e-3f);
        }
    }
}

// A vertical grid of 400 x 300 on the screen: two items of 180 a row, rows 50 high.
struct GridTest : UiTest {
    Cells cells;
    SmGridView* grid = nullptr;
    // The base set-up comes first because the screen is used below. The frame at the end runs the
    // first layout, so each test starts with rows already shown.
    void SetUp() override {
        UiTest::SetUp();
        cells.count = 200;
        cells.itemSize = 180;
        grid = SmGridView::create(&cells, Size(400, 300));
        // With the anchor at its bottom left corner the grid covers 100 to 500 across and 100 to
        // 400 up, which the touch points below rely on.
        grid->setAnchorPoint(Vec2());
        grid->setPosition(100, 100);
        screen->addChild(grid);
        frames(1);
    }
    std::set<std::string> shownNames() const {
        std::set<std::string> names;
        for (auto& n : grid->getContents()) names.insert(n->getName());
        return names;
    }
};

TEST_F(GridTest, OnlyTheWindowHasNodesAndScrolledOutRowsAreReused) {
    EXPECT_EQ(grid->getPerGroup(), 2);
    EXPECT_FLOAT_EQ(grid->getMaxOffset(), 100 * 50 - 300);
    // Both bounds are rows, not items, and both lie just outside the window: -1 and 6 mean rows 0
    // to 5, so twelve nodes.
    EXPECT_EQ(grid->getItemFrom(), -1);
    EXPECT_EQ(grid->getItemTo(), 6);
    EXPECT_EQ(grid->getContents().size(), 12u);
    // Item 3: row 1, second cell; rows run from the content's top down.
    Node* third = nullptr;
    for (auto& n : grid->getContents())
        if (n->getName() == "3") third = n.get();
    ASSERT_TRUE(third);
    // Two items of 180 leave 40 for three gaps, so the pitch is 193.33 and item 3 is centred at
    // 6.67 + 290 = 296.67. The content is 100 * 50 = 5000 high, and the middle of row 1 is 75
    // below its top.
    float pitch = 180 + (400 - 360) / 3.0f;
    EXPECT_NEAR(third->getPositionX(), (400 - 2 * pitch) / 2 + 1.5f * pitch, 1e-3f);
    EXPECT_NEAR(third->getPositionY(), 5000 - 75, 1e-3f);

    // Steps of 17 stop mostly inside a row of 50, where seven rows are partly visible instead of
    // six: at most 14 nodes.
    for (float offset = 0; offset <= 4700; offset += 17) {
        grid->setOffset(offset, false);
        ASSERT_LE(grid->getContents().size(), 14u);
        ASSERT_EQ(grid->getItemFrom(), int(std::floor(offset / 50)) - 1) << offset;
    }
    grid->setOffset(4700, false);
    EXPECT_EQ(grid->getItemTo(), 100);
    EXPECT_TRUE(shownNames().count("199"));
    EXPECT_LE(cells.created, 14);
    EXPECT_LE(grid->getContent()->getChildrenCount(), 16u);  // shown plus the few pooled
    EXPECT_GT(cells.updatedKept, 0);
}

TEST_F(GridTest, DraggingScrollsWithoutOverScrollWhenNotAllowed) {
    grid->setCanOut(false);
    // The finger first goes down from 300 to 220, which would pull the content past its beginning;
    // the offset has to stay at 0.
    input()->touchBegan(0, Vec2(300, 300));
    for (int i = 1; i <= 4; ++i) {
        frames(1);
        input()->touchMoved(0, Vec2(300, 300 - 20 * i));
    }
    EXPECT_FLOAT_EQ(grid->getCurrentOffset(), 0);
    EXPECT_EQ(grid->getContent()->getPosition(), Vec2(0, 300));
    for (int i = 1; i <= 6; ++i) {
        frames(1);
        input()->touchMoved(0, Vec2(300, 220 + 40 * i));
    }
    input()->touchEnded(0, Vec2(300, 460));
    // The offset follows the distance from the touch's start, 460 - 300, not the 240 travelled
    // since the finger turned round at 220.
    EXPECT_FLOAT_EQ(grid->getCurrentOffset(), 160);  // the finger is 160 above where it went down
    // After the release the grid coasts on, so the offset is only known to be past 160.
    frames(120);
    EXPECT_GT(grid->getCurrentOffset(), 160);
    // The first shown row is the one after getItemFrom(), and with two items a row its first item
    // is twice that number.
    EXPECT_TRUE(shownNames().count(std::to_string(2 * (grid->getItemFrom() + 1))));

    grid->scrollToEnd(true);
    frames(1);
    EXPECT_LT(grid->getCurrentOffset(), 4700);
    frames(200);
    EXPECT_FLOAT_EQ(grid->getCurrentOffset(), 4700);
    grid->scrollToBegin(false);
    EXPECT_FLOAT_EQ(grid->getCurrentOffset(), 0);
    EXPECT_TRUE(shownNames().count("0"));
}

TEST_F(GridTest, ReloadKeepsTheOffsetAndRebuildLeavesNothingBehind) {
    grid->setOffset(1000, false);
    // 150 items still make 75 rows, 3750 long, so an offset of 1000 stays within the new end of
    // 3450 and must survive the reload.
    cells.count = 150;
    grid->setState(SmScrollView::Reload);
    frames(1);
    EXPECT_FLOAT_EQ(grid->getCurrentOffset(), 1000);
    EXPECT_EQ(grid->getItemFrom(), 19);
    EXPECT_TRUE(shownNames().count("40"));
    int before = cells.created;
    EXPECT_EQ(grid->getContents().size(), 12u);
    grid->setOffset(1010, false);  // seven rows
    grid->setOffset(1000, false);  // six: two nodes pooled
    ASSERT_EQ(grid->getPool().size(), 2u);
    // Shrunk past the offset: clamped to the new end.
    cells.count = 20;
    // Twenty items are ten rows, 500 long. Unlike a reload, a rebuild also drops the pooled nodes
    // and makes new ones, which is why created must rise.
    grid->setState(SmScrollView::Rebuild);
    frames(1);
    EXPECT_FLOAT_EQ(grid->getCurrentOffset(), 500 - 300);
    EXPECT_TRUE(grid->getPool().empty());
    EXPECT_EQ(grid->getContent()->getChildrenCount(), grid->getContents().size());
    EXPECT_GT(cells.created, before);
}

TEST_F(GridTest, AnAdapterThatIgnoresTheOfferedNodeLeavesNoHiddenChildren) {
    cells.alwaysNew = true;
    // Each step brings in a new row while nodes are offered and refused; a refused node left under
    // the content would make its children outnumber the shown items.
    for (float offset = 0; offset <= 4700; offset += 50) grid->setOffset(offset, false);
    EXPECT_TRUE(grid->getPool().empty());
    EXPECT_EQ(grid->getContent()->getChildrenCount(), grid->getContents().size());
}

TEST_F(UiTest, ShortListsCentreWhenAsked) {
    struct Row {
        const char* what;
        int count;
        bool centerGroup, centerItem;
        float firstX, firstY;  // in the content; the view is 400 x 300
    };
    // Items of 100 packed in 400: four a row, pitch 100 from x = 0; rows of 50 after a
    // padding of 10.
    const Row rows[] = {
        {"top after padding", 6, false, false, 50, 300 - 10 - 25},
        {"centred rows", 6, true, false, 50, 300 - (300 - 120) / 2.0f - 10 - 25},
        {"one row, items centred", 2, false, true, 150, 300 - 10 - 25},
    };
    // Six items make two rows, 100 long and 120 with both paddings, so centring moves them down by
    // 90. Two items of 100 in 400 are moved in by 100, which puts the first centre at 150.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Cells cells;
        cells.count = r.count;
        cells.itemSize = 100;
        RefPtr<SmGridView> grid(SmGridView::create(&cells, Size(400, 300)));
        grid->setFillSpace(false);
        grid->setPadding(10, 0, 10, 0);
        grid->setCenterGroup(r.centerGroup);
        grid->setCenterItem(r.centerItem);
        screen->addChild(grid.get());
        frames(1);
        Node* first = nullptr;
        for (auto& n : grid->getContents())
            if (n->getName() == "0") first = n.get();
        ASSERT_TRUE(first);
        // The content is as long as its rows; it sits at the view's top.
        float top = grid->getContent()->getContentSize().height;
        EXPECT_NEAR(first->getPositionX(), r.firstX, 1e-3f);
        // Turns a height within the content into one within the view, whatever length the content
        // has.
        EXPECT_NEAR(first->getPositionY() - top + 300, r.firstY, 1e-3f);
        // The adapter dies with this pass, so the screen must not go on holding a grid that points
        // to it.
        grid->removeFromParent();
    }
}

TEST_F(UiTest, RecordGridSurvivesDataShrinkingBeforeTheNextFrame) {
    auto* grid = SmAutoGridView<Line>::create(Size(400, 300), Size(400, 50));
    int made = 0;
    grid->setAfterCreate([&](Line*) { ++made; });
    for (int i = 0; i < 40; ++i) grid->data.emplace_back(text("row " + std::to_string(i)));
    grid->setAnchorPoint(Vec2());
    screen->addChild(grid);
    frames(1);
    EXPECT_EQ(made, 6);
    grid->setOffset(1500, false);
    // The owner drops most rows and a drag comes before the relayout.
    grid->data.resize(3);
    // The reload waits for the next frame, so during the drag the grid still stands at row 30
    // while only three records exist; reading by the old rows would run past the end of data.
    grid->setState(SmScrollView::Reload);
    input()->touchBegan(0, Vec2(200, 100));
    input()->touchMoved(0, Vec2(200, 180));
    input()->touchEnded(0, Vec2(200, 180));
    frames(60);
    ASSERT_EQ(grid->getContents().size(), 3u);
    // Three rows are 150 long, shorter than the view of 300, so the only offset left is 0.
    EXPECT_FLOAT_EQ(grid->getCurrentOffset(), 0);
    std::set<std::string> texts;
    for (auto& n : grid->getContents()) texts.insert(static_cast<Line*>(n.get())->text);
    EXPECT_EQ(texts, (std::set<std::string>{"row 0", "row 1", "row 2"}));
    EXPECT_EQ(made, 6);  // the pooled lines were re-filled
}

TEST_F(UiTest, ContainerShowsItsOwnNodesBackAndForth) {
    auto* grid = SmGridContainer::create(Size(400, 300), Size(400, 100));
    std::vector<Node*> nodes;
    for (int i = 0; i < 10; ++i) {
        nodes.push_back(Node::create());
        grid->add(nodes.back());
    }
    screen->addChild(grid);
    frames(1);
    for (int pass = 0; pass < 2; ++pass)
        for (float offset : {0.f, 350.f, 700.f, 200.f, 0.f}) {
            grid->setOffset(offset, false);
            for (auto& n : grid->getContents()) EXPECT_EQ(n->getParent(), grid->getContent());
        }
    grid->setOffset(0, false);
    ASSERT_EQ(grid->getContents().size(), 3u);
    std::set<Node*> shown;
    for (auto& n : grid->getContents()) shown.insert(n.get());
    // Compares the pointers themselves: the container has to show the very nodes it was given, not
    // others in their place.
    EXPECT_EQ(shown, (std::set<Node*>{nodes[0], nodes[1], nodes[2]}));
    EXPECT_EQ(grid->getContent()->getChildrenCount(), 3u);
    grid->clear();
    frames(1);
    EXPECT_TRUE(grid->getContents().empty());
    EXPECT_EQ(grid->getContent()->getChildrenCount(), 0u);
}
