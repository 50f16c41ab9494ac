// Settings, the rating prompt, the walkthrough, promotions, research done and the encyclopedia
// as the level screen and the world map reach them.
#include "screens/MetaPopups.h"

bool MetaPopups::settingsButton(GameWorld::Button, Obj*) { return false; }

void MetaPopups::checkRate() {}
void MetaPopups::showUpgradeDone(Info*) {}
void MetaPopups::refreshFastAds() {}
void MetaPopups::showWalkthrough(int) {}
void MetaPopups::showAds(Obj*) {}
