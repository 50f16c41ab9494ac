#pragma once

// The checks every screen makes before spending. Each returns true when the player cannot pay
// `amount`: a question then offers the shop's gold (gem) page, and the caller sends nothing.
// Main thread.
bool requireBuyGold(long long amount);
bool requireBuyGem(long long amount);
