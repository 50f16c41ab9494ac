/*
 * Tests how SmartSound chooses among the unit sounds requested in a frame. Requests are pushed
 * first, then popSound plays them by rank as far as free voices allow, and each played sound
 * blocks its key for a while. The fixture supplies the clock, the voice count, the play function
 * and the sound lengths, so these rules run without audio. The last two tests use the real parts
 * instead: lengths from an encrypted file, and playback through the audio manager and engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/map/SmartSound.h"
#include "battle/units/Info.h"
#include "core/EntryCrypto.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Rand48.h"
#include "tests/units/UnitFixture.h"

namespace {

// Builds an Info outside the catalogue, so its index is set by hand. The caller owns the result
// and deletes it.
Info* define(const char* json, int index) {
    Obj* d = unitfixture::parse(json);
    Info* i = new Info(d);
    d->release();
    i->index = index;
    return i;
}

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        tower = define(R"({"type": "tower", "name": "Archer Tower",
            "sound": {"attack": "arrow", "upgrade": "hammer", "die": "crash", "move": "step"}})", 1);
        other = define(R"({"type": "tower", "name": "Bomb Tower", "sound": {"attack": "boom"}})", 2);
        hero = define(R"({"type": "hero", "name": "Knight", "sound": {"attack": "sword"}})", 3);
        silent = define(R"({"type": "monster", "name": "Goblin"})", 4);
        s.setClock([this] { return now; });
        // The first function tells how many voices are free, the second plays and returns an id,
        // or -1 when refused. The name is recorded before the refusal, so a refused sound still
        // shows up in played.
        s.setVoices({[this] { return free; },
                     [this](const std::string& name, bool loop) {
                         EXPECT_FALSE(loop);
                         played.push_back(name);
                         return refuse ? -1 : static_cast<int>(played.size());
                     }});
        // Lengths are given in milliseconds. The table lives on the stack, so SmartSound must not
        // need it after setDurations returns.
        Obj table(Obj::Map);
        table.add("arrow", 2000);
        table.add("crash", 100);
        s.setDurations(table);
    }
    void TearDown() override {
        for (Info* i : {tower, other, hero, silent}) delete i;
    }
    // One frame: the requests, then the end-of-frame play; returns what played.
    std::vector<std::string> frame(std::vector<std::pair<Info*, int>> requests) {
        // Cleared first, so the result holds this frame's sounds alone.
        played.clear();
        for (auto& r : requests) s.pushSound(r.first, r.second, 1);
        s.popSound();
        return played;
    }
    using V = std::vector<std::string>;
    SmartSound s;
    Info *tower, *other, *hero, *silent;
    // In seconds, and above 0 so that a blocked key cannot be mistaken for a free one, whose
    // lastTime is 0.
    float now = 10;
    int free = 20;
    bool refuse = false;
    std::vector<std::string> played;
};

TEST_F(Sounds, OneSoundPerUnitTypeAndKindPerFrame) {
    // Thirteen requests lead to two sounds: the ten equal ones share a key, and the last two,
    // without a sound and without a unit, are ignored.
    std::vector<std::pair<Info*, int>> volley(10, {tower, Info::kAttack});
    volley.push_back({other, Info::kAttack});
    volley.push_back({silent, Info::kAttack});  // no sound: nothing requested
    volley.push_back({nullptr, Info::kAttack});
    EXPECT_EQ(frame(volley), (V{"arrow", "boom"}));
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST_F(Sounds, APlayedSoundBlocksItsKeyForThreeQuartersOfItsLength) {
    EXPECT_EQ(frame({{tower, Info::kAttack}}), V{"arrow"});
    // lastTime is the moment the block ends, not the moment of playing: 10 + 0.75 * 2.0 = 11.5.
    EXPECT_FLOAT_EQ(s.lastTime(SmartSound::soundKey(tower, Info::kAttack)), 11.5f);
    now = 10.1f;
    EXPECT_TRUE(frame({{tower, Info::kAttack}}).empty());
    now = 11.4f;
    EXPECT_TRUE(frame({{tower, Info::kAttack}}).empty());
    now = 11.6f;
    EXPECT_EQ(frame({{tower, Info::kAttack}}), V{"arrow"});

    // Short or uncatalogued sounds count as 0.25 s.
    EXPECT_FLOAT_EQ(s.getDuration("crash"), 0.25f);
    EXPECT_FLOAT_EQ(s.getDuration("nothing"), 0.25f);
    EXPECT_FLOAT_EQ(s.getDuration("arrow"), 2.0f);
    EXPECT_EQ(frame({{tower, Info::kDie}}), V{"crash"});
    // Counted as 0.25 s, the crash blocks for 0.1875 s, so 0.2 s later it may play again.
    now += 0.2f;
    EXPECT_EQ(frame({{tower, Info::kDie}}), V{"crash"});

    // Without a voice the request still blocks its key for 0.25 s only.
    refuse = true;
    EXPECT_EQ(frame({{other, Info::kAttack}}), V{"boom"});
    // After a refusal the block is the full 0.25 s, not three quarters of a length.
    EXPECT_FLOAT_EQ(s.lastTime(SmartSound::soundKey(other, Info::kAttack)), now + 0.25f);
}

TEST_F(Sounds, FiveVoicesStayFreeAndDroppedRequestsGiveTheirKeysBack) {
    free = 5;
    EXPECT_TRUE(frame({{tower, Info::kAttack}, {other, Info::kAttack}}).empty());
    // The request took its key when pushed; dropping it sets the time back to 0, or the unit would
    // stay silent for a sound nobody heard.
    EXPECT_EQ(s.lastTime(SmartSound::soundKey(tower, Info::kAttack)), 0);
    free = 6;  // one voice to spare: the best ranked request only
    EXPECT_EQ(frame({{tower, Info::kAttack}, {tower, Info::kUpgrade}}), V{"hammer"});
    EXPECT_EQ(frame({{tower, Info::kAttack}}), V{"arrow"});  // same time: its key was given back
}

TEST_F(Sounds, SpecialUnitsOutrankOrdinaryKindsAndPlayOrderFollowsRank) {
    free = 6;
    // Among a tower's own sounds the upgrade beats the attack, yet here the single spare voice
    // goes to the hero's attack: the unit counts before the kind.
    EXPECT_EQ(frame({{tower, Info::kUpgrade}, {hero, Info::kAttack}}), V{"sword"});
    // Moves past the block on the hero's sword, which has to play again below.
    now += 2;
    free = 20;
    EXPECT_EQ(frame({{tower, Info::kAttack}, {tower, Info::kDie}, {hero, Info::kAttack}, {tower, Info::kUpgrade}}),
              (V{"sword", "hammer", "crash", "arrow"}));
}

TEST_F(Sounds, HalfTheFootstepsAreDroppedByTheInjectedGenerator) {
    // Two generators with the same seed: the second repeats the draws of the first, so every
    // frame's outcome is known in advance. This holds as long as a footstep request uses exactly
    // one draw.
    engine::Rand48 random(7), expected(7);
    s.setRandom(&random);
    int plays = 0;
    for (int i = 0; i < 200; ++i) {
        // A full second lies beyond the block of the previous step, so a missing sound can come
        // from the draw alone.
        now += 1;
        // nextLong gives 31-bit values, so the division maps them to 0 up to but not including 1.
        bool keep = static_cast<double>(expected.nextLong()) / 2147483648.0 >= 0.5;
        V got = frame({{tower, Info::kMove}});
        EXPECT_EQ(got.size(), keep ? 1u : 0u) << i;
        plays += static_cast<int>(got.size());
    }
    // About 100 of 200 are expected; the wide limits just catch a generator that nearly always
    // falls on one side.
    EXPECT_GT(plays, 60);
    EXPECT_LT(plays, 140);
}

TEST(SmartSoundTable, LengthsComeFromAudioDat) {
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(files->getWritablePath(), true);
    Obj table(Obj::Map);
    table.add("roar", 3000);
    // Written before the SmartSound exists, which gets no setDurations call here and has to find
    // the file through the search path.
    ASSERT_TRUE(entry::encryptAndSaveWithKey(&table, files->getWritablePath() + "audio.dat", "key"));
    SmartSound s;
    EXPECT_FLOAT_EQ(s.getDuration("roar"), 3.0f);
    // Every kind has its priority; unlisted kinds rank 0.
    EXPECT_EQ(s.priorities[8], 8);
    EXPECT_EQ(s.priorities[9], 0);
}

// A silent 8-bit mono RIFF/WAVE file of `bytes` samples at 8000 Hz.
std::string wave(int bytes) {
    // RIFF numbers are little-endian, so the bytes are built by shifting and do not depend on the
    // machine.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The size field counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data header make 36, plus the samples. Unsigned 8-bit sound is silent at 128, not at 0.
    return "RIFF" + u32(36 + bytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(8000) + u16(1) +
           u16(8) + "data" + u32(bytes) + std::string(bytes, char(128));
}

TEST(SmartSoundVoices, PlaysThroughTheAudioManagerAndKeepsFiveVoicesFree) {
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(files->getWritablePath(), true);
    // 8000 samples last one second, so the sound is still playing when the voices are counted.
    for (const char* name : {"arrow.wav", "hammer.wav"}) files->writeStringToFile(wave(8000), files->getWritablePath() + name);
    SuperManager::getInstance();
    SmAudioManager::getInstance()->setSoundExt(".wav");
    engine::AudioEngine::getInstance()->setMaxAudioInstance(7);  // 6 free voices: room for one

    Info* tower = define(R"({"type": "tower", "name": "Archer Tower", "sound": {"attack": "arrow", "upgrade": "hammer"}})", 1);
    {
        // The inner scope ends the SmartSound before the unit and the audio singletons it worked
        // with are destroyed.
        SmartSound s;
        s.pushSound(tower, Info::kAttack, 1);
        s.pushSound(tower, Info::kUpgrade, 1);
        s.popSound();
        EXPECT_EQ(engine::AudioEngine::getInstance()->getPlayingAudioCount(), 1);
        EXPECT_EQ(SmAudioManager::getInstance()->size(), 1);
        EXPECT_EQ(s.lastTime(SmartSound::soundKey(tower, Info::kAttack)), 0);  // not played: key given back
        EXPECT_GT(s.lastTime(SmartSound::soundKey(tower, Info::kUpgrade)), 0);
    }
    delete tower;
    SmAudioManager::destroyInstance();
    engine::AudioEngine::destroyInstance();
    SuperManager::destroyInstance();
}

}  // namespace
