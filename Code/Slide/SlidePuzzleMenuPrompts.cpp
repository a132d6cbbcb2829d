// The slider screen's prompts, tips, HUD information and the Back test: what
// the board itself calls.
#include <cstdio>
#include <strings.h>

#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFText/QFText.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "SaveGame/ProfileShared.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Slide/SlidePuzzle.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleMgr.h"

namespace {
// The highest level the HUD names, and the most slide puzzles a series holds.
constexpr int32_t MAX_LEVEL = 5;
constexpr int32_t MAX_SERIES_SLIDERS = 5;

// Falls back to the key itself when the text table or the message is absent, so the result is
// non-null for a non-null key.
const char* MainText(const char* pKey) {
  tQFText* pText = tMain::GetMainText();
  const char* pValue = pText ? pText->MessageToString(pKey) : nullptr;
  return pValue ? pValue : pKey;
}
}  // namespace

// Does nothing before InitialisePreLoad() has made the data source, so the prompt methods can be
// called at any time.
void tSlidePuzzleMenu::SetInt(uint32_t ID, int32_t Value) {
  if (m_pSliderDS) m_pSliderDS->SetInteger(static_cast<int32_t>(ID), Value);
}

void tSlidePuzzleMenu::Refresh() { tMLScreen::Update(false); }

void tSlidePuzzleMenu::SetStartText() {
  if (!m_pSliderDS) return;
#if ORBIAN_RELEASE_BUILD
  // The release build says whether the board continues or starts.
  tSlidePuzzle* pBoard = tSlidePuzzleMgr::Instance()->GetActivePuzzle();
  // No active board counts as an unmodified one and gives "start_puzzle".
  const char* pKey = pBoard && pBoard->GetModified() ? "continue_game" : "start_puzzle";
#else
  const char* pKey = "start_puzzle";
#endif
  m_pSliderDS->SetString(static_cast<int32_t>(ID_START_TEXT), MainText(pKey));
}

// Tips are hidden whichever way the bar goes. The prompt's text is set before the bar is shown,
// because the board may have become modified since the last time, and the tips check is cleared
// only on showing.
void tSlidePuzzleMenu::ShowNavBar(bool bShow) {
  if (bShow) SetStartText();
  SetInt(ID_START, bShow ? 1 : 0);
  SetInt(ID_BACK, bShow ? 1 : 0);
  SetInt(ID_TIPS, 0);
  SetInt(ID_SHORTCUT_BAR, bShow ? 1 : 0);
  if (bShow) SetInt(ID_TIPS_CHECKED, 0);
  Refresh();
}

// The start prompt and the tips exclude each other: showing one hides the other. Hiding the prompt
// is therefore also what brings the tips up, and HideTips() is needed to have neither.
void tSlidePuzzleMenu::ShowStartPrompt(bool bShow) {
  if (bShow) {
    SetStartText();
    SetInt(ID_START, 1);
    SetInt(ID_TIPS, 0);
  } else {
    SetInt(ID_START, 0);
    SetInt(ID_TIPS, 1);
    SetInt(ID_TIPS_CHECKED, 0);
  }
  Refresh();
}

void tSlidePuzzleMenu::HideTips() {
  SetInt(ID_TIPS, 0);
  Refresh();
}

