// The console's movie stream: the kit's easy player driven by a decode
// thread of its own, and the auto-stream that is at the same time a bitmap.
//
// The decode thread runs one pass every 5 ms: the kit decodes and updates,
// the state machine steps (WAITING -> BUFFERING -> READY), the owner's
// pending request is carried out under the request mutex, and a kit error
// makes the stream FAIL.  The owner's thread takes the pictures.
//
// In the release build only one stream decodes at a time: a stream made
// while another lives waits (WAITING, no thread) in a queue in creation
// order and begins when the one before it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/MovieKit.h"
#include "QFFMV/QFFMV.h"

class tQFThread;
class tQFMutex;
class tQFBitmap;
class tQFAssetGroup;

class tWIIFMVStream : public tQFFMV::tStream {
 public:
  static constexpr uint32_t DECODE_STACK = 0x10000;
  static constexpr uint32_t PASS_MS = 5;
  static constexpr uint32_t MAX_ORIGINAL_NAME = 63;

  tWIIFMVStream(const char* pName, tQFFMV::tPlayMode PlayMode, bool bAudio, uint32_t StartMS);
  ~tWIIFMVStream() override;

  void* GetNextFrame() override;
  void CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap) override;
  bool Finished() override { return GetState() == tQFFMV::FINISHED; }
  void Close() override;
  uint32_t GetTime() override { return m_Time.load(); }
  void Pause(bool bPause) override;
  void Stop() override;

  const char* GetName() const { return m_Name; }
  const char* GetThreadName() const { return m_ThreadName; }
  bool HasThread() const { return m_pThread != nullptr; }
  // The file name a caller's name opens ("intro" -> "Movies/intro.usm").
  static void MakeFileName(const char* pName, char* pOut, uint32_t OutSize);

  // Release build: the streams that have begun and not been destroyed, and
  // the head of the queue of waiting ones.
  static int32_t s_Playing;
  static tWIIFMVStream* s_pPlayNext;

 protected:
  void Begin(const char* pName, tQFFMV::tPlayMode PlayMode, bool bAudio, uint32_t StartMS);
  void RequestState(tQFFMV::tState State);
  static void DecodeThread(void* pData);
  void DecodePass();
  bool Information();

  tQFFMV::tPlayMode m_PlayMode;
  bool m_bAudio;
  bool m_bFinished = false;
  char m_Name[256] = {0};
  char m_OrigName[64] = {0};
  char m_ThreadName[256] = {0};
  CriMvFileReaderInterface* m_pReader = nullptr;
  CriMvSystemTimerInterface* m_pTimer = nullptr;
  CriMvSoundInterface* m_pSound = nullptr;
  MVEasyPlayer* m_pEasyPlayer = nullptr;
  tQFThread* m_pThread = nullptr;
  // The decoding thread's pace slot (see HostOSPaceAcquire): headless, its
  // passes fall in the same frames every run.  -1: unpaced.
  int32_t m_PaceSlot = -1;
  uint32_t* m_pRGBBuffer = nullptr;
  MvFrameInfo m_FrameInfo = {};
  tQFFMV::tState m_RequestedState = tQFFMV::WAITING;
  tQFMutex* m_pRequestMutex = nullptr;
  uint32_t m_SeekTime = 0;
  std::atomic<uint32_t> m_Time{0};

  // Release build: a waiting stream's turn comes after the one before it.
  bool m_bBegun = false;
  tWIIFMVStream* m_pPlayNextInQueue = nullptr;
  uint32_t m_NextSeekTime = 0;

  friend class tQFFMVTestAccess;
};

// A looping silent stream whose pictures the module copies into its own
// bitmap after every frame; materials and controls name the bitmap.
class tAutoStream : public tWIIFMVStream {
 public:
  explicit tAutoStream(const char* pName);
  ~tAutoStream() override;
  // Copies the newest picture into the bitmap, giving the bitmap its texels
  // once the movie's size is known.
  void Poll();
  tQFBitmap* GetBitmap() const { return m_pBitmap; }
  // True once no one but the stream holds its bitmap.
  bool Unused() const;
  // Leaves the list and deletes itself once its decoder has stopped.
  void Retire();

  tAutoStream* m_pNext = nullptr;
  tAutoStream* m_pPrev = nullptr;
  static tAutoStream* m_pAutoStream;

 private:
  tQFBitmap* m_pBitmap = nullptr;
  char m_BitmapName[64] = {0};
  // The group the name was looked up from (a name with '/' is a path).
  tQFAssetGroup* m_pLookupGroup = nullptr;
  bool m_bLinked = false;
  void Unlink();
};

// The frame-swap callback: every auto-stream, newest first, takes its
// picture; one whose bitmap no one else holds any more is deleted.
int32_t QFFMV_Callback(void* pSystemData, void* pUserData);
