/*
 * Lets the player pick a series, or an extra row such as the mega quiz, from a table whose rows
 * depend on the mode, and sends the choice on to the next screen. Enter has SetUp map rows to
 * series in m_SeriesIndex; SetIndex publishes one mapped row at a time to the table, and
 * SelectSeries reads the same map when a row is focused, chosen or done animating. The state is
 * static, so all handlers share it. Unlocking a first series may have to wait for narration, and
 * Update then makes the move. InitialisePreLoad must have made the data source first.
 */
#include "Screen/ScreenSeriesSelect.h"

#include <cstdio>
#include <cstring>

#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLTable.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenTeamSelect.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticMgr.h"

tScreenSeriesSelect::tScreenSeriesSelectDS* tScreenSeriesSelect::m_pSeriesSelectDS = nullptr;
tMLScreen* tScreenSeriesSelect::m_pScreen = nullptr;
// Holds what SetUp returned, which can differ from the mode asked for. Enter falls back on it when
// its parameter is out of range.
tScreenSeriesSelect::tSeriesSelectMode tScreenSeriesSelect::m_Mode = tScreenSeriesSelect::QUEST;
// A row of the table, not a series: go through m_SeriesIndex to get the series. -1 means nothing
// chosen since the screen last gained focus.
int32_t tScreenSeriesSelect::m_SelectedIndex = -1;
// A series index, not a row. It carries the choice across the narration wait, from
// MoveOnWithFirstSeries to Update.
int32_t tScreenSeriesSelect::m_nSelectedSeries = -1;
uint32_t tScreenSeriesSelect::m_DelayStartTime = 0;
bool tScreenSeriesSelect::m_bWaitingForGlobeTransition = false;
bool tScreenSeriesSelect::m_bWaitingOnNarration = false;
// Runs from 0 to 2 in quiz mode. At 2 Update plays no further segment, which is how a choice stops
// the automatic narration.
int32_t tScreenSeriesSelect::m_iTutorialSegCount = 0;
bool tScreenSeriesSelect::m_bUnlockSeries = false;
char tScreenSeriesSelect::m_TextureReplaceString[TEXT_SIZE] = {};
// Follows the row chosen, whereas m_TextureReplaceString follows the row SetIndex last published.
char tScreenSeriesSelect::m_EpisodeTextureReplaceString[TEXT_SIZE] = {};
char tScreenSeriesSelect::m_SeriesName[64] = {};
char tScreenSeriesSelect::m_ExtraInfo[64] = {};
char tScreenSeriesSelect::m_Model[64] = {};

