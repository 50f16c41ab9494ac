// The shared two-button question.
#include "screens/ConfirmPopup.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

using engine::Vec2;

namespace {
// Builds a question with two buttons that can be shown again with other text. initConfirm()
// creates the labels and buttons with default strings, so the setters and getters can rely on them
// after create(). showConfirm() replaces the question and the right button's action, then shows
// the popup. Either press hides the popup first and runs its action afterwards, so an action can
// open another popup.
constexpr int kBackground = 178, kLeftImage = 179, kRightImage = 181;
constexpr int kDefaultContent = 1, kDefaultLeft = 2, kDefaultRight = 3;
const Vec2 kCentre(0.5f, 0.5f);

void setButtonText(SmButton* b, const std::string& text) {
    if (b) b->setText(text);
}

// A button whose caption is its own label, so the caption can be read and changed.
SmButton* captioned(engine::Node* parent, const std::string& image, const std::string& text, const Vec2& position) {
    return entry::withCaption(entry::addButton(parent, image, position, kCentre), text, entry::scalef(42));
}
}  // namespace

ConfirmPopup* ConfirmPopup::create() {
    auto* p = new ConfirmPopup();
    p->initConfirm();
    p->autorelease();
    return p;
}

bool ConfirmPopup::initConfirm() {
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size(entry::scalef(1000), entry::scalef(600)));
    title = entry::addLabelSTF(this, "", "", entry::scalef(47), Vec2(0, entry::scalef(230)), 0xFFE9BA, kCentre);
    content = entry::addLabelSTF(this, m->getClientString(kDefaultContent), "", entry::scalef(40), Vec2(0, entry::scalef(40)),
                                 0xF5E0A7, kCentre);
    // A line of 860 on a panel 1000 wide leaves 70 free on each side, before scaling.
    content->setMaxLineWidth(entry::scalef(860));
    left = captioned(this, m->getImage(kLeftImage), m->getClientString(kDefaultLeft), Vec2(-entry::scalef(220), -entry::scalef(200)));
    right = captioned(this, m->getImage(kRightImage), m->getClientString(kDefaultRight), Vec2(entry::scalef(220), -entry::scalef(200)));
    // The buttons are children of this popup, so plain this is captured; a counted reference would
    // form a cycle.
    left->setOnClick([this] { pressLeft(); });
    right->setOnClick([this] { pressRight(); });
    return true;
}

void ConfirmPopup::showConfirm(const std::string& text, Action action) {
    content->setString(text);
    // This is the colour set at creation, restored in case the label was recoloured for an earlier
    // question.
    content->setTextColor(engine::Color4B(0xF5, 0xE0, 0xA7, 255));
    // Only the right action is replaced, and an empty one clears it. The left action keeps its
    // earlier value.
    rightAction = std::move(action);
    show();
}

// The popup may be released by its own hide: hold it until the action has run.
void ConfirmPopup::pressLeft() {
    engine::RefPtr<ConfirmPopup> self(this);
    Action a = leftAction;
    hide();
    if (a) a();
}

void ConfirmPopup::pressRight() {
    engine::RefPtr<ConfirmPopup> self(this);
    // The action runs from a copy, so it may call showConfirm() on this same popup and replace
    // rightAction without destroying the function being executed.
    Action a = rightAction;
    hide();
    // With no action set, the press just closes the popup.
    if (a) a();
}

void ConfirmPopup::setTitle(const std::string& text) { title->setString(text); }
void ConfirmPopup::setLeftText(const std::string& text) { setButtonText(left, text); }
void ConfirmPopup::setRightText(const std::string& text) { setButtonText(right, text); }
std::string ConfirmPopup::getContentText() const { return content->getString(); }
std::string ConfirmPopup::getTitleText() const { return title->getString(); }
std::string ConfirmPopup::getLeftText() const { return left->getText(); }
std::string ConfirmPopup::getRightText() const { return right->getText(); }

void ConfirmPopup::hideBg() {
    // Children with a negative order are hidden, not removed; those at 0 or above stay visible.
    for (engine::Node* child : getChildren())
        if (child->getLocalZOrder() < 0) child->setVisible(false);
}
