// The shop, chests, packs and the lucky wheel as the level screen and the world map reach them.
#include "screens/MetaPopups.h"

bool MetaPopups::shopButton(GameWorld::Button, Obj*) { return false; }

void MetaPopups::onShopListing(Obj*) {}
void MetaPopups::showWheel(Obj*) {}
