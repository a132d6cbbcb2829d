// The tutorial narration manager: sequences, tutorials, the save chunk and
// the narration queue.
#include "Audio/TutorialManager.h"

#include <strings.h>

#include <cstring>

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "QFDebug/QFDebug.h"
#include "QFSnd/QFSndHandle.h"
#include "QFXml/QFXml.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenGameOptions.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "TutorialManager.cpp";

// The sequence each tutorial plays, by tTutorial.
constexpr const char* s_SequenceNames[tTutorialManager::NUMTUTORIALS] = {
    "MAIN_MENU",      "GALLERY",           "QUEST_SERIES",     "QUEST_GLOBE",     "QUEST_EPISODE",
    "QUEST_CRYPTIC",  "QUEST_CRYPTIC_TUTORIAL", "QUEST_CRYPTIC_FOUND", "EPISODE_COMPLETE_100PERCENT",
    "EPISODE_COMPLETE", "EPISODE_INCOMPLETE", "SERIES_COMPLETE", "QUEST_IDLING",    "QUIZ_SP",
    "QUIZ_SETUP"};

bool IsTutorial(int32_t t) { return t >= 0 && t < tTutorialManager::NUMTUTORIALS; }

// Copies a name whole into a buffer of Size bytes; false (nothing copied)
// when it does not fit, so that a long name is never cut into another one.
bool CopyName(char* pDest, int32_t Size, const char* pName) {
  if (!pName) return false;
  const size_t Length = std::strlen(pName);
  if (Length + 1 > static_cast<size_t>(Size)) return false;
  std::memcpy(pDest, pName, Length + 1);
  return true;
}

tSoundManager* SoundManager() { return tSoundManager::Get(); }
}  // namespace

int8_t tTutorialManager::s_Progress[tTutorialManager::NUMTUTORIALS];

tTutorialManager::tTutorialManager()
    : m_bInitialised(false),
      m_pRootElement(nullptr),
      m_pTutorialAudioSequences(nullptr),
      m_pCurrentSequence(nullptr) {
  Initialise();
}

// The one instance lives for the whole run; at a process exit the heaps its
// records came from may already be gone, so nothing is freed here.
tTutorialManager::~tTutorialManager() {}

// ---------------------------------------------------------------------------
// Sequences
// ---------------------------------------------------------------------------
bool tTutorialManager::Initialise() {
  Release();
  m_bPaused = false;
  for (int32_t i = 0; i < NARRATION_QUEUE_SIZE; ++i) {
    m_pNarrationQueue[i] = nullptr;
    m_bNarrationInQueueSkipable[i] = false;
#if ORBIAN_RELEASE_BUILD
    m_sDelays[i] = -1;
#endif
  }
  m_bInitialised.store(false, std::memory_order_release);
  m_sStepsInCurrentSequence = -1;
  m_nTutorialAudioSequences = 0;
  m_pNarrationEntity = nullptr;
  m_pNarrationEntity_Last = nullptr;
  m_XMLDoc.Clear();
  m_pRootElement = nullptr;
  m_sCurrentLinkInSequence = -1;
  m_CurrentTutorial = INVALID;
#if ORBIAN_RELEASE_BUILD
  m_LastPauseMenuState = 0;
#endif
  std::memset(s_Progress, 0, sizeof(s_Progress));
  return true;
}

void tTutorialManager::Release() {
  m_pCurrentSequence = nullptr;
  tTutorialAudioSequence* pSequence = m_pTutorialAudioSequences;
  m_pTutorialAudioSequences = nullptr;
  while (pSequence) {
    tTutorialAudioSequence* pNextSequence = pSequence->m_pNext;
    tTutorialAudioSequence_Element* pElement = pSequence->m_pElements;
    while (pElement) {
      tTutorialAudioSequence_Element* pNextElement = pElement->m_pNext;
      QFDelete(pElement);
      pElement = pNextElement;
    }
    QFDelete(pSequence);
    pSequence = pNextSequence;
  }
}

