#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/units/SkeletonGroup.h"
#include "battle/units/SkeletonListener.h"
#include "platform/engine/base/Ref.h"

class MultiThreadTask;

namespace skeleton {
class SkeletonAnimation;
}

// One queued request: who waits (may be null) for which name.
struct SkeletonData {
    SkeletonListener* listener = nullptr;
    std::string name;
};

// The cache of parsed skeleton data by name, handing out fresh animation nodes on the shared
// data, and a background preload queue that loads one name at a time and tells every listener
// waiting for it, the most recent first. Main thread only.
class SkeletonLoader : public engine::Ref {
public:
    static SkeletonLoader* getInstance();
    // The loader if it was made (listeners cancel through it as they go).
    static SkeletonLoader* getInstanceIfAny() { return instance_; }
    // Tests: drops the loader with its cache and queue.
    static void destroyInstance();

    SkeletonGroup* getGroup(const std::string& name);
    // A new node on the name's shared data, read now if it was not yet; null when it cannot be read.
    skeleton::SkeletonAnimation* getSkeleton(const std::string& name);

    // With checkLoaded and the name already loaded: answers at once. Otherwise queues the request.
    void request(SkeletonListener* listener, const std::string& name, bool checkLoaded = true);
    void cancel(SkeletonListener* listener);
    void cancelAll();
    // Drops cached groups; nodes made from them keep their data until they go.
    void remove(const std::string& name);
    void clear();

    void start();
    void stop();
    void update(float dt);
    void onComplete(const std::string& name);

    // How a page texture is fetched: `done(ok)` must be called on the main thread, once, also
    // when the picture is missing or does not decode. The default uses ImageAsyncLoader.
    using TextureLoader = std::function<void(const std::string& file, std::function<void(bool ok)> done)>;
    void setTextureLoader(TextureLoader loader) { textureLoader = std::move(loader); }
    // The queue whose completions order the loads (default: the manager's own worker task when
    // the manager is one, otherwise a task of the loader's).
    void setTaskQueue(MultiThreadTask* task) { taskQueue = task; }

    bool isScheduled() const { return scheduled; }
    bool isReady() const { return ready; }

    // Fields, as the rest of the system knows them.
    std::unordered_map<std::string, SkeletonGroup*> groups;  // each retained
    std::vector<SkeletonData> queue;
    bool scheduled = false;
    bool ready = true;

private:
    SkeletonLoader();
    ~SkeletonLoader() override;
    MultiThreadTask* workerQueue();

    TextureLoader textureLoader;
    MultiThreadTask* taskQueue = nullptr;
    std::unique_ptr<MultiThreadTask> ownTask;
    bool usedImageLoader = false;
    // Requests being answered right now; a listener cancelled meanwhile is skipped.
    std::vector<std::vector<SkeletonData>*> answering;
    static SkeletonLoader* instance_;
};
