// The awards list: the award model table, the list's data source and order,
// and the screen's smooth scroll.
#include "Screen/ScreenAwards.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFVars.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "SaveGame/OrbianGame.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

// Kept exactly as the content was made, rows whose id, picture, key or colour
// differ from their award's place included.
const tAchievementModelData g_AchievementModels[ACH_COUNT + 1] = {
    /* ACH_ZANTIC_NOVICE */ {0, AWARD_STAT, AWARD_BRONZE, "stat_win01", "stat_bronze_win01_title", "stat_bronze_win01_description", false},
    /* ACH_GENERAL_KNOWLEDGE */ {1, AWARD_QUIZ, AWARD_BRONZE, "quiz_GK", "quiz_bronze_GK_title", "quiz_bronze_GK_description", false},
    /* ACH_PREDATOR */ {2, AWARD_QUEST, AWARD_BRONZE, "quest_predator", "quest_bronze_predator_title", "quest_bronze_predator_description", false},
    /* ACH_TOP_OF_THE_CLASS */ {3, AWARD_QUEST, AWARD_BRONZE, "quest_topclass", "quest_bronze_topclass_title", "quest_bronze_topclass_description", false},
    /* ACH_YOURE_A_CARD */ {12, AWARD_STAT, AWARD_BRONZE, "stat_bronze_fullhouse", "stat_bronze_fullhouse_title", "stat_bronze_fullhouse_description", false},
    /* ACH_AMAZING */ {5, AWARD_QUEST, AWARD_BRONZE, "quest_amazing", "quest_bronze_amazing_title", "quest_bronze_amazing_description", false},
    /* ACH_FAMILY_TIME */ {6, AWARD_QUEST, AWARD_BRONZE, "quest_family", "quest_bronze_family_title", "quest_bronze_family_description", false},
    /* ACH_DANGEROUS */ {7, AWARD_QUEST, AWARD_BRONZE, "quest_dangerous", "quest_bronze_dangerous_title", "quest_bronze_dangerous_description", false},
    /* ACH_LONG_ONE */ {10, AWARD_QUEST, AWARD_BRONZE, "quest_bronze_decrypted", "quest_bronze_decrypted_title", "quest_bronze_decrypted_description", false},
    /* ACH_FISH_FACE */ {9, AWARD_QUEST, AWARD_BRONZE, "quest_fishface", "quest_bronze_fishface_title", "quest_bronze_fishface_description", false},
    /* ACH_DECRYPTED */ {18, AWARD_STAT, AWARD_BRONZE, "stat_bronze_tie", "stat_bronze_tie_title", "stat_bronze_tie_description", false},
    /* ACH_FAST_FINGER */ {11, AWARD_QUEST, AWARD_BRONZE, "quest_home", "quiz_bronze_ffinger _title", "quiz_bronze_ffinger _description", false},
    /* ACH_FULL_HOUSE */ {8, AWARD_QUIZ, AWARD_BRONZE, "quiz_bronze_all", "quiz_bronze_tie_title", "quiz_bronze_tie_description", false},
    /* ACH_LOTS_OF_PIECES */ {13, AWARD_PUZZLE, AWARD_BRONZE, "puzzles_bronze_lots", "puzzles_bronze_lots_title", "puzzles_bronze_lots_description", false},
    /* ACH_WHAT_COMPETITION */ {14, AWARD_QUIZ, AWARD_BRONZE, "quiz_ten", "quiz_bronze_ten_title", "quiz_bronze_ten_description", false},
    /* ACH_MY_FIRST_PUZZLE */ {15, AWARD_PUZZLE, AWARD_BRONZE, "puzzles_first", "puzzles_bronze_first_title", "puzzles_bronze_first_description", false},
    /* ACH_5_SLIDERS */ {16, AWARD_PUZZLE, AWARD_BRONZE, "puzzles_slider", "puzzles_bronze_slider_title", "puzzles_bronze_slider_description", false},
    /* ACH_AMAZING_SQUARES */ {17, AWARD_QUEST, AWARD_BRONZE, "quest_bronze_asquares", "puzzles_bronze_asquares_title", "puzzles_bronze_asquares_description", false},
    /* ACH_TIE_BREAKER */ {4, AWARD_PUZZLE, AWARD_BRONZE, "puzzles_bronze_newcards", "stat_bronze_times_title", "stat_bronze_times_description", false},
    /* ACH_THATS_EASY */ {19, AWARD_QUIZ, AWARD_BRONZE, "quiz_easy", "quiz_bronze_easy_title", "quiz_bronze_easy_description", false},
    /* ACH_TEAM_WORK */ {20, AWARD_QUIZ, AWARD_BRONZE, "quiz_teamwork", "quiz_bronze_teamwork_title", "quiz_bronze_teamwork_description", false},
    /* ACH_JIGSAW_FRIENDS */ {21, AWARD_PUZZLE, AWARD_SILVER, "puzzles_friends", "puzzles_silver_friends_title", "puzzles_silver_friends_description", false},
    /* ACH_ZANTIC_ATTACKER */ {22, AWARD_STAT, AWARD_SILVER, "stat_win25", "stat_silver_win25_title", "stat_silver_win25_description", false},
    /* ACH_MEGA_SCORE */ {23, AWARD_QUIZ, AWARD_SILVER, "quiz_megahard", "quiz_silver_megahard_title", "quiz_silver_megahard_description", false},
    /* ACH_SQUARE_HUNTER */ {24, AWARD_QUEST, AWARD_SILVER, "quest_squares", "quest_silver_squares_title", "quest_silver_squares_description", false},
    /* ACH_MISSING_PIECES */ {25, AWARD_QUEST, AWARD_SILVER, "quest_missing", "quest_silver_missing_title", "quest_silver_missing_description", false},
    /* ACH_PERFECT_30 */ {26, AWARD_QUEST, AWARD_SILVER, "quest_thirty", "quest_silver_thirty_title", "quest_silver_thirty_description", false},
    /* ACH_THE_BIG_50 */ {27, AWARD_QUEST, AWARD_SILVER, "quest_fifty", "quest_silver_fifty_title", "quest_silver_fifty_description", false},
    /* ACH_BRAIN_BOX */ {28, AWARD_QUIZ, AWARD_SILVER, "quiz_brainbox", "quiz_silver_brainbox_title", "quiz_silver_brainbox_description", false},
    /* ACH_NOT_PUZZLED */ {29, AWARD_PUZZLE, AWARD_SILVER, "puzzles_not_puzzled", "puzzles_silver_not_puzzled_title", "puzzles_silver_not_puzzled_description", false},
    /* ACH_EASY_OR_WHAT */ {30, AWARD_QUEST, AWARD_SILVER, "quest_easy", "quest_silver_easy_title", "quest_silver_easy_description", false},
    /* ACH_TOP_ZANTIC_ATTACKER */ {31, AWARD_STAT, AWARD_SILVER, "stat_win50", "stat_gold_win50_title", "stat_gold_win50_description", false},
    /* ACH_COMMON_KNOWLEDGE */ {32, AWARD_QUIZ, AWARD_SILVER, "quiz_CK", "quiz_silver_CK_title", "quiz_silver_CK_description", false},
    /* ACH_YOURE_GOOD */ {33, AWARD_QUIZ, AWARD_SILVER, "quiz_good", "quiz_silver_good_title", "quiz_silver_good_description", false},
    /* ACH_QUIZ_MASTER */ {34, AWARD_QUIZ, AWARD_BRONZE, "quiz_master", "quiz_silver_master_title", "quiz_silver_master_description", false},
    /* ACH_PUZZLE_GENIUS */ {35, AWARD_PUZZLE, AWARD_GOLD, "puzzles_genius", "puzzles_gold_genius_title", "puzzles_gold_genius_description", false},
    /* ACH_QUIZ_GENIUS */ {36, AWARD_QUIZ, AWARD_GOLD, "quiz_genius", "quiz_gold_genius_title", "quiz_gold_genius_description", false},
    /* ACH_ORBIAN_RESEARCHER */ {37, AWARD_QUEST, AWARD_GOLD, "quest_100percent", "quest_gold_100percent_title", "quest_gold_100percent_description", false},
    /* ACH_SECRET1 */ {38, AWARD_QUEST, AWARD_BRONZE, "quest_fail10", "quest_bronze_fail10_title", "quest_bronze_fail10_description", true},
    /* ACH_SECRET2 */ {39, AWARD_STAT, AWARD_BRONZE, "stat_lost05", "stat_bronze_lost05_title", "stat_bronze_lost05_description", true},
    /* ACH_HOW_MANY_PIECES */ {40, AWARD_PUZZLE, AWARD_BRONZE, "puzzles_84", "puzzles_bronze_84_title", "puzzles_bronze_84_description", false},
    /* ACH_SOMETHING_FISHY */ {41, AWARD_QUEST, AWARD_BRONZE, "quest_fishy", "quest_bronze_fishy_title", "quest_bronze_fishy_description", false},
    /* ACH_SOMETHING_NEW */ {42, AWARD_QUEST, AWARD_BRONZE, "quest_new", "quest_bronze_new_title", "quest_bronze_new_description", false},
    /* ACH_THEY_BITE */ {43, AWARD_QUEST, AWARD_BRONZE, "quest_they_bite", "quest_bronze_they_bite_title", "quest_bronze_they_bite_description", false},
    /* ACH_AMAZING_TIMES */ {44, AWARD_QUEST, AWARD_BRONZE, "quest_times", "quest_bronze_times_title", "quest_bronze_times_description", false},
    /* ACH_NEW_PUZZLES_DONE */ {45, AWARD_PUZZLE, AWARD_SILVER, "puzzles_new_done", "puzzles_silver_new_done_title", "puzzles_silver_new_done_description", false},
    /* ACH_UNBELIEVABLE */ {46, AWARD_QUEST, AWARD_GOLD, "quest_all_complete", "quest_gold_all_complete_title", "quest_gold_all_complete_description", false},
    {0, AWARD_PUZZLE, AWARD_BRONZE, nullptr, nullptr, nullptr, false},
};