// Needs an active board, so it is called after SetActivePuzzle(). Missing content does not stop
// it: each lookup that fails leaves a null, a 0 or an empty string in the HUD, and no text of an
// earlier board remains.
void tSlidePuzzleMenu::SetSlideHUDInfo() {
  tSlidePuzzleMgr* pMgr = tSlidePuzzleMgr::Instance();
  tSlidePuzzle* pBoard = pMgr->GetActivePuzzle();
  tPuzzleHUDInfo* pInfo = tScreenPuzzleHUD::GetHUDInfo(0);
  if (!pBoard || !pInfo) return;
  const int32_t Series = pMgr->GetActiveSeriesIndex(), Number = pMgr->GetActivePuzzleIndex();
  tDBPackage& rDB = tDBPackage::Get();
  const tDBSeries* pSeries = Series >= 0 && Series < rDB.GetSeriesCount() ? rDB.GetSeries(Series) : nullptr;
  const int32_t Count = pSeries ? pSeries->GetPuzzleCount(tDBPackage::SlidePuzzle) : 0;
  // A series that was not found has a count of 0 and trips this assert as well.
  QFASSERTF(Count >= 1 && Count <= MAX_SERIES_SLIDERS, "Unexpected slider puzzle count in DB (%d)", Count);
  QFASSERT(Number >= 0 && Number < Count, "Unexpected puzzle index");
  // Tests the range again rather than relying on the asserts, so a bad number ends as a null
  // puzzle.
  const tDBPuzzle* pPuzzle = pSeries && Number >= 0 && Number < Count ? pSeries->GetPuzzle(Number, tDBPackage::SlidePuzzle) : nullptr;
  // The board is given its content record here, or null when there is none, so this method does
  // more than fill the HUD.
  pBoard->SetDBPuzzle(pPuzzle);
  pInfo->m_pName = pPuzzle ? rDB.GetString(pPuzzle->GetNameStringID()) : nullptr;
  pInfo->m_pInfo = pPuzzle ? rDB.GetString(pPuzzle->GetDescriptionStringID()) : nullptr;
  const int32_t Level = pPuzzle ? pPuzzle->GetLevel() : 0;
  QFASSERT(Level >= 0 && Level <= MAX_LEVEL, "Invalid LevelIndex");
  tQFText* pText = tMain::GetMainText();
  const char* pLevel = pText ? pText->MessageToString("puzzle_level", Level) : nullptr;
  // Copied into the HUD's own buffer, cut to its size. The "%s" keeps a percent sign in the
  // translated text from being read as a format.
  std::snprintf(pInfo->m_Level, sizeof(pInfo->m_Level), "%s", pLevel ? pLevel : "");
  const tProfileShared::tHighScore* pBest =
      Series >= 0 && Number >= 0
          ? tOrbianSaveSystem::Get()->GetProfileShared()->GetSliderHighScore(uint32_t(Series), uint32_t(Number))
          : nullptr;
  // A best time of 0 stands for no record, the same reading SetSlideHUDCurrentTime() gives a
  // stored 0.
  tScreenPuzzleHUD::SetBestTime(0, pBest ? pBest->Time : 0);
  pInfo->m_pBestPlayer = pBest ? pBest->Name : nullptr;
  tScreenPuzzleHUD::SetCurrentTime(0, pBoard->GetTotalPlayTime());
  tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
  pInfo->m_pCurrentPlayer = pProfile ? pProfile->GetDisplayName() : nullptr;
  // Comes last, once the fields are filled in.
  tScreenPuzzleHUD::UpdatePuzzleInfo(0);
}

bool tSlidePuzzleMenu::IsUserOverBackButton(int32_t User) {
  tMLScreen* pScreen = tMLScreen::Find("//Menulib/main/slider", false);
  if (!pScreen) return false;
  // Balances the reference from Find(); the screen is still used below, kept alive by the screen
  // tree.
  pScreen->DecRef();
  tCursor* pCursor = GetUserCursor(User);
  if (!pScreen->GetRoot() || !pCursor) return false;
  tMLCursorInfo Info;
  if (!Info.InitCursor(pCursor)) return false;
  // Brings the pointer into the screen's own space before the hit test; a screen without a matrix
  // is tested with the cursor as it stands.
  if (const msmatrix* pMatrix = pScreen->GetMatrix()) Info.TransformCursor(pMatrix);
  tMLBaseControl* pHit = pScreen->GetRoot()->HitTest(Info, false, User);
  // Compares the name without regard to case. Hitting nothing, or a control with no name, counts
  // as not over Back.
  return pHit && pHit->GetName() && strcasecmp(pHit->GetName(), BACK_CONTROL) == 0;
}

