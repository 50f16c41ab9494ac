#pragma once
#include <functional>

#include "ui/SmPopup.h"

class SmButton;

// The battle's pause menu: resume (answer 0), restart (1), settings (2) and quit to the world map
// (3). A tap outside does nothing; the Back key resumes. Every answer but the settings closes it
// (the settings open over it). Created per pause by the level screen, which keeps it to hide it
// when the battle ends or is left; main thread.
class PausePopup : public SmPopup {
public:
    enum Answer { RESUME = 0, RESTART = 1, SETTINGS = 2, QUIT = 3 };
    using Callback = std::function<void(int answer)>;

    static PausePopup* show(Callback onAnswer);

    void answer(int choice);
    bool requestBack(bool outside) override;
    SmButton* getButton(int answer) const { return answer >= 0 && answer < 4 ? buttons[answer] : nullptr; }

private:
    void build();

    Callback onAnswer;
    SmButton* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
};