namespace {

typedef tScreenSeriesSelect tSS;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// The mode table: the screen each mode leads to, whether the hub stays open
// beneath it, and the mode's menu item model.
const struct {
  // Entries are looked up directly by mode value, so their order must match the mode enumeration.
  // This name is appended to "//MenuLib/Main/".
  const char* m_pScreen;
  bool m_bKeepOpen;
  const char* m_pModel;
} s_Modes[tSS::NUM_MODES] = {
    {"globemenu", false, "quest_icon"},     {"globemenu", false, "quest_icon"}, {"leaderboards", false, "leaderboard"},
    {"quiz_length", true, "quiz_icon"},     {"puzzle_select", true, "jigsaw"},  {"puzzle_select", true, "square"},
    {"puzzle_select", true, "slid"},        {"gallery", false, "movie_reel"},   {"quiz_length", true, "zantic"},
};

// The highlight sounds of series 0 to 4; any other index plays the last.
const char* const s_HighlightSounds[] = {
    "AMBIENCE_HIGHLIGHTS_MAIN_MENU_5", "AMBIENCE_HIGHLIGHTS_MAIN_MENU_6",  "AMBIENCE_HIGHLIGHTS_MAIN_MENU_8",
    "AMBIENCE_HIGHLIGHTS_MAIN_MENU_9", "AMBIENCE_HIGHLIGHTS_MAIN_MENU_10", "AMBIENCE_HIGHLIGHTS_MAIN_MENU_11"};

tTutorialManager* Tutorial() { return tSoundManager::GetTutorialManager(); }

bool IsNarrationCurrent() { return Tutorial()->GetCurrentTutorial() != tTutorialManager::INVALID; }

tMLDS* DS() { return tSS::GetDataSource(); }

// Whether a row holds a 3D control, whose model animation reports the end of
// the row's closing.  A row of text only has nothing to animate.
bool HoldsModels(const tMLBaseControl* pCtrl) {
  // Searches depth first through children and their siblings. The control passed in is not tested
  // itself, and it must not be null.
  for (const tMLBaseControl* pChild = pCtrl->GetChild(); pChild; pChild = pChild->GetNext())
    if (pChild->GetCtrlType() == tMLBaseControl::CONTROL3 || HoldsModels(pChild)) return true;
  return false;
}

void SetRandomHighlights(bool bActive) {
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetRandomHighlightsActive(bActive);
}

// A series the package cannot supply counts as locked.
bool IsUnlocked(int32_t Series) {
  tDBPackage& rPackage = tDBPackage::Get();
  const tDBSeries* pSeries = rPackage.GetSeries(Series);
  return pSeries && rPackage.GetProgression().IsSeriesUnlocked(pSeries);
}

void UnlockInProgression(int32_t Series) {
  tDBPackage& rPackage = tDBPackage::Get();
  if (const tDBSeries* pSeries = rPackage.GetSeries(Series)) rPackage.GetProgression().UnlockSeries(pSeries);
}

// "s<series + 1>" into one of the 8-character texture strings (cut to fit).
void SeriesTextureString(char* pOut, int32_t Series) {
  // Series 0 gives "s1". The text is built in a larger buffer and then cut to TEXT_SIZE - 1
  // characters, which leaves room for the terminator written last.
  char Text[16];
  std::snprintf(Text, sizeof(Text), "s%d", static_cast<int>(Series + 1));
  const size_t Length = strnlen(Text, tSS::TEXT_SIZE - 1);
  std::memcpy(pOut, Text, Length);
  pOut[Length] = '\0';
}

template <typename... tArgs>
const char* MainFormat(const char* pKey, tArgs... Args) {
  // Falls back to the key itself when there is no main text or no message for it, so callers can
  // pass the result on without a null check.
  tQFText* pText = tMain::GetMainText();
  const char* pValue = pText ? pText->MessageToString(pKey, Args...) : nullptr;
  return pValue ? pValue : pKey;
}

}  // namespace

// ---------------------------------------------------------------------------
// The data source
// ---------------------------------------------------------------------------
tScreenSeriesSelect::tScreenSeriesSelectDS::tScreenSeriesSelectDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister), m_pSeriesSelect(nullptr), m_SeriesIndex(), m_NumOptions(0) {
  typedef tQFVars::tVar tV;
  // The lock state is an array with one entry per row, because other code changes and compares the
  // rows' locks together. The other variables are single values that describe one row or the whole
  // screen. The TYPE_INVALID entry ends the list.
  static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
      {tV::TYPE_CONSTPSTRING, "SeriesName", ID_SNAM, 0, 0},
      {tV::TYPE_INTEGER, "SeriesProgress", ID_SPRO, 0, 0},
      {tV::TYPE_INTEGER, "SeriesColour", ID_SCOL, 0, 0},
      {tV::TYPE_INTEGER, "SeriesDisabled", ID_SDIS, 0, 0},
      {tV::TYPE_INTEGERARRAY, "SeriesLockedState", ID_LOCK, 0, MAXOPTIONS},
      {tV::TYPE_INTEGER, "OverallProgress", ID_OPRO, 0, 0},
      {tV::TYPE_CONSTPSTRING, "TextureReplace", ID_TEXR, 0, 0},
      {tV::TYPE_CONSTPSTRING, "EpisodeTextureReplace", ID_ETER, 0, 0},
      {tV::TYPE_CONSTPSTRING, "ExtraInfo", ID_EXTE, 0, 0},
      {tV::TYPE_CONSTPSTRING, "Model", ID_MODE, 0, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0, 0}};
  CreateVarsFromList(s_Vars);
  m_pSeriesSelect = tMLBaseControl::CreateFunction(SELECT_PATH, SelectSeries);
  if (m_pSeriesSelect) m_pSeriesSelect->SetData(this);
}

