// The leaderboard screen: its data source, the table rows, the handlers and
// the source filter.  Without a signed-in online user (always, on this
// console) the screen falls back to the local tables every frame.
#include <cstdio>
#include <cstring>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "OnlineLeaderboards/OnlineLeaderboards.h"
#include "QFAsset/QFVars.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "QFText/QFText.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

// Drives the screen through the data source's variables, chiefly the current source, the pending
// source and the loading flag. LeaderboardEnter sets them for one table, the filter and page
// functions change the pending source or the page, and UpdateQuery, run after rendering, carries a
// change through until the pending source becomes the current one. SetIndex reads the same
// variables whenever the table control asks for a row and writes that row's values back as
// variables. An online request takes two steps: SubmitQuery only notes it, and UpdateQuery starts
// the download once the service is ready. LeaderboardLeave cancels what is left and returns to the
// local source.
tScreenLeaderboard::tScreenLeaderboardScoresDS* tScreenLeaderboard::m_pScreenLeaderboardScoresDS = nullptr;
tMLScreen* tScreenLeaderboard::m_pScreen = nullptr;

namespace {

using tDS = tScreenLeaderboard::tScreenLeaderboardScoresDS;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

const char* const s_pMedals[3] = {"..\\..\\..\\menu\\items\\gold_medal", "..\\..\\..\\menu\\items\\silver_medal",
                                  "..\\..\\..\\menu\\items\\bronze_medal"};
// Indexed by tSource, as is s_QueryTypes below, so the order of both must follow that enum.
const char* const s_pSourceKeys[tScreenLeaderboard::NUM_SOURCES] = {"scores_local", "scores_friends",
                                                                     "scores_everyone", "scores_my"};
const char* const s_pQuizColumns[3] = {"quiz_short_round", "quiz_medium_round", "quiz_long_round"};
const char* const s_pQuestColumns[3] = {"game_difficulty_easy", "game_difficulty_medium", "game_difficulty_hard"};
// The query of each online source.
const tQFLeaderboard::tLeaderboardType s_QueryTypes[tScreenLeaderboard::NUM_SOURCES] = {
    tQFLeaderboard::Complete, tQFLeaderboard::XB360Friends, tQFLeaderboard::Complete, tQFLeaderboard::XB360GamerOnly};

#if ORBIAN_RELEASE_BUILD
// Back was pressed while a download ran: the screen goes back once no query
// is pending.
bool s_bLeavingAfterCancel = false;
#endif

// This count divides the table indices: below it lies a series, at it the all-series quiz and
// above it the quest. With five series those are 0 to 4, 5 and 6. The comparisons with Count
// further down rest on this.
int32_t SeriesCount() { return tDBPackage::Get().GetSeriesCount(); }

// InitialisePostLoad can leave m_pScreen null when the screen is not found, hence the test.
void RefreshScreen() {
  if (tScreenLeaderboard::m_pScreen) tScreenLeaderboard::m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

// A row's colour: RGB with the row's alpha in the low byte.
int32_t WithAlpha(uint32_t Colour, int32_t Alpha) {
  // For example 0x336699FF with alpha 205 gives 0x336699CD.
  return static_cast<int32_t>((Colour & 0xFFFFFF00u) | static_cast<uint32_t>(Alpha & 0xFF));
}

// Falls back to the key itself, so the caller gets a printable string even without the text or the
// entry.
const char* TRCText(const char* pKey) {
  tQFText* pText = tMain::GetTRCText();
  const char* pValue = pText ? pText->MessageLookUp(pKey) : nullptr;
  return pValue ? pValue : pKey;
}

}  // namespace

tScreenLeaderboard::tScreenLeaderboardScoresDS::tScreenLeaderboardScoresDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister),
      m_bPendingQuerySubmission(false),
      m_bIsQuest(false),
      m_pSeries(nullptr),
      m_QueryType(tQFLeaderboard::Complete),
      m_iStartRank(1),
      m_szOnlineTitleText(),
      m_szTitle() {
  using tVar = tQFVars::tVar;
  // The names are what the screen files bind to, the ids what this code uses. The TYPE_INVALID
  // entry ends the list and must stay last.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tVar::TYPE_CONSTPSTRING, "Short_ColumnTitle", ID_TITLE_SHORT, 0},
      {tVar::TYPE_CONSTPSTRING, "Normal_ColumnTitle", ID_TITLE_NORMAL, 0},
      {tVar::TYPE_CONSTPSTRING, "Long_ColumnTitle", ID_TITLE_LONG, 0},
      {tVar::TYPE_CONSTPSTRING, "Short_ScoreName", ColumnID(ID_NAME, 0), 0},
      {tVar::TYPE_CONSTPSTRING, "Normal_ScoreName", ColumnID(ID_NAME, 1), 0},
      {tVar::TYPE_CONSTPSTRING, "Long_ScoreName", ColumnID(ID_NAME, 2), 0},
      {tVar::TYPE_INTEGER, "Short_ScoreValue", ColumnID(ID_SCORE, 0), 0},
      {tVar::TYPE_INTEGER, "Normal_ScoreValue", ColumnID(ID_SCORE, 1), 0},
      {tVar::TYPE_INTEGER, "Long_ScoreValue", ColumnID(ID_SCORE, 2), 0},
      {tVar::TYPE_INTEGER, "Short_ScoreRank", ColumnID(ID_RANK, 0), 0},
      {tVar::TYPE_INTEGER, "Normal_ScoreRank", ColumnID(ID_RANK, 1), 0},
      {tVar::TYPE_INTEGER, "Long_ScoreRank", ColumnID(ID_RANK, 2), 0},
      {tVar::TYPE_INTEGER, "Short_ScoreDifficulty", ColumnID(ID_DIFFICULTY, 0), 0},
      {tVar::TYPE_INTEGER, "Normal_ScoreDifficulty", ColumnID(ID_DIFFICULTY, 1), 0},
      {tVar::TYPE_INTEGER, "Long_ScoreDifficulty", ColumnID(ID_DIFFICULTY, 2), 0},
      {tVar::TYPE_CONSTPSTRING, "Short_ScoreMedal", ColumnID(ID_MEDAL, 0), 0},
      {tVar::TYPE_CONSTPSTRING, "Normal_ScoreMedal", ColumnID(ID_MEDAL, 1), 0},
      {tVar::TYPE_CONSTPSTRING, "Long_ScoreMedal", ColumnID(ID_MEDAL, 2), 0},
      {tVar::TYPE_INTEGER, "Short_ScoreAlpha", ColumnID(ID_ALPHA, 0), 0},
      {tVar::TYPE_INTEGER, "Normal_ScoreAlpha", ColumnID(ID_ALPHA, 1), 0},
      {tVar::TYPE_INTEGER, "Long_ScoreAlpha", ColumnID(ID_ALPHA, 2), 0},
      {tVar::TYPE_INTEGER, "Short_ScoreEnable", ColumnID(ID_ENABLE, 0), 0},
      {tVar::TYPE_INTEGER, "Normal_ScoreEnable", ColumnID(ID_ENABLE, 1), 0},
      {tVar::TYPE_INTEGER, "Long_ScoreEnable", ColumnID(ID_ENABLE, 2), 0},
      {tVar::TYPE_CONSTPSTRING, "TableTitle", ID_TABLE_TITLE, 0},
      {tVar::TYPE_INTEGER, "TableStyle", ID_TABLE_STYLE, 0},
      {tVar::TYPE_INTEGER, "TableSeries", ID_TABLE_SERIES, 0},
      {tVar::TYPE_INTEGER, "TableCurrentPage", ID_PAGE, 0},
      {tVar::TYPE_INTEGER, "TableLoading", ID_LOADING, 0},
      {tVar::TYPE_INTEGER, "TableFilterEnabled", ID_FILTER_ENABLED, 0},
      {tVar::TYPE_INTEGER, "TableSourceCurrent", ID_SOURCE_CURRENT, 0},
      {tVar::TYPE_INTEGER, "TableSourcePending", ID_SOURCE_PENDING, 0},
      {tVar::TYPE_CONSTPSTRING, "TableFilterText", ID_FILTER_TEXT, 0},
      {tVar::TYPE_INTEGER, "ViewGamercardVisibility", ID_GAMERCARD, 0},
      {tVar::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  // Gives the name and medal variables a string before SetIndex has filled a first row.
  for (int32_t Column = 0; Column < NUM_COLUMNS; ++Column) {
    SetString(Id(ColumnID(ID_NAME, Column)), "");
    SetString(Id(ColumnID(ID_MEDAL, Column)), "");
  }
  SetString(Id(ID_TABLE_TITLE), m_szTitle);
  struct tFunc {
    const char* m_pPath;
    tMLSelectFunc::tFnWithData m_pFn;
  };
  const tFunc Funcs[] = {{"//func/OnFilterSelect", OnFilterSelect},
                         {"//func/OnScrollUpDown", OnScrollUpDown},
                         {"//func/OnScrollLeftRight", OnScrollLeftRight},
                         {"//func/OnPageUpDown", OnPageUpDown},
                         {"//func/OnEntryClick", OnEntryClick}};
  // SetData hands this object to each function as its pData, which the handlers cast back to tDS.
  // A function that could not be made is reported and skipped, and the others are still
  // registered.
  for (const tFunc& rFunc : Funcs) {
    tMLSelectFunc* pFunc = tMLSelectFunc::Create(rFunc.m_pPath, rFunc.m_pFn);
    QFASSERTF(pFunc, "8;Unable to allocate MLFunc %s", rFunc.m_pPath);
    if (pFunc) pFunc->SetData(this);
  }
}

// Ten rows whatever the source or page, so rows without an entry are asked for too and SetIndex
// must give them values.
int32_t tScreenLeaderboard::tScreenLeaderboardScoresDS::GetNumIndices(int32_t) { return NUM_RANKS; }

// Each call overwrites the same set of variables, so they hold one row at a time: the last one
// asked for. All seven variables of a column are written on each path, otherwise a value from the
// previous row would show through.
void tScreenLeaderboard::tScreenLeaderboardScoresDS::SetIndex(int32_t Row, tMLTableR*) {
  const int32_t Table = GetInteger(Id(ID_TABLE_SERIES));
  // Page 0, row 4 is position 4; page 1, row 0 is position 10, already outside a local table.
  const int32_t Position = Row + GetInteger(Id(ID_PAGE)) * NUM_RANKS;
  const int32_t Count = SeriesCount();
  // Rows fade downwards: 255 for row 0, 230 for row 1, 30 for row 9.
  const int32_t Alpha = 255 - 25 * Row;
  // Stays 0, so black, for the all-series and quest tables, which have no series to take a colour
  // from.
  uint32_t Colour = 0;
  if (Table >= 0 && Table < Count)
    if (const tDBSeries* pSeries = tDBPackage::Get().GetSeries(Table)) Colour = pSeries->GetPaletteColour(0);
  const bool bLoading = GetInteger(Id(ID_LOADING)) != 0;
  const int32_t Source = GetInteger(Id(ID_SOURCE_CURRENT));
  for (int32_t Column = 0; Column < NUM_COLUMNS; ++Column) {
    const char* pName = "---";
    int32_t Score = 0, Rank = 0, Difficulty = 0, Enable = 0, RowColour = WithAlpha(Colour, Alpha);
    const char* pMedal = "";
    if (bLoading) {
      Difficulty = 1;
      Enable = 1;
      // While loading, the rows are white and fainter, from 136 in row 0 to 28 in row 9, with
      // "---" for the names.
      RowColour = WithAlpha(0xFFFFFF00u, 136 - 12 * Row);
    } else if (Source == SOURCE_LOCAL) {
      // GetLocalScore reports an index outside the tables and answers null, and the result is used
      // below without a test. The same limits are therefore checked first, and a row beyond them
      // is shown blank and disabled.
      const bool bInRange = Table >= 0 && Table < NUM_TABLES && Position >= 0 && Position < NUM_RANKS &&
                            m_pLocalScoreTable;
      if (bInRange) {
        const tScores* pEntry = GetLocalScore(Table, Position, Column);
        pName = pEntry->szPlayerName;
        Score = pEntry->iScore;
        Rank = pEntry->iRank;
        // A quest column already stands for one difficulty, so the rows of that table show none.
        Difficulty = Table > Count ? 0 : pEntry->iDifficulty;
        pMedal = Position < 3 ? s_pMedals[Position] : "";
        Enable = 1;
      } else {
        pName = "";
      }
    }
    // An online source shows placeholders: no query ever has rows here.
    SetString(Id(ColumnID(ID_NAME, Column)), pName);
    SetInteger(Id(ColumnID(ID_SCORE, Column)), Score);
    SetInteger(Id(ColumnID(ID_RANK, Column)), Rank);
    SetInteger(Id(ColumnID(ID_DIFFICULTY, Column)), Difficulty);
    SetString(Id(ColumnID(ID_MEDAL, Column)), pMedal);
    SetInteger(Id(ColumnID(ID_ALPHA, Column)), RowColour);
    SetInteger(Id(ColumnID(ID_ENABLE, Column)), Enable);
  }
}

// Follows the pending source, not the current one, so the text changes as soon as a choice is
// made, before its table is shown.
void tScreenLeaderboard::tScreenLeaderboardScoresDS::SetFilterText() {
  int32_t Source = GetInteger(Id(ID_SOURCE_PENDING));
  // The value indexes s_pSourceKeys, so anything outside the enum is taken as the local source.
  if (Source < 0 || Source >= NUM_SOURCES) Source = SOURCE_LOCAL;
  const char* pSource = tScreenUtil::MainText(s_pSourceKeys[Source]);
  if (Source == SOURCE_LOCAL) {
    QFFont_EncodeStringNCopy(m_szOnlineTitleText, pSource, FILTER_TEXT_SIZE);
  } else {
    // The pieces are joined in a buffer four times the size of the final text; snprintf cuts what
    // exceeds it, and the encoding is then given the 64-byte limit of the member.
    char Text[FILTER_TEXT_SIZE * 4];
    std::snprintf(Text, sizeof(Text), "%s %s - %s", TRCText("online_service"),
                  tScreenUtil::MainText("online_service_leaderboard"), pSource);
    QFFont_EncodeStringNCopy(m_szOnlineTitleText, Text, FILTER_TEXT_SIZE);
  }
  SetString(Id(ID_FILTER_TEXT), m_szOnlineTitleText);
}

// Takes a snapshot of table, source and page for UpdateQuery to pass to StartDownload. Later
// changes of the variables do not reach a request that is already waiting.
bool tScreenLeaderboard::tScreenLeaderboardScoresDS::SubmitQuery() {
  if (m_bPendingQuerySubmission) {
    QFFAILL(ASSERT_IMPORTANT, "Cannot submit this query! query already pending");
    return false;
  }
  const int32_t Table = GetInteger(Id(ID_TABLE_SERIES));
  const int32_t Count = SeriesCount();
  // Null for both the all-series quiz and the quest; m_bIsQuest tells the two apart.
  m_pSeries = Table >= 0 && Table < Count ? tDBPackage::Get().GetSeries(Table) : nullptr;
  int32_t Source = GetInteger(Id(ID_SOURCE_PENDING));
  if (Source < 0 || Source >= NUM_SOURCES) Source = SOURCE_LOCAL;
  m_QueryType = s_QueryTypes[Source];
  // Ranks count from 1: page 0 starts at 1, page 2 at 21.
  m_iStartRank = GetInteger(Id(ID_PAGE)) * NUM_RANKS + 1;
  m_bIsQuest = Table > Count;
  m_bPendingQuerySubmission = true;
  return true;
}

// Puts source and loading flag back together, so that no half-finished change is left for
// UpdateQuery. The filter text is not rebuilt here; LeaderboardEnter does that when the screen
// next opens.
void tScreenLeaderboard::tScreenLeaderboardScoresDS::CancelQuery() {
  tOnlineLeaderboards::Get().Reset();
  m_bPendingQuerySubmission = false;
  SetInteger(Id(ID_LOADING), 0);
  SetInteger(Id(ID_SOURCE_CURRENT), SOURCE_LOCAL);
  SetInteger(Id(ID_SOURCE_PENDING), SOURCE_LOCAL);
}

// Runs in three parts: fall back if there is no service, then finish a running load, or else start
// a waiting request. The fallback comes first because it sets the loading flag that the second
// part acts on within the same call.
void tScreenLeaderboard::tScreenLeaderboardScoresDS::UpdateQuery() {
  tOnlineLeaderboards& rOnline = tOnlineLeaderboards::Get();
  if (rOnline.GetState() == tOnlineLeaderboards::NoService) {
    const bool bPendingWhileLoading =
        GetInteger(Id(ID_SOURCE_PENDING)) != SOURCE_LOCAL && GetInteger(Id(ID_LOADING)) != 0;
    // Without a service, an online source that is shown or being loaded is turned into a load of
    // the local one. With current source 2, pending becomes 0 and loading 1; the block below then
    // finds the load done and sets current to 0.
    if (GetInteger(Id(ID_SOURCE_CURRENT)) != SOURCE_LOCAL || bPendingWhileLoading) {
      SetInteger(Id(ID_SOURCE_PENDING), SOURCE_LOCAL);
      SetInteger(Id(ID_LOADING), 1);
    }
    SetInteger(Id(ID_FILTER_ENABLED), 0);
  } else {
    SetInteger(Id(ID_FILTER_ENABLED), 1);
  }
  if (GetInteger(Id(ID_LOADING)) != 0) {
    const int32_t Pending = GetInteger(Id(ID_SOURCE_PENDING));
    // The local table is in memory, so its load ends at once. Process is called only for an online
    // source and ends the load when it answers Downloaded.
    bool bDone = Pending == SOURCE_LOCAL;
    if (!bDone) bDone = rOnline.Process() == tOnlineLeaderboards::Downloaded;
    if (bDone) {
      SetInteger(Id(ID_LOADING), 0);
      RefreshScreen();
      // The current source changes only here, at the end of a load; until then SetIndex shows the
      // loading rows.
      SetInteger(Id(ID_SOURCE_CURRENT), Pending);
    }
    SetFilterText();
    RefreshScreen();
  } else if (m_bPendingQuerySubmission && rOnline.GetState() == tOnlineLeaderboards::Initialised) {
    // An answer other than 0 means that the download did not start. Pending then goes back to
    // local, and the loading flag set below lets the next call finish on the local table.
    if (rOnline.StartDownload(m_pSeries, m_QueryType, m_iStartRank, m_bIsQuest) != 0) {
      SetInteger(Id(ID_SOURCE_PENDING), SOURCE_LOCAL);
      rOnline.Reset();
    }
    SetInteger(Id(ID_LOADING), 1);
    // Cleared whether or not the download started, so one request is tried once and SubmitQuery
    // accepts the next.
    m_bPendingQuerySubmission = false;
  }
}

void tScreenLeaderboard::InitialisePostLoad() {
  m_pScreen = tMLScreen::Find(SCREEN_PATH, false);
  QFASSERTL(m_pScreen, ASSERT_LIFE, "Unable to find leaderboard screen");
  if (!m_pScreen) return;
  // From here the pointer is kept without a reference of its own, so the screen has to stay loaded
  // for as long as m_pScreen is used.
  m_pScreen->DecRef();
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, LeaderboardLeave);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, LeaderboardEnter);
#if ORBIAN_RELEASE_BUILD
  // In this build LeaderboardUpdate handles the Back button and LeaderboardPostRender steps the
  // query. In the other build LeaderboardUpdate steps the query itself, after rendering as well.
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, LeaderboardUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTRENDER, LeaderboardPostRender);
#else
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTRENDER, LeaderboardUpdate);
#endif
}

