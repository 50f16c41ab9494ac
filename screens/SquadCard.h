#pragma once
#include <cstdint>
#include <string>

#include "ui/SmButton.h"

class Info;
class SmLabel;
class SmScale9Sprite;
class SmSprite;

// One definition on the squad screens: its icon, level, cards (or uses) and, while its research
// runs, the time left; an "add" mark, and the selection and focus looks. A card without a
// definition is an empty squad slot. The whole card is the button.
//
// Main thread. Owned by the squad popup's rows, the upgrade screen's slots and its list (where
// cards are recycled: setInfo re-fills one in place).
class SquadCard : public SmButton {
public:
    static SquadCard* create(const engine::Size& size);

    // The card shows `info` of squad kind `kind` (SquadSelection::Index); null: an empty slot.
    void setInfo(Info* info, int kind);
    Info* getInfo() const { return info; }
    int getKind() const { return kind; }
    // Redraws the texts from the definition (after a purchase or a finished research).
    void refresh();

    void setAddMark(bool on);
    bool hasAddMark() const;
    void setSelectedLook(bool on);
    bool isSelectedLook() const;
    void setFocusLook(bool on);
    bool isFocusLook() const;

    // What the card writes, for a definition of a kind.
    // "Level %d" with the research (hero) level + 1; nothing for skills.
    static std::string levelText(Info* info, int kind);
    // Heroes: cards owned / needed, or "MAX" at the highest level; buildings: "MAX" once every
    // research step is done; skills: the uses left.
    static std::string cardsText(Info* info, int kind);
    // "%dh %dm %ds" from one hour on, else "%dm %ds".
    static std::string timeText(int64_t seconds);

    SmLabel* getLevelLabel() const { return levelLabel; }
    SmLabel* getCardsLabel() const { return cardsLabel; }
    SmLabel* getTimeLabel() const { return timeLabel; }
    SmSprite* getIcon() const { return icon; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    bool initCard(const engine::Size& size);
    // The research countdown; hidden when no research runs.
    void updateTime();

    Info* info = nullptr;
    int kind = 0;
    int64_t shownSeconds = -1;
    SmScale9Sprite* focusLook = nullptr;
    SmScale9Sprite* selectedLook = nullptr;
    SmScale9Sprite* frame = nullptr;
    SmSprite* icon = nullptr;
    SmSprite* addMark = nullptr;
    SmLabel* levelLabel = nullptr;
    SmLabel* cardsLabel = nullptr;
    SmLabel* timeLabel = nullptr;
};
