// The console sound device: the sound libraries, the two device threads and
// the decibel table.
#include "QFSnd/NTSndWii.h"

#include <cmath>

#include "Platform/AI.h"
#include "Platform/AX.h"
#include "Platform/HostAudio.h"
#include "Platform/MIX.h"
#include "QFDebug/QFDebug.h"
#include "QFSnd/NTSndMCS.h"
#include "QFSnd/NTSndVorbis.h"
#include "NTSndStream.h"
#include "QFSys/MSSys.h"
#include "XQMem/XQMem.h"

static_assert(!ORBIAN_RELEASE_BUILD ||
              (tNTSnd_Wii::AX_MEMORY_FLAGS == static_cast<int32_t>(0x80000540u) &&
               tNTSnd_Wii::MIX_MEMORY_FLAGS == static_cast<int32_t>(0x80000040u)));

namespace {
constexpr const char* FILE_NAME = "NTSndWii.cpp";
constexpr uint32_t CLOSE_POLL_MS = 10;

tQFSnd_Platform::tFactory s_pFactory = nullptr;
tNTSnd_Wii* s_pDevice = nullptr;

// The two events.  Each device makes its own pair, never destroyed: a frame
// callback that comes late must still find them, and an event's waiting
// thread keeps its mutex from its first wait on, so a pair serves one pair
// of threads only.
std::atomic<tQFEvent*> s_pFrameEvent{nullptr};
std::atomic<tQFEvent*> s_pStreamEvent{nullptr};

void MakeEvents() {
  s_pFrameEvent.store(new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, FILE_NAME) tQFEvent("WiiAudioEvent"));
  s_pStreamEvent.store(new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, FILE_NAME) tQFEvent("WiiAudioStreamEvent"));
}
}  // namespace

tNTSnd_MCS* tNTSnd_Wii::m_pMCSModule = nullptr;
tNTSnd_Vorbis* tNTSnd_Wii::m_pOGGModule = nullptr;
std::atomic<bool> tNTSnd_Wii::m_bExit{false};
std::atomic<bool> tNTSnd_Wii::m_bUpdateThreadClosed{false};
std::atomic<bool> tNTSnd_Wii::m_bStreamThreadClosed{false};

#if ORBIAN_RELEASE_BUILD
tQFSnd_Platform* tQFSnd_Platform::m_pPlatform = nullptr;

void tQFSnd_Platform::InitialisePreallocatedMemory(uint32_t Count, uint32_t Size) {
  if (m_pPlatform && m_pPlatform != this) m_pPlatform->InitialisePreallocatedMemory(Count, Size);
}

void tNTSnd_Wii::InitialisePreallocatedMemory(uint32_t Count, uint32_t Size) {
  if (m_pOGGModule) m_pOGGModule->Preallocate(Count, Size);
}
#endif

tQFSnd_Platform* tQFSnd_Platform::GetPlatform(tQFSndI* pQFSnd) {
  tQFSnd_Platform* pPlatform = nullptr;
  if (s_pFactory) {
    pPlatform = s_pFactory(pQFSnd);
  } else {
    if (!s_pDevice) s_pDevice = new (XQMEM_NORMAL | XQMem_Align(32), __LINE__, FILE_NAME) tNTSnd_Wii(pQFSnd);
    pPlatform = s_pDevice;
  }
#if ORBIAN_RELEASE_BUILD
  m_pPlatform = pPlatform;
#endif
  return pPlatform;
}

const char* tQFSnd_Platform::GetQFFPath() { return "Vantrel/WII.QFF"; }

tQFSnd_Platform::tFactory tQFSnd_Platform::SetFactory(tFactory pFactory) {
  tFactory pOld = s_pFactory;
  s_pFactory = pFactory;
  return pOld;
}

tQFEvent& tNTSnd_Wii::FrameEvent() {
  if (!s_pFrameEvent.load()) MakeEvents();
  return *s_pFrameEvent.load();
}

tQFEvent& tNTSnd_Wii::StreamEvent() {
  if (!s_pStreamEvent.load()) MakeEvents();
  return *s_pStreamEvent.load();
}

