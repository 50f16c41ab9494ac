#pragma once
#include <functional>
#include <string>

#include "ui/SmPopup.h"

class SmButton;
class SmLabel;

// The shared one-button message: a title, a text and a button that runs its action and hides.
// Created per use; main thread.
class MessagePopup : public SmPopup {
public:
    using Action = std::function<void()>;
    // Creates and shows it on the current screen.
    static MessagePopup* show(const std::string& title, const std::string& message, const std::string& button,
                              Action action);
    std::string getMessage() const;
    void press();
    SmButton* getButton() const { return button; }

private:
    SmLabel* titleLabel = nullptr;
    SmLabel* messageLabel = nullptr;
    SmButton* button = nullptr;
    Action action;
};
