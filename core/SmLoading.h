#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"

namespace engine {
class Texture2D;
}
class SmListener;

// Preloads a list of image files one after the other through the asynchronous image loader,
// reporting progress in bytes. Screens own these through their SmListener part.
class SmLoading : public engine::Ref {
public:
    using DoneFn = std::function<void()>;
    using ProgressFn = std::function<void(int loaded, int total)>;

    SmLoading() = default;
    ~SmLoading() override = default;

    void setOnDone(DoneFn fn) { onDone = std::move(fn); }
    void setOnProgress(ProgressFn fn) { onProgress = std::move(fn); }
    void setListener(SmListener* l) { listener = l; }
    SmListener* getListener() const { return listener; }

    void add(const std::string& file);
    void reset();
    // Starts on the main thread at the next opportunity.
    void execute();
    // The loader's callback: the first listed file has been loaded (or failed to).
    void next(const std::string& name);
    bool isDone() const { return items.empty(); }
    void updateTotal();
    // Cancels the pending load, empties the list and leaves the listener. onDone is not called.
    void abort();

    const std::vector<std::string>& getItems() const { return items; }
    int getLoaded() const { return loaded; }
    int getTotalSize() const { return totalSize; }

    // The asynchronous image loader lives in a layer above this one and installs itself here.
    // `done` refers to its owner: a loader keeps the owner retained until it calls `done`,
    // and after `cancel(owner)` never calls it.
    using TextureFn = std::function<void(const std::string& file, engine::Texture2D* texture)>;
    using LoadFn = std::function<void(engine::Ref* owner, const std::string& file, TextureFn done)>;
    using CancelFn = std::function<void(engine::Ref* owner)>;
    static void setImageLoader(LoadFn load, CancelFn cancel);

    DoneFn onDone;
    ProgressFn onProgress;
    std::vector<std::string> items;
    bool first = true;
    int loaded = 0;
    int totalSize = 0;
    SmListener* listener = nullptr;

private:
    void load(const std::string& file);
    bool inNext_ = false;   // next is running: a callback made at once loops instead of recursing
    bool again_ = false;
    bool aborted_ = false;
};
