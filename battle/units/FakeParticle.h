#pragma once
#include <string>

#include "platform/engine/scene/ParticleSystem.h"

// The particle emitter of battle effects (unit attachments, projectile trails). Its free
// particles live in the space of `stop` (the battlefield) rather than the scene root's, so they
// pan and zoom with the map. It draws from the battle's cosmetic generator, never the gameplay
// one, and does not step itself: its owner advances it with update(dt) in battle time.
// Main thread only.
class FakeParticle : public engine::ParticleSystem {
public:
    // Null, with the reason reported on stderr, when the file is missing or bad. A file is read
    // once per run and remembered by its path.
    static FakeParticle* create(const std::string& file);
    // The cosmetic generator battle effects draw from (the battlefield's, or a fixed-seed one
    // while no battle exists).
    static engine::Rand48& effectRandom();

    engine::Node* getStop() const { return stop_; }
    // Not retained: an ancestor of the emitter (the battlefield that holds it).
    void setStop(engine::Node* stop);
    void update(float dt) override { advance(dt); }

private:
    FakeParticle(const Settings& settings, engine::Rand48& random) : ParticleSystem(settings, random) {}
    engine::Node* stop_ = nullptr;
};
