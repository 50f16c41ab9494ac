// A posed skeleton: bones with world transforms, slots and bounding boxes.
#include "platform/skeleton/Skeleton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace skeleton {

namespace {
// Poses a skeleton: each bone's local values are combined with its parent's world transform, and
// the box polygons are then carried into skeleton space. The constructor builds one bone and one
// box per entry of the shared data and leaves the setup pose ready to read. Changing a bone's
// local values does not reach the world values, boxes or bounds until updateWorldTransform runs
// again.
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;
}  // namespace

// The matrix column (a, c) is the direction of the bone's x axis, so a = 0, c = 1 gives 90
// degrees.
float Bone::getWorldRotation() const { return std::atan2(c, a) * kRadToDeg; }
// Scales are the lengths of the matrix columns, so the sign is lost: a root bone with scaleX -2
// reads back as 2.
float Bone::getWorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::getWorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::localToWorld(float lx, float ly, float& wx, float& wy) const {
    wx = a * lx + b * ly + worldX;
    wy = c * lx + d * ly + worldY;
}

void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

// Even-odd test: a ray from the point towards +x flips the result at each edge it crosses, so an
// odd number of crossings means inside.
bool BoundingBox::containsPoint(float px, float py) const {
    bool inside = false;
    size_t n = vertices.size() / 2;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too. With no
    // vertices n - 1 wraps around, but the body never runs.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = vertices[2 * i], yi = vertices[2 * i + 1];
        float xj = vertices[2 * j], yj = vertices[2 * j + 1];
        // The first test passes only when the edge's ends lie on different sides of py, so yj - yi
        // cannot be zero in the division.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

Rect BoundingBox::getBounds() const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        minX = std::min(minX, vertices[i]);
        maxX = std::max(maxX, vertices[i]);
        minY = std::min(minY, vertices[i + 1]);
        maxY = std::max(maxY, vertices[i + 1]);
    }
    // Still inverted means no vertex was seen.
    if (minX > maxX) return Rect{};
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

Skeleton::Skeleton(SkeletonData* data) : data_(data) {
    // Bones and boxes point into the data's vectors, so the reference is held until the
    // destructor.
    data_->retain();
    const auto& bd = data_->getBones();
    // Sized before the loop because parents are pointers into this vector; resizing it later, also
    // through getBones, would leave them dangling.
    bones_.resize(bd.size());
    for (size_t i = 0; i < bd.size(); ++i) {
        bones_[i].data = &bd[i];
        bones_[i].parent = bd[i].parent >= 0 ? &bones_[bd[i].parent] : nullptr;
    }
    boxes_.resize(data_->getBoxes().size());
    for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i].data = &data_->getBoxes()[i];
    setBonesToSetupPose();
    updateWorldTransform();
}

Skeleton::~Skeleton() { data_->release(); }

Bone* Skeleton::findBone(const std::string& name) {
    for (Bone& b : bones_)
        if (b.data->name == name) return &b;
    return nullptr;
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    // Parents come first in the list, so one pass suffices.
    for (Bone& bone : bones_) {
        float r = bone.rotation * kDegToRad;
        float cs = std::cos(r), sn = std::sin(r);
        // The local matrix scales first and then rotates: rotation 90 with scaleX 2 gives la = 0
        // and lc = 2, an x axis pointing up at double length.
        float la = cs * bone.scaleX, lb = -sn * bone.scaleY;
        float lc = sn * bone.scaleX, ld = cs * bone.scaleY;
        if (const Bone* p = bone.parent) {
            // The offset goes through the parent's whole transform: under an unrotated parent with
            // world scale 2, a child at x = 10 lands 20 from the parent's origin.
            bone.worldX = p->a * bone.x + p->b * bone.y + p->worldX;
            bone.worldY = p->c * bone.x + p->d * bone.y + p->worldY;
            bone.a = p->a * la + p->b * lc;
            bone.b = p->a * lb + p->b * ld;
            bone.c = p->c * la + p->d * lc;
            bone.d = p->c * lb + p->d * ld;
        } else {
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
        }
    }
    // Must follow the bone pass, since the boxes use the world transforms it has just written.
    for (BoundingBox& box : boxes_) {
        const Bone& bone = bones_[box.data->bone];
        const std::vector<float>& local = box.data->vertices;
        box.vertices.resize(local.size());
        for (size_t i = 0; i + 1 < local.size(); i += 2)
            bone.localToWorld(local[i], local[i + 1], box.vertices[i], box.vertices[i + 1]);
    }
}

const BoundingBox* Skeleton::findBoundingBox(const std::string& name) const {
    for (const BoundingBox& b : boxes_)
        if (b.data->name == name) return &b;
    return nullptr;
}

Rect Skeleton::getBounds() const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    auto take = [&](float x, float y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const ImageData& img : data_->getImages()) {
        const Bone& bone = bones_[img.bone];
        float r = img.rotation * kDegToRad;
        float cs = std::cos(r), sn = std::sin(r);
        float hw = img.width / 2, hh = img.height / 2;
        const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (const auto& k : corners) {
            // The corner is turned about the image's centre and moved by the image's offset, all
            // in bone space, before the bone's own transform applies.
            float lx = img.x + cs * k[0] - sn * k[1];
            float ly = img.y + sn * k[0] + cs * k[1];
            float wx, wy;
            bone.localToWorld(lx, ly, wx, wy);
            take(wx, wy);
        }
    }
    for (const BoundingBox& box : boxes_)
        for (size_t i = 0; i + 1 < box.vertices.size(); i += 2) take(box.vertices[i], box.vertices[i + 1]);
    if (minX > maxX) return Rect{};
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

}  // namespace skeleton
