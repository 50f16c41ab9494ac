/*
 * Checks how composite labels and avatars choose, place and measure their children. frame()
 * registers made-up pictures of known size, and a fixed-advance font makes text widths
 * predictable, so the expected numbers follow by hand. The caches, font metrics and avatar
 * requester are global, so what one test installs is still there for the next unless it is undone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"
#include "ui/SmLabel.h"
#include "ui/SmLabelImage.h"
#include "ui/SmSegmentLabel.h"
#include "ui/SmSmartLabel.h"
#include "ui/SmSprite.h"

using engine::Size;

namespace {
void frame(const std::string& name, int w, int h) {
    // Every byte is 255, giving opaque white; only the size matters to these tests.
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4, 255);
    engine::RefPtr<engine::Image> img = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    img->initWithRawData(rgba.data(), w, h);
    auto* t = engine::TextureCache::getInstance()->addImage(img.get(), name);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(engine::SpriteFrame::create(t, engine::Rect(0, 0, w, h)),
                                                            name);
}
}  // namespace

TEST(CompositeLabels, ImageLabelsReuseTheirCharacterPictures) {
    frame("d1.png", 10, 20);
    frame("d2.png", 12, 20);
    engine::RefPtr<SmLabelImage> l(SmLabelImage::create("d%c.png", 2, 7));
    l->setString("112");
    ASSERT_EQ(l->getChildrenCount(), 3u);
    // Two "1" pictures of 10 and a "2" of 12 with gaps of 2 make 36.
    EXPECT_EQ(l->getContentSize(), Size(10 + 2 + 10 + 2 + 12, 20));
    engine::Node* two = l->pool['2'][0];
    l->setString("21");
    EXPECT_EQ(l->getChildrenCount(), 2u);  // the spare "1" is gone
    EXPECT_EQ(l->pool['2'][0], two);  // the same picture, moved to the front
    EXPECT_EQ(l->getContentSize().width, 12 + 2 + 10);
    l->setString("1 2");
    // The space counts as 7, the last argument of create(), with a gap on both sides: 33 in all.
    EXPECT_EQ(l->getContentSize().width, 10 + 2 + 7 + 2 + 12);  // a space leaves its gap
    l->setPattern("x%c");
    // The old pictures belong to the old pattern, so none may remain.
    EXPECT_EQ(l->getChildrenCount(), 0u);
    // A percent sign is put in as an ordinary character, not read as another format mark.
    EXPECT_EQ(l->frameName('%'), "x%");
}

TEST(CompositeLabels, SmartLabelsCentreShortTextsAndStartLongOnesAtTheEdge) {
    engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
    engine::RefPtr<SmSmartLabel> s(SmSmartLabel::create(100, "Any", 20, 0xFFFFFF));
    s->setString("abcd");  // 40 wide
    // Four characters of 10 each; half of 40 to the left of the middle is -20.
    EXPECT_FLOAT_EQ(s->getLabel()->getPositionX(), -20);
    s->setString(std::string(20, 'a'));  // 200 wide
    // Centring would give -100; instead the text starts at the left edge of the 100 wide box, at
    // -50.
    EXPECT_FLOAT_EQ(s->getLabel()->getPositionX(), -50);
    EXPECT_EQ(s->getString(), std::string(20, 'a'));
}

TEST(CompositeLabels, SegmentRowsChangeByIndex) {
    engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
    engine::RefPtr<SmSegmentLabel> row(SmSegmentLabel::create());
    row->addChild(SmLabel::createSTF("ab", "Any", 20));
    row->addChild(SmSprite::create("nothing"));
    row->setText("abcd", 0);
    // The row has two children, so index 5 must change nothing.
    row->setText("ignored", 5);
    row->setImage("also nothing", 1);
    row->requestLayout();
    // The width of 40 is all text: the sprite without a picture adds none.
    EXPECT_EQ(row->layout(), Size(40, 24));
}

#include "ui/SmAvatar.h"

TEST(Avatar, RequestsItsPictureAndShowsItFittedInTheBorder) {
    frame("face.png", 200, 100);
    std::string asked;
    SmAvatar::setRequester([&](SmAvatar*, Obj*, const std::string& address, const std::string& name, bool) {
        asked = address + "|" + name;
    });
    // 120 less a border of 10 on each side leaves 100 x 100 for the picture.
    engine::RefPtr<SmAvatar> a(SmAvatar::create(120, "", 10));
    int done = 0;
    a->setOnDone([&] { ++done; });
    a->setImage("http://host/face", "face.png");
    EXPECT_EQ(asked, "http://host/face|face.png");
    a->setImage(std::string("face.png"));  // under the requested name: no report
    EXPECT_EQ(done, 0);
    // The smaller of 100/200 and 100/100, so the whole picture fits.
    EXPECT_FLOAT_EQ(a->getPicture()->getScale(), 0.5f);  // 200 x 100 inside 100 x 100
    frame("cache/77.png", 100, 200);
    a->setImage(std::string("cache/77.png"));  // a downloaded copy
    // Only a picture under a name other than the requested one counts as done.
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(a->getPicture()->getScale(), 0.5f);
    // The requester captures the local string by reference, so it must be removed before this test
    // returns.
    SmAvatar::setRequester(nullptr);
}
