#pragma once

class PlayScreen;

// Places the hero bar along the bottom edge and the skill bar along the right edge (the left one
// when the right has no room) where none of their slots hides a building spot or the Town
// Center of the battle now loaded; the default places are kept when they are free.
namespace HudPlacement {

void placeBars(PlayScreen* screen);

}  // namespace HudPlacement
