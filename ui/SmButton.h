#pragma once
#include <functional>
#include <string>

#include "platform/engine/scene/Node.h"
#include "ui/SmImpl.h"
#include "ui/SmTouch.h"

class SmTouchGroupImpl;

// A pressable widget with an image per state (normal, pressed, disabled), built lazily as a
// plain or nine-slice picture, tint or image feedback, a drag-cancel threshold, a touch area
// that may exceed the bounds, and clicks through the screen's debounce.
class SmButton : public engine::Node, public SmTouch, public SmImpl {
public:
    enum State { NORMAL = 0, PRESSED = 1, DISABLED = 2 };
    enum Effect { NONE = 0, TINT = 1 };
    enum TypeBits { PLAIN = 1, NINE_SLICE = 2, NO_PRESS_SWAP = 4 };
    using Callback = std::function<void()>;

    // One state's picture; its node is made on first show.
    class SmImage : public engine::Ref {
    public:
        explicit SmImage(const std::string& n) : name(n) {}
        ~SmImage() override;
        void onShow(SmButton* button, int type);
        void onHide();
        void unload();
        void setContentSize(const engine::Size& size);
        bool isShowing() const;
        std::string name;
        engine::Node* node = nullptr;  // retained while loaded
        bool loaded = false;
    };

    static SmButton* create(const std::string& image, const std::string& pressedImage, engine::Node* label,
                            const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    static SmButton* create(const engine::Size& size, const std::string& image, const std::string& pressedImage,
                            engine::Node* label, const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    static SmButton* create(const engine::Size& size, const std::string& image, const std::string& pressedImage,
                            const std::string& text, const std::string& font, float fontSize, int colour,
                            const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    static SmButton* create(const engine::Size& size);
    SmButton();
    ~SmButton() override;

    void setContentSize(const engine::Size& size) override;
    bool contain(engine::Touch* touch) override;
    void setEnable(bool e) override;
    virtual void onClick();
    engine::Size layout() override { return getContentSize(); }
    virtual State getState() { return state; }
    virtual void setState(State s) { changeImage(s); }
    // Enables or disables, and shades the direct label and picture children grey when disabled.
    void setState(bool enabled);
    virtual float getCancelThres() { return cancelThres; }
    virtual void setCancelThres(float t) { cancelThres = t; }
    virtual void setOnClick(Callback cb) { onClickCallback = std::move(cb); }
    // The click is reported to the group's globalClick; `code` becomes the button's code.
    void setOnClick(SmTouchGroupImpl* group, int code);
    virtual void setOnLight(Callback cb) { onLight = std::move(cb); }
    virtual void setOnDark(Callback cb) { onDark = std::move(cb); }
    virtual const engine::Color3B& getPressColor() { return pressColor; }
    virtual void setPressColor(const engine::Color3B& c) { pressColor = c; }
    virtual const engine::Color3B& getReleaseColor() { return releaseColor; }
    virtual void setReleaseColor(const engine::Color3B& c) { releaseColor = c; }
    virtual engine::Node* getLabel() { return label; }
    virtual void setFastMode(bool f) { fastMode = f; }
    virtual void setSoundOn(bool s) { soundOn = s; }
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    // An empty name leaves the state without picture.
    void setImage(const std::string& name, State state);
    void setType(int type);
    int getType() const { return type; }
    void ready();
    void setLabel(engine::Node* label, const engine::Vec2& position, const engine::Vec2& anchor);
    void setText(const std::string& text);
    // The caption's text; empty when the caption is not a label.
    std::string getText() const;
    void setSpace(float left, float top, float right, float bottom);
    void setSpace(float all) { setSpace(all, all, all, all); }
    void setFlip(bool x, bool y);
    void setEffectType(Effect e) { effect = e; }
    Effect getEffectType() const { return effect; }
    bool isPressed() const { return !cancelled; }
    SmImage* getImage(State s) const { return images[s]; }

    // The shared click sound: the named effect through the audio manager.
    static void setSound(const std::string& name);
    // Any callable (tests count clicks with it); empty for silence.
    static void setSound(Callback play);

    SmImage* images[3] = {nullptr, nullptr, nullptr};
    int type = PLAIN;
    State state = DISABLED;
    Effect effect = NONE;
    engine::Color3B pressColor{150, 150, 150}, releaseColor{255, 255, 255};
    float cancelThres = 0;
    bool fastMode = false;
    bool soundOn = true;
    Callback onClickCallback, onLight, onDark;
    engine::Node* label = nullptr;
    engine::Vec2 labelPosition{-0.5f, -0.5f}, labelAnchor{0.5f, 0.5f};
    float spaceLeft = 0, spaceTop = 0, spaceRight = 0, spaceBottom = 0;
    bool flipX = false, flipY = false;
    engine::Vec2 touchBegan;
    bool cancelled = true;
    bool isReady = false;

protected:
    void setUp(int type, const std::string& normal, const std::string& pressed, engine::Node* label,
               const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    // The picture shown when the button is at rest.
    virtual State restingState() const { return NORMAL; }
    // Shows the state's picture and hides the others; nothing when the state is unchanged
    // unless forced.
    void changeImage(State s, bool force = false);
    void cancel();
    void placeLabel();
    void applyLook(bool pressed);
};

// A button whose normal picture means unchecked and pressed picture checked.
class SmCheckbox : public SmButton {
public:
    static SmCheckbox* create(const std::string& unchecked, const std::string& checked, engine::Node* label,
                              const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    static SmCheckbox* create(const engine::Size& size, const std::string& unchecked, const std::string& checked,
                              engine::Node* label, const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    // With a TrueType caption of that colour.
    static SmCheckbox* create(const std::string& unchecked, const std::string& checked, const std::string& text,
                              const std::string& fontFile, float fontSize, int colour,
                              const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    static SmCheckbox* create(const engine::Size& size, const std::string& unchecked, const std::string& checked,
                              const std::string& text, const std::string& fontFile, float fontSize, int colour,
                              const engine::Vec2& labelPosition, const engine::Vec2& labelAnchor);
    virtual const std::function<void(bool)>& getOnChecked() { return onChecked; }
    virtual void setOnChecked(std::function<void(bool)> cb) { onChecked = std::move(cb); }
    void onClick() override;
    bool isSelected() const { return selected; }
    // Also tells onChecked when called by code.
    void setSelected(bool on);

    std::function<void(bool)> onChecked;
    bool selected = false;

protected:
    State restingState() const override { return selected ? PRESSED : NORMAL; }
};
