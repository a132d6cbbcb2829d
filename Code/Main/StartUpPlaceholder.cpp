// Placeholder of the intro screens until they are built: an empty list, finished at the first poll.
#include "Main/StartUp.h"

tStartUp::tStartUp(const char*) {}
tStartUp::~tStartUp() {}
void tStartUp::BeginLoadingImages(tQFBitmap*, uint32_t) {}
bool tStartUp::Poll(int32_t Percent, void* pData) { return pData ? static_cast<tStartUp*>(pData)->DoPoll(Percent) : true; }
bool tStartUp::DoPoll(int32_t) { return true; }
uint32_t tStartUp::CheckPads() { return 0; }
