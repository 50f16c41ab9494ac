// The program's strict options: values of the wrong kind, out of range or missing, unknown
// options and stray words are refused with a message naming the option and what it wants;
// --help gives the usage made from the same list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {
// Holds the outcome of one parse together with the variables the options write into. The starting
// values are what a test sees when an option is not given.
struct Parsed {
    CommandLine::Result result;
    std::string error;
    int level = 1;
    float dt = 0.5f;
    bool fast = false;
    int width = 0, height = 0;
    std::string file;
    unsigned long long seed = 0;
};

// Declares one option of each kind, bound to the fields of p, and parses the words as a program
// would receive them. The words are taken by value because argv needs writable characters.
Parsed parse(std::vector<std::string> words) {
    Parsed p{};
    p.level = 1;
    CommandLine line("battle", "battle FILE [options]", "About.");
    line.argument("FILE", p.file, true, "a file");
    line.whole("--level", p.level, 1, 9, "the level");
    line.number("--dt", p.dt, 0.001, 0.1, "frame time");
    line.flag("--fast", p.fast, "fast");
    line.size("--size", p.width, p.height, 16, 8192, "size");
    line.whole64("--seed", p.seed, "seed");
    // This must come before the pointers are gathered: inserting moves the strings, and pointers
    // taken earlier would dangle.
    words.insert(words.begin(), {"brennvale", "battle"});
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    // Parsing begins at index 2, behind the program name and the command.
    p.result = line.parse(static_cast<int>(argv.size()), argv.data(), 2);
    p.error = line.error();
    return p;
}
}  // namespace

// The level and the seed sit on the upper ends of their ranges, so both limits count as allowed.
// The file name stands between options to show that position does not matter.
TEST(CommandLine, GoodOptionsAreReadWhateverTheirOrder) {
    Parsed p = parse({"--level", "9", "r.json", "--fast", "--dt", "0.0069", "--size", "640x360", "--seed", "18446744073709551615"});
    ASSERT_EQ(p.result, CommandLine::kRun) << p.error;
    EXPECT_EQ(p.level, 9);
    EXPECT_EQ(p.file, "r.json");
    EXPECT_TRUE(p.fast);
    EXPECT_FLOAT_EQ(p.dt, 0.0069f);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    EXPECT_EQ(p.seed, 18446744073709551615ull);
}

TEST(CommandLine, BadOptionsAreRefusedWithWhatTheyWant) {
    // The values probe the edges: 1e-30 is a number but below 0.001, nan fails any comparison with
    // a range, and the second large seed is one above the 64-bit maximum and must be refused
    // instead of wrapping to 0.
    const struct {
        std::vector<std::string> words;
        const char* error;
    } cases[] = {
        {{"f", "--level", "0"}, "--level wants a whole number from 1 to 9, not '0'"},
        {{"f", "--level", "abc"}, "--level wants a whole number from 1 to 9, not 'abc'"},
        {{"f", "--level", "2.5"}, "--level wants a whole number from 1 to 9, not '2.5'"},
        {{"f", "--level"}, "--level wants a value"},
        {{"f", "--dt", "1e-30"}, "--dt wants a number from 0.001 to 0.1, not '1e-30'"},
        {{"f", "--dt", "nan"}, "--dt wants a number from 0.001 to 0.1"},
        {{"f", "--size", "10x10"}, "--size wants WIDTHxHEIGHT, each from 16 to 8192, not '10x10'"},
        {{"f", "--seed", "-1"}, "--seed wants a whole number from 0 to 18446744073709551615"},
        {{"f", "--seed", "18446744073709551616"}, "--seed wants a whole number"},
        {{"f", "--frames", "3"}, "unknown option --frames"},
        {{"f", "g"}, "unexpected argument 'g'"},
        {{"--fast"}, "which FILE?"},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.words);
        EXPECT_EQ(p.result, CommandLine::kError) << c.error;
        // rfind with position 0 tests for a prefix, so a row may give just the beginning of its
        // message.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
    }
}

TEST(CommandLine, HelpWinsAndTheUsageListsEveryOption) {
    EXPECT_EQ(parse({"--level", "0", "-h"}).result, CommandLine::kError);  // the first fault stops
    // Help is answered although the required FILE is absent; with --fast alone the same gap is an
    // error.
    EXPECT_EQ(parse({"-h"}).result, CommandLine::kHelp);
    EXPECT_EQ(parse({"f", "--help"}).result, CommandLine::kHelp);
    int level = 1;
    CommandLine line("battle", "battle [options]", "Plays a level.");
    line.whole("--level", level, 1, 9, "the level, 1 to 9");
    // The usage text comes from the declarations alone, without a parse before it.
    const std::string usage = line.usage();
    EXPECT_EQ(usage.rfind("usage: brennvale battle [options]\n\nPlays a level.\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("--level N"), std::string::npos) << usage;
    EXPECT_NE(usage.find("the level, 1 to 9"), std::string::npos) << usage;
    // The help option is listed although nobody declared it here.
    EXPECT_NE(usage.find("-h, --help"), std::string::npos) << usage;
}
