// content_compiler --src <content dir> --out <assets dir> [--seed N | --key TEXT | --random-key] [--key-length N]
//                  [--units <config.dat source>]   (the unit names levels are checked against)
// content_compiler --collision <grid .txt or benchmark .map> <out.png>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/ContentCompiler.h"
#include "tools/LevelCompiler.h"

// --collision IN OUT: the collision picture of one grid (a level grid or a benchmark map).
int collision(const std::string& in, const std::string& out) {
    std::string text;
    content::Report report(in);
    content::LevelGrid grid;
    // From here on this flag means "there is a usable grid". A source that starts with "type " is
    // taken as a benchmark map, everything else as a level grid.
    bool read = content::readSourceFile(in, text);
    if (!read) report.error("", "cannot be read");
    else if (text.rfind("type ", 0) == 0) read = content::readBenchmarkMap(text, grid, report);
    else read = content::readLevelGrid(text, grid, report);
    std::vector<unsigned char> png;
    // Without a grid the picture stays empty and the write below is skipped, so a bad source
    // leaves the output file untouched.
    if (read) png = content::collisionPicture(grid).png();
    if (read && !content::writeSourceFile(out, std::string(png.begin(), png.end()))) report.error("", "cannot write " + out);
    for (const auto& e : report.errors()) std::fprintf(stderr, "content_compiler: %s\n", e.c_str());
    // The report decides the exit code, so a failed write counts as much as a bad grid.
    return report.ok() ? 0 : 1;
}

int main(int argc, char** argv) {
    // This mode is taken only with exactly two paths after it; with another count the option loop
    // below meets an unknown option and prints the usage.
    if (argc == 4 && std::string(argv[1]) == "--collision") return collision(argv[2], argv[3]);
    content::Options o;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Hands out the argument after the current option and moves the loop index past it, so it
        // is not read as an option itself. With "--src a --out b" the index goes from 1 to 2 here,
        // and the loop goes on at 3.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "content_compiler: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--src") o.sourceDir = value();
        else if (a == "--out") o.outputDir = value();
        else if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--key") o.key = value();
        else if (a == "--random-key") o.randomKey = true;
        else if (a == "--key-length") o.keyLength = std::atoi(value().c_str());
        else if (a == "--units") o.unitsSource = value();
        else if (a == "--quiet") quiet = true;
        else {
            std::fprintf(stderr,
                         "usage: content_compiler --src DIR --out DIR [--seed N | --key TEXT | --random-key] "
                         "[--key-length N] [--units CONFIG_SOURCE] [--quiet]\n");
            return 2;
        }
    }
    if (o.sourceDir.empty() || o.outputDir.empty()) {
        std::fprintf(stderr, "content_compiler: --src and --out are required\n");
        return 2;
    }
    std::vector<std::string> log;
    bool ok = content::compileAll(o, log);
    for (const auto& line : log) {
        // The log holds plain lines, so errors are told from progress by their wording. A message
        // with neither of these two fragments goes to stdout and disappears under --quiet.
        bool error = line.find(": key \"") != std::string::npos || line.find(": cannot") != std::string::npos;
        if (error) std::fprintf(stderr, "content_compiler: %s\n", line.c_str());
        else if (!quiet) std::printf("content_compiler: %s\n", line.c_str());
    }
    if (!ok) std::fprintf(stderr, "content_compiler: refused; the assets above were not written\n");
    return ok ? 0 : 1;
}
