// Store purchase reports the server has not yet answered for good.
#include "screens/GameScreenPurchases.h"

#include "core/Obj.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/io/FileUtils.h"

namespace GameScreenPurchases {

namespace {
constexpr const char* kFile = "purchases.json";

// The whole store as read from disk; an unreadable file counts as empty (nothing to resend)
// but is left in place until the next successful write replaces it.
Obj load() {
    Obj all;
    std::string bytes;
    if (engine::FileUtils::getInstance()->getContents(path(), bytes) && !bytes.empty()) {
        if (!all.loadFrom(bytes.data(), static_cast<int>(bytes.size())) || !all.is(Obj::Map)) all = Obj();
    }
    return all;
}

bool save(const Obj& all) { return engine::FileUtils::getInstance()->writeStringToFile(all.toString(), path()); }
}  // namespace

std::string path() { return engine::FileUtils::getInstance()->getWritablePath() + kFile; }

void keep(const std::string& orderId, int code, Obj* params) {
    if (orderId.empty()) return;
    Obj all = load();
    auto entry = engine::RefPtr<Obj>::adopt(new Obj());
    entry->add("code", code);
    entry->add("params", engine::RefPtr<Obj>::adopt(params ? new Obj(params) : new Obj()).get());
    all.add(orderId, entry.get());
    save(all);
}

bool forget(const std::string& orderId) {
    Obj all = load();
    if (!all.contain(orderId)) return false;
    all.remove(orderId);
    save(all);
    return true;
}

bool isKept(const std::string& orderId) { return load().contain(orderId); }

int count() { return load().size(); }

int resendAll() {
    Obj all = load();
    int sent = 0;
    for (const auto& kv : all.getMap()) {
        Obj* e = kv.second;
        if (!e || !e->is(Obj::Map)) continue;
        Obj* params = e->at("params");
        auto copy = engine::RefPtr<Obj>::adopt(new Obj(params));  // sendData adds the session of this login
        if (!copy->is(Obj::Map)) *copy = Obj();
        sendData(e->getInt("code", 28), copy.get());
        ++sent;
    }
    return sent;
}

bool isFinal(int ec) { return ec == 0 || ec == 400 || ec == 409; }

}  // namespace GameScreenPurchases
