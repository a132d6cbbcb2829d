/*
 * Takes the player's choices of series, length and difficulty and hands them to the quiz engine,
 * the card game or the active profile, then moves to the next screen. Start-up creates the data
 * source and the select functions first and binds the screen handlers once the screens can be
 * found. Two static values steer the route: the mode picks the length texts and what follows the
 * length screen, and the parameter that opened the difficulty screen tells a quiz from a quest. A
 * quest's choice does not change screen at once; the difficulty screen's update handler waits for
 * a screen grab to finish.
 */
#include "Screen/ScreenQuizStart.h"

#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFText/QFText.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenTeamSelect.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticMgr.h"

tScreenSeriesSelect::tSeriesSelectMode tScreenQuizStart::m_eMode = tScreenSeriesSelect::QUIZ;
// Zero while the difficulty screen serves a quiz. For a quest it is one more than the parameter
// passed on to the globe menu, so 1 stands for parameter 0.
int32_t tScreenQuizStart::m_SetDifficultyOfQuest = 0;
// Set when a quest's difficulty is chosen; cleared by StartedGlobeTransition or by the next
// opening of the difficulty screen.
bool tScreenQuizStart::m_bWaitingForGlobeTransition = false;
tMLDS* tScreenQuizStart::s_pDS = nullptr;
tMLScreen* tScreenQuizStart::s_pStartScreen = nullptr;
tMLScreen* tScreenQuizStart::s_pLengthScreen = nullptr;
tMLScreen* tScreenQuizStart::s_pDifficultyScreen = nullptr;

namespace {

typedef tScreenQuizStart tQS;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// The three choices of each screen are 0 to 2 (short, medium, long; child,
// teen, adult).  Anything else comes from a faulty description file.
bool IsChoice(int32_t Param) {
  QFASSERTF(Param >= 0 && Param <= 2, "Select parameter %d is not a choice of 0 to 2", static_cast<int>(Param));
  // The range is tested again here so that callers can stop on a bad value even if the assertion
  // lets the program continue: 2 passes, while 3 and -1 return false.
  return Param >= 0 && Param <= 2;
}

// A text of the main table, or its key while no table is loaded.
const char* MainText(const char* pKey) {
  tQFText* pText = tMain::GetMainText();
  const char* pValue = pText ? pText->MessageLookUp(pKey) : nullptr;
  // A key that the loaded table does not know also falls back to the key itself, so the caller
  // gets a printable text either way.
  return pValue ? pValue : pKey;
}

tProfile* ActiveProfile() {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  return pSave ? pSave->GetActiveProfile() : nullptr;
}

bool IsGoingBack() { return tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV; }

}  // namespace

void tScreenQuizStart::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (s_pDS) return;
  s_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  if (!s_pDS) return;
  typedef tQFVars::tVar tV;
  // The entry with TYPE_INVALID ends the list, as CreateVarsFromList is given no count. The IDs
  // must match those used in the SetString and SetInteger calls, which find the variables by them.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_CONSTPSTRING, "MenuTitleString", ID_MTSR, 0},
      {tV::TYPE_CONSTPSTRING, "QuizTitleString", ID_QTSR, 0},
      {tV::TYPE_CONSTPSTRING, "QuizDescription", ID_QUDE, 0},
      {tV::TYPE_CONSTPSTRING, "EpisodeName", ID_EPNA, 0},
      {tV::TYPE_CONSTPSTRING, "SeriesName", ID_SENA, 0},
      {tV::TYPE_CONSTPSTRING, "Short", ID_LEN0, 0},
      {tV::TYPE_CONSTPSTRING, "Medium", ID_LEN1, 0},
      {tV::TYPE_CONSTPSTRING, "Long", ID_LEN2, 0},
      {tV::TYPE_INTEGER, "Difficulty", ID_DIFF, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  s_pDS->CreateVarsFromList(s_Vars);
  // Must follow CreateVarsFromList, which makes the variables written here. If no text table is
  // loaded yet, these are bare keys; OnEnterLength writes them again when the screen opens.
  SetLengthDS();
  s_pDS->SetString(Id(ID_QTSR), "Quiz/Episode Title here!");
  s_pDS->SetString(Id(ID_QUDE), "Quiz description here.");
  s_pDS->SetString(Id(ID_EPNA), "Episode Name");
  s_pDS->SetString(Id(ID_SENA), "Series Name");
  s_pDS->SetInteger(Id(ID_DIFF), tProfile::DIFFICULTY_TEEN);
  tMLBaseControl::CreateFunction("//menulib/quiz/PreQuizScreenClick", ButtonClicked);
  tMLBaseControl::CreateFunction("//menulib/quiz/SetDifficulty", SetDifficulty);
  tMLBaseControl::CreateFunction("//menulib/quiz/SetSeriesIndex", SetSeriesIndex);
  tMLBaseControl::CreateFunction("//menulib/quiz/SetQuizRoundLength", SetQuizMiniRoundLength);
}

