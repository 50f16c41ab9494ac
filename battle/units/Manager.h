#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class Obj;

// The player's economy between battles: gold, gems, energy with its regeneration, stars per
// level, hero slots and the last profile from the server, whose unlocks it writes into the unit
// catalogue. It holds values and announces changes on the manager's event queue; prices and
// rewards are decided elsewhere (mostly by the server).
class Manager {
public:
    static constexpr int64_t kEnergyInterval = 300000;  // ms per energy point
    static constexpr int kEnergyMax = 50;

    static Manager* getInstance();
    // Tests: forgets the instance so the next getInstance reads the settings again.
    static void destroyInstance();

    virtual ~Manager();

    virtual int64_t getGold() { return gold; }
    virtual int64_t getGem() { return gem; }
    virtual Obj* getData() { return data; }
    virtual int getHeroSlot() { return heroSlot; }
    virtual void setHeroSlot(int n) { heroSlot = n; }

    // Ignored when negative or unchanged; otherwise stored and announced.
    void setGold(int64_t n);
    void setGem(int64_t n);

    // Current energy after regeneration.
    int getEnergy();
    void setEnergy(int n);
    // Spends n energy; false (and nothing changes) when there is not enough, or when the
    // spending cannot be saved.
    bool useEnergy(int n);
    int64_t getEnergyTime() const { return energyTime; }

    int getStar(int level) const;
    // Keeps the better result of a level; equal results are announced again.
    void onUpdateLevel(int level, int stars);
    // Levels with a stars entry, plus one: the next level the player may play.
    int getLevel() const;

    // Applies a player profile (login and some later replies). Posts no events.
    void setData(Obj* profile);
    void setHeroBought(Obj* hero, Obj* heroCard);
    void setSkillBought(Obj* skill);
    void setUpgrade(Obj* objects);
    // Resets building research before a new profile is applied.
    void clearUpgrade();

    // Milliseconds since the epoch; by default the manager's wall clock as of the last step.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock c);
    static int64_t now();

    // Fields, as the rest of the game knows them.
    std::unordered_map<int, int> stars;
    int energy = kEnergyMax;
    int64_t energyTime = 0;
    int64_t gold = 0;
    int64_t gem = 0;
    Obj* data = nullptr;
    int heroSlot = 0;

protected:
    Manager();

private:
    void saveEnergy();
};

// True when the player has `amount` energy; otherwise asks the installed prompt (the shop's
// confirmation popup) with `text` and returns false.
bool enoughEnergy(int amount, const std::string& text);
void setEnergyPrompt(std::function<void(const std::string& text)> prompt);
// Stars over the levels 1..levelCount of the world map.
int starCount(int levelCount);
