// The encyclopedia of heroes, monsters and buildings.
#include "screens/EncyPopup.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/GameWorld.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
constexpr int kPanelImage = 178, kTabImage = 181, kCellImage = 181, kCloseImage = 226;
constexpr int kWarm = 0xFFE9BA;
constexpr float kPanelW = 1600, kPanelH = 900, kCell = 170, kMaxStatLevels = 4;
const char* const kTabNames[3] = {"Heroes", "Monsters", "Buildings"};
const char* const kStatNames[4] = {"Health", "Damage", "Armor", "Resist"};
const engine::Vec2 kCentre(0.5f, 0.5f), kLeft(0, 0.5f), kTopLeft(0, 1);
engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }

// Holds the reference that new gives; destroyInstance returns it with release().
EncyPopup* g_popup = nullptr;

// The entry's list picture: monsters have a battle icon, the others their squad card's.
std::string iconOf(Info* info) {
    return info->getGroup() == Info::kEnemy ? info->getKey() + "_icon.png" : "squad_ic_" + info->getKey() + ".png";
}

// Compares pointers, so two entries are the same only if they are the same Info object. The search
// is linear.
bool contains(const std::vector<Info*>& list, Info* info) { return std::find(list.begin(), list.end(), info) != list.end(); }
}  // namespace

constexpr const char* EncyPopup::kStats[4];

// Creates the object only. Its widgets are built on the first show(), so the label, grid and tab
// pointers are null until then.
EncyPopup* EncyPopup::getInstance() {
    if (!g_popup) g_popup = new EncyPopup();
    return g_popup;
}

// Leaves the scene before giving up its own reference, then clears the pointer, so a later
// getInstance() starts with a new popup instead of a dangling one.
void EncyPopup::destroyInstance() {
    if (!g_popup) return;
    g_popup->removeFromParent();
    g_popup->release();
    g_popup = nullptr;
}

// Fills the three tabs from scratch. The met monsters are collected first because the pass over
// the catalogue needs them to tell which monsters are still unknown.
void EncyPopup::buildLists() {
    for (auto& l : lists) l.clear();
    met.clear();
    // Monsters met: every spawn group of the levels reached so far.
    if (GameWorld* world = GameWorld::getInstance()) {
        // Capped by the number of levels in the world: a player at level 12 in a world of 10
        // levels reads indices 0 to 9.
        const int reached = std::min(Manager::getInstance()->getLevel(), world->size());
        for (int i = 0; i < reached; ++i) {
            Obj* level = world->at(i);
            Obj* waves = level ? level->at("wave") : nullptr;
            // A missing level, or a "wave" or "group" that is not an array, ends its loop at once,
            // so incomplete level data adds no monsters instead of failing.
            for (int w = 0; waves && waves->is(Obj::Array) && w < waves->size(); ++w) {
                Obj* groups = waves->at(w) ? waves->at(w)->at("group") : nullptr;
                for (int g = 0; groups && groups->is(Obj::Array) && g < groups->size(); ++g) {
                    Obj* spawn = groups->at(g);
                    Info* info = spawn && spawn->is(Obj::Map) ? UnitCatalogue::getInfo(spawn->getString("name", "")) : nullptr;
                    // The same monster appears in many groups, so it is added once, at its first
                    // appearance. This gives the met monsters the order in which the levels
                    // introduce them.
                    if (info && info->getGroup() == Info::kEnemy && !contains(met, info)) met.push_back(info);
                }
            }
        }
    }
    std::vector<Info*> others;
    for (Info* info : UnitCatalogue::getInfos()) {
        // The order of the tests matters: a hero goes to the heroes whatever its group. A met
        // monster fails the second test and matches no later one, so it is not listed twice; it
        // comes in through the met list below.
        if (info->getSpecialType() == Info::kHero) lists[HEROES].push_back(info);
        else if (info->getGroup() == Info::kEnemy && !contains(met, info)) others.push_back(info);
        else if (info->getGroup() == Info::kBuilding) lists[BUILDINGS].push_back(info);
    }
    lists[MONSTERS] = met;
    lists[MONSTERS].insert(lists[MONSTERS].end(), others.begin(), others.end());
}

