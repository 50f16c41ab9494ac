// Skeleton data loaded in the background, cached and handed out as animation nodes.
#include "battle/units/SkeletonLoader.h"

#include <cstdio>

#include "core/MultiThreadTask.h"
#include "core/SuperManager.h"
#include "net/ImageAsyncLoader.h"
#include "platform/engine/base/Director.h"
#include "platform/skeleton/SkeletonAnimation.h"

SkeletonLoader* SkeletonLoader::instance_ = nullptr;

namespace {
const char* const kUpdateKey = "SkeletonLoader::update";
}

SkeletonListener::~SkeletonListener() {
    // Asks for an existing loader only, so a dying listener never creates one.
    if (SkeletonLoader* loader = SkeletonLoader::getInstanceIfAny()) loader->cancel(this);
}

SkeletonLoader* SkeletonLoader::getInstance() {
    if (!instance_) instance_ = new SkeletonLoader();
    return instance_;
}

void SkeletonLoader::destroyInstance() {
    if (!instance_) return;
    SkeletonLoader* l = instance_;
    instance_ = nullptr;
    // A picture still loading holds the loader; dropping it lets the loader go now.
    if (l->usedImageLoader) ImageAsyncLoader::getInstance()->cancel(l);
    // A data load already on the worker holds it too, and its listeners no longer cancel
    // through it (they reach the next instance): it must answer nobody.
    l->stop();
    l->cancelAll();
    for (auto* list : l->answering)
        for (SkeletonData& r : *list) r.listener = nullptr;
    l->release();
}

SkeletonLoader::SkeletonLoader() {
    textureLoader = [this](const std::string& file, std::function<void(bool)> done) {
        // Remembered so that teardown touches the image loader just when this default was used;
        // one set through setTextureLoader leaves the flag false.
        usedImageLoader = true;
        ImageAsyncLoader::getInstance()->loadAsync(
            this, file, [done](const std::string&, engine::Texture2D* texture) { done(texture != nullptr); });
    };
}

SkeletonLoader::~SkeletonLoader() {
    stop();
    if (usedImageLoader) ImageAsyncLoader::getInstance()->cancel(this);
    clear();
    if (ownTask) ownTask->stopTask();
}

SkeletonGroup* SkeletonLoader::getGroup(const std::string& name) {
    auto it = groups.find(name);
    if (it != groups.end()) return it->second;
    SkeletonGroup* g = SkeletonGroup::create(name, 1);
    // The new group is autoreleased, so the cache takes a reference of its own, given back by
    // remove or clear.
    g->retain();
    groups[name] = g;
    return g;
}

skeleton::SkeletonAnimation* SkeletonLoader::getSkeleton(const std::string& name) { return getGroup(name)->getAnimation(); }

void SkeletonLoader::request(SkeletonListener* listener, const std::string& name, bool checkLoaded) {
    // With checkLoaded false even a loaded name is queued, and its listener is answered from
    // update instead of inside this call.
    if (checkLoaded && getGroup(name)->isLoaded()) {
        if (listener) listener->onSkeletonLoaded(name);
        return;
    }
    queue.push_back(SkeletonData{listener, name});
    start();
}

void SkeletonLoader::cancel(SkeletonListener* listener) {
    // Walking backwards keeps the indexes still to be visited valid after an erase.
    for (size_t i = queue.size(); i-- > 0;)
        if (queue[i].listener == listener) queue.erase(queue.begin() + i);
    // Lists being answered are in the middle of a loop in onComplete, so their entries are blanked
    // rather than erased.
    for (auto* list : answering)
        for (SkeletonData& r : *list)
            if (r.listener == listener) r.listener = nullptr;
}

void SkeletonLoader::cancelAll() { queue.clear(); }

void SkeletonLoader::remove(const std::string& name) {
    auto it = groups.find(name);
    if (it == groups.end()) return;
    SkeletonGroup* g = it->second;
    groups.erase(it);
    g->release();
}

void SkeletonLoader::clear() {
    std::unordered_map<std::string, SkeletonGroup*> old;
    // The map is emptied before the releases, so anything they trigger sees a cache without the
    // old groups.
    old.swap(groups);
    for (auto& kv : old) kv.second->release();
}

void SkeletonLoader::start() {
    if (scheduled) return;
    engine::Director::getInstance()->getScheduler()->schedule(this, kUpdateKey, 0, engine::Scheduler::kRepeatForever,
                                                              0.05f, [this](float dt) { update(dt); });
    scheduled = true;
}

void SkeletonLoader::stop() {
    if (!scheduled) return;
    engine::Director::getInstance()->getScheduler()->unschedule(this, kUpdateKey);
    scheduled = false;
}

MultiThreadTask* SkeletonLoader::workerQueue() {
    if (taskQueue) return taskQueue;
    if (auto* managerTask = dynamic_cast<MultiThreadTask*>(SuperManager::getInstance())) return managerTask;
    if (!ownTask) ownTask.reset(new MultiThreadTask());
    return ownTask.get();
}

void SkeletonLoader::update(float) {
    // A load is still under way; its onComplete will open the gate again.
    if (!ready) return;
    if (queue.empty()) {
        stop();
        return;
    }
    engine::RefPtr<SkeletonGroup> group(getGroup(queue[0].name));
    ready = false;
    // Another request or a direct getSkeleton may have loaded the name since it was queued.
    // onComplete then answers straight away and resets `ready`.
    if (group->isLoaded()) {
        onComplete(group->name);
        return;
    }
    // The callbacks keep the loader and the group alive themselves, so a remove() or the
    // loader's destruction meanwhile cannot pull them out from under the load.
    engine::RefPtr<SkeletonLoader> self(this);
    textureLoader(group->name + ".png", [self, group](bool ok) {
        // A picture that failed still goes on to the data, so every waiting screen is answered.
        if (!ok) group->textureMissing = true;
        self->workerQueue()->sendTask(nullptr, [self, group]() {
            group->loadData();
            self->onComplete(group->name);
        });
    });
}

void SkeletonLoader::onComplete(const std::string& name) {
    // Take the matching requests out first: listeners may request or cancel while being told.
    std::vector<SkeletonData> answered;
    // Takes every request for the name, newest first: from A, B, A it collects the third, then the
    // first, and leaves B queued. If all were cancelled meanwhile, nobody is told, but the queue
    // still moves on.
    for (size_t i = queue.size(); i-- > 0;) {
        if (queue[i].name != name) continue;
        answered.push_back(queue[i]);
        queue.erase(queue.begin() + i);
    }
    engine::RefPtr<SkeletonLoader> keep(this);
    // Registered so that cancel can reach these requests after they have left the queue.
    answering.push_back(&answered);
    for (const SkeletonData& r : answered)
        if (r.listener) r.listener->onSkeletonLoaded(name);
    answering.pop_back();
    // Checked after the listeners have run, because they may have queued new names that still need
    // the update.
    if (queue.empty()) stop();
    ready = true;
}
