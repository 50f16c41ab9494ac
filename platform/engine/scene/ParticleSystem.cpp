// A quad particle emitter read from a ".plist" particle file.
#include "platform/engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/actions/Action.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/Plist.h"

namespace engine {

namespace {

// Actions run on an emitter by other code must not use this tag: startTicking takes any action
// carrying it for the tick, and onExit and setAutoUpdate stop by it.
constexpr int kTickTag = 0x5057;  // the emitter's own stepping action
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;
// Anything larger is a broken file: it would overflow the float arithmetic of a frame.
constexpr double kMaxMagnitude = 1e6;

// Steps the emitter with its action manager's dt, for as long as it is in the running tree.
class ParticleTick : public Action {
public:
    explicit ParticleTick(ParticleSystem* system) : system_(system) { setTag(kTickTag); }
    // Never done on its own, so the tick runs until it is stopped by tag.
    bool isDone() const override { return false; }
    void step(float dt) override {
        if (target_) system_->advance(dt);
    }

private:
    // A plain pointer, not retained: the tick is stopped in onExit, before the emitter leaves the
    // running tree.
    ParticleSystem* system_;
};

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Saturates, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and anything above 1 gives 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.f + 0.5f); }

// Reads numbers from a particle dictionary; the first bad one is kept as the reason.
class Reader {
public:
    // Keeps only a reference, so the dictionary must outlive the reader.
    explicit Reader(const PlistValue& d) : d_(d) {}
    // A missing key gives def without a range check, so a default may lie outside lo and hi. A bad
    // value also gives def but records the error, which lets readSettings read every key and test
    // for failure once at the end.
    float num(const char* key, float def, double lo = -kMaxMagnitude, double hi = kMaxMagnitude) {
        if (!d_.has(key)) return def;
        const PlistValue& v = d_[key];
        double x = v.asDouble();
        if (v.type == PlistValue::Type::String) {
            char* end = nullptr;
            x = std::strtod(v.text.c_str(), &end);
            // The whole text must be consumed: "12" passes, "12px" stops at the "p" and is
            // refused. Empty text needs its own test, because strtod then leaves end at the
            // terminator, as it does after a good number.
            if (v.text.empty() || *end) return bad(key, "is not a number"), def;
        } else if (v.type != PlistValue::Type::Integer && v.type != PlistValue::Type::Real &&
                   v.type != PlistValue::Type::Bool) {
            return bad(key, "is not a number"), def;
        }
        // Needed even after a successful parse, since strtod accepts "inf" and "nan" and turns an
        // overflowing number into infinity; a NaN would also slip through the range comparison
        // below.
        if (!std::isfinite(x)) return bad(key, "is not a finite number"), def;
        if (x < lo || x > hi) return bad(key, "is out of range"), def;
        return static_cast<float>(x);
    }
    // Colour channels are saturated into [0, 1].
    ParticleSystem::Color4F color(const std::string& prefix, const ParticleSystem::Color4F& def) {
        // Each channel falls back separately, so a file may give only some of the four keys and
        // take the rest from def.
        ParticleSystem::Color4F c;
        c.r = clamp01(num((prefix + "Red").c_str(), def.r));
        c.g = clamp01(num((prefix + "Green").c_str(), def.g));
        c.b = clamp01(num((prefix + "Blue").c_str(), def.b));
        c.a = clamp01(num((prefix + "Alpha").c_str(), def.a));
        return c;
    }
    bool blendFactor(const char* key, BlendFunc::Factor def, BlendFunc::Factor& out) {
        int gl = static_cast<int>(num(key, -1));
        // An absent key selects the default without an error, while a present but unreadable one
        // arrives as -1 and ends in the default branch. The reason num recorded is kept there, as
        // bad stores only the first.
        switch (d_.has(key) ? gl : -2) {
            case -2: out = def; return true;
            case 0: out = BlendFunc::Zero; return true;
            case 1: out = BlendFunc::One; return true;
            case 0x302: out = BlendFunc::SrcAlpha; return true;
            case 0x303: out = BlendFunc::OneMinusSrcAlpha; return true;
            case 0x304: out = BlendFunc::DstAlpha; return true;
            case 0x305: out = BlendFunc::OneMinusDstAlpha; return true;
            default: bad(key, "names an unsupported blend factor"); return false;
        }
    }
    void bad(const char* key, const char* why) {
        if (error.empty()) error = std::string("\"") + key + "\" " + why;
    }
    std::string error;

private:
    const PlistValue& d_;
};

}  // namespace

