// The animation node.
#include "platform/skeleton/SkeletonAnimation.h"

#include <cmath>

#include "platform/engine/render/Renderer.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/image/TextureCache.h"

namespace skeleton {

// A scene node that plays animations on a skeleton and draws it. Each update advances the
// animation state and applies it to the skeleton; draw then turns each image into a textured quad
// placed by its bone's current world transform. Skeleton and state are built on the same data,
// which is checked for null here because the constructor uses it directly. Auto-advance follows
// the scene: the node schedules its own updates on entering and stops them on leaving.
SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
    if (!data) return nullptr;
    auto* node = new SkeletonAnimation(data);
    node->autorelease();
    return node;
}

SkeletonAnimation::SkeletonAnimation(SkeletonData* data) : skeleton_(data), state_(data) {}

SkeletonAnimation::~SkeletonAnimation() = default;

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    return state_.setAnimation(track, name, loop);
}

// The world transform is rebuilt at once, so bounds and boxes match the setup pose without waiting
// for an update. The tracks are left as they are.
void SkeletonAnimation::setToSetupPose() {
    skeleton_.setBonesToSetupPose();
    skeleton_.updateWorldTransform();
}

void SkeletonAnimation::update(float dt) {
    // A listener may drop the last outside reference to this node.
    engine::RefPtr<SkeletonAnimation> keep(this);
    // Time moves first, so the pose applied next belongs to the new time.
    state_.update(dt);
    state_.apply(skeleton_);
}

void SkeletonAnimation::setAutoAdvance(bool on) {
    if (on == autoAdvance_) return;
    autoAdvance_ = on;
    // Outside a running scene only the flag changes; onEnter reads it later.
    if (!isRunning()) return;
    if (on)
        scheduleUpdate();
    else
        unscheduleUpdate();
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    if (autoAdvance_) scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    // Done whatever the flag says, so no scheduled update outlives the node's time in the scene.
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonAnimation::draw(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t) {
    const SkeletonData* data = skeleton_.getData();
    const Atlas* atlas = data->getAtlas();
    if (!atlas) return;
    constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
    auto& bones = skeleton_.getBones();
    // Textures are added in page order, so a region's page index works for pageTextures_ too. The
    // flag is set whatever the outcome, so a picture that failed to load is not asked for again on
    // each draw.
    if (!texturesLooked_) {
        texturesLooked_ = true;
        for (const AtlasPage& page : atlas->getPages())
            pageTextures_.emplace_back(engine::TextureCache::getInstance()->addImage(atlas->getDirectory() + page.file));
    }
    for (const ImageData& img : data->getImages()) {
        const AtlasPage& page = atlas->getPages()[img.region->page];
        engine::Texture2D* texture = pageTextures_[img.region->page].get();
        engine::DrawCommand cmd;
        std::vector<engine::Vertex>& out = renderer.geometry().vertices;
        cmd.node = this;
        // A page that did not load shows as a placeholder, named after the page.
        cmd.texture = texture ? texture : engine::Texture2D::missing();
        // The command only views its name: the page's name must outlive the submit.
        std::string pageName = texture ? std::string() : atlas->getDirectory() + page.file;
        cmd.what = texture ? std::string_view(img.name) : std::string_view(pageName);
        const engine::Color4B& ic = img.color;
        // Node and image colours are multiplied per channel with 255 standing for 1: 128 and 128
        // give 128 * 128 / 255 = 64.
        cmd.color = engine::Color4B(uint8_t(displayedColor_.r * ic.r / 255), uint8_t(displayedColor_.g * ic.g / 255),
                                    uint8_t(displayedColor_.b * ic.b / 255), uint8_t(displayedOpacity_ * ic.a / 255));
        const Bone& bone = bones[img.bone];
        float r = img.rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
        float hw = img.width / 2, hh = img.height / 2;
        // The loaded picture's real size is used when there is one; the size written in the atlas
        // serves only the placeholder.
        float pw = texture ? float(texture->getPixelsWide()) : page.width;
        float ph = texture ? float(texture->getPixelsHigh()) : page.height;
        // A region at x = 64, 32 wide, on a page 256 wide gives u0 = 0.25 and u1 = 0.375. A page
        // without a known size falls back to the full 0 to 1 range.
        float u0 = pw > 0 ? img.region->x / pw : 0, u1 = pw > 0 ? (img.region->x + img.region->width) / pw : 1;
        float v0 = ph > 0 ? img.region->y / ph : 0, v1 = ph > 0 ? (img.region->y + img.region->height) / ph : 1;
        // Corners bottom-left, bottom-right, top-right, top-left; picture rows run downwards.
        const float corners[4][4] = {{-hw, -hh, u0, v1}, {hw, -hh, u1, v1}, {hw, hh, u1, v0}, {-hw, hh, u0, v0}};
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int i = 0; i < 4; ++i) {
            float lx = img.x + cs * corners[i][0] - sn * corners[i][1];
            float ly = img.y + sn * corners[i][0] + cs * corners[i][1];
            float sx, sy;
            bone.localToWorld(lx, ly, sx, sy);
            engine::Vertex v;
            // localToWorld only reached skeleton space; the transform passed to draw takes the
            // point on from there.
            v.position = transform.apply(engine::Vec2(sx, sy));
            v.color = cmd.color;
            v.uv = engine::Vec2(corners[i][2], corners[i][3]);
            // The first corner seeds the bounds; starting from the zeros above would stretch them
            // to the origin.
            if (i == 0 || v.position.x < minX) minX = v.position.x;
            if (i == 0 || v.position.x > maxX) maxX = v.position.x;
            if (i == 0 || v.position.y < minY) minY = v.position.y;
            if (i == 0 || v.position.y > maxY) maxY = v.position.y;
            out.push_back(v);
        }
        // Two triangles sharing the diagonal from bottom-left to top-right. Being static, the
        // array outlives the span that points at it.
        static const uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
        cmd.vertices = out;
        cmd.indices = engine::Span<uint16_t>(kQuad, 6);
        cmd.bounds = engine::Rect(minX, minY, maxX - minX, maxY - minY);
        renderer.submit(cmd);
    }
}

}  // namespace skeleton