void tScreenQuizStart::InitialisePreScreenFunctions() {
  tMLSelectFunc* pFn = tMLSelectFunc::FindOrCreate("//menulib/main/score_widgets/LeaveScoreScreen");
  if (pFn) pFn->SetFn(&tQuizEngine::LeaveScoreScreen);
}

void tScreenQuizStart::InitialisePostLoad() {
  s_pStartScreen = tScreenUtil::FindScreen(START_SCREEN_PATH);
  if (s_pStartScreen) s_pStartScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, OnLeave);
  s_pLengthScreen = tScreenUtil::FindScreen(LENGTH_SCREEN_PATH);
  if (s_pLengthScreen) {
    s_pLengthScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, OnEnterLength);
    s_pLengthScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, OnLeaveLength);
  }
  s_pDifficultyScreen = tScreenUtil::FindScreen(DIFFICULTY_SCREEN_PATH);
  if (s_pDifficultyScreen) {
    s_pDifficultyScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, OnEnterDifficulty);
    s_pDifficultyScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, OnUpdateDifficulty);
    s_pDifficultyScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, OnLeaveDifficulty);
  }
}

void tScreenQuizStart::SetLengthDS() {
  if (!s_pDS) return;
  // Any mode other than QUIZ gets the card game's title and round texts.
  const bool bQuiz = m_eMode == tScreenSeriesSelect::QUIZ;
  s_pDS->SetString(Id(ID_MTSR), MainText(bQuiz ? "QUIZ_LENGTH_TITLE" : "ZANTIC_LENGTH_TITLE"));
  s_pDS->SetString(Id(ID_LEN0), MainText(bQuiz ? "quiz_short_question_round" : "quiz_short_round"));
  s_pDS->SetString(Id(ID_LEN1), MainText(bQuiz ? "quiz_medium_question_round" : "quiz_medium_round"));
  s_pDS->SetString(Id(ID_LEN2), MainText(bQuiz ? "quiz_long_question_round" : "quiz_long_round"));
}

void tScreenQuizStart::PlayNextTutorialSegment() { tScreenUtil::PlayNextTutorialSegment(); }

// ---------------------------------------------------------------------------
// Select functions
// ---------------------------------------------------------------------------
void tScreenQuizStart::ButtonClicked(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_MAINACTION) tQuizEngine::Instance()->StartQuiz();
}

void tScreenQuizStart::SetSeriesIndex(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  // The mode is left alone here, so the length screen follows whatever SetScreenMode last set.
  tQuizEngine::Instance()->SetSeriesIndex(pCtrl->GetSelectFnParam());
  tMenuLib::GoTo("//MenuLib/Main/quiz_length", 0, false);
}

void tScreenQuizStart::SetQuizMiniRoundLength(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t,
                                              void*) {
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  const int32_t Param = pCtrl->GetSelectFnParam();
  if (!IsChoice(Param)) return;
  // With parameter 2, a quiz stores round length 2 and opens the difficulty screen with 0, which
  // marks it as a quiz and not a quest. A card game stores game length 2 and goes straight to team
  // select, with no difficulty step.
  if (m_eMode == tScreenSeriesSelect::QUIZ) {
    tQuizEngine::Instance()->SetRoundLength(static_cast<uint32_t>(Param));
    tMenuLib::GoTo("//MenuLib/Main/quiz_difficulty", 0, true);
  } else {
    tZanticMgr::Instance()->SetGameLength(static_cast<tZanticMgr::tGameLength>(Param));
    tMenuLib::GoTo("//MenuLib/Main/teamselect", 0, false);
  }
}