// Fills s from a parsed dictionary. folder is put straight in front of the texture name, so it
// must be empty or end in a slash. On failure s may be partly filled and must not be used.
bool ParticleSystem::readSettings(const PlistValue& dict, const std::string& folder, Settings& s, std::string* error) {
    s = Settings();
    if (!dict.isDict()) {
        if (error) *error = "a particle file must be a dictionary";
        return false;
    }
    Reader r(dict);
    // More than the renderer can index is saturated; fewer than none is refused.
    s.maxParticles = static_cast<int>(std::min<float>(r.num("maxParticles", 0, 0, 1e9), kMaxParticles));
    s.duration = r.num("duration", -1, -1);
    // -1 means endless emission, and every negative value is folded into it; advance tests only
    // for duration >= 0.
    if (s.duration < 0) s.duration = -1;
    s.emissionRate = r.num("emissionRate", 0, 0);
    s.life = r.num("particleLifespan", 0, 0);
    s.lifeVar = r.num("particleLifespanVariance", 0);
    s.angle = r.num("angle", 0);
    s.angleVar = r.num("angleVariance", 0);
    s.startSize = r.num("startParticleSize", 0, -1);
    s.startSizeVar = r.num("startParticleSizeVariance", 0);
    // A negative end size means the particle keeps its start size; emit tests for it before
    // applying the variance.
    s.endSize = r.num("finishParticleSize", -1, -1);
    s.endSizeVar = r.num("finishParticleSizeVariance", 0);
    s.startColor = r.color("startColor", Color4F{});
    s.startColorVar = r.color("startColorVariance", Color4F{0, 0, 0, 0});
    // The start colour is the default here, so it must be read first; a file without finish
    // colours gives particles whose colour changes only through the variances.
    s.endColor = r.color("finishColor", s.startColor);
    s.endColorVar = r.color("finishColorVariance", Color4F{0, 0, 0, 0});
    s.startSpin = r.num("rotationStart", 0);
    s.startSpinVar = r.num("rotationStartVariance", 0);
    // Likewise defaults to the start value: without this key and its variance, a particle with no
    // start variance does not turn.
    s.endSpin = r.num("rotationEnd", s.startSpin);
    s.endSpinVar = r.num("rotationEndVariance", 0);
    s.sourcePosition = Vec2(r.num("sourcePositionx", 0), r.num("sourcePositiony", 0));
    s.posVar = Vec2(r.num("sourcePositionVariancex", 0), r.num("sourcePositionVariancey", 0));
    // The range check comes before the cast, so the enum only receives 0, 1 or 2; a fraction is
    // cut off, 1.7 becoming 1.
    int position = static_cast<int>(r.num("positionType", 0, 0, 2));
    s.positionType = static_cast<PositionType>(position);
    int mode = static_cast<int>(r.num("emitterType", 0));
    if (mode != 0 && mode != 1) r.bad("emitterType", "must be 0 (gravity) or 1 (radius)");
    s.mode = mode == 1 ? Mode::Radius : Mode::Gravity;
    s.gravity = Vec2(r.num("gravityx", 0), r.num("gravityy", 0));
    s.speed = r.num("speed", 0);
    s.speedVar = r.num("speedVariance", 0);
    s.radialAccel = r.num("radialAcceleration", 0);
    s.radialAccelVar = r.num("radialAccelVariance", 0);
    s.tangentialAccel = r.num("tangentialAcceleration", 0);
    s.tangentialAccelVar = r.num("tangentialAccelVariance", 0);
    s.rotationIsDir = r.num("rotationIsDir", 0) != 0;
    // Particles travel from the "maxRadius" key to the "minRadius" key, so the first is the start
    // and the second the end, whichever number is larger.
    s.startRadius = r.num("maxRadius", 0);
    s.startRadiusVar = r.num("maxRadiusVariance", 0);
    // Exactly -1 means that the radius stays at its start value; other negative numbers are used
    // as radii.
    s.endRadius = r.num("minRadius", -1);
    s.endRadiusVar = r.num("minRadiusVariance", 0);
    s.rotatePerSecond = r.num("rotatePerSecond", 0);
    s.rotatePerSecondVar = r.num("rotatePerSecondVariance", 0);
    BlendFunc::Factor src, dst;
    // The second factor is read only if the first was good, and the blend is set only when both
    // are, so an unset factor is never copied.
    if (r.blendFactor("blendFuncSource", BlendFunc::One, src) &&
        r.blendFactor("blendFuncDestination", BlendFunc::OneMinusSrcAlpha, dst))
        s.blend = BlendFunc{src, dst};
    if (!r.error.empty()) {
        if (error) *error = r.error;
        return false;
    }
    // Without an emission rate, advance derives one from maxParticles and life, so one of the two
    // must be given. An emitter with maxParticles 0 is accepted and stays empty.
    if (s.maxParticles > 0 && s.emissionRate == 0 && s.life == 0) {
        if (error) *error = "neither \"emissionRate\" nor \"particleLifespan\" is given: nothing would be emitted";
        return false;
    }
    std::string texture = dict["textureFileName"].asString();
    if (!texture.empty()) {
        s.texture = texture;
        // A texture beside the particle file wins; otherwise the bare name is left for the texture
        // cache to look up.
        if (!folder.empty() && FileUtils::getInstance()->isFileExist(folder + texture)) s.texture = folder + texture;
    }
    return true;
}

