// The development build's screenshot service over the host link
// (Platform/HIO2.h).  The release build has none of it.
#pragma once

#include <cstdint>

#if !ORBIAN_RELEASE_BUILD
typedef void* (*tMSScreenAllocFn)(uint32_t Size);
typedef void (*tMSScreenFreeFn)(void* pBlock);

// Once per frame end: connects when not connected yet (tried again every
// frame), else answers the host's mail while it keeps asking.  Reads and
// writes give up once more than 3 whole seconds have passed since the last
// mail.
void MSScreen_ScreenshotService(uint8_t* pXFB, tMSScreenAllocFn pAlloc, tMSScreenFreeFn pFree);
// The service as at load: for tests.
void MSScreen_ResetScreenshotService();
#endif
