#pragma once
#include <string>

#include "ui/SmPopup.h"

// Offers the walkthrough video of a level: its button opens the walkthrough channel's page for
// that level in the system browser. Built once and kept for the run; main thread only.
class VideoPopup : public SmPopup {
public:
    static VideoPopup* getInstance();
    static void destroyInstance();
    // The channel's page address; the level number is appended as its last path element.
    static constexpr const char* kChannel = "https://walkthrough.brennvale.example/channel";

    using SmPopup::show;
    void show(int number);
    int getNumber() const { return number; }
    // The address the button opens for the level shown.
    std::string pageAddress() const;
    void openChannel();

private:
    void build();
    int number = 0;
    bool loaded = false;
};