// Publishes the values of one row. The name, extra info and texture buffers are static and
// overwritten by the next call, so they describe just the row set last. An index outside the
// offered rows leaves the previous values standing.
void tScreenSeriesSelect::tScreenSeriesSelectDS::SetIndex(int32_t Index, tMLTableR*) {
  if (Index < 0 || Index >= m_NumOptions) return;
  tDBPackage& rPackage = tDBPackage::Get();
  const int32_t Count = rPackage.GetSeriesCount();
  const int32_t Series = m_SeriesIndex[Index];
  // Cleared first because just the zantic branch fills it; otherwise a row could show the text of
  // the row before.
  m_ExtraInfo[0] = '\0';
  if (Series < Count) {
    const tDBSeries* pSeries = rPackage.GetSeries(Series);
    SetInteger(Id(ID_SCOL), pSeries ? static_cast<int32_t>(pSeries->GetPaletteColour(0)) : 0);
    QFFont_EncodeStringNCopy(m_SeriesName, pSeries && pSeries->GetName() ? pSeries->GetName() : "",
                             static_cast<int32_t>(sizeof(m_SeriesName)));
    // Depends on the row's place among the series alone. With 5 series, series 0 gives (5 - 0 + 3)
    // * 100 / 10 = 80 and series 4 gives 40.
    SetInteger(Id(ID_SPRO), (Count - Series + 3) * 100 / (Count + 5));
    SetInteger(Id(ID_SDIS), IsUnlocked(Series) ? 0 : 1);
    SeriesTextureString(m_TextureReplaceString, Series);
    if (m_Mode == ZANTIC)
      QFFont_EncodeStringNCopy(m_ExtraInfo, MainFormat("NUMZANTICCARDS", tZanticMgr::GetNumTrumpCards(Series)),
                               static_cast<int32_t>(sizeof(m_ExtraInfo)));
  } else {
    SetInteger(Id(ID_SCOL), -1);
    // Indexes from Count upwards are the extra rows that SetUp adds: Count stands for all series
    // or the mega quiz, Count + 1 for the quest leaderboard.
    const char* pTitle = Series == Count ? (m_Mode == GALLERY ? "gallery_title_all_series" : "mega_quiz_title")
                                         : "quest_leaderboard";
    QFFont_EncodeStringNCopy(m_SeriesName, tScreenUtil::MainText(pTitle), static_cast<int32_t>(sizeof(m_SeriesName)));
    std::snprintf(m_TextureReplaceString, TEXT_SIZE, "%s", Series == Count ? "mega" : "");
    SetInteger(Id(ID_SPRO), 100);
    SetInteger(Id(ID_SDIS), 0);
  }
  SetString(Id(ID_SNAM), m_SeriesName);
  SetString(Id(ID_EXTE), m_ExtraInfo);
  tMLTable::SetRowBreak(static_cast<tMLBreak>(RowBreak(m_NumOptions, Index)));
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenSeriesSelect::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (m_pSeriesSelectDS) return;
  m_pSeriesSelectDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenSeriesSelectDS(DS_PATH, true);
  m_pSeriesSelectDS->SetString(Id(ID_TEXR), m_TextureReplaceString);
  m_pSeriesSelectDS->SetString(Id(ID_ETER), m_EpisodeTextureReplaceString);
  // A starting model until SetUp writes the one of the mode being opened.
  std::snprintf(m_Model, sizeof(m_Model), "//menu/items/%s", "quest_icon");
  m_pSeriesSelectDS->SetString(Id(ID_MODE), m_Model);
  m_pSeriesSelectDS->SetString(Id(ID_EXTE), m_ExtraInfo);
  for (int32_t Row = 0; Row < MAXOPTIONS; ++Row) SetLockState(Row, LOCK_OPEN);
  tMLBaseControl::CreateFunction(OPEN_PATH, OpenSelectSeries);
}

