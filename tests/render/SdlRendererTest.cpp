// The SDL back end drawn through its software renderer, checked at sample pixels: layers and
// blending, sprites (rotation, tint, grey look), nine-slices, labels, scissors, skeleton poses,
// placeholders for missing pictures, batching and texture uploads, letterboxing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/SpriteFrame.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/SdlRenderer.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/scene/Scale9Sprite.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "platform/engine/text/GlyphAtlas.h"
#include "platform/engine/text/Label.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

// A picture made of horizontal bands or a frame; `paint` decides each pixel (x, row from top).
template <typename F>
RefPtr<Texture2D> makeTexture(int w, int h, F paint, const std::string& key = "") {
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = paint(x, y);
            unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(c.r);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.b);
            p[3] = 255;
        }
    RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
    img->initWithRawData(rgba.data(), w, h);
    return RefPtr<Texture2D>::adopt(new Texture2D(img.get(), key));
}

class Pixels : public ::testing::Test {
protected:
    void SetUp() override { renderer_ = SdlRenderer::createOffscreen(200, 100, Size(200, 100)); ASSERT_TRUE(renderer_); }

    // Draws `root` as one frame and reads it back.
    void draw(Node* root) {
        renderer_->beginFrame();
        root->visit(*renderer_, AffineTransform::IDENTITY, 0);
        renderer_->endFrame();
        ASSERT_TRUE(renderer_->readPixels(frame_));
    }
    // World point (y up) to the frame's pixel.
    Image::Pixel at(int x, int y) const { return frame_.pixel(x, frame_.getHeight() - 1 - y); }
    void expectNear(int x, int y, Rgb want, int tolerance = 3) const {
        Image::Pixel p = at(x, y);
        EXPECT_NEAR(p.r, want.r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p.g, want.g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p.b, want.b, tolerance) << "at " << x << "," << y;
    }
    bool lit(int x, int y) const {
        Image::Pixel p = at(x, y);
        return p.r + p.g + p.b > 60;
    }

    std::unique_ptr<SdlRenderer> renderer_;
    Image frame_;
    RefPtr<Node> root_ = RefPtr<Node>(Node::create());
};

TEST_F(Pixels, ColourLayersBlendWithTheirOpacity) {
    root_->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 50));
    auto* over = LayerColor::create(Color4B(0, 0, 255, 255), 50, 100);
    over->setOpacity(128);
    root_->addChild(over);
    draw(root_.get());
    expectNear(75, 25, {255, 0, 0});
    expectNear(25, 25, {127, 0, 128});  // half blue over red
    expectNear(25, 75, {0, 0, 128});    // half blue over the black clear
    expectNear(150, 80, {0, 0, 0});
}

TEST_F(Pixels, SpriteRotatesAndTintsItsPicture) {
    // Left half red, right half white, 40 x 10.
    auto tex = makeTexture(40, 10, [](int x, int) { return x < 20 ? Rgb{255, 0, 0} : Rgb{255, 255, 255}; });
    auto* s = Sprite::createWithTexture(tex.get());
    s->setPosition(100, 50);
    s->setColor(Color3B(255, 255, 0));
    root_->addChild(s);
    draw(root_.get());
    expectNear(90, 50, {255, 0, 0});
    expectNear(110, 50, {255, 255, 0});
    s->setFlippedX(true);
    draw(root_.get());
    expectNear(90, 50, {255, 255, 0});
    expectNear(110, 50, {255, 0, 0});
    s->setFlippedX(false);
    s->setRotation(90);  // clockwise: the left half ends up on top
    draw(root_.get());
    expectNear(100, 60, {255, 0, 0});
    expectNear(100, 40, {255, 255, 0});
    expectNear(80, 50, {0, 0, 0});  // 40 wide no more: it stands upright
    // The grey look of the same sprite, untinted.
    s->setColor(Color3B::WHITE);
    s->setShaderLook(ShaderLook::Greyscale);
    draw(root_.get());
    expectNear(100, 60, {76, 76, 76});
    expectNear(100, 40, {255, 255, 255});
}

