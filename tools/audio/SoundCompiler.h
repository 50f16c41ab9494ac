#pragma once
#include <string>
#include <vector>

// content/sounds.json -> the game's sounds: every recipe of "sounds" becomes "<name>.ogg", every
// recipe of "music" the file it names (the game asks for music by full name; the bytes are Ogg
// Vorbis whatever the name ends with, which the player recognises by their signature). A name
// raw/ holds is not synthesised.
namespace content {

struct Options;

bool compileSounds(const Options& options, std::vector<std::string>& log);

}  // namespace content