// Indexed by an award's m_AwardType, so the order must follow the numeric values of the award
// types. MaterialNames below depends on m_AwardColour in the same way.
const char* const tScreenAwards::ModelNames[4] = {"//items/awards/puzzles", "//items/awards/quest",
                                                  "//items/awards/quiz", "//items/awards/stat"};
const char* const tScreenAwards::MaterialNames[3] = {"bronze", "silver", "gold"};

tMLScreen* tScreenAwards::m_pScreen = nullptr;
// Created once by InitialisePreLoad. The code that fills the texts checks it for null, so the
// screen's handlers can run without it.
tScreenAwards::tScreenAwardsDS* tScreenAwards::m_pAwardsDS = nullptr;
tScreenAwards::tFilterType tScreenAwards::m_eFilter = tScreenAwards::FILTER_NONE;
// A position in the displayed order, not an award number. It stays put when the filter changes, so
// the selection then means whichever award has moved into that row.
int32_t tScreenAwards::m_nSelectedRow = 0;
// Maps a displayed row to its award. OpenScreen fills it with 0, 1, 2 and so on, and SetFilter
// only permutes it, so an award is listed once.
int32_t tScreenAwards::m_aiSubIndexToIndex[tScreenAwards::MAX_AWARDS] = {};
// One buffer shared by all rows: SetIndex rewrites it for the row it is given.
char tScreenAwards::m_ReplacetextureString[tScreenAwards::REPLACE_SIZE] = {};

