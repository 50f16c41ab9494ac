#pragma once

// What the desktop play command does after start-up while frames run headless: it loads
// pictures and skeletons in the background and prints what arrived.
namespace showcase {
void startBackgroundLoads();
}  // namespace showcase
