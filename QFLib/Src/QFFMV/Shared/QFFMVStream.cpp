#include "QFFMV/QFFMV.h"

// The base stream: no picture, finished, nothing to pause.
tQFFMV::tStream::~tStream() = default;
void* tQFFMV::tStream::GetNextFrame() { return nullptr; }
void tQFFMV::tStream::CopyFrameToBitmap(void*, tQFBitmap*) {}
bool tQFFMV::tStream::Finished() { return true; }
void tQFFMV::tStream::Pause(bool) {}

// No movie can be open until movie playback exists.
int32_t tQFFMV::tStream::GetStreamCount() { return 0; }
