// Bar and radial progress: a share of a picture.
#include "ui/SmProgress.h"

#include <algorithm>
#include <cmath>

#include "core/EntryScale.h"
#include "platform/engine/image/TextureCache.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Shows part of one picture as a cached triangle fan, either a rectangle growing from the left or
// a sector swept from a start ray. Setting up resolves the texture, its UV range and, for a pie,
// the ring of corners; the size must be known by then, because centre and corners derive from it.
// A new value is either applied at once or eased in frame by frame, and both routes end in
// updatePercent, which notifies, stores the value, moves the flow node and rebuilds the shape.
// Vertices stay in local coordinates until draw transforms copies of them.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2 * kPi;
float wrapPositive(float a) {  // [0, 2 pi)
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    // A tiny negative angle plus 2 pi can round to 2 pi itself, which the half-open range
    // excludes.
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
}
// Gives the distance to the next corner on a clockwise sweep, so pi / 2 becomes -3 pi / 2.
float wrapNegative(float a) {  // (-2 pi, 0]
    a = std::fmod(a, kTwoPi);
    if (a > 0) a -= kTwoPi;
    if (a <= -kTwoPi) a += kTwoPi;
    return a;
}
}  // namespace

SmProgress* SmProgress::createBar(const std::string& picture, const std::string& background) {
    return create(picture, background, true, 0, 360, Vec2(0.5f, 0.5f));
}

SmProgress* SmProgress::create(const std::string& picture, const std::string& background, bool isBar, float start,
                               float sweepDegrees, const Vec2& centre) {
    auto* p = new SmProgress();
    p->autorelease();
    p->init(picture, background, isBar, start, sweepDegrees, centre);
    return p;
}

SmProgress::SmProgress() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

SmProgress::~SmProgress() {
    if (texture) texture->release();
    if (flow) flow->release();
}

void SmProgress::init(const std::string& picture, const std::string& background, bool bar, float startDegrees,
                      float sweepDegrees, const Vec2& centre) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    blend = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    pictureName = picture;
    engine::Rect rect;
    engine::Texture2D* t = nullptr;
    // A sprite frame wins over a file of the same name. With neither, the texture stays null and
    // draw returns early.
    if (engine::SpriteFrame* f = SmSprite::findFrame(picture)) {
        t = f->getTexture();
        rect = f->getRect();
    } else if (SmSprite::fileExists(picture) && (t = engine::TextureCache::getInstance()->addImage(picture))) {
        rect = engine::Rect(Vec2(), t->getContentSize());
    }
    // Retained before the old one is released, so a second init that finds the same texture cannot
    // drop its last reference in between.
    if (t) t->retain();
    if (texture) texture->release();
    texture = t;
    size = rect.size;
    setContentSize(size);
    if (texture) texture->setAntiAliasTexParameters();
    if (!background.empty()) {
        auto* bg = SmSprite::create(background);
        bg->setPosition(size.width / 2, size.height / 2);
        addChild(bg, -1);
    }
    float tw = texture ? float(texture->getPixelsWide()) : 0, th = texture ? float(texture->getPixelsHigh()) : 0;
    // A frame from x 64 to 192 in a texture 256 pixels wide gives uvLeft 0.25 and uvRight 0.75.
    // Without a texture the range is zero and nothing is divided by zero.
    uvLeft = tw > 0 ? rect.getMinX() / tw : 0;
    uvRight = tw > 0 ? rect.getMaxX() / tw : 0;
    uvTop = th > 0 ? rect.getMinY() / th : 0;
    uvBottom = th > 0 ? rect.getMaxY() / th : 0;
    // With no vertices yet, setRange below only stores its geometry; the first shape comes from
    // the setPercent at the end.
    count = 0;
    percent = 0;
    velocity = 1;
    shapeCorners = 0;
    isBar = bar;
    if (!isBar) {
        for (int i = 0; i < 4; ++i) {
            corners[i].left = (i + 1) % 4;
            corners[i].right = (i + 3) % 4;
        }
        setRange(startDegrees, sweepDegrees, centre);
    }
    for (auto& v : vertices) v.color = engine::Color4B::WHITE;
    setPercent(0, false);
}

void SmProgress::setVelocity(float v) {
    if (v > 0) velocity = v;  // NaN fails the test too
}

// Solves for t, the share of the way from p1 to p2 at which line a-b is met. In a 100 by 100
// picture centred at (50, 50), angle 0 against the right edge gives t = 50 / reach and the point
// (100, 50). t is not limited to 0..1, so the caller must pass the edge the ray really faces.
Vec2 SmProgress::getIntersect(float angle, const Vec2& a, const Vec2& b) const {
    float reach = std::sqrt(size.width * size.width + size.height * size.height) + entry::scalef(10);
    Vec2 p1 = center, p2 = center + Vec2(std::cos(angle), std::sin(angle)) * reach;
    float d = (p1.x - p2.x) * (a.y - b.y) - (p1.y - p2.y) * (a.x - b.x);
    if (std::fabs(d) < 1e-6f) return b;
    float t = ((p1.x - a.x) * (a.y - b.y) - (p1.y - a.y) * (a.x - b.x)) / d;
    return p1 + (p2 - p1) * t;
}

