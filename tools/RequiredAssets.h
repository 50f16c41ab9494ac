#pragma once
#include <string>
#include <vector>

// The content check: every file the game asks for is among the assets this build wrote, with
// the exact case of the name asked for, and every sprite sheet reads. What the game asks for:
//   - the configuration's tables: "img" and "music" as named, "sound" + ".ogg", "plist" sheets
//     (each must parse, hold frames and find its page picture);
//   - every sound name of the unit configuration and of the battle sound catalogue, + ".ogg";
//   - every page picture of every skeleton atlas;
//   - content/required.json: the names the code builds itself ("%s" every unit and skill key,
//     "%d" each number of a range), and the sounds it plays by name.
namespace content {

struct Options;

bool checkRequiredAssets(const Options& options, std::vector<std::string>& log);

}  // namespace content
