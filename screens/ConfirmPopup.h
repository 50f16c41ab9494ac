#pragma once
#include <functional>
#include <string>

#include "ui/SmPopup.h"

class SmButton;
class SmLabel;

// The shared two-button question: a title, a text, a left (cancel) and a right (confirm)
// button. Either button runs its action, when one is set, and hides the popup. Created per
// use; main thread.
class ConfirmPopup : public SmPopup {
public:
    using Action = std::function<void()>;
    static ConfirmPopup* create();

    // Sets the text, the right button's action, and shows the popup on the current screen.
    virtual void showConfirm(const std::string& text, Action action);
    void setLeftAction(Action action) { leftAction = std::move(action); }
    void setTitle(const std::string& text);
    void setLeftText(const std::string& text);
    void setRightText(const std::string& text);
    virtual std::string getContentText() const;
    std::string getTitleText() const;
    std::string getLeftText() const;
    std::string getRightText() const;
    void hideBg();

    // What a press does (the buttons call these).
    void pressLeft();
    void pressRight();
    SmButton* getLeftButton() const { return left; }
    SmButton* getRightButton() const { return right; }

protected:
    bool initConfirm();
    SmLabel* title = nullptr;
    SmLabel* content = nullptr;
    SmButton* left = nullptr;
    SmButton* right = nullptr;
    Action leftAction, rightAction;
};
