#pragma once
#include <string>
#include <vector>

#include "core/Obj.h"

class Info;

// The player's squad: which buildings can be built, which heroes deployed and which skills are
// on the skill bar. A map of definition key -> 1 kept in "squad.bin" (compact JSON) in the
// writable directory, read once when the store is created and written whole after every change.
//
// Main thread only. Callers: the squad screens (changing the selection), the level screen (its
// build menu, hero bar and skill bar) and the battle host (what a level preloads).
class SquadSelection {
public:
    enum Index { TOWER = 0, HERO = 1, SKILL = 2 };
    // What the squad screens' slots and the battle bars hold; the selection never grows past
    // them, and an edited file with more is cut back to them in catalogue order.
    static constexpr int kSlots[3] = {4, 5, 3};
    enum class Result { Done, SlotsFull, NotSaved };

    // The game's store on "squad.bin" in the writable directory, created on first use.
    static SquadSelection& getInstance();

    // A store on `path` (relative paths are under the writable directory), read at once. A
    // missing file is a fresh install; an unreadable one is set aside as `path` + ".bad" and the
    // default selection is used, with the reason in loadMessage().
    explicit SquadSelection(const std::string& path);
    SquadSelection(const SquadSelection&) = delete;
    SquadSelection& operator=(const SquadSelection&) = delete;

    bool isSelected(const Info* info) const;
    // Turning on in a full slot kind changes nothing (SlotsFull). NotSaved: the selection
    // changed but could not be written; saveMessage() says why.
    Result setSelected(const Info* info, bool on);
    bool save();

    // Tops the buildings (the Town Center aside) up to four with the unselected ones in
    // catalogue order; fewer when the catalogue has fewer. Saves when it selected any.
    void sureTowerCount();
    // Definitions in catalogue order, at most the slot count: TOWER tops up first and leaves out
    // the Town Center; HERO only owned heroes; SKILL, with `usableOnly`, only skills with uses left.
    std::vector<Info*> getSelected(Index index, bool usableOnly = false);
    // What a battle host answers the battle (BattleHost::getSquad): the definition names of
    // getSelected(kind, true); nothing for a kind outside 0..2.
    std::vector<std::string> getSquad(int kind);
    // Unselects what getSelected(index) returns, and saves.
    bool clear(Index index);

    // Why the file was not read ("" when it was, or was missing).
    const std::string& loadMessage() const { return loadMessage_; }
    const std::string& saveMessage() const { return saveMessage_; }
    const Obj& squad() const { return squad_; }

    // The catalogue's candidates of one kind, in catalogue order (the squad screens list them).
    static std::vector<Info*> candidates(Index index);

private:
    static bool belongs(const Info* info, Index index);
    int countSelected(Index index) const;
    void load();

    std::string path_;
    Obj squad_{Obj::Map};
    std::string loadMessage_, saveMessage_;
};
