// A button showing a downloaded picture inset by a border, under a frame picture.
#include "ui/SmAvatar.h"

#include "ui/SmSprite.h"

namespace {
SmAvatar::Requester& requester() {
    static SmAvatar::Requester r;
    return r;
}
}  // namespace

void SmAvatar::setRequester(Requester r) { requester() = std::move(r); }

SmAvatar* SmAvatar::create(const engine::Size& size, const std::string& frameImage, float border) {
    auto* a = new SmAvatar();
    a->autorelease();
    a->setContentSize(size);
    a->ready();
    a->border = border;
    engine::Vec2 centre(size.width / 2, size.height / 2);
    a->picture = SmSprite::create();
    a->picture->setPosition(centre);
    // With size 100 by 100 and border 5 the picture is fitted into 90 by 90, the frame into the
    // full 100 by 100.
    a->picture->setFit(SmSprite::INSIDE, engine::Size(size.width - 2 * border, size.height - 2 * border));
    a->addChild(a->picture);
    a->frame = SmSprite::create(frameImage);
    a->frame->setPosition(centre);
    a->frame->setFit(SmSprite::INSIDE, size);
    a->addChild(a->frame, 1);
    return a;
}

SmAvatar* SmAvatar::create(float side, const std::string& frameImage, float border) {
    return create(engine::Size(side, side), frameImage, border);
}

void SmAvatar::setImage(Obj* reference, const std::string& name, bool isAvatar) {
    // Stored before the call, because a requester that answers at once reaches the path overload,
    // which compares against this name.
    requested = name;
    if (requester()) requester()(this, reference, "", name, isAvatar);
}

void SmAvatar::setImage(const std::string& address, const std::string& name) {
    requested = name;
    if (requester()) requester()(this, nullptr, address, name, false);
}

void SmAvatar::setImage(const std::string& path) {
    picture->setImage(path);
    // A picture shown under the name it was asked by was there already: nothing to report.
    if (onDone && path != requested) {
        auto cb = onDone;
        cb();
    }
}
