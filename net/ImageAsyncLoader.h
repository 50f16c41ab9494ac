#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/MultiThreadTask.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/base/Ref.h"

namespace engine {
class Texture2D;
}

// Decodes image files on its own worker, one at a time, and hands each texture to a callback
// on the main thread. Owners are retained until their load is delivered or cancelled, so a
// callback never reaches an object that is gone.
class ImageAsyncLoader {
public:
    using Callback = std::function<void(const std::string& file, engine::Texture2D* texture)>;

    static ImageAsyncLoader* getInstance();

    // A texture already cached is handed over at once; otherwise the file is decoded in the
    // background and the callback runs on a later frame, with null when the file is missing or
    // does not decode.
    void loadAsync(engine::Ref* owner, const std::string& file, Callback callback);
    // No callback of this owner runs after this (the load being decoded finishes unowned).
    // Loads without an owner (null) cannot be cancelled.
    void cancel(engine::Ref* owner);
    // Stops the worker; loads not yet decoded stay queued.
    void stop();
    // One frame of work; scheduled while anything is pending.
    void update(float dt);

    size_t pendingCount();
    bool isIdle();

private:
    ImageAsyncLoader();
    // At exit: joins the worker and frees the loads left, without touching their owners.
    ~ImageAsyncLoader();

    struct ImageAsync {
        std::string file;
        std::string fullPath;  // the texture cache's key
        std::string readPath;  // fullPath made absolute: the worker must not walk the search paths
        engine::RefPtr<engine::Image> image;
        bool ok = false;
        engine::Ref* owner = nullptr;  // retained; null once cancelled
        bool cancelled = false;
        Callback callback;
    };
    void ensureScheduled();
    static void dropLoad(ImageAsync* load);

    std::deque<ImageAsync*> pending;
    ImageAsync* current = nullptr;
    std::vector<ImageAsync*> done;
    std::mutex mutex;
    MultiThreadTask task;
};
