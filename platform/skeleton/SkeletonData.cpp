// Skeleton data read from our own JSON format, shared by many animation nodes.
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include <rapidjson/document.h>

#include "platform/engine/io/FileUtils.h"

namespace skeleton {

// Reads skeleton JSON into a SkeletonData and samples its key timelines at a given time.
// readSkeletonData runs the readers in a set order: bones come before images, boxes and
// animations, and events before animations, because the later readers look names up in the lists
// already filled. A reader throws Failure on bad input; readSkeletonData catches it, drops the
// half-built data and returns null with the reason in error_. Bone and event names are turned into
// vector indexes on the way, so the finished lists must keep their order.
void Timeline::sample(float t, float& a, float& b) const {
    size_t n = times.size();
    // Without keys a and b stay as the caller set them.
    if (n == 0) return;
    // Outside the keyed range the nearest key's value is held, not extrapolated. Each key owns two
    // floats, so key i sits at values[2 * i] and values[2 * i + 1].
    if (t <= times[0]) {
        a = values[0];
        b = values[1];
        return;
    }
    if (t >= times[n - 1]) {
        a = values[2 * (n - 1)];
        b = values[2 * (n - 1) + 1];
        return;
    }
    // t now lies strictly between the first and last key times, so hi is at least 1 and at most n
    // - 1. For times 0, 1, 1, 2 and t = 1 it is 3, which makes lo the later of the two equal keys.
    size_t hi = std::upper_bound(times.begin(), times.end(), t) - times.begin();
    size_t lo = hi - 1;
    float span = times[hi] - times[lo];
    float f = span > 0 ? (t - times[lo]) / span : 1.f;
    // Keys at times 1 and 3 with values 10 and 20 give f = 0.25 at t = 1.5, so a = 12.5. Nothing
    // wraps angles here: a rotation keyed 350 and then 10 passes through 180.
    a = values[2 * lo] + (values[2 * hi] - values[2 * lo]) * f;
    b = values[2 * lo + 1] + (values[2 * hi + 1] - values[2 * lo + 1]) * f;
}

SkeletonData::~SkeletonData() {
    // The atlas is set only at the end of a successful read, so data dropped halfway holds no
    // reference to give back.
    if (atlas) atlas->release();
}

// Returns -1 for an unknown name. While bones are being read it sees only those added so far,
// which readBones relies on.
int SkeletonData::findBoneIndex(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer goes into the animations vector, so it is good only until an animation is added.
const Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// readAnimations turns the returned pointer back into an index, so it must point into the events
// vector itself and not at a copy.
const EventData* SkeletonData::findEvent(const std::string& name) const {
    for (const EventData& e : events)
        if (e.name == name) return &e;
    return nullptr;
}

namespace {

using Value = rapidjson::Value;

// Lets a deeply nested reader stop the whole read; it is caught in readSkeletonData and does not
// reach callers.
struct Failure {
    std::string what;
};

[[noreturn]] void fail(const std::string& what) { throw Failure{what}; }

// Only a missing key gives the default; a key that is present with a wrong type stops the read.
float number(const Value& obj, const char* key, float def) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return def;
    if (!it->value.IsNumber()) fail(std::string("\"") + key + "\" must be a number");
    double d = it->value.GetDouble();
    if (!std::isfinite(d)) fail(std::string("\"") + key + "\" is not finite");
    // Tested while still a double, because a value such as 1e39 does not fit in a float.
    if (std::fabs(d) > double(FLT_MAX)) fail(std::string("\"") + key + "\" is out of range");
    return float(d);
}

// An event's integer: refused outside the int range rather than converted out of range.
int integer(const Value& obj, const char* key, int def) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return def;
    if (!it->value.IsNumber()) fail(std::string("\"") + key + "\" must be a number");
    double d = it->value.GetDouble();
    // The range test is negated so that a NaN, which fails both comparisons, is refused as well.
    if (!(d >= double(INT_MIN) && d <= double(INT_MAX))) fail(std::string("\"") + key + "\" is out of range");
    // The fraction is cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int>(d);
}

// A key that is present but holds "" returns "", not the default; callers that need a name check
// for empty themselves.
std::string text(const Value& obj, const char* key, const std::string& def) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return def;
    if (!it->value.IsString()) fail(std::string("\"") + key + "\" must be a string");
    return it->value.GetString();
}

