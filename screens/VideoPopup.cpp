// The walkthrough-video offer.
#include "screens/VideoPopup.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Device.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {
// Keeps one popup and reuses it for whichever level is asked for. show stores the level number and
// builds the widgets on the first call only. The button's handler works out the address from the
// stored number when pressed, so one build serves different levels.
constexpr int kBackground = 451, kButtonImage = 452, kCloseImage = 453;
constexpr int kTextColour = 0xFFE9BA;
const engine::Vec2 kCentre(0.5f, 0.5f);
engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }
VideoPopup* g_popup = nullptr;
}  // namespace

VideoPopup* VideoPopup::getInstance() {
    if (!g_popup) g_popup = new VideoPopup();
    return g_popup;
}

void VideoPopup::destroyInstance() {
    if (!g_popup) return;
    // Taken off its parent first, then the reference from new is dropped. Clearing the pointer
    // lets the next getInstance make a fresh popup.
    g_popup->removeFromParent();
    g_popup->release();
    g_popup = nullptr;
}

void VideoPopup::build() {
    loaded = true;
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size());
    entry::addLabelSTF(this, "WALKTHOUGH", "", entry::scalef(45), at(0, 315), kTextColour, kCentre);
    addCloseButton(m->getImage(kCloseImage), at(477, 284));
    SmLabel* text = entry::addLabelSTF(this, "Subcribe our channel to get walkthough\ninstruction and many valuable rewards", "",
                                       entry::scalef(40), at(0, 175), 0xFFFFFF, kCentre);
    text->setAlignment(engine::TextHAlignment::Center);
    SmButton* go = entry::withCaption(entry::addButton(this, m->getImage(kButtonImage), at(0, -270), kCentre), "GO TO CHANNEL",
                                      entry::scalef(42));
    go->setOnClick([this] { openChannel(); });
}

void VideoPopup::show(int n) {
    number = n;
    if (!loaded) build();
    SmPopup::show();
}

// For level 12 this is the channel address followed by "/12".
std::string VideoPopup::pageAddress() const { return std::string(kChannel) + entry::formatString("/%d", number); }

void VideoPopup::openChannel() {
    engine::Device::openURL(pageAddress());
    hide();
}
