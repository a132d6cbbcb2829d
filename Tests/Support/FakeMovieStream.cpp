/*
 * Replaces the movie module's stream factory with one that makes scripted streams and logs each
 * request. The settings, the log, the live list and the deletion count share one static record,
 * which streams join and leave through their constructor and destructor. FakeMovie_Use must run
 * before the opening it is to shape, because OpenFake copies the settings into the stream at that
 * moment.
 */
#include "Support/FakeMovieStream.h"

#include <algorithm>

#include "QFBitmap/QFBitmap.h"
#include "XQMem/XQMem.h"

namespace {

struct tFakeMovies {
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  tQFFMV::tState m_State = tQFFMV::READY;
  uint32_t m_Length = 0;
  std::vector<std::string> m_Opened;
  std::vector<FakeMovieStream*> m_Live;
  int32_t m_Deleted = 0;
};

tFakeMovies& Movies() {
  static tFakeMovies s_Movies;
  return s_Movies;
}

tQFFMV::tStream* OpenFake(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS) {
  tFakeMovies& r = Movies();
  r.m_Opened.push_back(std::string(pName ? pName : "(null)") + "," + std::to_string(PlayMode) + "," +
                       (bAudio ? "1" : "0") + "," + std::to_string(StartMS));
  return new (XQMEM_NORMAL, __LINE__, __FILE__) FakeMovieStream(r.m_State, r.m_Width, r.m_Height, r.m_Length);
}

}  // namespace

FakeMovieStream::FakeMovieStream(tQFFMV::tState State, int32_t Width, int32_t Height, uint32_t Length) {
  m_State = State;
  m_Width = Width;
  m_Height = Height;
  m_BPP = 32;
  m_Length = Length;
  Movies().m_Live.push_back(this);
}

FakeMovieStream::~FakeMovieStream() {
  std::vector<FakeMovieStream*>& rLive = Movies().m_Live;
  rLive.erase(std::remove(rLive.begin(), rLive.end(), this), rLive.end());
  ++Movies().m_Deleted;
}

void* FakeMovieStream::GetNextFrame() {
  // The hook runs before the state is looked at, so a state it sets decides whether this very call
  // gives a picture.
  if (m_OnNextFrame) m_OnNextFrame();
  // The first call on a READY stream both starts it and hands out a picture; PAUSED, FINISHED and
  // FAIL answer null and leave m_Taken alone.
  if (m_State == tQFFMV::READY) m_State = tQFFMV::PLAYING;
  if (m_State != tQFFMV::PLAYING) return nullptr;
  ++m_Taken;
  return &m_Pixel;
}

void FakeMovieStream::CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap) {
  // No pixels move: a copy counts only for the pointer GetNextFrame gave and a bitmap that fits.
  if (pFrame == &m_Pixel && pBitmap && pBitmap->GetWidth() == m_Width && pBitmap->GetHeight() == m_Height &&
      pBitmap->GetColourDepth() == 32)
    ++m_Copied;
}

bool FakeMovieStream::Finished() { return m_State == tQFFMV::FINISHED || m_State == tQFFMV::FAIL; }

void FakeMovieStream::Pause(bool bPause) {
  m_Pauses.push_back(bPause);
  if (bPause && m_State == tQFFMV::PLAYING) m_State = tQFFMV::PAUSED;
  if (!bPause && m_State == tQFFMV::PAUSED) m_State = tQFFMV::PLAYING;
}

void FakeMovieStream::Stop() {
  // A failure outlasts Stop, and Finished answers true for either state.
  if (m_State != tQFFMV::FAIL) m_State = tQFFMV::FINISHED;
}

void FakeMovie_Use(int32_t Width, int32_t Height, tQFFMV::tState State, uint32_t Length) {
  tFakeMovies& r = Movies();
  r.m_Width = Width;
  r.m_Height = Height;
  r.m_State = State;
  r.m_Length = Length;
  // The live list is not cleared, since streams opened earlier are still in it and take themselves
  // out when destroyed, which then counts towards the new m_Deleted.
  r.m_Opened.clear();
  r.m_Deleted = 0;
  tQFFMV::SetStreamFactory(OpenFake);
}

void FakeMovie_Stop() { tQFFMV::SetStreamFactory(nullptr); }

const std::vector<std::string>& FakeMovie_Opened() { return Movies().m_Opened; }

const std::vector<FakeMovieStream*>& FakeMovie_Live() { return Movies().m_Live; }

int32_t FakeMovie_Deleted() { return Movies().m_Deleted; }
