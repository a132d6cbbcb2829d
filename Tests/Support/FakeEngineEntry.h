// The console calendar at a chosen date, for tests of what the engine stamps
// with QFSys_GetDate.
#pragma once

#include "QFSys/QFSys.h"

// From now on the console layer's clock stands still at Date (UTC), so
// QFSys_GetDate answers it.  2000-01-01 00:00:00 puts the running clock back.
void FakeEntry_SetDate(const tQFRTC& Date);