// Param is the index of the table to show.
void* tScreenLeaderboard::LeaderboardEnter(tMLScreen*, int32_t Param, void*, void*, void*) {
  tDS* pDS = m_pScreenLeaderboardScoresDS;
  if (!pDS) return nullptr;
  if (tMascot* pMascot = tMascot::GetMascot()) {
    pMascot->StopAIAndHide();
  }
  const int32_t Table = Param;
  QFASSERTL(Table >= 0 && Table < NUM_TABLES, ASSERT_ERROR, "Leaderboard table index out of range");
  pDS->SetInteger(Id(ID_PAGE), 0);
  pDS->SetInteger(Id(ID_SOURCE_CURRENT), SOURCE_LOCAL);
  pDS->SetInteger(Id(ID_SOURCE_PENDING), SOURCE_LOCAL);
  // Opens in the loading state with the local source pending, so the rows show placeholders until
  // the first UpdateQuery ends the load and refreshes the screen.
  pDS->SetInteger(Id(ID_LOADING), 1);
  pDS->SetInteger(Id(ID_GAMERCARD), 0);
  pDS->SetInteger(Id(ID_TABLE_SERIES), Table);
  const int32_t Count = SeriesCount();
  const char* pTitle = "";
  if (Table < Count) {
    // The assertion above only reports a bad index, so a negative one is kept away from GetSeries
    // here and leaves the title empty.
    const tDBSeries* pSeries = Table >= 0 ? tDBPackage::Get().GetSeries(Table) : nullptr;
    pTitle = pSeries && pSeries->GetName() ? pSeries->GetName() : "";
  } else {
    pTitle = tScreenUtil::MainText(Table == Count ? "mega_quiz_title" : "quest_leaderboard");
  }
  QFFont_EncodeStringNCopy(pDS->m_szTitle, pTitle, FILTER_TEXT_SIZE);
  pDS->SetString(Id(ID_TABLE_TITLE), pDS->m_szTitle);
  // Styles count from 1, so table 0 has style 1 and the quest, as table 6, has style 7.
  pDS->SetInteger(Id(ID_TABLE_STYLE), Table + 1);
  const char* const* pColumns = Table > Count ? s_pQuestColumns : s_pQuizColumns;
  pDS->SetString(Id(ID_TITLE_SHORT), tScreenUtil::MainText(pColumns[0]));
  pDS->SetString(Id(ID_TITLE_NORMAL), tScreenUtil::MainText(pColumns[1]));
  pDS->SetString(Id(ID_TITLE_LONG), tScreenUtil::MainText(pColumns[2]));
  pDS->SetInteger(Id(ID_FILTER_ENABLED),
                  tOnlineLeaderboards::Get().GetState() != tOnlineLeaderboards::NoService ? 1 : 0);
  pDS->SetFilterText();
#if ORBIAN_RELEASE_BUILD
  // A flag left set from an earlier visit would make LeaderboardUpdate leave the screen again
  // right after it opened.
  s_bLeavingAfterCancel = false;
  // Joined once however often the screen opens without closing.
  g_QFCB_NetworkCableRemoved.RemoveFn(NetworkCableRemoved, nullptr);
  g_QFCB_NetworkCableRemoved.AddFn(NetworkCableRemoved, nullptr);
#endif
  return nullptr;
}

