#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/Types.h"

class Obj;
namespace engine {
class Rand48;
}
namespace skeleton {
class Skeleton;
}

// The definition of one unit type or skill, built once from the unit configuration, with the
// level-aware look-ups every battle unit reads its parameters through. It also carries the
// player's ownership of the unit (research level and timer, cards or uses, bought).
class Info {
public:
    using Rect = engine::Rect;
    // One bounding-box attachment of a posed skeleton: its name and world vertices (x, y pairs).
    struct BoundingBox {
        std::string name;
        std::vector<float> vertices;
    };

    // Sound kinds; the same numbers select the battle sound scheduler's priorities.
    enum SoundKind {
        kAttack = 2, kDie = 3, kUnit = 4, kBulletFly = 5, kBulletExp = 6,
        kMove = 7, kUpgrade = 8, kDieEffect = 9, kEffect = 10
    };
    static constexpr int kFirstSoundKind = 2;
    static constexpr int kLastSoundKind = 10;
    // The "sound" map key of a kind, or null outside 2..10.
    static const char* soundKindName(int kind);

    enum SpecialType { kNone = 0, kHome = 1, kHero = 2, kBoss = 3 };
    // Unit groups are bits; searches take masks of them.
    enum Group { kEnemy = 1, kFriend = 2, kBuilding = 4 };
    static constexpr int kPlayerSide = kFriend | kBuilding;  // the player's units
    static constexpr int kAllGroups = kEnemy | kFriend | kBuilding;

    // Builds the record from a definition map (retained).
    explicit Info(Obj* definition);
    // Records live for the whole run; only a catalogue reload (tests) destroys them.
    virtual ~Info();
    Info(const Info&) = delete;
    Info& operator=(const Info&) = delete;

    virtual int getRemain() { return remain; }
    virtual void setRemain(int n) { remain = n; }
    virtual Obj* getData() { return data; }
    virtual void setData(Obj* d);  // retains the new map, then releases the old
    virtual int getMaxLevel() { return maxLevel; }
    virtual void setBought(bool b) { bought = b; }
    virtual int getSpecialType() { return specialType; }
    virtual const std::string& getBullet() { return bullet; }

    bool isBought() const { return bought; }
    int getGroup() const { return group; }
    int getIndex() const { return index; }
    const std::string& getName() const { return name; }
    const std::string& getKey() const { return key; }
    const std::string& getNameID() const { return nameID; }

    // --- parameters at an in-battle level (1 = the definition itself) ---
    // The first "upgrade" entry from level - 2 down to 0 that holds key (the last entry when the
    // level is beyond the list), else fallback.
    Obj* findDown(const std::string& k, int level, Obj* fallback) const;
    // Applies the research steps in force: a step value below 1 (and above -1) is a fraction,
    // anything else is added.
    float modifyNumber(const std::string& k, double x) const;
    int getInt(const std::string& k, int def, int level) const;
    float getFloat(const std::string& k, float def, int level) const;
    // The base value with the first `count` research steps applied (another hero level).
    int getInt(const std::string& k, int count) const;
    Obj* getObj(const std::string& k, int level) const;
    std::string getString(const std::string& k, const std::string& def, int level) const;

    // --- sounds ---
    // A random sound of the kind at the level, "" when the unit has none.
    std::string getSound(int kind, int level);
    void loadSound(int kind, int level, const char* kindName);
    Obj* findSound(const char* kindName, int level) const;

    // --- research and prices ---
    void setUpgradeLevel(int n);
    // Research steps the definition has: the highest research level it can reach.
    int getStepCount() const;
    // A research level from the server within what the definition has (any level when it has
    // no steps of its own), never below 0.
    int clampLevel(int n) const;
    // Applies a finished research first.
    int getUpgradeLevel();
    // Seconds until the running research completes (negative once past).
    int64_t getRemainTime() const;
    void setRemainTime(int64_t seconds);
    bool isUpgrading() const { return upgrading; }
    // The building whose research finishes soonest, or null.
    static Info* findBestUpgrade();
    // Gold for going from `level` to `level` + 1; 0 means no further upgrade.
    int getUpgradeCost(int level) const;
    int getCost() const;
    // Cards needed for the next hero level.
    int getNeed() const;
    void use() { remain -= 1; }
    void addRemain(int n) { remain += n; }
    // Steps in "upgrade" plus the definition itself: the highest level the data describes.
    int getLevelCount() const;

    // --- measurements on the unit's skeleton ---
    // `bounds` is the skeleton's bounding box in node space (origin = lower-left corner).
    float getHpHeight(const Rect& bounds);
    float getHpHeight() const { return hpHeight; }
    // `boxes` are the bounding-box attachments of the skeleton advanced by 0.01 s; the last one
    // named "hit" becomes the hit rectangle. Only the first call counts.
    void loadRect(const std::vector<BoundingBox>& boxes);
    // The same, measured on a posed skeleton (its bounds; its boxes once advanced by 0.01 s).
    float getHpHeight(const skeleton::Skeleton& s);
    void loadRect(const skeleton::Skeleton& s);
    const Rect& getHitRect() const { return hitRect; }
    bool hasSkeletonFile() const { return hasFile; }

    // --- seams ---
    // Local notification: (text, delay in ms or -1 to cancel, 0, identifier). The root screen
    // installs it; without one nothing is scheduled.
    using Notifier = std::function<void(const std::string& text, int64_t delayMs, int flag, int id)>;
    static void setNotifier(Notifier n);
    // Seconds since the epoch, read now; tests install their own.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock c);
    static int64_t now();
    // Sound choice is cosmetic: it draws from its own generator so that muting or voice counts
    // never shift the battle's random sequence.
    static engine::Rand48& soundRandom();

    // Fields, as the rest of the battle knows them.
    int upgradeLevel = -1;
    int64_t finishTime = 0;
    bool upgrading = false;
    float hpHeight = 0;
    engine::Size boxSize;
    std::string name;
    std::string key;
    std::string nameID;
    std::unordered_map<int, std::vector<std::string>> sounds;
    int index = 0;
    int group = 0;
    int rarity = 0;
    int enemyCount = 3;
    bool fly = false;
    bool hidden = false;
    float size = 0;
    Rect hitRect;  // relative to the unit's foot, in map points
    bool rectLoaded = false;
    bool hasFile = false;
    Obj* levels = nullptr;  // retained
    Obj* steps = nullptr;   // retained

    int remain = 10;
    Obj* data = nullptr;
    int maxLevel = 1;
    bool bought = true;
    int specialType = 0;
    std::string bullet;

    // The shared empty list used for a missing "upgrade" or "baseUpgrade".
    static Obj* emptyList();

    // Replaces the research steps (heroes share the configuration's "heroUpgrade" list).
    void setSteps(Obj* list);

private:
    int stepsInForce() const;
    // x with the first `count` research steps applied.
    double applySteps(const std::string& k, double x, int count) const;
};
