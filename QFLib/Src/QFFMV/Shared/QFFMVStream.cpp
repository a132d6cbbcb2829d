#include "QFFMV/QFFMV.h"

// No movie can be open until movie playback exists.
int32_t tQFFMV::tStream::GetStreamCount() { return 0; }
