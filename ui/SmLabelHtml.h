#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "ui/SmTouchGroup.h"
#include "ui/SpanElement.h"

class SmLabel;

// A short text with inline mark-up (font colour/size/face, b, i, u, del, small, big, a, img,
// br), parsed once per setText into spans and laid out lazily (before drawing or a size query)
// into one label or sprite per run, wrapped by word or by character into the bounds width and
// aligned. Mark-up that does not parse shows nothing. The game's questions with inline icons
// use it. Main thread only.
class SmLabelHtml : public SmTouchGroup {
public:
    enum WrapMode { WRAP_WORD = 0, WRAP_CHAR = 1 };
    using UrlCallback = std::function<void(const std::string& address)>;
    using TextCreator = std::function<SmLabel*(const std::string& text, const std::string& fontName, float fontSize,
                                               const engine::Color3B& colour)>;

    // Autoreleased. `fontColor` is "#RRGGBB"; a bounds width <= 0 means unbounded.
    static SmLabelHtml* create(const std::string& text, const std::string& fontName, float fontSize,
                               const std::string& fontColor, const engine::Size& bounds,
                               const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f), bool autoCrop = true);
    SmLabelHtml();
    ~SmLabelHtml() override;

    // An unchanged text does nothing.
    void setText(const std::string& text);
    const std::string& getText() const { return text; }
    void setBounds(const engine::Size& size);
    void setVerticalSpace(float space);
    void setWrapMode(WrapMode mode);

    void pushBackElement(SpanElement* element);
    void insertElement(SpanElement* element, int index);
    void removeElement(int index);
    void removeElement(SpanElement* element);
    const std::vector<engine::RefPtr<SpanElement>>& getElements() const { return elements; }

    // Places the existing line nodes again without rebuilding them.
    void refresh();
    // The lines after layout, each a list of nodes (labels and sprites) left to right.
    const std::vector<std::vector<engine::Node*>>& getAllItem();
    int getItemCount();

    virtual const UrlCallback& getOnUrl() { return onUrl; }
    virtual void setOnUrl(UrlCallback cb) { onUrl = std::move(cb); }
    virtual const std::string& getFontName() { return fontName; }
    virtual void setFontName(const std::string& name);
    virtual const std::string& getFontColor() { return fontColor; }
    virtual void setFontColor(const std::string& colour);
    virtual bool getSystemFont() { return systemFont; }
    virtual void setSystemFont(bool on);
    virtual float getFontSize() { return fontSize; }
    virtual void setFontSize(float size);
    virtual const TextCreator& getTextCreator() { return textCreator; }
    virtual void setTextCreator(TextCreator creator);
    virtual const engine::Vec2& getAlign() { return align; }
    virtual void setAlign(const engine::Vec2& a);
    virtual bool getAutoCrop() { return autoCrop; }
    virtual void setAutoCrop(bool on);

    // Both lay the text out first when it changed.
    const engine::Size& getContentSize() const override;
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;

    // "#RRGGBB"; any other length is white.
    static engine::Color3B parseColour(const std::string& text);

private:
    void markDirty() { dirty = true; }
    void layoutIfDirty();
    void newLine();
    void addToLine(engine::Node* node);
    void handleText(const SpanElementText* span);
    void handleNode(engine::Node* node);
    SmLabel* makeLabel(const std::string& text, const SpanElementText* span);
    // Bytes of `text` that go on the current line (0: the run moves to the next line).
    size_t splitWord(const std::string& run, const SmLabel* label, float free, bool emptyLine);
    size_t splitChar(const std::string& run, const SmLabel* label, float free, bool emptyLine);
    void placeLines();

    UrlCallback onUrl;
    TextCreator textCreator;
    std::vector<engine::RefPtr<SpanElement>> elements;
    std::vector<std::vector<engine::Node*>> lines;  // children of this node
    bool dirty = true, layingOut = false;
    std::string text;
    float leftSpace = 0, verticalSpace = 0;
    WrapMode wrapMode = WRAP_WORD;
    float boundsWidth = 9999, boundsHeight = 0;
    std::string fontName, fontColor = "#ffffff";
    float fontSize = 12;
    bool systemFont = false;
    engine::Vec2 align{0.5f, 0.5f};
    bool autoCrop = true;
};
