// The ambience generator.
#include "Audio/AmbienceGenerator.h"

#include <cstring>

#include "Audio/SoundManager.h"
#include "LoadingManager/LoadingManager.h"
#include "QFDebug/QFDebug.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndData.h"
#include "QFThread/QFMutex.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "AmbienceGenerator.cpp";
constexpr const char* HIGHLIGHT_PREFIX = "AMBIENCE_HIGHLIGHTS_";
constexpr size_t HIGHLIGHT_PREFIX_LENGTH = 20;

struct tBank {
  const char* m_pBlock;
  int32_t m_BPM;
  const char* m_pLayerName;
};
constexpr tBank BANKS[tAmbienceGenerator::tAmbienceGenerator_NUMAMBIENCEBANKS] = {
    {"SOUND/AMBIENCE_KX", 60, "AMBIENCE_FX_KX#"},
    {"SOUND/AMBIENCE_LU", 60, "AMBIENCE_FX_LU#"},
    {"SOUND/AMBIENCE_RQ", 20, "AMBIENCE_FX_RQ#"},
    {"SOUND/AMBIENCE_TJ", 20, "AMBIENCE_FX_TJ#"},
    {"SOUND/AMBIENCE_WV", 30, "AMBIENCE_FX_WV#"},
    {"SOUND/AMBIENCE_QUIZ", 60, "AMBIENCE_FX_QUIZ#"},
    {"SOUND/AMBIENCE_MAIN_MENU", 10, "AMBIENCE_FX_MAINMENU#"},
};

bool IsBank(int32_t Bank) { return Bank >= 0 && Bank < tAmbienceGenerator::tAmbienceGenerator_NUMAMBIENCEBANKS; }

tQFSnd_EIDHeader* AsEID(tQFSnd_Block* pBlock) { return static_cast<tQFSnd_EIDHeader*>(pBlock); }

const char* EffectName(tQFSnd_Block* pBlock, int32_t Index) {
  tQFSnd_Effect* pEffect = pBlock ? AsEID(pBlock)->GetEffect(Index) : nullptr;
  return pEffect ? pEffect->GetName() : nullptr;
}

// True when nobody but the cache and the generator holds the record.  A
// record held elsewhere (by the loading manager until its callbacks have run,
// or by another requester) outlives the generator's reference, and the next
// request of that name would be handed the destroyed block.
bool OnlyGeneratorHolds(tLMFile* pFile) {
  if (!g_pLoadingManager) return false;
  g_pLoadingManager->LockMutex();
  const bool bOnly = pFile->GetReferenceCount() <= 2;
  g_pLoadingManager->UnlockMutex();
  return bOnly;
}

bool IsHighlight(const char* pName) {
  return pName && !std::strncmp(pName, HIGHLIGHT_PREFIX, HIGHLIGHT_PREFIX_LENGTH);
}
}  // namespace

tAmbienceGenerator::tAmbienceGenerator()
    : m_bBeganLoad(true), m_pLMAmbienceFiles(), m_iCurrentAmbience(tAmbienceGenerator_MAINMENU),
      m_pAmbienceLayer(nullptr), m_iNumEffectLayers(0), m_iBeatsOn(), m_iBeatsOff(), m_pCurrentBlock(nullptr),
      m_fCountDown(1000.0f), m_Last(0), m_iBPM(60), m_bActive(false), m_bSwitchAmbience(false) {}

void tAmbienceGenerator::TestReset() {
  for (tLMFile*& rpFile : m_pLMAmbienceFiles) {
    if (rpFile && g_pLoadingManager) rpFile->DecRef();
    rpFile = nullptr;
  }
  *this = tAmbienceGenerator();
}

const char* tAmbienceGenerator::GetBankBlockName(tAmbienceGenerator_AMBIENCE Bank) {
  return IsBank(Bank) ? BANKS[Bank].m_pBlock : nullptr;
}

