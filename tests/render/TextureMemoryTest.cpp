// What pictures cost while the game runs: a screen change drops the sheets and pictures only
// the old screen held and frees the back end's uploads, and an upload whose texture only its
// cache still holds goes after a second undrawn; a freed upload comes back, decoded again, when
// the picture is drawn again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/base/Director.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/SdlRenderer.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "tests/support/Pictures.h"

using namespace engine;

namespace {

// A sheet of two 8 x 8 frames side by side, "a.png" also named "alias.png".
std::string writeSheet(const std::string& stem) {
    writePicture(stem + ".png", 16, 8, {0, 0, 255, 255});
    auto frame = [](const char* x) {
        return std::string("<key>frame</key><string>{{") + x +
               ",0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{8,8}</string>";
    };
    std::string xml = "<plist version=\"1.0\"><dict><key>frames</key><dict>\n  <key>" + stem + "/a.png</key><dict>" +
                      frame("0") + "<key>aliases</key><array><string>" + stem + "/alias.png</string></array></dict>\n  <key>" +
                      stem + "/b.png</key><dict>" + frame("8") +
                      "</dict>\n </dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                      "<key>textureFileName</key><string>" + stem + ".png</string></dict></dict></plist>";
    std::string plist = FileUtils::getInstance()->getWritablePath() + stem + ".plist";
    FileUtils::getInstance()->writeStringToFile(xml, plist);
    return plist;
}

Sprite* at(Sprite* s, float x, float y) {
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(x, y);
    return s;
}

class ScreenChange : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = SdlRenderer::createOffscreen(100, 50, Size(100, 50));
        ASSERT_TRUE(renderer_);
        Director::getInstance()->reset();
        Director::getInstance()->setRenderer(renderer_.get());
    }
    void TearDown() override { Director::getInstance()->reset(); }
    Image::Pixel pixel(int x, int y) {
        Image frame;
        EXPECT_TRUE(renderer_->readPixels(frame));
        return frame.pixel(x, frame.getHeight() - 1 - y);
    }
    std::unique_ptr<SdlRenderer> renderer_;
};

TEST_F(ScreenChange, WhatOnlyTheOldScreenHeldGoesAndAHiddenLayersPictureIsUploadedAgainWhenShown) {
    auto* textures = TextureCache::getInstance();
    auto* frames = SpriteFrameCache::getInstance();
    const std::string old = writePicture("change-old.png", 8, 8, {255, 0, 0, 255});
    const std::string kept = writePicture("change-kept.png", 8, 8, {0, 255, 0, 255});
    const std::string next = writePicture("change-new.png", 8, 8, {255, 255, 255, 255});
    const std::string sheet = writeSheet("change-sheet");
    ASSERT_TRUE(frames->addSpriteFramesWithFile(sheet));

    // The old screen: its own picture, a frame of the sheet, and a layer that outlives it
    // (held elsewhere, like the loading layer) showing a picture of its own.
    Scene* a = Scene::create();
    a->addChild(at(Sprite::create(old), 0, 0));
    a->addChild(at(Sprite::createWithSpriteFrameName("change-sheet/a.png"), 10, 0));
    RefPtr<Sprite> layer(at(Sprite::create(kept), 20, 0));
    a->addChild(layer.get());
    Director::getInstance()->runWithScene(a);
    Director::getInstance()->mainLoop(0.016f);
    EXPECT_EQ(renderer_->uploadedTextureCount(), 3u);
    layer->removeFromParent();

    Scene* b = Scene::create();
    b->addChild(at(Sprite::create(next), 30, 0));
    Director::getInstance()->replaceScene(b);
    Director::getInstance()->mainLoop(0.016f);
    EXPECT_EQ(textures->getTextureForKey(old), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("change-sheet/a.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("change-sheet/alias.png"), nullptr);  // held once per name, gone together
    EXPECT_EQ(textures->getTextureForKey(FileUtils::getInstance()->getWritablePath() + "change-sheet.png"), nullptr);
    EXPECT_NE(textures->getTextureForKey(kept), nullptr);
    EXPECT_EQ(renderer_->uploadedTextureCount(), 1u);  // the new screen's picture only

    // The sheet is read again when asked for; the layer's picture, its pixels long released,
    // is decoded and uploaded again when it shows.
    EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet));
    EXPECT_NE(frames->getSpriteFrameByName("change-sheet/b.png"), nullptr);
    b->addChild(layer.get());
    Director::getInstance()->mainLoop(0.016f);
    EXPECT_EQ(renderer_->uploadedTextureCount(), 2u);
    Image::Pixel shown = pixel(24, 4);
    EXPECT_EQ(shown.g, 255);
    EXPECT_EQ(shown.r, 0);
    frames->removeSpriteFramesFromFile(sheet);
}

TEST_F(ScreenChange, AFrameStillShownKeepsItsSheetWhileItsUnusedNeighboursGo) {
    auto* frames = SpriteFrameCache::getInstance();
    const std::string sheet = writeSheet("kept-sheet");
    ASSERT_TRUE(frames->addSpriteFramesWithFile(sheet));
    Director::getInstance()->runWithScene(Scene::create());
    Director::getInstance()->mainLoop(0.016f);
    RefPtr<Sprite> shown(Sprite::createWithSpriteFrameName("kept-sheet/b.png"));
    Director::getInstance()->replaceScene(Scene::create());
    Director::getInstance()->mainLoop(0.016f);
    SpriteFrame* b = frames->getSpriteFrameByName("kept-sheet/b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("kept-sheet/a.png"), nullptr);
    // Read again, the lost frames come back on the texture that is still loaded.
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(sheet));
    ASSERT_TRUE(frames->addSpriteFramesWithFile(sheet));
    ASSERT_NE(frames->getSpriteFrameByName("kept-sheet/a.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("kept-sheet/a.png")->getTexture(), shown->getTexture());
    frames->removeSpriteFramesFromFile(sheet);
}

// Without a screen change: a picture whose sprites are gone (a thumbnail faded out) loses its
// upload once it has gone a second of frames undrawn; one a hidden node still holds keeps it.
TEST(TextureUploads, APictureOnlyTheCacheHoldsIsFreedAfterASecondUndrawn) {
    auto renderer = SdlRenderer::createOffscreen(100, 50, Size(100, 50));
    ASSERT_TRUE(renderer);
    auto* textures = TextureCache::getInstance();
    RefPtr<Node> root(Node::create());
    RefPtr<Sprite> gone(at(Sprite::create(writePicture("idle-gone.png", 8, 8, {255, 0, 0, 255})), 0, 0));
    RefPtr<Sprite> hidden(at(Sprite::create(writePicture("idle-hidden.png", 8, 8, {0, 255, 0, 255})), 10, 0));
    root->addChild(gone.get());
    root->addChild(hidden.get());
    AutoreleasePool::getInstance()->clear();  // as a frame of the game would
    auto frame = [&] {
        renderer->beginFrame();
        root->visit(*renderer, AffineTransform::IDENTITY, 0);
        renderer->endFrame();
    };
    frame();
    ASSERT_EQ(renderer->uploadedTextureCount(), 2u);
    Texture2D* picture = gone->getTexture();
    gone->removeFromParent();
    gone = nullptr;
    hidden->setVisible(false);
    for (uint64_t i = 0; i < 2 * SdlRenderer::kIdleFrames; ++i) frame();
    EXPECT_EQ(renderer->uploadedTextureCount(), 1u);
    EXPECT_EQ(textures->getTextureForKey(picture->getPath()), picture);  // still cached, only not uploaded
    textures->removeTexture(picture);
}

}  // namespace
