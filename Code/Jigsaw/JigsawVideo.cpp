/*
 * Takes one jigsaw picture from database image to bitmap, either as a still found in the asset
 * pool or as a movie copied frame by frame from a stream. Start, Restart and Stop mostly set the
 * wanted state and times, and Update, called once a frame, carries them out: restart, opening,
 * playing, then paused, or stopping, then stopped. A stream closes some frames after it is told to
 * stop, so the manager at the end splits a release in two and finishes it once the stream is gone.
 */
#include <cstdio>
#include <cstring>

#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"

constinit tJigsawVideoManager g_JigsawVideoManager;

namespace {
constexpr const char* GROUP = "//Jigsaw";
constexpr int32_t MOVIE_FORMAT = 2;
// Every movie bitmap gets a name of its own.
int32_t s_BitmapCounter = 0;
}  // namespace

// --- The video -------------------------------------------------------------

bool tJigsawVideo::Initialise(int32_t ImageID, uint32_t JigsawIndex, const char* pStopTimes) {
  QFASSERT(m_State == STATE_NONE || m_State == STATE_STOPPED, "jigsaw video initialised while in use");
  // Release puts the state back to STATE_NONE and drops the old bitmap and file handle, so the
  // fields below start clean even when the image is then not found.
  Release();
  const tDBImage* pImage = tDBPackage::Get().GetImageByID(ImageID);
  QFASSERTF(pImage, "jigsaw picture %d not found", static_cast<int>(ImageID));
  if (!pImage) return false;
  m_bHasVideo = pImage->GetHasVideo();
  // A still is loaded as a file whose handle is held until Release. Its asset name is the image
  // number in decimal, so image 1234 is looked up as "1234" by UpdateStill.
  if (!m_bHasVideo) {
    if (g_pLoadingManager && pImage->GetAssetFilename())
      m_pLMFile = g_pLoadingManager->LoadFile(pImage->GetAssetFilename(), tFEMediaItemSet::GetDefaultAssetGroup(),
                                              nullptr, nullptr, nullptr);
    std::snprintf(m_AssetName, sizeof(m_AssetName), "%d", static_cast<int>(ImageID));
  }
  m_ImageID = ImageID;
  m_JigsawIndex = JigsawIndex;
  // m_CurrentStopTime is where the next stream opens and m_PlayToTime is where it pauses, both in
  // milliseconds. Zero makes the first opening start at the beginning.
  m_PlayToTime = m_CurrentStopTime = 0;
  m_State = STATE_STOPPED;
  if (m_bHasVideo) SetVideoStopTimes(pStopTimes);
  return true;
}

void tJigsawVideo::SetVideoStopTimes(const char* pText) {
  int32_t Times[JIGSAW_NUM_STOP_TIMES];
#if ORBIAN_RELEASE_BUILD
  JigsawStopTimes_Read(pText, PATH_SIZE, Times, false);
#else
  JigsawStopTimes_Read(pText, PATH_SIZE, Times, true);
#endif
  for (int32_t i = 0; i < JIGSAW_NUM_STOP_TIMES; ++i) m_StopTimes[i] = Times[i];
}

void tJigsawVideo::DropBitmap() {
  // m_bHasVideo decides who owns the bitmap: a still is shared and loses one reference, while a
  // movie's bitmap was created by MakeBitmap and is released here.
  if (!m_pBitmap) return;
  // A still picture belongs to the media items: only this reference goes.
  if (!m_bHasVideo) {
    m_pBitmap->DecRef();
    m_pBitmap = nullptr;
    return;
  }
#if ORBIAN_RELEASE_BUILD
  m_pBitmap->SafeRelease();
#else
  QFASSERT(m_pBitmap->GetReferenceCount() <= 1, "jigsaw movie bitmap still referenced");
  m_pBitmap->Release();
#endif
  m_pBitmap = nullptr;
}

void tJigsawVideo::DestroyStream() {
  if (m_pStream) m_pStream->Close();
  m_pStream = nullptr;
}

