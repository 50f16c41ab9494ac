// Decodes image files on its own worker, one at a time, and hands each texture to a callback on the main thread.
#include "net/ImageAsyncLoader.h"

#include <filesystem>

#include "core/SmLoading.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/image/TextureCache.h"

namespace {
const char* const kUpdateKey = "ImageAsyncLoader";
}

ImageAsyncLoader* ImageAsyncLoader::getInstance() {
    static ImageAsyncLoader instance;
    return &instance;
}

ImageAsyncLoader::~ImageAsyncLoader() {
    // Must come first: with the worker stopped, the lists below can be read without the mutex.
    task.stopTask();
    // The records of loads left at exit go; their owners are not released and their callbacks
    // never run, as owners and the engine may be gone already.
    std::vector<ImageAsync*> left(pending.begin(), pending.end());
    left.insert(left.end(), done.begin(), done.end());
    if (current) left.push_back(current);  // never started: the worker puts finished ones in done
    for (ImageAsync* load : left) delete load;
}

ImageAsyncLoader::ImageAsyncLoader() {
    SmLoading::setImageLoader(
        [this](engine::Ref* owner, const std::string& file, SmLoading::TextureFn done) {
            loadAsync(owner, file, std::move(done));
        },
        [this](engine::Ref* owner) { cancel(owner); });
}

void ImageAsyncLoader::dropLoad(ImageAsync* load) {
    if (load->owner) load->owner->release();
    delete load;
}

void ImageAsyncLoader::loadAsync(engine::Ref* owner, const std::string& file, Callback callback) {
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    if (!full.empty()) {
        // On a cache hit the callback runs before loadAsync returns, and the owner is not
        // retained.
        if (engine::Texture2D* tex = engine::TextureCache::getInstance()->getTextureForKey(full)) {
            if (callback) callback(file, tex);
            return;
        }
    }
    auto* load = new ImageAsync();
    load->file = file;
    load->fullPath = full;  // "" for a missing file: it fails on the worker like a bad one
    if (!full.empty()) {
        std::error_code ec;
        std::filesystem::path abs = std::filesystem::absolute(full, ec);
        // If no absolute path can be made, the worker tries the path as it was found.
        load->readPath = ec ? full : abs.string();
    }
    load->image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    load->owner = owner;
    if (owner) owner->retain();
    load->callback = std::move(callback);
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(load);
    }
    ensureScheduled();
}

void ImageAsyncLoader::ensureScheduled() {
    auto* s = engine::Director::getInstance()->getScheduler();
    if (!s->isScheduled(this, kUpdateKey)) s->scheduleUpdate(this, 0, [this](float dt) { update(dt); }, kUpdateKey);
}

void ImageAsyncLoader::cancel(engine::Ref* owner) {
    if (!owner) return;
    std::vector<ImageAsync*> dropped;
    bool heldByCurrent = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The worker may be using this record, so it is marked instead of freed. Decoding goes on
        // and the texture is still cached, but update skips the callback.
        if (current && current->owner == owner) {
            current->owner = nullptr;
            current->cancelled = true;
            heldByCurrent = true;
        }
        auto take = [&](auto& list) {
            for (auto it = list.begin(); it != list.end();) {
                if ((*it)->owner == owner) {
                    dropped.push_back(*it);
                    it = list.erase(it);
                } else {
                    ++it;
                }
            }
        };
        take(pending);
        take(done);
    }
    // Released outside the lock: an owner's destructor may call back into the loader.
    if (heldByCurrent) owner->release();
    for (ImageAsync* l : dropped) dropLoad(l);
}

void ImageAsyncLoader::stop() { task.stopTask(); }

void ImageAsyncLoader::update(float) {
    ImageAsync* start = nullptr;
    std::vector<ImageAsync*> finished;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // One load is in the worker's hands at a time. With three files queued, the second starts
        // in an update after the first has reached done, so they need at least three updates to
        // start.
        if (!current && !pending.empty()) {
            current = pending.front();
            pending.pop_front();
            start = current;
        }
        // Taking the whole list under the lock lets the callbacks below run without it. A callback
        // may call loadAsync or cancel, which lock this same non-recursive mutex.
        finished.swap(done);
    }
    if (start) {
        // The worker touches only the read path, the image and the flag of this load.
        task.sendTask(
            [this, start] {
                std::string bytes;
                start->ok = !start->readPath.empty() &&
                            engine::FileUtils::getInstance()->getContents(start->readPath, bytes) &&
                            start->image->initWithImageData(bytes);
                // Moving the load to done and clearing current under one lock keeps it from being
                // counted twice or missed by cancel. The lock also makes the decoded image and the
                // ok flag visible to update.
                std::lock_guard<std::mutex> lock(mutex);
                done.push_back(start);
                if (current == start) current = nullptr;
            },
            nullptr);
    }
    for (ImageAsync* load : finished) {
        engine::Texture2D* tex = nullptr;
        if (load->ok) tex = engine::TextureCache::getInstance()->addImage(load->image.get(), load->fullPath);
        if (!load->cancelled && load->callback) load->callback(load->file, tex);
        dropLoad(load);
    }
    bool idle;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Checked after the callbacks, since they may have queued more loads and the worker may
        // have finished one meanwhile.
        idle = pending.empty() && !current && done.empty();
    }
    if (idle) engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this, kUpdateKey);
}

size_t ImageAsyncLoader::pendingCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return pending.size() + (current ? 1 : 0) + done.size();
}

bool ImageAsyncLoader::isIdle() { return pendingCount() == 0; }