bool ParticleSystem::readFile(const std::string& file, Settings& settings, std::string* error) {
    PlistValue dict;
    std::string why;
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    // Keeps the trailing slash: "fx/fire.plist" gives "fx/". With no slash, find_last_of returns
    // npos, and npos + 1 wraps to 0, giving an empty folder.
    std::string folder = full.substr(0, full.find_last_of('/') + 1);
    if (!loadPlistFile(file, dict, &why) || !readSettings(dict, folder, settings, &why)) {
        if (error) *error = file + ": " + why;
        return false;
    }
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& file, Rand48& random, std::string* error) {
    Settings settings;
    // Returns null when the file can't be read or is refused, with the reason in error if the
    // caller passed one.
    return readFile(file, settings, error) ? createWithSettings(settings, random) : nullptr;
}

ParticleSystem* ParticleSystem::createWithSettings(const Settings& settings, Rand48& random) {
    auto* p = new ParticleSystem(settings, random);
    p->autorelease();
    return p;
}

ParticleSystem::ParticleSystem(const Settings& settings, Rand48& random) : settings_(settings), random_(random) {
    // Clamped again because settings can come here without passing through readSettings. advance
    // converts this count to size_t, where a negative value would become huge.
    settings_.maxParticles = std::max(0, std::min(settings_.maxParticles, kMaxParticles));
    if (!settings_.texture.empty()) {
        texture_ = TextureCache::getInstance()->addImage(settings_.texture);
        // Balanced by the release in the destructor. A texture that failed to load leaves texture_
        // null.
        if (texture_) texture_->retain();
    }
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

void ParticleSystem::startTicking() {
    // Keeps a single tick per emitter; a second one would advance the particles twice per frame.
    if (getActionByTag(kTickTag)) return;
    auto* tick = new ParticleTick(this);
    tick->autorelease();
    runAction(tick);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (autoUpdate_) startTicking();
}

void ParticleSystem::onExit() {
    // The manager retains what it runs; an emitter out of the tree must not be kept alive.
    stopActionByTag(kTickTag);
    Node::onExit();
}

void ParticleSystem::setAutoUpdate(bool on) {
    // The flag is stored even outside the running tree, so that the next onEnter follows it; in
    // the running tree the change takes effect at once.
    autoUpdate_ = on;
    if (!on) stopActionByTag(kTickTag);
    else if (isRunning()) startTicking();
}

void ParticleSystem::setEmissionRate(float perSecond) {
    // NaN, infinity and negative rates become 0. A rate of 0 does not halt emission: advance then
    // uses maxParticles / life, so stopSystem is the call that ends it.
    settings_.emissionRate = std::isfinite(perSecond) && perSecond > 0 ? perSecond : 0;
}

void ParticleSystem::resetSystem() {
    // Living particles vanish at once, and emission restarts with its full duration.
    particles_.clear();
    elapsed_ = 0;
    emitDue_ = 0;
    active_ = true;
}

void ParticleSystem::stopSystem() {
    // Only emission ends; particles already alive go on ageing in advance until they expire.
    active_ = false;
    emitDue_ = 0;
}

float ParticleSystem::random11() { return static_cast<float>(random_.nextDouble() * 2.0 - 1.0); }

AffineTransform ParticleSystem::toWorldNode() const {
    AffineTransform t = getNodeToParentTransform();
    // Applies the node's own transform first, then each ancestor's, stopping short of worldNode_.
    // If worldNode_ is not among the ancestors, the walk runs to the root and the result is in the
    // root's parent space.
    for (const Node* n = getParent(); n && n != worldNode_; n = n->getParent()) t = t.then(n->getNodeToParentTransform());
    return t;
}

Vec2 ParticleSystem::emissionOrigin() const {
    // The space in which an origin is stored must match the inverse used in getParticlePosition
    // and draw: below worldNode_ for Free, the parent's for Relative. Grouped particles never read
    // their origin.
    switch (settings_.positionType) {
        case PositionType::Free: return toWorldNode().apply(Vec2());
        case PositionType::Relative: return getNodeToParentTransform().apply(Vec2());
        case PositionType::Grouped: break;
    }
    return Vec2();
}

void ParticleSystem::emit(const Vec2& origin) {
    const Settings& s = settings_;
    // The draws below always happen in this order, so a seeded generator replays exactly.
    float life = s.life + s.lifeVar * random11();
    Particle p{};
    // A variance larger than the life can draw a negative value; it becomes 0 and the particle is
    // dropped further down.
    p.timeToLive = std::max(0.f, life);
    p.pos = s.sourcePosition + Vec2(s.posVar.x * random11(), s.posVar.y * random11());
    p.origin = origin;
    auto colour = [&](const Color4F& base, const Color4F& var) {
        Color4F c;
        c.r = clamp01(base.r + var.r * random11());
        c.g = clamp01(base.g + var.g * random11());
        c.b = clamp01(base.b + var.b * random11());
        c.a = clamp01(base.a + var.a * random11());
        return c;
    };
    Color4F start = colour(s.startColor, s.startColorVar), end = colour(s.endColor, s.endColorVar);
    float startSize = std::max(0.f, s.startSize + s.startSizeVar * random11());
    // Compares the setting rather than a drawn value, so whether a random number is used here
    // depends on the settings alone.
    float endSize = s.endSize < 0 ? startSize : std::max(0.f, s.endSize + s.endSizeVar * random11());
    float startSpin = s.startSpin + s.startSpinVar * random11();
    float endSpin = s.endSpin + s.endSpinVar * random11();
    float angle = (s.angle + s.angleVar * random11()) * kDegToRad;
    if (s.mode == Mode::Gravity) {
        float speed = s.speed + s.speedVar * random11();
        // An angle of 90 degrees with speed 60 gives a velocity of about (0, 60).
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = s.radialAccel + s.radialAccelVar * random11();
        p.tangentialAccel = s.tangentialAccel + s.tangentialAccelVar * random11();
        // The sign turns the counter-clockwise angle of atan2 into the clockwise degrees that
        // rotation uses. Both spins get the same value, so the heading is that of the launch and
        // does not follow later changes of direction.
        if (s.rotationIsDir) startSpin = endSpin = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
    } else {
        float startRadius = s.startRadius + s.startRadiusVar * random11();
        float endRadius = s.endRadius == -1 ? startRadius : s.endRadius + s.endRadiusVar * random11();
        p.radius = startRadius;
        p.angle = angle;
        // Holds radians per second despite its name, to match p.angle.
        p.degreesPerSecond = (s.rotatePerSecond + s.rotatePerSecondVar * random11()) * kDegToRad;
        p.deltaRadius = p.timeToLive > 0 ? (endRadius - startRadius) / p.timeToLive : 0;
        // In radius mode dir is a fixed centre, not a velocity, so it must be saved before pos is
        // overwritten with the point on the circle.
        p.dir = p.pos;  // the centre the particle circles
        p.pos = p.dir + Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
    // Comes after all the draws, so a dropped particle uses up as many random numbers as a kept
    // one. It also protects the division below.
    if (p.timeToLive <= 0) return;
    float inv = 1.f / p.timeToLive;
    p.color = start;
    // Changes per second that reach the end values just as the life runs out: red from 1 to 0 over
    // 2 seconds gives -0.5.
    p.deltaColor = Color4F{(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inv;
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    particles_.push_back(p);
}

void ParticleSystem::advance(float dt) {
    // Written as !(dt > 0) so that NaN is refused along with zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // Age the living particles first: one emitted during this step starts with its whole life.
    const Vec2 gravity = settings_.gravity;
    for (Particle& p : particles_) {
        p.timeToLive -= dt;
        if (settings_.mode == Mode::Gravity) {
            Vec2 radial;
            float len = p.pos.length();
            // pos is the offset from the particle's emission origin, so radial points away from
            // there. At the origin itself there is no direction; radial stays zero, which avoids
            // dividing by zero and leaves gravity as the only pull.
            if (len > 0) radial = p.pos / len;
            Vec2 tangential(-radial.y, radial.x);
            // The velocity is updated before the position, so this step's acceleration already
            // moves the particle: at rest with gravity -100 and dt 0.1, the velocity becomes -10
            // and the particle moves by -1.
            p.dir += (radial * p.radialAccel + tangential * p.tangentialAccel + gravity) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = p.dir + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        // Colours may drift slightly outside 0 to 1 when a step overshoots the life; draw clamps
        // them.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
    }
    // Kept in emission order so that the draw order does not depend on who expired.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeToLive <= 1e-6f; }),
                     particles_.end());

    if (active_) {
        elapsed_ += dt;
        // An explicit rate wins. Otherwise the rate is the one that keeps the emitter full: 100
        // particles with a life of 2 seconds give 50 per second.
        float rate = settings_.emissionRate > 0 ? settings_.emissionRate
                     : settings_.life > 0       ? float(settings_.maxParticles) / settings_.life
                                                : 0.f;
        // Only time with room counts, and a full emitter keeps no backlog: when a particle
        // expires the next one follows at once instead of a burst.
        size_t room = size_t(settings_.maxParticles) - std::min(particles_.size(), size_t(settings_.maxParticles));
        if (room > 0) {
            // Fractions carry over between steps: 50 per second at 1/60 adds about 0.83, so the
            // first step emits nothing and the second, at about 1.67, emits one.
            emitDue_ += double(dt) * rate;
            // The small slack keeps steps like 1/60 from losing a particle to rounding.
            double whole = std::floor(emitDue_ + 1e-6);
            size_t n = static_cast<size_t>(std::min<double>(whole, double(room)));
            // The slack can round up a sum just short of a whole number, which would leave a tiny
            // negative remainder without the max.
            emitDue_ = std::max(0.0, emitDue_ - double(n));
            // Drops what found no room but keeps the fraction: 3.4 due with room for 1 leaves 2.4,
            // cut to 0.4.
            if (emitDue_ >= 1) emitDue_ -= std::floor(emitDue_);
            if (n) {
                // Worked out once per step, since it may walk the ancestors; particles emitted in
                // the same step share it.
                Vec2 origin = emissionOrigin();
                for (size_t i = 0; i < n; ++i) emit(origin);
            }
        }
        // Tested after emitting, so the step that reaches the duration still emits, and a duration
        // of 0 emits during one step.
        if (settings_.duration >= 0 && elapsed_ + 1e-6 >= settings_.duration) stopSystem();
    }
    // Must stay the last statement: the parent's reference may be the last one, so no member may
    // be touched after the removal.
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) removeFromParent();
}

Vec2 ParticleSystem::getParticlePosition(size_t i) const {
    if (i >= particles_.size()) return Vec2();
    const Particle& p = particles_[i];
    switch (settings_.positionType) {
        // Maps the stored origin back into the node's present space, so a moved emitter leaves its
        // particles behind: with a pure shift from x = 100 to 130, the origin lands at -30. An
        // index out of range gives a zero vector.
        case PositionType::Free: return toWorldNode().inverse().apply(p.origin) + p.pos;
        case PositionType::Relative: return getNodeToParentTransform().inverse().apply(p.origin) + p.pos;
        case PositionType::Grouped: break;
    }
    return p.pos;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    if (particles_.empty()) return;
    DrawCommand cmd;
    cmd.node = this;
    cmd.texture = texture_;
    cmd.what = "particles";
    cmd.blend = settings_.blend;
    cmd.look = look_;
    cmd.color = Color4B(displayedColor_, displayedOpacity_);
    // Where the emission origins lie in this node's space now.
    AffineTransform fromOrigin;
    if (settings_.positionType == PositionType::Free) fromOrigin = toWorldNode().inverse();
    else if (settings_.positionType == PositionType::Relative) fromOrigin = getNodeToParentTransform().inverse();
    const bool grouped = settings_.positionType == PositionType::Grouped;
    // With a source factor of One the blend does not multiply by alpha, so the vertex colours must
    // carry it: full red at alpha 0.5 is written as red 128, alpha 128. Other factors get the
    // plain colour.
    const bool premultiply = settings_.blend.src == BlendFunc::One;
    const float opacity = displayedOpacity_ / 255.f;
    Geometry& g = renderer.geometry();
    g.vertices.reserve(particles_.size() * 4);
    g.indices.reserve(particles_.size() * 6);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Particle& p : particles_) {
        Vec2 c = grouped ? p.pos : fromOrigin.apply(p.origin) + p.pos;
        float h = p.size * 0.5f;
        float rad = -p.rotation * kDegToRad;  // rotation is clockwise
        // Sine and cosine already include the half size, so the unit corners below are turned and
        // scaled in one go.
        float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
        float a = clamp01(p.color.a) * opacity;
        float k = premultiply ? a : 1.f;
        Color4B col(toByte(clamp01(p.color.r) * displayedColor_.r / 255.f * k),
                    toByte(clamp01(p.color.g) * displayedColor_.g / 255.f * k),
                    toByte(clamp01(p.color.b) * displayedColor_.b / 255.f * k), toByte(a));
        // Bottom-left, top-left, top-right, bottom-right; texture rows run top to bottom.
        const Vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        // Indices are 16-bit, so four vertices per particle allow at most 16384 particles in one
        // geometry; the cap on maxParticles has to respect that.
        uint16_t base = static_cast<uint16_t>(g.vertices.size());
        for (int i = 0; i < 4; ++i) {
            Vec2 local(c.x + corners[i].x * cs - corners[i].y * sn, c.y + corners[i].x * sn + corners[i].y * cs);
            Vec2 w = transform.apply(local);
            // The first vertex seeds the bounds; starting from zero would stretch them to the
            // origin.
            if (g.vertices.empty()) x0 = x1 = w.x, y0 = y1 = w.y;
            x0 = std::fmin(x0, w.x), x1 = std::fmax(x1, w.x), y0 = std::fmin(y0, w.y), y1 = std::fmax(y1, w.y);
            g.vertices.push_back(Vertex{w, col, uvs[i]});
        }
        // Two triangles share the diagonal from bottom-left to top-right; base shifts them to this
        // particle's four vertices.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(static_cast<uint16_t>(base + i));
    }
    g.bounds = Rect(x0, y0, x1 - x0, y1 - y0);
    cmd.setGeometry(g);
    renderer.submit(cmd);
}

}  // namespace engine