// Null means the key is absent, which callers treat as an optional section left out. A JSON null
// is still a value, so it gets a pointer and then fails the caller's type check.
const Value* member(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// For items of an array, where there is no key to fall back from: each one must be a finite
// number.
float keyNumber(const Value& v) {
    if (!v.IsNumber() || !std::isfinite(v.GetDouble())) fail("key values must be finite numbers");
    return float(v.GetDouble());
}

// Fills the bone list in file order and guarantees at least one bone, so bones[0] exists for
// boneOf and for Skeleton::getRootBone.
void readBones(const Value& root, SkeletonData& data, float scale) {
    const Value* bones = member(root, "bones");
    if (!bones || !bones->IsArray() || bones->Empty()) fail("\"bones\" must be a non-empty array");
    for (const Value& b : bones->GetArray()) {
        if (!b.IsObject()) fail("a bone must be an object");
        BoneData bone;
        bone.name = text(b, "name", "");
        if (bone.name.empty()) fail("a bone has no name");
        if (data.findBoneIndex(bone.name) >= 0) fail("bone named twice: " + bone.name);
        std::string parent = text(b, "parent", "");
        if (!parent.empty()) {
            // Searched before this bone is added, so a parent always has a lower index than its
            // child and a bone cannot name itself. That rules out cycles and lets
            // updateWorldTransform work in a single pass.
            bone.parent = data.findBoneIndex(parent);
            if (bone.parent < 0) fail("bone " + bone.name + " names an unknown or later parent: " + parent);
        }
        // Only offsets are lengths, so only they take the import scale: with scale 0.5 an x of 40
        // is stored as 20. Angles and scale factors stay as written.
        bone.x = number(b, "x", 0) * scale;
        bone.y = number(b, "y", 0) * scale;
        bone.rotation = number(b, "rotation", 0);
        bone.scaleX = number(b, "scaleX", 1);
        bone.scaleY = number(b, "scaleY", 1);
        data.bones.push_back(bone);
    }
}

// Calls f(entry, name) for each named object of the optional array root[key].
template <class F>
void eachNamed(const Value& root, const char* key, const std::string& what, F f) {
    const Value* list = member(root, key);
    if (!list) return;
    if (!list->IsArray()) fail(std::string("\"") + key + "\" must be an array");
    for (const Value& v : list->GetArray()) {
        if (!v.IsObject()) fail("a " + what + " must be an object");
        std::string name = text(v, "name", "");
        if (name.empty()) fail("a " + what + " has no name");
        f(v, name);
    }
}

// An item that names no bone goes on the first one. This needs readBones to have run, or the list
// would be empty.
int boneOf(const Value& v, const SkeletonData& data, const std::string& what) {
    std::string name = text(v, "bone", data.bones[0].name);
    int i = data.findBoneIndex(name);
    if (i < 0) fail(what + " is on an unknown bone: " + name);
    return i;
}

// File order is kept, and SkeletonAnimation::draw submits the images in that order.
void readImages(const Value& root, SkeletonData& data, Atlas* atlas, float scale) {
    eachNamed(root, "images", "image", [&](const Value& v, const std::string& name) {
        ImageData img;
        img.name = name;
        img.bone = boneOf(v, data, "image " + img.name);
        std::string region = text(v, "region", img.name);
        // This points into the atlas's own region list, so the data is usable only while the atlas
        // lives.
        img.region = atlas ? atlas->findRegion(region) : nullptr;
        if (!img.region) fail("image " + img.name + " names a region the atlas lacks: " + region);
        img.x = number(v, "x", 0) * scale;
        img.y = number(v, "y", 0) * scale;
        img.rotation = number(v, "rotation", 0);
        // The import scale applies to a given size and to the region's size alike: a region 100
        // wide at scale 0.5 makes an image 50 wide by default.
        img.width = number(v, "width", img.region->width) * scale;
        img.height = number(v, "height", img.region->height) * scale;
        std::string color = text(v, "color", "ffffffff");
        unsigned rgba[4];
        // Length and digits are checked first because sscanf alone would also take spaces, signs
        // or short numbers. "ff800040" becomes 255, 128, 0, 64.
        if (color.size() != 8 || color.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
            std::sscanf(color.c_str(), "%2x%2x%2x%2x", &rgba[0], &rgba[1], &rgba[2], &rgba[3]) != 4)
            fail("image " + img.name + ": \"color\" must be eight hex digits, RRGGBBAA");
        img.color = engine::Color4B(uint8_t(rgba[0]), uint8_t(rgba[1]), uint8_t(rgba[2]), uint8_t(rgba[3]));
        data.images.push_back(img);
    });
}

void readBoxes(const Value& root, SkeletonData& data, float scale) {
    eachNamed(root, "boxes", "box", [&](const Value& v, const std::string& name) {
        BoxData box;
        box.name = name;
        box.bone = boneOf(v, data, "box " + box.name);
        const Value* verts = member(v, "vertices");
        // Vertices are read as x, y pairs everywhere else, so an odd count would leave an x
        // without its y.
        if (!verts || !verts->IsArray() || verts->Size() < 6 || verts->Size() % 2)
            fail("box " + box.name + " needs three or more x, y pairs");
        for (const Value& n : verts->GetArray()) box.vertices.push_back(keyNumber(n) * scale);
        data.boxes.push_back(box);
    });
}

// Events are declared in an object keyed by name; the values are defaults that an animation's
// event keys can override one by one.
void readEvents(const Value& root, SkeletonData& data) {
    const Value* events = member(root, "events");
    if (!events) return;
    if (!events->IsObject()) fail("\"events\" must be an object");
    for (auto it = events->MemberBegin(); it != events->MemberEnd(); ++it) {
        if (!it->value.IsObject()) fail("an event's defaults must be an object");
        EventData e;
        e.name = it->name.GetString();
        e.intValue = integer(it->value, "int", 0);
        e.floatValue = number(it->value, "float", 0);
        e.stringValue = text(it->value, "string", "");
        data.events.push_back(e);
    }
}

// Builds one timeline from [time, angle] keys for rotation or [time, x, y] keys for the other
// kinds. The result keeps what Timeline::sample needs: at least one key, times in rising or equal
// order and two values per key.
Timeline readTimeline(const Value& keys, Timeline::Kind kind, int bone, float scale, const std::string& where) {
    Timeline tl;
    tl.kind = kind;
    tl.bone = bone;
    size_t width = kind == Timeline::Rotate ? 2 : 3;
    if (!keys.IsArray() || keys.Empty()) fail(where + ": a timeline must be a non-empty array of keys");
    for (const Value& k : keys.GetArray()) {
        if (!k.IsArray() || k.Size() != width) fail(where + ": a key has the wrong number of values");
        float t = keyNumber(k[0]);
        // Equal times are allowed and make the value jump instead of blending.
        if (t < 0 || (!tl.times.empty() && t < tl.times.back())) fail(where + ": key times must not go back");
        tl.times.push_back(t);
        float a = keyNumber(k[1]);
        // Rotation has a single value; the second slot is filled with 0 to keep two floats per
        // key.
        float b = width == 3 ? keyNumber(k[2]) : 0.f;
        // Translation keys are lengths and must match the bones' scaled offsets; rotation and
        // scale keys are not lengths.
        if (kind == Timeline::Translate) {
            a *= scale;
            b *= scale;
        }
        tl.values.push_back(a);
        tl.values.push_back(b);
    }
    return tl;
}

// Needs the bones and events read before it, since timelines and event keys name them. Each
// animation is built locally and joins the list only once it is complete.
void readAnimations(const Value& root, SkeletonData& data, float scale) {
    const Value* anims = member(root, "animations");
    if (!anims) return;
    if (!anims->IsObject()) fail("\"animations\" must be an object");
    for (auto it = anims->MemberBegin(); it != anims->MemberEnd(); ++it) {
        const Value& a = it->value;
        Animation anim;
        anim.name = it->name.GetString();
        if (!a.IsObject()) fail("animation " + anim.name + " must be an object");
        if (data.findAnimation(anim.name)) fail("animation named twice: " + anim.name);
        // The written duration is a minimum that later keys and events extend: 1 with a last key
        // at 1.5 ends up as 1.5.
        float duration = number(a, "duration", 0);
        if (duration < 0) fail("animation " + anim.name + " has a negative duration");
        if (const Value* bones = member(a, "bones")) {
            if (!bones->IsObject()) fail("animation " + anim.name + ": \"bones\" must be an object");
            for (auto b = bones->MemberBegin(); b != bones->MemberEnd(); ++b) {
                std::string boneName = b->name.GetString();
                int bone = data.findBoneIndex(boneName);
                if (bone < 0) fail("animation " + anim.name + " keys an unknown bone: " + boneName);
                if (!b->value.IsObject()) fail("animation " + anim.name + ": bone keys must be an object");
                static const struct {
                    const char* key;
                    Timeline::Kind kind;
                } kinds[] = {{"rotate", Timeline::Rotate}, {"translate", Timeline::Translate}, {"scale", Timeline::Scale}};
                for (const auto& k : kinds) {
                    const Value* keys = member(b->value, k.key);
                    if (!keys) continue;
                    Timeline tl = readTimeline(*keys, k.kind, bone, scale, anim.name + "/" + boneName + "/" + k.key);
                    // The last time is also the latest, because readTimeline refuses empty lists
                    // and times that go back.
                    duration = std::max(duration, tl.times.back());
                    anim.timelines.push_back(std::move(tl));
                }
            }
        }
        if (const Value* events = member(a, "events")) {
            if (!events->IsArray()) fail("animation " + anim.name + ": \"events\" must be an array");
            for (const Value& e : events->GetArray()) {
                if (!e.IsObject()) fail("animation " + anim.name + ": an event key must be an object");
                std::string name = text(e, "name", "");
                const EventData* def = data.findEvent(name);
                if (!def) fail("animation " + anim.name + " fires an undeclared event: " + name);
                EventKey key;
                // def points into the contiguous events vector, so the subtraction gives the
                // event's index.
                key.event = static_cast<int>(def - data.events.data());
                key.time = number(e, "time", 0);
                if (key.time < 0) fail("animation " + anim.name + ": an event time is negative");
                // Values the key leaves out come from the declaration: an event declared with
                // "int" 3 carries 3 unless the key says otherwise.
                key.intValue = integer(e, "int", def->intValue);
                key.floatValue = number(e, "float", def->floatValue);
                key.stringValue = text(e, "string", def->stringValue);
                duration = std::max(duration, key.time);
                anim.events.push_back(key);
            }
            // The file may list event keys in any order. The sort is stable, so events at the same
            // time stay in file order.
            std::stable_sort(anim.events.begin(), anim.events.end(),
                             [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
        }
        anim.duration = duration;
        data.animations.push_back(std::move(anim));
    }
}

}  // namespace

SkeletonData* SkeletonJson::readSkeletonDataFile(const std::string& file) {
    std::string content;
    if (!engine::FileUtils::getInstance()->getContents(file, content)) {
        error_ = "skeleton file not found: " + file;
        return nullptr;
    }
    SkeletonData* data = readSkeletonData(content);
    // error_ already holds the bare reason, and the path goes in front of it, as in "hero.json:
    // not a JSON object".
    if (!data) error_ = file + ": " + error_;
    return data;
}

// Clears error_ first, so after a successful read it is empty. The new data is returned with the
// reference it was created with, which is then the caller's to release.
SkeletonData* SkeletonJson::readSkeletonData(const std::string& content) {
    error_.clear();
    if (!atlas_) {
        error_ = "no atlas";
        return nullptr;
    }
    rapidjson::Document doc;
    doc.Parse(content.data(), content.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error_ = "not a JSON object";
        return nullptr;
    }
    SkeletonData* data = new SkeletonData();
    data->scale = scale_;
    try {
        readBones(doc, *data, scale_);
        readEvents(doc, *data);
        readImages(doc, *data, atlas_, scale_);
        readBoxes(doc, *data, scale_);
        readAnimations(doc, *data, scale_);
    } catch (const Failure& f) {
        error_ = f.what;
        data->release();
        return nullptr;
    }
    // Reached only when no reader has failed. The images hold pointers to the atlas's regions, so
    // this reference must last as long as the data; the destructor gives it back.
    data->atlas = atlas_;
    atlas_->retain();
    return data;
}

}  // namespace skeleton
