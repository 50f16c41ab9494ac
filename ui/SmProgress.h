#pragma once
#include <functional>
#include <string>

#include "platform/engine/scene/Node.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/image/Texture2D.h"
#include "ui/SmImpl.h"

// Draws a share of a picture: a bar filled from the left edge, or a pie swept around a centre.
// One fan of at most 16 textured vertices; can ease towards a value and keep a "flow" node on
// the fill edge.
class SmProgress : public engine::Node, public SmImpl {
public:
    static constexpr int kMaxVertices = 16;
    struct Corner {
        engine::Vec2 point;
        float angle = 0;  // around the centre, [0, 2 pi)
        int left = 0;     // next corner counter-clockwise
        int right = 0;    // next corner clockwise
    };
    struct StartPoint {
        engine::Vec2 point;
        float angle = 0;
        int left = 0, right = 0;  // the corners of its edge
    };

    static SmProgress* createBar(const std::string& picture, const std::string& background);
    // Degrees; centre as fractions of the picture's size.
    static SmProgress* create(const std::string& picture, const std::string& background, bool isBar,
                              float startDegrees, float sweepDegrees, const engine::Vec2& centre);
    SmProgress();
    ~SmProgress() override;
    void init(const std::string& picture, const std::string& background, bool isBar, float startDegrees,
              float sweepDegrees, const engine::Vec2& centre);

    virtual const std::function<void(float)>& getOnChanged() { return onChanged; }
    virtual void setOnChanged(std::function<void(float)> cb) { onChanged = std::move(cb); }
    virtual const std::function<void()>& getonStopped() { return onStopped; }
    virtual void setonStopped(std::function<void()> cb) { onStopped = std::move(cb); }
    virtual float getVelocity() { return velocity; }
    // Values not above 0 (or not a number) are refused.
    virtual void setVelocity(float v);
    virtual const engine::BlendFunc& getBlendFunction() { return blend; }
    virtual void setBlendFunction(const engine::BlendFunc& b) { blend = b; }
    engine::Size layout() override { return getContentSize(); }

    // Clamped into [0, 1]; animated eases there frame by frame, otherwise shows it now.
    void setPercent(float value, bool animated);
    float getPercent() const { return percent; }
    bool isAnimating() const { return animating; }
    // Pie mode: the start angle, the signed sweep (counter-clockwise positive, at most one
    // turn) and the centre.
    void setRange(float startDegrees, float sweepDegrees, const engine::Vec2& centre);
    void setFlow(engine::Node* node, float radius);
    engine::Node* getFlow() const { return flow; }

    int getVertexCount() const { return count; }
    const engine::Vertex& getVertex(int i) const { return vertices[i]; }
    const std::vector<uint16_t>& getIndices() const { return indices; }
    engine::Texture2D* getTexture() const { return texture; }

    void update(float dt) override;
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    engine::Texture2D* texture = nullptr;
    float uvLeft = 0, uvRight = 0, uvBottom = 0, uvTop = 0;
    engine::Size size;
    bool isBar = true;
    float percent = 0, target = 0, velocity = 1;
    engine::Vertex vertices[kMaxVertices];
    int count = 0;
    std::vector<uint16_t> indices;
    Corner corners[4];
    engine::Vec2 center;
    StartPoint start;
    float sweep = 0;
    int shapeCorners = 0;
    engine::Vec2 end;
    engine::Node* flow = nullptr;
    float flowRadius = 0;
    std::function<void(float)> onChanged;
    std::function<void()> onStopped;
    engine::BlendFunc blend = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    std::string pictureName;

private:
    void updatePercent(float p, bool force = false);
    // Recomputes the vertices for the current percent, range and size.
    void reshape();
    void updateFlow();
    void setVertex(int i, const engine::Vec2& p);
    void rebuildIndices();
    void recolour();
    // Where the ray from the centre at `angle` crosses the line through a and b; b when they
    // run parallel.
    engine::Vec2 getIntersect(float angle, const engine::Vec2& a, const engine::Vec2& b) const;
    bool animating = false;
};