namespace {

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// The filter the list was last drawn with.
tScreenAwards::tFilterType s_SeenFilter = tScreenAwards::FILTER_NONE;

char s_Empty[1] = {0};

bool IsListed(int32_t Award) { return Award >= 0 && Award < tScreenAwards::GetTotalAwards(); }

// Gives back the reference from Find before returning, so the caller gets a borrowed pointer: use
// it at once, do not keep it and do not call DecRef on it.
tMLBaseControl* FindControl(const char* pPath) {
  tMLBaseControl* pCtrl = tMLBaseControl::Find(pPath, false);
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

}  // namespace

// Asks the progression on each call and caches nothing, so an award unlocked while the list is
// open shows up at the next lookup.
bool tScreenAwards::IsUnlocked(int32_t Award) {
  return tDBPackage::Get().GetProgression().IsAchievementUnlocked(Award);
}

// Declares the variables under their names and ids, then gives the string ones a first value.
// CreateVarsFromList has to come first, because the SetString calls address variables by the ids
// it creates.
tScreenAwards::tScreenAwardsDS::tScreenAwardsDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister), m_Title(), m_Text() {
  using tVar = tQFVars::tVar;
  // The TYPE_INVALID row ends the list and must stay last. AwardAnimArray is the one array here,
  // with room for MAX_AWARDS rows; the other variables hold a single value that changes with the
  // award shown.
  static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
      {tVar::TYPE_CONSTPSTRING, "AwardTitle", ID_TITLE, 0, 0},
      {tVar::TYPE_CONSTPSTRING, "AwardText", ID_TEXT, 0, 0},
      {tVar::TYPE_CONSTPSTRING, "AwardPoints", ID_POINTS, 0, 0},
      {tVar::TYPE_INTEGER, "AwardPointsVisible", ID_POINTS_VISIBLE, 0, 0},
      {tVar::TYPE_CONSTPSTRING, "AwardModel", ID_MODEL, 0, 0},
      {tVar::TYPE_INTEGER, "AwardLocked", ID_LOCKED, 0, 0},
      {tVar::TYPE_CONSTPSTRING, "AwardReplace", ID_REPLACE, 0, 0},
      {tVar::TYPE_INTEGER, "AwardEnableFilter", ID_ENABLE_FILTER, 0, 0},
      {tVar::TYPE_INTEGER, "AwardDLC", ID_DLC, 0, 0},
      {tVar::TYPE_INTEGERARRAY, "AwardAnimArray", ID_ANIM, 0, MAX_AWARDS},
      {tVar::TYPE_INVALID, nullptr, 0, 0, 0}};
  CreateVarsFromList(s_Vars);
  SetString(Id(ID_TITLE), m_Title);
  SetString(Id(ID_TEXT), m_Text);
  SetString(Id(ID_POINTS), s_Empty);
  SetString(Id(ID_MODEL), ModelNames[0]);
  SetString(Id(ID_REPLACE), m_ReplacetextureString);
}

