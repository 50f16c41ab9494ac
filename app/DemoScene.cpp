// The demo screen: a popup with a label and a button over animating skeletons.
#include "app/DemoScene.h"

#include <functional>
#include <memory>
#include <vector>

#include "battle/units/SkeletonLoader.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scene.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmPopup.h"
#include "ui/SmScreen.h"

namespace {

// Puts a popup with a Play button on a fresh screen, in two ways. One leaves the scene running and
// adds skeletons as they load. The other steps a fixed number of frames against a recording
// renderer, taps the button, and returns the drawing as text before putting the earlier state
// back. Both make their screen the manager's current one and start the scene before they build the
// popup, and both get that popup from the same helper.
class DemoScreen : public SmScreen {
public:
    static DemoScreen* create() {
        auto* s = new DemoScreen();
        s->autorelease();
        return s;
    }
    void processEvent(SmEvent*) override {}
    bool back() override { return true; }
};

// A plain picture made in memory and registered as a sprite frame, so the demo needs no files.
void registerPicture(const std::string& name, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    // A name already registered keeps its first picture, so a second demo reuses it and any new
    // size or colour is ignored.
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return;
    // Four bytes a pixel, so the 64x64 panel takes 16384 bytes. The factors are widened before
    // they are multiplied, which keeps the product out of int range limits.
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    engine::RefPtr<engine::Image> img = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    img->initWithRawData(rgba.data(), w, h);
    engine::Texture2D* tex = engine::TextureCache::getInstance()->addImage(img.get(), "demo:" + name);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::create(tex, engine::Rect(0, 0, float(w), float(h))), name);
}

// The popup every demo shows: a panel, the title and a "Play" button 120 points below the centre.
void buildDemoPopup(std::function<void()> onPlay) {
    // Installed before the title and button labels below are created.
    engine::FontMetrics::install(std::make_shared<engine::FreeTypeMetrics>());
    registerPicture("demo_panel", 64, 64, 40, 60, 110);
    registerPicture("demo_button", 48, 48, 230, 160, 30);
    auto* popup = SmPopup::create();
    popup->setBackground("demo_panel", engine::Size(900, 500));
    entry::addLabel(popup, "Brennvale", "UTM American Sans.ttf", 64, engine::Vec2(0, 150), 0xFFE080,
                    engine::Vec2(0.5f, 0.5f));
    // The offset of -120 is repeated in demoPlayButtonPosition; change both together or the
    // scripted tap misses the button.
    SmButton* button = entry::addButton(popup, "demo_button", engine::Size(320, 110), engine::Vec2(0, -120),
                                        engine::Vec2(0.5f, 0.5f));
    button->setLabel(SmLabel::createSTF("Play", "UTM American Sans.ttf", 48), engine::Vec2(-0.5f, -0.5f),
                     engine::Vec2(0.5f, 0.5f));
    button->setFastMode(true);
    button->setOnClick(std::move(onPlay));
    popup->show();
}

}  // namespace

// Repeats the popup's layout instead of asking the button: a visible area of 1920x1080 gives (960,
// 420).
engine::Vec2 demoPlayButtonPosition() {
    engine::Size win = engine::Director::getInstance()->getVisibleSize();
    return engine::Vec2(win.width / 2, win.height / 2 - 120);
}

void showLiveDemo(std::function<void()> onPlay) {
    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    auto* screen = DemoScreen::create();
    scene->addChild(screen);
    engine::Size win = director->getVisibleSize();
    screen->addChild(engine::LayerColor::create(engine::Color4B(24, 40, 32, 255)), -10);
    SuperManager::getInstance()->setScreen(screen);
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    // The skeletons load in the background; each walks across the bottom once it is there.
    auto placed = std::make_shared<int>(0);
    // The callback outlives this function, so the counter it advances is shared on the heap. Once
    // all three are placed, later calls fall straight through the loop.
    screen->schedule(
        [screen, placed, win](float) {
            const char* names[] = {"demo/monster", "demo/tower", "demo/bullet"};
            const char* anims[] = {"walk", "lv1attack", "flying"};
            while (*placed < 3) {
                auto* node = SkeletonLoader::getInstance()->getSkeleton(names[*placed]);
                // Not loaded yet: the next call tries the same one again. The order is fixed, so a
                // slow skeleton also holds back those after it.
                if (!node) return;
                node->setAnimation(0, anims[*placed], true);
                node->setScale(2);
                // Places them at 0.2, 0.5 and 0.8 of the width: 384, 960 and 1536 when it is 1920.
                node->setPosition(win.width * (0.2f + 0.3f * float(*placed)), 40);
                screen->addChild(node, 5);
                // Only the first one travels, half the width to the right and back in eight
                // seconds; the others animate on the spot.
                if (*placed == 0)
                    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        {engine::MoveBy::create(4, engine::Vec2(win.width * 0.5f, 0)),
                         engine::MoveBy::create(4, engine::Vec2(-win.width * 0.5f, 0))})));
                ++*placed;
            }
        },
        "demo skeletons");
    buildDemoPopup(std::move(onPlay));
}

std::string runDemoScene(int frames) {
    auto* director = engine::Director::getInstance();
    auto* manager = SuperManager::getInstance();

    SmEventTarget* previous = manager->getScreen();
    engine::Renderer* previousRenderer = director->getRenderer();
    engine::RecordingRenderer recorder;
    // The recorder lives on this function's stack, so the old renderer must be back in the
    // director before returning.
    director->setRenderer(&recorder);

    auto* scene = engine::Scene::create();
    auto* screen = DemoScreen::create();
    scene->addChild(screen);
    screen->addChild(engine::LayerColor::create(engine::Color4B(20, 20, 20, 255)), -10);
    manager->setScreen(screen);
    // Pushing keeps a scene that is already running underneath, so it can be popped back to below.
    if (director->getRunningScene()) director->pushScene(scene);
    else director->runWithScene(scene);
    director->stepFrames(2, 1.0f / 60);

    int clicks = 0;
    buildDemoPopup([&clicks] { ++clicks; });
    // At least one frame runs before the tap, even when the count is zero or negative.
    director->stepFrames(frames > 0 ? frames : 1, 1.0f / 60);
    director->getEventDispatcher()->tap(demoPlayButtonPosition());
    director->stepFrames(1, 1.0f / 60);

    // Read before the clean-up, which steps a frame of its own.
    std::string out = recorder.describe();
    out += "popups: " + std::to_string(screen->getPopupCount()) + ", button clicks: " + std::to_string(clicks) + "\n";

    screen->onStop();
    manager->setScreen(previous);
    director->setRenderer(previousRenderer);
    // Pops only when another scene lies below; a demo that started the first scene leaves it
    // running.
    if (director->getSceneCount() > 1) director->popScene();
    director->stepFrames(1, 1.0f / 60);
    return out;
}
