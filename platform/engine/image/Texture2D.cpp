// A loaded picture.
#include "platform/engine/image/Texture2D.h"

namespace engine {

// Ties a retained Image to a cache key, copies its size once, and tells registered observers when
// the texture goes away.
Texture2D::Texture2D(Image* image, const std::string& key) : image_(image), key_(key) {
    if (image_) {
        image_->retain();
        width_ = image_->getWidth();
        height_ = image_->getHeight();
    }
}

namespace {
std::vector<Texture2D::Observer*>& observers() {
    static std::vector<Texture2D::Observer*> list;
    return list;
}
}  // namespace

Texture2D::~Texture2D() {
    // Observers hear of it before the image is released, so they can still read it. They must not
    // add or remove observers here, as that would change the list being walked.
    for (Observer* o : observers()) o->textureDestroyed(this);
    if (image_) image_->release();
}

Texture2D* Texture2D::missing() {
    static Texture2D* shared = new Texture2D(nullptr, "");  // never freed: nodes may hold it at exit
    return shared;
}

void Texture2D::addObserver(Observer* observer) { observers().push_back(observer); }

void Texture2D::removeObserver(Observer* observer) {
    auto& list = observers();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == observer) {
            list.erase(list.begin() + long(i));
            return;
        }
}

}  // namespace engine