void SmProgress::setRange(float startDegrees, float sweepDegrees, const Vec2& centre) {
    // Makes reshape write the whole fan again, since its shortcut would keep the old centre and
    // start vertices.
    shapeCorners = 0;
    // Steps of 360 would never end for a huge or infinite angle.
    if (!std::isfinite(startDegrees)) startDegrees = 0;
    else if (std::fabs(startDegrees) > 720) startDegrees = std::fmod(startDegrees, 360.f);
    while (startDegrees > 360) startDegrees -= 360;
    while (startDegrees < -360) startDegrees += 360;
    sweep = std::isfinite(sweepDegrees) ? sweepDegrees * kPi / 180 : 0;
    float w = size.width, h = size.height;
    center = Vec2(w * centre.x, h * centre.y);
    // Counter-clockwise from the top right, with y pointing up, to match the left and right links
    // set in init.
    corners[0].point = Vec2(w, h);
    corners[1].point = Vec2(0, h);
    corners[2].point = Vec2(0, 0);
    corners[3].point = Vec2(w, 0);
    // In a centred square these are 45, 135, 225 and 315 degrees; the search below relies on this
    // rising order.
    for (auto& c : corners) c.angle = wrapPositive(std::atan2(c.point.y - center.y, c.point.x - center.x));
    float s = startDegrees * kPi / 180;
    // The start lies on the edge between the first corner at or past s and its clockwise
    // neighbour. In a centred square, 90 degrees picks corner 1 and the top edge; at 350 no corner
    // qualifies, so corner 0 stays and the right edge is used.
    int first = 0;
    for (int i = 0; i < 4; ++i)
        if (corners[i].angle >= s) {
            first = i;
            break;
        }
    int neighbour = corners[first].right;
    start.point = getIntersect(s, corners[first].point, corners[neighbour].point);
    start.angle = wrapPositive(std::atan2(start.point.y - center.y, start.point.x - center.x));
    start.left = first;
    start.right = neighbour;
    // The shape follows the new range; the value did not change, so nothing is reported.
    if (count > 0) {
        updateFlow();
        reshape();
    }
}

void SmProgress::setPercent(float value, bool animated) {
    // Written as a negation so that NaN becomes 0 too.
    if (!(value > 0)) value = 0;
    if (value > 1) value = 1;
    if (animated) {
        // Already under way (a bar hit again mid-slide): only the target moves, the schedule
        // entry stays, so a hit costs no scheduler work.
        target = value;
        if (!animating || !isScheduled("update")) scheduleUpdate();
        animating = true;
    } else {
        if (animating) unscheduleUpdate();
        animating = false;
        // Forced, so the shape is rebuilt and onChanged runs even when the value is unchanged.
        updatePercent(value, true);
    }
    updateFlow();
}

void SmProgress::update(float) {
    if (!animating) return;
    // Keeps the node alive if a callback removes it from its parent.
    engine::RefPtr<SmProgress> self(this);
    float diff = target - percent;
    if (std::fabs(diff) > 0.005f) {
        float step = std::max(-0.04f, std::min(0.04f, diff * 0.2f * velocity));
        updatePercent(percent + step);
    } else {
        // Ended before the callbacks run, so a slide started by one of them is not cancelled here.
        animating = false;
        unscheduleUpdate();
        updatePercent(target);
        if (onStopped) {
            // Called through a copy, because a handler may replace onStopped while it runs.
            auto cb = onStopped;
            cb();
        }
    }
}

// Ties the UV to the position, so a partial shape crops the picture instead of squeezing it. y 0
// maps to uvBottom and the full height to uvTop.
void SmProgress::setVertex(int i, const Vec2& p) {
    engine::Vertex& v = vertices[i];
    v.position = p;
    float w = size.width, h = size.height;
    v.uv.x = uvLeft + (w > 0 ? p.x / w : 0) * (uvRight - uvLeft);
    v.uv.y = uvBottom + (h > 0 ? p.y / h : 0) * (uvTop - uvBottom);
}

// Spells the fan out as triangles around vertex 0: five vertices give 0 1 2, 0 2 3 and 0 3 4.
void SmProgress::rebuildIndices() {
    indices.clear();
    for (int i = 0; i + 2 < count; ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<uint16_t>(i + 1));
        indices.push_back(static_cast<uint16_t>(i + 2));
    }
}

void SmProgress::updatePercent(float p, bool force) {
    if (!(p > 0)) p = 0;
    if (p > 1) p = 1;
    if (p == percent && !force) return;
    // Runs before the value is stored, so getPercent inside the handler still returns the old one.
    if (onChanged) {
        auto cb = onChanged;
        cb(p);
    }
    percent = p;
    updateFlow();
    reshape();
}

