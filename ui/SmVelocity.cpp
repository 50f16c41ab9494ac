// Estimates a finger's speed from its last few positions along one axis.
#include "ui/SmVelocity.h"

#include <algorithm>

#include "core/SuperManager.h"

namespace {
// Keeps a few timed positions and divides the distance of the latest one-way run by its duration.
// Values 0, 10, 20 at 0, 0.02 and 0.04 s give 20 x 0.02 / 0.04 = 10 at speed scale 1.
constexpr double kWindow = 0.25;
constexpr double kMinSpan = 0.01;
constexpr float kPerFrame = 0.02f;
}  // namespace

void SmVelocity::update(float value) {
    if (count == kMaxSamples) {
        std::copy(samples + 1, samples + kMaxSamples, samples);
        --count;
    }
    samples[count++] = Sample{SuperManager::getGameTime(), value};
}

void SmVelocity::reset() {
    count = 0;
    update(0);
}

float SmVelocity::getVelocity() const {
    if (count < 2) return 0;
    double now = SuperManager::getGameTime();
    int last = count - 1;
    float lastStep = samples[last].value - samples[last - 1].value;
    int start = 0;
    for (int i = last - 1; i >= 0; --i) {
        float step = samples[i + 1].value - samples[i].value;
        // A product below zero means the finger turned round; a standing step does not end the
        // run.
        if (now - samples[i].time > kWindow || step * lastStep < 0) {
            start = i + 1;
            break;
        }
    }
    // The floor avoids dividing by zero when samples share one time.
    double span = std::max(samples[last].time - samples[start].time, kMinSpan);
    return static_cast<float>((samples[last].value - samples[start].value) * kPerFrame * speedScale / span);
}
