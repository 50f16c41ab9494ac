// The friends listing, the leaderboards and the top rewards as the level screen and the world
// map reach them.
#include "screens/MetaPopups.h"

bool MetaPopups::friendsButton(GameWorld::Button, Obj*) { return false; }

void MetaPopups::showTopReward(int, Obj*) {}
void MetaPopups::showFriends(Obj*, int, int) {}
void MetaPopups::onTopReply(int, int, Obj*) {}
