#pragma once
#include <string>
#include <vector>

#include "ui/SmTouchGroup.h"

class Info;
class Obj;

// The battle HUD's notice of monsters never met before: their icons slide in at the left edge
// for a few seconds as their wave starts, and each kind is remembered on the device (settings
// key "_" + its key) so it is announced once. Made by the level screen; main thread only.
class MonsterMoniter : public SmTouchGroup {
public:
    static MonsterMoniter* create();
    // The settings key that marks a monster as announced.
    static std::string seenKey(const Info* monster);

    // `names`: the monster names of the coming wave. Hides the current notice; announces the
    // kinds not yet seen when active.
    void show(Obj* names);
    void hide();
    void setActived(bool on) { actived = on; }
    bool isActived() const { return actived; }
    const std::vector<Info*>& getSeen() const { return seen; }
    const std::vector<engine::Node*>& getIcons() const { return icons; }

private:
    void init();
    std::vector<Info*> seen;
    std::vector<engine::Node*> icons;  // children of this group
    bool actived = false;
};
