#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/Ref.h"

class Obj;
class Storage;
namespace engine {
class HttpClient;
class Image;
class HttpRequest;
class HttpResponse;
}  // namespace engine

// Fetches remote pictures over HTTP, keeps them in the file cache and shows them on every
// sprite waiting for them. Main thread only.
//
// Sprites are engine objects to this layer; what the downloader needs of them (their resource
// id, and showing a file) is installed once with setSpriteAccess by the layer that knows them.
class ImageDownloader {
public:
    // Told once per request: the file the picture is in, or ok false when it could not be had.
    using Done = std::function<void(bool ok, const std::string& path)>;

    struct SpriteAccess {
        std::function<void(engine::Ref* sprite, long long id)> setResourceID;
        std::function<long long(engine::Ref* sprite)> getResourceID;
        std::function<void(engine::Ref* sprite, const std::string& path)> showFile;
    };
    static void setSpriteAccess(SpriteAccess access);

    using UrlGenerate = std::function<std::string(long long id, long long version, const std::string& text, int type)>;
    using HeaderGenerate = std::function<std::vector<std::string>(const std::string& url)>;
    static void setUrlGenerate(UrlGenerate fn);
    static void setHeaderGenerate(HeaderGenerate fn);

    // One picture being fetched and the sprites waiting for it.
    class ImageInfo : public engine::Ref {
    public:
        ~ImageInfo() override;
        std::vector<engine::Ref*> sprites;  // each retained
        std::vector<Done> dones;
        std::string url;
        long long version = 0;
        long long id = 0;
        double time = 0;
        engine::HttpRequest* request = nullptr;  // retained while in flight
    };

    static constexpr double kTimeout = 10.0;

    ImageDownloader();
    // Cancels every download in flight: no reply reaches a downloader that is gone.
    virtual ~ImageDownloader();

    virtual std::string getImageUrl() { return imageUrl; }
    virtual void setImageUrl(std::string v) { imageUrl = std::move(v); }
    virtual std::string getUploadUrl() { return uploadUrl; }
    virtual void setUploadUrl(std::string v) { uploadUrl = std::move(v); }
    virtual std::string getUploadSecret() { return uploadSecret; }
    virtual void setUploadSecret(std::string v) { uploadSecret = std::move(v); }

    // A picture named by its address (http or https only).
    void requestImage(engine::Ref* sprite, const std::string& address, const std::string& fallback, Done done = nullptr);
    // Pictures described by {"id", "version"}; the address comes from the address generator.
    void requestAvatar(engine::Ref* sprite, Obj* obj, const std::string& fallback, Done done = nullptr);
    void requestImage(engine::Ref* sprite, Obj* obj, const std::string& fallback, Done done = nullptr);
    void request(engine::Ref* sprite, long long id, long long version, int type, const std::string& fallback,
                 const std::string& address, Done done = nullptr);
    // Shows the cached picture (or the fallback); true when the cached one is current.
    bool readSprite(engine::Ref* sprite, long long id, long long version, const std::string& fallback);
    void downloadSprite(engine::Ref* sprite, long long id, long long version, const std::string& address,
                        Done done = nullptr);
    void onImageDownloaded(engine::HttpClient* client, engine::HttpResponse* response);
    // Caches the picture and shows it on the sprites that still wait for it. `decoded`, when
    // given, is the picture already decoded from the bytes (it becomes the cached texture).
    void onDownloaded(long long id, const char* bytes, int size, engine::Image* decoded = nullptr);

    // The sprite waits for nothing any more (its downloads go on and are still cached).
    void cancelSprite(engine::Ref* sprite);
    // Drops every request, cancelling its download and telling its callers.
    void cancelAll();
    // Drops requests older than kTimeout, telling their callers.
    void dropExpired();

    // The file cache the pictures go to; by default the manager's.
    void setStorage(Storage* storage) { storage_ = storage; }
    Storage* getStorage();

    // The id of an address-named picture: a stable 64-bit hash, kept negative.
    static long long idForAddress(const std::string& address);
    static bool isFetchable(const std::string& address);

    size_t pendingImageCount() const { return pending.size(); }

    std::string imageUrl, uploadUrl, uploadSecret;
    std::unordered_map<long long, ImageInfo*> pending;  // each retained

private:
    static double now();
    void fail(ImageInfo* info);
    void forget(long long id);
    void watchTimeouts();
    Storage* storage_ = nullptr;
};
