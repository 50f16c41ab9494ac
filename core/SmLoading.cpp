// Preloads a list of image files one after the other through the asynchronous image loader.
#include "core/SmLoading.h"

#include "core/EntryFiles.h"
#include "core/SmListener.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/TextureCache.h"

namespace {
// A local static is built on first use, so the hook can be set at any point of start-up.
SmLoading::LoadFn& loadHook() {
    static SmLoading::LoadFn fn;
    return fn;
}
SmLoading::CancelFn& cancelHook() {
    static SmLoading::CancelFn fn;
    return fn;
}
}  // namespace

void SmLoading::setImageLoader(LoadFn load, CancelFn cancel) {
    loadHook() = std::move(load);
    cancelHook() = std::move(cancel);
}

void SmLoading::add(const std::string& file) {
    items.push_back(file);
    // Zero means unknown; next() then adds the sizes up again.
    totalSize = 0;
}

void SmLoading::reset() {
    items.clear();
    loaded = 0;
    totalSize = 0;
    first = true;
    aborted_ = false;
}

void SmLoading::execute() {
    // Keeps the task alive until the scheduled call has run.
    engine::RefPtr<SmLoading> self(this);
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([self] {
        if (self->aborted_) return;
        self->updateTotal();
        self->next("");
    });
}

void SmLoading::updateTotal() {
    totalSize = 0;
    for (const std::string& f : items) totalSize += entry::getFileSize(f);
}

void SmLoading::next(const std::string& name) {
    if (aborted_) return;
    // A load that finishes at once calls back while the loop below is running. It only sets
    // again_, so a long list loops instead of nesting.
    if (inNext_) {
        again_ = true;
        return;
    }
    engine::RefPtr<SmLoading> keep(this);  // onDone may drop the last outside reference
    inNext_ = true;
    do {
        again_ = false;
        // On the first call no file has finished yet, so nothing is dropped.
        if (!first && !items.empty()) {
            loaded += entry::getFileSize(items.front());
            items.erase(items.begin());
        }
        first = false;
        if (totalSize == 0) updateTotal();
        if (onProgress) onProgress(loaded, totalSize);
        if (aborted_) break;
        if (items.empty()) {
            // Cleared before onDone, so a next() made from there runs.
            inNext_ = false;
            if (onDone) onDone();
            if (listener && !aborted_) listener->removeLoadingTask(this);
            return;
        }
        load(items.front());
    } while (again_ && !aborted_);
    inNext_ = false;
}

// Without the asynchronous loader (a tool, or a test of this layer alone) the file is loaded
// here, and the list still moves on.
void SmLoading::load(const std::string& file) {
    if (loadHook()) {
        loadHook()(this, file, [this](const std::string& f, engine::Texture2D*) { next(f); });
        return;
    }
    engine::TextureCache::getInstance()->addImage(file);
    next(file);
}

void SmLoading::abort() {
    engine::RefPtr<SmLoading> keep(this);
    aborted_ = true;
    if (!items.empty() && cancelHook()) cancelHook()(this);
    items.clear();
    if (listener) {
        SmListener* l = listener;
        // Cleared first, so a second abort() does not reach the listener again.
        listener = nullptr;
        l->removeLoadingTask(this);
    }
}
