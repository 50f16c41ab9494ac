// Sound shortcuts and vibration, each honouring the player's option on the manager.
#include "core/EntrySound.h"

#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/base/Device.h"

namespace entry {

int playSound(const std::string& name, bool loop) {
    // An empty name also yields -1, and in both cases no path is resolved.
    if (!SuperManager::getInstance()->sound || name.empty()) return -1;
    const std::string& path = SmAudioManager::getInstance()->resolveFile(name);
    return engine::AudioEngine::getInstance()->play2d(name, path, loop, 1.0f);
}

void stopSound(int id) {
    // Ignores negative ids, so a caller can pass on playSound's -1 without checking it.
    if (id >= 0) engine::AudioEngine::getInstance()->stop(id);
}

void preloadSound(const std::string& name) {
    if (!name.empty()) engine::AudioEngine::getInstance()->preload(name);
}

void playMusic(const std::string& name, bool loop) {
    // The option is read only when starting; switching it off does not itself call stopMusic.
    if (!SuperManager::getInstance()->music) return;
    SmAudioManager::getInstance()->playMusic(name, loop);
}

// Has no option check, so music can still be stopped after the option is turned off.
void stopMusic() { SmAudioManager::getInstance()->stopMusic(); }

void vibrate(float seconds) {
    if (SuperManager::getInstance()->vibrate) engine::Device::vibrate(seconds);
}

}  // namespace entry
