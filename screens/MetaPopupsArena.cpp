// The arena's popups as the level screen and the world map reach them.
#include "screens/LoadingLayer.h"
#include "screens/MetaPopups.h"
#include "screens/PvPPopup.h"
#include "screens/PvPResult.h"
#include "screens/PvPStart.h"

bool MetaPopups::arenaButton(GameWorld::Button button, Obj*) {
    if (button != GameWorld::ARENA) return false;
    // The world map has asked for the arena (request 42); its reply opens the popup.
    LoadingLayer::getInstance()->show(0, false, false);
    return true;
}

void MetaPopups::showArena(Obj* reply) { PvPPopup::getInstance()->show(reply); }

void MetaPopups::hideArena() {
    if (PvPPopup::getInstance()->isShowing()) PvPPopup::getInstance()->hide();
}

void MetaPopups::showArenaStart(Obj* reply) {
    // Push 43 that the matchmaking screen did not take (it was not showing): taken only while
    // the player searches, for a match that names the player.
    if (PvPStart::getInstance()->onFound(0, reply)) hideArena();
}

void MetaPopups::hideArenaStart() {
    if (PvPStart* start = PvPStart::getInstanceIfAny()) start->close();
}

bool MetaPopups::isArenaStartShowing() {
    PvPStart* start = PvPStart::getInstanceIfAny();
    return start && start->inMatchmaking();
}

void MetaPopups::showArenaResult(Obj* reply) { PvPResult::create()->show(reply); }