TEST_F(Pixels, NineSliceKeepsItsBordersWhileTheMiddleStretches) {
    // 30 x 30: a 10-pixel blue frame around green.
    auto tex = makeTexture(30, 30, [](int x, int y) {
        bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
        return border ? Rgb{0, 0, 255} : Rgb{0, 255, 0};
    });
    auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(tex.get(), Rect(0, 0, 30, 30)));
    s->setAnchorPoint(Vec2(0, 0));
    s->setContentSize(Size(160, 80));
    s->setPosition(20, 10);
    root_->addChild(s);
    draw(root_.get());
    expectNear(25, 15, {0, 0, 255});    // corner
    expectNear(100, 14, {0, 0, 255});   // bottom edge, still 10 thick
    expectNear(100, 25, {0, 255, 0});   // middle
    expectNear(175, 50, {0, 0, 255});   // right edge
    expectNear(165, 50, {0, 255, 0});
    expectNear(100, 85, {0, 0, 255});   // top edge
    expectNear(10, 50, {0, 0, 0});      // outside
}

TEST_F(Pixels, LabelDrawsItsGlyphsInsideTheMeasuredBox) {
    FontMetrics::install(std::make_shared<FreeTypeMetrics>());
    auto* label = Label::createWithSystemFont("HHHH", "Arial", 30);
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(20, 20);
    root_->addChild(label);
    draw(root_.get());
    Size box = label->getContentSize();
    int lit = 0, minX = 1000, maxX = -1, maxG = 0, maxR = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            Image::Pixel p = at(x, y);
            if (p.g < 100) continue;
            ++lit;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            maxG = std::max(maxG, int(p.g));
            maxR = std::max(maxR, int(p.r));
            EXPECT_TRUE(y >= 19 && y <= 20 + box.height) << "glyph pixel outside the box at " << x << "," << y;
        }
    EXPECT_GT(lit, 200);
    EXPECT_GE(maxG, 250);
    EXPECT_EQ(maxR, 0);
    // The strokes of the H's start near the pen origin and end near the measured width.
    EXPECT_NEAR(minX, 20, 4);
    EXPECT_NEAR(maxX, 20 + box.width, 5);

    // An outline rings the glyphs in its own colour, under them.
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    draw(root_.get());
    int red = 0, green = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            Image::Pixel p = at(x, y);
            red += p.r > 200 && p.g < 60;
            green += p.g > 200 && p.r < 60;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
    FontMetrics::install(nullptr);
}

TEST_F(Pixels, AGrowingLabelKeepsTheGlyphAtlasBoundedAndStillDraws) {
    FontMetrics::install(std::make_shared<FreeTypeMetrics>());
    auto* label = Label::createWithSystemFont("Brennvale 0123456789 XYZ", "Arial", 30);
    label->setPosition(100, 50);
    root_->addChild(label);
    size_t most = 0;
    for (int i = 0; i < 120; ++i) {
        label->setScale(1 + 0.05f * float(i));
        draw(root_.get());
        most = std::max(most, GlyphAtlas::shared().pageCount());
    }
    EXPECT_EQ(most, GlyphAtlas::kMaxPages);  // the sweep filled it: emptied and refilled, never more
    label->setScale(0.5f);
    draw(root_.get());
    draw(root_.get());
    EXPECT_EQ(renderer_->lastFrame().textureUploads, 0);  // the same size again: all cached
    int lit = 0;
    for (int x = 0; x < 200; ++x) lit += this->lit(x, 50) ? 1 : 0;
    EXPECT_GT(lit, 10);
    FontMetrics::install(nullptr);
}

TEST_F(Pixels, ScissorClipsChildrenAndNests) {
    auto* outer = ClippingRectangleNode::create(Rect(0, 0, 100, 60));
    auto* inner = ClippingRectangleNode::create(Rect(50, 30, 100, 60));
    outer->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 200, 100));
    outer->addChild(inner);
    inner->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 200, 100));
    root_->addChild(outer);
    root_->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 10, 10));  // after both: unclipped
    draw(root_.get());
    expectNear(25, 20, {255, 255, 255});
    expectNear(75, 45, {255, 0, 0});    // inside both
    expectNear(120, 45, {0, 0, 0});     // inside the inner only
    expectNear(75, 80, {0, 0, 0});
    expectNear(5, 5, {0, 0, 255});
}

