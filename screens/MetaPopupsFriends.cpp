// The friends listing, the leaderboards and the top rewards as the level screen and the world
// map reach them.
#include "screens/ConnectPopup.h"
#include "screens/FriendListing.h"
#include "screens/LoadingLayer.h"
#include "screens/MetaPopups.h"
#include "screens/TopPopup.h"
#include "screens/TopReward.h"

bool MetaPopups::friendsButton(GameWorld::Button button, Obj*) {
    switch (button) {
        case GameWorld::FACEBOOK_CONNECT: ConnectPopup::getInstance()->show(); return true;
        // The map sent the request; its reply opens the popup.
        case GameWorld::FRIENDS:
        case GameWorld::LEADERBOARDS: LoadingLayer::getInstance()->show(0, false, false); return true;
        default: return false;
    }
}

void MetaPopups::showTopReward(int claimCode, Obj* award) { TopReward::show(claimCode, award); }

void MetaPopups::showFriends(Obj* friends, int current, int goal) {
    LoadingLayer::getInstance()->hide(false);
    FriendListing* f = FriendListing::getInstance();
    f->setData(friends, FriendListing::FRIENDS);
    f->setInvited(current, goal);
    f->show();
}

void MetaPopups::onTopReply(int ec, int code, Obj* reply) { TopPopup::getInstance()->onNetworkEvent(ec, code, reply); }
