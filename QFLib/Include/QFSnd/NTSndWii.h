// The console sound device: starts the sound libraries, creates the sample
// and Ogg Vorbis modules and runs them on two threads that every audio frame
// wakes.
//
//   tQFSnd_Platform* pDevice = tQFSnd_Platform::GetPlatform(pManager);  // once
//   tQFMutex* pMutex = tNTSnd_Wii::GetMutex();   // excluded from the frame processing while held
//   pMutex->Lock(tQFMutex::WAIT_INFINITE);
//   ...
//   pMutex->Unlock();
//
// Each audio frame the layer's frame callback signals "WiiAudioEvent" and
// then "WiiAudioStreamEvent".  The frame thread holds the event's mutex (the
// platform mutex) for the whole of each frame's processing and a signal that
// comes meanwhile is cleared by the reset that ends it: a late frame is
// skipped, never queued.  Both threads report each step to the layer
// (HostAudioStepWoken/HostAudioStepDone), so that the null device's frames
// keep in step with them.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/AX.h"
#include "QFSnd/QFSndPlatform.h"
#include "QFThread/QFMutex.h"
#include "XQMem/XQMem.h"
#include "QFThread/QFThread.h"

class tNTSnd_MCS;
class tNTSnd_Vorbis;

class tNTSnd_Wii : public tQFSnd_Platform {
 public:
  static constexpr uint32_t WORK_MEMORY_SIZE = 0x11700;
  static constexpr uint32_t THREAD_STACK_SIZE = 0x19000;
  static constexpr uint32_t NUM_VOICES = 96;
  static constexpr int32_t DECIBELS_SILENT = -904;
  // The sound library's work memory: the release build claims it from the
  // audio heap (heap 3), the development build from the current heap.
#if ORBIAN_RELEASE_BUILD
  static constexpr int32_t AX_MEMORY_FLAGS = XQMEM_NORMAL | XQMem_Heap(3) | XQMem_Align(32);
  static constexpr int32_t MIX_MEMORY_FLAGS = XQMEM_NORMAL | XQMem_Heap(3);
#else
  static constexpr int32_t AX_MEMORY_FLAGS = XQMEM_NORMAL | XQMem_Align(32);
  static constexpr int32_t MIX_MEMORY_FLAGS = XQMEM_NORMAL | XQMem_Align(32);
#endif
  // The layer's step numbers of the two threads.
  enum : uint32_t { STEP_FRAME = 0, STEP_STREAM = 1 };

  // Construction in the device's order: threads, Initialise, the decibel
  // table, the modules (registered with pQFSnd when it is given).
  explicit tNTSnd_Wii(tQFSndI* pQFSnd);
  // Releases the work memory (the console device is never deleted; tests
  // delete theirs after CloseDown).
  ~tNTSnd_Wii() override;

  void CloseDown() override;
  void SetGlobalVariable(char*, float) override {}
  void ReleaseExtendedData(void*) override {}
#if ORBIAN_RELEASE_BUILD
  // Passed on to the Ogg Vorbis module's Preallocate.
  void InitialisePreallocatedMemory(uint32_t Count, uint32_t Size) override;
#endif

  void Initialise();
  // The platform mutex: the mutex of "WiiAudioEvent".
  static tQFMutex* GetMutex();
  // A level 0..1 as the sound library's volume in tenths of a decibel.
  int32_t ConvertToDecibels(float fLevel) const;
  static void AudioFrameCallback();
  static void AXDropVoiceCallback(void* pData);

  static tQFEvent& FrameEvent();
  static tQFEvent& StreamEvent();

  tQFThread* m_pFrameProcessThread = nullptr;
  tQFThread* m_pStreamProcessThread = nullptr;
  void* m_AXMemory = nullptr;
  void* m_MIXMemory = nullptr;
  bool m_bInitialised = false;
  int32_t m_iDecibelsLookupTable[128] = {};
  // The surround reverb's settings: not used.
  struct tReverb {
    float m_Time, m_Damping, m_Mix;
  } m_DPL2Reverb = {};

#if ORBIAN_RELEASE_BUILD
  // One per controller: the controller speakers' state, never driven (the
  // sound system plays nothing on the controllers' speakers).
  struct tWiiRemoteSpeakerControl {
    bool m_bFirstProcess = false;
    bool m_bSpeakerActive = false;
    AXSpeakerEncodeInfo m_EncodingInfo = {};
    tQFSnd_Handle* m_pHandle = nullptr;
  };
  tWiiRemoteSpeakerControl m_SpeakerControls[4];
#endif

  static tNTSnd_MCS* m_pMCSModule;
  static tNTSnd_Vorbis* m_pOGGModule;
  static std::atomic<bool> m_bExit;
  static std::atomic<bool> m_bUpdateThreadClosed;
  static std::atomic<bool> m_bStreamThreadClosed;

 private:
  static void AudioUpdateThread(void* pData);
  static void StreamUpdateThread(void* pData);
  void ProcessAudioFrame();
  void PollStreams();
  void RunThread(tQFEvent& rEvent, std::atomic<bool>& rbClosed, uint32_t Step, void (tNTSnd_Wii::*pWork)());
};