TEST_F(Pixels, SkeletonImagesSitOnTheirBonesInDrawOrder) {
    auto page = makeTexture(8, 4, [](int x, int) { return x < 4 ? Rgb{255, 0, 0} : Rgb{0, 255, 0}; });
    auto* files = FileUtils::getInstance();
    std::string dir = files->getWritablePath() + "skel/";
    std::vector<unsigned char> png = page->getImage()->encodePng();
    ASSERT_TRUE(files->writeDataToFile(png.data(), png.size(), dir + "page.png"));
    std::string error;
    RefPtr<skeleton::Atlas> atlas = RefPtr<skeleton::Atlas>::adopt(skeleton::Atlas::createFromText(
        R"({"pages": [{"file": "page.png", "width": 8, "height": 4, "regions": {"red": [0, 0, 4, 4], "green": [4, 0, 4, 4]}}]})",
        dir, &error));
    ASSERT_TRUE(atlas) << error;
    // The arm bone turns 90 degrees counter-clockwise: its image, 40 along the bone, lands above.
    skeleton::SkeletonJson json(atlas.get());
    RefPtr<skeleton::SkeletonData> data = RefPtr<skeleton::SkeletonData>::adopt(json.readSkeletonData(R"({
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "rotation": 90}],
      "images": [{"name": "body", "region": "red", "width": 40, "height": 40},
                 {"name": "hand", "bone": "arm", "region": "green", "x": 40, "width": 20, "height": 20},
                 {"name": "patch", "region": "green", "x": 15, "width": 10, "height": 10,
                  "color": "ffffff80"}]})"));
    ASSERT_TRUE(data) << json.getError();
    auto* node = skeleton::SkeletonAnimation::createWithData(data.get());
    node->setPosition(100, 30);
    node->setColor(Color3B(128, 255, 255));  // the tint reaches the pictures: red halves
    node->update(0);
    root_->addChild(node);
    draw(root_.get());
    expectNear(95, 30, {128, 0, 0});     // body on the root
    expectNear(115, 30, {64, 128, 0});   // the later, half-transparent patch over the body
    expectNear(100, 70, {0, 255, 0});    // the hand, turned up with its bone
    expectNear(140, 30, {0, 0, 0});      // not to the right, where an unturned bone would put it
}

TEST_F(Pixels, MissingAndBrokenPicturesShowMagentaAndAreReportedOnce) {
    auto* missing = Sprite::create("no-such-picture.png");
    missing->setContentSize(Size(40, 40));
    missing->setAnchorPoint(Vec2(0, 0));
    root_->addChild(missing);
    auto* panel = Scale9Sprite::createWithSpriteFrameName("no-such-frame");
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setContentSize(Size(30, 30));
    panel->setPosition(60, 60);
    root_->addChild(panel);
    RefPtr<Texture2D> broken = RefPtr<Texture2D>::adopt(new Texture2D(nullptr, "broken.png"));
    auto* b = Sprite::createWithTexture(broken.get(), Rect(0, 0, 20, 20));
    b->setPosition(150, 50);
    root_->addChild(b);
    testing::internal::CaptureStderr();
    draw(root_.get());
    draw(root_.get());
    std::string err = testing::internal::GetCapturedStderr();
    expectNear(20, 20, {255, 0, 255});
    expectNear(150, 50, {255, 0, 255});
    expectNear(75, 75, {255, 0, 255});
    expectNear(50, 50, {0, 0, 0});
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t p = err.find(what); p != std::string::npos; p = err.find(what, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("'no-such-picture.png' cannot be drawn"), 1u) << err;
    EXPECT_EQ(count("'broken.png' cannot be drawn"), 1u) << err;
    EXPECT_EQ(count("'no-such-frame' cannot be drawn"), 1u) << err;
}

TEST_F(Pixels, SpritesOfOneTextureShareADrawCallAndUploadOnce) {
    auto a = makeTexture(4, 4, [](int, int) { return Rgb{255, 255, 255}; });
    auto b = makeTexture(4, 4, [](int, int) { return Rgb{255, 0, 0}; });
    for (int i = 0; i < 100; ++i) {
        auto* s = Sprite::createWithTexture(a.get());
        s->setPosition(float(i * 2), 50);
        root_->addChild(s);
    }
    draw(root_.get());
    EXPECT_EQ(renderer_->lastFrame().drawCalls, 1);
    EXPECT_EQ(renderer_->lastFrame().textureUploads, 1);
    draw(root_.get());
    EXPECT_EQ(renderer_->lastFrame().textureUploads, 0);
    // Alternating textures cannot merge without changing what is on top.
    int i = 0;
    for (Node* child : root_->getChildren()) static_cast<Sprite*>(child)->setTexture(i++ % 2 ? a.get() : b.get());
    draw(root_.get());
    EXPECT_EQ(renderer_->lastFrame().drawCalls, 100);
    // A texture that goes away takes its upload with it.
    root_->removeAllChildren();
    AutoreleasePool::getInstance()->clear();
    size_t before = renderer_->uploadedTextureCount();
    b = RefPtr<Texture2D>();
    EXPECT_EQ(renderer_->uploadedTextureCount(), before - 1);
}

