#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/SmGridAdapter.h"
#include "ui/SmPopup.h"

class Info;
class SmButton;
class SmGridView;
class SmLabel;
class SmTouchGroup;
class SquadCard;

// The squad screen of one kind (buildings, heroes or skills): every definition of that kind in
// a grid, the squad slots above it, and a panel for the focused definition with its level-up or
// research button and, while its research runs, the video speed-up. Taps on list cards fill
// slots, taps on slots empty them; the selection is saved through SquadSelection at once.
//
// Main thread. Created and reused by SquadPopup (its showUpgrade), which redraws its own row
// when this one hides.
class SquadUpgrade : public SmPopup, public SmGridAdapter {
public:
    static SquadUpgrade* create();
    ~SquadUpgrade() override;

    // Shows the definitions and the selection of kind `index` (SquadSelection::Index), focused
    // on `info` when given (else the first slot's definition, or the first of the list).
    using SmPopup::show;
    void show(int index, Info* info = nullptr);
    int getKind() const { return kind; }
    // The title of a kind, in the player's language ("Towers", "Heroes", "Skills").
    static std::string kindTitle(int index);

    // Puts the card's definition into the first empty slot: selected, its "add" mark hidden,
    // slots in catalogue order, sound "fly_card". With every slot taken: only the hint "All
    // slots are full!". False when nothing was added.
    bool add(SquadCard* card);
    // Empties the slot showing `info` (sound "player_kick"), unselects it, gives its list card
    // the "add" mark back and packs the slots: filled ones first in their order, then the empty.
    bool remove(Info* info);
    // A tap on a list card: focus it, then add it; a skill without uses asks to buy some instead,
    // a hero the player does not own is only focused, and a card already in the squad opens its
    // level-up or research popup.
    void tapCard(SquadCard* card);
    // A tap on slot `i`: empties it.
    void tapSlot(int i);
    // Focuses a definition: its look in the list and the side panel.
    void focus(Info* info);
    // The video button: visible while the focused building's research runs, "-%d Mins" with the
    // minutes one video takes off the step in force.
    void updateAds();
    // The focused definition's level-up (hero) or research (building) popup.
    void openDetails(Info* info);

    // What the confirmation of "buy some skills" runs (the shop).
    void setOnBuySkill(std::function<void(Info* skill)> hook) { onBuySkill = std::move(hook); }
    // Sound effects by name; the audio manager unless replaced.
    void setSound(std::function<void(const std::string&)> play) { sound = std::move(play); }

    const std::vector<Info*>& getSlots() const { return slots; }
    SquadCard* getSlotCard(int i) const { return slotCards.at(i); }
    const std::vector<Info*>& getInfos() const { return infos; }
    // The shown list card of `info`, or null (off the window, or not yet laid out).
    SquadCard* findListCard(const Info* info) const;
    Info* getFocus() const { return focused; }
    SmButton* getVideoButton() const { return videoButton; }
    SmLabel* getVideoLabel() const { return videoLabel; }
    SmButton* getDetailsButton() const { return detailsButton; }
    SmButton* getCloseButton() const { return closeButton; }
    SmGridView* getGrid() const { return grid; }

    // --- grid adapter ---
    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override { return int(infos.size()); }
    float getItemSize() override;
    float getGroupSize() override;

    bool onEvent(SmEvent* event) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    SquadUpgrade() = default;
    bool initUpgrade();
    void fill(SquadCard* card, Info* info);
    // Redraws the slot cards from `slots`.
    void showSlots();
    void showPanel();
    void play(const std::string& name);
    bool isAddable(Info* info) const;

    int kind = 0;
    std::vector<Info*> infos;
    std::vector<Info*> slots;
    std::vector<SquadCard*> slotCards;
    Info* focused = nullptr;
    SmLabel* title = nullptr;
    SmTouchGroup* slotRow = nullptr;
    SmGridView* grid = nullptr;
    SmLabel* nameLabel = nullptr;
    SmLabel* levelLabel = nullptr;
    SmButton* detailsButton = nullptr;
    SmButton* closeButton = nullptr;
    SmButton* videoButton = nullptr;
    SmLabel* videoLabel = nullptr;
    std::function<void(Info*)> onBuySkill;
    std::function<void(const std::string&)> sound;
};