void* tScreenLeaderboard::LeaderboardUpdate(tMLScreen*, int32_t, void*, void*, void*) {
#if ORBIAN_RELEASE_BUILD
  tOnlineLeaderboards& rOnline = tOnlineLeaderboards::Get();
  tMenuLib* pMenu = tMenuLib::Get();
  // Once leaving, input is no longer looked at here. The step back waits until no query is
  // pending, and the flag is cleared first so that it is taken once.
  if (s_bLeavingAfterCancel) {
    if (!rOnline.AreQueriesPending()) {
      s_bLeavingAfterCancel = false;
      tMLHistory::Prev(false, 1);
    }
    return nullptr;
  }
  if (pMenu->GetReleasedButtons(0) & tQFInput::ACTION_BACK) {
    // Back is taken out of both the held and the released buttons, so that code reading them later
    // does not act on the same press again.
    pMenu->SetButtons(0, pMenu->GetButtons(0) & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
    pMenu->SetReleasedButtons(0, pMenu->GetReleasedButtons(0) & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
    // With a transfer running the screen cannot go back at once: it cancels and lets the branch
    // above do so later. In any other state it goes back directly.
    if (rOnline.GetState() == tOnlineLeaderboards::Uploading || rOnline.GetState() == tOnlineLeaderboards::Downloading) {
      rOnline.CancelAllDownloads();
      s_bLeavingAfterCancel = true;
    } else {
      tMLHistory::Prev(false, 1);
    }
  }
#else
  if (m_pScreenLeaderboardScoresDS) m_pScreenLeaderboardScoresDS->UpdateQuery();
#endif
  return nullptr;
}

void* tScreenLeaderboard::LeaderboardPostRender(tMLScreen*, int32_t, void*, void*, void*) {
  if (m_pScreenLeaderboardScoresDS) m_pScreenLeaderboardScoresDS->UpdateQuery();
  return nullptr;
}

// Undoes LeaderboardEnter: the mascot's AI is enabled again, the cable callback is removed where
// it was added, and the query state returns to local.
void* tScreenLeaderboard::LeaderboardLeave(tMLScreen*, int32_t, void*, void*, void*) {
  if (tMascot* pMascot = tMascot::GetMascot()) {
#if ORBIAN_RELEASE_BUILD
    pMascot->SetEnableAI(true, false);
#else
    pMascot->SetEnableAI(true);
#endif
  }
#if ORBIAN_RELEASE_BUILD
  g_QFCB_NetworkCableRemoved.RemoveFn(NetworkCableRemoved, nullptr);
#endif
  if (m_pScreenLeaderboardScoresDS) m_pScreenLeaderboardScoresDS->CancelQuery();
  return nullptr;
}

// Acts on whichever screen is current, not on m_pScreen.
int32_t tScreenLeaderboard::NetworkCableRemoved(void*, void*) {
  if (tMLScreen* pScreen = tMLHistory::GetCurrentScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  return 0;
}

// Ignored during a load, so the pending source cannot change under a running download.
void tScreenLeaderboard::OnFilterSelect(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void* pData) {
  tDS* pDS = static_cast<tDS*>(pData);
  if (Action != ACTION_MAINACTION || !pDS || pDS->GetInteger(Id(ID_LOADING)) != 0) return;
  // Steps through the sources in enum order and wraps: local, friends, everyone, my, then 3 + 1 =
  // 4 gives 0, local again.
  const int32_t Pending = (pDS->GetInteger(Id(ID_SOURCE_PENDING)) + 1) % NUM_SOURCES;
  pDS->SetInteger(Id(ID_SOURCE_PENDING), Pending);
  // The local table needs no query. Setting the loading flag is enough, as UpdateQuery then makes
  // the local source current in its next step.
  if (Pending == SOURCE_LOCAL)
    pDS->SetInteger(Id(ID_LOADING), 1);
  else
    pDS->SubmitQuery();
  pDS->SetFilterText();
}

// The two scroll functions do nothing, but the constructor registers them under their paths, so
// they have to exist.
void tScreenLeaderboard::OnScrollUpDown(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}
void tScreenLeaderboard::OnScrollLeftRight(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

void tScreenLeaderboard::OnPageUpDown(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void* pData) {
  tDS* pDS = static_cast<tDS*>(pData);
  if (Action != ACTION_MAINACTION || !pDS || !pCtrl || pDS->GetInteger(Id(ID_LOADING)) != 0) return;
  if (pDS->GetInteger(Id(ID_SOURCE_PENDING)) == SOURCE_LOCAL) {
    // The local tables hold one page.
    QFFAILL(ASSERT_ERROR, "Cannot scroll on local leaderboard");
    return;
  }
  // The control's parameter is the number of pages to move: 1 on page 0 gives page 1, and
  // SubmitQuery then asks from rank 11.
  int32_t Page = pDS->GetInteger(Id(ID_PAGE)) + pCtrl->GetSelectFnParam();
  if (Page < 0) {
    QFFAILL(ASSERT_IMPORTANT, "Page cannot be less than 0");
    // A move above the first page is reported and held at 0; the query for page 0 is still
    // submitted.
    Page = 0;
  }
  pDS->SetInteger(Id(ID_PAGE), Page);
  pDS->SubmitQuery();
}

// A click on a local entry does nothing. For an online source it only checks that a query exists.
void tScreenLeaderboard::OnEntryClick(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void* pData) {
  tDS* pDS = static_cast<tDS*>(pData);
  if (Action != ACTION_MAINACTION || !pDS || pDS->GetInteger(Id(ID_SOURCE_CURRENT)) == SOURCE_LOCAL) return;
  // Whose entry was clicked needs the online service, which is absent here.
  QFASSERTL(tOnlineLeaderboards::Get().GetQuery(0), ASSERT_IMPORTANT, "Query should not be NULL!");
}
