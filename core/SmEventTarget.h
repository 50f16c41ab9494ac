#pragma once

class SmEvent;

// What the manager needs of the current screen. The screen classes of the UI layer implement
// it, so the core never depends on them.
class SmEventTarget {
public:
    virtual ~SmEventTarget() = default;
    virtual void processEvent(SmEvent* event) = 0;
    virtual void onPause() {}
    virtual void onResume() {}
};
