#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/text/Label.h"
#include "ui/SmImpl.h"
#include "ui/SmTouch.h"

class SmLabel;

// Told each time a marquee text has scrolled out and starts again from the right.
class SmMarqueeListener {
public:
    virtual ~SmMarqueeListener() = default;
    virtual void onMarquee(SmLabel* label) = 0;
};

// A label that can be clicked (its touch is off until enabled), count towards a number, and
// scroll a long text through a window (system-font labels).
class SmLabel : public engine::Label, public SmTouch, public SmImpl {
public:
    using Callback = std::function<void()>;

    static SmLabel* createTTF(const std::string& text, const engine::TTFConfig& ttf);
    static SmLabel* createSTF(const std::string& text, const std::string& systemFont, float size);
    static SmLabel* createBMF(const std::string& text, const std::string& fontFile, float size);
    static SmLabel* createBMF(const std::string& text, const std::string& fontFile, float size, int colour);
    // A bitmap-font label when the font name contains ".fnt", a system-font label otherwise.
    static SmLabel* create(const std::string& text, const std::string& font, float size);
    SmLabel();

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    virtual void setFastMode(bool f) { fastMode = f; }
    virtual const Callback& getOnClick() { return onClick; }
    virtual void setOnClick(Callback cb) { onClick = std::move(cb); }
    virtual void setOnLight(Callback cb) { onLight = std::move(cb); }
    virtual void setOnDark(Callback cb) { onDark = std::move(cb); }
    virtual const engine::Color3B& getPressColor() { return pressColor; }
    virtual void setPressColor(const engine::Color3B& c) { pressColor = c; }
    virtual const engine::Color3B& getReleaseColor() { return releaseColor; }
    virtual void setReleaseColor(const engine::Color3B& c) { releaseColor = c; }
    virtual SmMarqueeListener* getMarqueeListener() { return marqueeListener; }
    virtual void setMarqueeListener(SmMarqueeListener* l) { marqueeListener = l; }
    engine::Size layout() override { return getContentSize(); }

    void setSpace(float left, float top, float right, float bottom);
    // The bounding box in the parent, widened by the spaces, holds the touch (no parent: never).
    bool contains(engine::Touch* touch);

    // Number counting: each draw moves the shown value 20 % of the way (at least to the end).
    void enableSmooth(int digits = 7, const std::string& format = "", bool bounce = false);
    void setCurrent(long long value);
    void setTarget(long long value, bool animate);
    long long getDisplayed() const { return displayed; }
    long long getTargetValue() const { return target; }
    // The shown text of a value: the money format, then the first "%s" of the format replaced.
    std::string formatValue(long long value) const;

    void setupMarquee(float windowWidth, float speed);
    void resetMarquee();
    float getMarqueeOffset() const { return marqueeOffset; }
    float getMarqueePause() const { return marqueePause; }

    void setString(const std::string& text) override;
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;

    Callback onClick, onLight, onDark;
    engine::Color3B pressColor{150, 150, 150}, releaseColor{255, 255, 255};
    bool fastMode = false;
    float spaceLeft = 0, spaceTop = 0, spaceRight = 0, spaceBottom = 0;
    bool cancelled = true;

    bool counting = false;
    long long displayed = 0, target = 0;
    int digits = 7;
    std::string format;
    bool bounce = false;

    bool marquee = false;
    float marqueeOffset = 0, marqueeWindow = 0, marqueeSpeed = 0, marqueePause = 0;
    bool marqueeRestart = true;
    SmMarqueeListener* marqueeListener = nullptr;

    static constexpr int kBounceTag = 0x5b0c;

private:
    void cancel();
    void stepCounting();
    void stepMarquee();
};

// Text of the game screens: the game's system font with a dark outline.
SmLabel* createText(const std::string& text, float size, int colour);
SmLabel* addText(engine::Node* node, const std::string& text, float size, const engine::Vec2& position, int colour,
                 const engine::Vec2& anchor);
SmLabel* addText(engine::Node* node, const std::string& text, float size, const engine::Vec2& position,
                 const engine::Vec2& anchor);
