// One world page of the map strip.
#include "screens/GameWorldItem.h"

#include <cstdio>

#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "ui/SmSprite.h"

namespace {
// Puts a page on screen in two stages: a thumbnail at once, then skeletons and particles as the
// loader reports them. format() requests the page skeleton and the extras by name, and
// onSkeletonLoaded() uses the name to tell them apart. Only the page skeleton replaces the
// thumbnail and carries the particle effects; extras are simply laid over it.
constexpr int kThumbDepth = 9999, kExtraDepth = 32;

// Page decorations only: nothing here touches the battle's generators.
engine::Rand48& decorationRandom() {
    // One generator with a fixed seed serves the effects of all pages, so their sequence depends
    // on the order in which pages load.
    static engine::Rand48 random(20171214);
    return random;
}

std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

const Obj* listOf(const Obj* record, const char* key) {
    const Obj* v = record && record->is(Obj::Map) ? record->at(key) : nullptr;
    return v && v->is(Obj::Array) ? v : nullptr;
}
}  // namespace

GameWorldItem* GameWorldItem::create(int index, Obj* record, const engine::Size& size) {
    auto* p = new GameWorldItem();
    p->autorelease();
    p->init(index, record, size);
    return p;
}

GameWorldItem::~GameWorldItem() {
    if (data) data->release();
}

void GameWorldItem::init(int i, Obj* record, const engine::Size& size) {
    index = i;
    // A missing record becomes an empty map, so later lookups find no extras and no particles. The
    // page holds its own reference until the destructor.
    data = record ? record : Obj::create(Obj::Map);
    data->retain();
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    std::string named = data->is(Obj::Map) ? data->getString("cloud", "") : "";
    // Names count from 1: the page at index 0 falls back to "worldmap1_cloud".
    cloud = named.empty() ? numbered("worldmap%d_cloud", index + 1) : named;
}

std::string GameWorldItem::pointName() const { return numbered("worldmap%d_point", index + 1); }

void GameWorldItem::format() {
    if (formatted) return;
    // Set before any request goes out, so a repeated call cannot add a second thumbnail or ask for
    // the art twice.
    formatted = true;
    thumb = SmSprite::create(numbered("world_map_bg_%02d_thumb.jpg", index + 1));
    thumb->setAnchorPoint(engine::Vec2(0, 0));
    thumb->setPosition(engine::Vec2(0, 0));
    float h = thumb->getContentSize().height;
    float own = getScale();
    // The page's own scale also applies to its children, so it is divided out. With a screen
    // height of 1000, a thumbnail 250 high and a page scale of 2, the factor is 2, and 250 x 2 x 2
    // fills the screen.
    if (h > 0 && own > 0) thumb->setScale(entry::ScreenHeight() / h / own);
    addChild(thumb, kThumbDepth);
    setName(pointName());
    SkeletonLoader* loader = SkeletonLoader::getInstance();
    loader->request(this, pointName());
    if (const Obj* extra = listOf(data, "skeleton"))
        for (const Obj* name : extra->getArray())
            if (name && name->is(Obj::String)) loader->request(this, name->getStringRef());
}

void GameWorldItem::onSkeletonLoaded(const std::string& name) {
    skeleton::SkeletonAnimation* look = SkeletonLoader::getInstance()->getSkeleton(name);
    if (!look) return;  // no art: the thumbnail stays
    engine::Size size = getContentSize();
    engine::Vec2 centre(size.width / 2, size.height / 2);
    look->setPosition(centre);
    look->setAnimation(0, "animation", true);
    // An extra skeleton may arrive before the page skeleton; its depth keeps it above the page art
    // but under the thumbnail in either case.
    if (name != pointName()) {
        addChild(look, kExtraDepth);
        return;
    }
    addChild(look);
    if (thumb) {
        SmSprite* old = thumb;
        // The field is cleared before the fade, because the sprite removes itself at the end and
        // the pointer would then dangle.
        thumb = nullptr;
        // Moved behind the new art, the thumbnail fades out without covering it.
        reorderChild(old, -1);
        old->runAction(engine::Sequence::create({engine::FadeOut::create(0.25f), engine::RemoveSelf::create()}));
    }
    const Obj* particles = listOf(data, "particle");
    if (!particles) return;
    for (const Obj* bone : particles->getArray()) {
        if (!bone || !bone->is(Obj::String)) continue;
        auto* effect = engine::ParticleSystem::create(bone->getStringRef() + ".plist", decorationRandom());
        if (!effect) continue;
        engine::Vec2 at = centre;
        // The string names both the effect file and the bone. Bone coordinates are relative to the
        // skeleton, which stands at the page centre; without such a bone the effect stays at the
        // centre.
        if (auto* b = look->findBone(bone->getStringRef())) at += engine::Vec2(b->getWorldX(), b->getWorldY());
        effect->setPosition(at);
        effect->setScale(entry::scalef(1));
        effect->resetSystem();
        addChild(effect);
    }
}
