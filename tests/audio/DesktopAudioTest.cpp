/*
 * Tries the SDL backend alone with unusable files, then hands it to the engine and steps frames
 * until a short sound has finished.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/audio/DesktopAudio.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"

// The device is SDL's silent "dummy" driver, so this runs on machines without a sound card
// while the mixing thread still runs.
TEST(DesktopAudio, DecodesTheDemoSoundsAndPlaysThemOnTheEnginesClock) {
    // Has to be set before the backend is created, because SDL reads the variable when it opens
    // its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<engine::AudioBackend> backend = engine::createDesktopAudioBackend();
    if (!backend) GTEST_SKIP() << "built without SDL audio";
    EXPECT_STREQ(backend->name(), "sdl");
    auto* files = engine::FileUtils::getInstance();
    // Starts with the Ogg signature, so only real decoding can reject it.
    std::string bad = files->getWritablePath() + "bad.ogg";
    ASSERT_TRUE(files->writeStringToFile("OggS but nothing else", bad));
    EXPECT_FALSE(backend->start(1, bad, false, 1));
    EXPECT_FALSE(backend->start(2, files->getWritablePath() + "absent.wav", false, 1));

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The engine owns the backend from here on; the local pointer is empty.
    audio->setBackend(std::move(backend));
    int click = audio->play2d("click.ogg", false, 0.5f);
    int upgrade = audio->play2d("upgrade.ogg", true, 1.0f);
    ASSERT_NE(click, engine::AudioEngine::INVALID_AUDIO_ID);
    ASSERT_NE(upgrade, engine::AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NEAR(audio->getDuration(click), 0.08, 0.01);
    int finished = 0;
    audio->setFinishCallback(click, [&](int, const std::string&) { ++finished; });
    // Ten frames are about 0.167 s, past the 0.08 s of the click, so it finishes exactly once. The
    // sleep lets the mixing thread run between volume changes.
    for (int i = 0; i < 10; ++i) {
        engine::Director::getInstance()->mainLoop(1.0f / 60);
        audio->setVolume(upgrade, i / 10.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(finished, 1);
    audio->pauseAll();
    audio->resumeAll();
    audio->stopAll();
    engine::AudioEngine::destroyInstance();
}
