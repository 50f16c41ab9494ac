/*
 * Checks that the sound, music and vibration shortcuts obey the switches held in the SuperManager
 * singleton: each is tried with its switch off, when nothing may start, and then on.
 */
#include <gtest/gtest.h>

#include "core/EntrySound.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/base/Device.h"
#include "platform/engine/io/FileUtils.h"

namespace {

TEST(SoundShortcuts, FollowThePlayersOptions) {
    auto* fu = engine::FileUtils::getInstance();
    // The file only has to be found by name; its content isn't audio.
    ASSERT_TRUE(fu->writeStringToFile("not really a sound", fu->getWritablePath() + "beep.wav"));
    fu->addSearchPath(fu->getWritablePath(), true);
    SuperManager* m = SuperManager::getInstance();
    auto* audio = engine::AudioEngine::getInstance();

    m->sound = false;
    EXPECT_EQ(entry::playSound("beep.wav", true), -1);
    EXPECT_EQ(audio->getPlayingAudioCount(), 0);
    m->sound = true;
    int id = entry::playSound("beep.wav", true);
    EXPECT_GE(id, 0);
    EXPECT_EQ(audio->getVolume(id), 1.0f);
    entry::stopSound(id);
    EXPECT_EQ(audio->getPlayingAudioCount(), 0);

    m->music = false;
    entry::playMusic("beep.wav", true);
    // A musicId of -1 means no music is playing.
    EXPECT_EQ(SmAudioManager::getInstance()->musicId, -1);
    m->music = true;
    entry::playMusic("beep.wav", true);
    EXPECT_GE(SmAudioManager::getInstance()->musicId, 0);
    entry::stopMusic();
    EXPECT_EQ(audio->getPlayingAudioCount(), 0);

    // Clears earlier recorded vibrations so the counts below start from zero.
    engine::Device::resetRecord();
    m->vibrate = false;
    entry::vibrate(0.5f);
    EXPECT_TRUE(engine::Device::vibrations().empty());
    m->vibrate = true;
    entry::vibrate(0.5f);
    EXPECT_EQ(engine::Device::vibrations().size(), 1u);
    // Both singletons outlive a test, so they are destroyed to keep these settings out of the next
    // one.
    SmAudioManager::destroyInstance();
    SuperManager::destroyInstance();
}

}  // namespace
