// Connects the picture services to the widgets.
#include "screens/ImageHooks.h"

#include "net/GameManager.h"
#include "net/ImageDownloader.h"
#include "ui/SmAvatar.h"
#include "ui/SmSprite.h"

namespace entry {

namespace {
// The sprite that carries the resource id: an avatar's inner picture, or the sprite itself.
SmSprite* idCarrier(engine::Ref* target) {
    // The avatar is tested first because its id lives on the inner picture. A target of neither
    // type gives null, which the callers below check for.
    if (auto* a = dynamic_cast<SmAvatar*>(target)) return a->getPicture();
    return dynamic_cast<SmSprite*>(target);
}
}  // namespace

// Both hooks are static settings of their classes, so one call serves every sprite and avatar.
void installImageHooks() {
    ImageDownloader::setSpriteAccess({
        [](engine::Ref* target, long long id) {
            if (SmSprite* s = idCarrier(target)) s->setResourceID(id);
        },
        [](engine::Ref* target) {
            // A target that carries no id reads as 0.
            SmSprite* s = idCarrier(target);
            return s ? s->getResourceID() : 0LL;
        },
        [](engine::Ref* target, const std::string& path) {
            // Unlike the id, the file goes to the avatar itself and not to its inner picture.
            if (auto* a = dynamic_cast<SmAvatar*>(target)) a->setImage(path);
            else if (auto* s = dynamic_cast<SmSprite*>(target)) s->setImage(path);
        },
    });
    SmAvatar::setRequester([](SmAvatar* avatar, Obj* reference, const std::string& address, const std::string& name,
                              bool isAvatar) {
        GameManager* gm = GameManager::getInstance();
        // Without a reference object the picture is requested by its plain address. With one, the
        // address is ignored and the flag picks the kind of request.
        if (!reference) gm->requestImage(avatar, address, name);
        else if (isAvatar) gm->requestAvatar(avatar, reference, name);
        else gm->requestImage(avatar, reference, name);
    });
}

}  // namespace entry