void tScreenQuizStart::SetDifficulty(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  // While a quest waits for its grab, further presses are ignored, so the difficulty cannot change
  // and no second grab is requested.
  if (Action != ACTION_MAINACTION || !pCtrl || m_bWaitingForGlobeTransition) return;
  const int32_t Param = pCtrl->GetSelectFnParam();
  // A difficulty outside the three would be stored in the profile and saved.
  if (!IsChoice(Param)) return;
  const tProfile::tQuestionDifficulty Difficulty = static_cast<tProfile::tQuestionDifficulty>(Param);
  // A quest keeps its difficulty in the profile and stays on this screen until OnUpdateDifficulty
  // sees the grab done. A quiz gives it to the engine and leaves at once.
  if (m_SetDifficultyOfQuest != 0) {
    if (tProfile* pProfile = ActiveProfile()) pProfile->SetDifficulty(Difficulty);
    tMain::Get().SetGrabScreen();
    m_bWaitingForGlobeTransition = true;
    return;
  }
  tScreenTeamSelect::SetNextScreen(tScreenTeamSelect::QuizScreen);
  tQuizEngine::Instance()->SetDifficulty(Difficulty);
  tMenuLib::GoTo("//MenuLib/Main/teamselect", 0, false);
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
void* tScreenQuizStart::OnLeave(tMLScreen*, int32_t, void*, void*, void*) { return tScreenUtil::CloseAnswer(); }

void* tScreenQuizStart::OnEnterLength(tMLScreen*, int32_t, void*, void*, void*) {
  SetLengthDS();
  // Returning from a later screen does not advance the tutorial again.
  if (m_eMode == tScreenSeriesSelect::QUIZ && !IsGoingBack()) PlayNextTutorialSegment();
  return nullptr;
}

void* tScreenQuizStart::OnLeaveLength(tMLScreen*, int32_t, void*, void*, void*) {
  // Matches OnEnterLength, which starts tutorial segments in QUIZ mode only.
  if (m_eMode == tScreenSeriesSelect::QUIZ)
    if (tTutorialManager* pTM = tSoundManager::GetTutorialManager()) pTM->SkipToSegment(0);
  return nullptr;
}

void* tScreenQuizStart::OnEnterDifficulty(tMLScreen* pScreen, int32_t Param1, void*, void*, void*) {
  // A flag left over from an earlier visit would make SetDifficulty ignore every press, and with
  // no grab pending OnUpdateDifficulty would leave the screen straight away.
  m_bWaitingForGlobeTransition = false;
  if (!IsGoingBack()) PlayNextTutorialSegment();
  m_SetDifficultyOfQuest = Param1;
  if (pScreen) pScreen->ClearHighlightHistory(-1);
  // This value stands when there is no active profile, so the data source receives a real
  // difficulty in every case.
  int32_t Difficulty = tProfile::DIFFICULTY_TEEN;
  if (tProfile* pProfile = ActiveProfile()) Difficulty = pProfile->GetDifficulty();
  // A profile that never chose shows the middle difficulty.
  if (Difficulty == tProfile::DIFFICULTY_NOTSET) Difficulty = tProfile::DIFFICULTY_TEEN;
  if (s_pDS) s_pDS->SetInteger(Id(ID_DIFF), Difficulty);
  return nullptr;
}

void* tScreenQuizStart::OnUpdateDifficulty(tMLScreen*, int32_t, void*, void*, void*) {
  // The request set by SetGrabScreen has to clear before the screen changes. A stored 1 then opens
  // the globe menu with parameter 0, and 3 with 2. The flag stays set here because the globe menu
  // reads it as it opens.
  if (m_bWaitingForGlobeTransition && !tMain::Get().IsGrabScreenSet())
    tMenuLib::GoTo("//MenuLib/Main/globemenu", m_SetDifficultyOfQuest - 1, false);
  return nullptr;
}

void* tScreenQuizStart::OnLeaveDifficulty(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
