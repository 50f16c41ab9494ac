// link: bv_all
// Server replies as the screens read them: the first byte picks a request (purchases, research,
// heroes, chests, the log-in and link, the reset, the list replies), the rest is the reply's
// body. Whatever JSON comes is delivered to a fresh root screen over the demo content the way
// the manager delivers it, and a few frames run, without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "fuzz/ScreenFuzz.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/host/NativeUtil.h"
#include "screens/GameScreen.h"

namespace {

// Every request a root screen answers itself, the list replies, and one nobody asked for.
constexpr int kCodes[] = {1, 2, 3, 5, 6, 8, 10, 11, 22, 23, 24, 26, 27, 28, 29, 30, 33, 34, 37, 47, 997, 998, 999, 12345};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    static GameManager* gm = startScreenFuzzing([](GameManager* g) {
        g->addPair(997, "player/login");
        g->addPair(998, "player/connectFB");
        g->addPair(999, "player/reset");
    });
    const int code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
    engine::RefPtr<Obj> reply = engine::RefPtr<Obj>::adopt(new Obj());
    if (!reply->loadFrom(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1))) return 0;

    GameScreen* screen = freshRootScreen(gm);
    // A profile first, so the economy has one to change.
    const std::string login = R"({"ec":0,"session":"s1","uid":12,"gold":1000,"gem":100,"levelArray":[3,3,3]})";
    Obj* profile = new Obj();
    profile->loadFrom(login.data(), static_cast<int>(login.size()));
    auto* first = new SmEvent(998, profile);
    screen->processEvent(first);
    first->release();

    auto* event = new SmEvent(code, reply.get());
    reply->retain();  // the event takes one reference
    if (auto* now = dynamic_cast<GameScreen*>(gm->getScreen())) now->processEvent(event);
    event->release();
    engine::Director::getInstance()->stepFrames(3, 1.0f / 60);
    gm->clearEvents();
    return 0;
}
