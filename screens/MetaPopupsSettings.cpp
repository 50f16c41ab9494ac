// Settings, the rating prompt, the walkthrough, promotions, the research speed-up and the
// encyclopedia as the level screen and the world map reach them.
#include "screens/AdsPopup.h"
#include "screens/EncyPopup.h"
#include "screens/FastAds.h"
#include "screens/MetaPopups.h"
#include "screens/RatePopup.h"
#include "screens/SettingPopup.h"
#include "screens/TutorialLayer.h"
#include "screens/UpgradeDone.h"
#include "screens/VideoPopup.h"

bool MetaPopups::settingsButton(GameWorld::Button button, Obj*) {
    switch (button) {
        case GameWorld::SETTINGS: SettingPopup::showSetting(); return true;
        case GameWorld::ENCYCLOPEDIA: EncyPopup::getInstance()->show(); return true;
        default: return false;
    }
}

void MetaPopups::checkRate() { RatePopup::getInstance()->checkToShow(); }
void MetaPopups::showUpgradeDone(Info* unit) { UpgradeDone::getInstance()->show(unit); }

void MetaPopups::checkResearch() {
    // Not under a tutorial step: its dim would cover the popup's button.
    if (!TutorialLayer::getInstance()->isShowing()) UpgradeDone::check();
}

void MetaPopups::refreshFastAds() {
    if (GameWorld* world = GameWorld::getInstance(); world && world->getAds()) world->getAds()->refresh();
}

void MetaPopups::showWalkthrough(int number) { VideoPopup::getInstance()->show(number); }
void MetaPopups::showAds(Obj* popup) { AdsPopup::show(popup); }
