/*
 * Drives ImageDownloader against a local HTTP server and a Storage, and checks what a waiting
 * sprite shows, what its callback is told and what ends up cached. The fixture joins the pieces:
 * canned routes, the storage, and accessor functions that let the downloader work on a plain
 * FakeSprite. A test makes a request, runs frames until the callback has been counted, then
 * compares the sprite, the cache, the server's hits and the pending count. Requests met from the
 * cache or refused call back before they return, so those are checked without running a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Obj.h"
#include "core/Storage.h"
#include "net/ImageDownloader.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/image/TextureCache.h"
#include "tests/background/LoopbackHttp.h"
#include "tests/support/Pictures.h"
#include "tests/background/TestPump.h"

namespace {
// What a waiting sprite needs: a resource id and the file it shows.
struct FakeSprite : engine::Ref {
    long long rid = 0;
    std::string shown;
};

// A count rather than a flag, so a test can tell a callback that never came (0) from one that came
// twice (2). The other two fields keep only the latest call.
struct Outcome {
    int calls = 0;
    bool ok = false;
    std::string path;
};
// The callback keeps a reference to o, so the Outcome must stay alive for as long as the
// downloader may still call it.
ImageDownloader::Done recordTo(Outcome& o) {
    return [&o](bool ok, const std::string& path) {
        ++o.calls;
        o.ok = ok;
        o.path = path;
    };
}

// The result of getContents is not checked: s starts empty, so a read that delivers nothing shows
// up as a mismatch with the expected bytes.
std::string fileText(const std::string& path) {
    std::string s;
    engine::FileUtils::getInstance()->getContents(path, s);
    return s;
}

struct DownloadFixture : ::testing::Test {
    LoopbackHttp server;
    Storage cache;
    // Declared after the storage and the server, so it is destroyed before them; it is given the
    // address of cache.
    std::unique_ptr<ImageDownloader> dl;
    std::string big = pngBytes(64, 64, 0, 0, 0, true);  // well over 512 bytes
    std::string small = pngBytes(2, 2, 0, 200, 0);      // a valid picture under 512 bytes

    void SetUp() override {
        // The encoded sizes depend on the PNG writer, so both sides of the 512-byte mark are
        // confirmed before a test relies on them.
        ASSERT_GT(big.size(), 512u);
        ASSERT_LT(small.size(), 512u);
        // The casts hold because these tests pass only FakeSprites or sprites made by sprite().
        // The accessors are static and would outlast the fixture if TearDown did not clear them.
        ImageDownloader::setSpriteAccess({
            [](engine::Ref* s, long long id) { static_cast<FakeSprite*>(s)->rid = id; },
            [](engine::Ref* s) { return static_cast<FakeSprite*>(s)->rid; },
            [](engine::Ref* s, const std::string& path) { static_cast<FakeSprite*>(s)->shown = path; },
        });
        cache.createStorage("test-images");
        dl = std::make_unique<ImageDownloader>();
        dl->setStorage(&cache);
        server.route("/big.png", {200, big, "image/png"});
        server.route("/small.png", {200, small, "image/png"});
        // Each HTML body is 2013 bytes (6 + 2000 + 7), so size cannot be what rejects it: this one
        // has a bad status, while the next has a 200 and simply is not a picture.
        server.route("/error.png", {500, "<html>" + std::string(2000, 'x') + "</html>", "text/html"});
        server.route("/page.png", {200, "<html>" + std::string(2000, 'y') + "</html>", "text/html"});
        // The trailing flags withhold the answer: this route waits for server.release(), and the
        // next one gives none.
        server.route("/held.png", {200, big, "image/png", true});
        server.route("/never.png", {200, big, "image/png", false, true});
    }
    void TearDown() override {
        // The downloader goes before the accessors are cleared, so none is left that could call an
        // empty one.
        dl.reset();
        ImageDownloader::setSpriteAccess({});
    }
    // adopt takes over the reference made by new without adding another, so a sprite held only by
    // its test has a count of 1. The reference count checks rely on that.
    engine::RefPtr<FakeSprite> sprite() { return engine::RefPtr<FakeSprite>::adopt(new FakeSprite()); }
};
}  // namespace

TEST(ImageDownloaderIds, AddressIdsAreStableNegativeAndDistinct) {
    long long a = ImageDownloader::idForAddress("http://example.test/a.png");
    // Negative ids cannot collide with the positive ones that callers choose themselves, such as
    // 4242 and 77 further down.
    EXPECT_LT(a, 0);
    EXPECT_EQ(a, ImageDownloader::idForAddress("http://example.test/a.png"));
    EXPECT_NE(a, ImageDownloader::idForAddress("http://example.test/b.png"));
    // FNV-1a of "" is fixed: the id must not change between builds or runs.
    EXPECT_EQ(ImageDownloader::idForAddress(""), -(long long)(1469598103934665603ull & 0x7fffffffffffffffull));
}

TEST_F(DownloadFixture, TwoSpritesWaitingForOnePictureShareOneDownload) {
    auto s1 = sprite(), s2 = sprite();
    Outcome o1, o2;
    // The held route guarantees that the picture is still on its way when the second sprite asks
    // for it.
    std::string url = server.url("/held.png");
    dl->requestImage(s1.get(), url, "fallback.png", recordTo(o1));
    dl->requestImage(s2.get(), url, "fallback.png", recordTo(o2));
    EXPECT_EQ(s1->shown, "fallback.png");
    // Two requests but one entry: the count is of pictures, not of waiting sprites.
    EXPECT_EQ(dl->pendingImageCount(), 1u);
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return o1.calls && o2.calls; }));
    EXPECT_EQ(server.hits("/held.png"), 1);
    EXPECT_TRUE(o1.ok && o2.ok);
    long long id = ImageDownloader::idForAddress(url);
    EXPECT_EQ(s1->shown, cache.fullPath(id));
    EXPECT_EQ(s2->shown, cache.fullPath(id));
    EXPECT_EQ(fileText(s1->shown), big);
    EXPECT_EQ(dl->pendingImageCount(), 0u);
    EXPECT_EQ(s1->getReferenceCount(), 1u);  // the downloader let go

    // Next time it comes from the cache, with no download.
    auto s3 = sprite();
    Outcome o3;
    dl->requestImage(s3.get(), url, "fallback.png", recordTo(o3));
    // No frame has run since the request, so the callback came from inside requestImage.
    EXPECT_EQ(o3.calls, 1);
    EXPECT_EQ(s3->shown, cache.fullPath(id));
    EXPECT_EQ(server.hits("/held.png"), 1);
}

TEST_F(DownloadFixture, ASpriteReusedForAnotherPictureKeepsTheNewOne) {
    auto s = sprite(), other = sprite();
    Outcome first, second;
    dl->requestImage(s.get(), server.url("/held.png"), "", recordTo(first));
    // This sprite still wants the held picture. Its update at the end proves that the late reply
    // was delivered and that only s was passed over.
    dl->requestImage(other.get(), server.url("/held.png"), "");
    dl->requestImage(s.get(), server.url("/small.png"), "", recordTo(second));
    ASSERT_TRUE(pumpUntil([&] { return second.calls == 1; }));
    std::string smallPath = cache.fullPath(ImageDownloader::idForAddress(server.url("/small.png")));
    EXPECT_EQ(s->shown, smallPath);
    server.release();
    // A request displaced by a newer one for the same sprite still gets its one callback.
    ASSERT_TRUE(pumpUntil([&] { return first.calls == 1; }));
    EXPECT_EQ(s->shown, smallPath);  // not overwritten by the late first picture
    EXPECT_EQ(other->shown, cache.fullPath(ImageDownloader::idForAddress(server.url("/held.png"))));
}

// Error pages and non-pictures are reported and never cached; a small real picture is kept.
TEST_F(DownloadFixture, OnlyA200ThatDecodesIsCached) {
    struct Case { const char* path; bool ok; };
    // /missing.png has no route, so it gets the server's answer for an unknown path. The last case
    // shows that a small body alone is not taken for an error.
    for (Case c : {Case{"/error.png", false}, Case{"/page.png", false}, Case{"/missing.png", false},
                   Case{"/small.png", true}}) {
        auto s = sprite();
        Outcome o;
        std::string url = server.url(c.path);
        dl->requestImage(s.get(), url, "fallback.png", recordTo(o));
        ASSERT_TRUE(pumpUntil([&] { return o.calls == 1; })) << c.path;
        EXPECT_EQ(o.ok, c.ok) << c.path;
        long long id = ImageDownloader::idForAddress(url);
        EXPECT_EQ(cache.hasFile(id), c.ok) << c.path;
        EXPECT_EQ(s->shown, c.ok ? cache.fullPath(id) : "fallback.png") << c.path;
        EXPECT_EQ(dl->pendingImageCount(), 0u) << c.path;
    }
    // A failed picture is asked for again next time rather than waiting out a time-out.
    Outcome again;
    auto s = sprite();
    dl->requestImage(s.get(), server.url("/error.png"), "", recordTo(again));
    ASSERT_TRUE(pumpUntil([&] { return again.calls == 1; }));
    // One hit is from the loop above and one from this request; a total of 1 would mean the
    // failure had been remembered.
    EXPECT_EQ(server.hits("/error.png"), 2);
}

TEST_F(DownloadFixture, ADownloadThatNeverAnswersTimesOutAndKeepsTheStalePicture) {
    long long id = 4242;
    std::string old = pngBytes(3, 3, 10, 10, 10);
    // Version 1 is stored first, so the request for version 2 has something older to show.
    ASSERT_FALSE(cache.saveFile(id, old.data(), int(old.size()), 1).empty());
    auto s = sprite();
    Outcome o;
    dl->request(s.get(), id, 2, 0, "fallback.png", server.url("/never.png"), recordTo(o));
    EXPECT_EQ(s->shown, cache.fullPath(id));  // the older version at once
    EXPECT_EQ(o.calls, 0);
    // Ten seconds of frames later the request is dropped and its caller told.
    for (int i = 0; i < 12 && o.calls == 0; ++i) engine::Director::getInstance()->mainLoop(1.0f);
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(dl->pendingImageCount(), 0u);
    EXPECT_EQ(fileText(cache.fullPath(id)), old);  // nothing cached is lost
    EXPECT_EQ(cache.getVersion(id), 1);
    EXPECT_EQ(s->getReferenceCount(), 1u);
}

TEST_F(DownloadFixture, AStaleVersionIsShownThenReplaced) {
    long long id = 77;
    std::string old = pngBytes(3, 3, 10, 10, 10);
    cache.saveFile(id, old.data(), int(old.size()), 1);
    auto s = sprite();
    Outcome o;
    auto* textures = engine::TextureCache::getInstance();
    // Loading the old file, 3 pixels wide, puts it in the texture cache under the path the new
    // version will also use. Without this step the later check for a width of 64 could pass even
    // if stale textures were never replaced.
    ASSERT_NE(textures->addImage(cache.fullPath(id)), nullptr);  // the stale picture is on screen
    dl->request(s.get(), id, 2, 0, "", server.url("/big.png"), recordTo(o));
    EXPECT_EQ(s->shown, cache.fullPath(id));
    ASSERT_TRUE(pumpUntil([&] { return o.calls == 1; }));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(cache.getVersion(id), 2);
    EXPECT_EQ(fileText(cache.fullPath(id)), big);
    // The texture under that path is the new picture, not the stale one.
    ASSERT_NE(textures->getTextureForKey(cache.fullPath(id)), nullptr);
    EXPECT_EQ(textures->getTextureForKey(cache.fullPath(id))->getPixelsWide(), 64);
    // Current now: no more downloads for version 2.
    Outcome again;
    dl->request(s.get(), id, 2, 0, "", server.url("/big.png"), recordTo(again));
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(server.hits("/big.png"), 1);
}

TEST_F(DownloadFixture, ALateReplyAfterTheDropChangesNothing) {
    auto s = sprite();
    Outcome o;
    std::string url = server.url("/held.png");
    dl->requestImage(s.get(), url, "fallback.png", recordTo(o));
    // Steps of one simulated second pass the time-out quickly while the server still holds the
    // reply. Twelve steps leave a margin of two over the ten seconds, and the loop stops at the
    // first callback.
    for (int i = 0; i < 12 && o.calls == 0; ++i) engine::Director::getInstance()->mainLoop(1.0f);
    ASSERT_EQ(o.calls, 1);
    server.release();  // the reply now arrives for a request nobody waits for
    // Nothing signals that a reply was ignored, so it gets 0.3 s of frames in which to do harm
    // before the checks.
    pumpFor(0.3);
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(cache.hasFile(ImageDownloader::idForAddress(url)));
    EXPECT_EQ(s->shown, "fallback.png");
}

TEST_F(DownloadFixture, OnlyWebAddressesAreFetchedAndSpritesGoneAreSkipped) {
    for (const char* bad : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "", "/etc/hosts"}) {
        auto s = sprite();
        Outcome o;
        dl->requestImage(s.get(), bad, "fallback.png", recordTo(o));
        EXPECT_EQ(o.calls, 1) << bad;
        EXPECT_FALSE(o.ok) << bad;
        EXPECT_EQ(dl->pendingImageCount(), 0u) << bad;
    }
    // An avatar described by id with no address generator: only the cache could show it.
    Obj avatar;
    avatar.add("id", 99LL);
    auto s = sprite();
    Outcome o;
    dl->requestAvatar(s.get(), &avatar, "face.png", recordTo(o));
    EXPECT_EQ(s->shown, "face.png");
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.ok);

    // A sprite that only the downloader still holds is not updated (its screen is gone).
    Outcome done;
    {
        // The block ends before any frame runs, so the downloader's reference is the last one when
        // the reply comes. The callback is still told the result.
        auto lone = sprite();
        dl->requestImage(lone.get(), server.url("/big.png"), "", recordTo(done));
    }
    ASSERT_TRUE(pumpUntil([&] { return done.calls == 1; }));
    EXPECT_TRUE(done.ok);
}

TEST_F(DownloadFixture, DestroyingTheDownloaderCancelsItsDownloads) {
    auto s = sprite();
    Outcome o;
    dl->requestImage(s.get(), server.url("/held.png"), "", recordTo(o));
    // Destruction must release the sprite at once, before the server has answered, and must not
    // report a failure: o.calls stays 0.
    dl.reset();
    EXPECT_EQ(s->getReferenceCount(), 1u);
    server.release();
    pumpFor(0.3);
    EXPECT_EQ(o.calls, 0);
    // The HTTP client is shared by the whole process, so a request left here would carry over into
    // later tests.
    EXPECT_EQ(engine::HttpClient::getInstance()->pendingCount(), 0u);
}