// The filter reorders the rows and hides none, so the count is the same for each filter.
int32_t tScreenAwards::tScreenAwardsDS::GetNumIndices(int32_t) { return GetTotalAwards(); }

// Award numbers serve as their own index, so this is only a range check: a listed number comes
// back unchanged and others become -1, which SetIndex and SetSelected both reject.
int32_t tScreenAwards::tScreenAwardsDS::TranslateIndexToAchievement(int32_t Index) const {
  return IsListed(Index) ? Index : -1;
}

// Loads the variables with the award shown in Row: the row goes through m_aiSubIndexToIndex to an
// award number, and that number indexes g_AchievementModels. The model's own m_Id field is not
// consulted, so the table position alone decides which data an award gets. A row outside the list
// leaves the variables as they were.
void tScreenAwards::tScreenAwardsDS::SetIndex(int32_t Row, tMLTableR*) {
  if (Row < 0 || Row >= GetTotalAwards()) return;
  const int32_t Award = TranslateIndexToAchievement(m_aiSubIndexToIndex[Row]);
  if (Award < 0) return;
  const tAchievementModelData& rModel = g_AchievementModels[Award];
  SetString(Id(ID_MODEL), ModelNames[rModel.m_AwardType]);
  // Joins the material and the picture with a comma: ACH_ZANTIC_ATTACKER, silver with picture
  // stat_win25, gives "silver,stat_win25". A longer result is cut to fit REPLACE_SIZE.
  std::snprintf(m_ReplacetextureString, REPLACE_SIZE, "%s,%s", MaterialNames[rModel.m_AwardColour], rModel.m_pBitmap);
  SetString(Id(ID_REPLACE), m_ReplacetextureString);
  SetInteger(Id(ID_LOCKED), IsUnlocked(Award) ? 1 : 0);
  // Stored per row, not per award, so the element has to be written again when sorting puts
  // another award in the row.
  SetInteger(Id(ID_ANIM), rModel.m_AwardColour, Row);
  // Also overwrites the shared title and text with this row's award. PostRender calls
  // ShowSelectedRow to put the selected award's texts back.
  SetSelected(Award);
}

