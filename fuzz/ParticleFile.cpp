// link: platform
// Particle files on arbitrary bytes: the reader refuses or reads, and whatever it reads runs
// and draws without undefined behaviour, crash or runaway growth.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/base/Rand48.h"
#include "platform/engine/io/Plist.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::PlistValue dict;
    if (!engine::parsePlist(bytes, dict)) return 0;
    engine::ParticleSystem::Settings settings;
    std::string error;
    if (!engine::ParticleSystem::readSettings(dict, "", settings, &error)) return 0;
    settings.texture.clear();  // no file look-ups from fuzzed names
    engine::Rand48 random(1);
    auto* p = new engine::ParticleSystem(settings, random);
    engine::Renderer renderer;
    p->setWorldNode(p);
    for (float dt : {0.f, 1.f / 60, 0.5f, 3.f, 1.f / 60}) {
        p->advance(dt);
        if (p->getParticleCount() > size_t(engine::ParticleSystem::kMaxParticles)) __builtin_trap();
        p->visit(renderer, engine::AffineTransform::IDENTITY, 0);
    }
    p->resetSystem();
    p->advance(0.1f);
    p->release();
    return 0;
}
