#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/image/Image.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

namespace engine {

// A loaded picture. Headless there is no GPU upload: the decoded image is kept, which also
// gives callers pixel access (the collision picture of a level becomes the path grid).
class Texture2D : public Ref {
public:
    // Takes a reference on the image.
    explicit Texture2D(Image* image, const std::string& key = "");
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Points; the content scale factor is 1 on every build of this game.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    const std::string& getPath() const { return key_; }
    Image* getImage() const { return image_; }
    Image::Pixel pixel(int x, int y) const { return image_ ? image_->pixel(x, y) : Image::Pixel{0, 0, 0, 0}; }

    // Counts changes made to the picture in place (a glyph atlas page gaining glyphs), so a
    // drawing back end uploads it again; its size never changes.
    uint64_t getRevision() const { return revision_; }
    void pictureChanged() { ++revision_; }

    void setAntiAliasTexParameters() { linear_ = true; }
    void setAliasTexParameters() { linear_ = false; }
    bool isLinearFilter() const { return linear_; }

    // A texture with no picture, shared, standing for one that could not be loaded: drawing
    // back ends show it as a placeholder so the gap is visible.
    static Texture2D* missing();

    // Told when a texture is destroyed, so a drawing back end frees what it uploaded for it.
    // Main thread only, like textures themselves.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void textureDestroyed(const Texture2D* texture) = 0;
    };
    static void addObserver(Observer* observer);
    static void removeObserver(Observer* observer);

private:
    Image* image_ = nullptr;
    std::string key_;
    int width_ = 0, height_ = 0;
    uint64_t revision_ = 0;
    bool linear_ = true;
};

}  // namespace engine
