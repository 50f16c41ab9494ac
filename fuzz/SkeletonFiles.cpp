// link: platform
// Skeleton and atlas readers and the sound-length reader on arbitrary bytes: they refuse or
// read, never crash; whatever skeleton reads plays every animation without trouble.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/audio/AudioEngine.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

// The bytes go to the sound-length reader, the atlas reader and the skeleton reader in turn. Only
// bytes the skeleton reader accepts reach the playing part; a null result ends the run there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::AudioEngine::durationFromBytes(bytes);
    if (skeleton::Atlas* own = skeleton::Atlas::createFromText(bytes, "")) own->release();

    // Built on the first run and kept for later ones. Its one region, "body", is all a skeleton's
    // attachments can find.
    static skeleton::Atlas* atlas = skeleton::Atlas::createFromText(
        R"({"pages": [{"file": "p.png", "width": 8, "height": 8, "regions": {"body": [0, 0, 8, 8]}}]})", "");
    skeleton::SkeletonJson json(atlas);
    json.setScale(2);
    skeleton::SkeletonData* sd = json.readSkeletonData(bytes);
    if (!sd) return 0;
    {
        // The pose and the state are built over sd, so this inner scope destroys them before sd is
        // released.
        skeleton::Skeleton pose(sd);
        skeleton::AnimationState state(sd);
        int fired = 0;
        state.setEventListener([&](skeleton::TrackEntry*, const skeleton::Event&) { ++fired; });
        int track = 0;
        for (const skeleton::Animation& a : sd->getAnimations()) {
            const int t = track++;
            // Tracks cycle through 0 to 3 and odd animations loop: the sixth (t = 5) goes looping
            // onto track 1, where the second was set.
            state.setAnimation(t % 4, &a, t % 2 == 1);
            state.update(0.37f);
            state.update(5.0f);
            state.apply(pose);
        }
        pose.getBounds();
        for (const skeleton::BoundingBox& b : pose.getBoundingBoxes()) b.containsPoint(0, 0);
    }
    sd->release();
    return 0;
}
