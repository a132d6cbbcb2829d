// The base stream: no picture, finished, nothing to pause; the live count and
// the asynchronous deletion.
#include "QFCallBack/QFCallBack.h"
#include "QFFMV/QFFMV.h"
#include "XQMem/XQMem.h"

// Gives movie streams default behaviour, a count of the live ones and two ways to go: Close
// deletes at once, while AsyncDelete stops the stream and, if it has not finished, leaves the
// deletion to a frame-swap callback.
std::atomic<int32_t> tQFFMV::tStream::s_StreamCount{0};

tQFFMV::tStream::tStream() { ++s_StreamCount; }
tQFFMV::tStream::~tStream() { --s_StreamCount; }
void* tQFFMV::tStream::GetNextFrame() { return nullptr; }
void tQFFMV::tStream::CopyFrameToBitmap(void*, tQFBitmap*) {}
bool tQFFMV::tStream::Finished() { return true; }
void tQFFMV::tStream::Close() { QFDelete(this); }
uint32_t tQFFMV::tStream::GetTime() { return 0; }
void tQFFMV::tStream::Pause(bool) {}
void tQFFMV::tStream::Stop() {}

int32_t tQFFMV::tStream::GetStreamCount() { return s_StreamCount.load(); }

void tQFFMV::tStream::AsyncDelete() {
  Stop();
  if (Finished()) {
    QFDelete(this);
    return;
  }
  g_QFCB_FrameSwap.AddFn(AsyncDeleteCallback, this);
}

int32_t tQFFMV::tStream::AsyncDeleteCallback(void*, void* pUserData) {
  tStream* p = static_cast<tStream*>(pUserData);
  if (!p->Finished()) return 0;
  // Taken off the list before the deletion, so that no later frame swap calls back with a freed
  // stream.
  g_QFCB_FrameSwap.RemoveFn(AsyncDeleteCallback, p);
  QFDelete(p);
  return 0;
}
