// The arena's popups as the level screen and the world map reach them.
#include "screens/MetaPopups.h"

bool MetaPopups::arenaButton(GameWorld::Button, Obj*) { return false; }

void MetaPopups::showArena(Obj*) {}
void MetaPopups::hideArena() {}
void MetaPopups::showArenaStart(Obj*) {}
void MetaPopups::hideArenaStart() {}
bool MetaPopups::isArenaStartShowing() { return false; }
void MetaPopups::showArenaResult(Obj*) {}
