// The framework half of the manager singleton.
#include "core/SuperManager.h"

#include <atomic>
#include <chrono>

#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "core/SmEventTarget.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/UserDefault.h"

// Runs the manager's frame loop around a queue of events that other threads may fill. Each step
// refreshes the clock, counts down the network watchdog, lets the network client run and then
// hands at most one event to the current screen. closeNetwork is the common way out for an expired
// watchdog and a reset key: it clears the waiting state and can queue a closing event for a later
// delivery. The queue has its own mutex, while the watchdog is an atomic that another thread may
// stop at any moment.
SuperManager* SuperManager::instance_ = nullptr;

namespace {
std::atomic<float> g_scale{1.0f};
// Not atomic, unlike its neighbours: read it on the thread that runs step.
double g_gameTime = 0;
std::atomic<int64_t> g_realTime{0};
// Recursive: a base of the game manager may ask for the instance while it is being built.
std::recursive_mutex g_instanceMutex;
SuperManager::Factory g_factory = nullptr;
}  // namespace

SuperManager* SuperManager::getInstance() {
    std::lock_guard<std::recursive_mutex> lock(g_instanceMutex);
    // The constructor sets instance_ itself, so a nested call during construction finds the
    // unfinished object instead of building a second one.
    if (!instance_) instance_ = g_factory ? g_factory() : new SuperManager();
    return instance_;
}

void SuperManager::setFactory(Factory factory) {
    std::lock_guard<std::recursive_mutex> lock(g_instanceMutex);
    // Affects only a later creation; an existing manager stays as it is.
    g_factory = factory;
}

void SuperManager::destroyInstance() {
    SuperManager* m;
    {
        std::lock_guard<std::recursive_mutex> lock(g_instanceMutex);
        m = instance_;
        instance_ = nullptr;
    }
    // Deleted outside the lock, so the destructor does not run while other threads wait for the
    // instance.
    delete m;
}

SuperManager::SuperManager() : Obj(Obj::Map) {
    instance_ = this;
    refreshTime();
}

SuperManager::~SuperManager() {
    std::lock_guard<std::mutex> lock(eventMutex);
    for (SmEvent* e : events) e->release();
    events.clear();
    delete[] networkBuffer;
    // After destroyInstance the pointer is already null or names a successor, which must not be
    // cleared.
    if (instance_ == this) instance_ = nullptr;
}

SmEvent* SuperManager::enqueue(SmEvent* event) {
    std::lock_guard<std::mutex> lock(eventMutex);
    // The queue takes over the event's first reference. The returned pointer adds none, so it is
    // good only until step or clearEvents releases the event.
    events.push_back(event);
    return event;
}

SmEvent* SuperManager::pushEvent(int code, const std::string& text) { return enqueue(new SmEvent(code, text)); }
SmEvent* SuperManager::pushEvent(int code, int flag, const std::string& text) {
    return enqueue(new SmEvent(code, flag, text));
}
SmEvent* SuperManager::pushEvent(int code, Obj* obj) { return enqueue(new SmEvent(code, obj)); }

void SuperManager::clearEvents() {
    std::vector<SmEvent*> dropped;
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        std::vector<SmEvent*> kept;
        for (SmEvent* e : events) (EventCode::isHostEvent(e->getCode()) ? kept : dropped).push_back(e);
        events.swap(kept);
    }
    // Released after unlocking: eventMutex is not recursive, so a destructor that pushed an event
    // would deadlock under it.
    for (SmEvent* e : dropped) e->release();
}

size_t SuperManager::eventCount() {
    std::lock_guard<std::mutex> lock(eventMutex);
    return events.size();
}

void SuperManager::refreshTime() {
    using namespace std::chrono;
    g_realTime = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SuperManager::step(float dt) {
    refreshTime();
    // The TCP worker may stop the watchdog meanwhile: the count-down only lands if it did not.
    float left = checkTimeout;
    // With 0.01 left and a dt of 0.016 the count falls to -0.006 and the network closes. If the
    // worker stored -1 after the read, the exchange fails and nothing closes.
    if (left > 0 && checkTimeout.compare_exchange_strong(left, left - dt) && left - dt <= 0) closeNetwork(true);
    g_gameTime += dt;
    stepNetworkClient(dt);
    // A delay holds back events and onStep, but not the watchdog, game time or network client. The
    // step that uses it up still returns: 0.03 at 0.016 a step skips two steps.
    if (eventDelay > 0) {
        eventDelay -= dt;
        return;
    }
    SmEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        if (!events.empty()) {
            event = events.front();
            events.erase(events.begin());
        }
    }
    if (event) {
        // The lock is already free here, so the screen may push events while handling this one.
        // Without a screen the event is dropped.
        if (screen) screen->processEvent(event);
        event->release();
    }
    onStep(dt);
}

void SuperManager::setScale(float scale) { g_scale = scale; }
float SuperManager::getScale() { return g_scale; }
double SuperManager::getGameTime() { return g_gameTime; }
int64_t SuperManager::getRealTime() { return g_realTime; }

void SuperManager::changeStats(bool apply) {
    auto* settings = engine::UserDefault::getInstance();
    bool stats = settings->getBoolForKey("stats", false);
    if (!apply) {
        stats = !stats;
        settings->setBoolForKey("stats", stats);
    }
    engine::Director::getInstance()->setDisplayStats(stats);
}

bool SuperManager::stopCheckTimeout() {
    float was = checkTimeout;
    // A failed exchange reloads was, so the loop retries until it stops the count or finds it
    // stopped. Of two racing callers only one gets true.
    while (was >= 0 && !checkTimeout.compare_exchange_weak(was, -1.0f)) {
    }
    return was >= 0;
}

namespace {
// Hours since the epoch: a stamp that does not wrap at the end of a month.
int currentHour() { return static_cast<int>(SuperManager::getRealTime() / 3600000); }
}  // namespace

// Compares whole hours: a key stamped in hour 100 holds through hour 105 and expires at 106, so it
// lasts between five and six hours.
bool SuperManager::isKeyTimeout() { return currentHour() - static_cast<long long>(keyHour) > kKeyHours; }

void SuperManager::stampKeyHour() { keyHour = currentHour(); }

void SuperManager::resetKey() {
    keyHour = kExpiredKeyHour;
    closeNetwork(true);
}

char* SuperManager::getNetworkBuffer(int size) {
    if (size < 0) return nullptr;
    if (size < kMinNetworkBuffer) size = kMinNetworkBuffer;
    if (!networkBuffer || networkBufferSize < size) {
        // Growing discards the old contents and invalidates pointers handed out earlier.
        delete[] networkBuffer;
        networkBuffer = new char[static_cast<size_t>(size)];
        networkBufferSize = size;
    }
    return networkBuffer;
}

void SuperManager::closeNetwork(bool notify) {
    eventDelay = 0;
    stopCheckTimeout();
    stopNetworkClient();
    // Cleared after the client stops, so events queued up to then go too, and before the closing
    // event is pushed, which would otherwise be lost.
    clearEvents();
    if (notify) pushEvent(EventCode::kNetworkClosed, "");
}

void SuperManager::pause() {
    // Saved now because the system may end a paused app without calling stop.
    saveMap();
    SmAudioManager::getInstance()->pause();
    if (screen) screen->onPause();
}

void SuperManager::resume() {
    refreshTime();
    SmAudioManager::getInstance()->resume();
    if (screen) screen->onResume();
}

void SuperManager::stop() {
    saveMap();
    engine::Director::getInstance()->end();
}
