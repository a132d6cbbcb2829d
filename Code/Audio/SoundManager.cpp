// The sound manager: the singleton, loading, playing and the frame's poll.
#include "Audio/SoundManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Main/Main.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFMutex.h"
#include "QFThread/QFThread.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenGameOptions.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "SoundManager.cpp";
constexpr const char* SWOOSH_EFFECT = "UI_GENERIC_CAMERA_MOVE#";

// The mix table lives in storage that is never destroyed: the run never
// ends, and a process exit must not free its records into heaps that are
// gone by then.
alignas(tSoundMixLevels) unsigned char s_MixLevelsStorage[sizeof(tSoundMixLevels)];
}  // namespace

tSoundManager* tSoundManager::m_pSM = nullptr;
tSoundEntity tSoundManager::m_SoundEntities[tSoundManager::NUM_SOUND_ENTITIES];
tMusicManager tSoundManager::m_MusicManager;
tTutorialManager tSoundManager::m_TutorialManager;
// The reference binds to an object built in the static buffer above, so no destructor is
// registered for it at exit. TestReset can therefore only empty the table with Clear, not delete
// it.
tSoundMixLevels& tSoundManager::m_SoundMixLevels = *new (s_MixLevelsStorage) tSoundMixLevels();
msmatrix tSoundManager::m_SoundMatrix;
msmatrix tSoundManager::m_ListenerMatrices[4];

// ---------------------------------------------------------------------------
// Singleton and loading
// ---------------------------------------------------------------------------
tSoundManager::tSoundManager() { Initialise(); }

// Calling it twice is reported but harmless to the state: the existing manager comes back and no
// block is queued a second time.
tSoundManager* tSoundManager::Create() {
  if (m_pSM) {
    QFFAIL("SOUND ERROR: Sound Manager Already Initialised! You cannot create another instance!");
    return m_pSM;
  }
  m_pSM = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tSoundManager();
  if (!m_pSM) {
    QFFAIL("SOUND ERROR: No memory for the Sound Manager!");
    return nullptr;
  }
  // The loads are queued here and not in the constructor, so m_pSM is already set by the time the
  // first one is queued.
  m_pSM->PerformInitalLoadingTasks();
  return m_pSM;
}

tSoundManager* tSoundManager::Get() {
  QFASSERT(m_pSM != nullptr,
           "SOUND ERROR: Sound Manager not created yet. Use tSoundManager::Create() first to create an instance!");
  return m_pSM;
}

// The record pointers are overwritten without DecRef, so this must run only while the manager
// holds no records, as in the constructor. The sound entities and the music manager are static and
// are not touched here.
void tSoundManager::Initialise() {
  m_pAMBIENCE_BASES = m_pAMBIENCE_MAIN_MENU = m_pNARRATION_EPISODENAMES = nullptr;
  m_pNARRATION_KX = m_pNARRATION_LU = m_pNARRATION_TJ = m_pNARRATION_WV = nullptr;
  m_pNARRATION_FRONTEND = m_pNARRATION_QUIZ = m_pUI_MUSIC = m_pUI_GENERIC = nullptr;
  m_pUI_GAMES_QUIZ = m_pUI_PUZZLE_JIGSAW = m_pUI_PUZZLE_SLIDER = m_pMASCOT = nullptr;
  m_bCloseDown = false;
  m_bInitialised = false;
  m_bSwooshing = false;
  m_fCameraX_Last = m_fCameraY_Last = m_fCameraZ_Last = 0.0f;
  m_pCameraSwooshSE = nullptr;
  m_pLMFile = nullptr;
#if ORBIAN_RELEASE_BUILD
  m_bInHomeScreen = false;
  m_pInterfaceSE[0] = m_pInterfaceSE[1] = nullptr;
#endif
  m_iLastScrollTime = QFSys_GetTime();
  m_TutorialManager.Initialise();
  // Both gates start open with full countdowns. A countdown runs only while its gate is closed, so
  // the first closing lasts the whole period.
  m_bCanHighlight = true;
  m_bCanScroll = true;
  m_fCountDown_Highlight = HIGHLIGHT_GATE_MS;
  m_fCountDown_Scroll = SCROLL_GATE_MS;
  m_bRandomHighlightsActive = true;
}