void tJigsawVideo::Release() {
  QFASSERT(!m_pStream, "jigsaw movie released while its stream is open");
  // This must come before m_bHasVideo is cleared, because DropBitmap reads that flag to choose
  // between dropping a reference and releasing.
  DropBitmap();
  // Until the next picture is prepared there is no movie.
  m_bHasVideo = false;
  m_ImageID = -1;
  DestroyStream();
  if (m_pLMFile) m_pLMFile->DecRef();
  m_pLMFile = nullptr;
  m_State = STATE_NONE;
  m_bFrameCopied = false;
  m_bStopAfterSingleFrame = false;
  m_CurrentStopTime = NO_TIME;
}

uint32_t tJigsawVideo::GetPercentCompletedStopTime() {
  const JigsawLogic* pJig =
      m_JigsawIndex == NO_JIGSAW ? nullptr
                                 : JigsawManager::GetJigsaw(static_cast<int32_t>(m_JigsawIndex),
                                                            JigsawManager::SERIES_DIRECT, false);
  if (!pJig) return 0;
  const int32_t Percent = pJig->PercentCompleted();
#if ORBIAN_RELEASE_BUILD
  // The finished jigsaw plays the movie to its end.
  if (Percent >= 100 && m_pStream) return m_pStream->GetLength();
#endif
  // With the default stop times, 45 percent gives index 2 and so 8140 ms. A jigsaw that is not
  // found has already returned 0.
  const int32_t Time = m_StopTimes[JigsawStopTimes_Index(Percent)];
  return Time > 0 ? static_cast<uint32_t>(Time) : 0u;
}

bool tJigsawVideo::IsNewStopTimeAvailable() { return IsStarted() && GetPercentCompletedStopTime() != m_PlayToTime; }

void tJigsawVideo::Start() {
  if (m_bHasVideo && m_State != STATE_NONE && m_State != STATE_STOPPING) PlayToNextStopPosition();
}

// An open stream is resumed only from a pause and only towards a later time: paused at 4170 with
// 8140 now due, it plays on. Without a stream, m_CurrentStopTime is left alone, so the movie
// reopens where it last was and plays from there to the new time.
void tJigsawVideo::PlayToNextStopPosition() {
  if (!m_bHasVideo) return;
  const uint32_t Time = GetPercentCompletedStopTime();
  tState NewState = m_State;
  if (m_pStream) {
    if (m_State != STATE_PAUSED || m_PlayToTime >= Time) return;
    m_pStream->Pause(false);
    m_CurrentStopTime = Time;
    NewState = STATE_PLAYING;
  } else {
    NewState = STATE_RESTART;
  }
  m_PlayToTime = Time;
  // Until a new frame is copied the bitmap is not handed out, and UpdatePlaying does not yet test
  // whether to pause.
  m_bFrameCopied = false;
  m_State = NewState;
}

#if ORBIAN_RELEASE_BUILD
void tJigsawVideo::PlayToEnd() {
  if (!m_bHasVideo || !m_pStream || m_State != STATE_PAUSED) return;
  const uint32_t Length = m_pStream->GetLength();
  if (m_PlayToTime >= Length) return;
  m_pStream->Pause(false);
  m_CurrentStopTime = m_PlayToTime = Length;
  m_bFrameCopied = false;
  m_State = STATE_PLAYING;
}
#endif

void tJigsawVideo::Restart() {
  if (!m_bHasVideo) return;
  const uint32_t Time = GetPercentCompletedStopTime();
  if (m_State == STATE_OPENING_STREAM) {
    // The stream being opened already aims at this time, so opening it again would gain nothing.
    if (Time == m_CurrentStopTime) return;
    if (m_pStream) m_pStream->Stop();
  } else if (m_State == STATE_NONE || m_State == STATE_FAIL) {
    return;
  } else if (IsStarted() && m_pStream) {
    m_pStream->Stop();
  }
  // With both times equal the movie opens right at its stop time and pauses there after a frame,
  // instead of playing up to it. The old stream may still be winding down; UpdateRestart waits for
  // it.
  m_CurrentStopTime = m_PlayToTime = Time;
  m_bFrameCopied = false;
  m_State = STATE_RESTART;
}