// Runs once, from the first show(). Positions are measured from the popup's centre, so the close
// button at (740, 390) is in the upper right corner of the 1600 by 900 panel.
void EncyPopup::build() {
    built = true;
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kPanelImage), entry::scalef(kPanelW, kPanelH));
    addCloseButton(m->getImage(kCloseImage), at(kPanelW / 2 - 60, kPanelH / 2 - 60));
    entry::addLabelSTF(this, "ENCYCLOPEDIA", "", entry::scalef(47), at(0, kPanelH / 2 - 60), kWarm, kCentre);
    for (int i = 0; i < 3; ++i) {
        tabs[i] = entry::withCaption(SmButton::create(entry::scalef(260, 80), m->getImage(kTabImage), "", nullptr,
                                                      engine::Vec2(-0.5f, -0.5f), kCentre),
                                     kTabNames[i], entry::scalef(36));
        tabs[i]->setAnchorPoint(kCentre);
        // The tab centres are 280 apart, at x = -620, -340 and -60, which keeps the row above the
        // grid.
        tabs[i]->setPosition(at(-620 + 280 * i, kPanelH / 2 - 160));
        tabs[i]->setOnClick([this, i] { showTab(i); });
        addChild(tabs[i]);
    }
    // Wide enough for four cells of 170, that is 680. Centred at x = -400 it spans -740 to -60,
    // which leaves the right side for the selected entry.
    grid = SmGridView::create(this, entry::scalef(4 * kCell, 600));
    grid->setAnchorPoint(kCentre);
    grid->setPosition(at(-400, -90));
    grid->setClipable(true);
    addChild(grid);

    // The selected entry: preview on top, name, description, then a row per statistic with a
    // column per level.
    previewHolder = engine::Node::create();
    previewHolder->setPosition(at(380, 80));
    addChild(previewHolder);
    nameLabel = entry::addLabelSTF(this, "", "", entry::scalef(44), at(380, 40), kWarm, kCentre);
    descLabel = entry::addLabelSTF(this, "", "", entry::scalef(28), at(100, -10), 0xFFFFFF, kTopLeft);
    descLabel->setMaxLineWidth(entry::scalef(560));
    for (int i = 0; i < 4; ++i) {
        // The rows go down in steps of 55, at y = -180, -235, -290 and -345. The index ties a
        // caption to its value label, so kStatNames and kStats must keep the same order.
        entry::addLabelSTF(this, kStatNames[i], "", entry::scalef(30), at(100, -180 - 55 * i), kWarm, kLeft);
        statLabels[i] = entry::addLabelSTF(this, "", "", entry::scalef(30), at(290, -180 - 55 * i), 0xFFFFFF, kLeft);
    }
}

// The order is needed: showTab uses the widgets that build() makes and the lists that buildLists()
// fills.
void EncyPopup::show() {
    if (!built) build();
    buildLists();
    SmPopup::show();
    showTab(HEROES);
}

void EncyPopup::showTab(int index) {
    // The index selects an element of lists and tabs, so a value outside the three tabs is ignored
    // and the current tab stays.
    if (index < HEROES || index > BUILDINGS) return;
    // Set before the grid gets its adapter, because getItemCount and getItem read lists[tab].
    tab = index;
    for (int i = 0; i < 3; ++i) tabs[i]->setOpacity(i == tab ? 255 : 150);
    grid->setAdapter(this);
    grid->scrollToBegin(false);
    // Selects the first entry of the tab; an empty tab clears the details by passing null.
    showObject(lists[tab].empty() ? nullptr : lists[tab].front());
}

int EncyPopup::levelOf(Info* info) {
    if (!info) return 1;
    if (info->getGroup() == Info::kEnemy) return 1;
    // Research counts from 0 and levels from 1. With 5 levels, an upgrade level of 0 gives 1 and
    // one of 7 gives 5. The inner max keeps the upper bound at 1 or more, since std::clamp needs
    // its bounds in order.
    return std::clamp(info->getUpgradeLevel() + 1, 1, std::max(info->getLevelCount(), 1));
}

std::string EncyPopup::format(const std::string& column, Info* info, int level) {
    return entry::formatString("%d", info ? info->getInt(column, 0, level) : 0);
}

std::string EncyPopup::nameOf(Info* info) const {
    if (!info) return "";
    // The returned placeholder is also the test for an unknown monster: showObject and getItem
    // compare the name with kUnknownName to decide what to hide.
    if (info->getGroup() == Info::kEnemy && !contains(met, info)) return kUnknownName;
    return info->getName();
}

