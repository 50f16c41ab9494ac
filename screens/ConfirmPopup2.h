#pragma once
#include <string>

#include "screens/ConfirmPopup.h"

class SmLabelHtml;

// The shared two-button question whose text is rich text (coloured runs, inline icons), in the
// game's font, size 43, colour #ffe9ba. Created per use; main thread.
class ConfirmPopup2 : public ConfirmPopup {
public:
    static ConfirmPopup2* create();

    // Sets the mark-up, the right button's action, and shows the popup.
    void showConfirm(const std::string& markup, Action action) override;
    // The mark-up as given.
    std::string getContentText() const override;
    SmLabelHtml* getContent() const { return html; }

    static constexpr const char* kFont = "UTM American Sans.ttf";
    static constexpr float kFontSize = 43;
    static constexpr const char* kColour = "#ffe9ba";

protected:
    bool initConfirm2();
    SmLabelHtml* html = nullptr;
};
