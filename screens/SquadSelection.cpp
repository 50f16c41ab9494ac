// The player's squad.
#include "screens/SquadSelection.h"

#include <cstdio>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "platform/engine/io/FileUtils.h"

namespace {

std::string resolve(const std::string& path) {
    auto* files = engine::FileUtils::getInstance();
    return files->isAbsolutePath(path) ? path : files->getWritablePath() + path;
}

}  // namespace

SquadSelection& SquadSelection::getInstance() {
    // Never deleted, so the store remains usable while other static objects are destroyed at exit.
    static SquadSelection* instance = new SquadSelection("squad.bin");
    return *instance;
}

SquadSelection::SquadSelection(const std::string& path) : path_(resolve(path)) { load(); }

void SquadSelection::load() {
    squad_.clear();
    auto* files = engine::FileUtils::getInstance();
    std::string bytes;
    // Leaves the squad empty and loadMessage_ blank, so a missing file does not count as a
    // failure.
    if (!files->isFileExist(path_)) return;  // a fresh install
    const char* why = nullptr;
    // The tests run in order and stop at the first failure, so the parser gets only bytes that
    // were read and are not empty, and the message names the first cause.
    if (!files->getContents(path_, bytes)) why = "it cannot be read";
    else if (bytes.empty()) why = "it is empty";
    else if (!squad_.loadFrom(bytes.data(), static_cast<int>(bytes.size()))) why = "it is not valid JSON";
    else if (!squad_.is(Obj::Map)) why = "it does not hold a map";
    if (!why) return;
    // A failed parse or a valid non-map value may have left something else in squad_; add and
    // getInt need an empty map to work on.
    squad_.clear();
    squad_.setObjType(Obj::Map);
    // Kept aside rather than overwritten by the next save, so a player's file is never lost.
    std::string aside = path_ + ".bad";
    // Makes room for the rename, so only the latest unusable file is kept.
    files->removeFile(aside);
    bool kept = files->renameFile(path_, aside);
    loadMessage_ = "squad selection " + path_ + " is unusable (" + why + "); the default squad is used" +
                   (kept ? ", the old file is kept as " + aside : "");
    std::fprintf(stderr, "warning: %s\n", loadMessage_.c_str());
}

bool SquadSelection::belongs(const Info* info, Index index) {
    switch (index) {
        case TOWER: return info->group == Info::kBuilding && info->specialType != Info::kHome;
        case HERO: return info->specialType == Info::kHero;
        case SKILL: return true;  // the skill list holds nothing else
    }
    return false;
}

std::vector<Info*> SquadSelection::candidates(Index index) {
    std::vector<Info*> out;
    for (Info* info : index == SKILL ? UnitCatalogue::getSkills() : UnitCatalogue::getInfos())
        if (belongs(info, index)) out.push_back(info);
    return out;
}

bool SquadSelection::isSelected(const Info* info) const {
    // A key that is absent reads as 0, so unselected definitions need no entry in the file.
    return info && squad_.getInt(info->getKey(), 0) != 0;
}

// Counts by walking the catalogue, not the map, so keys in the file that match no definition take
// up no slot.
int SquadSelection::countSelected(Index index) const {
    int n = 0;
    for (Info* info : candidates(index)) n += isSelected(info) ? 1 : 0;
    return n;
}

SquadSelection::Result SquadSelection::setSelected(const Info* info, bool on) {
    // Asking for the state a definition already has succeeds without writing the file.
    if (!info || isSelected(info) == on) return Result::Done;
    if (on) {
        // The caller passes no kind, so the lists are searched for the definition. With four
        // buildings selected, a fifth is refused here, before squad_ is touched.
        for (Index index : {TOWER, HERO, SKILL}) {
            bool inList = false;
            for (Info* c : candidates(index)) inList = inList || c == info;
            if (inList && countSelected(index) >= kSlots[index]) return Result::SlotsFull;
        }
        squad_.add(info->getKey(), 1);
    } else {
        squad_.remove(info->getKey());
    }
    // The change stays in memory even when the write fails, and a later successful save will
    // include it.
    return save() ? Result::Done : Result::NotSaved;
}

bool SquadSelection::save() {
    if (squad_.saveTo(path_, "")) {
        saveMessage_.clear();
        return true;
    }
    saveMessage_ = "the squad selection could not be written to " + path_;
    std::fprintf(stderr, "warning: %s\n", saveMessage_.c_str());
    return false;
}

void SquadSelection::sureTowerCount() {
    // Counted once and then kept up to date by the loop. With two selected, the first two
    // unselected candidates are added and the loop stops at four.
    int selected = countSelected(TOWER);
    bool changed = false;
    // One pass over the catalogue: it ends even when there are fewer than four buildings.
    for (Info* info : candidates(TOWER)) {
        if (selected >= kSlots[TOWER]) break;
        if (isSelected(info)) continue;
        squad_.add(info->getKey(), 1);
        ++selected;
        changed = true;
    }
    if (changed) save();
}

std::vector<Info*> SquadSelection::getSelected(Index index, bool usableOnly) {
    // Reading the buildings may therefore write the file, and a building slot freed by setSelected
    // or clear is filled again at the next read.
    if (index == TOWER) sureTowerCount();
    std::vector<Info*> out;
    for (Info* info : candidates(index)) {
        // The limit applies to what was accepted, so heroes not bought and skills used up are
        // skipped without costing a slot.
        if (static_cast<int>(out.size()) >= kSlots[index]) break;
        if (!isSelected(info)) continue;
        if (index == HERO && !info->isBought()) continue;
        if (index == SKILL && usableOnly && info->getRemain() == 0) continue;
        out.push_back(info);
    }
    return out;
}

std::vector<std::string> SquadSelection::getSquad(int kind) {
    std::vector<std::string> names;
    // Rejects numbers outside the enum before the cast, as they would index past kSlots.
    if (kind < TOWER || kind > SKILL) return names;
    for (Info* info : getSelected(static_cast<Index>(kind), true)) names.push_back(info->getName());
    return names;
}

bool SquadSelection::clear(Index index) {
    // getSelected returns its own vector, so removing keys from the map does not disturb the loop,
    // and one save covers all the removals.
    for (Info* info : getSelected(index, false)) squad_.remove(info->getKey());
    return save();
}
