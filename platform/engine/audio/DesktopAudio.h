#pragma once
#include <memory>

#include "platform/engine/audio/AudioEngine.h"

namespace engine {

// The desktop build's sound output: SDL2 audio, WAV read through SDL and Ogg Vorbis through
// libvorbisfile, each file decoded whole on first use and mixed in the device's callback.
// The engine still decides when a sound ends (game time); a sound whose samples run out first
// simply falls silent. Null when the build has no SDL audio or no audio device opens, so the
// caller keeps the null back end.
std::unique_ptr<AudioBackend> createDesktopAudioBackend();

}  // namespace engine
