#pragma once
#include "screens/TutorialLayer.h"

class PlayScreen;
class SmButton;

// The chain of the first-time tutorial's steps on the level screen: which widget each step
// lights and which step follows it. The world map starts step 1 on level 1's flag, the
// difficulty choice step 2 on its easy button; the first battle then walks the player through
// the Town Center's health (3), the Town Center (4), a building spot (5), the barracks in the
// build ring (6); the battlefield shows the wave call (10) at its first wave notice, after which
// comes the speed button (11), and the early call (12) at a later notice; the world map shows
// 13 on the squad button once level 1 is won.
namespace TutorialFlow {

// The difficulty choice shows `easy`: step 2 lights it once the popup has opened.
void difficultyShown(SmButton* easy);
// The first battle is ready on `screen`: true when its guided steps start (they end with the
// wave call's step).
bool firstBattleReady(PlayScreen* screen);
// What ends a step the battlefield starts: its own `done`, then the step that follows it.
TutorialLayer::Callback then(PlayScreen* screen, int action, TutorialLayer::Callback done);

}  // namespace TutorialFlow
