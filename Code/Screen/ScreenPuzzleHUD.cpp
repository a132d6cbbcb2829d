// The puzzles' heads-up screen.
#include "Screen/ScreenPuzzleHUD.h"

#include <cstdio>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFVars.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

tMLDS* tScreenPuzzleHUD::m_pDS = nullptr;
tMLScreen* tScreenPuzzleHUD::m_pScreen = nullptr;
tPuzzleHUDInfo tScreenPuzzleHUD::m_PuzzleHUDInfo[tScreenPuzzleHUD::NUM_PUZZLES] = {};

namespace {

bool ValidIndex(int32_t Index) { return Index >= 0 && Index < tScreenPuzzleHUD::NUM_PUZZLES; }

void RequestUpdate() {
  if (tScreenPuzzleHUD::m_pScreen) tScreenPuzzleHUD::m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

}  // namespace

void tScreenPuzzleHUD::InitialisePreLoad() {
  if (m_pDS) return;
  m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tQFVars::tVar::TYPE_CONSTPSTRING, "Name0", ID_NAME, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "Info0", ID_INFO, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "Level0", ID_LEVEL, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "BestPlayer0", ID_BEST_PLAYER, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "CurTime0", ID_CURRENT_TIME, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "CurPlayer0", ID_CURRENT_PLAYER, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "BestTime0", ID_BEST_TIME, 0},
      {tQFVars::tVar::TYPE_INTEGER, "SwapScores0", ID_SWAP_SCORES, 0},
      {tQFVars::tVar::TYPE_INTEGER, "InfoChecked0", ID_INFO_CHECKED, 0},
      {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  m_pDS->CreateVarsFromList(s_Vars);
}

void tScreenPuzzleHUD::InitialisePostLoad() {
  m_pScreen = tMLScreen::Find(SCREEN_PATH, false);
  // Find hands out a reference, and it is given back at once, so m_pScreen borrows the screen and
  // must not be released again.
  if (m_pScreen) m_pScreen->DecRef();
}

void tScreenPuzzleHUD::AddScreen() {
  if (!m_pScreen) return;
  tMenuLib* pLib = tMenuLib::Get();
  // The HUD goes in at the current screen's index in the stack, so its place depends on which
  // screen is current when this is called.
  pLib->InsertScreen(m_pScreen, pLib->GetCurrentScreenIndex(), false);
}

void tScreenPuzzleHUD::RemoveScreen() {
  if (m_pScreen) tMenuLib::Get()->RemoveScreen(m_pScreen, nullptr);
}

tPuzzleHUDInfo* tScreenPuzzleHUD::GetHUDInfo(int32_t Index) {
  QFASSERT(ValidIndex(Index), "Invalid index");
  // Callers have to allow for null: an index outside 0 to NUM_PUZZLES - 1 gives that after the
  // assert, not a neighbouring entry.
  return ValidIndex(Index) ? &m_PuzzleHUDInfo[Index] : nullptr;
}

// Shows one puzzle's entry. The data source has a single set of variables, so each call replaces
// what the previous index showed. The two times are not written here and no redraw is requested:
// the setters below write the times, and UpdateScreen requests the redraw.
void tScreenPuzzleHUD::UpdatePuzzleInfo(int32_t Index) {
  if (!ValidIndex(Index) || !m_pDS) return;
  const tPuzzleHUDInfo& rInfo = m_PuzzleHUDInfo[Index];
  m_pDS->SetString(static_cast<int32_t>(ID_NAME), rInfo.m_pName);
  m_pDS->SetString(static_cast<int32_t>(ID_INFO), rInfo.m_pInfo);
  m_pDS->SetString(static_cast<int32_t>(ID_LEVEL), rInfo.m_Level);
  m_pDS->SetString(static_cast<int32_t>(ID_BEST_PLAYER), rInfo.m_pBestPlayer);
  m_pDS->SetString(static_cast<int32_t>(ID_CURRENT_PLAYER), rInfo.m_pCurrentPlayer);
}

void tScreenPuzzleHUD::SetBestTime(int32_t DatastoreIndex, uint32_t Milliseconds) {
  if (!ValidIndex(DatastoreIndex)) return;
  char* pText = m_PuzzleHUDInfo[DatastoreIndex].m_BestTime;
  // Whole seconds only, the rest is cut: 65999 ms becomes 65 s, "00:01:05". A best time under 1000
  // ms therefore shows as dashes, the same as 0.
  GetTimeString(pText, Milliseconds / 1000, true);
  if (m_pDS) m_pDS->SetString(static_cast<int32_t>(ID_BEST_TIME), pText);
  RequestUpdate();
}

void tScreenPuzzleHUD::SetCurrentTime(int32_t DatastoreIndex, uint32_t Milliseconds) {
  if (!ValidIndex(DatastoreIndex)) return;
  char* pText = m_PuzzleHUDInfo[DatastoreIndex].m_CurrentTime;
  // No dashes here, so a current time of 0 reads "00:00:00".
  GetTimeString(pText, Milliseconds / 1000, false);
  if (m_pDS) m_pDS->SetString(static_cast<int32_t>(ID_CURRENT_TIME), pText);
  RequestUpdate();
}

void tScreenPuzzleHUD::SetSwapScore() {
  if (m_pDS) m_pDS->SetInteger(static_cast<int32_t>(ID_SWAP_SCORES), 1);
  RequestUpdate();
}

void tScreenPuzzleHUD::FadeInfo(bool bFadeIn) {
  if (m_pDS) m_pDS->SetInteger(static_cast<int32_t>(ID_INFO_CHECKED), bFadeIn ? 1 : 0);
  RequestUpdate();
}

void tScreenPuzzleHUD::ResetSwapScoreAnims() {
  // Done before the container is looked up, so the swap flag is cleared even when the container is
  // missing.
  if (m_pDS) m_pDS->SetInteger(static_cast<int32_t>(ID_SWAP_SCORES), 0);
  tMLBaseControl* pContainer = tMLBaseControl::Find(TIMES_CONTAINER_PATH, false);
  QFASSERT(pContainer, "//menulib/main/jigsaw_times_container missing reset of high score anim will not work");
  if (!pContainer) return;
  pContainer->SetCheckedTransition(0);
  pContainer->DecRef();
}

void tScreenPuzzleHUD::FinalizeResults(uint32_t CurrentTime, uint32_t BestTime, bool bForceSwap) {
  // A best time of 0 counts as none yet and swaps at once. Otherwise a strictly lower time is
  // needed: 50000 against 60000 swaps, an equal 60000 does not unless bForceSwap is set.
  if (BestTime == 0 || CurrentTime < BestTime || bForceSwap) SetSwapScore();
}

void tScreenPuzzleHUD::UpdateScreen() { RequestUpdate(); }

// pDest needs room for 16 characters, terminator included. For 3725 seconds, 3725 / 3600 is 1
// hour, the remaining 125 / 60 is 2 minutes and 3725 % 60 is 5 seconds, giving "01:02:05".
void tScreenPuzzleHUD::GetTimeString(char* pDest, uint32_t TimeSeconds, bool bGetDashes) {
  const uint32_t Hours = TimeSeconds / 3600;
  const uint32_t Minutes = (TimeSeconds % 3600) / 60;
  const uint32_t Seconds = TimeSeconds % 60;
  if (Hours == 0 && Minutes == 0 && Seconds == 0 && bGetDashes) {
    snprintf(pDest, 16, "--:--:--");
    return;
  }
  // The longest, (2^32 - 1) / 1000 seconds, is "1193:02:47"; even 2^32 - 1
  // seconds ("1193046:28:15") fits the 16.
  snprintf(pDest, 16, "%02u:%02u:%02u", static_cast<unsigned>(Hours), static_cast<unsigned>(Minutes),
           static_cast<unsigned>(Seconds));
}
