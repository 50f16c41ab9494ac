#pragma once
#include <string>

#include "ui/SmButton.h"

class Info;
class SmLabel;
class SmSprite;

// One round button of the build selector: a picture, an optional price tag, and what it stands
// for (a tower definition for build buttons, a price for upgrade and repair). A button with a
// price is enabled only while the battle's coins pay it (refresh). Main thread; made and owned
// by GameSelector.
class GameItem : public SmButton {
public:
    static constexpr float kSize = 120;   // design units, square
    static constexpr int kPriceImage = 74;
    static constexpr int kUpgradeImage = 93;
    static constexpr int kMaxImage = 83;

    static GameItem* create(const std::string& picture, bool withPrice);
    bool init(const std::string& picture, bool withPrice);

    virtual int getCost() { return cost; }
    virtual Info* getInfo() { return info; }

    // The price tag shows n (hidden for 0); a price of 0 disables the button.
    void setCost(int n);
    // A build button for the definition; null leaves the button without a tower (never shown).
    void setInfo(Info* definition);
    // The upgrade button's look at the top level: another picture, no price, disabled.
    void setMax(bool m);
    bool isMax() const { return max; }
    bool hasPrice() const { return priceText != nullptr; }
    // Enabled exactly when the price is positive and `coins` pay it (priced buttons below the
    // top level only); the state changes only when it differs.
    void refresh(int coins);
    SmSprite* getIcon() const { return icon; }
    SmLabel* getPriceText() const { return priceText; }
    void setIconName(const std::string& name);
    const std::string& getIconName() const { return iconName; }

private:
    void showPrice(bool on);

    SmSprite* icon = nullptr;       // child
    SmSprite* priceBack = nullptr;  // child, null without a price
    SmLabel* priceText = nullptr;   // child, null without a price
    std::string iconName;
    int cost = 0;
    Info* info = nullptr;
    bool max = false;
};
