/*
 * Drives the background loading of skeletons by turning the main loop by hand until listeners are
 * answered or the loader is ready. A request queues a listener under a name, the files are read
 * and the picture is loaded over later frames, and the listeners are then told, even after a
 * failure. The tests also take nodes directly with getSkeleton, which reads the data on the spot.
 * The loader is a singleton shared by all of them, so each test ends by destroying it. The last
 * two tests use the demo skeletons instead of files written here, and one plays them in a running
 * scene.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "battle/units/SkeletonLoader.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/render/Renderer.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {

// Listeners write "tag:name" into one shared log, so a test can check who was answered and in
// which order. `then` runs after the entry is written, from inside the loader's notification,
// which lets a test change the loader at that moment. The log is held by pointer and must outlive
// the recorder.
struct Recorder : SkeletonListener {
    std::vector<std::string>* log;
    std::string tag;
    std::function<void(const std::string&)> then;
    Recorder(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
    void onSkeletonLoaded(const std::string& name) override {
        log->push_back(tag + ":" + name);
        if (then) then(name);
    }
};

// Runs frames until `done` holds (the worker and the image loader answer on later frames).
bool frames(const std::function<bool()>& done, int maxFrames = 600) {
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // sleep gives the worker thread real time to run, and the limit turns an answer that never
    // comes into a false result instead of a hang.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine::Director::getInstance()->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The page names x.png, yet the tests see "unit.png" requested: the picture follows the skeleton's
// name, not this field.
const char* kAtlas = R"({"pages": [{"file": "x.png", "regions": {"body": [0, 0, 4, 4]}}]})";
// The weapon's y of 5 under a root at the origin is the world position checked once the loader has
// dropped its groups.
const char* kSkel = R"({"bones": [{"name": "root"}, {"name": "weapon", "parent": "root", "y": 5}],
  "images": [{"name": "body"}], "boxes": [{"name": "hit", "vertices": [0,0, 1,0, 1,1]}],
  "animations": {"idle": {"duration": 1}}})";

class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto* f = engine::FileUtils::getInstance();
        // Makes the files written below findable by their bare names.
        f->addSearchPath(f->getWritablePath(), true);
        write("unit.atlas", kAtlas);
        write("unit.json", kSkel);
        // The failing names differ in one thing each: "broken" has a good atlas and JSON that
        // breaks off, while "noatlas" has good JSON and no atlas. The error texts can then be told
        // apart.
        write("broken.atlas", kAtlas);
        write("broken.json", "{\"bones\": [");
        write("noatlas.json", kSkel);
        loader = SkeletonLoader::getInstance();
    }
    // Also discards the loaded groups, so the next test has to load "unit" afresh.
    void TearDown() override { SkeletonLoader::destroyInstance(); }
    void write(const std::string& name, const std::string& text) {
        auto* f = engine::FileUtils::getInstance();
        // A failed ASSERT leaves this helper, not the test that relies on the file.
        ASSERT_TRUE(f->writeStringToFile(text, f->getWritablePath() + name));
    }
    // Textures answer a frame later, as the real loader does; `fail` names pictures that do not load.
    void fakeTextures(std::vector<std::string> fail = {}) {
        // `fail` is captured by value because the loader keeps this function after fakeTextures
        // has returned. The inner function copies `done` and `ok` for the same reason: it runs on
        // a later frame.
        loader->setTextureLoader([this, fail](const std::string& file, std::function<void(bool)> done) {
            textureLoads.push_back(file);
            bool ok = std::find(fail.begin(), fail.end(), file) == fail.end();
            engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([done, ok] { done(ok); });
        });
    }
    SkeletonLoader* loader = nullptr;
    std::vector<std::string> textureLoads;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(LoaderFixture, RequestsForOneNameShareOneLoadAndTheLaterIsAnsweredFirst) {
    fakeTextures();
    Recorder a(&log, "a"), b(&log, "b");
    loader->request(&a, "unit", true);
    loader->request(&b, "unit", true);
    // A request without a listener joins the same load and adds no answer, so the log ends with
    // two entries for three requests.
    loader->request(nullptr, "unit", true);
    EXPECT_TRUE(loader->isScheduled());
    ASSERT_TRUE(frames([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"b:unit", "a:unit"}));
    EXPECT_EQ(textureLoads, std::vector<std::string>{"unit.png"});
    EXPECT_TRUE(loader->queue.empty());
    EXPECT_FALSE(loader->isScheduled());
    EXPECT_TRUE(loader->isReady());

    // Loaded now: a checked request answers at once and schedules nothing.
    loader->request(&a, "unit", true);
    EXPECT_EQ(log.back(), "a:unit");
    EXPECT_FALSE(loader->isScheduled());
    // Unchecked, it queues and is answered without a second load.
    loader->request(&b, "unit", false);
    // Two answers from the load, one given at once to `a`, and this one for `b` make four.
    ASSERT_TRUE(frames([&] { return log.size() == 4; }));
    EXPECT_EQ(textureLoads.size(), 1u);
}

TEST_F(LoaderFixture, CancelAllDuringALoadLetsItFinishQuietly) {
    fakeTextures();
    Recorder a(&log, "a");
    loader->request(&a, "unit", true);
    // Waits until the loader is busy, so the cancellation falls in the middle of the load and not
    // before it.
    ASSERT_TRUE(frames([&] { return !loader->isReady(); }));
    loader->cancelAll();
    ASSERT_TRUE(frames([&] { return loader->isReady(); }));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(loader->isScheduled());
    // Cancelling drops the listeners, not the work: the group ends up loaded and can serve later
    // requests.
    EXPECT_TRUE(loader->getGroup("unit")->isLoaded());
}

TEST_F(LoaderFixture, GetSkeletonDuringABackgroundLoadParsesAtOnceAndTheLoadOnlyNotifies) {
    fakeTextures();
    Recorder a(&log, "a");
    loader->request(&a, "unit", true);
    ASSERT_TRUE(frames([&] { return !loader->isReady(); }));
    // Called while the background load is still under way. Both calls must return nodes at once,
    // two separate ones on the same data.
    skeleton::SkeletonAnimation* n1 = loader->getSkeleton("unit");
    skeleton::SkeletonAnimation* n2 = loader->getSkeleton("unit");
    ASSERT_NE(n1, nullptr);
    ASSERT_NE(n2, nullptr);
    EXPECT_NE(n1, n2);
    EXPECT_EQ(n1->getData(), n2->getData());
    EXPECT_EQ(n1->getName(), "unit");
    skeleton::SkeletonData* data = n1->getData();
    // The frames run next would otherwise let an autoreleased node go. Comparing the group's data
    // with this pointer later shows that the finishing load did not replace it.
    engine::RefPtr<skeleton::SkeletonAnimation> keep(n1);
    ASSERT_TRUE(frames([&] { return log.size() == 1; }));
    EXPECT_EQ(loader->getGroup("unit")->getSkeleton(), data);  // not read a second time
}

TEST_F(LoaderFixture, BrokenFilesAndMissingPicturesStillAnswerEveryone) {
    fakeTextures({"unit.png"});
    Recorder a(&log, "a");
    // Requests for different names are answered in the order they were made, unlike several for
    // one name. The three names without usable data are answered too, so a listener has to check
    // getSkeleton for null.
    for (const char* name : {"broken", "noatlas", "nothing", "unit"}) loader->request(&a, name, true);
    ASSERT_TRUE(frames([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<std::string>{"a:broken", "a:noatlas", "a:nothing", "a:unit"}));
    EXPECT_EQ(loader->getSkeleton("broken"), nullptr);
    EXPECT_EQ(loader->getSkeleton("noatlas"), nullptr);
    EXPECT_EQ(loader->getSkeleton("nothing"), nullptr);
    EXPECT_NE(loader->getGroup("broken")->error.find("JSON"), std::string::npos);
    EXPECT_NE(loader->getGroup("noatlas")->error.find("atlas"), std::string::npos);
    // The picture failed, the data did not: the node is there, the failure is on record.
    EXPECT_TRUE(loader->getGroup("unit")->textureMissing);
    EXPECT_NE(loader->getSkeleton("unit"), nullptr);
}

TEST_F(LoaderFixture, TheRealImageLoaderReportsAMissingPicture) {
    // Default texture path: no fake. "unit.png" does not exist.
    Recorder a(&log, "a");
    loader->request(&a, "unit", true);
    ASSERT_TRUE(frames([&] { return log.size() == 1; }));
    EXPECT_TRUE(loader->getGroup("unit")->textureMissing);
    EXPECT_NE(loader->getGroup("unit")->getSkeleton(), nullptr);
}

TEST_F(LoaderFixture, DroppedGroupsNeverFreeDataUnderLiveNodes) {
    // Nothing was requested, so getSkeleton reads the files itself. From here the test owns the
    // node but nothing of the data under it.
    engine::RefPtr<skeleton::SkeletonAnimation> node(loader->getSkeleton("unit"));
    ASSERT_TRUE(node);
    node->setAnimation(0, "idle", true);
    loader->remove("unit");
    loader->getSkeleton("unit");  // a fresh group, read again
    // By now both the first group and its replacement are gone from the loader, so the node's own
    // reference has to carry its data. The update and the lookups that follow read through that
    // data.
    loader->clear();
    engine::Director::getInstance()->mainLoop(0);  // drain the autorelease pool
    node->update(0.5f);
    ASSERT_NE(node->findBone("weapon"), nullptr);
    EXPECT_FLOAT_EQ(node->findBone("weapon")->getWorldY(), 5);
    EXPECT_NE(node->findBoundingBox("hit"), nullptr);
    EXPECT_EQ(node->getCurrent(0)->getAnimationName(), "idle");
}

TEST_F(LoaderFixture, ListenersThatGoAwayOrMeddleWhileBeingAnsweredAreSafe) {
    fakeTextures();
    auto* gone = new Recorder(&log, "gone");
    Recorder keeper(&log, "keeper");
    Recorder canceller(&log, "canceller");
    Recorder chained(&log, "chained");
    loader->request(gone, "unit", true);
    delete gone;  // its request goes with it
    loader->request(&keeper, "unit", true);
    // Asked last, so answered first, while the keeper is still waiting for the same name.
    loader->request(&canceller, "unit", true);
    // Answered first (most recent): cancels the keeper, queues a new name.
    canceller.then = [&](const std::string&) {
        loader->cancel(&keeper);
        loader->request(&chained, "broken", true);
    };
    // The keeper, cancelled in mid-notification, must not appear. The request made inside the
    // callback is served in its turn, and "broken" answers although it cannot be read.
    ASSERT_TRUE(frames([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"canceller:unit", "chained:broken"}));
}

TEST_F(LoaderFixture, ALoaderDroppedDuringALoadAnswersNobodyWhenTheLoadEnds) {
    fakeTextures();
    Recorder a(&log, "a");
    loader->request(&a, "unit", true);
    ASSERT_TRUE(frames([&] { return !loader->isReady(); }));
    // The load's own callbacks keep the dropped loader alive; a listener then goes away
    // without reaching it (a screen torn down after the loader was).
    engine::RefPtr<SkeletonLoader> dropped(loader);
    // From here `loader` must not be used; the test goes on through `dropped`. TearDown destroys
    // the instance again, so that call has to cope with there being none.
    SkeletonLoader::destroyInstance();
    ASSERT_TRUE(frames([&] { return dropped->isReady(); }));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(dropped->isScheduled());
}

// Runs without the fixture: no texture function is set, so the demo pictures go through the
// default image loader and must really load.
TEST(DemoSkeletons, LoadInTheBackgroundWithTheirPictures) {
    SkeletonLoader* loader = SkeletonLoader::getInstance();
    std::vector<std::string> log;
    Recorder r(&log, "r");
    const std::vector<std::string> names = {"demo/tower", "demo/monster", "demo/bullet"};
    for (const std::string& n : names) loader->request(&r, n, true);
    ASSERT_TRUE(frames([&] { return log.size() == names.size(); }));
    const struct {
        const char* name;
        const char* animation;
        const char* event;  // fired by that animation
    } expect[] = {{"demo/tower", "lv1attack", "attack"}, {"demo/monster", "walk", "step"}, {"demo/bullet", "explosion", "explode"}};
    for (const auto& e : expect) {
        SkeletonGroup* g = loader->getGroup(e.name);
        EXPECT_FALSE(g->textureMissing) << e.name;
        engine::RefPtr<skeleton::SkeletonAnimation> node(loader->getSkeleton(e.name));
        ASSERT_TRUE(node) << e.name << ": " << g->error;
        ASSERT_NE(node->findBoundingBox("hit"), nullptr) << e.name;
        std::vector<std::string> fired;
        node->setEventListener([&](skeleton::TrackEntry*, const skeleton::Event& ev) { fired.push_back(ev.getName()); });
        ASSERT_NE(node->setAnimation(0, e.animation, false), nullptr) << e.name;
        // One second has to cover the whole animation, since it does not loop and is expected to
        // be complete afterwards.
        node->update(1.0f);
        EXPECT_FALSE(fired.empty()) << e.name;
        EXPECT_EQ(fired.front(), e.event) << e.name;
        EXPECT_TRUE(node->getCurrent(0)->isComplete()) << e.name;
    }
    SkeletonLoader::destroyInstance();
    engine::Director::getInstance()->mainLoop(0);  // let the autoreleased nodes go
}

TEST(SkeletonNode, AdvancesItselfInARunningSceneAndDrawsItsImages) {
    auto* director = engine::Director::getInstance();
    engine::RecordingRenderer renderer;
    director->setRenderer(&renderer);
    engine::Node* scene = engine::Node::create();
    director->runWithScene(scene);
    engine::RefPtr<skeleton::SkeletonAnimation> self(SkeletonLoader::getInstance()->getSkeleton("demo/monster"));
    engine::RefPtr<skeleton::SkeletonAnimation> manual(SkeletonLoader::getInstance()->getSkeleton("demo/monster"));
    ASSERT_TRUE(self && manual);
    // The manual node gets the same animation but no updates. It must stay silent even about the
    // step at time 0, which the other node fires.
    manual->setAutoAdvance(false);
    scene->addChild(self.get());
    scene->addChild(manual.get());
    self->setPosition(100, 50);
    int steps = 0, manualSteps = 0;
    self->setEventListener([&](skeleton::TrackEntry*, const skeleton::Event&) { ++steps; });
    manual->setEventListener([&](skeleton::TrackEntry*, const skeleton::Event&) { ++manualSteps; });
    self->setAnimation(0, "walk", true);
    manual->setAnimation(0, "walk", true);
    director->stepFrames(35, 1.0f / 60);  // 0.58 s: steps at 0 and 0.3 (the next at 0.6)
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(manualSteps, 0);
    // Two images per node; the moved node's quads sit around its position.
    size_t quads = 0;
    bool moved = false;
    // Two quads after 35 drawn frames mean that the entries cover one frame, not the whole run.
    for (const auto& e : renderer.entries()) {
        if (e.command.node != self.get()) continue;
        ++quads;
        // It is enough for one of the quads to start beyond (50, 40), which shows that the
        // position (100, 50) reached the drawing.
        moved = moved || (e.command.bounds.getMinX() > 50 && e.command.bounds.getMinY() > 40);
        EXPECT_NE(e.command.texture, nullptr);
    }
    EXPECT_EQ(quads, 2u);
    EXPECT_TRUE(moved);
    scene->removeAllChildren();
    // The renderer is a local object, so the director has to let go of it before the test returns.
    director->setRenderer(nullptr);
    SkeletonLoader::destroyInstance();
    director->reset();
}
