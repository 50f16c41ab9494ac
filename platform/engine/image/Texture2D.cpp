#include "platform/engine/image/Texture2D.h"

namespace engine {

Texture2D::Texture2D(Image* image, const std::string& key) : image_(image), key_(key) {
    if (image_) {
        image_->retain();
        width_ = image_->getWidth();
        height_ = image_->getHeight();
    }
}

Texture2D::~Texture2D() {
    if (image_) image_->release();
}

}  // namespace engine