void tSoundManager::PerformInitalLoadingTasks() {
  m_bCloseDown = false;
  m_bInitialised = false;
  // Poll does nothing but wait until this record and the next are both ready. Without a loading
  // manager both stay null and Poll never gets past its start-up branch.
  m_pUI_MUSIC = PerformLoadBlock("SOUND/UI_MUSIC");
  m_pAMBIENCE_BASES = PerformLoadBlock("SOUND/AMBIENCE_BASES");
#if ORBIAN_RELEASE_BUILD
  // Two blocks for the precached Ogg Vorbis streams, made once for the game.
  tQFSnd::Get()->InitialisePreallocatedMemory(STREAM_BLOCKS, STREAM_BLOCK_BYTES);
#endif
}

void tSoundManager::PerformLoadingTasks() {
  // The two files keep nothing once read: their records are dropped at once.
  if (tLMFile* pFile = PerformLoadMixXML()) pFile->DecRef();
  if (tLMFile* pFile = PerformLoadTutorialXML()) pFile->DecRef();
  m_pUI_GENERIC = PerformLoadBlock("SOUND/UI_GENERIC");
  // The quiz, card-game, globe and rewards blocks share one slot: the
  // records are only kept, never read.
  m_pUI_GAMES_QUIZ = PerformLoadBlock("SOUND/UI_GAMES_QUIZ");
  m_pUI_GAMES_QUIZ = PerformLoadBlock("SOUND/UI_GAMES_ZANTIC");
  m_pUI_GAMES_QUIZ = PerformLoadBlock("SOUND/UI_GLOBE");
  m_pUI_GAMES_QUIZ = PerformLoadBlock("SOUND/UI_REWARDS");
  m_pUI_PUZZLE_JIGSAW = PerformLoadBlock("SOUND/UI_PUZZLE_JIGSAW");
  m_pUI_PUZZLE_SLIDER = PerformLoadBlock("SOUND/UI_PUZZLE_SLIDER");
  m_pMASCOT = PerformLoadBlock("SOUND/MASCOT");
  m_pAMBIENCE_MAIN_MENU = PerformLoadBlock("SOUND/AMBIENCE_MAIN_MENU");

  // English is set before the switch so that an unsupported language, once reported, still gets a
  // valid folder.
  const char* pFolder = "SOUND/EN";
  switch (tMain::GetLanguage()) {
    case QFSYS_ENGLISH: pFolder = "SOUND/EN"; break;
    case QFSYS_GERMAN: pFolder = "SOUND/GER"; break;
    case QFSYS_FRENCH: pFolder = "SOUND/FR"; break;
    case QFSYS_SPANISH: pFolder = "SOUND/SPA"; break;
    case QFSYS_ITALIAN: pFolder = "SOUND/IT"; break;
    default: QFFAIL("SOUND LOADING: Error! Language Not Supported!"); break;
  }
  struct tNarration {
    const char* m_pBlock;
    tLMFile* tSoundManager::*m_pSlot;
  };
  // No narration block exists for the series code RQ.
  static const tNarration s_Narration[] = {
      {"NARRATION_KX", &tSoundManager::m_pNARRATION_KX},
      {"NARRATION_LU", &tSoundManager::m_pNARRATION_LU},
      {"NARRATION_TJ", &tSoundManager::m_pNARRATION_TJ},
      {"NARRATION_WV", &tSoundManager::m_pNARRATION_WV},
      {"NARRATION_QUIZ", &tSoundManager::m_pNARRATION_QUIZ},
      {"NARRATION_FRONTEND", &tSoundManager::m_pNARRATION_FRONTEND},
      {"NARRATION_EPISODENAMES", &tSoundManager::m_pNARRATION_EPISODENAMES},
  };
  // Each row's block goes into its own member through the member pointer. For German the last name
  // is "SOUND/GER/NARRATION_EPISODENAMES", 32 characters plus the terminator, well within the 64
  // of the buffer. A longer folder or block name would be cut by snprintf and then name the wrong
  // block.
  for (const tNarration& rNarration : s_Narration) {
    char Name[MAX_EFFECT_NAME];
    std::snprintf(Name, sizeof(Name), "%s/%s", pFolder, rNarration.m_pBlock);
    this->*rNarration.m_pSlot = PerformLoadBlock(Name);
  }
}