int32_t tAmbienceGenerator::GetBankBPM(tAmbienceGenerator_AMBIENCE Bank) { return IsBank(Bank) ? BANKS[Bank].m_BPM : 60; }

const char* tAmbienceGenerator::GetEffectNameFromAmbienceIndex(tAmbienceGenerator_AMBIENCE Bank) {
  return IsBank(Bank) ? BANKS[Bank].m_pLayerName : "NONE";
}

tQFMutex* tAmbienceGenerator::GetMutex() {
  static tQFMutex* s_pMutex =
      new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, FILE_NAME) tQFMutex("BlockLoadingMutex");
  return s_pMutex;
}

void tAmbienceGenerator::ResetCountDownTimer(bool bInitial) {
  const int32_t BPM = m_iBPM > 0 ? m_iBPM : 60;
  m_fCountDown = bInitial ? INITIAL_COUNTDOWN : 60000.0f / static_cast<float>(BPM);
}

void tAmbienceGenerator::Activate(bool bActive) {
  m_bActive = bActive;
  ResetCountDownTimer(true);
}

void tAmbienceGenerator::SwitchAmbience(tAmbienceGenerator_AMBIENCE Bank) {
  if (Bank == m_iCurrentAmbience || !IsBank(Bank)) return;
  QFDebug_Printf("Audio: Switching Ambience to %d\n", static_cast<int32_t>(Bank));
  m_pCurrentBlock = nullptr;
  m_iNumEffectLayers = 0;
  m_iCurrentAmbience = Bank;
  m_bSwitchAmbience = true;
  m_bBeganLoad = false;
}

int32_t tAmbienceGenerator::GetNumHighlightsFromBlock() const {
  int32_t Count = 0;
  const int32_t Effects = m_pCurrentBlock ? AsEID(m_pCurrentBlock)->GetNumEffects() : 0;
  for (int32_t i = 0; i < Effects; ++i) Count += IsHighlight(EffectName(m_pCurrentBlock, i)) ? 1 : 0;
  return Count;
}

const char* tAmbienceGenerator::GetEffectFromIndex(int32_t Index) const {
  const int32_t Effects = m_pCurrentBlock ? AsEID(m_pCurrentBlock)->GetNumEffects() : 0;
  for (int32_t i = 0; i < Effects; ++i) {
    const char* pName = EffectName(m_pCurrentBlock, i);
    if (IsHighlight(pName) && Index-- == 0) return pName;
  }
  return nullptr;
}

void tAmbienceGenerator::UpdateAmbienceLayers() {
  if (!m_pAmbienceLayer || !m_pAmbienceLayer->RunFinishedCheck(false)) return;
  // The sound manager's poll gives the entity back.
  m_pAmbienceLayer->RemoveFlag(tSoundEntity::SE_NO_AUTO_RESET);
  m_pAmbienceLayer = nullptr;
  ResetCountDownTimer(false);
}

void tAmbienceGenerator::DropBankFile(int32_t Bank) {
  m_pLMAmbienceFiles[Bank]->DecRef();
  m_pLMAmbienceFiles[Bank] = nullptr;
  tXQMem::CheckIntegrity(false, 0);  // every memory type
}

