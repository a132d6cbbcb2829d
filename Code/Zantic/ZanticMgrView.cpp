// What the card-game table shows of the rules: the slots of the cards on
// view, the compared values' digits, the hints and the series' card pictures.
#include <cstdio>
#include <cstdlib>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "Screen/ZanticCardScreen.h"
#include "Session/GameSession.h"
#include "Zantic/ZanticMgr.h"

// --- The table ---

int32_t tZanticMgr::GetNumCardsOnView() const {
  if (!m_Decks) return 0;
  return 2 * m_nNumDecks - (TablePile() == 0 ? 1 : 0);
}

bool tZanticMgr::GetPlacement(int32_t nCardIdx, tDeckType* peDeckType, tCardType* peCardType,
                              bool* pbResolveStack) const {
  if (pbResolveStack) *pbResolveStack = false;
  if (!m_Decks || nCardIdx < 0) return false;
  // The caller shows only its top card: the slots after it move up by one.
  int32_t Slot = nCardIdx;
  if (Slot > 2 * m_ePlayerInControl) ++Slot;
  if (Slot == 2 * m_nNumDecks) {
    if (pbResolveStack) *pbResolveStack = true;
    return TablePile() > 0;
  }
  if (Slot > 2 * m_nNumDecks) return false;
  if (peDeckType) *peDeckType = GetDeckType(Slot / 2);
  if (peCardType) *peCardType = static_cast<tCardType>(Slot % 2);
  return true;
}

int32_t tZanticMgr::GetSlotDeck(int32_t nCardIdx, tCardType* peCardType) const {
  tDeckType eDeckType;
  bool bResolveStack = false;
  if (!GetPlacement(nCardIdx, &eDeckType, peCardType, &bResolveStack) || bResolveStack) return NONE;
  return GetDeckNum(eDeckType);
}

bool tZanticMgr::IsUsersCard(int32_t nUser, int32_t nCardIdx) const {
  const tZanticPack* pPack = GetPack(GetSlotDeck(nCardIdx, nullptr));
  if (!pPack || pPack->m_bIsAI || !pPack->m_pTeam) return false;
  const int32_t Port = tMenuLib::GetCurrentUser(nUser);
  if (Port < 0) return false;
  for (int32_t n = 0; n < pPack->m_pTeam->GetCount(); ++n) {
    const tGameSessionTeam::tParticipant* pMember = pPack->m_pTeam->GetMember(n);
    if (pMember && pMember->m_QFInputUser == Port) return true;
  }
  return false;
}

void tZanticMgr::UpdateCompareDigits(int32_t nCompareCard, int32_t nStatVal) {
  if (m_CardCompare.m_nNumPasses >= tCardCompare::MAX_PASSES) return;
  tCardComparePass& rPass = m_CardCompare.m_ComparePass[m_CardCompare.m_nNumPasses];
  char* pUnits;
  char* pTens;
  char* pHundreds;
  if (nCompareCard == 1) {
    pUnits = rPass.m_szCard1Digit1;
    pTens = rPass.m_szCard1Digit2;
    pHundreds = rPass.m_szCard1Digit3;
  } else if (nCompareCard == 2) {
    pUnits = rPass.m_szCard2Digit1;
    pTens = rPass.m_szCard2Digit2;
    pHundreds = rPass.m_szCard2Digit3;
  } else {
    return;
  }
  // The magnitude in 64 bits, so even the most negative value has one.
  const int64_t Magnitude = std::llabs(static_cast<int64_t>(nStatVal));
  int32_t Hundreds = 9, Tens = 9, Units = 9;  // three digits cannot show 1,000 or more
  if (Magnitude < 1000) {
    const int32_t Value = static_cast<int32_t>(Magnitude);
    Hundreds = Value / 100;
    Tens = (Value - 100 * Hundreds) / 10;
    Units = Value - 10 * Tens - 100 * Hundreds;
  }
  std::snprintf(pUnits, tCardComparePass::DIGIT_SIZE, "%s%d}", DIGIT_PREFIX, Units);
  std::snprintf(pTens, tCardComparePass::DIGIT_SIZE, "%s%d}", DIGIT_PREFIX, Tens);
  std::snprintf(pHundreds, tCardComparePass::DIGIT_SIZE, "%s%d}", DIGIT_PREFIX, Hundreds);
}

// --- Hints ---

void tZanticMgr::DisplaySelectStatAttackerHint() {
  tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_SELECTING_ATTACKER);
  m_eHintTextState = HINT_TEXT_SELECTING_ATTACKER;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
}

void tZanticMgr::DisplayCallerHint() {
  const tZanticPack* pCaller = GetPack(m_ePlayerInControl);
  if (!pCaller || pCaller->m_bIsAI) return;
  tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_CHOOSE_STAT);
  tZanticCardScreen::AddPlayerHintIcon(m_ePlayerInControl);
  m_eHintTextState = HINT_TEXT_CALLER;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
  m_bShownCallerHint = true;
}