void SmProgress::reshape() {
    float w = size.width, h = size.height;
    if (isBar) {
        float x = w * percent;
        end = Vec2(x, 0);
        // Once the bar is built only its right edge moves; the left vertices and the indices stay
        // valid.
        if (shapeCorners == 1 && count == 4) {
            setVertex(2, Vec2(x, h));
            setVertex(3, Vec2(x, 0));
        } else {
            shapeCorners = 1;
            count = 4;
            setVertex(0, Vec2(0, 0));
            setVertex(1, Vec2(0, h));
            setVertex(2, Vec2(x, h));
            setVertex(3, Vec2(x, 0));
            rebuildIndices();
        }
        recolour();
        return;
    }
    // Pie: walk the corners from the start point until the swept angle is reached. A sweep of
    // more than one turn shows the whole picture once the share passes one turn.
    float goal = std::max(-kTwoPi, std::min(kTwoPi, sweep * percent));
    // sum is the angle walked up to the last corner passed. In a centred square with start 90,
    // sweep 360 and percent 0.5, the goal is 180 degrees: corners 1 and 2 are passed at 45 and
    // 135, corner 3 would make 225, so the walk stops. The fan is then centre, start, two corners
    // and an end point on the bottom edge.
    float sum = 0, angle = start.angle;
    int passed[6];
    int npassed = 0;
    Vec2 edgeFrom = corners[start.right].point;
    int next = sweep >= 0 ? start.left : start.right;
    if (sweep < 0) edgeFrom = corners[start.left].point;
    if (sweep != 0) {
        for (;;) {
            const Corner& c = corners[next];
            float d = sweep > 0 ? wrapPositive(c.angle - angle) : wrapNegative(c.angle - angle);
            bool reached = sweep > 0 ? sum + d >= goal : sum + d <= goal;
            // A full turn has four corners to pass; the limit ends the walk if rounding leaves the
            // goal just out of reach, and keeps writes inside passed.
            if (reached || npassed >= 5) break;
            sum += d;
            angle = c.angle;
            edgeFrom = c.point;
            passed[npassed++] = next;
            next = sweep > 0 ? c.left : c.right;
        }
    }
    int edges = npassed + 1;
    end = getIntersect(start.angle + goal, edgeFrom, corners[next].point);
    if (sweep == 0 || percent == 0) {
        // Nothing swept: no fan.
        count = 0;
        shapeCorners = 0;
        indices.clear();
        return;
    }
    // The same number of corners was passed as last time, so only the end point has moved.
    if (edges == shapeCorners && count >= 3) {
        setVertex(count - 1, end);
    } else {
        shapeCorners = edges;
        int n = 0;
        setVertex(n++, center);
        setVertex(n++, start.point);
        for (int i = 0; i < npassed && n < kMaxVertices - 1; ++i) setVertex(n++, corners[passed[i]].point);
        setVertex(n++, end);
        count = n;
        rebuildIndices();
    }
    recolour();
}

void SmProgress::updateFlow() {
    if (!flow) return;
    if (isBar) {
        flow->setPosition(size.width * percent, size.height / 2);
        return;
    }
    // Works from the current value, so during a slide the node follows the visible edge and not
    // the target.
    float theta = start.angle + percent * sweep;
    flow->setPosition(center + Vec2(std::cos(theta), std::sin(theta)) * flowRadius);
    flow->setRotation(-theta * 180 / kPi - 90);
}

// The node is retained here besides being a child, so the pointer stays valid if it is detached
// elsewhere. Passing the same node again only changes the radius; null removes the old one.
void SmProgress::setFlow(engine::Node* node, float radius) {
    flowRadius = radius;
    if (node != flow) {
        if (node) node->retain();
        if (flow) {
            flow->removeFromParent();
            flow->release();
        }
        flow = node;
        if (node) addChild(node, 1);
    }
    updateFlow();
}

// Colour is stored in each vertex, so it must be written again after a change of tint or opacity
// and after new vertices are made.
void SmProgress::recolour() {
    engine::Color4B c(displayedColor_, displayedOpacity_);
    for (int i = 0; i < count; ++i) vertices[i].color = c;
}

void SmProgress::updateDisplayedColor(const engine::Color3B& parentColor) {
    engine::Node::updateDisplayedColor(parentColor);
    recolour();
}

void SmProgress::updateDisplayedOpacity(uint8_t parentOpacity) {
    engine::Node::updateDisplayedOpacity(parentOpacity);
    recolour();
}

void SmProgress::draw(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t) {
    if (count < 3 || percent == 0 || !texture) return;
    engine::DrawCommand cmd;
    cmd.node = this;
    cmd.texture = texture;
    cmd.what = pictureName;
    cmd.blend = blend;
    cmd.look = look_;
    cmd.color = engine::Color4B(displayedColor_, displayedOpacity_);
    std::vector<engine::Vertex>& out = renderer.geometry().vertices;
    engine::Rect box;
    for (int i = 0; i < count; ++i) {
        engine::Vertex v = vertices[i];
        v.position = transform.apply(v.position);
        engine::Rect p(v.position, engine::Size());
        // The first vertex replaces the default box, which would otherwise stretch the bounds to
        // the origin.
        box = i == 0 ? p : box.unionWithRect(p);
        out.push_back(v);
    }
    cmd.vertices = out;
    cmd.indices = indices;
    cmd.bounds = box;
    renderer.submit(cmd);
}
