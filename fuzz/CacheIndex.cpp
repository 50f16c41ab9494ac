// link: core
// The file cache's index reader on arbitrary bytes: accepted only when the bytes are exactly
// the entries its count announces.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::unordered_map<long long, Storage::FileRecord> files;
    if (Storage::readIndex(bytes, files)) {
        if (size < 8 || files.size() > (size - 8) / Storage::kEntryBytes) __builtin_trap();
        if ((size - 8) % Storage::kEntryBytes != 0) __builtin_trap();
    }
    return 0;
}
