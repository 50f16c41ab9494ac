#pragma once

// Told about the motion of a scroll model. Not owned by the model: whoever installs a listener
// clears it (setListener(nullptr)) before the listener goes away. Main thread only.
class SmScrollListener {
public:
    virtual ~SmScrollListener() = default;
    // After every offset change; `stopped` once the motion has come to rest.
    virtual void onScrollChanged(bool stopped) = 0;
    virtual void onPress() {}
    virtual void onDrag() {}
    virtual void onRelease(bool cancelled) {}
    virtual void onSizeChanged() {}
};