tQFMutex* tNTSnd_Wii::GetMutex() { return &FrameEvent().GetMutex(); }

tNTSnd_Wii::tNTSnd_Wii(tQFSndI* pQFSnd) {
  MakeEvents();
  m_bExit = false;
  m_bUpdateThreadClosed = false;
  m_bStreamThreadClosed = false;
  m_pFrameProcessThread = tQFThread::Create(AudioUpdateThread, this, THREAD_STACK_SIZE, nullptr);
  QFASSERT(m_pFrameProcessThread != nullptr, "Failed to create the audio frame thread");
  if (m_pFrameProcessThread) {
    m_pFrameProcessThread->SetPriority(tQFThread::PRIORITY_HIGHEST);
    MSSys_ProtectStack(m_pFrameProcessThread->GetID(), MSSYS_PROTECT_AUDIO_FRAME, "Audio Frame");
    QFDebug_Printf("AUDIO: Created Frame Processing Thread OK!\n");
  } else {
    m_bUpdateThreadClosed = true;  // nothing to wait for at CloseDown
  }
  m_pStreamProcessThread = tQFThread::Create(StreamUpdateThread, this, THREAD_STACK_SIZE, nullptr);
  if (m_pStreamProcessThread) {
    m_pStreamProcessThread->SetPriority(tQFThread::PRIORITY_HIGHEST);
    MSSys_ProtectStack(m_pStreamProcessThread->GetID(), MSSYS_PROTECT_AUDIO_STREAM, "Audio Stream");
    QFDebug_Printf("AUDIO: Created Stream Loading Thread OK!\n");
  } else {
    m_bStreamThreadClosed = true;
  }
  QFDebug_Printf("AUDIO: Initialising Audio System...\n");
  Initialise();
  // The callback Initialise registered may already wake both threads, which
  // read what follows while holding their events' mutexes: it is written
  // under them (the stream mutex first, as the stream thread takes the frame
  // mutex inside its own).
  NTSnd::tHold HoldStream(StreamEvent().GetMutex());
  NTSnd::tHold HoldFrame(FrameEvent().GetMutex());
  m_bInitialised = false;
  m_iDecibelsLookupTable[0] = DECIBELS_SILENT;
  for (int32_t i = 1; i < 128; ++i)
    m_iDecibelsLookupTable[i] = static_cast<int32_t>(160.0 * std::log(static_cast<double>(i) / 127.0));
  m_pMCSModule = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tNTSnd_MCS(this);
  if (pQFSnd) pQFSnd->RegisterModule(m_pMCSModule);
  m_pOGGModule = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tNTSnd_Vorbis(this);
  if (pQFSnd) pQFSnd->RegisterModule(m_pOGGModule);
}

tNTSnd_Wii::~tNTSnd_Wii() {
  if (m_AXMemory) tXQMem::Release(m_AXMemory);
  if (m_MIXMemory) tXQMem::Release(m_MIXMemory);
}

void tNTSnd_Wii::Initialise() {
  AIInit(nullptr);
  m_AXMemory = tXQMem::Claim(WORK_MEMORY_SIZE, AX_MEMORY_FLAGS, __LINE__, FILE_NAME);
  QFASSERT(m_AXMemory != nullptr, "Failed to claim the AX work memory");
  m_MIXMemory = tXQMem::Claim(WORK_MEMORY_SIZE, MIX_MEMORY_FLAGS, __LINE__, FILE_NAME);
  QFASSERT(m_MIXMemory != nullptr, "Failed to claim the MIX work memory");
  AXInitSpecifyMem(NUM_VOICES, m_AXMemory);
  MIXInitSpecifyMem(m_MIXMemory);
  AXSetMode(AX_MODE_DPL2);
  MIXSetSoundMode(MIX_SOUND_MODE_SURROUND);
  AXARTSet3DDopplerScale(20.0f);
  AXARTSet3DDistanceScale(10.0f);
  AXRegisterCallback(AudioFrameCallback);
}

