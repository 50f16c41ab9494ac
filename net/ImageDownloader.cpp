// Fetches remote pictures over HTTP, keeps them in the file cache.
#include "net/ImageDownloader.h"

#include <algorithm>

#include "core/Obj.h"
#include "core/Storage.h"
#include "core/SuperManager.h"
#include "net/ImageAsyncLoader.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/TextureCache.h"

namespace {
// These three accessors hold function-local statics, built on first use, so a hook may be
// installed at any point of start-up. The hooks are shared by all downloaders.
ImageDownloader::SpriteAccess& access() {
    static ImageDownloader::SpriteAccess a;
    return a;
}
ImageDownloader::UrlGenerate& urlGenerate() {
    static ImageDownloader::UrlGenerate g;
    return g;
}
ImageDownloader::HeaderGenerate& headerGenerate() {
    static ImageDownloader::HeaderGenerate g;
    return g;
}
const char* const kTimeoutKey = "ImageDownloaderTimeout";

// Does nothing when there is no sprite, no installed `showFile` or no path, so callers pass an
// empty fallback to leave the sprite as it is.
void show(engine::Ref* sprite, const std::string& path) {
    if (sprite && access().showFile && !path.empty()) access().showFile(sprite, path);
}
}  // namespace

void ImageDownloader::setSpriteAccess(SpriteAccess a) { access() = std::move(a); }
void ImageDownloader::setUrlGenerate(UrlGenerate fn) { urlGenerate() = std::move(fn); }
void ImageDownloader::setHeaderGenerate(HeaderGenerate fn) { headerGenerate() = std::move(fn); }

// The info owns one reference to each sprite and one to its request. Whoever takes an info off
// `pending` must therefore release it, or the sprites stay alive.
ImageDownloader::ImageInfo::~ImageInfo() {
    for (engine::Ref* s : sprites) s->release();
    if (request) request->release();
}

ImageDownloader::ImageDownloader() {
    ImageAsyncLoader::getInstance();  // so preloading tasks go through the background loader
}

// The response callbacks and the timer capture `this`, so both are taken back before the object
// goes. Callers still waiting are not told: their `Done` is dropped with the info.
ImageDownloader::~ImageDownloader() {
    engine::Director::getInstance()->getScheduler()->unschedule(this, kTimeoutKey);
    for (auto& kv : pending) {
        if (kv.second->request) engine::HttpClient::getInstance()->cancel(kv.second->request);
        kv.second->release();
    }
    pending.clear();
}

// Resolved on first need, not in the constructor: this class is a base of the manager, which is
// still being built at that point. A storage set earlier with `setStorage` is kept.
Storage* ImageDownloader::getStorage() {
    if (!storage_) storage_ = SuperManager::getInstance();
    return storage_;
}

// The game clock of the frame loop: requests time out in frames run, as everything else does.
double ImageDownloader::now() { return engine::Director::getInstance()->getTotalTime(); }

long long ImageDownloader::idForAddress(const std::string& address) {
    // FNV-1a: the id is kept in the cache index across runs, so it must never change.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : address) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Clearing the top bit keeps v within 0 to 2^63-1, so negating it cannot overflow. A hash of 0
    // becomes -1, because id 0 means "no picture" in `readSprite` and `downloadSprite`.
    long long v = (long long)(h & 0x7fffffffffffffffull);
    return v == 0 ? -1 : -v;
}