bool tTutorialManager::LoadXML() {
  m_bInitialised.store(false, std::memory_order_release);
  Release();
  m_nTutorialAudioSequences = 0;
  if (!QFXml_Load(SEQUENCES_FILE, m_XMLDoc) || !(m_pRootElement = m_XMLDoc.RootElement())) {
    m_XMLDoc.Clear();
    m_pRootElement = nullptr;
    return false;
  }
  for (const TiXmlNode* pChild = m_pRootElement->FirstChild(); pChild; pChild = pChild->NextSibling()) {
    const TiXmlElement* pElement = pChild->ToElement();
    if (pElement && pElement->Value() && !strcasecmp(pElement->Value(), "tutorial")) ReadSequence(pElement);
    ++m_nTutorialAudioSequences;
  }
  // The lists are whole before the main thread may see them.
  m_bInitialised.store(true, std::memory_order_release);
  return true;
}

void tTutorialManager::ReadSequence(const TiXmlElement* pTutorial) {
  const TiXmlAttribute* pNameAttribute = pTutorial->FirstAttribute();
  if (!pNameAttribute) {
    QFFAIL("TUTORIAL NARRATION ERROR: A tutorial sequence has no name!");
    return;
  }
  tTutorialAudioSequence* pSequence = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tTutorialAudioSequence();
  if (!pSequence) {
    QFFAIL("TUTORIAL NARRATION ERROR: No memory for a tutorial sequence!");
    return;
  }
  pSequence->m_pElements = nullptr;
  pSequence->m_pNext = nullptr;
  pSequence->m_nLinksInSequence = 0;
  if (!CopyName(pSequence->m_Name, NAME_SIZE, pNameAttribute->Value())) {
    QFASSERTF(false, "TUTORIAL NARRATION ERROR: Sequence name %s is too long!", pNameAttribute->Value());
    QFDelete(pSequence);
    return;
  }
  for (const TiXmlNode* pChild = pTutorial->FirstChild(); pChild; pChild = pChild->NextSibling()) {
    const TiXmlElement* pSegment = pChild->ToElement();
    if (!pSegment) continue;
    // Attribute names play no part: the first is the segment's name, the
    // second the effect it plays.
    const TiXmlAttribute* pFirst = pSegment->FirstAttribute();
    const TiXmlAttribute* pSecond = pFirst ? pFirst->Next() : nullptr;
    if (!pSecond) continue;
    tTutorialAudioSequence_Element* pElement =
        new (XQMEM_NORMAL, __LINE__, FILE_NAME) tTutorialAudioSequence_Element();
    if (!pElement) {
      QFFAIL("TUTORIAL NARRATION ERROR: No memory for a narration segment!");
      break;
    }
    if (!CopyName(pElement->m_Name, NAME_SIZE, pFirst->Value()) ||
        !CopyName(pElement->m_AudioLink, AUDIO_LINK_SIZE, pSecond->Value())) {
      QFASSERTF(false, "TUTORIAL NARRATION ERROR: Segment %s of sequence %s has a name or sample too long!",
                pFirst->Value(), pSequence->m_Name);
      QFDelete(pElement);
      continue;
    }
    pElement->m_pNext = pSequence->m_pElements;
    pSequence->m_pElements = pElement;
    ++pSequence->m_nLinksInSequence;
  }
  pSequence->m_pNext = m_pTutorialAudioSequences;
  m_pTutorialAudioSequences = pSequence;
}

