#pragma once
#include <functional>

#include "ui/SmPopup.h"

// Asks the player to rate the game in the store: at most once every two days (three after a
// refusal), never again after an acceptance. Neither the back key nor an outside tap closes
// it. Built once and kept for the run; main thread only.
class RatePopup : public SmPopup {
public:
    static RatePopup* getInstance();
    static void destroyInstance();
    // The day of the year (0 to 365) of the local date; tests set their own.
    static void setToday(std::function<int()> today);

    // Shows the prompt when its rules allow; true when it showed.
    bool checkToShow();
    void show() override;
    void refuse();
    void accept();
    int getLastDay() const { return lastDay; }

private:
    RatePopup();
    void build();
    int lastDay = 0;
    bool loaded = false;
};