bool ImageDownloader::isFetchable(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

void ImageDownloader::requestImage(engine::Ref* sprite, const std::string& address, const std::string& fallback,
                                   Done done) {
    // The version is fixed at 0, so a cached file of version 0 counts as current for as long as it
    // stays cached. A changed picture needs a changed address to be fetched.
    request(sprite, idForAddress(address), 0, 0, fallback, address, std::move(done));
}

void ImageDownloader::requestAvatar(engine::Ref* sprite, Obj* obj, const std::string& fallback, Done done) {
    // A null object gives id 0, which ends in the fallback picture and `done(false, "")`. Without
    // an address generator the url is empty: a current cached file still serves, but a download is
    // refused.
    long long id = obj ? obj->getInt64("id", 0) : 0;
    long long version = obj ? obj->getInt64("version", 0) : 0;
    std::string url = urlGenerate() ? urlGenerate()(id, version, "", 1) : "";
    request(sprite, id, version, 1, fallback, url, std::move(done));
}

void ImageDownloader::requestImage(engine::Ref* sprite, Obj* obj, const std::string& fallback, Done done) {
    long long id = obj ? obj->getInt64("id", 0) : 0;
    long long version = obj ? obj->getInt64("version", 0) : 0;
    std::string url = urlGenerate() ? urlGenerate()(id, version, "", 0) : "";
    request(sprite, id, version, 0, fallback, url, std::move(done));
}

void ImageDownloader::request(engine::Ref* sprite, long long id, long long version, int type,
                              const std::string& fallback, const std::string& address, Done done) {
    // The sprite is tagged before anything else: `onDownloaded` compares this id, so a late reply
    // to the sprite's previous request no longer draws over the new picture.
    if (sprite && access().setResourceID) access().setResourceID(sprite, id);
    // With a current cached file `done` runs inside this call, before it returns. An outdated file
    // is shown meanwhile and the download still goes ahead.
    if (readSprite(sprite, id, version, fallback)) {
        if (done) done(true, getStorage()->fullPath(id));
        return;
    }
    downloadSprite(sprite, id, version, address, std::move(done));
}

bool ImageDownloader::readSprite(engine::Ref* sprite, long long id, long long version, const std::string& fallback) {
    Storage* st = getStorage();
    if (id != 0 && st && st->hasFile(id)) {
        show(sprite, st->fullPath(id));
        st->modify(id);
        // The versions must be equal, not merely newer: with version 3 cached and 4 wanted, the
        // old picture is shown and false is returned, which makes `request` download.
        return st->getVersion(id) == version;
    }
    show(sprite, fallback);
    return false;
}

void ImageDownloader::downloadSprite(engine::Ref* sprite, long long id, long long version, const std::string& address,
                                     Done done) {
    if (id == 0) {
        if (done) done(false, "");
        return;
    }
    // Expired requests go first, so a new caller doesn't join a download that has already run out
    // of time. Their callbacks run here, which is why the lookup comes after.
    dropExpired();
    auto it = pending.find(id);
    // One download per id: later callers join the one in flight. A sprite is listed and retained
    // once even if it asks again, while each `done` is kept and called.
    if (it != pending.end()) {
        ImageInfo* info = it->second;
        info->version = version;
        if (sprite && std::find(info->sprites.begin(), info->sprites.end(), sprite) == info->sprites.end()) {
            sprite->retain();
            info->sprites.push_back(sprite);
        }
        if (done) info->dones.push_back(std::move(done));
        return;
    }
    // Only web addresses are fetched: an address from server data must not reach local files
    // or other schemes.
    if (!isFetchable(address)) {
        if (done) done(false, "");
        return;
    }
    auto* info = new ImageInfo();
    info->id = id;
    info->version = version;
    info->url = address;
    info->time = now();
    if (sprite) {
        sprite->retain();
        info->sprites.push_back(sprite);
    }
    if (done) info->dones.push_back(std::move(done));
    // The map takes over the creation reference. The entry must be there before the request is
    // sent, since `onImageDownloaded` finds it by the id carried in the tag.
    pending[id] = info;

    auto* req = new engine::HttpRequest();
    req->setRequestType(engine::HttpRequest::Type::GET);
    req->setUrl(address);
    req->setTag(std::to_string(id));
    if (headerGenerate()) req->setHeaders(headerGenerate()(address));
    req->setResponseCallback([this](engine::HttpClient* c, engine::HttpResponse* r) { onImageDownloaded(c, r); });
    info->request = req;  // the creation reference
    engine::HttpClient::getInstance()->send(req);
    watchTimeouts();
}

void ImageDownloader::watchTimeouts() {
    auto* s = engine::Director::getInstance()->getScheduler();
    // One timer serves all requests and removes itself once none is left; the next download starts
    // it again. As it checks every 0.5 s, a request lasts from 10 to roughly 10.5 s.
    if (!s->isScheduled(this, kTimeoutKey))
        s->schedule(this, kTimeoutKey, 0.5f, engine::Scheduler::kRepeatForever, 0.f, [this](float) {
            dropExpired();
            if (pending.empty()) engine::Director::getInstance()->getScheduler()->unschedule(this, kTimeoutKey);
        });
}

void ImageDownloader::dropExpired() {
    double t = now();
    // Ids are collected first because `fail` runs callers' code, which may add or drop requests
    // and so invalidate a map iterator. Each id is looked up again for the same reason.
    std::vector<long long> expired;
    for (auto& kv : pending)
        if (t - kv.second->time >= kTimeout) expired.push_back(kv.first);
    for (long long id : expired) {
        auto it = pending.find(id);
        if (it == pending.end()) continue;
        ImageInfo* info = it->second;
        pending.erase(it);
        if (info->request) engine::HttpClient::getInstance()->cancel(info->request);
        fail(info);
    }
}

// Tells the request's callers it failed and lets go of it (already off the pending map).
void ImageDownloader::fail(ImageInfo* info) {
    // The callbacks are moved out because the release may destroy the info. They run last, with
    // the id already off the map, so a callback may ask for the same picture again.
    std::vector<Done> dones;
    dones.swap(info->dones);
    info->release();
    for (Done& d : dones)
        if (d) d(false, "");
}

// Used once a reply has arrived but is unusable, so there is no transfer left to cancel.
void ImageDownloader::forget(long long id) {
    auto it = pending.find(id);
    if (it == pending.end()) return;
    ImageInfo* info = it->second;
    pending.erase(it);
    fail(info);
}

void ImageDownloader::onImageDownloaded(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response || !response->getHttpRequest()) return;
    engine::HttpRequest* req = response->getHttpRequest();
    long long id = 0;
    try {
        // `stoll` throws on a tag that is not a number or is out of range; such a reply is
        // ignored.
        id = std::stoll(req->getTag());
    } catch (...) {
        return;
    }
    // A reply whose request was dropped (timed out, cancelled, replaced) is not ours any more.
    auto it = pending.find(id);
    if (it == pending.end() || it->second->request != req) return;
    const std::vector<char>* body = response->getResponseData();
    // Only a real picture is cached: an error page, a redirect body or a cut transfer would
    // otherwise stay in the cache as this id's picture for good.
    auto picture = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    // The checks run left to right, so decoding, the costly one, happens just for a non-empty body
    // of a 200 reply.
    bool ok = response->isSucceed() && response->getResponseCode() == 200 && body && !body->empty() &&
              picture->initWithImageData(reinterpret_cast<const unsigned char*>(body->data()), body->size());
    if (!ok) {
        forget(id);
        return;
    }
    onDownloaded(id, body->data(), int(body->size()), picture.get());
}

