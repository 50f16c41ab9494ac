#pragma once
#include <string>

// Sound shortcuts and vibration, each honouring the player's option on the manager.
namespace entry {

// An effect at full gain; its id, or -1 without playing when the sound option is off.
int playSound(const std::string& name, bool loop = false);
void stopSound(int id);
void preloadSound(const std::string& name);
// The background music (one channel, shared with the audio manager), only when the music
// option is on.
void playMusic(const std::string& name, bool loop = true);
// Stops the background music if it is playing; its data stays loaded.
void stopMusic();
// Vibrates only when the vibrate option is on.
void vibrate(float seconds);

}  // namespace entry