namespace {
// Shared by the three queuing methods, which differ only in name and loader. The call only queues
// the work: the record it returns may not be ready yet, so its data must not be read before
// IsReady.
tLMFile* QueueCustomLoad(const char* pName, tLMCustomLoadCB pLoader) {
  if (!g_pLoadingManager) return nullptr;
  tLMFile* pFile = g_pLoadingManager->LoadFileCustom(pName, nullptr, nullptr, pLoader, nullptr, nullptr, nullptr);
  if (pFile) pFile->SetDoNotCache();
  return pFile;
}
}  // namespace

tLMFile* tSoundManager::PerformLoadBlock(const char* pBlockName) { return QueueCustomLoad(pBlockName, LMLoadBlock); }

tLMFile* tSoundManager::PerformLoadMixXML() { return QueueCustomLoad("MixConfig.xml", LMLoadAudioXML); }

tLMFile* tSoundManager::PerformLoadTutorialXML() {
  return QueueCustomLoad("Narration_Tutorial_Sequences.xml", LMLoadTutorialXML);
}

tLMFileResult tSoundManager::LMLoadBlock(tLMCustomLoadParams& rParams) {
  // The ambience generator destroys blocks under the same mutex: both change
  // the sound interface's block list.
  tQFMutex* pMutex = tAmbienceGenerator::GetMutex();
  // The mutex pointer may be null, in which case the block is loaded without locking. Lock and
  // Unlock test the same local pointer, so they stay paired.
  if (pMutex) pMutex->Lock(tQFMutex::WAIT_INFINITE);
  tQFSnd_Block* pBlock = tQFSnd::Get()->LoadSoundBlock(rParams.m_pFilename);
  // Poll casts this pointer back to tQFSnd_Block for the music manager, so the type stored here
  // and the cast there must change together.
  rParams.m_pData = pBlock;
  // The block stays in the sound interface's list, so the load record only points at it and must
  // not free it.
  rParams.m_bReleaseData = false;
  if (pMutex) pMutex->Unlock();
  // Tested after the unlock, so a failed load releases the mutex as well.
  if (!pBlock) return LM_RESULT_ERROR;
  QFDebug_Printf("Audio: Completed load of block %s\n", rParams.m_pFilename);
  return LM_RESULT_LOADED;
}

tLMFileResult tSoundManager::LMLoadAudioXML(tLMCustomLoadParams& rParams) {
  m_SoundMixLevels.LoadMixXML();
  // The parsed levels go into the static table and the record carries no data, which is why
  // PerformLoadingTasks can drop it at once.
  rParams.m_pData = nullptr;
  rParams.m_bReleaseData = false;
  return LM_RESULT_LOADED;
}

tLMFileResult tSoundManager::LMLoadTutorialXML(tLMCustomLoadParams& rParams) {
  m_TutorialManager.LoadXML();
  rParams.m_pData = nullptr;
  rParams.m_bReleaseData = false;
  return LM_RESULT_LOADED;
}

// ---------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------
tSoundEntity* tSoundManager::PlaySound(const char* pName, bool bLoop, bool bNoAutoReset) {
  return PlaySound(pName, nullptr, bLoop, bNoAutoReset, 0.0f);
}