void tScreenSeriesSelect::InitialisePostLoad() {
  // Without the screen no handler is registered, and Refresh does nothing because m_pScreen stays
  // null.
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, Leave);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, Enter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, GainFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, Update);
}

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------
int32_t tScreenSeriesSelect::GetLockState(int32_t Row) {
  // A row out of range, or a missing data source, reads as open; SetLockState drops the matching
  // writes.
  return DS() && Row >= 0 && Row < MAXOPTIONS ? DS()->GetInteger(Id(ID_LOCK), Row) : LOCK_OPEN;
}

void tScreenSeriesSelect::SetLockState(int32_t Row, int32_t State) {
  if (DS() && Row >= 0 && Row < MAXOPTIONS) DS()->SetInteger(Id(ID_LOCK), State, Row);
}

// Tells whether the table must break at this row. With 6 rows it is forced at index 3, and with 8
// rows at index 4. The -1 entries can never match, since a negative index has already returned.
int32_t tScreenSeriesSelect::RowBreak(int32_t Rows, int32_t Index) {
  // The forced breaks of 4 to 8 rows; every other row may break.
  static const int32_t s_Forced[MAXROWS + 1][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {2, -1},
                                                   {3, 7},   {3, 7},   {4, -1},  {4, -1}};
  if (Rows < 1 || Rows > MAXROWS || Index < 0 || Index >= MAXROWS) return OPTIONALBREAK;
  return Index == s_Forced[Rows][0] || Index == s_Forced[Rows][1] ? FORCEBREAK : OPTIONALBREAK;
}

const char* tScreenSeriesSelect::HighlightSound(int32_t Series) {
  // Last is 5, so series 0 to 4 have their own sounds, while 5, any higher index and negative ones
  // share the sixth.
  constexpr int32_t Last = static_cast<int32_t>(sizeof(s_HighlightSounds) / sizeof(s_HighlightSounds[0])) - 1;
  return Series >= 0 && Series < Last ? s_HighlightSounds[Series] : s_HighlightSounds[Last];
}

