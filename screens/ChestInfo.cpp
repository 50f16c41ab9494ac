// What a chest may hold, shown before buying it.
#include "screens/ChestInfo.h"

#include <algorithm>
#include <cctype>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Lays out a chest's contents as four text rows from the map that describes the pack. show()
// creates an autoreleased popup, has build() fill it and then displays it. The kind worked out
// from the chest's name selects the picture, the default hero count and the quality text, so a
// missing field still gives a full card.
constexpr int kBackground = 178, kCloseImage = 219, kGemIcon = 495, kGoldIcon = 497;
const Vec2 kCentre(0.5f, 0.5f);
float s(float v) { return entry::scalef(v); }
}  // namespace

int ChestInfo::kindOf(const std::string& name) {
    if (name == "Wooden Chest") return 0;
    if (name == "Metallic Chest") return 1;
    // An empty or unknown name also ends here, so kind always fits the three-entry tables.
    return 2;
}

std::string ChestInfo::qualityText(int kind) {
    static const char* const kQuality[] = {"Common to Rare hero", "Rare to Legendary hero", "1 Epic hero warranted"};
    return kQuality[std::clamp(kind, 0, 2)];
}

std::string ChestInfo::heroText(long long heroes) {
    // The clamp comes before the cast, so a huge count cannot overflow int; 0 reads "0 HEROES".
    return heroes == 1 ? "1 HERO" : entry::formatString("%d HEROES", int(std::clamp(heroes, 0LL, 999999LL)));
}

ChestInfo* ChestInfo::show(Obj* pack) {
    auto* p = new ChestInfo();
    p->autorelease();
    p->build(pack);
    p->SmPopup::show();
    return p;
}

void ChestInfo::build(Obj* pack) {
    // With no usable map, the getters read this empty one and return their defaults.
    Obj empty;
    if (!pack || !pack->is(Obj::Map)) pack = &empty;
    const std::string name = pack->getString("name", "");
    const int kind = kindOf(name);
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size(s(900), s(640)));
    titleText = name;
    // toupper is undefined for negative values, hence the unsigned char parameter.
    std::transform(titleText.begin(), titleText.end(), titleText.begin(), [](unsigned char c) { return std::toupper(c); });
    entry::addLabelSTF(this, titleText, "", s(50), Vec2(0, s(250)), 0xFFE9BA, kCentre);
    SmSprite* chest = entry::addSprite(this, entry::formatString("shop_chest%d.png", kind + 1), Vec2(-s(230), s(10)), kCentre);
    chest->setFit(SmSprite::INSIDE, engine::Size(s(300), s(300)));
    // Heroes per kind when the pack has no "addHero": 1, 1 and 10.
    static const long long kHeroes[] = {1, 1, 10};
    const long long gold = std::max(0LL, pack->getInt64("addGold", 10));
    const long long gem = std::max(0LL, pack->getInt64("addGem", 10));
    const long long heroes = std::max(0LL, pack->getInt64("addHero", kHeroes[kind]));
    const std::string texts[4] = {entry::formatMoney(gold, 9), entry::formatMoney(gem, 9), heroText(heroes), qualityText(kind)};
    const int icons[2] = {kGoldIcon, kGemIcon};
    for (int i = 0; i < 4; ++i) {
        // Rows sit 85 apart before scaling: 130, 45, -40 and -125. Only the first two have an
        // icon, so their text starts further right.
        const float y = s(130) - s(85) * i;
        if (i < 2) {
            SmSprite* icon = entry::addSprite(this, m->getImage(icons[i]), Vec2(s(0), y), kCentre);
            icon->setFit(SmSprite::INSIDE, engine::Size(s(56), s(56)));
        }
        rows[i] = entry::addLabelSTF(this, texts[i], "", s(38), Vec2(i < 2 ? s(50) : -s(20), y), i == 3 ? 0xF7E56F : 0xFFFFFF,
                                     Vec2(0, 0.5f));
    }
    addCloseButton(m->getImage(kCloseImage), Vec2(s(400), s(270)));
}

std::string ChestInfo::rowText(int row) const {
    // A row out of range, or one not built yet, gives an empty string.
    return row >= 0 && row < 4 && rows[row] ? rows[row]->getString() : "";
}
