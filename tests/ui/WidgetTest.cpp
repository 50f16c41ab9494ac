/*
 * Drives buttons, checkboxes, labels and sprites through a live scene and checks what they report
 * afterwards. Touches go in through the fixture's dispatcher and come back as callbacks that raise
 * local counters, while time passes only when a test asks for frames. Deferred clicks, counting
 * labels and scrolling texts therefore need frames before their results can be read, whereas fast
 * mode clicks arrive inside the tap itself. Callbacks capture locals by reference, so widgets must
 * not be touched after those locals are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EntryFormat.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/render/Renderer.h"
#include "tests/ui/UiFixture.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

using engine::Color3B;
using engine::Size;
using engine::Vec2;

namespace {
struct Counts {
    int clicks = 0, darks = 0, lights = 0;
};
// Fast mode makes the click run within the touch that caused it, so the counters can be read
// without stepping frames. The three callbacks keep a reference to the counts, which must outlive
// every touch the button gets.
SmButton* makeButton(SmScreen* screen, Counts& c, const std::string& normal, const std::string& pressed) {
    SmButton* b = entry::addButton(screen, normal, pressed, Vec2(500, 500), Vec2(0.5f, 0.5f));
    b->setFastMode(true);
    b->setOnClick([&c] { ++c.clicks; });
    b->setOnDark([&c] { ++c.darks; });
    b->setOnLight([&c] { ++c.lights; });
    return b;
}
}  // namespace

// The button is 100 x 40 around (500, 500), so x from 450 to 550 is inside and 700 is out. In
// every row the light count equals the dark count: a press that darkened the button is undone
// exactly once, however it ends. Leaving the area ends the press for good, and coming back does
// not revive it.
TEST_F(UiTest, ButtonPressesFollowTheirStateMachine) {
    std::string normal = picture("n.png", 100, 40), pressed = picture("p.png", 100, 40);
    struct Step { char kind; float x, y; };  // b(egin) m(ove) e(nd) c(ancel) d(isable)
    struct Row {
        const char* what;
        float thres;
        std::vector<Step> steps;
        int clicks, darks, lights;
    };
    // With threshold 1 a drag of 80, from 460 to 540, still clicks because it stays inside. With
    // threshold 20 the limit applies: 470 to 491 is 21 and loses the click, 470 to 489 is 19 and
    // keeps it.
    const Row rows[] = {
        {"tap", 0, {{'b', 500, 500}, {'e', 500, 500}}, 1, 1, 1},
        {"release outside", 0, {{'b', 500, 500}, {'m', 700, 500}, {'e', 700, 500}}, 0, 1, 1},
        {"out and back in", 0, {{'b', 500, 500}, {'m', 700, 500}, {'m', 500, 500}, {'e', 500, 500}}, 0, 1, 1},
        {"drag under threshold 1", 1, {{'b', 460, 500}, {'m', 540, 500}, {'e', 540, 500}}, 1, 1, 1},
        {"drag of 21 over 20", 20, {{'b', 470, 500}, {'m', 491, 500}, {'e', 491, 500}}, 0, 1, 1},
        {"drag of 19 under 20", 20, {{'b', 470, 500}, {'m', 489, 500}, {'e', 489, 500}}, 1, 1, 1},
        {"engine cancel", 0, {{'b', 500, 500}, {'c', 500, 500}, {'e', 500, 500}}, 0, 1, 1},
        {"disabled mid-press", 0, {{'b', 500, 500}, {'d', 0, 0}, {'e', 500, 500}}, 0, 1, 1},
        {"began outside", 0, {{'b', 800, 800}, {'e', 500, 500}}, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Counts c;
        SmButton* b = makeButton(screen, c, normal, pressed);
        b->setCancelThres(r.thres);
        for (const Step& s : r.steps) {
            Vec2 p(s.x, s.y);
            if (s.kind == 'b') {
                input()->touchBegan(1, p);
                // A press that began outside never darkens the button, so the state is checked
                // only when the press was taken.
                if (c.darks) {
                    EXPECT_EQ(b->getState(), SmButton::PRESSED);
                }
            }
            if (s.kind == 'm') input()->touchMoved(1, p);
            if (s.kind == 'e') input()->touchEnded(1, p);
            if (s.kind == 'c') input()->touchCancelled(1, p);
            if (s.kind == 'd') b->setEnable(false);
        }
        EXPECT_EQ(c.clicks, r.clicks);
        EXPECT_EQ(c.darks, r.darks);
        EXPECT_EQ(c.lights, r.lights);
        EXPECT_NE(b->getState(), SmButton::PRESSED);
        EXPECT_EQ(b->getContentSize(), Size(100, 40));
        // Each row needs its button alone at this spot, and the callbacks point at this row's
        // counts, which end with the loop body.
        b->removeFromParent();
    }
}

// Two taps 6 frames apart, a tenth of a second, give one click but two sounds. In fast mode two
// taps without a frame between them both count, which takes the total from 1 to 3.
TEST_F(UiTest, ClicksAreDebouncedButSoundsAndFastModeAreNot) {
    int sounds = 0, clicks = 0;
    SmButton::setSound([&] { ++sounds; });
    SmButton* b = entry::addButton(screen, "", Size(100, 100), Vec2(500, 500), Vec2(0.5f, 0.5f));
    b->setOnClick([&] { ++clicks; });
    tap(500, 500);
    frames(6);
    tap(500, 500);
    frames(6);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(b->getEffectType(), SmButton::TINT);  // no pressed picture: tint feedback
    b->setFastMode(true);
    tap(500, 500);
    tap(500, 500);
    EXPECT_EQ(clicks, 3);
    // The sound callback is shared by all buttons and captures a local of this test, so it has to
    // be cleared before that local goes away.
    SmButton::setSound(SmButton::Callback());
}

TEST_F(UiTest, AClickThatRemovesItsButtonIsSafe) {
    int clicks = 0;
    SmButton* b = entry::addButton(screen, "", Size(100, 100), Vec2(500, 500), Vec2(0.5f, 0.5f));
    b->setFastMode(true);
    // In fast mode this runs while the button is still handling the touch, so the button leaves
    // its parent in the middle of its own code and must not depend on the parent's hold on it
    // afterwards.
    b->setOnClick([&] {
        ++clicks;
        b->removeFromParent();
    });
    tap(500, 500);
    EXPECT_EQ(clicks, 1);

    // A debounced click of a button gone before its call is dropped.
    SmButton* c = entry::addButton(screen, "", Size(100, 100), Vec2(500, 500), Vec2(0.5f, 0.5f));
    c->setOnClick([&] { ++clicks; });
    tap(500, 500);
    // No frame has passed since the tap, so the click is still waiting when the button goes. The
    // five frames that follow give it time to arrive if it had survived, and the count must stay
    // at 1.
    c->removeFromParent();
    frames(5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, DisabledButtonsBlockAndShowTheirDisabledPicture) {
    std::string normal = picture("n.png", 100, 40), off = picture("off.png", 100, 40);
    Counts c, under;
    // Added first at the same place, so it lies below the second button and would receive any
    // touch the upper one let through.
    SmButton* low = makeButton(screen, under, normal, "");
    SmButton* b = makeButton(screen, c, normal, "");
    b->setEnable(false);
    tap(500, 500);
    EXPECT_EQ(c.darks + under.darks + under.clicks, 0);  // swallowed over its area
    b->setImage(off, SmButton::DISABLED);
    EXPECT_TRUE(b->getImage(SmButton::DISABLED)->isShowing());
    EXPECT_FALSE(b->getImage(SmButton::NORMAL)->isShowing());
    // Enabling again swaps the normal picture back in without a new setImage call.
    b->setEnable(true);
    EXPECT_TRUE(b->getImage(SmButton::NORMAL)->isShowing());
    b->setState(false);
    for (engine::Node* child : b->getChildren()) EXPECT_EQ(child->getShaderLook(), engine::ShaderLook::Greyscale);
    (void)low;
}

TEST_F(UiTest, TouchAreasWidenBySpaceWithEdgesIncluded) {
    Counts c;
    SmButton* b = entry::addButton(screen, "", Size(100, 40), Vec2(500, 500), Vec2(0.5f, 0.5f));
    b->setFastMode(true);
    b->setOnClick([&c] { ++c.clicks; });
    // The margins are left, top, right and bottom. The box spans x 450 to 550 and y 480 to 520, so
    // it widens to x 440 to 570 and y 480 to 525. Each pair of points lies on an edge and one unit
    // beyond it.
    b->setSpace(10, 5, 20, 0);
    const struct { float x, y; bool in; } points[] = {
        {440, 500, true}, {439, 500, false}, {570, 500, true}, {571, 500, false},
        {500, 525, true}, {500, 526, false}, {500, 480, true}, {500, 479, false},
    };
    for (const auto& p : points) {
        // The counter runs on through all the points, so each tap is judged by its difference.
        int before = c.clicks;
        tap(p.x, p.y);
        EXPECT_EQ(c.clicks - before, p.in ? 1 : 0) << p.x << "," << p.y;
    }
}

// The checked picture sits in the PRESSED slot, so a checkbox reads its selection from its own
// flag and not from the press state. That flag has to survive disabling, a change of type and
// enabling again.
TEST_F(UiTest, CheckboxesKeepTheirOwnSelection) {
    std::string off = picture("off.png", 40, 40), on = picture("on.png", 40, 40), grey = picture("g.png", 40, 40);
    auto* box = SmCheckbox::create(off, on, nullptr, Vec2(-0.5f, -0.5f), Vec2(0.5f, 0.5f));
    box->setPosition(300, 300);
    screen->addChild(box);
    std::vector<bool> told;
    box->setOnChecked([&](bool v) { told.push_back(v); });
    tap(300, 300);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->getImage(SmButton::PRESSED)->isShowing());
    // Setting the selection from code tells the listener just as a tap does, hence true from the
    // tap and then false.
    box->setSelected(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    box->setSelected(true);
    box->setImage(grey, SmButton::DISABLED);
    box->setEnable(false);
    box->setType(4);
    box->setEnable(true);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->getImage(SmButton::PRESSED)->isShowing());  // shown checked again
    int clicks = 0;
    box->setOnClick([&] { ++clicks; });
    tap(300, 300);
    EXPECT_EQ(clicks, 1);  // with a click action there is no toggle, and no debounce
    EXPECT_TRUE(box->isSelected());
}

// Each drawn frame closes a fifth of the remaining gap. From 0 to 1000 that is 200, then 160 of
// the 800 left for 360, then 128 of 640 for 488.
TEST_F(UiTest, CountingLabelsEaseOncePerDraw) {
    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    SmLabel* l = entry::addLabel(screen, "", "Any", 20, Vec2(100, 100), 0xFFFFFF, Vec2(0.5f, 0.5f));
    entry::setDelim(",", ".");
    l->enableSmooth(9, "+%s", true);
    l->setTarget(1000, true);
    std::vector<long long> shown;
    // The cap of 40 frames makes a label that never reaches its target fail the test instead of
    // hanging it.
    for (int i = 0; i < 40 && l->getDisplayed() != 1000; ++i) {
        frames(1);
        shown.push_back(l->getDisplayed());
    }
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], 200);
    EXPECT_EQ(shown[1], 360);
    EXPECT_EQ(shown[2], 488);
    EXPECT_EQ(shown.back(), 1000);
    EXPECT_EQ(l->getString(), "+1,000");
    EXPECT_GT(l->getNumberOfRunningActions(), 0u);  // the bounce
    // An endless action next to the bounce makes two; the next target must clear both and leave
    // just its own bounce.
    l->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
    l->setTarget(5000, true);  // a new bounce stops every running action first
    EXPECT_EQ(l->getNumberOfRunningActions(), 1u);
    l->enableSmooth(9, "%d %n %s", false);
    l->setCurrent(5);
    EXPECT_EQ(l->getString(), "%d %n 5");  // only the first %s is filled
    // The two targets are 1.8e19 apart, more than a signed 64-bit number can hold (about 9.22e18),
    // so a plain subtraction between them would overflow. After three frames the count must still
    // be short of the target.
    l->setTarget(-9000000000000000000LL, true);
    l->setTarget(9000000000000000000LL, true);
    frames(3);
    EXPECT_LT(l->getDisplayed(), 9000000000000000000LL);
}

TEST_F(UiTest, MarqueeScrollsLongTextsThroughItsWindow) {
    // Fixed advance 0.5 x size: 30 characters at size 20 are 300 wide.
    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    SmLabel* l = entry::addLabelSTF(screen, "", "Any", 20, Vec2(0, 0), 0xFFFFFF, Vec2(0, 0.5f));
    l->setupMarquee(200, 1.5f);
    l->setString(std::string(30, 'x'));
    frames(1);
    // The first frame only starts the pause of 3 seconds. The text does not move until the pause
    // has run out.
    EXPECT_FLOAT_EQ(l->getMarqueeOffset(), 0);
    EXPECT_FLOAT_EQ(l->getMarqueePause(), 3);
    frames(181);  // 3 s of 1/60 steps (the float sum needs one more)
    EXPECT_LE(l->getMarqueePause(), 0.f);
    // Ten frames at 1.5 each give the offset of 15, and the visible window moves along the text by
    // the same amount.
    frames(10);
    EXPECT_FLOAT_EQ(l->getMarqueeOffset(), 15);
    EXPECT_EQ(l->getTextVisibleRect(), engine::Rect(15, 0, 200, l->getContentSize().height));
    // By now 205 scrolling frames have passed, 307.5 in all and more than the text's 300. The
    // offset has therefore wrapped to a negative value, which shifts the text right inside the
    // window.
    frames(195);  // past the end of the text, then in again from the right
    EXPECT_LT(l->getMarqueeOffset(), 0);
    EXPECT_FLOAT_EQ(l->getTextOffsetX(), -l->getMarqueeOffset());

    SmLabel* shortText = entry::addLabelSTF(screen, "short", "Any", 20, Vec2(0, 0), 0xFFFFFF, Vec2(0, 0.5f));
    // A text of 5 characters is 50 wide and fits into 200, so it neither scrolls nor gets a
    // clipping window.
    shortText->setupMarquee(200, 1.5f);
    frames(5);
    EXPECT_FLOAT_EQ(shortText->getMarqueeOffset(), 0);
    EXPECT_FALSE(shortText->hasTextVisibleRect());
}

TEST_F(UiTest, AMarqueeListenerMayRemoveItsLabel) {
    struct Remover : SmMarqueeListener {
        int told = 0;
        void onMarquee(SmLabel* l) override {
            ++told;
            // The label is taken out of the screen from inside the call it makes itself. The count
            // staying at 1 shows that it was not advanced to a second call.
            l->removeFromParent();
        }
    } remover;
    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    SmLabel* l = entry::addLabelSTF(screen, "", "Any", 20, Vec2(0, 0), 0xFFFFFF, Vec2(0, 0.5f));
    l->setMarqueeListener(&remover);
    l->setupMarquee(200, 100);
    l->setString(std::string(30, 'x'));
    frames(10);  // the text passes within a few frames; under ASan this shows the label was not used after
    EXPECT_EQ(remover.told, 1);
}

TEST_F(UiTest, LabelKindsFollowTheFontName) {
    EXPECT_EQ(SmLabel::create("1", "digits.fnt", 20)->getKind(), engine::Label::Kind::BMFont);
    EXPECT_EQ(SmLabel::create("1", "Arial", 20)->getKind(), engine::Label::Kind::SystemFont);
    // The colour is packed as red, green and blue bytes, so 0xFF0000 is pure red, and the alpha is
    // filled in as 255.
    SmLabel* t = createText("hello", 40, 0xFF0000);
    EXPECT_EQ(t->getOutlineSize(), 4);
    EXPECT_EQ(t->getTextColor(), engine::Color4B(255, 0, 0, 255));
    EXPECT_FALSE(t->isEnable());  // labels are not clickable until enabled
}

// Fitting 100 x 50 into 50 x 50 gives the ratios 0.5 for width and 1 for height. INSIDE takes the
// smaller and COVER the larger.
TEST_F(UiTest, SpritesFitAndMissingPicturesStayEmpty) {
    std::string pic = picture("wide.png", 100, 50);
    const struct { SmSprite::FitType type; float scale; } rows[] = {
        {SmSprite::INSIDE, 0.5f}, {SmSprite::COVER, 1.0f}, {SmSprite::WIDTH, 0.5f}, {SmSprite::HEIGHT, 1.0f},
        {SmSprite::NONE, 1.0f},
    };
    for (const auto& r : rows) {
        SmSprite* s = SmSprite::create(pic);
        s->setFit(r.type, Size(50, 50));
        EXPECT_FLOAT_EQ(s->getScaleX(), r.scale) << r.type;
    }
    SmSprite* none = SmSprite::create("no such picture");
    // The fit is remembered although there is no picture to scale yet, so the scale stays 1 until
    // one arrives.
    none->setFit(SmSprite::INSIDE, Size(50, 50));
    EXPECT_TRUE(none->isEmpty());
    EXPECT_FLOAT_EQ(none->getScale(), 1);
    none->setImage(pic);
    EXPECT_FLOAT_EQ(none->getScale(), 0.5f);  // the fit applies to the new picture
    none->setImage("gone");
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(none->getContentSize(), Size(0, 0));
    // Unlike a plain sprite, which shrinks to nothing without a picture, this one keeps the size
    // it was asked for.
    SmScale9Sprite* nine = SmScale9Sprite::create("", Size(30, 20));
    EXPECT_TRUE(nine->isEmpty());
    EXPECT_EQ(nine->getContentSize(), Size(30, 20));
}

// An empty name creates no background node. The first real picture, 960 x 1080, is scaled by 2 to
// 1920 x 2160, and that scale is kept for whatever comes later, even a name that cannot be found.
TEST_F(UiTest, TheScreenBackgroundCoversTheScreen) {
    screen->setBackground("");
    EXPECT_EQ(screen->background, nullptr);
    screen->setBackground(picture("bg.png", 960, 1080));
    EXPECT_FLOAT_EQ(screen->background->getScale(), 2.0f);
    // Later pictures only change the texture; the first picture's fit stays.
    screen->setBackground(picture("bg3.png", 3840, 2160));
    EXPECT_FLOAT_EQ(screen->background->getScale(), 2.0f);
    EXPECT_EQ(screen->background->getContentSize(), Size(3840, 2160));
    screen->setBackground("missing.png");
    EXPECT_FLOAT_EQ(screen->background->getScale(), 2.0f);
}
