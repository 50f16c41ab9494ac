#pragma once

// The reward notices: a coin (gem) animation at the centre of the current screen, above
// everything, with a label counting up to "+amount" after `delay` seconds. Nothing for an
// amount below 1. They only show what the balances already hold. Main thread.
void notifyAddGold(long long amount, float delay);
void notifyAddGem(long long amount, float delay);
