#pragma once
#include <functional>
#include <string>

#include "ui/SmButton.h"

class Obj;
class SmSprite;

// A button showing a downloaded picture inset by a border, under a frame picture. The
// download itself is the image loader's: it installs a requester at start-up and calls
// setImage(path) when the picture is on disk.
class SmAvatar : public SmButton {
public:
    // Asked to fetch a picture: by a reference holding "id" and "version" (avatar or plain
    // image), or by address (reference null).
    using Requester = std::function<void(SmAvatar* avatar, Obj* reference, const std::string& address,
                                         const std::string& name, bool isAvatar)>;
    static void setRequester(Requester r);

    static SmAvatar* create(const engine::Size& size, const std::string& frameImage, float border);
    static SmAvatar* create(float side, const std::string& frameImage, float border);

    virtual SmSprite* getFlow() { return frame; }
    virtual const std::function<void()>& getOnDone() { return onDone; }
    virtual void setOnDone(std::function<void()> cb) { onDone = std::move(cb); }

    void setImage(Obj* reference, const std::string& name, bool isAvatar);
    void setImage(const std::string& address, const std::string& name);
    // The picture is available at `path`: shown fitted in the border; onDone is told when the
    // path differs from the requested name.
    void setImage(const std::string& path);
    SmSprite* getPicture() const { return picture; }
    const std::string& getRequestedName() const { return requested; }

    SmSprite* picture = nullptr;
    SmSprite* frame = nullptr;
    std::string requested;
    std::function<void()> onDone;
    float border = 0;
};