tSoundEntity* tSoundManager::PlaySound(const char* pName, qfvector* pPosition, bool bLoop, bool bNoAutoReset,
                                       float fPitchShiftSemiTone) {
  // Passing false keeps this call from blocking: a sound that is not ready is marked below and
  // started later by Poll.
  tSoundEntity* pEntity = PreCacheSound(pName, bLoop, false);
  if (!pEntity) return nullptr;
  // Position, pitch and ownership are set before the start, so the sound does not begin with
  // default values.
  if (pPosition) pEntity->SetPosition(pPosition);
  if (fPitchShiftSemiTone > 0.0f) pEntity->SetPitchShiftSemiTone(fPitchShiftSemiTone);
  if (bNoAutoReset) pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  if (pEntity->GetIsReady())
    pEntity->Start();
  else
    pEntity->SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
  // A returned entity does not prove that anything plays, as its handle may be null. Poll gives
  // such an entity back, unless bNoAutoReset was set: then the caller must reset it.
  return pEntity;
}

tSoundEntity* tSoundManager::PreCacheSound(const char* pName, bool bLoop, bool bWaitOnReady) {
  if (!pName || !pName[0]) {
    QFFAIL("SOUND ERROR: Effect Reference Name is invalid!");
    return nullptr;
  }
  const size_t Length = std::strlen(pName);
  // The terminator counts: 63 characters need 64 bytes and pass, 64 characters need 65 and are
  // refused.
  if (Length + 1 > static_cast<size_t>(MAX_EFFECT_NAME)) {
    QFASSERTF(false, "SOUND ERROR: Effect Reference Name too long at %d, max is %d", static_cast<int32_t>(Length + 1),
              MAX_EFFECT_NAME);
    return nullptr;
  }
  tSoundEntity* pEntity = ClaimSound(pName, bLoop);
  // The result of the wait is dropped, so a caller that needs the sound ready must still ask the
  // entity with GetIsReady.
  if (pEntity && bWaitOnReady) BlockUntilPrecacheComplete(pEntity);
  return pEntity;
}

tSoundEntity* tSoundManager::ClaimSound(const char* pName, bool bLoop) {
  for (tSoundEntity& rEntity : m_SoundEntities) {
    if (!rEntity.IsFree()) continue;
    // The mix level is read at the moment of the claim, so a sound claimed before the mix table is
    // loaded does not pick up the later value here. Claim may give a null handle, and the entity
    // is then still taken until it is reset.
    rEntity.Use(tQFSnd::Get()->Claim(pName, LookUpMixLevel(pName), bLoop ? 1u : 0u));
    return &rEntity;
  }
  QFFAIL("SOUND ERROR: Failed to claim sound entity!");
  return nullptr;
}

bool tSoundManager::BlockUntilPrecacheComplete(tSoundEntity* pEntity) {
  if (!pEntity) return false;
  const uint32_t Start = QFSys_GetTime();
  while (!pEntity->GetIsReady()) {
    // Fetched anew in each round, because the entity may lose its handle while this thread sleeps.
    tQFSnd_Handle* pHandle = pEntity->GetHandle();
    if (!pHandle) return false;
    // A handle that has ended never becomes ready, nor does a stream whose
    // file is missing: without these exits the caller's thread would wait
    // for good.
    const tQFSnd::tState State = pHandle->GetState();
    if (State == tQFSnd::FINISHED || State == tQFSnd::INTERRUPTED) return false;
    // With 10 ms of sleep per round, the 5000 ms limit allows at most about 500 rounds.
    if (QFSys_TimeDiff(Start, QFSys_GetTime()) >= PRECACHE_LIMIT_MS) {
      const char* pName = tQFSnd::Get()->GetEffectIDFromHandle(pHandle);
      QFASSERTF(false, "SOUND ERROR: %s not ready after %u ms!", pName ? pName : "(no effect)", PRECACHE_LIMIT_MS);
      return false;
    }
    tQFThread::Sleep(10);
  }
  return true;
}

