// asset_dump <container file>: prints the container's value as JSON (map keys sorted).
#include <cstdio>
#include <string>

#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"
#include "tools/ContentCompiler.h"

// Reads the whole file into memory, decodes it into one value and prints that as JSON on stdout.
// Messages go to stderr; exit code 2 means wrong usage, 1 a file that cannot be read or decoded.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset_dump <container file>\n");
        return 2;
    }
    std::string bytes;
    // An empty file is refused here, so the decoder gets at least one byte.
    if (!engine::FileUtils::getInstance()->getContents(argv[1], bytes) || bytes.empty()) {
        std::fprintf(stderr, "asset_dump: %s: cannot be read\n", argv[1]);
        return 1;
    }
    Obj value(Obj::Map);
    if (!entry::decryptContainer(bytes.data(), static_cast<int>(bytes.size()), &value)) {
        std::fprintf(stderr, "asset_dump: %s: not a container (bad key length or a broken body)\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", content::toPrettyJson(value).c_str());
    return 0;
}
