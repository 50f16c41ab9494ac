#pragma once
#include <string>

#include "platform/engine/scene/Node.h"

class SmAvatar;
class SmLabel;
class SmSprite;

// The shown name of a player: its name, or "PLAYER%06d" with its uid when the name is empty.
std::string formatName(const std::string& name, long long uid);

// One player's card in the arena's matchmaking screen: avatar, name, stars and Elo rating.
// showEmpty is the look of the opponent still being searched for. Main thread.
class PvPPlayer : public engine::Node {
public:
    static constexpr float kWidth = 420, kHeight = 520;  // design units
    static PvPPlayer* create();

    void setName(const std::string& name, long long uid);
    // The picture at that address (the default one while it loads, or for "").
    void setAvatar(const std::string& address);
    void setStar(int n);
    void setElo(int n);
    // Placeholder picture, no name, no stars or rating.
    void showEmpty();

    const std::string& getNameText() const;
    const std::string& getStarText() const;
    const std::string& getEloText() const;
    bool isEmpty() const;
    SmAvatar* getAvatar() const { return avatar; }

private:
    SmAvatar* avatar = nullptr;
    SmLabel* name = nullptr;
    SmLabel* stars = nullptr;
    SmLabel* elo = nullptr;
    SmSprite* starIcon = nullptr;
};
