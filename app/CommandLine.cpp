// Strict command-line options with their usage text.
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// Declares options as entries with a setter and turns the argument list into values through them.
// Each declaring method stores a lambda that writes straight to the caller's variable, so those
// variables must still exist when parsing runs, and they keep their defaults when an option is
// absent. Parsing finds the entry for each argument and stops at the first error, whose text
// finish prints; values set before that stay set. Options have to be declared before parse or
// usage is called.
std::string range(long long lo, long long hi) { return "from " + std::to_string(lo) + " to " + std::to_string(hi); }
std::string range(double lo, double hi) {
    char text[64];
    std::snprintf(text, sizeof text, "from %g to %g", lo, hi);
    return text;
}
}  // namespace

CommandLine::CommandLine(std::string command, std::string synopsis, std::string about)
    : command_(std::move(command)), synopsis_(std::move(synopsis)), about_(std::move(about)) {}

bool CommandLine::readWhole(const std::string& text, long long lo, long long hi, long long& out, std::string& why) {
    char* end = nullptr;
    // errno is cleared because strtoll sets it on overflow but does not reset it. The end pointer
    // must reach the terminator, so "12x" is refused; an empty text leaves it at the terminator
    // too and needs its own test. The output is written on success only.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || errno == ERANGE || v < lo || v > hi) {
        why = "wants a whole number " + range(lo, hi) + ", not '" + text + "'";
        return false;
    }
    out = v;
    return true;
}

bool CommandLine::readNumber(const std::string& text, double lo, double hi, double& out, std::string& why) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An overflow such as 1e999 comes back infinite and "nan" would pass both range comparisons,
    // so isfinite refuses them.
    if (text.empty() || !end || *end || !std::isfinite(v) || v < lo || v > hi) {
        why = "wants a number " + range(lo, hi) + ", not '" + text + "'";
        return false;
    }
    out = v;
    return true;
}

void CommandLine::flag(const std::string& name, bool& out, const std::string& help) {
    // The empty value placeholder tells parse that no value follows the name, so the setter
    // ignores its text.
    options_.push_back({name, "", help, false, false, false, [&out](const std::string&, std::string&) {
                            out = true;
                            return true;
                        }});
}

void CommandLine::whole(const std::string& name, int& out, long long lo, long long hi, const std::string& help) {
    options_.push_back({name, "N", help, false, false, false, [&out, lo, hi](const std::string& t, std::string& why) {
                            long long v = 0;
                            if (!readWhole(t, lo, hi, v, why)) return false;
                            out = static_cast<int>(v);
                            return true;
                        }});
}

void CommandLine::whole64(const std::string& name, unsigned long long& out, const std::string& help) {
    options_.push_back({name, "N", help, false, false, false, [&out](const std::string& t, std::string& why) {
                            char* end = nullptr;
                            errno = 0;
                            const unsigned long long v = std::strtoull(t.c_str(), &end, 10);
                            // strtoull accepts a minus sign and wraps, turning -1 into
                            // 18446744073709551615, so a sign in the first character is refused
                            // here.
                            if (t.empty() || t[0] == '-' || t[0] == '+' || !end || *end || errno == ERANGE) {
                                why = "wants a whole number from 0 to 18446744073709551615, not '" + t + "'";
                                return false;
                            }
                            out = v;
                            return true;
                        }});
}

void CommandLine::number(const std::string& name, float& out, double lo, double hi, const std::string& help) {
    options_.push_back({name, "S", help, false, false, false, [&out, lo, hi](const std::string& t, std::string& why) {
                            double v = 0;
                            if (!readNumber(t, lo, hi, v, why)) return false;
                            out = static_cast<float>(v);
                            return true;
                        }});
}

void CommandLine::text(const std::string& name, std::string& out, const std::string& help) {
    options_.push_back({name, "FILE", help, false, false, false, [&out](const std::string& t, std::string& why) {
                            if (t.empty()) {
                                why = "wants a value, not an empty one";
                                return false;
                            }
                            out = t;
                            return true;
                        }});
}

