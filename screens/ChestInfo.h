#pragma once
#include <string>

#include "ui/SmPopup.h"

class Obj;
class SmLabel;

// What a chest may hold, shown before buying it: its name, picture, gold, gems, heroes and the
// quality of the heroes. Created per request; main thread.
class ChestInfo : public SmPopup {
public:
    static ChestInfo* show(Obj* pack);

    // The kind of a chest by its name: 0 "Wooden Chest", 1 "Metallic Chest", 2 for any other.
    static int kindOf(const std::string& name);
    static std::string qualityText(int kind);
    static std::string heroText(long long heroes);
    const std::string& getTitleText() const { return titleText; }
    // The rows as shown: gold, gems, heroes, quality.
    std::string rowText(int row) const;

private:
    void build(Obj* pack);
    std::string titleText;
    SmLabel* rows[4] = {nullptr, nullptr, nullptr, nullptr};
};
