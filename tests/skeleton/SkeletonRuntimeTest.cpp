/*
 * Runs a small skeleton held in strings through reading, playback and posing, and checks when
 * events fire, where bones end up, who keeps what alive and which files are refused. The atlas is
 * made first, because the reader looks up image regions in it while building the data.
 * AnimationState and Skeleton then share that data: update moves time on and calls the listeners,
 * and apply puts the resulting pose on a skeleton. Tests that only look at events never call
 * apply. The expected times and positions are worked out by hand from the two strings below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/io/FileUtils.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

using namespace skeleton;

namespace {

// The region names have to match the images in the skeleton below, or the reader refuses it.
const char* kAtlas = R"({"pages": [{"file": "unit.png", "width": 64, "height": 64,
  "regions": {"body": [0, 0, 20, 40], "sword": [20, 0, 4, 30]}}]})";

// The attack events are listed out of time order, 0.3 before 0, yet must fire as start, attack,
// end. The attack key also carries its own values (1, 0.5, "hit"), which differ from the declared
// ones (7, 0.25, "def"), so a test can tell which were used.
const char* kSkeleton = R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 10},
    {"name": "weapon", "parent": "body", "x": 10, "y": 0}
  ],
  "images": [{"name": "body", "bone": "body", "y": 20}, {"name": "sword", "bone": "weapon"}],
  "boxes": [{"name": "hit", "bone": "body", "vertices": [-10, 0, 10, 0, 10, 40, -10, 40]}],
  "events": {"start": {}, "attack": {"int": 7, "float": 0.25, "string": "def"}, "step": {}, "end": {}},
  "animations": {
    "walk": {"duration": 0.5, "events": [{"time": 0.25, "name": "step"}]},
    "attack": {"duration": 0.6,
      "bones": {"body": {"rotate": [[0, 0], [0.3, 90], [0.6, 0]]}},
      "events": [{"time": 0.3, "name": "attack", "int": 1, "float": 0.5, "string": "hit"},
                 {"time": 0, "name": "start"}, {"time": 0.6, "name": "end"}]},
    "idle": {"duration": 1, "bones": {"weapon": {"translate": [[0, 0, 0], [1, 10, 0]], "scale": [[0, 1, 1], [1, 3, 1]]}}}
  }
})";

// Owns one reference to each object. Either may be null: data after a refused file, and atlas once
// a test has released it early.
struct Loaded {
    Atlas* atlas = nullptr;
    SkeletonData* data = nullptr;
    ~Loaded() {
        if (data) data->release();
        if (atlas) atlas->release();
    }
};

// Fills a struct passed in because ASSERT_NE can only be used in a function returning void. A
// failure there leaves only this function, so a caller that needs the data checks l.data itself.
void load(Loaded& l, const char* skel = kSkeleton, float scale = 1, std::string* error = nullptr) {
    l.atlas = Atlas::createFromText(kAtlas, "");
    ASSERT_NE(l.atlas, nullptr);
    SkeletonJson json(l.atlas);
    // The scale has to be set before reading, since lengths are scaled while the data is built.
    json.setScale(scale);
    l.data = json.readSkeletonData(skel);
    if (error) *error = json.getError();
}

// Times are kept on both clocks. entryTime counts from the start of the entry and runs on across
// loops; stateTime is the clock of the whole state, shared by both tracks.
struct Fired {
    std::string what;  // "event:<name>" or "complete"
    int track;
    float entryTime;
    double stateTime;
};

// Plays walk (looping) on track 0 and attack on track 1; when attack completes, a listener starts
// walk on track 1 at that very moment. Returns everything fired in `total` seconds of steps of `step`.
std::vector<Fired> run(SkeletonData* data, float step, float total) {
    AnimationState state(data);
    std::vector<Fired> log;
    // The listeners are set before any animation starts, so that the key at time 0 cannot be
    // missed.
    state.setEventListener([&](TrackEntry* e, const Event& ev) {
        log.push_back({"event:" + ev.getName(), e->getTrackIndex(), e->getTrackTime(), state.getTime()});
    });
    state.setCompleteListener([&](TrackEntry* e) {
        log.push_back({"complete", e->getTrackIndex(), e->getTrackTime(), state.getTime()});
        // Replaces the entry whose completion is being reported, in the middle of an update. The
        // new walk must still play the rest of that step: in a single step of 2 s it begins at 0.6
        // and gets the remaining 1.4 s.
        if (e->getTrackIndex() == 1 && e->getAnimationName() == "attack") state.setAnimation(1, "walk", true);
    });
    state.setAnimation(0, "walk", true);
    state.setAnimation(1, "attack", false);
    // Whole steps, then whatever is left: the split need not be even.
    double done = 0;
    // The small margin keeps rounding in done from losing the last whole step. With a step of 0.3
    // and a total of 2, six steps reach 1.8 and the line after the loop plays the last 0.2.
    while (done + step <= total + 1e-9) {
        state.update(step);
        done += step;
    }
    if (total - done > 1e-9) state.update(float(total - done));
    return log;
}

}  // namespace

TEST(SkeletonPlayback, EventsAndCompletionsFireAtExactTimesWhateverTheStepSize) {
    Loaded l;
    load(l);
    ASSERT_NE(l.data, nullptr);
    // Reference: one step per second for 2 s, compared with the times we expect by hand.
    std::vector<Fired> ref = run(l.data, 2.0f, 2.0f);
    // Walk on track 0 steps at 0.25 and completes at 0.5, then repeats every half second. The
    // second walk begins at 0.6, so it steps at 0.85, 1.35 and 1.85 and completes at 1.1 and 1.6.
    // At 0.6 the end event comes before the completion.
    const std::vector<std::pair<std::string, double>> expected = {
        {"event:start", 0.0}, {"event:step", 0.25}, {"event:attack", 0.3}, {"complete", 0.5},
        {"event:end", 0.6},   {"complete", 0.6},    {"event:step", 0.75},  {"event:step", 0.85},
        {"complete", 1.0},    {"complete", 1.1},    {"event:step", 1.25},  {"event:step", 1.35},
        {"complete", 1.5},    {"complete", 1.6},    {"event:step", 1.75},  {"event:step", 1.85},
        {"complete", 2.0}};
    // Stops the test on a mismatch, because the loop and the fixed indexes below would read past
    // the end of a shorter list.
    ASSERT_EQ(ref.size(), expected.size());
    for (size_t i = 0; i < ref.size(); ++i) {
        EXPECT_EQ(ref[i].what, expected[i].first) << i;
        EXPECT_NEAR(ref[i].stateTime, expected[i].second, 1e-6) << i;
    }
    // At 0.5 track 0 completes; at 0.6 the attack on track 1 ends, then walk starts on track 1.
    EXPECT_EQ(ref[3].track, 0);
    EXPECT_EQ(ref[5].track, 1);
    EXPECT_EQ(ref[7].track, 1);
    // Entry 7 is the step at 0.85 of state time; the new walk began at 0.6, so its own clock reads
    // 0.25.
    EXPECT_NEAR(ref[7].entryTime, 0.25, 1e-6);

    // Some steps land exactly on keys, such as 0.5 on each completion of track 0, where firing
    // twice or not at all would show. Others, such as 0.3 or 0.07, do not divide two seconds
    // evenly.
    for (float step : {1.0f, 0.5f, 0.3f, 0.1f, 0.07f, 1.0f / 30, 1.0f / 60, 0.013f, 0.001f}) {
        std::vector<Fired> got = run(l.data, step, 2.0f);
        ASSERT_EQ(got.size(), ref.size()) << "step " << step;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].what, ref[i].what) << "step " << step << " #" << i;
            EXPECT_EQ(got[i].track, ref[i].track) << "step " << step << " #" << i;
            // Wider than the 1e-6 used for the reference, as up to 2000 float steps add up their
            // rounding.
            EXPECT_NEAR(got[i].entryTime, ref[i].entryTime, 1e-4) << "step " << step << " #" << i;
            EXPECT_NEAR(got[i].stateTime, ref[i].stateTime, 1e-4) << "step " << step << " #" << i;
        }
    }
}

TEST(SkeletonPlayback, EventsCarryTheirValuesAndTheTrackAndStateTimeScalesMultiply) {
    Loaded l;
    load(l);
    AnimationState state(l.data);
    std::vector<Event> events;
    std::vector<double> at;
    // getTime is read inside the callback and must give the moment of the key, not the end of the
    // update: 0.6 here, although the update runs on to 0.62.
    state.setEventListener([&](TrackEntry*, const Event& e) {
        events.push_back(e);
        at.push_back(state.getTime());
    });
    TrackEntry* e = state.setAnimation(0, "attack", false);
    ASSERT_NE(e, nullptr);
    state.setTimeScale(2);
    e->setTimeScale(0.5f);  // net 1
    state.update(0.31f);
    // Start at 0 and attack at 0.3 have fired; the entry stands at 0.31, short of the end event at
    // 0.6.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].getName(), "attack");
    EXPECT_EQ(events[1].intValue, 1);
    EXPECT_FLOAT_EQ(events[1].floatValue, 0.5f);
    EXPECT_EQ(events[1].stringValue, "hit");
    // Entry time 0.3 at half the state's rate is 0.6 s of (scaled) state time: 0.3 s of frame time.
    EXPECT_NEAR(at[1], 0.6, 1e-6);
    e->setTimeScale(0);
    state.update(5);
    EXPECT_EQ(events.size(), 2u);  // a frozen entry fires nothing
}

TEST(SkeletonPlayback, NonLoopingCompletesOnceAndHoldsItsLastPose) {
    Loaded l;
    load(l);
    Skeleton skel(l.data);
    AnimationState state(l.data);
    int completions = 0;
    TrackEntry* e = state.setAnimation(0, "idle", false);
    // Set on this one entry and not on the state, so it hears only this animation.
    e->setCompleteListener([&](TrackEntry*) { ++completions; });
    state.update(0.5f);
    state.apply(skel);
    EXPECT_NEAR(skel.findBone("weapon")->getWorldX(), 15, 1e-4);  // 10 + half of the 10 offset
    EXPECT_NEAR(skel.findBone("weapon")->getWorldScaleX(), 2, 1e-4);
    // Ten more half seconds take the entry to 5.5 s, far past its length of 1 s. It must neither
    // complete again nor move on from its last keys.
    for (int i = 0; i < 10; ++i) state.update(0.5f);
    state.apply(skel);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(e->isComplete());
    // The base offset of 10 plus the full 10 of the last key.
    EXPECT_NEAR(skel.findBone("weapon")->getWorldX(), 20, 1e-4);
    // Applying a state without tracks brings the bones back, so the last pose does not stick.
    state.clearTracks();
    state.apply(skel);
    EXPECT_NEAR(skel.findBone("weapon")->getWorldX(), 10, 1e-4);  // setup pose
}

TEST(SkeletonPlayback, ReplacingOrClearingATrackInACallbackDropsTheOldEntrysLaterKeys) {
    Loaded l;
    load(l);
    AnimationState state(l.data);
    std::vector<std::string> seen;
    state.setEventListener([&](TrackEntry* e, const Event& ev) {
        seen.push_back(ev.getName());
        // Clears the track from inside its own event. The single update of 10 s would otherwise go
        // on to the end event and the completion, both of which must be dropped with the entry.
        if (ev.getName() == "attack") state.clearTrack(0);
    });
    int completions = 0;
    state.setCompleteListener([&](TrackEntry*) { ++completions; });
    state.setAnimation(0, "attack", false);
    state.update(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "attack"}));
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(state.getCurrent(0), nullptr);
    // An unknown animation name gives null, so callers have to check the result before using it.
    EXPECT_EQ(state.setAnimation(0, "nope", true), nullptr);
}

TEST(SkeletonPlayback, SetTrackTimeSkipsEarlierKeys) {
    Loaded l;
    load(l);
    AnimationState state(l.data);
    std::vector<std::string> seen;
    state.setEventListener([&](TrackEntry*, const Event& ev) { seen.push_back(ev.getName()); });
    TrackEntry* e = state.setAnimation(0, "walk", true);
    // Passes last 0.5 s, so 1.3 is 0.3 into the third. The steps at 0.25, 0.75 and 1.25 lie behind
    // it and must not be made up for.
    e->setTrackTime(1.3f);  // third pass, past its step
    state.update(0.5f);     // to 1.8: the step of the fourth pass at 1.75
    EXPECT_EQ(seen, (std::vector<std::string>{"step"}));
}

TEST(SkeletonPose, BonesAndBoxesFollowTheAnimationAndTheScale) {
    Loaded l;
    load(l, kSkeleton, 2.0f);
    ASSERT_NE(l.data, nullptr);
    Skeleton skel(l.data);
    AnimationState state(l.data);
    state.setAnimation(0, "attack", false);
    // Stops exactly on the middle rotate key, where the angle is 90 without any blending.
    state.update(0.3f);  // body rotated by 90 degrees
    state.apply(skel);
    Bone* weapon = skel.findBone("weapon");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(skel.findBone("missing"), nullptr);
    // Scaled 2x: body at (0, 20); the weapon's (20, 0) offset turned by 90 degrees.
    EXPECT_NEAR(weapon->getWorldX(), 0, 1e-3);
    EXPECT_NEAR(weapon->getWorldY(), 40, 1e-3);
    EXPECT_NEAR(weapon->getWorldRotation(), 90, 1e-3);
    // The reader's scale doubles lengths and positions but not the bones' own scale, which stays
    // 1.
    EXPECT_NEAR(weapon->getWorldScaleY(), 1, 1e-4);
    const BoundingBox* hit = skel.findBoundingBox("hit");
    ASSERT_NE(hit, nullptr);
    // Doubled, the box spans -20 to 20 across and 0 to 80 up. The quarter turn sends (x, y) to
    // (-y, x), giving x from -80 to 0 and y from -20 to 20; the body's height of 20 then lifts y
    // to 0 to 40.
    Rect r = hit->getBounds();
    EXPECT_NEAR(r.x, -80, 1e-3);  // the 80-high box lies along -x now
    EXPECT_NEAR(r.width, 80, 1e-3);
    EXPECT_NEAR(r.y, 0, 1e-3);
    EXPECT_NEAR(r.height, 40, 1e-3);
    EXPECT_TRUE(hit->containsPoint(-40, 20));
    // The mirror image of the point above. It would be inside if the bone had turned the other
    // way.
    EXPECT_FALSE(hit->containsPoint(40, 20));
    Rect all = skel.getBounds();
    EXPECT_LE(all.x, -80 + 1e-3);
    // The skeleton's bounds take in more than the hit box, so they are wider than its 80.
    EXPECT_GT(all.width, 80);
}

TEST(SkeletonData, SharedByEverySkeletonAndKeptAliveByThem) {
    Loaded l;
    load(l);
    // Counts are taken after loading and compared as differences, so only the references added
    // below matter.
    unsigned base = l.data->getReferenceCount();
    unsigned atlasBase = l.atlas->getReferenceCount();
    {
        auto a = std::make_unique<Skeleton>(l.data);
        auto b = std::make_unique<AnimationState>(l.data);
        // One reference each for the skeleton and the animation state; both are given back when
        // the block ends.
        EXPECT_EQ(l.data->getReferenceCount(), base + 2);
        EXPECT_EQ(a->getData(), l.data);
    }
    EXPECT_EQ(l.data->getReferenceCount(), base);
    // The data keeps the atlas: dropping the reader's atlas leaves regions valid.
    EXPECT_EQ(atlasBase, 2u);
    l.atlas->release();
    // Set to null so that the destructor of Loaded does not release the atlas a second time.
    l.atlas = nullptr;
    EXPECT_EQ(l.data->getImages()[0].region->name, "body");
}

TEST(SkeletonData, BadFilesAreRefusedWithAReason) {
    // The second string is a part of the expected error. In the parent case "b" does exist but
    // comes after its child, so parents have to be listed first. The "back" case has key times
    // falling from 1 to 0.5, the box has an odd number of coordinates, and "ff00ff0g" has the
    // right length but a letter that is no hex digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ not json", "not a JSON object"},
        {R"({"bones": []})", "bones"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "parent"},
        {R"({"bones": [{"name": "a"}], "images": [{"name": "nothere"}]})", "region"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"events": [{"name": "boom"}]}}})", "undeclared"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [[1, 0], [0.5, 1]]}}}}})", "back"},
        {R"({"bones": [{"name": "a"}], "boxes": [{"name": "hit", "vertices": [0, 0, 1]}]})", "hit"},
        {R"({"bones": [{"name": "a", "x": "far"}]})", "number"},
        {R"({"bones": [{"name": "a"}], "images": [{"name": "body", "color": "red"}]})", "RRGGBBAA"},
        {R"({"bones": [{"name": "a"}], "images": [{"name": "body", "color": "ff00ff0g"}]})", "RRGGBBAA"},
        // Numbers the runtime cannot hold are refused, not converted out of range.
        {R"({"bones": [{"name": "b"}], "events": {"": {"int": 9999999998}}})", "out of range"},
        {R"({"bones": [{"name": "b"}], "events": {"e": {}}, "animations": {"x": {"events": [{"name": "e", "int": -3e9}]}}})",
         "out of range"},
        {R"({"bones": [{"name": "a", "x": 1e300}]})", "out of range"},
    };
    for (const auto& c : cases) {
        // A new Loaded for each case, so that data left from one cannot hide a failure in the
        // next.
        Loaded l;
        std::string error;
        // The scale is spelled out only to reach the error parameter after it.
        load(l, c.first.c_str(), 1, &error);
        EXPECT_EQ(l.data, nullptr) << c.first;
        EXPECT_NE(error.find(c.second), std::string::npos) << c.first << " -> " << error;
    }
    std::string error;
    EXPECT_EQ(Atlas::createFromFile("no/such.atlas", &error), nullptr);
    EXPECT_NE(error.find("not found"), std::string::npos);
    // Valid JSON is not enough: an array at the top is refused as an atlas.
    EXPECT_EQ(Atlas::createFromText("[1]", "", &error), nullptr);
    // A good skeleton is still refused by a reader with no atlas, since its images have no regions
    // to refer to.
    SkeletonJson noAtlas(nullptr);
    EXPECT_EQ(noAtlas.readSkeletonData(kSkeleton), nullptr);
}
