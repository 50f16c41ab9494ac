// The settings popup with its volume sliders, the player id and the self-scrolling credits.
#include "screens/SettingPopup.h"

#include <algorithm>
#include <functional>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "screens/SmartFlow.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmScrollView.h"
#include "ui/SmSlider.h"
#include "ui/SmSprite.h"

namespace {
// Builds the settings popup once and then reuses it, with a credits overlay that is itself built
// only when first asked for. Slider changes go to the audio manager, and the slider is then set to
// the value the manager really holds. The credits are moved by stepCredits, a scheduled callback
// on the overlay that acts only while autoScroll is set and the overlay is visible. showAbout sets
// that flag; hideAbout, a touch on the list or reaching the end clears it.
constexpr int kSheet = 17, kBackground = 225, kClose = 226, kMusicCursor = 227, kSoundCursor = 228, kBar = 229,
              kTrack = 230, kAboutButton = 224, kShade = 468, kLogo = 101;
constexpr int kTitleText = 90, kAboutText = 91, kMusicText = 94, kSoundText = 95;
constexpr int kWarm = 0xFFE9BA, kNameColour = 0xFFE9BA, kDefaultColour = 0xFFFFFF;
constexpr float kSliderMargin = 25, kLineHeight = 50, kAboutDepth = 128;
const engine::Vec2 kCentre(0.5f, 0.5f), kLeft(0, 0.5f);

SettingPopup* g_popup = nullptr;

// Takes every tap on its area, so a tap beside the credits closes them and nothing below.
class TapCatcher : public SmTouchGroup {
public:
    static TapCatcher* create(const engine::Size& size, std::function<void()> onTap) {
        auto* t = new TapCatcher();
        t->autorelease();
        t->setContentSize(size);
        t->setAnchorPoint(engine::Vec2(0, 0));
        t->onTap = std::move(onTap);
        return t;
    }
    // Claims the touch when a child takes it or when it lies within the area, so onTouchEnded
    // arrives here and can run onTap.
    bool onTouchBegan(engine::Touch* touch) override { return SmTouchGroup::onTouchBegan(touch) || contain(touch); }
    void onTouchEnded(engine::Touch* touch) override {
        SmTouchGroup::onTouchEnded(touch);
        if (onTap) onTap();
    }

private:
    std::function<void()> onTap;
};

engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

const char* const SettingPopup::kCredits[] = {
    "GAME DESIGNER",      "Ilse Marwick",    "",
    "UI ARTIST",          "Tomas Vey",       "",
    "CHARACTER ARTIST",   "Ruth Calder",     "",
    "ENVIRONMENT ARTIST", "Oren Balfe",      "",
    "ANIMATOR",           "Mira Seddon",     "",
    "DEVELOPER",          "Brennvale team",  "",
    "SOUND COMPOSER",     "Jory Fenwick",    "",
    "QUALITY ASSURANCE",  "Alda Rowe",       "",
    "Thank you for playing!",
};
// The header declares the array without a size, so the count can only be taken here, after the
// initialiser.
const int SettingPopup::kCreditLines = int(sizeof(kCredits) / sizeof(kCredits[0]));

SettingPopup* SettingPopup::getInstance() { return g_popup; }

// The release gives back the reference that new created in showSetting; the next showSetting
// builds everything again, the credits included.
void SettingPopup::destroyInstance() {
    if (!g_popup) return;
    g_popup->removeFromParent();
    g_popup->release();
    g_popup = nullptr;
}

void SettingPopup::showSetting() {
    if (!g_popup) {
        g_popup = new SettingPopup();
        g_popup->build();
    }
    g_popup->show();
    // The popup is kept between openings, so credits left open the last time must be hidden again.
    if (g_popup->about) g_popup->hideAbout();
    g_popup->updateUID();
}

void SettingPopup::build() {
    SuperManager* m = SuperManager::getInstance();
    const std::string sheet = m->getPlist(kSheet);
    if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    setBackground(m->getImage(kBackground), engine::Size());
    addCloseButton(m->getImage(kClose), at(475, 275));
    entry::addLabelSTF(this, entry::getString(kTitleText), "", entry::scalef(47), at(0, 310), kWarm, kCentre);
    entry::addLabelSTF(this, entry::getString(kMusicText), "", entry::scalef(47), at(-400, 135), kWarm, kLeft);
    entry::addLabelSTF(this, entry::getString(kSoundText), "", entry::scalef(47), at(-400, 5), kWarm, kLeft);
    SmAudioManager* audio = SmAudioManager::getInstance();
    music = SmSlider::create(m->getImage(kMusicCursor), m->getImage(kBar), m->getImage(kTrack), entry::scalef(kSliderMargin));
    music->setPosition(at(90, 135));
    // The stored volume is set before the change handler is attached, so that filling in the
    // slider does not write back to the audio manager.
    music->setValue(audio->getMusicVolume());
    music->setOnChanged([this](float v) { setMusicVolume(v); });
    addChild(music);
    sound = SmSlider::create(m->getImage(kSoundCursor), m->getImage(kBar), m->getImage(kTrack), entry::scalef(kSliderMargin));
    sound->setPosition(at(90, 5));
    sound->setValue(audio->getSoundVolume());
    sound->setOnChanged([this](float v) { setSoundVolume(v); });
    addChild(sound);
    SmButton* aboutButton = entry::withCaption(entry::addButton(this, m->getImage(kAboutButton), at(0, -245), kCentre),
                                           entry::getString(kAboutText), entry::scalef(42));
    aboutButton->setOnClick([this] { showAbout(); });
    uid = entry::addLabelSTF(this, "", "", entry::scalef(45), at(0, -115), kDefaultColour, kCentre);
    addSnow2(this, at(0, 310), 0);
}

void SettingPopup::updateUID() {
    // An id of 42 reads "UID: 000042"; ids longer than six digits are shown in full.
    if (uid) uid->setString(entry::formatString2("UID: %06d", SuperManager::getInstance()->getUID()));
}

void SettingPopup::setMusicVolume(float v) {
    SmAudioManager* audio = SmAudioManager::getInstance();
    audio->setMusicVolume(v);
    // The manager may hold a value other than v, and the slider follows it. The comparison also
    // ends the loop that setValue could start through the change handler: on the second pass the
    // values agree.
    if (music && music->getValue() != audio->getMusicVolume()) music->setValue(audio->getMusicVolume());
}

void SettingPopup::setSoundVolume(float v) {
    SmAudioManager* audio = SmAudioManager::getInstance();
    audio->setSoundVolume(v);
    if (sound && sound->getValue() != audio->getSoundVolume()) sound->setValue(audio->getSoundVolume());
}

// The popup places its children around its centre, while the overlay is as large as the screen and
// places its own from the lower left corner, hence the halves of the screen size below. Everything
// hangs on the overlay, so hideAbout needs to hide only that node.
void SettingPopup::buildAbout() {
    SuperManager* m = SuperManager::getInstance();
    const engine::Size screen = entry::ScreenSize();
    about = SmTouchGroup::create();
    about->setContentSize(screen);
    about->setAnchorPoint(kCentre);
    addChild(about, int(kAboutDepth));
    auto* shade = entry::addScale9Sprite(about, m->getImage(kShade), screen, engine::Vec2(screen.width / 2, screen.height / 2), kCentre);
    shade->setOpacity(220);
    shade->setColor(engine::Color3B(0, 0, 0));
    // A tap anywhere the list does not take closes the credits.
    about->addChild(TapCatcher::create(screen, [this] { hideAbout(); }));

    const float h = entry::scalef(kLineHeight);
    const engine::Size view = entry::scalef(600, 570);  // the list's window
    // The content is 32 lines high, which the credits just fill: the first line sits 7 line
    // heights below the top and the 25th at 31, one line height above the bottom. A longer list
    // needs a larger number here.
    const float inner = std::max(32 * h, view.height);
    credits = SmScrollView::create(view, inner, true);
    credits->setAnchorPoint(kCentre);
    credits->setPosition(engine::Vec2(screen.width / 2, screen.height / 2 - entry::scalef(25)));
    credits->setClipable(true);
    about->addChild(credits);
    SmTouchGroup* content = credits->getContent();
    // A touch on the list stops the scrolling and lets the finger take over.
    auto* hold = SmartFlow::create();
    hold->setContentSize(engine::Size(view.width, inner));
    hold->setOnDone([this] { autoScroll = false; });
    content->addChild(hold);
    entry::addLabelSTF(content, "v2.2", "", entry::scalef(35), engine::Vec2(view.width / 2, inner - entry::scalef(200)), kDefaultColour, kCentre);
    float y = inner - 6 * h;
    // Set at the start and after each empty line, so the next text is drawn as a caption and those
    // after it as names. The closing thanks follows an empty line and so gets the caption style.
    // Empty lines still use up a line height, because y moves before the test.
    bool caption = true;
    for (int i = 0; i < kCreditLines; ++i) {
        y -= h;
        const std::string line = kCredits[i];
        if (line.empty()) {
            caption = true;
            continue;
        }
        entry::addLabelSTF(content, line, "", entry::scalef(caption ? 35 : 40), engine::Vec2(view.width / 2, y),
                           caption ? kDefaultColour : kNameColour, kCentre);
        caption = false;
    }
    entry::addSprite(about, m->getImage(kLogo), engine::Vec2(screen.width / 2, screen.height / 2 + entry::scalef(350)), kCentre);
    // Scheduled once, when the overlay is built, and never stopped here; stepCredits itself
    // returns early while there is nothing to scroll.
    about->schedule([this](float dt) { stepCredits(dt); }, "credits");
}

void SettingPopup::showAbout() {
    if (!about) buildAbout();
    about->setVisible(true);
    // Back to the start first, so each opening scrolls the credits from the top rather than from
    // where they were left.
    credits->scrollToBegin(false);
    autoScroll = true;
}

void SettingPopup::hideAbout() {
    if (!about) return;
    about->setVisible(false);
    autoScroll = false;
}

// While the credits are open, a request to go back closes only them and answers false without
// asking the base class; the next one reaches the popup itself.
bool SettingPopup::requestBack(bool outside) {
    if (about && about->isVisible()) {
        hideAbout();
        return false;
    }
    return SmPopup::requestBack(outside);
}

// Each call moves the list by 1.5 design units whatever the elapsed time, which makes 90 units a
// second at 60 calls a second. The last step is cut to the maximum offset, and autoScroll is
// cleared there so the list rests at the end.
void SettingPopup::stepCredits(float) {
    if (!autoScroll || !about->isVisible()) return;
    const float end = credits->getMaxOffset();
    const float next = credits->getCurrentOffset() + entry::scalef(1.5f);
    if (next >= end) {
        credits->setOffset(end, false);
        autoScroll = false;
        return;
    }
    credits->setOffset(next, false);
}