void CommandLine::size(const std::string& name, int& width, int& height, int lo, int hi, const std::string& help) {
    options_.push_back({name, "WxH", help, false, false, false, [&width, &height, lo, hi](const std::string& t, std::string& why) {
                            const size_t x = t.find('x');
                            long long w = 0, h = 0;
                            std::string ignored;
                            // 1280x720 splits at the first x into 1280 and 720; in 1280x720x2 the
                            // second part is 720x2, which readWhole refuses. Both parts are read
                            // before either is stored, so a bad height leaves the width alone.
                            // Their own reasons are dropped for one message on the pair.
                            if (x == std::string::npos || !readWhole(t.substr(0, x), lo, hi, w, ignored) ||
                                !readWhole(t.substr(x + 1), lo, hi, h, ignored)) {
                                why = "wants WIDTHxHEIGHT, each " + range(static_cast<long long>(lo), static_cast<long long>(hi)) +
                                      ", not '" + t + "'";
                                return false;
                            }
                            width = static_cast<int>(w);
                            height = static_cast<int>(h);
                            return true;
                        }});
}

void CommandLine::argument(const std::string& name, std::string& out, bool required, const std::string& help) {
    options_.push_back({name, name, help, true, required, false, [&out](const std::string& t, std::string&) {
                            out = t;
                            return true;
                        }});
}

void CommandLine::wholeArgument(const std::string& name, int& out, long long lo, long long hi, const std::string& help) {
    options_.push_back({name, name, help, true, false, false, [&out, lo, hi](const std::string& t, std::string& why) {
                            long long v = 0;
                            if (!readWhole(t, lo, hi, v, why)) return false;
                            out = static_cast<int>(v);
                            return true;
                        }});
}

CommandLine::Result CommandLine::parse(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") return kHelp;
        Option* match = nullptr;
        // A dash followed by a digit is not an option, so -5 goes to the next free positional
        // argument, as does a lone dash.
        if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            for (Option& o : options_)
                if (!o.positional && o.name == a) match = &o;
            if (!match) {
                error_ = "unknown option " + a;
                return kError;
            }
        } else {
            for (Option& o : options_)
                if (o.positional && !o.seen) {
                    // Taking the first unseen entry fills the positional arguments in the order
                    // they were declared.
                    match = &o;
                    break;
                }
            if (!match) {
                error_ = "unexpected argument '" + a + "'";
                return kError;
            }
        }
        std::string value = a, why;
        if (!match->positional && !match->value.empty()) {
            if (i + 1 >= argc) {
                error_ = match->name + " wants a value";
                return kError;
            }
            // The next argument is taken as it stands, even with a leading dash: in "--level -1"
            // the -1 reaches the range check instead of being read as an option. The increment
            // keeps the loop from seeing it again.
            value = argv[++i];
        }
        if (!match->set(value, why)) {
            error_ = match->name + " " + why;
            return kError;
        }
        // For a positional entry this opens the way to the next one. A named option may come
        // again, and its later value replaces the earlier.
        match->seen = true;
    }
    for (const Option& o : options_)
        if (o.required && !o.seen) {
            error_ = "which " + o.name + "?";
            return kError;
        }
    return kRun;
}

std::string CommandLine::usage() const {
    std::string out = "usage: brennvale " + synopsis_ + "\n\n" + about_ + "\n";
    if (!options_.empty()) out += "\n";
    for (const Option& o : options_) {
        std::string left = o.positional ? o.name : o.name + (o.value.empty() ? "" : " " + o.value);
        // Short names are padded to 22 characters to line up the help; longer ones are not cut and
        // push their help to the right. Below, the 10 characters of "-h, --help" plus 12 spaces
        // make the same 22.
        if (left.size() < 22) left.resize(22, ' ');
        out += "  " + left + "  " + o.help + "\n";
    }
    out += "  " + std::string("-h, --help").append(12, ' ') + "  this text\n";
    return out;
}

// Meant for results other than kRun: help goes to stdout with exit code 0, and what is left counts
// as an error, printed to stderr with code 2.
int CommandLine::finish(Result result) const {
    if (result == kHelp) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "%s: %s\n(brennvale %s --help lists the options)\n", command_.c_str(), error_.c_str(), command_.c_str());
    return 2;
}
