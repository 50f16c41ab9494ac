// link: bv_all
// A battle replay as the server's verifier and the runner read it, on arbitrary text: a replay
// read once reads again, unchanged, from what it writes; nothing else is ever accepted half-read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/map/BattleReplay.h"
#include "core/Obj.h"
#include "platform/engine/base/Ref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 19)) return 0;
    Obj parsed(Obj::Map);
    if (!parsed.loadFrom(reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;
    BattleReplay replay;
    std::string error;
    if (!BattleReplay::fromObj(&parsed, replay, 9, error)) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    engine::RefPtr<Obj> written = engine::RefPtr<Obj>::adopt(replay.toObj());
    BattleReplay again;
    if (!BattleReplay::fromObj(written.get(), again, 9, error)) __builtin_trap();
    if (again.commands != replay.commands || !(again.squad == replay.squad) || again.seed != replay.seed ||
        again.level != replay.level || again.hash != replay.hash)
        __builtin_trap();
    return 0;
}
