// The sound manager's highlight sounds (audio tags of controls and the
// ambience's random highlights) and the release build's interface sounds
// and Home-menu volumes.
#include <cstring>

#include "Audio/SoundManager.h"
#include "MenuLib/MLBaseControl.h"
#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndHandle.h"
#include "SaveGame/OrbianSaveSystem.h"

namespace {

enum class tTag { NONE, FOUND, REFUSED };

// The audio tag of a sub text: "{#", the effect name, "}".  The tag starts
// at the first "{" followed by "#" and ends at the first "}" after it.  The
// name is measured before it is copied: sub texts come from description
// files.
tTag FindAudioTag(const char* pSubText, char (&rName)[tSoundManager::MAX_EFFECT_NAME]) {
  if (!pSubText) return tTag::NONE;
  const char* pOpen = pSubText;
  while ((pOpen = std::strchr(pOpen, '{')) && pOpen[1] != '#') ++pOpen;
  if (!pOpen) return tTag::NONE;
  const char* pStart = pOpen + 2;
  const char* pClose = std::strchr(pStart, '}');
  if (!pClose) return tTag::NONE;
  const size_t Length = static_cast<size_t>(pClose - pStart);
  if (Length >= static_cast<size_t>(tSoundManager::MAX_EFFECT_NAME)) {
    QFFAIL("SOUND ERROR: Audio tag in tool tip text is too long!");
    return tTag::REFUSED;
  }
  std::memcpy(rName, pStart, Length);
  rName[Length] = '\0';
  return tTag::FOUND;
}

// The ambience's highlight for a seed, or null when none may play: quiz
// ambience or title music on, no current block or a block without highlights.
const char* AmbienceHighlight(uint32_t Seed) {
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  if (pMusic->GetIsQuizAmbience() || pMusic->GetIsTitleMusic()) return nullptr;
  tAmbienceGenerator* pGenerator = tMusicManager::GetAmbienceGenerator();
  if (!pGenerator->GetCurrentBlock()) return nullptr;
  const int32_t Count = pGenerator->GetNumHighlightsFromBlock();
  if (Count <= 0) return nullptr;
  return pGenerator->GetEffectFromIndex(static_cast<int32_t>(Seed % static_cast<uint32_t>(Count)));
}

}  // namespace

uint32_t tSoundManager::GetHighlightSeed(tMLBaseControl* pCtrl) {
  if (!pCtrl) return 0;
  const tMLBaseControl* pRow = pCtrl->FindDataStoreRow();
  const int32_t Param = pRow ? pRow->GetSelectFnParam() : pCtrl->GetSelectFnParam();
  if (Param != 0) return static_cast<uint32_t>(Param);
  // A value fixed for the control: its offset in the arenas, the same on
  // every run (an address would differ between runs and hosts).
  const uintptr_t Address = reinterpret_cast<uintptr_t>(pCtrl);
  const uintptr_t Base = HostOSGetArenaBase();
  const uint32_t Identity = static_cast<uint32_t>(Address >= Base ? Address - Base : Address);
  return Identity >> 4;
}

void tSoundManager::TriggerAmbienceHighlight(uint32_t iSoundIndex) {
  const char* pName = AmbienceHighlight(iSoundIndex);
  if (pName && m_pSM) m_pSM->PlaySound(pName, false, false);
}

void tSoundManager::PlayAmbientHighlight(tMLBaseControl* pCtrl) {
  const char* pSubText = pCtrl ? pCtrl->GetSubText() : nullptr;
#if ORBIAN_RELEASE_BUILD
  // Only a control with a sub text waits for the gate.
  const bool bGated = pSubText && pSubText[0];
#else
  const bool bGated = true;
#endif
  if (bGated) {
    if (!m_bCanHighlight) return;
    m_bCanHighlight = false;
  }
  if (!pCtrl) return;
  char Name[MAX_EFFECT_NAME];
  switch (FindAudioTag(pSubText, Name)) {
    case tTag::FOUND: PlaySound(Name, false, false); return;
    case tTag::REFUSED: return;
    case tTag::NONE: break;
  }
  if (!m_bRandomHighlightsActive) return;
#if ORBIAN_RELEASE_BUILD
  Play_UI("UI_GENERIC_PLACEBET_MEDL_1", false);
#else
  TriggerAmbienceHighlight(GetHighlightSeed(pCtrl));
#endif
}

#if ORBIAN_RELEASE_BUILD
tSoundEntity* tSoundManager::PlayOnFreeEntity(const char* pName) {
  if (!pName || !pName[0] || std::strlen(pName) >= static_cast<size_t>(MAX_EFFECT_NAME)) return nullptr;
  for (tSoundEntity& rEntity : m_SoundEntities) {
    if (!rEntity.IsFree()) continue;
    rEntity.Use(tQFSnd::Get()->Claim(pName, LookUpMixLevel(pName), 0));
    if (rEntity.GetIsReady())
      rEntity.Start();
    else
      rEntity.SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
    return &rEntity;
  }
  QFFAIL("SOUND ERROR: Failed to claim sound entity!");
  return nullptr;
}

void tSoundManager::Play_UI(const char* pCueName, bool bSlot) {
  tSoundEntity*& rpSlot = m_pInterfaceSE[bSlot ? 1 : 0];
  if (rpSlot) {
    rpSlot->Stop();
    rpSlot->Reset();
    rpSlot = nullptr;
  }
  tSoundEntity* pEntity = PlayOnFreeEntity(pCueName);
  if (!pEntity) return;
  pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  rpSlot = pEntity;
}

void tSoundManager::PlayRandomAmbienceClick(tMLBaseControl* pCtrl) {
  if (!pCtrl) return;
  // Nobody keeps the click: the poll gives its entity back when it ends.
  if (const char* pName = AmbienceHighlight(GetHighlightSeed(pCtrl))) PlayOnFreeEntity(pName);
}

bool tSoundManager::AskToHighlightExternally() {
  if (!m_bCanHighlight) return false;
  m_bCanHighlight = false;
  m_fCountDown_Highlight = HIGHLIGHT_GATE_MS;
  return true;
}

void tSoundManager::SetIsInHomeScreen(bool bInHome) {
  m_bInHomeScreen = bInHome;
  if (bInHome) {
    for (int32_t Channel = 0; Channel < 4; ++Channel) tQFSnd::Get()->SetGlobalVolume_Automated(Channel, 0.0f);
    return;
  }
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  tProfile* pProfile = pSave ? pSave->GetActiveProfile() : nullptr;
  if (pProfile)
    SetProfileLevels(pProfile);
  else
    ApplyVolumeSteps(8, 4, 9);
}
#endif
