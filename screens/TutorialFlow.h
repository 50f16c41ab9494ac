#pragma once
#include "screens/TutorialLayer.h"

class PlayScreen;
class SmButton;
namespace engine {
class Node;
}

// The chain of the first-time tutorial's steps on the level screen: which widget each step
// lights and which step follows it. The world map starts step 1 on level 1's flag, the
// difficulty choice step 2 on its easy button; the first battle then walks the player through
// the Town Center's health (3), the Town Center (4), a building spot (5), the barracks in the
// build ring (6), the built barracks (7), its ring's rally button (8) and a new rally point on
// the road (9); the battlefield shows the wave call (10) at its first wave notice (held until
// the rally point is set when it comes sooner), after which comes the speed button (11), and
// the early call (12) at a later notice; the world map shows 13 on the squad button once level
// 1 is won.
namespace TutorialFlow {

// The difficulty choice shows `easy`: step 2 lights it once the popup has opened.
void difficultyShown(SmButton* easy);
// The first battle is ready on `screen`: true when its guided steps start (they end with the
// wave call's step).
bool firstBattleReady(PlayScreen* screen);
// The battlefield asks for `action` on `node`: true when it waits for the steps showing (the
// wave call during the first building steps), to start when they end.
bool holdWaveCall(int action, engine::Node* node);
// What ends a step the battlefield starts: its own `done`, then the step that follows it.
TutorialLayer::Callback then(PlayScreen* screen, int action, TutorialLayer::Callback done);

}  // namespace TutorialFlow
