// Placeholder of the movie module until it exists: no movie ever plays.
#include "QFFMV/QFFMV.h"

void tQFFMV::Initialise() {}
int32_t tQFFMV::GetState() { return 0; }
void tQFFMV::Reset() {}
tQFFMV::tStream* tQFFMV::OpenStream(const char*, int32_t, bool, int32_t) { return nullptr; }