TEST_F(Pixels, APictureChangedInPlaceIsUploadedAgainBeforeItIsDrawn) {
    auto tex = makeTexture(4, 4, [](int, int) { return Rgb{255, 0, 0}; });
    auto* s = Sprite::createWithTexture(tex.get());
    s->setScale(10);
    s->setPosition(100, 50);
    root_->addChild(s);
    draw(root_.get());
    expectNear(100, 50, {255, 0, 0});
    const unsigned char green[4 * 4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                            0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                            0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                            0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(tex->getImage()->writeBlock(0, 0, 4, 4, green));
    draw(root_.get());
    expectNear(100, 50, {255, 0, 0});  // unchanged as far as anyone told
    EXPECT_EQ(renderer_->lastFrame().textureUploads, 0);
    tex->pictureChanged();
    draw(root_.get());
    expectNear(100, 50, {0, 255, 0});
    EXPECT_EQ(renderer_->lastFrame().textureUploads, 1);
    EXPECT_FALSE(tex->getImage()->writeBlock(2, 2, 4, 4, green));  // would not fit
}

TEST_F(Pixels, BatchesJoinAcrossOtherPicturesOnlyWhereNothingBetweenOverlaps) {
    auto red = makeTexture(10, 10, [](int, int) { return Rgb{255, 0, 0}; });
    auto blue = makeTexture(10, 10, [](int, int) { return Rgb{0, 0, 255}; });
    auto sprite = [&](Texture2D* t, float x, float y) {
        auto* s = Sprite::createWithTexture(t);
        s->setPosition(x, y);
        root_->addChild(s);
    };
    // A row of icons under their own frames: red, blue over it, red, blue over it...
    for (int i = 0; i < 8; ++i) {
        sprite(red.get(), 10 + 20 * float(i), 20);
        sprite(blue.get(), 14 + 20 * float(i), 20);
    }
    draw(root_.get());
    EXPECT_EQ(renderer_->lastFrame().drawCalls, 2);
    expectNear(7, 20, {255, 0, 0});
    expectNear(12, 20, {0, 0, 255});  // the blue stays over the red it overlaps
    // A red that overlaps a blue drawn before it must come after that blue: its own batch.
    sprite(red.get(), 18, 20);
    draw(root_.get());
    EXPECT_EQ(renderer_->lastFrame().drawCalls, 3);
    expectNear(16, 20, {255, 0, 0});
}

TEST(SdlRendererLarge, AScreenSizedPictureDrawsWholeThroughTheSoftwareRasteriser) {
    // A background as big as the design area, scaled into a smaller frame and turned a little
    // (no plain copy): its quarters land where they belong.
    auto r = SdlRenderer::createOffscreen(1280, 720, Size(1920, 1080));
    ASSERT_TRUE(r);
    auto tex = makeTexture(1920, 1080, [](int x, int y) {
        return y < 540 ? (x < 960 ? Rgb{255, 0, 0} : Rgb{0, 255, 0}) : (x < 960 ? Rgb{0, 0, 255} : Rgb{255, 255, 255});
    });
    RefPtr<Node> root(Node::create());
    auto* s = Sprite::createWithTexture(tex.get());
    s->setPosition(960, 540);
    root->addChild(s);
    for (float turn : {0.0f, 0.5f}) {
        s->setRotation(turn);
        r->beginFrame();
        root->visit(*r, AffineTransform::IDENTITY, 0);
        r->endFrame();
        Image frame;
        ASSERT_TRUE(r->readPixels(frame));
        struct Probe {
            int x, y;  // frame pixel, row from the top
            Rgb want;
        } probes[] = {{320, 180, {255, 0, 0}}, {960, 180, {0, 255, 0}}, {320, 540, {0, 0, 255}}, {960, 540, {255, 255, 255}}};
        for (const Probe& p : probes) {
            Image::Pixel got = frame.pixel(p.x, p.y);
            EXPECT_NEAR(got.r, p.want.r, 3) << "turn " << turn << " at " << p.x << "," << p.y;
            EXPECT_NEAR(got.g, p.want.g, 3) << "turn " << turn << " at " << p.x << "," << p.y;
            EXPECT_NEAR(got.b, p.want.b, 3) << "turn " << turn << " at " << p.x << "," << p.y;
        }
    }
}

// Offscreen, blended colour goes through a scratch surface of the back end's own instead of
// the temporary surfaces SDL makes per triangle; the picture must be SDL's to the bit. The
// reference is the same scene drawn by SDL itself on a surface the back end does not own.
TEST(SdlRendererFills, BlendedColourIsSdlsOwnToTheBit) {
    const int w = 240, h = 160;
    auto tex = makeTexture(16, 16, [](int x, int y) { return Rgb{x * 16, y * 16, 200}; });
    RefPtr<Node> root(Node::create());
    root->addChild(LayerColor::create(Color4B(40, 200, 90, 255), 240, 160));
    auto* picture = Sprite::createWithTexture(tex.get());
    picture->setPosition(60, 60);
    picture->setScale(4);
    root->addChild(picture);
    auto* dim = LayerColor::create(Color4B(0, 0, 0, 150), 170, 130);
    dim->setPosition(13.4f, 7.7f);
    root->addChild(dim);
    auto* turned = LayerColor::create(Color4B(250, 30, 10, 90), 80, 60);
    turned->setPosition(120.6f, 40.2f);
    turned->setRotation(33);
    root->addChild(turned);
    auto* glow = LayerColor::create(Color4B(60, 60, 200, 120), 90, 90);
    glow->setBlendFunc(BlendFunc::ADDITIVE);
    glow->setPosition(100, 70);
    root->addChild(glow);
    auto* clip = ClippingRectangleNode::create(Rect(30, 20, 90, 50));
    auto* shapes = DrawNode::create();
    shapes->drawSolidCircle(Vec2(70, 50), 45, 24, Color4B(255, 255, 0, 100));
    shapes->drawSolidPoly({Vec2(10, 10), Vec2(200, 30), Vec2(90, 150)}, Color4B(0, 255, 255, 60));
    clip->addChild(shapes);
    root->addChild(clip);

    auto pixelsOf = [&](SdlRenderer& r) {
        r.beginFrame();
        root->visit(r, AffineTransform::IDENTITY, 0);
        r.endFrame();
        Image frame;
        EXPECT_TRUE(r.readPixels(frame));
        return std::vector<unsigned char>(frame.getData(), frame.getData() + frame.getDataLen());
    };
    auto own = SdlRenderer::createOffscreen(w, h, Size(w, h));
    ASSERT_TRUE(own);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(software);
    std::vector<unsigned char> sdls, ours;
    {
        SdlRenderer plain(software, Size(w, h));
        sdls = pixelsOf(plain);
    }
    ours = pixelsOf(*own);
    SDL_DestroyRenderer(software);
    SDL_FreeSurface(surface);
    ASSERT_EQ(ours.size(), sdls.size());
    size_t differ = 0;
    for (size_t i = 0; i < ours.size(); ++i) differ += ours[i] != sdls[i];
    EXPECT_EQ(differ, 0u);
    // The scene did blend: the dim layer darkened the green.
    EXPECT_LT(int(ours[(size_t(150) * w + 20) * 4 + 1]), 150);
}

TEST(SdlRendererViewport, DesignAreaIsLetterboxedAndPointsMapBack) {
    auto r = SdlRenderer::createOffscreen(400, 100, Size(200, 100));
    ASSERT_TRUE(r);
    RefPtr<Node> root(Node::create());
    root->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 400, 400));  // larger than the design area
    r->beginFrame();
    root->visit(*r, AffineTransform::IDENTITY, 0);
    r->endFrame();
    Image frame;
    ASSERT_TRUE(r->readPixels(frame));
    EXPECT_EQ(frame.pixel(50, 50).r, 0);    // left bar
    EXPECT_EQ(frame.pixel(150, 50).r, 255);
    EXPECT_EQ(frame.pixel(350, 50).r, 0);   // right bar
    Vec2 w = r->toWorld(100, 0);
    EXPECT_FLOAT_EQ(w.x, 0);
    EXPECT_FLOAT_EQ(w.y, 100);
    std::string error;
    EXPECT_FALSE(r->saveSnapshot("/proc/no-such-dir/frame.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(SdlRenderer::createOffscreen(0, 10, Size(1, 1), &error));
}

}  // namespace