// Fills the title, text and lock state for one award; the model and picture variables are left to
// SetIndex. The bound is ACH_COUNT because the table has one more row after the awards, whose text
// keys are null and must not be looked up.
void tScreenAwards::tScreenAwardsDS::SetSelected(int32_t Award) {
  if (Award < 0 || Award >= ACH_COUNT) return;
  const tAchievementModelData& rModel = g_AchievementModels[Award];
  const bool bUnlocked = IsUnlocked(Award);
  SetInteger(Id(ID_DLC), 0);
  // A secret award keeps its name and description hidden until it is unlocked: ACH_SECRET1 shows
  // the SECRET_TITLE text with no description while locked, and its own texts afterwards.
  if (rModel.m_Secret && !bUnlocked) {
    QFFont_EncodeStringNCopy(m_Title, tScreenUtil::MainText(SECRET_TITLE), TEXT_SIZE);
    m_Text[0] = 0;
  } else {
    QFFont_EncodeStringNCopy(m_Title, tScreenUtil::MainText(rModel.pAchievementTitle), TEXT_SIZE);
    QFFont_EncodeStringNCopy(m_Text, tScreenUtil::MainText(rModel.pAchievementDescription), TEXT_SIZE);
  }
  SetString(Id(ID_TITLE), m_Title);
  SetString(Id(ID_TEXT), m_Text);
  SetString(Id(ID_POINTS), s_Empty);
  // The variable receives 1 for an unlocked award and 0 for a locked one, the same as in SetIndex.
  SetInteger(Id(ID_LOCKED), bUnlocked ? 1 : 0);
}

// Can be called again: the existing data source is kept, and only the two control functions are
// registered anew.
void tScreenAwards::InitialisePreLoad() {
  if (!m_pAwardsDS) m_pAwardsDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenAwardsDS(DS_PATH, true);
  tMLBaseControl::CreateFunction(SELECT_PATH, SelectAward);
  tMLBaseControl::CreateFunction(FILTER_PATH, FilterAwards);
}

// Hooks the screen's events to the static handlers below. The reference from Find is given back at
// once, so pScreen is only borrowed here; m_pScreen is set later, by OpenScreen. If the screen is
// not found, no handler is registered.
void tScreenAwards::InitialisePostLoad() {
  tMLScreen* pScreen = tMLScreen::Find(SCREEN_PATH, false);
  if (!pScreen) return;
  pScreen->DecRef();
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, OpenScreen);
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, CloseScreen);
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, PostReadInput);
  pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTRENDER, PostRender);
}

// Orders two awards by up to four keys: lock state when a filter is on, then type, then colour,
// then title without regard to case. A negative result puts a first. Under FILTER_UNLOCKED an
// unlocked gold award comes before a locked bronze one, whatever their types.
int32_t tScreenAwards::CompareAchievement(intptr_t a, intptr_t b) {
  const int32_t A = static_cast<int32_t>(a), B = static_cast<int32_t>(b);
  // Numbers outside the table have no row to read, so such pairs are compared by value alone.
  if (A < 0 || A >= ACH_COUNT || B < 0 || B >= ACH_COUNT) return A < B ? -1 : A > B ? 1 : 0;
  const bool bUnlockedA = IsUnlocked(A), bUnlockedB = IsUnlocked(B);
  // With FILTER_NONE neither test below returns, and awards of both states are mixed by type,
  // colour and title.
  if (bUnlockedA != bUnlockedB) {
    if (m_eFilter == FILTER_UNLOCKED) return bUnlockedA ? -1 : 1;
    if (m_eFilter == FILTER_LOCKED) return bUnlockedA ? 1 : -1;
  }
  const tAchievementModelData& rA = g_AchievementModels[A];
  const tAchievementModelData& rB = g_AchievementModels[B];
  if (rA.m_AwardType != rB.m_AwardType) return rA.m_AwardType < rB.m_AwardType ? -1 : 1;
  if (rA.m_AwardColour != rB.m_AwardColour) return rA.m_AwardColour < rB.m_AwardColour ? -1 : 1;
  // The looked-up texts (one lookup may reuse the other's buffer).
  char TitleA[TEXT_SIZE];
  QFFont_EncodeStringNCopy(TitleA, tScreenUtil::MainText(rA.pAchievementTitle), TEXT_SIZE);
  return strcasecmp(TitleA, tScreenUtil::MainText(rB.pAchievementTitle));
}

