#pragma once
#include <map>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

class GameWave;
class GameWavePointer;
class Info;
class MapHole;
class Obj;

// Told while an announced wave counts down: fraction = remaining delay over the announcement
// window (1 when the window opens, 0 when the wave starts).
class GameWaveListener {
public:
    virtual ~GameWaveListener() = default;
    virtual void onTick(float fraction) = 0;
};

// Hooks a wave calls on the scheduler that owns it (the battlefield).
class GameWaveEvents {
public:
    virtual ~GameWaveEvents() = default;
    virtual void onDeploy(class GameWaveInfo* group) = 0;
    virtual void onPathStart(GameWaveInfo* group) = 0;
    virtual void onPathEnd(GameWaveInfo* group) = 0;
    // A group whose kind this wave has not announced yet released its first monster: a rising
    // sound for a group out of a hole, the kind's walking call otherwise.
    virtual void onAnnounce(GameWaveInfo* group) = 0;
};

// One spawn group of a wave: `total` monsters of one kind on one road group, spread over
// `duration` seconds after `delay`. A count below 1 makes an empty group, complete at once.
class GameWaveInfo : public engine::Ref {
public:
    GameWaveInfo(GameWave* parent, const Obj* record);
    ~GameWaveInfo() override;

    // Counts down; releases one monster through the wave's events when due.
    void check(float dt);
    bool isCompleted() const { return remaining <= 0; }

    virtual GameWave* getParent() { return parent; }
    virtual GameWavePointer* getPointer() { return pointer; }
    virtual Obj* getData() { return data; }
    virtual void setData(Obj* value);
    virtual int getPath() { return path; }
    virtual float getDelay() { return delay; }
    virtual Info* getInfo() { return info; }
    virtual int getTotal() { return total; }
    virtual engine::Vec2 getPosition() { return position; }
    virtual void setInside(bool i) { inside = i; }
    bool isInside() const { return inside; }
    virtual MapHole* getMapHole() { return mapHole; }
    virtual void setMapHole(MapHole* hole);
    void setPointer(GameWavePointer* p) { pointer = p; }
    void setPosition(const engine::Vec2& p) { position = p; }
    int getRemaining() const { return remaining; }
    bool isStarted() const { return started; }

private:
    GameWave* parent;  // the wave owns its groups
    Obj* data = nullptr;
    float delay = 0;
    Info* info = nullptr;
    float duration = 0;
    int total = 0;
    int path = 0;
    float timer = 0;
    int remaining = 0;
    bool started = false;
    GameWavePointer* pointer = nullptr;  // owned by the battlefield's pointer list
    engine::Vec2 position;
    bool inside = false;
    MapHole* mapHole = nullptr;  // retained
};

// One wave of a level: its countdown at the head of the queue, its announcement window and
// early-call reward, and its spawn groups. Battle time only.
class GameWave : public engine::Ref {
public:
    // `events` is the battlefield; it outlives its waves. The record is not owned.
    GameWave(const Obj* record, GameWaveEvents* events);
    ~GameWave() override;

    // Counts the delay down and tells the listener.
    void check(float dt);
    bool canNotify() const { return fast >= delay; }
    bool canDeploy() const { return delay <= 0; }
    void doDeploy(float dt);
    bool isCompleted() const { return infos.empty(); }
    // Coins for calling it now: the whole reward when the window opens, 0 when it would start.
    int getReward() const;
    // The road of the group that comes first.
    int getNearestWay() const;
    // Kinds of the remaining groups, in group order, each once.
    std::vector<Info*> listMonster() const;
    // Monster count per kind of the remaining groups shown by this pointer.
    std::map<Info*, int> listMonster(GameWavePointer* pointer) const;
    void onStarted(GameWaveInfo* group);
    GameWaveEvents* getEvents() const { return events; }

    virtual GameWaveListener* getListener() { return listener; }
    virtual void setListener(GameWaveListener* l) { listener = l; }
    virtual const Obj* getData() { return data; }
    virtual void setData(const Obj* d) { data = d; }
    virtual std::vector<GameWaveInfo*>& getInfos() { return infos; }
    virtual void setNotified(bool n) { notified = n; }
    bool isNotified() const { return notified; }
    virtual std::vector<Info*>& getObjects() { return objects; }
    float getDelay() const { return delay; }
    float getFast() const { return fast; }

private:
    const Obj* data;
    GameWaveEvents* events;
    float delay = 0;
    float fast = 0;
    float fastDivisor = 1;
    int reward = 0;
    std::vector<GameWaveInfo*> infos;  // retained
    std::vector<Info*> objects;
    bool notified = false;
    GameWaveListener* listener = nullptr;
};
