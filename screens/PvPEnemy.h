#pragma once
#include <string>

#include "platform/engine/scene/Node.h"

class SmLabel;
class SmSegmentLabel;

// The opponent's bar in the battle HUD of an arena match: the name scrolling in a marquee and
// the Elo rating. Main thread.
class PvPEnemy : public engine::Node {
public:
    static PvPEnemy* create();
    // `name` as shown (formatName); the rating in the money format.
    void setData(const std::string& name, int elo);
    const std::string& getNameText() const;
    const std::string& getEloText() const;

private:
    SmLabel* name = nullptr;
    SmLabel* elo = nullptr;
    SmSegmentLabel* rating = nullptr;
};
