#pragma once
#include <string>
#include <vector>

#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Node.h"

namespace engine {

struct PlistValue;
class Rand48;
class Texture2D;

// A quad particle emitter read from a ".plist" particle file. Main thread only.
//
// It advances in game time: by default a never-ending action on the node's action manager
// steps it, so a node bound to a battle's own manager runs at that battle's speed and stops
// with it. Owners that advance it themselves (units, projectiles) turn that off with
// setAutoUpdate(false) and call advance(dt).
//
// Every random draw comes from the generator the owner passes, in a fixed order per particle;
// a battle passes its cosmetic generator, never the gameplay one. The generator must outlive
// the emitter's updates.
class ParticleSystem : public Node {
public:
    enum class Mode { Gravity = 0, Radius = 1 };
    // Free: particles stay where they were emitted in the space of the world node (the scene
    // root unless setWorldNode names an ancestor); Relative: in the parent's space; Grouped: they
    // move with the emitter.
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };
    struct Color4F {
        float r = 1, g = 1, b = 1, a = 1;
    };
    // What a particle file describes. Angles in degrees, times in seconds, sizes in points.
    struct Settings {
        std::string texture;  // resolved path, or "" for untextured quads
        BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
        int maxParticles = 0;
        float duration = -1;      // -1: forever
        float emissionRate = 0;   // per second; 0: maxParticles / life
        float life = 0, lifeVar = 0;
        float angle = 0, angleVar = 0;
        float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize -1: startSize
        Color4F startColor, startColorVar, endColor, endColorVar;
        float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
        Vec2 sourcePosition, posVar;
        PositionType positionType = PositionType::Free;
        Mode mode = Mode::Gravity;
        // Gravity mode.
        Vec2 gravity;
        float speed = 0, speedVar = 0;
        float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
        bool rotationIsDir = false;
        // Radius mode: from startRadius to endRadius (-1: startRadius) over the life.
        float startRadius = 0, startRadiusVar = 0, endRadius = -1, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
    };
    static constexpr int kMaxParticles = 16000;  // four vertices each must fit 16-bit indices

    // Reads the file along the search paths; null with `error` set when it is missing or bad.
    static ParticleSystem* create(const std::string& file, Rand48& random, std::string* error = nullptr);
    static ParticleSystem* createWithSettings(const Settings& settings, Rand48& random);
    // The dictionary of a particle file. `folder` (ending in "/" or empty) is where a relative
    // texture name is looked for first. False with a reason for non-numbers, values out of
    // range and unknown modes.
    static bool readSettings(const PlistValue& dict, const std::string& folder, Settings& out, std::string* error);
    // A particle file along the search paths; the error names the file.
    static bool readFile(const std::string& file, Settings& out, std::string* error);

    ParticleSystem(const Settings& settings, Rand48& random);
    ~ParticleSystem() override;

    void advance(float dt);
    void setAutoUpdate(bool on);
    bool isAutoUpdate() const { return autoUpdate_; }
    // Clears the particles and starts emitting again from time 0.
    void resetSystem();
    // No more emission; living particles run out their life.
    void stopSystem();
    bool isActive() const { return active_; }
    // Removes itself from its parent once stopped (by its duration) and empty.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Free particles live in this ancestor's space instead of the scene root's. Not retained:
    // it is only compared against the ancestors, never dereferenced.
    void setWorldNode(const Node* node) { worldNode_ = node; }
    const Node* getWorldNode() const { return worldNode_; }

    size_t getParticleCount() const { return particles_.size(); }
    const Settings& getSettings() const { return settings_; }
    void setDuration(float seconds) { settings_.duration = seconds; }
    void setEmissionRate(float perSecond);
    void setPositionType(PositionType t) { settings_.positionType = t; }
    float getElapsed() const { return float(elapsed_); }
    // Position of particle i in this node's space, as it would be drawn now.
    Vec2 getParticlePosition(size_t i) const;

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    struct Particle {
        Vec2 pos, origin;  // pos relative to the emission origin, kept in origin's space
        Color4F color, deltaColor;
        float size, deltaSize, rotation, deltaRotation, timeToLive;
        Vec2 dir;  // gravity mode: velocity
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;  // radius mode
    };
    void emit(const Vec2& origin);
    Vec2 emissionOrigin() const;
    AffineTransform toWorldNode() const;
    float random11();
    void startTicking();

    Settings settings_;
    Rand48& random_;
    Texture2D* texture_ = nullptr;
    std::vector<Particle> particles_;
    const Node* worldNode_ = nullptr;
    double elapsed_ = 0;
    double emitDue_ = 0;
    bool active_ = true;
    bool autoUpdate_ = true;
    bool autoRemove_ = false;
};

}  // namespace engine
