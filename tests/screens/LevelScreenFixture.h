#pragma once
// What the level-screen tests set up alike: the demo content loaded once per suite, a level
// screen on a running scene, and the squad with every hero and skill.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Scene.h"
#include "screens/PlayScreen.h"
#include "screens/SquadSelection.h"

namespace levelscreen {

// The demo configuration and unit catalogue at scale 1, sounds as ".ogg", no loading floor and
// no popup for a missing file. Call from SetUpTestSuite (after installing the font metrics).
inline void loadDemoContent() {
    SuperManager::setScale(1);
    GameManager::getInstance()->loadConfig("BRENNVALE");
    ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
    SmAudioManager::getInstance()->setSoundExt(".ogg");
    GameMap::setSoundLoadingFloor(0);
    engine::FileUtils::getInstance()->setPopupNotify(false);
}

// A level screen (retained: the caller releases it) on a new running scene, the current screen,
// its requests going to `sender` (nowhere when empty), after two frames.
inline PlayScreen* open(const std::string& resultsFile, std::function<void(int, Obj*)> sender = nullptr) {
    engine::Director* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    PlayScreen* screen = PlayScreen::create(resultsFile);
    screen->retain();
    screen->setSender(sender ? std::move(sender) : [](int, Obj*) {});
    scene->addChild(screen);
    GameManager::getInstance()->setScreen(screen);
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    for (int i = 0; i < 2; ++i) director->mainLoop(1.0f / 60);
    return screen;
}

// Every hero and skill owned, with three uses, and in the squad: the battle bars show them.
inline void selectWholeSquad() {
    SquadSelection& squad = SquadSelection::getInstance();
    for (auto k : {SquadSelection::HERO, SquadSelection::SKILL})
        for (Info* i : SquadSelection::candidates(k)) {
            i->setBought(true);
            i->setRemain(3);
            squad.setSelected(i, true);
        }
}

}  // namespace levelscreen
