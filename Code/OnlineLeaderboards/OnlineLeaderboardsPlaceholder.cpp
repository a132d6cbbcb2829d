// Placeholder of the online leaderboards until the game shell is built:
// nothing is uploaded, which is all this console ever does.
#include "OnlineLeaderboards/OnlineLeaderboards.h"

void tOnlineLeaderboards::StartUpload(const tDBSeries*, int32_t, int32_t, bool) {}
