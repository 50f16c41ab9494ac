/*
 * Checks the engine layer the game stands on: reference counting, the frame loop and scheduler,
 * files, images, saved settings, codecs and random numbers. Director, FileUtils, TextureCache and
 * UserDefault are singletons, so what one test leaves in them or on disk is visible to the next.
 * Several tests therefore reset the shared object or write neutral content before they finish.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include <thread>
#include <zlib.h>
#include <vector>

#include "platform/engine/io/Codec.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/io/UserDefault.h"

namespace {

// Counts living instances, which makes the moment of destruction observable from outside.
struct Counted : engine::Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

TEST(Ref, AutoreleasedObjectsDieAtFrameEnd) {
    auto* kept = new Counted();
    // Hands the reference from new to the pool, and the retain below adds a second one. The end of
    // the frame takes the pool's share, leaving a count of 1, while the unretained object dies.
    kept->autorelease();
    kept->retain();
    (new Counted())->autorelease();
    EXPECT_EQ(Counted::alive, 2);
    engine::Director::getInstance()->mainLoop(0.016f);
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Director, AFrameRunsItsPhasesInOrderAndHonoursANextZeroStep) {
    auto* d = engine::Director::getInstance();
    // The director is shared by the whole process, so earlier callbacks and hooks must not leak
    // into the recorded order.
    d->reset();
    std::vector<std::string> order;
    std::vector<float> dts;
    int target;
    // This callback and the draw hook capture locals by reference, so they must not run after the
    // test returns. target serves only as an address that identifies the owner.
    d->getScheduler()->scheduleUpdate(&target, 0, [&](float dt) {
        order.push_back("update");
        dts.push_back(dt);
    });
    d->setDrawHook([&](float) { order.push_back("draw"); });
    // Joined before the first frame, so the function is surely queued by then. It runs once, after
    // the updates and before drawing.
    std::thread([&] { d->getScheduler()->performFunctionInMainThread([&] { order.push_back("main"); }); }).join();
    // Holds for a single frame: the 0.5 is reported as 0, and the next frame gets its true 0.25.
    d->setNextDeltaTimeZero(true);
    d->mainLoop(0.5f);
    d->mainLoop(0.25f);
    EXPECT_EQ(order, std::vector<std::string>({"update", "main", "draw", "update", "draw"}));
    EXPECT_EQ(dts, std::vector<float>({0.f, 0.25f}));
    d->stopAnimation();
    d->mainLoop(1);
    EXPECT_EQ(dts.size(), 2u);
    d->reset();
}

TEST(Scheduler, CallbacksFireOnTheirIntervalPauseWithTheirTargetAndMayUnscheduleThemselves) {
    engine::Scheduler s;
    int target, fired = 0, once = 0, selfStop = 0;
    s.schedule(&target, "tick", 0.5f, engine::Scheduler::kRepeatForever, 0, [&](float) { ++fired; });
    s.scheduleOnce(&target, "once", 0.3f, [&](float) { ++once; });
    s.scheduleUpdate(&target, 0, [&](float) {
        // Removes the callback from within its own call, so the scheduler must cope with its list
        // changing while it walks it.
        if (++selfStop == 2) s.unscheduleUpdate(&target);
    });
    for (int i = 0; i < 20; ++i) s.update(0.1f);  // 2 s
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(selfStop, 2);
    s.pauseTarget(&target);
    // Time spent paused is not made up: after the resume, 0.5 s brings one tick, not three.
    s.update(1.0f);
    EXPECT_EQ(fired, 4);
    s.resumeTarget(&target);
    s.update(0.5f);
    EXPECT_EQ(fired, 5);
    s.unscheduleAllForTarget(&target);
    s.update(1.0f);
    EXPECT_EQ(fired, 5);
}

// A pause belongs to the target, not to its callbacks: it holds across unscheduling and
// rescheduling, and for callbacks added while paused; replacing a key keeps one callback.
TEST(Scheduler, PausesBelongToTargetsAndKeysReplace) {
    engine::Scheduler s;
    int a, b, runsA = 0, runsB = 0, replaced = 0;
    // Nothing is scheduled for a yet, so the pause has to be stored with the target and not on a
    // callback.
    s.pauseTarget(&a);
    s.scheduleUpdate(&a, 0, [&](float) { ++runsA; });
    s.scheduleUpdate(&b, 0, [&](float) { ++replaced; });
    // Same target and same default key as the line above, so it replaces that callback and
    // replaced stays 0.
    s.scheduleUpdate(&b, 0, [&](float) { ++runsB; });
    s.update(0.1f);
    EXPECT_EQ(runsA, 0);
    EXPECT_EQ(runsB, 1);
    EXPECT_EQ(replaced, 0);
    s.unscheduleAllForTarget(&a);
    EXPECT_TRUE(s.isTargetPaused(&a));
    s.scheduleUpdate(&a, 0, [&](float) { ++runsA; });
    s.update(0.1f);
    EXPECT_EQ(runsA, 0);
    s.resumeTarget(&a);
    EXPECT_FALSE(s.isTargetPaused(&a));
    s.update(0.1f);
    EXPECT_EQ(runsA, 1);
    EXPECT_TRUE(s.isScheduled(&a, "update"));
    // A callback that unschedules another target's callback stops it in the same frame.
    EXPECT_EQ(runsB, 3);
    // The own key keeps it beside a's "update" callback, and priority -1 runs it before b's at 0.
    // That is how b is stopped within the frame and stays at 3.
    s.scheduleUpdate(&a, -1, [&](float) { s.unscheduleUpdate(&b); }, "stopper");
    s.update(0.1f);
    EXPECT_EQ(runsB, 3);
    EXPECT_EQ(runsA, 2);
    EXPECT_FALSE(s.isScheduled(&b, "update"));
}

TEST(Scheduler, MainThreadQueueIsFifoAcrossThreads) {
    engine::Scheduler s;
    std::vector<int> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Encodes thread and position in one number: 2057 is call 57 of thread 2. Both are
            // captured by value because the function runs long after the loop has moved on.
            for (int i = 0; i < 100; ++i) s.performFunctionInMainThread([&seen, t, i] { seen.push_back(t * 1000 + i); });
        });
    for (auto& th : threads) th.join();
    // Runs the queue on this thread after the joins, so seen needs no lock.
    s.runMainThreadFunctions();
    ASSERT_EQ(seen.size(), 400u);
    std::vector<int> last(4, -1);
    for (int v : seen) {
        // Only the order within a thread is promised; calls of different threads may interleave
        // freely.
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

TEST(FileUtils, WritesAreWholeAndMissingFilesFail) {
    auto* fu = engine::FileUtils::getInstance();
    std::string path = fu->getWritablePath() + "sub/dir/file.bin";
    // The explicit length keeps the zero byte, at which a plain literal would end. The missing
    // folders are created on the way.
    ASSERT_TRUE(fu->writeStringToFile(std::string("a\0b", 3), path));
    std::string back;
    ASSERT_TRUE(fu->getContents(path, back));
    EXPECT_EQ(back, std::string("a\0b", 3));
    EXPECT_EQ(fu->getFileSize(path), 3);
    // The listing also shows that writing leaves no temporary file behind.
    EXPECT_EQ(fu->listFiles(fu->getWritablePath() + "sub/dir"), std::vector<std::string>({"file.bin"}));
    EXPECT_FALSE(fu->getContents(fu->getWritablePath() + "missing", back));
    // A failed read empties the output, so the bytes of the earlier read cannot be mistaken for a
    // result.
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(fu->writeStringToFile("x", "/proc/definitely/not/writable"));
    fu->addSearchPath(fu->getWritablePath() + "sub", true);
    EXPECT_EQ(fu->fullPathForFilename("dir/file.bin"), path);
}

TEST(FileUtils, RememberedLookUpsAskOnceAndForgetWhenFilesChange) {
    auto* fu = engine::FileUtils::getInstance();
    fu->addSearchPath(fu->getWritablePath() + "remembered");
    const std::string name = "often.plist";
    EXPECT_EQ(fu->rememberedFullPath(name), "");  // missing: remembered too
    // Taken after the first miss, so the next question must be answered from memory without
    // raising the count.
    const long asked = fu->getLookupCount();
    EXPECT_FALSE(fu->isFileRemembered(name));
    EXPECT_EQ(fu->getLookupCount(), asked);
    // Written through the file utilities: the next question looks again and finds it.
    ASSERT_TRUE(fu->writeStringToFile("x", "remembered/" + name));
    EXPECT_EQ(fu->rememberedFullPath(name), fu->getWritablePath() + "remembered/" + name);
    const long found = fu->getLookupCount();
    EXPECT_TRUE(fu->isFileRemembered(name));
    EXPECT_EQ(fu->getLookupCount(), found);
    // A cached picture costs no look-up either.
    {
        engine::Image img;
        std::vector<unsigned char> rgba(4 * 4 * 4, 200);
        img.initWithRawData(rgba.data(), 4, 4);
        const std::vector<unsigned char> png = img.encodePng();
        ASSERT_TRUE(fu->writeDataToFile(png.data(), png.size(), "remembered/dot.png"));
    }
    ASSERT_NE(engine::TextureCache::getInstance()->addImage("dot.png"), nullptr);
    // Counted after the first load, which may search for the file; the second call has to find the
    // texture by name alone.
    const long cached = fu->getLookupCount();
    EXPECT_NE(engine::TextureCache::getInstance()->addImage("dot.png"), nullptr);
    EXPECT_EQ(fu->getLookupCount(), cached);
    // Removal must drop the remembered hit, just as the write above dropped the remembered miss.
    fu->removeFile("remembered/" + name);
    EXPECT_FALSE(fu->isFileRemembered(name));
}

TEST(Image, ReleasedPixelsAreDecodedAgainWhenAskedFor) {
    std::vector<unsigned char> rgba(3 * 2 * 4);
    // As 37 is odd, the 24 bytes all differ, so a swapped channel or row cannot go unnoticed.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 37);
    engine::Image raw;
    ASSERT_TRUE(raw.initWithRawData(rgba.data(), 3, 2));
    // Releasing is refused when no encoded source exists, since the pixels would be lost for good.
    EXPECT_FALSE(raw.releasePixels());  // nothing to decode them from
    engine::Image png;
    ASSERT_TRUE(png.initWithImageData(raw.encodePng()));
    ASSERT_TRUE(png.releasePixels());
    EXPECT_FALSE(png.hasPixels());
    EXPECT_EQ(png.getWidth(), 3);  // the size stays known
    EXPECT_TRUE(png.isValid());
    // Asking for a pixel triggers the decoding, after which the image holds its pixels again.
    EXPECT_EQ(png.pixel(2, 1), raw.pixel(2, 1));
    EXPECT_TRUE(png.hasPixels());
    EXPECT_EQ(std::vector<unsigned char>(png.getData(), png.getData() + png.getDataLen()), rgba);
}

TEST(UserDefault, PersistsTypedValuesAndSurvivesACorruptFile) {
    auto* ud = engine::UserDefault::getInstance();
    ud->setBoolForKey("sound", false);
    ud->setIntegerForKey("level", 12);
    ud->setStringForKey("name", "a \"quoted\" name");
    ud->setDoubleForKey("volume", 0.25);
    // Reads the file back without an explicit save, so the setters alone must have stored the
    // values.
    ud->reload();
    // The default is the opposite of the stored value, so falling back to it would fail the check.
    EXPECT_FALSE(ud->getBoolForKey("sound", true));
    EXPECT_EQ(ud->getIntegerForKey("level", 0), 12);
    EXPECT_EQ(ud->getStringForKey("name", ""), "a \"quoted\" name");
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("volume", 0), 0.25);
    EXPECT_EQ(ud->getIntegerForKey("absent", 7), 7);
    EXPECT_EQ(ud->getIntegerForKey("name", 5), 5);  // wrong type reads as the default

    auto* fu = engine::FileUtils::getInstance();
    ASSERT_TRUE(fu->writeStringToFile("{not json", ud->getFilePath()));
    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("sound", true));  // from the last good copy
    EXPECT_EQ(fu->getStringFromFile(ud->getFilePath()), "{not json");  // nothing overwritten by a read
    // With the copy gone as well, neither source is readable and the caller's default has to win.
    fu->removeFile(ud->getBackupPath());
    ud->reload();
    EXPECT_TRUE(ud->getBoolForKey("sound", true));  // no copy: the default
}

// The settings file is outside data: numbers beyond the int or float range saturate, and
// hostile nesting reads as a corrupt file instead of exhausting the stack.
TEST(UserDefault, OutOfRangeNumbersSaturateAndDeepFilesAreRefused) {
    auto* ud = engine::UserDefault::getInstance();
    auto* fu = engine::FileUtils::getInstance();
    ASSERT_TRUE(fu->writeStringToFile(R"({"energy":3400000000,"low":-1e300,"scale":1e300})", ud->getFilePath()));
    ud->reload();
    // 3400000000 exceeds the int limit of 2147483647 and is clamped; a plain cast would give an
    // unusable number.
    EXPECT_EQ(ud->getIntegerForKey("energy", 0), INT_MAX);
    EXPECT_EQ(ud->getIntegerForKey("low", 0), INT_MIN);
    EXPECT_EQ(ud->getFloatForKey("scale", 0), FLT_MAX);
    // 200000 nested arrays would cost a recursive reader as many stack frames. The file is
    // refused, so key a is missing and reads as 3.
    ASSERT_TRUE(fu->writeStringToFile("{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
                                      ud->getFilePath()));
    ud->reload();
    EXPECT_EQ(ud->getIntegerForKey("a", 3), 3);
    // Leaves valid, empty settings behind for whatever uses the shared object next.
    ASSERT_TRUE(fu->writeStringToFile("{}", ud->getFilePath()));
    ud->reload();
}

TEST(Codec, Base64RoundTripsMd5MatchesAndInflateRefusesOversizedOrTruncatedInput) {
    struct Case {
        std::string plain, encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::base64Encode(c.plain), c.encoded);
        std::string back;
        EXPECT_TRUE(engine::base64Decode(c.encoded, back));
        EXPECT_EQ(back, c.plain);
    }
    std::string out;
    EXPECT_FALSE(engine::base64Decode("Zm9v!", out));
    // A lone character carries 6 bits, too few for a byte.
    EXPECT_FALSE(engine::base64Decode("Z", out));
    EXPECT_EQ(engine::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::md5Hex("dev$2$salt"), engine::md5Hex(std::string("dev$2$salt")));

    const std::string text = "hello hello hello hello";
    unsigned char z[128];
    // Goes in as the buffer's capacity and comes out as the compressed size.
    uLongf zlen = sizeof z;
    ASSERT_EQ(compress2(z, &zlen, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9), Z_OK);
    std::string plain;
    ASSERT_TRUE(engine::inflate(z, zlen, plain, 1000));
    EXPECT_EQ(plain, text);
    // The text has 23 bytes, so a limit of 5 must make the call fail rather than return a
    // shortened result.
    EXPECT_FALSE(engine::inflate(z, zlen, plain, 5));  // over the cap
    // Cuts the 4-byte checksum at the end of the zlib stream and 2 bytes of data before it.
    EXPECT_FALSE(engine::inflate(z, zlen - 6, plain, 1000));  // truncated
}

TEST(Rand48, MatchesTheCLibrarySequence) {
    engine::Rand48 r(12345);
    srand48(12345);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.nextLong(), lrand48());
    // Reseeding in mid-sequence must discard the old state completely, or the doubles would drift
    // from the library's.
    r.seed48(99);
    srand48(99);
    for (int i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(r.nextDouble(), drand48());
}

}  // namespace
