// Installs the meta-game popups and hands each world-map button to the group that owns it.
#include "screens/MetaPopups.h"

#include <memory>

void MetaPopups::installForGame() { PlayPopups::install(std::make_shared<MetaPopups>()); }

bool MetaPopups::onWorldButton(GameWorld::Button button, Obj* data) {
    return shopButton(button, data) || dailyButton(button, data) || arenaButton(button, data) ||
           friendsButton(button, data) || settingsButton(button, data);
}
