/*
 * Checks sound playback from the file header up to the game's manager, and the saved local
 * configuration. Small WAV and Ogg files are built in memory and written to the writable
 * directory, and a recording backend replaces the device, so the tests read a log instead of
 * listening. Time moves when the director steps frames or the engine is updated by hand, which
 * makes the end of a sound exact to the frame. The audio fixture gives each of its tests a fresh
 * engine and manager with both options on; the configuration tests at the end work without it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/SmAudioManager.h"
#include "core/SmConfig.h"
#include "core/SuperManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"

using engine::AudioEngine;

namespace {

// Appends the value with the lowest byte first, as WAV and Ogg store numbers: 8000 is 0x1F40 and
// becomes 40 1F 00 00.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
}

// A silent 8 kHz, 8-bit mono WAV of the given length.
std::string wav(double seconds) {
    // One byte per sample and 8000 samples a second, so half a second is 4000 bytes.
    uint32_t n = uint32_t(seconds * 8000);
    std::string s = "RIFF";
    // The RIFF size counts everything behind its own field: 36 more header bytes and the samples,
    // in a file of 44 + n bytes.
    put32(s, 36 + n);
    s += "WAVEfmt ";
    put32(s, 16);
    // Format 1 is plain PCM, followed by one channel.
    put16(s, 1);
    put16(s, 1);
    put32(s, 8000);
    // Bytes per second, equal to the sample rate because a sample frame is one byte; the block
    // size of 1 and the 8 bits per sample follow.
    put32(s, 8000);
    put16(s, 1);
    put16(s, 8);
    s += "data";
    put32(s, n);
    // 8-bit WAV samples are unsigned, so silence is the middle value 0x80 and not 0.
    s += std::string(n, char(0x80));
    return s;
}

// An Ogg stream reduced to what the length reader looks at: the identification page and a last
// page with the sample count.
std::string ogg(uint32_t rate, uint64_t samples) {
    // Builds one page with a single segment. Its size has to fit in one byte and stay under 255,
    // since 255 would announce that the packet goes on in a further segment.
    auto page = [](uint64_t granule, const std::string& packet) {
        std::string p = "OggS";
        p += char(0);
        p += char(0);
        for (int i = 0; i < 8; ++i) p += char((granule >> (8 * i)) & 0xff);
        p += std::string(12, char(0));  // serial, sequence, checksum
        p += char(1);
        p += char(packet.size());
        return p + packet;
    };
    std::string id = "\x01vorbis";
    put32(id, 0);
    id += char(1);
    put32(id, rate);
    id += std::string(13, char(0));
    // The middle page carries half the sample count, so a reader that stops before the last page
    // gets a wrong length: for 88200 samples at 44100 Hz it would find 1 second and not 2.
    return page(0, id) + page(samples / 2, std::string(20, 'x')) + page(samples, std::string(20, 'y'));
}

// Puts the bytes under the writable path, which the fixture adds to the search paths, so tests can
// use the bare name. The check is an EXPECT because gtest's ASSERT cannot be used in a function
// that returns a value.
std::string writeSound(const std::string& name, const std::string& bytes) {
    auto* f = engine::FileUtils::getInstance();
    std::string path = f->getWritablePath() + name;
    EXPECT_TRUE(f->writeStringToFile(bytes, path));
    return path;
}

// Records what reaches the device.
struct RecordingBackend : engine::AudioBackend {
    // Not owned: it points to the fixture's log, which has to outlive the backend.
    std::vector<std::string>* log;
    explicit RecordingBackend(std::vector<std::string>* l) : log(l) {}
    const char* name() const override { return "recording"; }
    // Logs the bare file name and the volume in whole percent, for example "start half.wav 50" for
    // 0.5, so the log does not depend on the directory. Returning true reports that the sound was
    // started.
    bool start(int id, const std::string& path, bool, float v) override {
        log->push_back("start " + path.substr(path.rfind('/') + 1) + " " + std::to_string(int(v * 100)));
        return true;
    }
    void stop(int id) override { log->push_back("stop " + std::to_string(id)); }
    void setVolume(int id, float v) override { log->push_back("volume " + std::to_string(int(v * 100))); }
    void pause(int id) override { log->push_back("pause"); }
    void resume(int id) override { log->push_back("resume"); }
};

const float kFrame = 1.0f / 60;

class AudioFixture : public ::testing::Test {
protected:
    // Puts shared singletons into a known state, because they live on between tests: the saved
    // volumes are deleted so that the defaults apply, and both options are switched on since some
    // tests turn them off.
    void SetUp() override {
        engine::Director::getInstance()->reset();
        engine::FileUtils::getInstance()->addSearchPath(engine::FileUtils::getInstance()->getWritablePath(), true);
        writeSound("half.wav", wav(0.5));
        writeSound("tenth.wav", wav(0.1));
        writeSound("fifth.wav", wav(0.2));
        AudioEngine::getInstance()->setBackend(std::unique_ptr<engine::AudioBackend>(new RecordingBackend(&log)));
        engine::UserDefault::getInstance()->deleteValueForKey(SmAudioManager::kSoundVolumeKey);
        engine::UserDefault::getInstance()->deleteValueForKey(SmAudioManager::kMusicVolumeKey);
        SuperManager::getInstance()->sound = SuperManager::getInstance()->music = true;
    }
    // The engine, and the backend it was given, go here while the log still exists; gtest destroys
    // the fixture's members after TearDown, and a stop logged later would write into a dead
    // vector.
    void TearDown() override {
        SmAudioManager::destroyInstance();
        AudioEngine::destroyInstance();
        engine::Director::getInstance()->reset();
    }
    std::vector<std::string> log;
};

}  // namespace

TEST(AudioLength, ReadFromWavAndOggHeadersOrNot) {
    // 10000 data bytes at 8000 bytes a second.
    EXPECT_NEAR(AudioEngine::durationFromBytes(wav(1.25)), 1.25, 1e-6);
    EXPECT_NEAR(AudioEngine::durationFromBytes(ogg(44100, 88200)), 2.0, 1e-6);
    // Cut off, foreign or empty: unknown, never a crash.
    std::string w = wav(1);
    // Thirty bytes of the WAV end inside its format chunk, which runs to byte 36; thirty bytes of
    // the Ogg end two bytes into the first packet, behind a page header of 28.
    for (const std::string& bad : {w.substr(0, 30), ogg(44100, 10).substr(0, 30), std::string("ID3xxxx"), std::string()})
        EXPECT_EQ(AudioEngine::durationFromBytes(bad), AudioEngine::TIME_UNKNOWN);
    // A streamed WAV whose data size was never filled in counts the bytes that are there.
    std::string streamed = wav(0.5);
    // Offset 40 is the data size, the last field of the 44-byte header. All bits set claims about
    // 4 GB, while 4000 bytes follow, so the length must come out as 0.5 seconds.
    streamed.replace(40, 4, std::string(4, char(0xff)));
    EXPECT_NEAR(AudioEngine::durationFromBytes(streamed), 0.5, 1e-6);
}

// Plays the half-second sound three times: to its end, with a pause in the middle, and with a
// stop. At 60 frames a second it lasts 30 frames.
TEST_F(AudioFixture, SoundsEndInGameTimeWithTheFrameLoop) {
    AudioEngine* audio = AudioEngine::getInstance();
    std::vector<std::pair<int, std::string>> finished;
    int id = audio->play2d("half.wav", false, 0.5f);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NEAR(audio->getDuration(id), 0.5, 1e-6);
    audio->setFinishCallback(id, [&](int i, const std::string& f) { finished.push_back({i, f}); });
    auto* director = engine::Director::getInstance();
    // 29 frames are about 0.483 seconds, one frame short of the end.
    director->stepFrames(29, kFrame);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(audio->getState(id), AudioEngine::AudioState::PLAYING);
    director->stepFrames(1, kFrame);
    ASSERT_EQ(finished.size(), 1u);
    // The callback gets the name as it was given to play2d, not the resolved path.
    EXPECT_EQ(finished[0], std::make_pair(id, std::string("half.wav")));
    // An id whose sound has ended is no longer known, and its state reads as ERROR.
    EXPECT_EQ(audio->getState(id), AudioEngine::AudioState::ERROR);

    // Paused time does not count; a stop is not a finish.
    finished.clear();
    id = audio->play2d("half.wav");
    audio->setFinishCallback(id, [&](int i, const std::string& f) { finished.push_back({i, f}); });
    director->stepFrames(15, kFrame);
    audio->pauseAll();
    EXPECT_EQ(audio->getState(id), AudioEngine::AudioState::PAUSED);
    // These 100 frames would end the sound three times over if paused time counted. Without them
    // it has run 15 + 14 = 29 frames at the next check, and one more ends it.
    director->stepFrames(100, kFrame);
    audio->resumeAll();
    director->stepFrames(14, kFrame);
    EXPECT_TRUE(finished.empty());
    director->stepFrames(1, kFrame);
    EXPECT_EQ(finished.size(), 1u);
    id = audio->play2d("half.wav");
    audio->setFinishCallback(id, [&](int i, const std::string& f) { finished.push_back({i, f}); });
    audio->stop(id);
    director->stepFrames(60, kFrame);
    // Still the one entry from the paused sound: the stopped one did not call back, even after
    // more frames than it would have lasted.
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(log.front(), "start half.wav 50");
}

// The sounds start as 0.5, 0.2 and 0.1 seconds and all end inside one step. Their callbacks must
// follow the end times, not the order of starting.
TEST_F(AudioFixture, OneLongStepEndsSoundsInTheOrderTheyEnd) {
    AudioEngine* audio = AudioEngine::getInstance();
    std::vector<std::string> order;
    for (const char* f : {"half.wav", "fifth.wav", "tenth.wav"}) {
        int id = audio->play2d(f);
        audio->setFinishCallback(id, [&](int, const std::string& file) { order.push_back(file); });
    }
    int looping = audio->play2d("tenth.wav", true);
    // Advances the engine directly by a full second, without the frame loop.
    audio->update(1.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"tenth.wav", "fifth.wav", "half.wav"}));
    EXPECT_EQ(audio->getAudioIds(), std::vector<int>{looping});
    // The looping sound is 0.1 seconds long, so after a second its position must have wrapped
    // instead of growing to 1.0.
    EXPECT_LT(audio->getCurrentTime(looping), 0.1f);
}

TEST_F(AudioFixture, MissingFilesAndFullVoicesGetNoIdVolumesClampAndUnknownLengthsEndAtOnce) {
    AudioEngine* audio = AudioEngine::getInstance();
    EXPECT_EQ(audio->play2d("missing.ogg"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(audio->play2d(""), AudioEngine::INVALID_AUDIO_ID);
    audio->setMaxAudioInstance(3);
    std::vector<int> ids;
    // Looping sounds keep all three voices taken, so the next play is refused. The volume of 2 is
    // brought down to 1, and the -3 below is raised to 0.
    for (int i = 0; i < 3; ++i) ids.push_back(audio->play2d("half.wav", true, 2.0f));
    EXPECT_EQ(audio->play2d("half.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_FLOAT_EQ(audio->getVolume(ids[0]), 1.0f);
    audio->setVolume(ids[1], -3);
    EXPECT_FLOAT_EQ(audio->getVolume(ids[1]), 0.0f);
    audio->stopAll();
    EXPECT_EQ(audio->getPlayingAudioCount(), 0);
    // A file of unknown length ends on the next advance rather than holding a voice forever.
    writeSound("noise.mp3", "ID3 not really");
    int id = audio->play2d("noise.mp3");
    EXPECT_EQ(audio->getDuration(id), AudioEngine::TIME_UNKNOWN);
    // One frame is enough to free the voice.
    audio->update(kFrame);
    EXPECT_EQ(audio->getPlayingAudioCount(), 0);
}

TEST_F(AudioFixture, TheLengthTableWinsOverTheFileAndPreloadsAnswerOnTheMainThread) {
    AudioEngine* audio = AudioEngine::getInstance();
    // Gives a length to a file that has none, overrides the 0.5 seconds of half.wav, and holds one
    // entry that is not a number; that entry must not make the whole table fail.
    writeSound("lengths.json", R"({"noise.mp3": 2.5, "half.wav": 0.25, "bad": "x"})");
    writeSound("noise.mp3", "ID3");
    ASSERT_TRUE(audio->loadDurationTable("lengths.json"));
    // A failed load leaves the earlier table in force, as the two lengths below show.
    EXPECT_FALSE(audio->loadDurationTable("nothere.json"));
    EXPECT_FLOAT_EQ(audio->getDurationOfFile("noise.mp3"), 2.5f);
    EXPECT_FLOAT_EQ(audio->getDurationOfFile("half.wav"), 0.25f);  // the table wins
    std::vector<bool> results;
    // The requests come from another thread. Capturing by reference works because the worker is
    // joined before the locals go.
    std::thread worker([&] {
        audio->preload("noise.mp3", [&](bool ok) { results.push_back(ok); });
        audio->preload("nothere.ogg", [&](bool ok) { results.push_back(ok); });
    });
    worker.join();
    EXPECT_TRUE(results.empty());  // they run on the main thread, in the next frame
    engine::Director::getInstance()->mainLoop(kFrame);
    // One answer per request in the order asked, with false for the file that does not exist.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(AudioFixture, ManagerHonoursOptionsAndPlaysARequestOncePerScan) {
    SmAudioManager* am = SmAudioManager::getInstance();
    // 4000 samples at 8000 Hz make half a second.
    writeSound("boom.ogg", ogg(8000, 4000));
    am->setSoundExt(".ogg");
    SuperManager::getInstance()->sound = false;
    EXPECT_EQ(am->playSound("boom"), -1);
    am->requestSound("boom");
    // With the option off a request is not even queued, so it cannot sound later when the option
    // comes back on.
    EXPECT_TRUE(am->requests.empty());
    SuperManager::getInstance()->sound = true;

    for (int i = 0; i < 10; ++i) am->requestSound("boom");
    // Ten equal requests leave one entry, stored with the extension already added.
    EXPECT_EQ(am->requests, std::vector<std::string>{"boom.ogg"});
    am->scan();
    EXPECT_TRUE(am->requests.empty());
    // 75 is the default volume in percent, in force because SetUp deleted the saved one.
    EXPECT_EQ(log, std::vector<std::string>{"start boom.ogg 75"});
    EXPECT_EQ(am->size(), 1);
    // One sound is playing, yet the free count is two below the engine's maximum: the manager
    // holds back one voice more than it uses.
    EXPECT_EQ(am->remain(), AudioEngine::getInstance()->getMaxAudioInstance() - 2);
    // The engine's end of the sound removes it from the playing list.
    engine::Director::getInstance()->stepFrames(31, kFrame);
    EXPECT_EQ(am->size(), 0);

    // Takes the full file name, where playSound adds the extension itself. This sound is still
    // running when the volume changes below.
    EXPECT_GE(am->playSoundFast("boom.ogg"), 0);
    // The value is limited to 1, saved under its key, and passed on to the sound that is playing,
    // which gives the last log entry.
    am->setSoundVolume(1.5f);
    EXPECT_FLOAT_EQ(am->getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(engine::UserDefault::getInstance()->getFloatForKey("soundVolume"), 1.0f);
    EXPECT_EQ(log.back(), "volume 100");
    // Volume 0 acts like the option being off: nothing starts and nothing is queued.
    am->setSoundVolume(0);
    EXPECT_EQ(am->playSound("boom"), -1);
    am->requestSound("boom");
    EXPECT_TRUE(am->requests.empty());
    am->stopAllSound();
    EXPECT_EQ(am->size(), 0);
    EXPECT_EQ(AudioEngine::getInstance()->getPlayingAudioCount(), 0);
}

// A battle asks for the same files every frame: each name is looked up once, a missing one
// reported once, and a change of search paths looks again.
TEST_F(AudioFixture, ASoundFileIsLookedUpOnceAndAMissingOneReportedOnce) {
    auto* files = engine::FileUtils::getInstance();
    // Kept so that the end of the test can put the search paths back.
    const std::vector<std::string> paths = files->getSearchPaths();
    SmAudioManager* am = SmAudioManager::getInstance();
    am->setSoundExt(".wav");
    testing::internal::CaptureStderr();
    // Asks five times by both routes, directly and through a request with its scan, so the two
    // must share what is known about the missing file.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(am->playSound("absent"), -1);
        am->requestSound("absent");
        am->scan();
    }
    std::string err = testing::internal::GetCapturedStderr();
    // First and last position are equal when the name occurs once. They would also be equal if it
    // did not occur at all, which the next check rules out.
    EXPECT_EQ(err.find("absent.wav"), err.rfind("absent.wav")) << err;
    EXPECT_NE(err.find("absent.wav"), std::string::npos) << err;
    EXPECT_GE(am->playSound("half"), 0);
    EXPECT_EQ(am->resolveFile("half.wav"), files->getWritablePath() + "half.wav");

    std::string dir = files->getWritablePath() + "late/";
    ASSERT_TRUE(files->createDirectory(dir));
    writeSound("late/late.wav", wav(0.1));
    // The file exists, but its directory is not searched yet, so the name is now remembered as
    // missing. Adding the path must clear that memory, or the sound would stay silent.
    EXPECT_EQ(am->playSound("late"), -1);
    files->addSearchPath(dir);
    EXPECT_GE(am->playSound("late"), 0);
    files->setSearchPaths(paths);
}

TEST_F(AudioFixture, MusicIsNotRestartedAndFollowsItsOption) {
    SmAudioManager* am = SmAudioManager::getInstance();
    // Ten seconds, long enough not to end during the test.
    writeSound("theme.ogg", ogg(8000, 80000));
    am->playMusic("theme.ogg", true);
    int first = am->musicId;
    ASSERT_GE(first, 0);
    // Asking for the looping music that already plays keeps its id and starts nothing, so the log
    // holds a single start.
    am->playMusic("theme.ogg", true);
    EXPECT_EQ(am->musicId, first);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start theme.ogg 75"), 1);
    am->setMusicVolume(0.5f);
    // A new music volume reaches the running music, not just the next one.
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getVolume(first), 0.5f);
    am->stopAllSound();  // effects only
    EXPECT_EQ(AudioEngine::getInstance()->getState(first), AudioEngine::AudioState::PLAYING);
    am->playMusic("theme.ogg", false);  // no loop: restarts
    EXPECT_NE(am->musicId, first);
    // With the option off nothing starts (the playing music is the caller's to stop).
    am->stopMusic();
    SuperManager::getInstance()->music = false;
    am->playMusic("theme.ogg", true);
    EXPECT_EQ(am->musicId, -1);
    EXPECT_EQ(AudioEngine::getInstance()->getPlayingAudioCount(), 0);
    // With no music playing, musicId is -1, and both calls have to cope with that.
    am->pause();
    am->resume();
}

TEST_F(AudioFixture, StopSoundResetsTheIdAndPreloadTakesTheListOnAWorker) {
    SmAudioManager* am = SmAudioManager::getInstance();
    // Looping, so the sound cannot end by itself before it is stopped.
    int id = am->playSoundFast("half.wav", true);
    ASSERT_GE(id, 0);
    // The id is passed by reference: stopSound sets the caller's variable to -1, and a second call
    // with it does nothing.
    am->stopSound(id);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(am->size(), 0);
    am->stopSound(id);  // nothing for -1

    am->setSoundExt(".wav");
    am->willPreload(std::vector<std::string>{"half", "tenth", "half"});
    // The repeated name is dropped, leaving two of the three.
    EXPECT_EQ(am->preloads.size(), 2u);
    // Holds the worker back until the main thread is about to add names, so that preload and
    // willPreload are likely to overlap on the shared list.
    std::atomic<bool> go{false};
    std::thread worker([&] {
        while (!go) std::this_thread::yield();
        am->preload();
    });
    go = true;
    for (int i = 0; i < 200; ++i) am->willPreload("fifth");
    worker.join();
    // Takes whatever was added after the worker had picked up its list. Without this second call
    // the list could still hold a name.
    am->preload();
    EXPECT_TRUE(am->preloads.empty());
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getDurationOfFile("fifth.wav"), 0.2f);
}

TEST(LocalConfig, RoundTripUnderTheKey) {
    auto* files = engine::FileUtils::getInstance();
    SmConfig* c = SmConfig::getInstance();
    EXPECT_FALSE(c->wasCorrupt());
    EXPECT_TRUE(c->empty());
    c->load("k3y!");
    c->add("volume", 3);
    c->add("name", "ånd \"quotes\"");
    ASSERT_TRUE(c->save());
    std::string raw = files->getStringFromFile(files->getWritablePath() + SmConfig::kFileName);
    EXPECT_EQ(raw.find("volume"), std::string::npos);  // scrambled
    // Drops the instance in memory, so the values checked below can only have come from the file.
    SmConfig::destroyInstance();

    c = SmConfig::getInstance();
    c->load("k3y!");
    EXPECT_TRUE(c->wasLoaded());
    EXPECT_EQ(c->getInt("volume", 0), 3);
    EXPECT_EQ(c->getString("name", ""), "ånd \"quotes\"");

    Obj other;
    other.add("fresh", 1);
    // update replaces the whole content and does not merge: the old volume is gone afterwards.
    c->update(&other);
    EXPECT_FALSE(c->contain("volume"));
    EXPECT_EQ(c->getInt("fresh", 0), 1);
    Obj empty;
    c->update(&empty);  // an empty value changes nothing
    EXPECT_EQ(c->getInt("fresh", 0), 1);
}

TEST(LocalConfig, ACorruptFileGivesDefaultsAndIsKeptAside) {
    auto* files = engine::FileUtils::getInstance();
    std::string path = files->getWritablePath() + SmConfig::kFileName;
    SmConfig* c = SmConfig::getInstance();
    c->load("right");
    c->add("coins", 5);
    ASSERT_TRUE(c->save());
    std::string good = files->getStringFromFile(path);
    // Two kinds of damage: a file cut in half, as a broken write would leave it, and bytes that
    // were never a configuration. The explicit length 9 counts the two control bytes and the seven
    // letters.
    const std::vector<std::string> broken = {good.substr(0, good.size() / 2), std::string("\x01\x02garbage", 9)};
    for (const std::string& bytes : broken) {
        ASSERT_TRUE(files->writeStringToFile(bytes, path));
        c->load("right");
        EXPECT_TRUE(c->wasCorrupt());
        EXPECT_TRUE(c->empty());
        // The damaged bytes are kept unchanged under the second name, and a later bad file
        // replaces an earlier one there.
        EXPECT_EQ(files->getStringFromFile(files->getWritablePath() + SmConfig::kBadFileName), bytes);
    }
    // A wrong key reads as corrupt too; a JSON array is not a configuration.
    ASSERT_TRUE(files->writeStringToFile(good, path));
    c->load("wrong");
    EXPECT_TRUE(c->wasCorrupt());
    ASSERT_TRUE(files->writeStringToFile("[1,2]", path));
    c->load("");
    EXPECT_TRUE(c->wasCorrupt());
    // After a refused file the configuration is an empty map again, so values can be added and
    // saved, and the next load clears the corrupt mark.
    EXPECT_TRUE(c->is(Obj::Map));
    c->add("after", 1);
    EXPECT_TRUE(c->save());
    c->load("");
    EXPECT_FALSE(c->wasCorrupt());
    EXPECT_EQ(c->getInt("after", 0), 1);
}
