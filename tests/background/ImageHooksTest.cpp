#include <gtest/gtest.h>

#include "net/GameManager.h"
#include "screens/ImageHooks.h"
#include "tests/background/LoopbackHttp.h"
#include "tests/support/Pictures.h"
#include "tests/background/TestPump.h"
#include "ui/SmAvatar.h"
#include "ui/SmSprite.h"

// A downloaded picture reaches the widgets that asked for it, through the manager.
TEST(ImageHooks, AvatarsAndSpritesReceiveDownloadedPictures) {
    GameManager* gm = GameManager::getInstance();
    gm->createStorage("brennvale-resource");
    entry::installImageHooks();
    LoopbackHttp server;
    server.route("/face.png", {200, pngBytes(40, 30, 0, 0, 0, true), "image/png"});
    server.route("/broken.png", {500, "<html>oops</html>", "text/html"});

    engine::RefPtr<SmAvatar> avatar(SmAvatar::create(100, "", 4));
    int shown = 0;
    avatar->setOnDone([&] { ++shown; });
    avatar->setImage(server.url("/face.png"), "");
    engine::RefPtr<SmSprite> sprite(SmSprite::create());
    gm->requestImage(sprite.get(), server.url("/face.png"), "");
    ASSERT_TRUE(pumpUntil([&] { return shown == 1 && !sprite->isEmpty(); }));
    EXPECT_FALSE(avatar->getPicture()->isEmpty());
    EXPECT_EQ(avatar->getPicture()->getResourceID(), ImageDownloader::idForAddress(server.url("/face.png")));
    EXPECT_EQ(server.hits("/face.png"), 1);  // one download for both
    EXPECT_EQ(sprite->getContentSize().width, 40);

    // A failed download leaves the avatar as it was and the frame loop goes on.
    engine::RefPtr<SmAvatar> other(SmAvatar::create(100, "", 4));
    other->setImage(server.url("/broken.png"), "");
    pumpFor(0.2);
    EXPECT_TRUE(other->getPicture()->isEmpty());
    EXPECT_EQ(gm->pendingImageCount(), 0u);
}
