#pragma once
#include "platform/engine/render/GLView.h"
#include "platform/engine/base/Types.h"

// Design units to screen units, the screen size, and the clocks. Layouts are written for a
// 1920 x 1080 design; the manager's scale factor is 1920 / frame width.
namespace entry {

float scalef(float x);
engine::Size scalef(float x, float y);
// x, y, width and height, each divided by the scale.
engine::Rect scalef(float x, float y, float w, float h);
// x times the scale, truncated.
int unscalef(float x);

// The visible size captured when the configuration was loaded.
void setScreenSize(const engine::Size& size);
engine::Size ScreenSize();
float ScreenWidth();
float ScreenHeight();

// Seconds of game clock (the sum of every frame step).
float currentTime();
// Milliseconds since the epoch as of the last step.
long long realTime();
// Seconds since the epoch, read now.
long long currentSecond();
// Sleeps the calling thread.
void sleepin(int milliseconds);

}  // namespace entry