// Sorts the row map for the new filter and asks the open screen for an update. The map must
// already hold the award numbers, as OpenScreen arranges, because this only rearranges what it
// finds. The scroll position is not touched here; PostRender notices the change of m_eFilter and
// resets it.
void tScreenAwards::SetFilter(tFilterType Type) {
  m_eFilter = Type;
  // Sorted from the order the last filter left.
  intptr_t Order[MAX_AWARDS];
  const int32_t Count = std::min(GetTotalAwards(), MAX_AWARDS);
  for (int32_t i = 0; i < Count; ++i) Order[i] = m_aiSubIndexToIndex[i];
  // std::sort needs a strict "comes before" test, so the three-way result is reduced to < 0; equal
  // awards then count as neither before the other. The sort is not stable, so awards that tie on
  // every key may swap places.
  std::sort(Order, Order + Count, [](intptr_t a, intptr_t b) { return CompareAchievement(a, b) < 0; });
  for (int32_t i = 0; i < Count; ++i) m_aiSubIndexToIndex[i] = static_cast<int32_t>(Order[i]);
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

// Translates the selected row to its award and shows that award's texts. It does nothing without a
// data source or with a row outside the list.
void tScreenAwards::ShowSelectedRow() {
  if (m_pAwardsDS && m_nSelectedRow >= 0 && m_nSelectedRow < GetTotalAwards())
    m_pAwardsDS->SetSelected(m_pAwardsDS->TranslateIndexToAchievement(m_aiSubIndexToIndex[m_nSelectedRow]));
}

// Moving the focus changes the selection, while the main action only informs the cursor. The row
// number comes from the control's select parameter, and an invalid one leaves the earlier
// selection in place.
void tScreenAwards::SelectAward(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (!pCtrl) return;
  if (Action == ACTION_GAINEDFOCUS) {
    const int32_t Row = pCtrl->GetSelectFnParam();
    if (Row < 0 || Row >= GetTotalAwards()) return;
    m_nSelectedRow = Row;
    ShowSelectedRow();
  } else if (Action == ACTION_MAINACTION) {
    if (tCursor* pCursor = GetUserCursor(0)) pCursor->ControlHighlightChange(pCtrl, 7);
  }
}

void tScreenAwards::FilterAwards(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION) return;
  // Steps to the next filter and wraps: the last value, NUM_FILTERS - 1, goes back to 0.
  SetFilter(static_cast<tFilterType>((m_eFilter + 1) % NUM_FILTERS));
}

// Prepares the list afresh for each visit. The order matters: m_pScreen is set before SetFilter so
// that its update request has a target, the row map is filled before SetFilter sorts it, and the
// selected row's texts are loaded only once the sort has settled which award is in row 0.
void* tScreenAwards::OpenScreen(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (tMascot* pMascot = tMascot::GetMascot()) {
    pMascot->StopAIAndHide();
  }
#if ORBIAN_RELEASE_BUILD
  if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->SetPresence(0, static_cast<tOrbianGame::tPresence>(12));
#endif
  m_pScreen = pScreen;
  const int32_t Count = GetTotalAwards();
  QFASSERT(Count < MAX_AWARDS, "More than maximum awards reported by GetTotalAwards");
  int32_t Unlocked = 0;
  for (int32_t Row = 0; Row < Count && Row < MAX_AWARDS; ++Row) {
    // Starting from the plain numbering drops the order left by an earlier visit. The loop also
    // counts the unlocked awards for the filter switch below.
    m_aiSubIndexToIndex[Row] = Row;
    if (IsUnlocked(Row)) ++Unlocked;
  }
  m_nSelectedRow = 0;
  SetFilter(FILTER_NONE);
  ShowSelectedRow();
  if (pScreen && pScreen->GetRoot()) pScreen->GetRoot()->ResetScrollPositions();
  // Filtering is offered only when the list has both locked and unlocked awards, since otherwise
  // no filter would change the order. Of 47 awards, 12 unlocked gives 1, while 0 or 47 unlocked
  // gives 0.
  if (m_pAwardsDS) m_pAwardsDS->SetInteger(Id(ID_ENABLE_FILTER), Unlocked != 0 && Unlocked != Count ? 1 : 0);
  return nullptr;
}