float tSoundManager::LookUpMixLevel(const char* pName) { return m_SoundMixLevels.GetMixLevel(pName); }

bool tSoundManager::IsThereInstancesOf(const char* pName) {
  if (!pName) return false;
  for (tSoundEntity& rEntity : m_SoundEntities) {
    if (!rEntity.GetHandle()) continue;
    const char* pID = tQFSnd::Get()->GetEffectIDFromHandle(rEntity.GetHandle());
    // The match is exact, including case and a trailing "#". An entity that is claimed but not yet
    // started counts too.
    if (pID && !std::strcmp(pID, pName)) return true;
  }
  return false;
}

void tSoundManager::StopAllInstancesOf(const char* pName, bool bAutomateStop) {
  if (!pName) return;
  for (tSoundEntity& rEntity : m_SoundEntities) {
    if (!rEntity.GetHandle()) continue;
    const char* pID = tQFSnd::Get()->GetEffectIDFromHandle(rEntity.GetHandle());
    if (!pID || std::strcmp(pID, pName) != 0) continue;
    // The fade is set up before Stop so that it is in place when the stop is asked for.
    if (bAutomateStop) rEntity.SetAutomateStop(true, 1000.0f, tQFSnd::AUTOMATION_LIN);
    // The loop goes on, since several entities may hold the same effect. None is reset here: Poll
    // gives back the ended ones, while those marked SE_NO_AUTO_RESET stay with their callers.
    rEntity.Stop();
  }
}

void tSoundManager::PlayScrollSound(bool, bool bTimeLimited, bool bRightOrUp) {
  if (bTimeLimited && !m_bCanScroll) return;
  // A call without the time limit closes the gate as well, so it also holds back limited calls
  // that follow. The countdown is not restarted: if 300 ms were left, 300 ms remain.
  m_bCanScroll = false;
  PlaySound(bRightOrUp ? "UI_GENERIC_NEXT_HORIZ#" : "UI_GENERIC_NEXT_VERT#", false, false);
}

// ---------------------------------------------------------------------------
// Channel volumes
// ---------------------------------------------------------------------------
void tSoundManager::ApplyVolumeSteps(int32_t EffectsStep, int32_t MusicStep, int32_t NarrationStep) {
  struct tChannel {
    int32_t m_Channel;
    const char* m_pCurve;
    int32_t m_Step;
  };
  // The ambience follows the player's music setting through its own curve.
  const tChannel Channels[] = {
      {0, "SoundFX Range", EffectsStep},
      {1, "Ambience Range", MusicStep},
      {2, "Music Range", MusicStep},
      {3, "Narration Range", NarrationStep},
  };
  for (const tChannel& rChannel : Channels) {
    float Volume = tScreenGameOptions::RemapOptionValue("Audio", rChannel.m_pCurve, rChannel.m_Step);
    // The curves come from "Options.ini": a damaged value must not reach the
    // sound interface as a volume outside its range.
    if (std::isnan(Volume)) Volume = 0.0f;
    // A NaN fails both comparisons and would pass through this clamp unchanged, hence the separate
    // test before it. Otherwise 1.2 becomes 1.0 and -0.1 becomes 0.0.
    Volume = Volume < 0.0f ? 0.0f : (Volume > 1.0f ? 1.0f : Volume);
    tQFSnd::Get()->SetGlobalVolume_Automated(rChannel.m_Channel, Volume);
  }
}