void tJigsawVideo::Stop() {
  if (!m_pStream) return;
  m_pStream->Stop();
  m_State = STATE_STOPPING;
}

// --- Frames ----------------------------------------------------------------

void tJigsawVideo::UpdateStill() {
  if (m_bFrameCopied || m_AssetName[0] == '\0') return;
  tQFAssetGroup* pGroup = tFEMediaItemSet::GetDefaultAssetGroup();
  if (!pGroup) return;
  tQFAssetGroupKeeper KeepGroup(pGroup);
  tQFBitmap* pBitmap = tQFAssetPool::Find<tQFBitmap>(m_AssetName);
  if (!pBitmap) return;
  // A bitmap without a size is not taken: its reference is given back and the search is repeated
  // on the next frame. Otherwise the reference is kept in m_pBitmap until DropBitmap.
  if (pBitmap->GetWidth() > 0 && pBitmap->GetHeight() > 0) {
    m_pBitmap = pBitmap;
    m_bFrameCopied = true;
  } else {
    pBitmap->DecRef();
  }
}

void tJigsawVideo::UpdateRestart() {
  if (m_pStream) {
    // The old stream must have finished or failed before it is closed and a new one opened, so
    // this state can last several frames.
    if (m_pStream->GetState() != tQFFMV::FINISHED && m_pStream->GetState() != tQFFMV::FAIL) return;
    DestroyStream();
  }
  QFASSERT(m_CurrentStopTime != NO_TIME, "jigsaw movie restarted without a stop time");
  if (m_CurrentStopTime == NO_TIME) m_CurrentStopTime = 0;
  std::snprintf(m_pVideoPath, sizeof(m_pVideoPath), "video/1/%d", static_cast<int>(m_ImageID));
  m_pStream = tQFFMV::OpenStream(m_pVideoPath, tQFFMV::NORMAL, false, static_cast<int32_t>(m_CurrentStopTime));
  // The opening position has been used. From here on the field holds the target, which Restart
  // compares with while the stream is opening.
  m_CurrentStopTime = m_PlayToTime;
  m_State = m_pStream ? STATE_OPENING_STREAM : STATE_FAIL;
}

void tJigsawVideo::UpdateStopping() {
  if (m_pStream && m_pStream->GetState() != tQFFMV::FINISHED && m_pStream->GetState() != tQFFMV::FAIL) return;
  DestroyStream();
  m_State = STATE_STOPPED;
  m_bStopAfterSingleFrame = false;
}

bool tJigsawVideo::MakeBitmap() {
  const int32_t Width = m_pStream->GetWidth(), Height = m_pStream->GetHeight();
  // A picture kept from before whose size is not the stream's is made anew:
  // the frames are written at the stream's size.
  if (m_pBitmap && (m_pBitmap->GetSpriteWidth() != Width || m_pBitmap->GetSpriteHeight() != Height)) DropBitmap();
  if (m_pBitmap) return true;
  tQFAssetGroupKeeper KeepGroup(tQFAssetPool::GetRoot());
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) pGroup = tQFAssetPool::CreateGroup(GROUP, false);
  if (!pGroup) return false;
  tQFAssetPool::SetGroup(pGroup);
  char Name[64];
  std::snprintf(Name, sizeof(Name), "puzzle_video_%d_%d", static_cast<int>(m_ImageID),
                static_cast<int>(s_BitmapCounter++));
  if (tQFBitmap* pOld = tQFAssetPool::Find<tQFBitmap>(Name)) {
    QFFAILF("jigsaw movie bitmap %s exists already", Name);
    // The reference that came from the search is given back before the old bitmap itself is
    // released.
    pOld->DecRef();
    pOld->Release();
  }
  m_pBitmap = tQFBitmap::CreateBitmap(Name, Width, Height, tQFBitmap::BITMAP_MOVIE, MOVIE_FORMAT, nullptr, nullptr);
  return m_pBitmap != nullptr;
}

