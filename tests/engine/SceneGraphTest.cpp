/*
 * Builds small node trees and checks their child order, transforms, cascaded colours, measured
 * sizes and drawing. Drawing needs no screen: a RecordingRenderer collects the draw commands, and
 * the tests read them back from its entries. Some tests call beginFrame and visit the tree
 * themselves with an identity transform, so that node positions are world positions. Others run a
 * scene on the shared director, step it with mainLoop and reset it at the end. Tests that load a
 * sprite sheet or a bitmap font first write the file to the writable path.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/Director.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/text/Label.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scale9Sprite.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"
#include "tests/support/Pictures.h"

using namespace engine;

namespace {

// Records every child event it sees.
class Recorder : public Node {
public:
    // One "event:name" entry per child event, in the order the events arrive.
    std::vector<std::string> log;

protected:
    // The name is read at the moment of the event, so a child must be named before it is added.
    // Whatever is neither Added nor Removing is logged as a reorder.
    void onChildEvent(ChildEvent e, Node* child) override {
        const char* what = e == ChildEvent::Added ? "add" : e == ChildEvent::Removing ? "remove" : "reorder";
        log.push_back(std::string(what) + ":" + child->getName());
    }
};

Node* named(const std::string& n) {
    Node* node = Node::create();
    node->setName(n);
    return node;
}


}  // namespace

TEST(SceneGraph, ChildrenSortByZThenArrivalAndEveryChangePassesTheHook) {
    // Made with new, so the test owns a reference and gives it back with release at the end. The
    // children come from create() and are not released here.
    auto* parent = new Recorder();
    Node *a = named("a"), *b = named("b"), *c = named("c");
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1, "c");
    parent->sortAllChildren();
    ASSERT_EQ(parent->getChildren(), (std::vector<Node*>{b, a, c}));
    // All three children now have z 1. Going by the first arrival would give a, b, c, but the
    // change counts as a new arrival and b moves behind c.
    b->setLocalZOrder(1);  // through the parent: arrives last among equals
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{a, c, b}));
    a->removeFromParent();
    parent->removeChildByName("c");
    // Only b is still there, which makes "remove:b" the last entry. With this call, three
    // different ways of removing a child have gone through the hook.
    parent->removeAllChildren();
    EXPECT_EQ(parent->log, (std::vector<std::string>{"add:a", "add:b", "add:c", "reorder:b", "remove:a", "remove:c",
                                                     "remove:b"}));
    parent->release();
}

TEST(SceneGraph, AddingAChildOfAnotherParentMovesIt) {
    auto* a = new Node();
    auto* b = new Node();
    auto* c = new Node();
    a->addChild(c);
    // There is no removeFromParent before this call: addChild itself has to detach c from a, or
    // two parents would list the same child.
    b->addChild(c);
    EXPECT_EQ(c->getParent(), b);
    EXPECT_EQ(a->getChildrenCount(), 0u);
    EXPECT_EQ(c->getReferenceCount(), 2u);  // ours and the new parent's
    a->release();
    // Releasing b destroys it, as the test held its only reference, and its hold on c goes with
    // it. The count of 1 left is the reference from new.
    b->release();
    EXPECT_EQ(c->getReferenceCount(), 1u);
    c->release();
}

TEST(SceneGraph, TransformsConvertBetweenSpaces) {
    auto* root = Node::create();
    root->retain();
    auto* child = Node::create();
    child->setContentSize(Size(100, 50));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(200, 100);
    child->setScale(2);
    root->addChild(child);
    root->setPosition(10, 0);
    // Scaled by 2 the child measures 200 x 100 around its anchor at (200, 100), so its lower left
    // corner is at (100, 50) in the root. The root's offset of 10 makes that (110, 50) in the
    // world.
    Vec2 world = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_FLOAT_EQ(world.x, 10 + 200 - 100);
    EXPECT_FLOAT_EQ(world.y, 100 - 50);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    // The box is in the parent's space, so the root's offset of 10 is not part of it and x is 100,
    // not 110.
    Rect box = child->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 100);
    EXPECT_FLOAT_EQ(box.size.width, 200);
    child->setScale(1);
    child->setRotation(90);  // clockwise: the local x axis points down
    // The point (100, 25) lies 50 to the right of the centre (50, 25). Turned clockwise it lies 50
    // below the centre instead, which is (200, 50) in the root and (210, 50) in the world.
    Vec2 p = child->convertToWorldSpace(Vec2(100, 25));
    EXPECT_NEAR(p.x, 10 + 200, 1e-3);
    EXPECT_NEAR(p.y, 100 - 50, 1e-3);
    root->release();
}

TEST(SceneGraph, ColourAndOpacityCascadeOnlyWhenEnabled) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    parent->setColor(Color3B(100, 200, 255));
    parent->setOpacity(128);
    // The parent's colour and opacity were set while cascading was off, so the child still shows
    // its own white. Switching it on below must reach children that are already attached.
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 200, 255));
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // The two opacities multiply: 128 * 128 / 255 is 64.25, cut to 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // A child that arrives after cascading was enabled must pick up the parent's colour on being
    // added, without a new setColor call.
    auto* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(100, 200, 255));
}

TEST(SceneGraph, RecordingRendererSeesDrawOrderAndScissors) {
    auto* d = Director::getInstance();
    RecordingRenderer rec;
    // The director draws into this local object, so it has to stay alive for as long as the test
    // steps frames.
    d->setRenderer(&rec);
    auto* scene = Scene::create();
    auto* clip = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    clip->setPosition(50, 50);
    // In world points the outer clip covers 50 to 150 on both axes. This one sits at the outer
    // clip's origin and covers 100 to 200, so the two share 100 to 150, a square of 50.
    auto* inner = ClippingRectangleNode::create(Rect(50, 50, 100, 100));
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 128), 400, 400);
    auto* back = LayerColor::create(Color4B(0, 0, 255, 255), 10, 10);
    scene->addChild(clip);
    clip->addChild(inner);
    inner->addChild(layer);
    // Drawn first because of its z of -1, although it is added after the clip. It is not inside
    // the clip, so its entry must carry no scissor.
    scene->addChild(back, -1);
    auto* hidden = LayerColor::create(Color4B(0, 0, 0, 255), 5, 5);
    hidden->setVisible(false);
    scene->addChild(hidden);
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    // The two visible layers give one entry each. Neither the clipping nodes nor the hidden layer
    // add any.
    ASSERT_EQ(rec.entries().size(), 2u);
    EXPECT_EQ(rec.entries()[0].command.color, Color4B(0, 0, 255, 255));
    EXPECT_FALSE(rec.entries()[0].scissored);
    const auto& e = rec.entries()[1];
    ASSERT_TRUE(e.scissored);
    EXPECT_EQ(e.scissor, Rect(100, 100, 50, 50));  // the two clips intersected, in world points
    EXPECT_EQ(e.command.color, Color4B(255, 0, 0, 128));
    d->reset();
}

TEST(SceneGraph, MissingPicturesGiveEmptySpritesThatDrawNothing) {
    RecordingRenderer rec;
    auto* root = Node::create();
    // A picture that cannot be found still gives a usable node, not null, so callers can add it to
    // a tree and set it up as usual.
    auto* a = Sprite::create("no/such.png");
    auto* b = Sprite::createWithSpriteFrameName("nothing.png");
    auto* c = Scale9Sprite::create("nope.png");
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    for (Sprite* s : {a, b}) {
        EXPECT_TRUE(s->isEmpty());
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
    }
    EXPECT_TRUE(c->isEmpty());
    rec.beginFrame();
    root->visit(rec, AffineTransform::IDENTITY, 0);
    EXPECT_TRUE(rec.entries().empty());
}

TEST(SceneGraph, SpriteSheetFramesAndTexturesLoadFromFiles) {
    std::string png = writePicture("sheet.png", 64, 32);
    std::string plist = FileUtils::getInstance()->getWritablePath() + "sheet.plist";
    // The frame string holds the position, then the size: b.png starts at (32, 8) and is 16 x 24.
    // The sheet names its texture without a directory, and the addImage check below shows that
    // this leads to the picture just written.
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>a.png</key><dict><key>frame</key><string>{{0,0},{32,32}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
  <key>b.png</key><dict><key>frame</key><string>{{32,8},{16,24}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{16,24}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";
    FileUtils::getInstance()->writeStringToFile(xml, plist);
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    SpriteFrame* b = cache->getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getRect(), Rect(32, 8, 16, 24));
    // This is the width of the whole sheet, not the 16 of the frame. A frame refers to a region of
    // a shared texture and does not cut out a copy.
    EXPECT_EQ(b->getTexture()->getPixelsWide(), 64);
    auto* s = Sprite::createWithSpriteFrameName("b.png");
    EXPECT_EQ(s->getContentSize(), Size(16, 24));
    // Compares pointers: loading the picture by its path must return the texture the sheet already
    // uses, not a second one.
    EXPECT_EQ(TextureCache::getInstance()->addImage(png), b->getTexture());
    EXPECT_EQ(b->getTexture()->pixel(0, 0).a, 255);

    // Broken sheets are refused with a warning, not a crash.
    FileUtils::getInstance()->writeStringToFile("<plist><dict><key>frames</key><dict>", plist + ".bad");
    EXPECT_FALSE(cache->addSpriteFramesWithFile(plist + ".bad"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("missing.plist"));
}

TEST(SceneGraph, LabelsMeasureThroughTheFontMetricsAndWrap) {
    // The default provider advances half the font size per code point.
    auto* l = Label::createWithSystemFont("abcd", "Any", 20);
    // Four characters at half of 20 make 40. The line height of 24 is 1.2 times the font size.
    EXPECT_EQ(l->getContentSize(), Size(40, 24));
    l->enableOutline(Color4B(0, 0, 0, 180), 2);
    // An outline of 2 adds 2 on each side, so width and height both grow by 4.
    EXPECT_EQ(l->getContentSize(), Size(44, 28));
    auto* w = Label::createWithSystemFont("aa bb cc", "Any", 10);
    // At size 10 a character is 5 wide. "aa" takes 10 and fits into 12, while "aa bb" would take
    // 25, so every word gets a line of its own. Three lines of 12 make the height of 36.
    w->setMaxLineWidth(12);
    EXPECT_EQ(w->getLines(), (std::vector<std::string>{"aa", "bb", "cc"}));
    EXPECT_EQ(w->getContentSize().height, 36);
    auto* e = Label::createWithSystemFont("", "Any", 10);
    // Empty text has no line at all, so the height is 0 and not that of one blank line.
    EXPECT_EQ(e->getContentSize(), Size(0, 0));
}

TEST(SceneGraph, BitmapFontLabelsUseTheFntAdvances) {
    std::string fnt = FileUtils::getInstance()->getWritablePath() + "digits.fnt";
    FileUtils::getInstance()->writeStringToFile(
        "info face=\"d\" size=32\ncommon lineHeight=40 base=30\npage id=0 file=\"digits.png\"\n"
        "char id=49 x=0 y=0 width=10 height=30 xoffset=0 yoffset=0 xadvance=12\n"
        "char id=50 x=0 y=0 width=10 height=30 xoffset=0 yoffset=0 xadvance=20\n"
        "kerning first=49 second=50 amount=-2\n",
        fnt);
    auto* l = Label::createWithBMFont(fnt, "1212");
    EXPECT_EQ(l->getKind(), Label::Kind::BMFont);
    // The file gives kerning for a 1 followed by a 2 only. That pair occurs twice in "1212", which
    // takes 4 off the advances; the 2 followed by a 1 in the middle is not adjusted.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 12 + 20 + 12 + 20 - 4);
    // The height comes from the font's lineHeight of 40, not from the 30 of the glyphs.
    EXPECT_FLOAT_EQ(l->getContentSize().height, 40);
}

TEST(SceneGraph, SceneSwitchesRunEnterAndExitInOrder) {
    auto* d = Director::getInstance();
    // Logs after the base class has handled an enter and before it handles an exit. The callbacks
    // write through the log pointer without a check, so it must be set before the scene runs.
    struct Probe : Node {
        std::vector<std::string>* log;
        std::string n;
        void onEnter() override { Node::onEnter(); log->push_back(n + " enter"); }
        void onEnterTransitionDidFinish() override { Node::onEnterTransitionDidFinish(); log->push_back(n + " ready"); }
        void onExit() override { log->push_back(n + " exit"); Node::onExit(); }
    };
    std::vector<std::string> log;
    auto* a = new Probe();
    a->log = &log;
    a->n = "a";
    // Hands over the reference from new, so the test has nothing to release and the director's own
    // hold decides how long the scene lives.
    a->autorelease();
    auto* b = new Probe();
    b->log = &log;
    b->n = "b";
    b->autorelease();
    d->runWithScene(a);
    EXPECT_EQ(d->getRunningScene(), a);
    d->replaceScene(b);
    EXPECT_EQ(d->getRunningScene(), a);  // takes effect in the next frame
    d->mainLoop(0.016f);
    EXPECT_EQ(d->getRunningScene(), b);
    // The old scene exits before the new one enters. "ready" follows "enter" for both scenes, even
    // though no transition is used.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a ready", "a exit", "b enter", "b ready"}));
    d->reset();
}

TEST(SceneGraph, NineSlicesKeepTheirCornersAndStretchTheMiddle) {
    std::string png = writePicture("nine.png", 30, 30);
    RecordingRenderer rec;
    // No insets are given, so the 30 x 30 picture is cut into thirds of 10.
    auto* s = Scale9Sprite::create(png);
    s->setAnchorPoint(Vec2(0, 0));
    // With corners of 10, the middle column is left with 80 and the middle row with 40.
    s->setContentSize(Size(100, 60));
    rec.beginFrame();
    s->visit(rec, AffineTransform::IDENTITY, 0);
    ASSERT_EQ(rec.entries().size(), 1u);
    const auto& v = rec.entries()[0].command.vertices;
    // Each quad has four vertices of its own, so quad i starts at 4 * i. Vertex 0 is its lower
    // left corner and vertex 2 the upper right one.
    ASSERT_EQ(v.size(), 36u);  // nine quads
    EXPECT_EQ(v[0].position, Vec2(0, 0));
    EXPECT_EQ(v[2].position, Vec2(10, 10));  // the bottom-left corner keeps its 10 x 10
    // Quad 4 is the centre one. It starts at (10, 10) and measures 80 x 40, which puts its far
    // corner at (90, 50).
    EXPECT_EQ(v[4 * 4 + 2].position, Vec2(90, 50));  // the middle stretches
    EXPECT_NEAR(v[0].uv.y, 1, 1e-6);  // the picture's bottom row
    // Quad 8 is the top right one. Its far corner maps to the right edge and top row of the
    // picture, where v is 0, as v grows downwards.
    EXPECT_NEAR(v[4 * 8 + 2].uv.x, 1, 1e-6);
    EXPECT_NEAR(v[4 * 8 + 2].uv.y, 0, 1e-6);
}

TEST(SceneGraph, DrawNodeRecordsItsShapesInWorldSpace) {
    RecordingRenderer rec;
    auto* n = DrawNode::create();
    n->setPosition(10, 10);
    n->drawSolidRect(Vec2(0, 0), Vec2(5, 5), Color4B(1, 2, 3, 255));
    rec.beginFrame();
    n->visit(rec, AffineTransform::IDENTITY, 0);
    ASSERT_EQ(rec.entries().size(), 1u);
    // The shape is given in the node's own space; the node's position of (10, 10) is already added
    // in the recorded bounds.
    EXPECT_EQ(rec.entries()[0].command.bounds, Rect(10, 10, 5, 5));
    // Two triangles of three indices make up the rectangle.
    EXPECT_EQ(rec.entries()[0].command.indices.size(), 6u);
}

// The local transform is cached between frames; every geometry setter must invalidate it.
TEST(SceneGraph, EveryGeometryChangeReachesTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(Node*)> change;
    };
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(30, 40); }},
        {"positionX", [](Node* n) { n->setPositionX(30); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(1, 1)); }},
        {"size", [](Node* n) { n->setContentSize(Size(20, 10)); }},
        {"scale", [](Node* n) { n->setScale(2); }},
        {"scaleY", [](Node* n) { n->setScaleY(3); }},
        {"rotation", [](Node* n) { n->setRotation(90); }},
        {"skew", [](Node* n) { n->setSkewX(30); }},
    };
    // Every case builds its own tree, so a change made by one setter cannot hide that another one
    // has no effect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRenderer rec;
        auto* parent = Node::create();
        auto* layer = LayerColor::create(Color4B(1, 2, 3, 255), 10, 10);
        layer->setAnchorPoint(Vec2(0.5f, 0.5f));
        parent->addChild(layer);
        rec.beginFrame();
        // This first visit fills the cached transform. Without it the second visit would compute
        // the transform for the first time, and a setter that forgets to invalidate it would go
        // unnoticed.
        parent->visit(rec, AffineTransform::IDENTITY, 0);
        ASSERT_EQ(rec.entries().size(), 1u);
        Rect before = rec.entries()[0].command.bounds;
        c.change(layer);
        // The parent sits at the origin and is visited with the identity, so the layer's transform
        // to its parent is also its transform to the world.
        Rect expected = layer->getNodeToParentTransform().apply(Rect(0, 0, layer->getContentSize().width,
                                                                    layer->getContentSize().height));
        rec.beginFrame();
        parent->visit(rec, AffineTransform::IDENTITY, 0);
        Rect after = rec.entries()[0].command.bounds;
        // The comparisons below are not enough alone: the expected box comes from the same
        // transform, and a stale one would agree with itself.
        EXPECT_FALSE(after == before);
        EXPECT_NEAR(after.origin.x, expected.origin.x, 1e-3);
        EXPECT_NEAR(after.size.height, expected.size.height, 1e-3);
        EXPECT_EQ(layer->getBoundingBox(), after);
    }
}

TEST(SceneGraph, GlobalZOrderDrawsAcrossTheTreeAndKeepsTreeOrderWithinADepth) {
    auto* d = Director::getInstance();
    RecordingRenderer rec;
    d->setRenderer(&rec);
    auto* scene = Scene::create();
    // The red values 1 to 4 number the layers in tree order, so a drawn frame can be read back as
    // a list of these numbers.
    auto* panel = LayerColor::create(Color4B(1, 0, 0, 255), 10, 10);
    auto* lifted = LayerColor::create(Color4B(2, 0, 0, 255), 10, 10);
    auto* cover = LayerColor::create(Color4B(3, 0, 0, 255), 10, 10);
    auto* sunk = LayerColor::create(Color4B(4, 0, 0, 255), 10, 10);
    scene->addChild(panel);
    panel->addChild(lifted);
    scene->addChild(cover);
    scene->addChild(sunk);
    lifted->setGlobalZOrder(9600);  // above the cover although it comes first in the tree
    cover->setGlobalZOrder(9598);
    sunk->setGlobalZOrder(-5);
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    std::vector<int> order;
    for (const auto& e : rec.entries()) order.push_back(e.command.color.r);
    // Sorted by global z: -5 is layer 4, 0 is layer 1, 9598 is layer 3 and 9600 is layer 2. The
    // lifted layer leaves its parent's place in the order although it stays its child.
    EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 2}));
    // Back to one depth: tree order again.
    for (Node* n : {lifted, cover, sunk}) n->setGlobalZOrder(0);
    // The count is static, so it covers nodes outside this tree too. It must fall back to 0 once
    // the three values are reset.
    EXPECT_EQ(Node::liftedNodeCount(), 0);
    d->mainLoop(1.0f / 60);
    order.clear();
    // The list holds four numbers, not eight, because the recorder keeps only the entries of the
    // latest frame.
    for (const auto& e : rec.entries()) order.push_back(e.command.color.r);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    d->reset();
}
