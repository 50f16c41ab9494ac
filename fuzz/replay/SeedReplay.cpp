// Runs a fuzz target without the fuzzer, for the normal test run: every seed whole, then
// (with --cuts) every seed cut short at each length and with each byte flipped (at a stride
// for large seeds), so framing and truncation faults in a decoder show up on every build,
// not only in fuzz runs.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void collect(const std::string& path, std::vector<std::string>& files) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        files.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') collect(path + "/" + e->d_name, files);
    closedir(dir);
}

void run(const std::string& bytes) { LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

}  // namespace

int main(int argc, char** argv) {
    bool cuts = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--cuts")
            cuts = true;
        else
            collect(a, files);
    }
    if (files.empty()) {
        std::fprintf(stderr, "no seeds\n");
        return 1;
    }
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string seed = ss.str();
        run(seed);
        if (!cuts) continue;
        // Large seeds are cut and flipped at a stride, so each costs about two hundred runs.
        const size_t stride = seed.size() / 96 + 1;
        for (size_t n = 0; n < seed.size(); n += stride) run(seed.substr(0, n));
        for (size_t i = 0; i < seed.size(); i += stride) {
            std::string flipped = seed;
            flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
            run(flipped);
        }
    }
    std::printf("%zu seeds\n", files.size());
    return 0;
}
