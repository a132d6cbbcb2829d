// Stand-ins for the engine entry's system services (the calendar and the
// program's version text) until that module exists.  Linked only into tests.
#pragma once

#include "QFSys/QFSys.h"

// The date QFSys_GetDate answers from now on (2000-01-01 00:00:00, a
// Saturday, until set).
void FakeEntry_SetDate(const tQFRTC& Date);

// QFSys_GetTime answers the console layer's time base in milliseconds,
// truncated to 32 bits (a FakeClock moves it; its offset places the wrap).
