#pragma once
#include <string>

#include "battle/units/SkeletonListener.h"
#include "ui/SmTouchGroup.h"

class Obj;
class SmSprite;

// One world page of the map strip: a thumbnail at once, then, the first time the grid shows
// it, its animated art from the skeleton loader (the page skeleton, extra skeletons, particle
// effects on the page skeleton's bones). Main thread.
class GameWorldItem : public SmTouchGroup, public SkeletonListener {
public:
    // `record`: the page's entry of the page list (a map; anything else counts as empty).
    static GameWorldItem* create(int index, Obj* record, const engine::Size& size);
    ~GameWorldItem() override;

    // Loads the page's art; only the first call does anything.
    void format();
    void onSkeletonLoaded(const std::string& name) override;
    const std::string& getCloud() const { return cloud; }
    Obj* getData() const { return data; }
    bool isFormatted() const { return formatted; }
    // The page skeleton's name: "worldmap<n>_point".
    std::string pointName() const;

    int index = 0;
    Obj* data = nullptr;  // retained
    SmSprite* thumb = nullptr;
    std::string cloud;
    bool formatted = false;

protected:
    void init(int index, Obj* record, const engine::Size& size);
};