void tAmbienceGenerator::UpdateReleaseAmbienceData() {
  tSoundManager* pSM = tSoundManager::Get();
  for (int32_t Bank = 0; Bank < tAmbienceGenerator_NUMAMBIENCEBANKS; ++Bank) {
    tLMFile* pFile = m_pLMAmbienceFiles[Bank];
    if (Bank == m_iCurrentAmbience || !pFile) continue;
    const tLMFileResult Result = pFile->GetLoadResult();
    if (Result == LM_RESULT_NONE) continue;  // still loading
    if (Result != LM_RESULT_LOADED) {
      // A bank that failed to load holds no block: its record goes, so that
      // the next bank can load.
      DropBankFile(Bank);
      continue;
    }
    if (Bank != tAmbienceGenerator_MAINMENU) {
      tQFSnd_Block* pBlock = static_cast<tQFSnd_Block*>(pFile->GetFileData());
      bool bInUse = false;
      const int32_t Effects = pBlock ? AsEID(pBlock)->GetNumEffects() : 0;
      for (int32_t i = 0; i < Effects && pSM; ++i) {
        const char* pName = EffectName(pBlock, i);
        if (!pSM->IsThereInstancesOf(pName)) continue;
        pSM->StopAllInstancesOf(pName, true);
        bInUse = true;
      }
      if (bInUse || !OnlyGeneratorHolds(pFile)) continue;
      // Destroying a block changes the sound interface's block list, which a
      // load on the loading thread changes too: only under the mutex, and
      // when it is busy, in a later frame.
      tQFMutex* pMutex = GetMutex();
      if (!pMutex || !pMutex->Lock(tQFMutex::WAIT_NONE)) continue;
      QFDebug_Printf("Audio: Releasing Block %s\n", pFile->GetFilename());
      delete pBlock;
      pMutex->Unlock();
    }
    // The main menu's block stays: the sound manager holds it too.
    DropBankFile(Bank);
  }
}

void tAmbienceGenerator::UpdateLoadNewAmbienceData() {
  // Old banks go first, so that one series bank at most is in memory.
  for (int32_t Bank = 0; Bank < tAmbienceGenerator_NUMAMBIENCEBANKS; ++Bank)
    if (Bank != m_iCurrentAmbience && m_pLMAmbienceFiles[Bank]) return;
  QFDebug_Printf("Audio: Attempting Load block %d\n", static_cast<int32_t>(m_iCurrentAmbience));
  m_bBeganLoad = true;
  m_iBPM = BANKS[m_iCurrentAmbience].m_BPM;
  if (m_pLMAmbienceFiles[m_iCurrentAmbience]) return;
  tSoundManager* pSM = tSoundManager::Get();
  if (pSM) m_pLMAmbienceFiles[m_iCurrentAmbience] = pSM->PerformLoadBlock(BANKS[m_iCurrentAmbience].m_pBlock);
}

void tAmbienceGenerator::Update() {
  UpdateAmbienceLayers();
  UpdateReleaseAmbienceData();
  if (m_bSwitchAmbience) {
    if (!m_bBeganLoad) UpdateLoadNewAmbienceData();
    tQFMutex* pMutex = GetMutex();
    if (m_bBeganLoad && pMutex && pMutex->Lock(tQFMutex::WAIT_NONE)) {
      tLMFile* pFile = m_pLMAmbienceFiles[m_iCurrentAmbience];
      const tLMFileResult Result = pFile ? pFile->GetLoadResult() : LM_RESULT_NONE;
      if (pFile && Result != LM_RESULT_NONE) {
        // A failed bank ends the switch without a block: no layers and no
        // highlights until the next switch.
        m_pCurrentBlock = Result == LM_RESULT_LOADED ? static_cast<tQFSnd_Block*>(pFile->GetFileData()) : nullptr;
        tSoundManager::GetMusicManager()->SetAmbienceLoading(false);
        m_bSwitchAmbience = false;
        ResetCountDownTimer(true);
      }
      pMutex->Unlock();
    }
    return;
  }
  if (!m_bActive || !m_pCurrentBlock) return;
  if (m_fCountDown > 0.0f) {
    m_fCountDown -= g_fFrameTime;
    return;
  }
  if (m_pAmbienceLayer) return;
  tSoundManager* pSM = tSoundManager::Get();
  tSoundEntity* pLayer = pSM ? pSM->PreCacheSound("AMBIENCE_FX#", false, false) : nullptr;
  if (!pLayer) return;
  pLayer->SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
  pLayer->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  m_pAmbienceLayer = pLayer;
  ++m_iNumEffectLayers;
}
