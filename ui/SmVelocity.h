#pragma once

// Estimates a finger's speed from its last few positions along one axis. Owned by scroll
// views and the battlefield camera; main thread only. Times come from the game clock.
class SmVelocity {
public:
    static constexpr int kMaxSamples = 5;

    virtual ~SmVelocity() = default;
    virtual float getSpeedScale() { return speedScale; }
    virtual void setSpeedScale(float s) { speedScale = s; }

    // Appends (now, value), dropping the oldest sample when full.
    void update(float value);
    // Drops every sample and starts again from (now, 0).
    void reset();
    // Units per frame (value change per second x 0.02), from the recent run of samples that
    // all move one way and are at most 0.25 s old.
    float getVelocity() const;
    int getSampleCount() const { return count; }

protected:
    struct Sample {
        double time;  // the game clock kept in double: the window is tens of milliseconds wide
        float value;
    };
    Sample samples[kMaxSamples] = {};
    int count = 0;
    float speedScale = 1;
};
