// link: bv_all
// The player's own files on arbitrary bytes (the first byte picks one: the squad selection, the
// unsent battle results, the unanswered store purchases): each reads or is set aside whole,
// what it reads is used as the game uses it, and a change saved reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "fuzz/FuzzDir.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/io/FileUtils.h"
#include "screens/GameScreenPurchases.h"
#include "screens/PlayScreenResults.h"
#include "screens/SquadSelection.h"

namespace {

std::string contents(const std::string& name) {
    std::string bytes;
    engine::FileUtils::getInstance()->getContents(fuzzDir() + name, bytes);
    return bytes;
}

void squad(const std::string& bytes) {
    auto* files = engine::FileUtils::getInstance();
    files->removeFile(fuzzDir() + "squad.bin.bad");
    fuzzWrite("squad.bin", bytes);
    SquadSelection first("squad.bin");
    if (!first.squad().is(Obj::Map)) __builtin_trap();
    // An unusable file is kept aside as it was, never lost to the next save.
    if (!first.loadMessage().empty() && contents("squad.bin.bad") != bytes) __builtin_trap();
    std::vector<std::string> kinds[3];
    for (int kind = 0; kind < 3; ++kind) {
        auto index = static_cast<SquadSelection::Index>(kind);
        if (first.getSelected(index).size() > size_t(SquadSelection::kSlots[kind])) __builtin_trap();
        kinds[kind] = first.getSquad(kind);
    }
    // What was used is what a later start reads (the tower top-up saved itself).
    SquadSelection again("squad.bin");
    if (!again.loadMessage().empty()) __builtin_trap();
    for (int kind = 0; kind < 3; ++kind)
        if (again.getSquad(kind) != kinds[kind]) __builtin_trap();
}

void results(const std::string& bytes) {
    auto* files = engine::FileUtils::getInstance();
    files->removeFile(fuzzDir() + "results.json.bad");
    fuzzWrite("results.json", bytes);
    PlayScreenResults first("results.json");
    if (!first.loadMessage().empty() && (!first.empty() || contents("results.json.bad") != bytes)) __builtin_trap();
    if (!first.empty() && (!first.front() || !first.front()->is(Obj::Map))) __builtin_trap();
    const int before = first.size();
    Obj result(Obj::Map);
    result.add("level", 1);
    if (!first.add(&result)) __builtin_trap();
    PlayScreenResults again("results.json");
    if (!again.loadMessage().empty() || again.size() != before + 1) __builtin_trap();
    while (!again.empty()) again.popFront();
    if (files->isFileExist(fuzzDir() + "results.json")) __builtin_trap();
}

void purchases(const std::string& bytes) {
    fuzzWrite("purchases.json", bytes);
    const int before = GameScreenPurchases::count();
    if (before < 0) __builtin_trap();
    Obj params(Obj::Map);
    params.add("receipt", "r");
    GameScreenPurchases::keep("fuzz-order", 28, &params);
    if (!GameScreenPurchases::isKept("fuzz-order")) __builtin_trap();
    if (!GameScreenPurchases::forget("fuzz-order") || GameScreenPurchases::isKept("fuzz-order")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    static bool loaded = [] {
        fuzzDir();
        engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
        UnitCatalogue::loadFile("config.dat");
        return true;
    }();
    (void)loaded;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: squad(bytes); break;
        case 1: results(bytes); break;
        default: purchases(bytes); break;
    }
    engine::AutoreleasePool::getInstance()->clear();  // what the end of a frame does
    return 0;
}