void tZanticMgr::DisplayPlayerHint() {
  bool bHuman = false;
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    if (Deck != m_ePlayerInControl && !m_Decks[Deck].m_bIsAI && !m_Decks[Deck].m_bIsEliminated) bHuman = true;
  if (!bHuman) return;
  tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_CHOOSE_CARD);
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck)
    if (Deck != m_ePlayerInControl && !m_Decks[Deck].m_bIsEliminated) tZanticCardScreen::AddPlayerHintIcon(Deck);
  m_eHintTextState = HINT_TEXT_PLAYER;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
  m_bShownPlayerHint = true;
}

void tZanticMgr::DisplayUnseenHint() {
  if (!m_bShownCallerHint) {
    DisplayCallerHint();
  } else if (!m_bShownPlayerHint) {
    DisplayPlayerHint();
  }
}

void tZanticMgr::RemoveHintText() {
  if (m_eHintTextState == HINT_TEXT_NONE) return;
  tZanticCardScreen::DisplayHints(false, tZanticCardScreen::HINT_TEXT_NONE);
  m_eHintTextState = HINT_TEXT_NONE;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
}

void tZanticMgr::UpdateHintTextIcons() {
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    if (Deck != m_ePlayerInControl && m_Decks[Deck].m_ePlayerSelection != tZanticPack::ZANTIC_OPTION_MAX)
      tZanticCardScreen::RemovePlayerHintIcon(Deck);
}

void tZanticMgr::UpdateHintText(bool bIntro) {
  const uint32_t Elapsed = QFSys_TimeDiff(m_nPlayerSelectionBeginTime, QFSys_GetTime());
  switch (m_eHintTextState) {
    case HINT_TEXT_PLAYER:
      UpdateHintTextIcons();
      if (Elapsed >= HINT_PLAYER_MS) RemoveHintText();
      break;
    case HINT_TEXT_CALLER:
      if (GetPlayerSelection(m_ePlayerInControl) != tZanticPack::ZANTIC_OPTION_MAX || Elapsed >= HINT_PLAYER_MS)
        RemoveHintText();
      break;
    case HINT_TEXT_SELECTING_ATTACKER:
    case HINT_TEXT_SELECTED_ATTACKER:
      if (Elapsed >= HINT_IDLE_MS) RemoveHintText();
      break;
    case HINT_TEXT_NONE:
      if (!bIntro && Elapsed >= HINT_IDLE_MS) {
        if (GetPlayerSelection(m_ePlayerInControl) == tZanticPack::ZANTIC_OPTION_MAX) {
          DisplayCallerHint();
        } else {
          DisplayPlayerHint();
        }
      }
      break;
    default:
      break;
  }
}

bool tZanticMgr::DisplaySpacer() const { return m_nNumDecks >= 3 && m_ePlayerInControl != ZANTIC_THREE_PLAYERS; }

// --- The card pictures ---

void tZanticMgr::LoadAssets() {
  ReleaseAssets();
  tDBPackage& rDB = tDBPackage::Get();
  const tDBSeries* pSeries =
      m_nSeries >= 0 && m_nSeries < rDB.GetSeriesCount() ? rDB.GetSeries(m_nSeries) : nullptr;
  char Name[tLMFile::FILENAME_SIZE];
  std::snprintf(Name, sizeof(Name), "%s%d%s", CARD_IMAGE_PACKAGE, pSeries ? pSeries->GetSeriesID() : m_nSeries,
                ".ast");
  if (!g_pLoadingManager) {
    QFFAILF("Zantic: no loading manager for the card pictures \"%s\"", Name);
    m_bImagesEnded = true;
    return;
  }
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(CARD_IMAGE_GROUP, false);
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  m_pCardImages = g_pLoadingManager->LoadFile(Name, pGroup, nullptr, nullptr, nullptr);
  m_bImagesEnded = m_pCardImages == nullptr;
}

bool tZanticMgr::IsFileLoaded() {
  if (m_bImagesEnded) return true;
  if (!m_pCardImages) return false;
  // The load has ended whatever its result: a missing or broken package
  // leaves the cards without pictures instead of holding the game.
  if (m_pCardImages->IsPending()) return false;
  m_bImagesEnded = true;
  if (m_pCardImages->GetLoadResult() == LM_RESULT_LOADED) {
    m_bImagesLoaded = true;
  } else {
    QFFAILF("Zantic: the card pictures \"%s\" did not load; the cards show none", m_pCardImages->GetFilename());
  }
  return true;
}

void tZanticMgr::ReleaseAssets() {
  if (m_pCardImages) m_pCardImages->DecRef();
  m_pCardImages = nullptr;
  m_bImagesLoaded = false;
  m_bImagesEnded = false;
}
