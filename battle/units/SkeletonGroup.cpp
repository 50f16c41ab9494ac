// The cached data of one skeleton name.
#include "battle/units/SkeletonGroup.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"

// Reads an atlas and the skeleton JSON that depends on it, keeps both, and builds animation nodes
// on the result. getAnimation calls loadData itself, so no earlier load is needed, and unloadData
// puts the group back to where a later call reads the files again.
SkeletonGroup* SkeletonGroup::create(const std::string& name, float scale) {
    auto* g = new SkeletonGroup(name, scale);
    g->autorelease();
    return g;
}

SkeletonGroup::SkeletonGroup(const std::string& n, float s) : name(n), scale(s) {}

SkeletonGroup::~SkeletonGroup() { unloadData(); }

void SkeletonGroup::loadData() {
    SuperManager* manager = SuperManager::getInstance();
    manager->publicLock();
    // Tested under the lock, so two callers cannot both read the files.
    if (!loaded) {
        error.clear();
        atlas = skeleton::Atlas::createFromFile(name + ".atlas", &error);
        if (atlas) {
            skeleton::SkeletonJson json(atlas);
            // The scale is applied while the JSON is parsed, so it has to be set before the read.
            json.setScale(entry::scalef(scale));
            skeleton = json.readSkeletonDataFile(name + ".json");
            if (!skeleton) error = json.getError();
        }
        // Set after a failure too, so a broken file is not read again until unloadData clears the
        // flag.
        loaded = true;
    }
    manager->publicUnLock();
}

void SkeletonGroup::unloadData() {
    if (!loaded) return;
    SuperManager* manager = SuperManager::getInstance();
    manager->publicLock();
    loaded = false;
    // Nodes made from the data hold references of their own; this only lets go of ours.
    if (skeleton) skeleton->release();
    // Checked separately, because a failed JSON read leaves an atlas without a skeleton.
    if (atlas) atlas->release();
    skeleton = nullptr;
    atlas = nullptr;
    manager->publicUnLock();
}

skeleton::SkeletonAnimation* SkeletonGroup::getAnimation() {
    loadData();
    if (!skeleton) return nullptr;
    skeleton::SkeletonAnimation* node = skeleton::SkeletonAnimation::createWithData(skeleton);
    node->setPosition(0, 0);
    node->setName(name);
    return node;
}
