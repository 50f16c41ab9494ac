#pragma once

// The store-review prompt of the desktop host's stand-in social kit: it counts the prompts it
// was asked for and says so on standard output, where a phone would open the store's sheet.
// Main thread only.
class StoreReview {
public:
    static StoreReview& getInstance();
    void open();
    int getOpenCount() const { return opened; }
    void reset() { opened = 0; }

private:
    int opened = 0;
};