tTutorialManager::tTutorialAudioSequence* tTutorialManager::FindAudioSequence(const char* pName) const {
  if (!pName || !m_bInitialised.load(std::memory_order_acquire)) return nullptr;
  for (tTutorialAudioSequence* p = m_pTutorialAudioSequences; p; p = p->m_pNext)
    if (!std::strcmp(p->m_Name, pName)) return p;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Tutorials
// ---------------------------------------------------------------------------
bool tTutorialManager::PrepareTutorial(tTutorial t, bool bResetProgress) {
  if (!IsTutorial(t)) {
    QFFAIL("TUTORIAL ERROR: Failed to find tutorial sequence!");
    m_CurrentTutorial = INVALID;
    return false;
  }
  m_CurrentTutorial = t;
  if (bResetProgress) s_Progress[t] = 0;
  const tTutorialAudioSequence* pSequence = FindAudioSequence(s_SequenceNames[t]);
  if (!pSequence) {
    QFFAIL("TUTORIAL ERROR: Failed to find tutorial sequence!");
    m_CurrentTutorial = INVALID;
    return false;
  }
  // The byte comes from the saved game: a negative count starts afresh.
  const int32_t Progress = s_Progress[t] < 0 ? 0 : s_Progress[t];
  if (Progress < pSequence->m_nLinksInSequence && PrepareTutorial(s_SequenceNames[t], Progress)) return true;
  m_CurrentTutorial = INVALID;
  return false;
}

bool tTutorialManager::PrepareTutorial(const char* pName, int32_t Start) {
  if (!m_bInitialised.load(std::memory_order_acquire)) {
    QFFAIL("TUTORIAL NARRATION ERROR: Tutorial Manager not intialised yet!");
    return false;
  }
  if (m_pCurrentSequence) KillTutorial();
  tTutorialAudioSequence* pSequence = FindAudioSequence(pName);
  if (!pSequence) {
    QFASSERTF(false, "TUTORIAL NARRATION ERROR: Failed to locate tutorial named %s", pName ? pName : "(null)");
    return false;
  }
  m_pCurrentSequence = pSequence;
  m_sStepsInCurrentSequence = m_sCurrentLinkInSequence = pSequence->m_nLinksInSequence;
  if (Start < 0 || Start >= pSequence->m_nLinksInSequence) {
    QFASSERTF(false, "NARRATION ERROR: %d is an invalid index for this sequence!", Start);
    m_pCurrentSequence = nullptr;
    return false;
  }
  m_sCurrentLinkInSequence -= Start;
  if (PreCacheNextSegment()) return true;
  // A failed preparation leaves no tutorial prepared.
  m_pCurrentSequence = nullptr;
  return false;
}

bool tTutorialManager::PreCacheNextSegment() {
  if (!m_pCurrentSequence) return false;
  // The list is in reverse file order: the next segment in the file is at
  // position remaining - 1.  The walk stops at the list's end.
  const tTutorialAudioSequence_Element* pElement = nullptr;
  if (m_sCurrentLinkInSequence >= 1) {
    pElement = m_pCurrentSequence->m_pElements;
    for (int32_t i = 0; pElement && i < m_sCurrentLinkInSequence - 1; ++i) pElement = pElement->m_pNext;
  }
  if (!pElement) {
    QFASSERTF(false, "TUTORIAL NARRATION ERROR: Sequence %s appears to have no narration elements!",
              m_pCurrentSequence->m_Name);
    return false;
  }
  m_pNarrationEntity_Last = m_pNarrationEntity;
  tSoundManager* pSM = SoundManager();
  tSoundEntity* pEntity = pSM ? pSM->PreCacheSound(pElement->m_AudioLink, false, false) : nullptr;
  if (!pEntity || !pEntity->GetHandle()) {
    // An entity without the effect goes back to the pool at once.
    if (pEntity) pEntity->Reset();
    m_pNarrationEntity = nullptr;
    QFASSERTF(false, "TUTORIAL NARRATION ERROR: Sequence %s failed to locate sample %s!", m_pCurrentSequence->m_Name,
              pElement->m_AudioLink);
    return false;
  }
  pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  m_pNarrationEntity = pEntity;
  --m_sCurrentLinkInSequence;
  return true;
}

int8_t tTutorialManager::ProgressAfter(int8_t Progress) {
  // A call after the last segment still counts, but the signed byte never
  // wraps to a negative count.
  return Progress < INT8_MAX ? static_cast<int8_t>(Progress + 1) : Progress;
}

#if ORBIAN_RELEASE_BUILD
void tTutorialManager::PlayNextSegment(bool bForceUserToListen) {
#else
void tTutorialManager::PlayNextSegment() {
#endif
  if (!IsTutorial(m_CurrentTutorial)) return;
  s_Progress[m_CurrentTutorial] = ProgressAfter(s_Progress[m_CurrentTutorial]);
  if (m_sCurrentLinkInSequence < 0) {
    QFFAIL("NARRATION ERROR: No Next Segment!");
    return;
  }
  if (m_pNarrationEntity_Last) {
    if (m_pNarrationEntity_Last->GetIsPlaying())
      m_pNarrationEntity_Last->SetAutomateStop(true, FADE_MS, tQFSnd::AUTOMATION_EXP);
    m_pNarrationEntity_Last->Stop();
    // A segment that a full queue refused is this manager's own: nothing
    // else would ever give it back to the pool.
    if (!EntityIsInQueue(m_pNarrationEntity_Last)) {
      m_pNarrationEntity_Last->Reset();
      m_pNarrationEntity_Last = nullptr;
    }
  }
  if (!m_pNarrationEntity) {
    QFFAIL("TUTORIAL NARRATION ERROR: Play segment called on tutorial which has failed to locate its audio samples!");
    return;
  }
#if ORBIAN_RELEASE_BUILD
  m_pNarrationEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  if (m_pNarrationEntity->GetHandle() && !AddToNarrationQueue(m_pNarrationEntity, !bForceUserToListen, -1))
    m_pNarrationEntity->Stop();
  UpdateNarrationQueue();
#else
  InsertEntityIntoQueue(m_pNarrationEntity, true);
#endif
  if (m_sStepsInCurrentSequence >= 1 && m_sCurrentLinkInSequence > 0) {
    PreCacheNextSegment();
  } else {
    m_pNarrationEntity_Last = m_pNarrationEntity;
    m_pNarrationEntity = nullptr;
    m_sCurrentLinkInSequence = -1;
  }
}

void tTutorialManager::SkipToSegment(int32_t n) {
  if (!IsTutorial(m_CurrentTutorial) || s_Progress[m_CurrentTutorial] == n) return;
  if (n > m_sStepsInCurrentSequence) {
    QFFAIL("TUTORIAL NARRATION ERROR: This segment index is non-existant for the current tutorial!");
    return;
  }
  s_Progress[m_CurrentTutorial] = static_cast<int8_t>(n < INT8_MIN ? INT8_MIN : (n > INT8_MAX ? INT8_MAX : n));
  KillTutorial();
  PrepareTutorial(m_CurrentTutorial, false);
}

void tTutorialManager::KillTutorial() {
  tSoundEntity* const Entities[2] = {m_pNarrationEntity_Last,
                                     m_pNarrationEntity != m_pNarrationEntity_Last ? m_pNarrationEntity : nullptr};
  for (tSoundEntity* pEntity : Entities) {
    if (!pEntity) continue;
    if (pEntity->GetIsPlaying()) pEntity->SetAutomateStop(true, FADE_MS, tQFSnd::AUTOMATION_LIN);
    pEntity->Stop();
    // The queue gives back the entities it holds.
    if (!EntityIsInQueue(pEntity)) pEntity->Reset();
  }
  m_pNarrationEntity_Last = nullptr;
  m_pNarrationEntity = nullptr;
  m_pCurrentSequence = nullptr;
}

bool tTutorialManager::GetNextSegmentReady() const {
  return m_pNarrationEntity && m_pNarrationEntity->GetIsReady() && !m_pNarrationEntity->RunFinishedCheck(false);
}

bool tTutorialManager::GetCurrentSegmentFinished() const {
  return !m_pNarrationEntity_Last || !m_pNarrationEntity_Last->GetHandle() ||
         m_pNarrationEntity_Last->RunFinishedCheck(false);
}

int32_t tTutorialManager::GetProgress() const {
  return IsTutorial(m_CurrentTutorial) ? s_Progress[m_CurrentTutorial] : -1;
}

// ---------------------------------------------------------------------------
// The save chunk: s_Progress byte for byte (single bytes need no byte order)
// ---------------------------------------------------------------------------
static_assert(sizeof(tTutorialManager::s_Progress) == tTutorialManager::NUMTUTORIALS, "one byte per tutorial");

void tTutorialManager::RegisterSaveChunk() { RegisterSaveChunk(*tOrbianSaveSystem::Get()); }

void tTutorialManager::RegisterSaveChunk(tOrbianSaveSystem& rSaveSystem) {
  rSaveSystem.RegisterSaveData(tOrbianSaveSystem::SID_Tutorial, NUMTUTORIALS, SAVE_VERSION, nullptr, ResetData,
                               SaveData, LoadData, "TutorialProgress", true, nullptr);
}

void tTutorialManager::ResetData(void*) { std::memset(s_Progress, 0, sizeof(s_Progress)); }

void tTutorialManager::SaveData(void* pDest, int32_t Size, void*) {
  if (Size != NUMTUTORIALS) QFFAILL(ASSERT_DEFAULT, "Size mismatch");
  if (!pDest || Size <= 0) return;
  std::memcpy(pDest, s_Progress, static_cast<size_t>(Size < NUMTUTORIALS ? Size : NUMTUTORIALS));
}

bool tTutorialManager::LoadData(const void* pSrc, int32_t Size, void*) {
  if (Size != NUMTUTORIALS || !pSrc) {
    QFFAILL(ASSERT_DEFAULT, "Incorrect data size in tTutorialManager::LoadData()");
    return false;
  }
  // Any byte loads: a negative or too large count is handled where it is read.
  std::memcpy(s_Progress, pSrc, sizeof(s_Progress));
  return true;
}

// ---------------------------------------------------------------------------
// The narration queue
// ---------------------------------------------------------------------------
#if ORBIAN_RELEASE_BUILD
void tTutorialManager::PlayNarration(const char* pCue, bool bSkipable, int32_t Delay) {
#else
void tTutorialManager::PlayNarration(const char* pCue, bool bSkipable) {
#endif
  tSoundManager* pSM = SoundManager();
  tSoundEntity* pEntity = pSM ? pSM->PreCacheSound(pCue, false, false) : nullptr;
  if (pEntity) {
    pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
    if (!pEntity->GetHandle()) {
      QFASSERTF(false, "NARRATION ERROR: Failed to find Cue %s", pCue);
      // The entity is this call's own: back to the pool.
      pEntity->Reset();
    } else {
#if ORBIAN_RELEASE_BUILD
      if (!AddToNarrationQueue(pEntity, bSkipable, Delay)) {
        pEntity->Stop();
        pEntity->Reset();
      }
#else
      if (!AddToNarrationQueue(pEntity, bSkipable)) pEntity->Reset();
#endif
    }
  }
  UpdateNarrationQueue();
}

#if ORBIAN_RELEASE_BUILD
bool tTutorialManager::AddToNarrationQueue(tSoundEntity* pEntity, bool bSkipable, int32_t Delay) {
#else
bool tTutorialManager::AddToNarrationQueue(tSoundEntity* pEntity, bool bSkipable) {
#endif
  if (!pEntity) return false;
  for (int32_t i = 0; i < NARRATION_QUEUE_SIZE; ++i) {
    if (m_pNarrationQueue[i]) continue;
    pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
    m_pNarrationQueue[i] = pEntity;
    m_bNarrationInQueueSkipable[i] = bSkipable;
#if ORBIAN_RELEASE_BUILD
    m_sDelays[i] = Delay;
#endif
    return true;
  }
  QFFAIL("NARRATION ERROR: Failed to queue narration samples!");
  return false;
}

void tTutorialManager::InsertEntityIntoQueue(tSoundEntity* pEntity, bool bSkipable) {
  if (!pEntity) return;
  pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
#if ORBIAN_RELEASE_BUILD
  if (pEntity->GetHandle()) AddToNarrationQueue(pEntity, bSkipable, -1);
#else
  if (pEntity->GetHandle()) AddToNarrationQueue(pEntity, bSkipable);
#endif
  UpdateNarrationQueue();
}

void tTutorialManager::ForgetEntity(const tSoundEntity* pEntity) {
  if (m_pNarrationEntity == pEntity) m_pNarrationEntity = nullptr;
  if (m_pNarrationEntity_Last == pEntity) m_pNarrationEntity_Last = nullptr;
}

void tTutorialManager::RemoveEntry(int32_t Index) {
  for (int32_t i = Index; i + 1 < NARRATION_QUEUE_SIZE; ++i) {
    m_pNarrationQueue[i] = m_pNarrationQueue[i + 1];
    m_bNarrationInQueueSkipable[i] = m_bNarrationInQueueSkipable[i + 1];
#if ORBIAN_RELEASE_BUILD
    m_sDelays[i] = m_sDelays[i + 1];
#endif
  }
  m_pNarrationQueue[NARRATION_QUEUE_SIZE - 1] = nullptr;
  m_bNarrationInQueueSkipable[NARRATION_QUEUE_SIZE - 1] = false;
#if ORBIAN_RELEASE_BUILD
  m_sDelays[NARRATION_QUEUE_SIZE - 1] = -1;
#endif
}

void tTutorialManager::UpdateNarrationQueue() {
#if ORBIAN_RELEASE_BUILD
  // The queue follows the pause menu: on each change every queued handle is
  // paused or resumed.
  const int32_t PauseMenuState = tScreenGameOptions::m_PauseMenuState;
  if (PauseMenuState != m_LastPauseMenuState) {
    m_LastPauseMenuState = PauseMenuState;
    m_bPaused = PauseMenuState != 0;
    for (tSoundEntity* pEntity : m_pNarrationQueue)
      if (pEntity && pEntity->GetHandle()) pEntity->GetHandle()->Pause(m_bPaused);
  }
#endif
  for (int32_t i = 0; i + 1 < NARRATION_QUEUE_SIZE; ++i) {
    tSoundEntity* pEntity = m_pNarrationQueue[i];
    if (pEntity && pEntity->GetHandle() && !pEntity->GetFinished(true)) continue;
    if (pEntity) {
      ForgetEntity(pEntity);
      pEntity->Reset();
    }
    RemoveEntry(i);
  }
  tSoundEntity* pHead = m_pNarrationQueue[0];
  if (m_bPaused || !pHead) return;
#if ORBIAN_RELEASE_BUILD
  if (PauseMenuState != 0 || !pHead->GetIsReady() || pHead->Started()) return;
  if (m_sDelays[0] > 0) {
    // The handle starts itself after the delay; the entity counts as started.
    pHead->GetHandle()->AddAutomationPoint("START", 0.0f, static_cast<float>(m_sDelays[0]), tQFSnd::AUTOMATION_LIN);
    pHead->SetStarted();
  } else {
    pHead->Start();
  }
#else
  // The sound manager's poll starts it once it is ready.
  if (!pHead->Started() && !pHead->GetFlagSet(tSoundEntity::SE_AUTOSTART_WHEN_READY))
    pHead->SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
#endif
}

void tTutorialManager::PauseAllNarration(bool bPause) {
  m_bPaused = bPause;
  for (tSoundEntity* pEntity : m_pNarrationQueue)
    if (pEntity && pEntity->GetIsPlaying()) pEntity->GetHandle()->Pause(bPause);
}

void tTutorialManager::Terminate(bool bSkipableOnly, bool bImmediate) {
  for (int32_t i = 0; i < NARRATION_QUEUE_SIZE; ++i) {
    tSoundEntity* pEntity = m_pNarrationQueue[i];
    if (!pEntity || (bSkipableOnly && !m_bNarrationInQueueSkipable[i])) continue;
    ForgetEntity(pEntity);
    if (pEntity->GetIsPlaying()) {
      // It stays queued until its handle has finished.
      pEntity->SetAutomateStop(!bImmediate, FADE_MS, tQFSnd::AUTOMATION_EXP);
      pEntity->Stop();
    } else {
      pEntity->Reset();
      m_pNarrationQueue[i] = nullptr;
#if ORBIAN_RELEASE_BUILD
      m_sDelays[i] = -1;
#endif
    }
  }
  for (bool& rSkipable : m_bNarrationInQueueSkipable) rSkipable = false;
}

#if ORBIAN_RELEASE_BUILD
void tTutorialManager::TerminateAllNarration(bool bImmediate) { Terminate(false, bImmediate); }
#else
void tTutorialManager::TerminateAllNarration() { Terminate(false, false); }
#endif

void tTutorialManager::TerminateAnySkipableNarration() { Terminate(true, false); }

bool tTutorialManager::IsNarrationFinished() const {
  for (int32_t i = 0; i < NARRATION_QUEUE_SIZE; ++i)
    if (m_pNarrationQueue[i] && !m_bNarrationInQueueSkipable[i]) return false;
  return true;
}

bool tTutorialManager::EntityIsInQueue(const tSoundEntity* pEntity) const {
  if (!pEntity) return false;
  for (const tSoundEntity* pQueued : m_pNarrationQueue)
    if (pQueued == pEntity) return true;
  return false;
}
