#pragma once

// Told by the PingNetwork, on the main thread, after every answer and every missing answer.
class PingListener {
public:
    virtual ~PingListener() = default;
    // slow: the last answer took more than 1.2 x the mean, or did not come within the interval.
    // meanMs: the mean response time of the last five answers (0 before the first).
    virtual void onPingState(bool slow, float meanMs) = 0;
};
