#pragma once
#include <string>

// Hears when a skeleton requested from the SkeletonLoader is ready (or failed: the group's
// skeleton is then null). A listener that goes away takes its waiting requests with it.
class SkeletonListener {
public:
    virtual ~SkeletonListener();
    virtual void onSkeletonLoaded(const std::string& name) = 0;
};
