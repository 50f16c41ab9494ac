/*
 * Turns small key-to-value maps into particle emitters and checks their particle counts,
 * positions, draw commands and load errors. The usual path starts from basic(), changes a few keys
 * and calls make(), which writes the map as plist text, parses it back through settingsOf() and
 * creates the system with the fixture's generator. Tests then step the emitter by hand with
 * advance(), or let an action manager's update() do it. The load tests go through real files and
 * ParticleSystem::create() instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/Plist.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "platform/engine/scene/Scene.h"

using namespace engine;

namespace {

using Keys = std::map<std::string, std::string>;

// A particle file: every value given as a real unless it is a quoted string.
std::string plist(const Keys& keys) {
    std::string s = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : keys) {
        s += "<key>" + k + "</key>";
        // One leading quote marks a string and is cut off, with no closing quote expected: "x
        // becomes a string element holding x, while 10 becomes a real. Nothing is escaped, so keys
        // and values must not contain markup characters.
        s += v.size() && v[0] == '"' ? "<string>" + v.substr(1) + "</string>\n" : "<real>" + v + "</real>\n";
    }
    return s + "</dict></plist>\n";
}

// Ten particles a second living ten seconds make a steady state of 100, which is also the cap. A
// duration of -1 keeps the emitter going without end, and no variance is set, so tests that want
// spread add it themselves.
Keys basic() {
    return {{"maxParticles", "100"}, {"particleLifespan", "10"}, {"emissionRate", "10"}, {"duration", "-1"},
            {"startParticleSize", "4"}, {"speed", "20"}, {"angle", "90"}};
}

// A failed check here is recorded but does not stop the test; the settings are returned anyway and
// later checks run on whatever was read.
ParticleSystem::Settings settingsOf(const Keys& keys) {
    PlistValue v;
    EXPECT_TRUE(parsePlist(plist(keys), v));
    ParticleSystem::Settings s;
    std::string error;
    EXPECT_TRUE(ParticleSystem::readSettings(v, "", s, &error)) << error;
    return s;
}

struct Particles : ::testing::Test {
    Director* d = Director::getInstance();
    Scene* scene = nullptr;
    // The fixture is built anew for each test, so the generator starts from the same seed whatever
    // ran before.
    Rand48 random{7};
    void SetUp() override {
        scene = Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override { d->reset(); }
    ParticleSystem* make(const Keys& keys) { return ParticleSystem::createWithSettings(settingsOf(keys), random); }
    static void run(ParticleSystem* p, int steps, float dt) {
        for (int i = 0; i < steps; ++i) p->advance(dt);
    }
};

TEST_F(Particles, EmitsAFixedCountOverFixedSteps) {
    // The longest run is 5 s and particles live 10 s, so none expires and the count equals the
    // number emitted. The fifth row asks for 1000 x 5 = 5000 particles in a single step and keeps
    // 100.
    struct Case {
        const char* rate;
        const char* max;
        int steps;
        float dt;
        size_t expected;
    } cases[] = {
        {"10", "100", 10, 0.1f, 10},        // one a step
        {"3", "100", 10, 0.1f, 3},          // fractions carried over
        {"60", "100", 60, 1.f / 60, 60},    // no particle lost to rounding
        {"10", "5", 20, 0.1f, 5},           // capped by maxParticles
        {"1000", "100", 1, 5.0f, 100},      // a huge step is capped too
        {"0", "20", 10, 0.1f, 2},           // no rate: maxParticles / life (20 / 10 per second)
    };
    for (const Case& c : cases) {
        Keys k = basic();
        k["emissionRate"] = c.rate;
        k["maxParticles"] = c.max;
        ParticleSystem* p = make(k);
        run(p, c.steps, c.dt);
        EXPECT_EQ(p->getParticleCount(), c.expected) << "rate " << c.rate << " max " << c.max;
    }
}

TEST_F(Particles, ParticlesExpireAfterTheirLifeAndDurationEndsEmission) {
    Keys k = basic();
    // Ten a second for half a second of life gives a steady count of 5. Emission stops at 1 s, so
    // the newest particle is born in the tenth step; it is the only one left at 1.4 s and expires
    // at 1.5 s, which is when the system leaves its parent.
    k["particleLifespan"] = "0.5";
    k["duration"] = "1";
    ParticleSystem* p = make(k);
    scene->addChild(p);
    p->setAutoUpdate(false);
    p->setAutoRemoveOnFinish(true);
    run(p, 3, 0.1f);
    EXPECT_EQ(p->getParticleCount(), 3u);
    run(p, 4, 0.1f);
    EXPECT_EQ(p->getParticleCount(), 5u) << "steady state: rate x life";
    run(p, 3, 0.1f);
    EXPECT_FALSE(p->isActive()) << "the duration is over";
    EXPECT_EQ(p->getParticleCount(), 5u);
    EXPECT_EQ(p->getParent(), scene);
    run(p, 4, 0.1f);
    EXPECT_EQ(p->getParticleCount(), 1u);
    run(p, 1, 0.1f);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr) << "removed once finished";
}

TEST_F(Particles, ForeverKeepsEmittingAndResetStartsOver) {
    ParticleSystem* p = make(basic());
    // Fifty seconds is five lifetimes, long enough for births and deaths to balance at rate x life
    // = 100.
    run(p, 500, 0.1f);
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 100u);
    p->stopSystem();
    run(p, 5, 0.1f);
    EXPECT_EQ(p->getParticleCount(), 95u) << "no new ones; the oldest run out, one a step";
    // resetSystem() both clears the living particles and undoes the stopSystem() above, so
    // emission resumes at one particle a step.
    p->resetSystem();
    EXPECT_EQ(p->getParticleCount(), 0u);
    run(p, 2, 0.1f);
    EXPECT_EQ(p->getParticleCount(), 2u);
}

TEST_F(Particles, SameSeedSameParticlesAndOnlyTheGivenGeneratorIsDrawn) {
    Keys k = basic();
    // The variances are what make the seed visible: without random spread, two different seeds
    // could give the same positions.
    k["sourcePositionVariancex"] = "50";
    k["angleVariance"] = "180";
    k["speedVariance"] = "10";
    k["gravityy"] = "-30";
    k["radialAcceleration"] = "5";
    k["tangentialAcceleration"] = "3";
    auto positions = [&](uint64_t seed) {
        // A new generator for every call, so two calls with one seed draw the same sequence from
        // its start.
        Rand48 cosmetic(seed);
        ParticleSystem* p = ParticleSystem::createWithSettings(settingsOf(k), cosmetic);
        run(p, 20, 0.05f);
        std::vector<float> out;
        for (size_t i = 0; i < p->getParticleCount(); ++i) {
            out.push_back(p->getParticlePosition(i).x);
            out.push_back(p->getParticlePosition(i).y);
        }
        return out;
    };
    // The global generator's state is compared before and after, so even a single draw from it
    // would show.
    uint64_t before = Rand48::global().state();
    std::vector<float> a = positions(3), b = positions(3), c = positions(4);
    EXPECT_EQ(Rand48::global().state(), before);
    // Twenty steps of 0.05 s are one second, which at ten a second is 10 particles with two
    // coordinates each. It is an ASSERT because comparing two empty lists would prove nothing.
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (float v : a) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Particles, AdvancesOnItsNodesActionManagerOnly) {
    auto* battle = new ActionManager();
    ParticleSystem* p = make(basic());
    RefPtr<ParticleSystem> keep(p);  // the test's own hold: the manager must not be the one
    p->setActionManager(battle);
    scene->addChild(p);
    d->mainLoop(0.1f);
    d->mainLoop(0.1f);
    EXPECT_EQ(p->getParticleCount(), 0u) << "the director's clock does not drive it";
    battle->update(0.1f);
    battle->update(0.1f);
    battle->update(0.1f);
    EXPECT_EQ(p->getParticleCount(), 3u);
    p->setAutoUpdate(false);
    battle->update(0.1f);
    EXPECT_EQ(p->getParticleCount(), 3u) << "an owner that advances it itself";
    p->advance(0.1f);
    EXPECT_EQ(p->getParticleCount(), 4u);
    // Automatic stepping is switched back on before the removal, so leaving the tree is the only
    // thing that can keep the count at 4.
    p->setAutoUpdate(true);
    p->removeFromParent();
    battle->update(0.1f);
    EXPECT_EQ(p->getParticleCount(), 4u) << "not stepped out of the tree";
    EXPECT_EQ(battle->getTargetCount(), 0u) << "and not kept alive by the manager";
    battle->release();
}

TEST_F(Particles, PositionTypesDecideWhetherParticlesFollowTheEmitter) {
    struct Case {
        const char* type;
        float expectedX;
    } cases[] = {{"0", -100}, {"1", -100}, {"2", 0}};
    for (const Case& c : cases) {
        Keys k = basic();
        // With no speed the particle stays where it was born, so any offset comes from moving the
        // emitter or the map.
        k["speed"] = "0";
        k["positionType"] = c.type;
        Node* map = Node::create();
        scene->addChild(map);
        ParticleSystem* p = make(k);
        map->addChild(p);
        p->setWorldNode(map);
        p->advance(0.1f);
        // Positions are read relative to the emitter. Moving it by 100 leaves a free particle at
        // -100, while an attached one stays at 0. If the map's pan did not carry the free particle
        // along, it would read -140 and -40.
        p->setPosition(100, 0);
        map->setPosition(40, 40);  // the world node pans: free particles pan with it
        ASSERT_EQ(p->getParticleCount(), 1u);
        EXPECT_NEAR(p->getParticlePosition(0).x, c.expectedX, 1e-3) << "type " << c.type;
        EXPECT_NEAR(p->getParticlePosition(0).y, 0, 1e-3) << "type " << c.type;
    }
}

TEST_F(Particles, RadiusModeCirclesAndShrinks) {
    Keys k = basic();
    k["emitterType"] = "1";
    k["maxRadius"] = "100";
    k["minRadius"] = "0";
    k["particleLifespan"] = "1";
    k["rotatePerSecond"] = "180";
    k["angle"] = "0";
    k["emissionRate"] = "1";
    ParticleSystem* p = make(k);
    p->setPositionType(ParticleSystem::PositionType::Grouped);
    // One second at one a second emits a single particle, which has not aged yet and so sits at
    // the full radius of 100 on the angle 0 axis.
    p->advance(1.0f);
    ASSERT_EQ(p->getParticleCount(), 1u);
    EXPECT_NEAR(p->getParticlePosition(0).x, 100, 1e-3);
    // Half of its one-second life takes the radius from 100 to 50 and turns it 180 x 0.5 = 90
    // degrees, to (0, 50). Only half a new particle is due by then, so the count is still 1.
    p->advance(0.5f);
    EXPECT_NEAR(p->getParticlePosition(0).x, 0, 1e-3);
    EXPECT_NEAR(p->getParticlePosition(0).y, 50, 1e-3) << "a quarter turn, half the radius";
}

TEST_F(Particles, DrawsOneTexturedQuadPerParticle) {
    Keys k = basic();
    k["startColorAlpha"] = "0.5";
    ParticleSystem* p = make(k);
    scene->addChild(p);
    p->setPosition(10, 20);
    p->setAutoUpdate(false);
    run(p, 3, 0.1f);
    RecordingRenderer r;
    r.beginFrame();
    scene->visit(r, AffineTransform::IDENTITY, 0);
    // The three particles share one command: 3 x 4 vertices and 3 x 6 indices.
    ASSERT_EQ(r.entries().size(), 1u);
    const RecordedCommand& cmd = r.entries()[0].command;
    EXPECT_EQ(cmd.vertices.size(), 12u);
    EXPECT_EQ(cmd.indices.size(), 18u);
    // 0.5 x 255 = 127.5 is rounded up to 128.
    EXPECT_EQ(cmd.vertices[0].color.a, 128);
    EXPECT_EQ(cmd.vertices[0].color.r, 128) << "premultiplied by default";
    // The quad is 4 points wide, so a particle born at the emitter reaches 2 points above it, in
    // world coordinates.
    EXPECT_TRUE(cmd.bounds.containsPoint(Vec2(10, 20 + 2)));
}

TEST_F(Particles, BadFilesAreRefusedWithAReason) {
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"<plist><dict><key>maxParticles</key>", "at line"},
        {"<plist><array><real>1</real></array></plist>", "dictionary"},
        {plist({{"maxParticles", "-1"}, {"particleLifespan", "1"}}), "\"maxParticles\" is out of range"},
        {plist({{"maxParticles", "10"}, {"particleLifespan", "nan"}}), "\"particleLifespan\" is not a finite"},
        {plist({{"maxParticles", "10"}, {"particleLifespan", "1"}, {"speed", "1e30"}}), "\"speed\" is out of range"},
        {plist({{"maxParticles", "10"}, {"particleLifespan", "1"}, {"emitterType", "2"}}), "\"emitterType\""},
        {plist({{"maxParticles", "10"}, {"particleLifespan", "1"}, {"blendFuncSource", "774"}}), "blend factor"},
        {plist({{"maxParticles", "10"}, {"particleLifespan", "\"x"}}), "\"particleLifespan\" is not a number"},
        {plist({{"maxParticles", "10"}}), "nothing would be emitted"},
    };
    std::string path = ::testing::TempDir() + "bad_particles.plist";
    for (const Case& c : cases) {
        // Every case reuses one path, so a failed write has to end the test; otherwise the text of
        // the case before would be loaded again and judged against the wrong reason.
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(c.text, path));
        std::string error;
        EXPECT_EQ(ParticleSystem::create(path, random, &error), nullptr) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << "names the file: " << error;
    }
    std::string error;
    EXPECT_EQ(ParticleSystem::create("no_such_effect.plist", random, &error), nullptr);
    EXPECT_NE(error.find("no_such_effect.plist"), std::string::npos);
}

TEST_F(Particles, DemoFilesLoad) {
    for (const char* name : {"bulletfire.plist", "bulletsmoke.plist", "magicspark.plist"}) {
        std::string error;
        ParticleSystem* p = ParticleSystem::create(name, random, &error);
        // Stops before a null system is stepped, and shows the loader's own message.
        ASSERT_NE(p, nullptr) << error;
        run(p, 30, 1.f / 30);
        EXPECT_GT(p->getParticleCount(), 0u) << name;
    }
}

}  // namespace
