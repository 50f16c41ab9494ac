// The shared two-button question whose text is rich text.
#include "screens/ConfirmPopup2.h"

#include "core/EntryScale.h"
#include "ui/SmLabel.h"
#include "ui/SmLabelHtml.h"

ConfirmPopup2* ConfirmPopup2::create() {
    auto* p = new ConfirmPopup2();
    p->initConfirm2();
    p->autorelease();
    return p;
}

bool ConfirmPopup2::initConfirm2() {
    // Must come first: it creates the content label whose position the rich text copies.
    initConfirm();
    // The rich text takes the plain content's place.
    content->setVisible(false);
    html = SmLabelHtml::create("", kFont, entry::scalef(kFontSize), kColour, engine::Size(entry::scalef(860), 0));
    html->setPosition(content->getPosition());
    addChild(html);
    return true;
}

void ConfirmPopup2::showConfirm(const std::string& markup, Action action) {
    html->setText(markup);
    // The inherited pressRight runs this.
    rightAction = std::move(action);
    show();
}

std::string ConfirmPopup2::getContentText() const { return html->getText(); }
