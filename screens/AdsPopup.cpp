// The server-driven promotion popup.
#include "screens/AdsPopup.h"

#include <functional>

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Device.h"
#include "screens/MetaPopups.h"
#include "screens/PlayScreen.h"
#include "ui/EntryWidgets.h"
#include "ui/SmAvatar.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {
// Turns a map sent by the server into a popup with one button. build() checks the map before it
// creates anything visible, and show() puts the popup on screen only if that check passes. The
// table below serves twice: build() uses it to refuse an unlisted target, and act() uses it to
// find the world button to open. A web address skips the table and goes to the device instead.
constexpr int kBackground = 59, kButtonImage = 60, kFrameImage = 61, kCloseImage = 62;
const engine::Vec2 kCentre(0.5f, 0.5f);
engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }

// A promotion's target and the world-map button that opens the same thing, with the shop tab.
struct Target {
    const char* name;
    GameWorld::Button button;
    const char* tab;
};
// An empty tab means that act() sends no "tab" entry. Several names share SHOP and differ only
// here: "shop_skill" gives SHOP with tab "skill".
constexpr Target kTargets[] = {
    {"pack", GameWorld::NEW_PACK, ""},       {"pvp", GameWorld::ARENA, ""},
    {"shop_gem", GameWorld::GEM, "gem"},     {"shop_gold", GameWorld::GOLD, "gold"},
    {"shop_chest", GameWorld::SHOP, "chest"}, {"shop_special", GameWorld::SHOP, "special"},
    {"shop_skill", GameWorld::SHOP, "skill"},
};

const Target* findTarget(const std::string& name) {
    for (const Target& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}
}  // namespace

AdsPopup* AdsPopup::show(Obj* promotion) {
    auto* p = new AdsPopup();
    p->autorelease();
    // A refused popup needs no delete: the autorelease above already gave up its only reference.
    if (!p->build(promotion)) return nullptr;
    p->SmPopup::show();
    return p;
}

bool AdsPopup::build(Obj* promotion) {
    if (!promotion || !promotion->is(Obj::Map)) return false;
    const std::string title = promotion->getString("title", "");
    const std::string caption = promotion->getString("buttonText", "");
    target = promotion->getString("target", "");
    url = promotion->getString("url", "");
    if (title.empty() || caption.empty()) return false;
    // The address matters only when the target is "url"; for the rest, the name must be in
    // kTargets.
    if (target == "url" ? !PlayScreen::isWebAddress(url) : !findTarget(target)) return false;

    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size());
    entry::addLabelSTF(this, title, "", entry::scalef(47), at(0, 430), 0xFFE9BA, kCentre);
    picture = SmAvatar::create(entry::scalef(900, 600), m->getImage(kFrameImage), entry::scalef(12));
    picture->setAnchorPoint(kCentre);
    picture->setPosition(at(0, 20));
    picture->setEnable(false);  // a picture, not a button
    addChild(picture);
    const std::string image = promotion->getString("image", "");
    // The file name comes from the hash of the image string, so the same string gives the same
    // name within a run.
    if (!image.empty()) picture->setImage(image, "promotion_" + std::to_string(std::hash<std::string>()(image)) + ".png");
    SmButton* go = entry::withCaption(entry::addButton(this, m->getImage(kButtonImage), at(0, -390), kCentre), caption,
                                      entry::scalef(42));
    go->setOnClick([this] { act(); });
    addCloseButton(m->getImage(kCloseImage), at(650, 400));
    return true;
}

void AdsPopup::act() {
    // hide() may drop the last reference, and target and url are still read after it.
    engine::RefPtr<AdsPopup> self(this);
    hide();
    if (target == "url") {
        engine::Device::openURL(url);
        return;
    }
    if (const Target* t = findTarget(target)) {
        Obj* data = Obj::create(Obj::Map);
        if (*t->tab) data->add("tab", t->tab);
        MetaPopups::onWorldButton(t->button, data);
    }
}