void tScreenSeriesSelect::Refresh() {
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tScreenSeriesSelect::SetBackground(int32_t Series) {
  if (tBackgroundManager* pManager = tBackgroundManager::GetBackgroundManager()) pManager->SetBackgroundForSeries(Series);
}

// The difficulty screen is given the series counted from 1, so series 0 is passed as 1, while
// m_nSelectedSeries keeps the index from 0.
void tScreenSeriesSelect::MoveOnToDifficulty(int32_t Series) {
  m_nSelectedSeries = Series;
  tMenuLib::GoTo(DIFFICULTY_PATH, Series + 1, true);
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------
tScreenSeriesSelect::tSeriesSelectMode tScreenSeriesSelect::SetUp(tSeriesSelectMode Mode) {
  // Fills m_SeriesIndex, the lock states and m_NumOptions for a mode. It returns the mode really
  // to be used, and the caller must store that one. Mode indexes s_Modes unchecked, so Enter
  // validates it beforehand.
  tScreenSeriesSelectDS* pDS = m_pSeriesSelectDS;
  if (!pDS) return Mode;
  // The mode's model and the content's series.
  std::snprintf(m_Model, sizeof(m_Model), "//menu/items/%s", s_Modes[Mode].m_pModel);
  pDS->SetString(Id(ID_MODE), m_Model);
  tDBPackage& rPackage = tDBPackage::Get();
  const int32_t Count = rPackage.GetSeriesCount();
  // Which series rows are offered, and whether all are unlocked.
  bool bAllUnlocked = true;
  // Quest mode with nothing unlocked becomes the first-unlock mode, where every offered series is
  // shown open so that one can be picked. Once something is unlocked, the rows show their real
  // lock state. The hidden series does not count as an unlocked one.
  if (Mode == QUEST) {
    int32_t Unlocked = 0;
    for (int32_t Series = 0; Series < Count; ++Series)
      if (Series != HIDDEN_SERIES && IsUnlocked(Series)) ++Unlocked;
    if (Unlocked == 0) {
      Mode = QUESTUNLOCKFIRSTSERIES;
    } else {
      bAllUnlocked = false;
    }
  }
  int32_t Rows = 0;
  if (Mode == GALLERY) {
    // The series with tagged pictures and the all-series row (bit Count).
    QFASSERTF(Count <= 32, "6;Assumption in GetTaggedImageSeriesFlags");
    // One bit per series, with bit Count added for the all-series row. With 5 series and pictures
    // tagged for 0 and 3, bits 0, 3 and 5 are set and, if none is the hidden series, the rows
    // become 0, 3, 5.
    uint64_t Candidates = tScreenGallery::GetTaggedImageSeriesFlags();
    if (Count >= 0 && Count < 64) Candidates |= uint64_t{1} << Count;
    Candidates &= ~(uint64_t{1} << HIDDEN_SERIES);
    for (int32_t Bit = 0; Bit <= Count && Bit < 64; ++Bit) {
      if (!(Candidates & (uint64_t{1} << Bit))) continue;
      if (Rows >= MAXROWS) {
        QFFAILF("6;Series select offers only %d rows", static_cast<int>(MAXROWS));
        break;
      }
      pDS->m_SeriesIndex[Rows] = Bit;
      SetLockState(Rows, LOCK_OPEN);
      ++Rows;
    }
  } else {
    // The other modes: every unlocked series, then the mode's extra rows.
    const int32_t Extra = Mode == QUIZ ? 1 : Mode == LEADERBOARDS ? 2 : 0;
    // More rows than the table holds are not offered (reported once).
    bool bReported = false;
    // Keeps Rows, the series map and the lock states in step. Past MAXROWS it adds nothing, so
    // surplus rows are dropped from the end.
    auto Add = [&](int32_t Series, int32_t State) {
      if (Rows >= MAXROWS) {
        if (!bReported) QFFAILF("6;Series select offers only %d rows", static_cast<int>(MAXROWS));
        bReported = true;
        return;
      }
      pDS->m_SeriesIndex[Rows] = Series;
      SetLockState(Rows, State);
      ++Rows;
    };
    for (int32_t Series = 0; Series < Count; ++Series) {
      if (Series == HIDDEN_SERIES) continue;
      // Outside quest mode bAllUnlocked is still true, so the series are listed as open whatever
      // the progression says.
      Add(Series, bAllUnlocked || IsUnlocked(Series) ? LOCK_OPEN : LOCK_LOCKED);
    }
    // These follow the series rows, as SetIndex and SelectSeries recognise them by an index of
    // Count or more. With 5 series, quiz mode adds 5 and leaderboards add 5 and 6.
    for (int32_t e = 0; e < Extra; ++e) Add(Count + e, LOCK_OPEN);
  }
  pDS->m_NumOptions = Rows;
  return Mode;
}

// ---------------------------------------------------------------------------
// Named functions
// ---------------------------------------------------------------------------
void tScreenSeriesSelect::OpenSelectSeries(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  // Opens the screen from a menu item whose select parameter is the mode; Enter reads it as
  // Param1.
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  const int32_t Mode = pCtrl->GetSelectFnParam();
  if (Mode < 0 || Mode >= NUM_MODES) {
    QFFAILF("4;Series select mode %d is not a mode", static_cast<int>(Mode));
    return;
  }
  tMLBaseControl* pModel = tMLBaseControl::Find(MODEL_PATH, false);
  QFASSERT(pModel, "4;Control //MenuLib/Main/series selection/SeriesModel missing.");
  if (pModel) {
    // Both types are checked because the static_casts below are valid for 3D controls alone.
    if (pModel->GetCtrlType() == tMLBaseControl::CONTROL3 && pCtrl->GetCtrlType() == tMLBaseControl::CONTROL3)
      static_cast<tMLControl3*>(pModel)->CopyTriggers(static_cast<tMLControl3*>(pCtrl));
    // Gives back the reference obtained from Find.
    pModel->DecRef();
  }
  tMenuLib::GoTo(SCREEN_PATH, Mode, true);
}

void tScreenSeriesSelect::SelectSeries(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                       void*) {
  // While the narration wait lasts, nothing is handled here, so a second choice cannot replace the
  // series Update is about to move on with.
  if (m_bWaitingForGlobeTransition || m_bWaitingOnNarration || !pCtrl || !m_pSeriesSelectDS) return;
  tMLBaseControl* pRow = pCtrl->FindParentDataStoreRow();
  // The row number normally sits on the enclosing data-store row; a control outside such a row
  // supplies its own parameter.
  const int32_t Row = pRow ? pRow->GetSelectFnParam() : pCtrl->GetSelectFnParam();
  // A row outside the rows shown (a faulty description) chooses nothing.
  if (Row < 0 || Row >= m_pSeriesSelectDS->m_NumOptions) return;
  const int32_t Series = m_pSeriesSelectDS->m_SeriesIndex[Row];
  const int32_t Count = tDBPackage::Get().GetSeriesCount();

  if (Action == ACTION_GAINEDFOCUS) {
    tSoundManager* pSM = tSoundManager::GetIfCreated();
#if ORBIAN_RELEASE_BUILD
    if (pSM && pSM->AskToHighlightExternally()) pSM->PlaySound(HighlightSound(Series), false, false);
#else
    if (pSM) pSM->PlaySound(HighlightSound(Series), false, false);
#endif
    // A row that is not open still plays its sound on focus but leaves the background as it was.
    if (GetLockState(Row) == LOCK_OPEN) {
#if ORBIAN_RELEASE_BUILD
      SetBackground(Series == Count ? EXTRA_ROW_BACKGROUND : Series > Count ? HOME_BACKGROUND : Series);
#else
      SetBackground(Series > Count ? HOME_BACKGROUND : Series);
#endif
    }
    return;
  }

  if (Action == ACTION_MAINACTION) {
    // A choice moves the quiz-setup narration on.
    if (m_Mode == QUIZ && IsNarrationCurrent()) {
      // Skips to the segment after the one still playing, or to the current count if that one has
      // finished, capped at 2. With a count of 0 and speech still running this is segment 1; with
      // a count of 0 and speech finished nothing is skipped.
      int32_t Segment = m_iTutorialSegCount;
      if (!Tutorial()->GetCurrentSegmentFinished()) ++Segment;
      if (Segment > 2) Segment = 2;
      if (Segment > 0) Tutorial()->SkipToSegment(Segment);
      m_iTutorialSegCount = 2;
    }
    // The series' textures and background.
    SeriesTextureString(m_EpisodeTextureReplaceString, Series);
    SetBackground(Series);
    // A locked or closing row is not chosen.
    const int32_t Lock = GetLockState(Row);
    // Returns before m_SelectedIndex is changed. In the first-unlock mode a press on a closing row
    // would otherwise displace the chosen row that the animation reports are compared with.
    if (Lock == LOCK_CLOSING || Lock == LOCK_LOCKED) return;
#if ORBIAN_RELEASE_BUILD
    // Has to be read before the next assignment overwrites m_SelectedIndex.
    const bool bNoneSelectedYet = m_SelectedIndex < 0;
#endif
    m_SelectedIndex = Row;
    // The value the choice stands for.
    int32_t Value = Series;
    switch (m_Mode) {
      case QUIZ:
        tScreenQuizStart::SetScreenMode(QUIZ);
        tQuizEngine::Instance()->SetSeriesIndex(Series);
        break;
      case QUESTUNLOCKFIRSTSERIES:
        if (Series < Count && !IsUnlocked(Series)) {
          // Unlocked before the other rows close, so pressing the same row again no longer enters
          // this branch.
          UnlockInProgression(Series);
          // The other rows close through their models' animation; rows
          // without models close at once and the screen moves on now.
          const bool bAnimated = HoldsModels(pRow ? pRow : pCtrl);
          for (int32_t Other = 0; Other < m_pSeriesSelectDS->m_NumOptions; ++Other)
            if (Other != Row) SetLockState(Other, bAnimated ? LOCK_CLOSING : LOCK_LOCKED);
          Refresh();
          tScreenUtil::PlayNextTutorialSegment();
          // With no models there will be no animation report to trigger the move, so it is made
          // here.
          if (!bAnimated) MoveOnWithFirstSeries();
#if ORBIAN_RELEASE_BUILD
        } else if (Series < Count && bNoneSelectedYet) {
          // The series is already unlocked and this is the first choice since the screen gained
          // focus, so no rows need closing. A repeated press while the others close does not get
          // here, because m_SelectedIndex is already set.
          MoveOnToDifficulty(Series);
#endif
        }
        return;
      case JIGSAW:
      case SQUARE:
      case SLIDER:
        // The subtraction relies on the three puzzle modes being consecutive: it gives 0 for
        // jigsaw, 1 for square and 2 for slider. Value is then a packed parameter rather than a
        // plain series index.
        Value = MakeParam(Series, m_Mode - JIGSAW, 0);
        break;
      case ZANTIC:
        tScreenQuizStart::SetScreenMode(ZANTIC);
        tScreenTeamSelect::SetNextScreen(tScreenTeamSelect::ZanticScreen);
        tZanticMgr::Instance()->SetSeries(Series);
        break;
      default:
        break;
    }
    // The chosen series.
    tScreenGameOptions::SetCurrentSeries(Value);
    // On to the difficulty, or on to the mode's next screen.
    if (m_Mode == QUEST) {
      MoveOnToDifficulty(Value);
    } else {
      char Path[64];
      std::snprintf(Path, sizeof(Path), "//MenuLib/Main/%s", s_Modes[m_Mode].m_pScreen);
      tMenuLib::GoTo(Path, Value, s_Modes[m_Mode].m_bKeepOpen);
    }
    return;
  }

  if (Action == ACTION_ANIMCOMPLETE) {
    // For this action pParent is not a control but carries flag bits, so it must not be
    // dereferenced.
    const uintptr_t Flags = reinterpret_cast<uintptr_t>(pParent);
    if (m_SelectedIndex == -1 || !(Flags & 2) || User < 0) return;
    const int32_t Lock = GetLockState(Row);
    int32_t NewState = Lock;
    if (Lock == LOCK_CLOSING) {
      NewState = LOCK_LOCKED;
    } else if (Lock == LOCK_OPENING) {
      UnlockInProgression(Series);
      NewState = LOCK_OPEN;
    } else {
      return;
    }
    SetLockState(Row, NewState);
    Refresh();
    if (m_Mode != QUESTUNLOCKFIRSTSERIES) return;
    // Moves on when the last of the other rows has settled. With 5 rows and row 2 chosen, the
    // reports of rows 0, 1 and 3 return here because row 4 is still closing; its own report finds
    // them all locked.
    for (int32_t Other = 0; Other < m_pSeriesSelectDS->m_NumOptions; ++Other)
      if (Other != m_SelectedIndex && GetLockState(Other) != NewState) return;
    MoveOnWithFirstSeries();
  }
}

// Needs a valid m_SelectedIndex, which both callers in SelectSeries ensure. If the quest narration
// is current, the move is left to Update; otherwise it happens at once.
void tScreenSeriesSelect::MoveOnWithFirstSeries() {
  const int32_t Chosen = m_pSeriesSelectDS->m_SeriesIndex[m_SelectedIndex];
  if (Tutorial()->GetCurrentTutorial() == tTutorialManager::QUEST_SERIES) {
    m_bWaitingOnNarration = true;
    m_nSelectedSeries = Chosen;
  } else {
    MoveOnToDifficulty(Chosen);
  }
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
void* tScreenSeriesSelect::Enter(tMLScreen*, int32_t Param1, void*, void*, void*) {
  // The unlock delay in Update is counted from the opening of the screen.
  m_DelayStartTime = QFSys_GetTime();
  SetRandomHighlights(false);
  tSeriesSelectMode Mode = static_cast<tSeriesSelectMode>(Param1);
  if (Param1 < 0 || Param1 >= NUM_MODES) {
    QFFAILF("4;Series select mode %d is not a mode", static_cast<int>(Param1));
    Mode = m_Mode;
  }
  // The switch below must use this result, since SetUp may have turned quest mode into the
  // first-unlock mode.
  m_Mode = SetUp(Mode);
  m_bWaitingForGlobeTransition = false;
  m_bWaitingOnNarration = false;
  tTutorialManager* pTM = Tutorial();
  switch (m_Mode) {
    case QUIZ:
#if ORBIAN_RELEASE_BUILD
      // Leave does not clear the index, so one still set here means a row was chosen earlier, and
      // the set-up narration is not prepared again.
      if (m_SelectedIndex >= 0) break;
#endif
      pTM->PrepareTutorial(tTutorialManager::QUIZ_SETUP, false);
      break;
    case QUESTUNLOCKFIRSTSERIES:
      pTM->PrepareTutorial(tTutorialManager::QUEST_SERIES, false);
      tScreenUtil::PlayNextTutorialSegment();
      break;
    case QUEST:
      pTM->PrepareTutorial(tTutorialManager::QUEST_SERIES, false);
      pTM->SkipToSegment(2);
      break;
    default:
      break;
  }
  Refresh();
  return nullptr;
}

void* tScreenSeriesSelect::GainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  m_bWaitingForGlobeTransition = false;
  // Clears the earlier choice so that returning to this screen starts afresh.
  m_SelectedIndex = -1;
  return nullptr;
}

void* tScreenSeriesSelect::Leave(tMLScreen*, int32_t, void*, void*, void*) {
  // Going back ends the narration and drops the current series and its background. Going forward
  // keeps them for the next screen.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) {
    Tutorial()->KillTutorial();
    SetBackground(HOME_BACKGROUND);
    tScreenGameOptions::SetCurrentSeries(-1);
  }
  // Covers the whole array, as SetUp writes the states of the offered rows alone and a closed row
  // could otherwise linger.
  for (int32_t Row = 0; Row < MAXOPTIONS; ++Row) SetLockState(Row, LOCK_OPEN);
  m_iTutorialSegCount = 0;
  SetRandomHighlights(true);
  return nullptr;
}

void* tScreenSeriesSelect::Update(tMLScreen*, int32_t, void*, void*, void*) {
  tTutorialManager* pTM = Tutorial();
  // The narration being waited on.
  if (m_bWaitingOnNarration) {
    if (IsNarrationCurrent()) {
      // In the quest modes the wait ends when no segment remains and the current one has finished.
      // With 2 remaining and the current one finished, the next is played and the wait goes on. If
      // no narration is current any more, the move is made directly.
      const int32_t Least = m_Mode == QUEST || m_Mode == QUESTUNLOCKFIRSTSERIES ? 1 : 0;
      const bool bFinished = pTM->GetCurrentSegmentFinished();
      if (pTM->GetSegmentsRemaining() >= Least || !bFinished) {
        if (bFinished) tScreenUtil::PlayNextTutorialSegment();
        return nullptr;
      }
    }
    // Cleared before moving on, so the move is made once.
    m_bWaitingOnNarration = false;
    MoveOnToDifficulty(m_nSelectedSeries);
    return nullptr;
  }
  // The next series to unlock, announced in quest mode.
  if (m_Mode == QUEST && m_pSeriesSelectDS) {
    const int32_t Next = tDBPackage::Get().GetProgression().GetNextSeriesToUnlock();
    const uint32_t Now = QFSys_GetTime();
    // Unsigned subtraction stays right when the clock wraps: a start of 4294967290 and a time of
    // 10 give 16 ms. Restarting the delay below spaces out the attempts, even when no row matches.
    if (Next >= 0 && Now - m_DelayStartTime > UNLOCK_DELAY_MS) {
      m_DelayStartTime = Now;
      for (int32_t Row = 0; Row < m_pSeriesSelectDS->m_NumOptions; ++Row) {
        // Just a row still locked is opened, so one already opening or open is not announced
        // again.
        if (m_pSeriesSelectDS->m_SeriesIndex[Row] != Next || GetLockState(Row) != LOCK_LOCKED) continue;
        SetLockState(Row, LOCK_OPENING);
        pTM->PrepareTutorial(tTutorialManager::SERIES_COMPLETE, false);
        tScreenUtil::PlayNextTutorialSegment();
        UnlockInProgression(Next);
        Refresh();
      }
    }
  }
  // The quiz's tutorial segments.
  if (m_Mode == QUIZ && pTM->GetNextSegmentReady() && pTM->GetCurrentSegmentFinished() && m_iTutorialSegCount < 2) {
    ++m_iTutorialSegCount;
    tScreenUtil::PlayNextTutorialSegment();
  }
  return nullptr;
}