void ImageDownloader::onDownloaded(long long id, const char* bytes, int size, engine::Image* decoded) {
    auto it = pending.find(id);
    if (it == pending.end()) return;
    ImageInfo* info = it->second;
    pending.erase(it);
    Storage* st = getStorage();
    // An empty path means the file was not stored; the callers are then told of a failure even
    // though the picture decoded.
    std::string path = st ? st->saveFile(id, bytes, size, info->version) : "";
    if (path.empty()) {
        fail(info);
        return;
    }
    // The old picture of this id may be cached as a texture under the same path: replace it
    // with the one just decoded (or drop it, so the new file is read).
    auto* textures = engine::TextureCache::getInstance();
    if (decoded) textures->addImage(decoded, path);
    else textures->removeTextureForKey(path);
    for (engine::Ref* sprite : info->sprites) {
        // A sprite may have been given another picture while waiting: one that asked for id 5 and
        // then 7 is skipped when 5 arrives. A count of 1 means this list holds the last reference,
        // so drawing on it would be wasted.
        bool stillThisId = !access().getResourceID || access().getResourceID(sprite) == id;
        bool heldElsewhere = sprite->getReferenceCount() > 1;
        if (stillThisId && heldElsewhere) show(sprite, path);
    }
    std::vector<Done> dones;
    dones.swap(info->dones);
    info->release();
    for (Done& d : dones)
        if (d) d(true, path);
}

void ImageDownloader::cancelSprite(engine::Ref* sprite) {
    for (auto& kv : pending) {
        auto& v = kv.second->sprites;
        // `downloadSprite` lists a sprite at most once per info, so one erase is enough. The
        // `Done` callbacks stay and are still told the result.
        auto it = std::find(v.begin(), v.end(), sprite);
        if (it != v.end()) {
            v.erase(it);
            sprite->release();
        }
    }
}

void ImageDownloader::cancelAll() {
    // The map is emptied before any callback runs, so a request started from a callback is not
    // swept away by this same loop.
    std::vector<ImageInfo*> all;
    for (auto& kv : pending) all.push_back(kv.second);
    pending.clear();
    for (ImageInfo* info : all) {
        if (info->request) engine::HttpClient::getInstance()->cancel(info->request);
        fail(info);
    }
}
