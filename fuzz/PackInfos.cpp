// link: core
// The pack-info file on arbitrary bytes: read whole, or refused with no records left behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/DataPacker.h"
#include "fuzz/FuzzDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static DataPacker* packer = [] {
        fuzzDir();
        return new DataPacker();
    }();
    fuzzWrite(DataPacker::kPackInfoName, std::string(reinterpret_cast<const char*>(data), size));
    bool ok = packer->readPackInfos(fuzzDir() + DataPacker::kPackInfoName);
    if (!ok && (!packer->getPackInfos().empty() || packer->getPackFormat() != 0)) __builtin_trap();
    if (ok && packer->getPackInfos().size() > size / 14) __builtin_trap();
    return 0;
}