bool tSoundManager::SetProfileLevels(tProfile* pProfile) {
  if (!pProfile) return false;
  ApplyVolumeSteps(pProfile->GetEffectsVolume(), pProfile->GetMusicVolume(), pProfile->GetNarrationVolume());
  return true;
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void tSoundManager::SetListenerToCamera() {
  const qfcamera* pCamera = QFCamera_GetCurrent();
  if (!pCamera) return;
  for (int32_t Listener = 0; Listener < 4; ++Listener) {
    // All four listeners get the same place. Only the camera's location is passed on, so turning
    // the camera without moving it changes nothing here.
    m_ListenerMatrices[Listener] = *QFMatrix_GetUnity();
    QFMatrix_CreateIT(&m_ListenerMatrices[Listener], pCamera->Location.X, pCamera->Location.Y, pCamera->Location.Z);
    tQFSnd::Get()->SetListener(Listener, &m_ListenerMatrices[Listener]);
  }
}

void tSoundManager::Poll() {
  // Until the two start-up blocks are ready, nothing below runs: gates do not count down, waiting
  // sounds are not started, ended ones are not given back and the sound interface is not polled
  // from here.
  if (!m_bInitialised) {
    if (m_pUI_MUSIC && m_pAMBIENCE_BASES && m_pUI_MUSIC->IsReady() && m_pAMBIENCE_BASES->IsReady()) {
      m_MusicManager.Initialise(static_cast<tQFSnd_Block*>(m_pUI_MUSIC->GetFileData()),
                                static_cast<tQFSnd_Block*>(m_pAMBIENCE_BASES->GetFileData()), this);
      m_bInitialised = true;
    }
    return;
  }
  SetListenerToCamera();

  // The global is used as the frame's length in seconds. At 1/60 the step is about 16.7 ms, so the
  // scroll gate of 750 ms reopens after about 45 frames and the highlight gate of 150 ms after
  // about 9.
  const float StepMS = 1000.0f * g_fInvFrameTime;
  if (!m_bCanScroll) {
    m_fCountDown_Scroll -= StepMS;
    if (m_fCountDown_Scroll <= 0.0f) {
      m_bCanScroll = true;
      // Refilled on opening, because PlayScrollSound closes the gate without setting the
      // countdown.
      m_fCountDown_Scroll = SCROLL_GATE_MS;
    }
  }
  if (!m_bCanHighlight) {
    m_fCountDown_Highlight -= StepMS;
    if (m_fCountDown_Highlight <= 0.0f) {
      m_bCanHighlight = true;
      // PlayAmbientHighlight relies on this refill in the same way.
      m_fCountDown_Highlight = HIGHLIGHT_GATE_MS;
    }
  }

  for (tSoundEntity& rEntity : m_SoundEntities) {
    // An entity marked SE_NO_AUTO_RESET belongs to its caller: the loop may start it but does not
    // reset it, even after it has ended.
    const bool bOwned = rEntity.GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET);
    if (rEntity.GetHandle()) {
      // The autostart flag is not cleared here, so the test of Started keeps a running sound from
      // being started again every frame.
      if (rEntity.GetIsReady() && rEntity.GetFlagSet(tSoundEntity::SE_AUTOSTART_WHEN_READY) && !rEntity.Started())
        rEntity.Start();
      if (!bOwned && rEntity.RunFinishedCheck(false)) rEntity.Reset();
    } else if (!rEntity.IsFree() && !bOwned) {
      // Taken without a handle means that the claim found no effect. Without this reset such
      // entities would use up the pool of 256.
      rEntity.Reset();
    }
  }

  UpdateCameraEffects();
  m_MusicManager.Poll(nullptr);
  m_TutorialManager.UpdateNarrationQueue();
  // Polled last, so the starts, listener places and volume changes made above are already in place
  // for this frame's update.
  tQFSnd::Get()->Poll();
}