// Turns the mascot's AI back on after OpenScreen stopped it, and in release builds changes the
// presence OpenScreen set. The filter, row map and selection are left alone, as the next
// OpenScreen sets them again.
void* tScreenAwards::CloseScreen(tMLScreen*, int32_t, void*, void*, void*) {
  if (tMascot* pMascot = tMascot::GetMascot()) {
#if ORBIAN_RELEASE_BUILD
    pMascot->SetEnableAI(true, false);
#else
    pMascot->SetEnableAI(true);
#endif
  }
#if ORBIAN_RELEASE_BUILD
  if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->SetPresence(0, static_cast<tOrbianGame::tPresence>(0));
#endif
  return nullptr;
}

// Turns held up and down buttons into smooth scrolling of the list. While one is held, each call
// moves the scroll animation's target to MAX_SPEED from the current offset. On release the
// function returns early and leaves the last target in place.
void* tScreenAwards::PostReadInput(tMLScreen*, int32_t, void*, void*, void*) {
  static int32_t s_Speed = 0;
  tMenuLib* pMenu = tMenuLib::Get();
  const uint32_t Held = pMenu->GetButtons(0);
  // Down wins when both directions are held.
  s_Speed = (Held & tQFInput::ACTION_DOWN) ? MAX_SPEED : (Held & tQFInput::ACTION_UP) ? -MAX_SPEED : 0;
  const uint32_t UpDown = tQFInput::ACTION_UP | tQFInput::ACTION_DOWN;
  // Up and down are removed from the held and the released buttons even when the list cannot
  // scroll, so that code reading the buttons later does not act on them a second time.
  pMenu->SetButtons(0, Held & ~UpDown);
  pMenu->SetReleasedButtons(0, pMenu->GetReleasedButtons(0) & ~UpDown);
  if (s_Speed == 0) return nullptr;
  tMLBaseControl* pScroll = FindControl(SCROLL_PATH);
  QFASSERT(pScroll, "pScroll");
  if (!pScroll) return nullptr;
  tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pScroll, true);
  if (!pAnim) return nullptr;
  // The visible height is what the style leaves inside the control, or the whole control height
  // when it has no style.
  const int32_t Inner = pScroll->GetStyle() ? pScroll->GetStyle()->GetInternalHeight(pScroll->GetCurrentHeight())
                                            : pScroll->GetCurrentHeight();
  // The largest useful offset. With 900 of content and 300 visible it is 600, so a step of 40 from
  // 590 is held at 600. With 200 of content it is -100, and the target becomes 0 because a short
  // list must not scroll.
  const int32_t Bottom = pScroll->GetTotalHeight() - Inner;
  int32_t Target = pScroll->GetVScrollOffset() + s_Speed;
  if (Target < 0)
    Target = 0;
  else if (Target > Bottom)
    Target = Bottom > 0 ? Bottom : 0;
  pAnim->SetTarget(0.0f, static_cast<float>(Target), SCROLL_ACCELERATION);
  return nullptr;
}

// Puts the selected award's texts back after drawing, then handles a filter change once. Running
// here, after the render, it compares the current filter with the one last seen and resets the
// scrolling only if they differ.
void* tScreenAwards::PostRender(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  ShowSelectedRow();
  if (m_eFilter == s_SeenFilter) return nullptr;
  tMLBaseControl* pRoot = pScreen ? pScreen->GetRoot() : nullptr;
  if (pRoot) pRoot->ResetScrollPositions();
  tMLBaseControl* pScroll = FindControl(SCROLL_PATH);
  // If the scroll control is missing, the reset is applied to the root control instead.
  if (!pScroll) pScroll = pRoot;
  if (pScroll) pScroll->ResetNonVisibleTransitions(false);
  // Recorded last, so that the reset above runs once per change and not on each render.
  s_SeenFilter = m_eFilter;
  return nullptr;
}
