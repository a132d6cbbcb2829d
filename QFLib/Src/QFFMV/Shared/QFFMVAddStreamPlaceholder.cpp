// Placeholder of the movie streams that play into bitmaps until the movie
// module exists: no stream opens.
#include "QFFMV/QFFMV.h"

tQFBitmap* tQFFMV::AddStream(const char*) { return nullptr; }
