#pragma once
#include <string>
#include <vector>

#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmPopup.h"

class SmButton;
namespace skeleton {
class SkeletonAnimation;
}

// A chest opening: the chest plays its opening, then what it held appears card by card (hero
// cards, gems, gold), and a tap anywhere collects it all and closes. The balances are the
// server's totals of the reply; the result only shows them. It cannot be closed before the
// result is ready. Created per opening; main thread.
class ChestPopup : public SmPopup {
public:
    static ChestPopup* create();
    // Shows the opening of the chest in `reply` ("chestName", or "name"; "cards", "addGem",
    // "addGold", "gem", "gold").
    void openChest(Obj* reply);

    int getKind() const { return kind; }
    bool isResultShown() const { return resultShown; }
    bool isTapReady() const { return tapReady; }
    // The items of the result in order, as "squad_ic_<key>.png x2", "gem 5", "gold 120".
    const std::vector<std::string>& getItemTexts() const { return itemTexts; }
    // The tap: everything leaves and the popup closes.
    void collect();
    // Shows the result now (the opening is skipped).
    void showResult();

    bool contain(engine::Touch*) override { return true; }
    bool requestBack(bool) override { return false; }

    static constexpr float kResultEarly = 2;  // the result shows this long before the opening ends
    static constexpr float kNoAnimation = 0.6f;

private:
    ChestPopup() = default;
    void addItem(const std::string& image, const std::string& text, const std::string& what);

    engine::RefPtr<Obj> reply;
    int kind = 2;
    bool resultShown = false, tapReady = false, collected = false;
    engine::Node* chest = nullptr;
    SmButton* tapArea = nullptr;  // the whole screen, enabled once the result is ready
    std::vector<engine::Node*> items;
    std::vector<std::string> itemTexts;
};
