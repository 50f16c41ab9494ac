#pragma once
#include <vector>

#include "ui/SmPopup.h"

class SmLabel;
class SmTouchGroup;
class SquadCard;
class SmButton;
class SquadUpgrade;

// The squad screen: one row of cards per kind (buildings, heroes, skills) showing the current
// selection, each leading to the upgrade screen of its kind. The selection itself lives in
// SquadSelection. One instance, created on first use and reused for the whole run.
//
// Main thread. Callers: the world map's SQUAD button (through the level screen's hooks).
class SquadPopup : public SmPopup {
public:
    static SquadPopup* getInstance();
    // Tests: drops the instance (and its upgrade screen).
    static void destroyInstance();

    // Redraws the row of kind `index` (SquadSelection::Index) from the selection.
    void refresh(int index);
    // Redraws every row and shows the popup.
    void show() override;
    // Opens the upgrade screen on one kind; this row is redrawn when it closes.
    void showUpgrade(int index);

    // The upgrade screen, created on first use.
    SquadUpgrade* getUpgrade();
    SquadCard* getCard(int index, int slot) const { return rows[index].cards.at(slot); }
    int getCardCount(int index) const { return int(rows[index].cards.size()); }

    bool onEvent(SmEvent* event) override;
    SmButton* getCloseButton() const { return closeButton; }
    // The buildings row's button that opens the buildings' screen.
    SmButton* getChangeButton(int index) const { return rows[index].change; }

private:
    struct Row {
        SmTouchGroup* group = nullptr;
        SmLabel* title = nullptr;
        std::vector<SquadCard*> cards;
        SmButton* change = nullptr;
    };
    SquadPopup() = default;
    ~SquadPopup() override;
    bool initPopup();

    Row rows[3];
    SquadUpgrade* upgrade = nullptr;  // retained
    SmButton* closeButton = nullptr;
    static SquadPopup* instance_;
};