void tJigsawVideo::UpdateOpening() {
  if (!m_pStream || m_pStream->GetState() == tQFFMV::WAITING) return;
  if (m_pStream->GetState() == tQFFMV::FAIL) {
    QFFAILF("jigsaw movie %s failed", m_pVideoPath);
    DestroyStream();
    m_State = STATE_FAIL;
    return;
  }
  // The stream's size is known only once it has left WAITING, so the bitmap is made here and not
  // when the stream is opened.
  const bool bBitmap = MakeBitmap();
  m_bFrameCopied = false;
  m_State = bBitmap ? STATE_PLAYING : STATE_FAIL;
}

void tJigsawVideo::UpdatePlaying() {
  if (!m_pStream) return;
  if (void* pFrame = m_pStream->GetNextFrame()) {
    m_pStream->CopyFrameToBitmap(pFrame, m_pBitmap);
    m_bFrameCopied = true;
  }
#if ORBIAN_RELEASE_BUILD
  else if (m_PlayToTime == m_pStream->GetLength() && m_pStream->GetState() == tQFFMV::FINISHED) {
    // Played to its end: the movie is opened again at its length.
    Restart();
    return;
  }
#endif
  // Neither stopping nor pausing is considered before a frame has reached the bitmap, so the
  // picture is there when the movie halts.
  if (!m_bFrameCopied) return;
  if (m_bStopAfterSingleFrame) {
    m_pStream->Stop();
    m_State = STATE_STOPPING;
  } else if (m_pStream->GetTime() >= m_PlayToTime) {
    m_pStream->Pause(true);
    m_State = STATE_PAUSED;
  }
}

void tJigsawVideo::Update() {
  if (!m_bHasVideo) {
    UpdateStill();
    return;
  }
  // Each test reads m_State anew, so one call can pass through several states, for instance from
  // restart to opening and on to playing when the stream is ready at once.
  if (m_State == STATE_RESTART) UpdateRestart();
  if (m_State == STATE_STOPPING) UpdateStopping();
  if (m_State == STATE_OPENING_STREAM) UpdateOpening();
  if (m_State == STATE_PLAYING) UpdatePlaying();
}

// --- The manager -------------------------------------------------------------

bool tJigsawVideoManager::InitVideoForPuzzle(uint32_t JigsawIndex, int32_t ImageID, const char* pStopTimes) {
  m_bInitialised = true;
  return m_Video.Initialise(ImageID, JigsawIndex, pStopTimes);
}

void tJigsawVideoManager::UpdateVideos() {
  if (m_ReleaseVideo) return;
  m_Video.Update();
  // The movie's first frame becomes the picture.
  if (m_Video.m_bHasVideo && m_Video.IsStopped() && !m_Video.IsBitmapReady() &&
      m_Video.GetState() == tJigsawVideo::STATE_STOPPED) {
    // The movie opens, copies one frame, stops and returns to STATE_STOPPED. The copied frame then
    // makes IsBitmapReady true, which keeps this from starting again.
    m_Video.SetStopAfterSingleFrame();
    m_Video.Start();
  }
}

void tJigsawVideoManager::Release() {
  if (m_Video.IsStopped()) {
    m_Video.Release();
    return;
  }
  m_Video.Stop();
  // The flag also holds UpdateVideos back, so from now on only UpdateReleaseVideo advances the
  // video until its stream has closed.
  m_ReleaseVideo = true;
}

void tJigsawVideoManager::UpdateReleaseVideo() {
  if (!m_ReleaseVideo) return;
  m_Video.Update();
  if (!m_Video.IsStopped()) return;
  m_Video.Release();
  m_ReleaseVideo = false;
}
