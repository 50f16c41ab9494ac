#pragma once
#include <string>

#include "ui/SmPopup.h"

class SmLabel;
class SmScrollView;
class SmSlider;
class SmTouchGroup;

// The settings popup: music and sound sliders that act on the audio manager at once (it
// stores them), the player's id, and the credits behind the about button, which scroll by
// themselves until touched. Built once and kept for the run; main thread only.
class SettingPopup : public SmPopup {
public:
    // Creates the popup on first use, shows it with the credits hidden and the id refreshed.
    static void showSetting();
    static SettingPopup* getInstance();  // null before the first showSetting
    static void destroyInstance();

    // The back key closes the credits first.
    bool requestBack(bool outside) override;

    void showAbout();
    void hideAbout();
    void updateUID();
    void setMusicVolume(float v);
    void setSoundVolume(float v);

    SmSlider* getMusicSlider() const { return music; }
    SmSlider* getSoundSlider() const { return sound; }
    SmLabel* getIdLabel() const { return uid; }
    SmTouchGroup* getAbout() const { return about; }
    SmScrollView* getCredits() const { return credits; }
    bool isAutoScrolling() const { return autoScroll; }
    // The credits' text: role captions, each followed by its people and an empty line.
    static const char* const kCredits[];
    static const int kCreditLines;

private:
    void build();
    void buildAbout();
    void stepCredits(float dt);

    SmSlider* music = nullptr;
    SmSlider* sound = nullptr;
    SmLabel* uid = nullptr;
    SmTouchGroup* about = nullptr;  // the credits overlay, built on first use
    SmScrollView* credits = nullptr;
    bool autoScroll = false;
};
