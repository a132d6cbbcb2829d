// Placeholder of the local leaderboards until they are built: nothing is
// entered and every entry's name is empty.
#include "Screen/ScreenLeaderboard.h"

void tScreenLeaderboard::RegisterLocalScore(int32_t, int32_t, const char*, int32_t, int32_t, bool) {}

const char* tScreenLeaderboard::GetLocalScore(int32_t, int32_t, int32_t) { return ""; }
