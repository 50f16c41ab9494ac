#pragma once
#include <string>

#include "core/Obj.h"
#include "ui/SmPopup.h"

class SmAvatar;

// A promotion the server sends with the profile ("popup"): a title, a downloaded picture, a
// button whose "target" opens a web page, the new-pack offer, the arena or a shop tab. Built
// per showing; main thread only.
class AdsPopup : public SmPopup {
public:
    // Builds and shows the promotion; null (nothing shown) when it has no title, no button
    // text or a target the game does not know.
    static AdsPopup* show(Obj* promotion);
    // The button's action, then the popup hides.
    void act();
    const std::string& getTarget() const { return target; }
    SmAvatar* getPicture() const { return picture; }

private:
    bool build(Obj* promotion);
    std::string target, url;
    SmAvatar* picture = nullptr;
};
