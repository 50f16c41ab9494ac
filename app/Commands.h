#pragma once

// The program's commands, one file each (PlayCommand.cpp, SnapshotCommand.cpp,
// AutoplayCommand.cpp, BattleCommand.cpp, ReplayCommand.cpp, ArenaCommand.cpp,
// BalanceCommand.cpp). Each reads its own options from
// argv[2] on (argv[1] is its name) and returns the program's exit code: 0 done, 1 the work
// failed (a lost autoplay, a replay whose hash differs), 2 bad options or input.
namespace commands {
int play(int argc, char** argv);
int snapshot(int argc, char** argv);
int autoplay(int argc, char** argv);
int battle(int argc, char** argv);
int replay(int argc, char** argv);
int arena(int argc, char** argv);
int balance(int argc, char** argv);

struct Entry {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};
// In the order the usage lists them; the first is the default.
extern const Entry kAll[7];
}  // namespace commands
