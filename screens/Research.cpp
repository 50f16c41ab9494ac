// The arithmetic of building research shared by the research popup, its rows and the squad cards.
#include "screens/Research.h"

#include "battle/units/Info.h"
#include "core/EntryFormat.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Saturate.h"

// Turns a definition's step list, its research level and the time left into the prices, texts and
// row states that the popups show. Building research goes through stepAt, which clamps the level
// into the list, while heroes go through heroStep, which gives null past the end so that heroMaxed
// can tell there is nothing left to buy. Requests leave through send, to the installed sender or
// else to the socket.
Obj* Research::stepAt(const Info* info, int level) {
    if (!info || !info->steps) return nullptr;
    int n = info->steps->size();
    if (n == 0) return nullptr;
    if (level < 0) level = 0;
    if (level >= n) level = n - 1;
    return info->steps->at(level);
}

Obj* Research::currentStep(Info* info) { return info ? stepAt(info, info->getUpgradeLevel()) : nullptr; }

int64_t Research::remaining(Info* info) {
    if (!info || !info->isUpgrading()) return 0;
    int64_t left = info->getRemainTime();
    return left > 0 ? left : 0;
}

bool Research::isRunning(Info* info) {
    if (remaining(info) <= 0) return false;
    Obj* step = currentStep(info);
    return step && step->getInt64("time", 0) > 0;
}

// The quotient is rounded up, so any time left costs at least one gem: gem 100, left 50, time 3600
// gives (5000 + 3599) / 3600 = 2. Results beyond the int range are capped.
int Research::finishPrice(long long gem, int64_t left, long long time) {
    if (time <= 0 || left <= 0 || gem <= 0) return 0;
    // Exact integer ceiling; 128 bits so that any server value multiplies without overflow.
    __int128 p = (static_cast<__int128>(gem) * left + time - 1) / time;
    return p > INT32_MAX ? INT32_MAX : static_cast<int>(p);
}

int Research::finishPrice(Info* info) {
    if (!isRunning(info)) return 0;
    Obj* step = currentStep(info);
    // isRunning has already proved the step non-null. Should the time run out in between,
    // remaining gives 0 and so does the price.
    return finishPrice(step->getInt64("gem", 0), remaining(info), step->getInt64("time", 0));
}

// 3725 gives "1h 02m 05s" and 125 gives "2m 05s".
std::string Research::formatTime(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0) return entry::formatString2("%lldh %02lldm %02llds", h, m, s);
    return entry::formatString2("%lldm %02llds", m, s);
}

Research::Row Research::rowState(int u, int i, int64_t left, long long gold, long long gem, long long time) {
    Row row;
    if (i < u) {
        row.state = State::Completed;
        row.label = "COMPLETED";
        return row;
    }
    // With no time left or a step without duration, row u falls through to Available and shows its
    // gold price.
    bool running = i == u && left > 0 && time > 0;
    if (running) {
        row.state = State::Running;
        row.price = finishPrice(gem, left, time);
        row.label = entry::formatString2("x%lld", row.price);
        row.enabled = true;
        return row;
    }
    // Rows above u still show their gold price, but stay disabled.
    row.state = i == u ? State::Available : State::Locked;
    row.price = gold < 0 ? 0 : gold;
    row.label = entry::formatMoney(row.price, 6);
    row.enabled = i == u;
    return row;
}

Obj* Research::heroStep(Info* hero) {
    if (!hero || !hero->steps) return nullptr;
    int u = hero->getUpgradeLevel();
    if (u < 0 || u >= hero->steps->size()) return nullptr;
    return hero->steps->at(u);
}

bool Research::heroMaxed(Info* hero) {
    if (!hero) return true;
    // level = u + 1; the next one must exist for the rarity and be priced by a step.
    long long next = static_cast<long long>(hero->getUpgradeLevel()) + 2;
    // At upgrade level 4 the hero is level 5 and next is 6: a rarity maximum of 5 ends it, and so
    // does a list without a step at index 4.
    return UnitCatalogue::getMax(hero->rarity) < next || !heroStep(hero);
}

namespace {
Research::Sender& sender() {
    static Research::Sender s;
    return s;
}
}  // namespace

void Research::setSender(Sender s) { sender() = std::move(s); }

void Research::send(int id, Obj* params) {
    if (sender())
        sender()(id, params);
    else
        sendData(id, params);
}