void tSoundManager::UpdateCameraEffects() {
  if (!m_pCameraSwooshSE) {
    // Claimed once as a loop and kept running. Movement changes only its volume, so no new entity
    // is needed for each camera move.
    tSoundEntity* pSwoosh = PreCacheSound(SWOOSH_EFFECT, true, false);
    if (!pSwoosh) return;
    pSwoosh->Start();
    m_pCameraSwooshSE = pSwoosh;
  }
  if (!m_pCameraSwooshSE->GetHandle()) {
    // Its effect is not loaded (yet): give the entity back and try again
    // next frame.
    m_pCameraSwooshSE->Reset();
    m_pCameraSwooshSE = nullptr;
    return;
  }
  const qfcamera* pCamera = QFCamera_GetCurrent();
  if (!pCamera) return;
  const float dX = std::fabs(pCamera->Location.X - m_fCameraX_Last);
  const float dY = std::fabs(pCamera->Location.Y - m_fCameraY_Last);
  const float dZ = std::fabs(pCamera->Location.Z - m_fCameraZ_Last);
  tQFSnd_Handle* pHandle = m_pCameraSwooshSE->GetHandle();
  // Each axis is tested alone, not the distance: a step of 30 in X and 40 in Y is 50 long but does
  // not count, while 50 in X alone does.
  const bool bMoved = dX >= SWOOSH_MOVE || dY >= SWOOSH_MOVE || dZ >= SWOOSH_MOVE;
  // Automation is touched only when the state changes. Adding a point every frame would restart
  // the ramp during a long move.
  if (!m_bSwooshing && bMoved) {
    m_bSwooshing = true;
    // The earlier ramp is cleared first, otherwise a fade still under way would compete with the
    // new one. The rise uses 20.0 and the fall 1000.0, so the swoosh comes in fast and dies away
    // slowly.
    pHandle->ClearAutomation();
    pHandle->AddAutomationPoint("VOL", 1.0f, 20.0f, tQFSnd::AUTOMATION_LIN);
  } else if (m_bSwooshing && !bMoved) {
    m_bSwooshing = false;
    pHandle->ClearAutomation();
    pHandle->AddAutomationPoint("VOL", 0.0f, 1000.0f, tQFSnd::AUTOMATION_LIN);
  }
  // Stored every frame, moved or not, so the next comparison covers one frame's step. The stored
  // place starts at the origin, so a camera first seen 50 or more away on an axis counts as
  // moving.
  m_fCameraX_Last = pCamera->Location.X;
  m_fCameraY_Last = pCamera->Location.Y;
  m_fCameraZ_Last = pCamera->Location.Z;
}

// ---------------------------------------------------------------------------
// Test hook
// ---------------------------------------------------------------------------
void tSoundManager::TestReset() {
  for (tSoundEntity& rEntity : m_SoundEntities) rEntity.Reset();
  // The music manager was handed the data of two block records in Poll, so it is reset before
  // those records are dropped below.
  m_MusicManager.TestReset();
  if (m_pSM) {
    // A new record member must be added to this list as well, or its reference is not dropped.
    tLMFile* tSoundManager::*const Files[] = {
        &tSoundManager::m_pAMBIENCE_BASES,       &tSoundManager::m_pAMBIENCE_MAIN_MENU,
        &tSoundManager::m_pNARRATION_EPISODENAMES, &tSoundManager::m_pNARRATION_KX,
        &tSoundManager::m_pNARRATION_LU,         &tSoundManager::m_pNARRATION_TJ,
        &tSoundManager::m_pNARRATION_WV,         &tSoundManager::m_pNARRATION_FRONTEND,
        &tSoundManager::m_pNARRATION_QUIZ,       &tSoundManager::m_pUI_MUSIC,
        &tSoundManager::m_pUI_GENERIC,           &tSoundManager::m_pUI_GAMES_QUIZ,
        &tSoundManager::m_pUI_PUZZLE_JIGSAW,     &tSoundManager::m_pUI_PUZZLE_SLIDER,
        &tSoundManager::m_pMASCOT};
    for (tLMFile* tSoundManager::*pSlot : Files) {
      // Without a loading manager the record is not touched and the pointer is merely cleared.
      if (m_pSM->*pSlot && g_pLoadingManager) (m_pSM->*pSlot)->DecRef();
      m_pSM->*pSlot = nullptr;
    }
    QFDelete(m_pSM);
    // Cleared so that the next Create builds a new manager instead of returning the deleted one.
    m_pSM = nullptr;
  }
  m_SoundMixLevels.Clear();
  m_TutorialManager.Initialise();
}
