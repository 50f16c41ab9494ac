#pragma once
#include <functional>
#include <string>
#include <vector>

// The options of one command of the program, strict: each option says what value it takes and
// in which range, a value that is not one (a word for a number, a number out of range, a
// missing value) or an option the command does not have is refused with a message that says
// so, and `--help` prints the usage text made from the same list. Main thread.
class CommandLine {
public:
    enum Result { kRun, kHelp, kError };

    // `synopsis` follows the program's name in the usage ("battle [options]"); `about` is the
    // paragraph below it.
    CommandLine(std::string command, std::string synopsis, std::string about);

    void flag(const std::string& name, bool& out, const std::string& help);
    void whole(const std::string& name, int& out, long long lo, long long hi, const std::string& help);
    void whole64(const std::string& name, unsigned long long& out, const std::string& help);
    void number(const std::string& name, float& out, double lo, double hi, const std::string& help);
    void text(const std::string& name, std::string& out, const std::string& help);
    // WIDTHxHEIGHT, each from lo to hi.
    void size(const std::string& name, int& width, int& height, int lo, int hi, const std::string& help);
    // A word without a leading dash, in order; required ones must be given.
    void argument(const std::string& name, std::string& out, bool required, const std::string& help);
    // A number without a leading dash (as `autoplay 3`), optional.
    void wholeArgument(const std::string& name, int& out, long long lo, long long hi, const std::string& help);

    // Reads argv[first..argc); kHelp for -h or --help.
    Result parse(int argc, char** argv, int first);
    const std::string& error() const { return error_; }
    std::string usage() const;
    // What a command's main returns for a parse result other than kRun: the usage on stdout
    // and 0 for help, the message and a pointer to --help on stderr and 2 for an error.
    int finish(Result result) const;

    // Reads a whole number, a number or a size the way the options do; false with the reason.
    static bool readWhole(const std::string& text, long long lo, long long hi, long long& out, std::string& why);
    static bool readNumber(const std::string& text, double lo, double hi, double& out, std::string& why);

private:
    struct Option {
        std::string name, value, help;  // value: "" for a flag, else what the usage calls it
        bool positional = false, required = false, seen = false;
        std::function<bool(const std::string& text, std::string& why)> set;
    };
    std::string command_, synopsis_, about_, error_;
    std::vector<Option> options_;
};
