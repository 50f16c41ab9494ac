// The desktop build of the game: one command per file (app/Commands.h); main only picks it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "platform/engine/io/FileUtils.h"

// Maps the first argument to a command through one table, which also feeds the usage text. main
// sets the resource root, answers help, looks for an exact name and otherwise falls back to play
// or an error. A new command needs an entry here and the array size raised with it.
const commands::Entry commands::kAll[7] = {
    {"play", commands::play, "the game: a window, or frames drawn offscreen (the default)"},
    {"snapshot", commands::snapshot, "the game drawn offscreen into PNG files in a folder"},
    {"autoplay", commands::autoplay, "levels played headless through the game's screens"},
    {"battle", commands::battle, "one level played headless, its hash and replay"},
    {"replay", commands::replay, "a recorded battle played again and its hash checked"},
    {"arena", commands::arena, "one arena match played headless through the game's screens"},
    {"balance", commands::balance, "every level, difficulty and defence over many seeds: table, CSV, chart"},
};

namespace {
void usage(FILE* to) {
    std::fprintf(to, "usage: brennvale [COMMAND] [options]\n\ncommands:\n");
    for (const auto& c : commands::kAll) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(to, "\nbrennvale COMMAND --help shows a command's options; with no command, or options first, play.\n");
}
}  // namespace

int main(int argc, char** argv) {
    // Done before any command runs, so they all start with the same asset root.
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(BV_ASSETS_DIR);
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "-h" || first == "--help" || first == "help") {
        usage(stdout);
        return 0;
    }
    for (const auto& c : commands::kAll)
        if (first == c.name) return c.run(argc, argv);
    // No argument at all also gives an empty first, so both cases end in play.
    if (first.empty() || first[0] == '-') {
        // Options without a command belong to play: argv[1] becomes its name.
        std::string name = "play";
        // Commands expect their name in argv[1]. `brennvale --mute` is passed on as brennvale,
        // play, --mute with a count of 3, and the copied pointers live until play returns.
        std::vector<char*> args(argv, argv + argc);
        args.insert(args.begin() + 1, name.data());
        return commands::play(argc + 1, args.data());
    }
    std::fprintf(stderr, "brennvale: unknown command '%s'\n", first.c_str());
    usage(stderr);
    return 2;
}