// Fills the right side for one entry, or empties it for null. It is called for the first entry of
// a tab and by a tap on a cell.
void EncyPopup::showObject(Info* info) {
    selected = info;
    previewHolder->removeAllChildren();
    // The skeleton was a child of the holder just emptied and may be gone, so the pointer must not
    // outlive it.
    preview = nullptr;
    if (!info) {
        nameLabel->setString("");
        descLabel->setString("");
        for (SmLabel* l : statLabels) l->setString("");
        return;
    }
    const bool known = nameOf(info) != kUnknownName;
    nameLabel->setString(nameOf(info));
    const std::string desc = info->getData() ? info->getData()->getString("desc", "") : "";
    descLabel->setString(known ? desc : "Meet it in battle to learn more.");
    // Every level the definition describes, up to the columns there is room for.
    const int levels = info->getGroup() == Info::kEnemy ? 1 : std::clamp(info->getLevelCount(), 1, int(kMaxStatLevels));
    for (int i = 0; i < 4; ++i) {
        std::string row;
        // The separator goes before every value but the first, so values 10, 20 and 30 read "10  /
        // 20  /  30". An unknown monster gets a single "?".
        for (int l = 1; l <= levels; ++l) row += (l > 1 ? "  /  " : "") + (known ? format(kStats[i], info, l) : std::string("?"));
        statLabels[i]->setString(row);
    }
    if (known) SmAudioManager::getInstance()->playSound(info->getSound(Info::kUnit, 1));

    const std::string file = "x_" + info->getKey();
    // The file is looked for first, so an entry without a skeleton goes to the picture below. A
    // skeleton that fails to load leaves preview null and ends there too.
    if (engine::FileUtils::getInstance()->isFileExist(file + ".json")) preview = SkeletonLoader::getInstance()->getSkeleton(file);
    if (preview) {
        const double scale = info->getData() ? info->getData()->getDouble("preview", 1.0) : 1.0;
        preview->setScale(float(scale));
        // The home is tested before the building group, so it gets its own animation even if it
        // belongs to that group.
        const char* animation = info->getSpecialType() == Info::kHome ? "100per"
                                : info->getGroup() == Info::kBuilding ? "lv1idle" : "idle";
        preview->setAnimation(0, animation, true);
        previewHolder->addChild(preview);
        if (info->getData() && info->getData()->contain("previewBone")) {
            if (auto* extra = SkeletonLoader::getInstance()->getSkeleton("x_" + info->getData()->getString("previewBone", ""))) {
                // Added to the preview and not to the holder, so it takes on the preview's scale
                // and is removed with it.
                preview->addChild(extra);
            }
        }
    } else {
        // No preview skeleton: the entry's own picture, larger.
        SmSprite* icon = SmSprite::create(iconOf(info));
        icon->setScale(1.6f);
        icon->setPosition(at(0, 150));
        if (!known) icon->setColor(engine::Color3B(20, 20, 20));
        previewHolder->addChild(icon);
    }
}

// Makes a new cell on each call and leaves the reuse node untouched. An index outside the current
// tab's list gives null.
engine::Node* EncyPopup::getItem(int index, engine::Node* reuse) {
    if (index < 0 || index >= int(lists[tab].size())) return nullptr;
    Info* info = lists[tab][index];
    SuperManager* m = SuperManager::getInstance();
    // The cell is 14 smaller than its 170 slot, which leaves a gap between neighbours.
    SmButton* cell = SmButton::create(entry::scalef(kCell - 14, kCell - 14), m->getImage(kCellImage), "", nullptr,
                                      engine::Vec2(-0.5f, -0.5f), kCentre);
    const engine::Size size = cell->getContentSize();
    SmSprite* icon = SmSprite::create(iconOf(info));
    // The smaller of the two ratios keeps the whole picture within 80% of the cell. In a cell of
    // 156, a picture 312 wide and 156 high gets min(0.4, 0.8) = 0.4. The floor of 1 avoids a
    // division by zero for an empty picture.
    const float fit = std::min(size.width * 0.8f / std::max(icon->getContentSize().width, 1.f),
                               size.height * 0.8f / std::max(icon->getContentSize().height, 1.f));
    // Small pictures keep their own size instead of being enlarged.
    icon->setScale(std::min(fit, 1.f));
    icon->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    if (nameOf(info) == kUnknownName) icon->setColor(engine::Color3B(20, 20, 20));  // a silhouette
    cell->addChild(icon);
    // Captures the entry and not its index, so the tap does not depend on what lists[tab] holds at
    // that moment.
    cell->setOnClick([this, info] { showObject(info); });
    (void)reuse;
    return cell;
}

int EncyPopup::getItemCount() { return int(lists[tab].size()); }
float EncyPopup::getItemSize() { return entry::scalef(kCell); }
float EncyPopup::getGroupSize() { return entry::scalef(kCell); }