int32_t tNTSnd_Wii::ConvertToDecibels(float fLevel) const {
  const float Scaled = fLevel * 127.0f;
  if (!(Scaled >= 0.0f)) return DECIBELS_SILENT;  // below 0, and NaN
  if (Scaled > 127.0f) return 0;
  return m_iDecibelsLookupTable[static_cast<int32_t>(Scaled)];
}

void tNTSnd_Wii::AudioFrameCallback() {
  // Each woken step is reported before its thread can end it.
  if (!m_bUpdateThreadClosed.load() && !m_bExit.load()) HostAudioStepWoken(STEP_FRAME);
  FrameEvent().Signal();
  if (!m_bStreamThreadClosed.load() && !m_bExit.load()) HostAudioStepWoken(STEP_STREAM);
  StreamEvent().Signal();
}

void tNTSnd_Wii::ProcessAudioFrame() {
  AXARTServiceSounds();
  MIXUpdateSettings();
  if (m_pMCSModule) m_pMCSModule->ProcessAudioFrame();
  if (m_pOGGModule) m_pOGGModule->ProcessAudioFrame();
}

void tNTSnd_Wii::PollStreams() {
  if (m_pMCSModule) m_pMCSModule->PollStreams();
  if (m_pOGGModule) m_pOGGModule->PollStreams();
}

// Both device threads: wait for the frame's signal, do the step, reset the
// event (a signal that came meanwhile is dropped with it), report the step.
void tNTSnd_Wii::RunThread(tQFEvent& rEvent, std::atomic<bool>& rbClosed, uint32_t Step, void (tNTSnd_Wii::*pWork)()) {
  rbClosed = false;
  bool bWaited = false;
  while (!m_bExit.load()) {
    rEvent.WaitOnSignal();
    bWaited = true;
    if (m_bExit.load()) break;
    (this->*pWork)();
    rEvent.Reset();
    HostAudioStepDone(Step);
  }
  // A thread that never waited holds no mutex to give back.
  if (bWaited) rEvent.GetMutex().Unlock();
  HostAudioStepDone(Step);
  rbClosed = true;
}

void tNTSnd_Wii::AudioUpdateThread(void* pData) {
  static_cast<tNTSnd_Wii*>(pData)->RunThread(FrameEvent(), m_bUpdateThreadClosed, STEP_FRAME,
                                             &tNTSnd_Wii::ProcessAudioFrame);
}

void tNTSnd_Wii::StreamUpdateThread(void* pData) {
  static_cast<tNTSnd_Wii*>(pData)->RunThread(StreamEvent(), m_bStreamThreadClosed, STEP_STREAM,
                                             &tNTSnd_Wii::PollStreams);
}

void tNTSnd_Wii::CloseDown() {
  m_bExit = true;
  // Each thread notices the flag only when it wakes: with no frames coming
  // (the output closed, or a device that stopped calling back) it would
  // sleep for ever, so both are woken here.
  FrameEvent().Signal();
  StreamEvent().Signal();
  while (!m_bUpdateThreadClosed.load() || !m_bStreamThreadClosed.load()) tQFThread::Sleep(CLOSE_POLL_MS);
  if (m_pStreamProcessThread) {
    m_pStreamProcessThread->Release();
    m_pStreamProcessThread = nullptr;
    MSSys_UnprotectStack(MSSYS_PROTECT_AUDIO_STREAM);
  }
  if (m_pFrameProcessThread) {
    m_pFrameProcessThread->Release();
    m_pFrameProcessThread = nullptr;
    MSSys_UnprotectStack(MSSYS_PROTECT_AUDIO_FRAME);
  }
  QFDelete(m_pMCSModule);
  m_pMCSModule = nullptr;
  QFDelete(m_pOGGModule);
  m_pOGGModule = nullptr;
}

void tNTSnd_Wii::AXDropVoiceCallback(void* pData) {
#if ORBIAN_RELEASE_BUILD
  // Nothing: an Ogg Vorbis voice whose sound-library voice was taken ends
  // itself on its next frame.
  (void)pData;
#else
  if (pData && m_pOGGModule && m_pOGGModule->DropVoice(static_cast<AXVPB*>(pData))) return;
  QFFAIL("A dropped sound voice was not handled");
#endif
}
