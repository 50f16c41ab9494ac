#pragma once
#include <array>
#include <string>

#include "ui/SmAutoGridView.h"
#include "ui/SmPopup.h"

class PvPItem;
class SmAvatar;
class SmCheckbox;
class SmLabel;

// The arena: the top-10 list on one tab, and on the battle tab the player's card, the battle's
// gold price, the bet tax, the choice of one of three bets (or none) and FIGHT, which asks the
// server for a match (request 45). Its reply opens the matchmaking screen. While the request is
// on its way a second FIGHT sends nothing. One instance, created on first use; main thread.
class PvPPopup : public SmPopup {
public:
    static constexpr int kFightRequest = 45;
    enum Tab { TOP = 0, BATTLE = 1 };

    static PvPPopup* getInstance();
    static void destroyInstance();

    using SmPopup::show;
    // Reply 42: the top list ("data"), "tax", "pvpPrice", "betRange"; opens on the battle tab.
    void show(Obj* reply);
    void showLayer(int index);
    void setRank(Obj* list);
    // A tap on bet `index`: chosen, or unchosen when it was; the others are unchosen.
    void toggleBet(int index);
    // The bet chosen (its amount), 0 for none.
    int getBet() const;
    // FIGHT: the gold price and the bet's gems are checked, then request 45 goes out once.
    void fight();
    bool onNetworkEvent(int ec, int code, Obj* reply) override;

    int getPvpPrice() const { return pvpPrice; }
    int getTab() const { return tab; }
    bool isPending() const { return pending; }
    SmCheckbox* getTabBox(int index) const { return tabs[index]; }
    SmCheckbox* getBetBox(int index) const { return bets[index]; }
    int getBetAmount(int index) const { return amounts[index]; }
    SmButton* getFightButton() const { return fightButton; }
    const std::string& getTaxText() const;
    const std::string& getPriceText() const;
    const std::string& getPlayerName() const;
    SmAutoGridView<PvPItem>* getRankGrid() const { return grid; }
    engine::Node* getLayer(int index) const { return layers[index]; }

private:
    PvPPopup() = default;
    void build();
    void buildBattle(engine::Node* layer);
    void buildTop(engine::Node* layer);
    void refreshPlayer();

    int pvpPrice = 0, tab = BATTLE;
    bool pending = false;
    std::array<int, 3> amounts{};
    std::array<SmCheckbox*, 2> tabs{};
    std::array<engine::Node*, 2> layers{};
    std::array<SmCheckbox*, 3> bets{};
    std::array<SmLabel*, 3> betTexts{};
    engine::Node* card = nullptr;
    SmAvatar* avatar = nullptr;
    SmLabel* name = nullptr;
    SmLabel* uid = nullptr;
    SmLabel* price = nullptr;
    SmLabel* tax = nullptr;
    SmButton* fightButton = nullptr;
    SmAutoGridView<PvPItem>* grid = nullptr;
    static PvPPopup* instance_;
};
