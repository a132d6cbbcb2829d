/*
 * Keeps the state the question classes share: the content question, the order of its answers on
 * screen and each team's answer, verdict, place and time. ProcessPadEntry turns released buttons
 * into SelectAnswer calls, which map a slot through the answer order to a content answer and pass
 * the team to SetTeamComplete. The order must therefore exist before any answer, and a verdict
 * must be stored before CheckQuestionComplete reads it. Answer numbers count from 1, while order
 * entries, content answers and m_CorrectAnswer count from 0. At the end, tAnswer shows a picture
 * from a media set it borrows.
 */
#include "Quiz/QuestionType.h"

#include <cstring>

#include "Audio/QuizSound.h"
#include "Cursor/Cursor.h"
#include "FE/FEMediaItem.h"
#include "Main/Main.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFText/QFText.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Util/Rand.h"
#include "XQMem/XQMem.h"

namespace {

// The screen of each question type; null keeps the path held.
const char* ScreenOfType(tDBQuestion::tQuestionType Type) {
  // The grouping differs from that of GenerateQuestionType: QUESTIONTYPE_STANDARD2 is asked by the
  // same class as QUESTIONTYPE_STANDARD but has its own screen.
  switch (Type) {
    case tDBQuestion::QUESTIONTYPE_STANDARD:
    case tDBQuestion::QUESTIONTYPE_ODDONEOUT:
    case tDBQuestion::QUESTIONTYPE_FACTS:
    case tDBQuestion::QUESTIONTYPE_ANIMALTRACKER:
      return "//menulib/main/quiz_std_01_models";
    case tDBQuestion::QUESTIONTYPE_OBSERVATION:
    case tDBQuestion::QUESTIONTYPE_MEMORYTEST:
    case tDBQuestion::QUESTIONTYPE_TRUEORFALSE:
    case tDBQuestion::QUESTIONTYPE_STANDARD2:
      return "//menulib/main/quiz_std_02_models";
    case tDBQuestion::QUESTIONTYPE_STANDARD3:
      return "//menulib/main/quiz_std_03_models";
    case tDBQuestion::QUESTIONTYPE_WHATISIT:
      return "//menulib/main/quiz_what_is_it";
    case tDBQuestion::QUESTIONTYPE_HOMELOCATION:
    case tDBQuestion::QUESTIONTYPE_GEOCHALLENGE:
      return "//menulib/main/quiz_fake_globe";
    case tDBQuestion::QUESTIONTYPE_LOST:
    case tDBQuestion::QUESTIONTYPE_ANIMALCLASSES:
      return "//menulib/main/quiz_folders";
    case tDBQuestion::QUESTIONTYPE_HIGHERORLOWER:
      return "//menulib/main/quiz_higher_lower";
    case tDBQuestion::QUESTIONTYPE_SIZEMEUP:
      return "//menulib/main/quiz_size_me_up";
    case tDBQuestion::QUESTIONTYPE_FASTFOCUS:
      return "//menulib/main/quiz_fast_focus";
    case tDBQuestion::QUESTIONTYPE_ANAGRAM:
      return "//menulib/main/quiz_anagram_models";
    default:
      return nullptr;
  }
}

// The answer a released-button mask picks (1 to 4), tested in this order, or
// 0 for none of the four.
int32_t AnswerOfMask(uint32_t Mask) {
  // One mask gives one answer: down and left released together give 1, and the left press is
  // dropped.
  if (Mask & tQFInput::ACTION_DOWN) return 1;
  if (Mask & tQFInput::ACTION_RIGHT) return 2;
  if (Mask & tQFInput::ACTION_LEFT) return 3;
  if (Mask & tQFInput::ACTION_UP) return 4;
  return 0;
}

// Keeps at most Size - 1 characters; strncpy adds no terminator when the source is that long,
// hence the last write. It also fills the rest of a short copy with zeros, so pDest must really
// hold Size characters even for a short text.
void CopyText(char* pDest, int32_t Size, const char* pSource) {
  std::strncpy(pDest, pSource, static_cast<size_t>(Size) - 1);
  pDest[Size - 1] = '\0';
}

}  // namespace

// The answer order stays null until RandomiseAnswers or ClaimFixedAnswerOrder claims it, whereas
// the media set exists from construction until Release.
tQuestionType::tQuestionType()
    : m_pQuestion(nullptr),
      m_pAnswerIndex(nullptr),
      m_pMediaSet(nullptr),
      m_CorrectAnswer(-1),
      m_CountTeamsAnswered(0),
      m_CurrentAnimation(QA_TYPE_OFF),
      m_AnimComplete(false),
      m_UpdatedAnim(false),
      m_QuestionComplete(false) {
  // These are the values that mean "not answered", and the readers return the same ones for a team
  // out of range.
  for (int32_t i = 0; i < MAX_TEAMS; ++i) {
    m_pChosenAnswer[i] = nullptr;
    m_ChosenAnswerIndex[i] = -1;
    m_ChosenAnswerNum[i] = 0;
    m_TeamComplete[i] = false;
    m_AnsweredCorrect[i] = false;
    m_TeamAnswerOrder[i] = -1;
    m_TeamAnswerTime[i] = 0;
  }
  m_CurrentScreen[0] = '\0';
  m_TransitionAssetPath[0] = '\0';
  // Not the virtual form: a class's override does not exist yet.
  m_QuestionComplete = false;
  m_pMediaSet = new (XQMEM_NORMAL, __LINE__, "QuestionType.cpp") tFEMediaItemSet();
}

// A class's own Release can no longer be reached from here, so whatever a derived class claims
// must be freed by that class. Release nulls its pointers, which makes this second call harmless
// after an explicit one.
tQuestionType::~tQuestionType() { tQuestionType::Release(); }

void tQuestionType::Initialise(const tDBQuestion* pQuestion) { SetDBQuestion(pQuestion); }

// Meant to be polled: the set is updated before the test, so the result reflects this call. After
// Release there is no set and nothing to wait for.
bool tQuestionType::IsLoadComplete() {
  if (!m_pMediaSet) return true;
  m_pMediaSet->Update();
  return !m_pMediaSet->AreAnyPending();
}

// The media set is claimed only in the constructor, so a released object cannot load media again.
// The order can be claimed anew, but until then SelectAnswer records nothing.
void tQuestionType::Release() {
  QFDeleteArray(m_pAnswerIndex);
  m_pAnswerIndex = nullptr;
  if (m_pMediaSet) {
    m_pMediaSet->Release();
    QFDelete(m_pMediaSet);
    m_pMediaSet = nullptr;
  }
}

bool tQuestionType::UpdateWhileAnimating() {
  m_CurrentAnimation = QA_TYPE_OFF;
  return false;
}

void tQuestionType::TriggerQuestionAnim(int32_t, int32_t, int32_t) {}

bool tQuestionType::LeaveQuestion() { return true; }

// CopyText pads to the full TRANSITION_PATH_SIZE, so a smaller buffer would be overrun even by an
// empty path.
void tQuestionType::GetTransitionAssetPath(char* pBuffer) {
  if (pBuffer) CopyText(pBuffer, TRANSITION_PATH_SIZE, m_TransitionAssetPath);
}

// Records the mode and starts its audio but does not touch the question screen; that is done by
// SetScreenAnimation, with UsualScreenState giving the state for a mode.
void tQuestionType::PlayAnimation(tAnimationMode AnimationMode) {
  m_CurrentAnimation = AnimationMode;
  tQuizEngine::Instance()->GetQuizSound()->PlayAnimationAudio(AnimationMode, GetQuestionType());
}

bool tQuestionType::SelectAndJudge(int32_t AnswerNum, int32_t TeamIndex) {
  // Both come from the screens and the session: outside 1 to 4 and 0 to 3
  // there is nothing to record or judge.
  if (!IsTeam(TeamIndex) || AnswerNum < 1 || AnswerNum > NUM_ANSWER_SLOTS) return false;
  // The qualified call skips the class's override, which could otherwise call back into this
  // method without end.
  tQuestionType::SelectAnswer(AnswerNum, TeamIndex);
  // A team that answered earlier passes this test too; the base kept its first answer, so the
  // verdict comes out the same.
  if (!m_TeamComplete[TeamIndex]) return false;
  const tDBQuestion::tAnswer* pChosen = m_pChosenAnswer[TeamIndex];
  m_AnsweredCorrect[TeamIndex] = pChosen && pChosen->IsCorrect();
  return true;
}

int32_t tQuestionType::UsualScreenState(tAnimationMode AnimationMode) {
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
      return 1;
    case QA_TYPE_MAIN_OFF:
      return 4;
    case QA_TYPE_IDLE_PLAY:
      return 3;
    case QA_TYPE_QUESTION_ANSWER_01:
    case QA_TYPE_QUESTION_ANSWER_02:
    case QA_TYPE_QUESTION_ANSWER_03:
    case QA_TYPE_QUESTION_ANSWER_04:
      // Relies on the four answer modes being consecutive: QA_TYPE_QUESTION_ANSWER_02 is 6, giving
      // 8 + (6 - 5) = 9.
      return 8 + (AnimationMode - QA_TYPE_QUESTION_ANSWER_01);
    default:
      return -1;
  }
}

void tQuestionType::SetScreenAnimation(int32_t State, bool bComplete) {
  // Lets the -1 of UsualScreenState be passed straight in: the flags of the running animation then
  // stay as they are.
  if (State < 0) return;
  m_UpdatedAnim = false;
  m_AnimComplete = bComplete;
  tScreenQuestionTypeOne::SetAnimationState(State, false);
}

bool tQuestionType::IdleOnceOpened() {
  if (m_AnimComplete) PlayAnimation(QA_TYPE_IDLE_PLAY);
  return false;
}

// Without a cursor the camera counts as still, and m_AnimComplete alone decides.
bool tQuestionType::LeavingWithCamera() const {
  tCursor* pCursor = GetUserCursor(0);
  return (pCursor && pCursor->GetCameraMoveInProgress()) || !m_AnimComplete;
}

void tQuestionType::HighlightCorrectAnswers() {
  // An unset m_CorrectAnswer of -1 becomes button 0, which is why the loop starts at 0: that case
  // is met there and reported, while buttons 1 to 4 are still disabled.
  const int32_t Correct = m_CorrectAnswer + 1;
  for (int32_t Button = 0; Button <= NUM_ANSWER_SLOTS; ++Button) {
    if (Button == Correct && Button != 0) {
      tScreenQuestionTypeOne::SetAnswerHighlighted(Button, false, tScreenQuestionTypeOne::tHighLight_Correct);
      // Button + 4 is the button's answer mode: m_CorrectAnswer 2 means button 3 and mode 7,
      // QA_TYPE_QUESTION_ANSWER_03.
      PlayAnimation(static_cast<tAnimationMode>(Button + 4));
      tScreenQuestionTypeOne::SetAnswerDisabled(Button, true);
    } else if (Button == Correct) {
      QFASSERT(false, "The question recorded no correct answer to highlight.");
      tScreenQuestionTypeOne::SetAnswerHighlighted(0, false, tScreenQuestionTypeOne::tHighLight_Correct);
    } else {
      tScreenQuestionTypeOne::SetAnswerDisabled(Button, true);
    }
  }
}

void tQuestionType::HighlightSelectedAnswers() {}

void tQuestionType::RegisterImagesWithGallery() {
  tScreenGallery::RegisterTaggableMediaSet(m_pMediaSet, tQuizEngine::Instance()->GetSeriesIndex());
}

void tQuestionType::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  // Both come from the screens and the session: outside their ranges there
  // is no slot of the answer order nor a team entry to record.
  if (!IsTeam(TeamIndex) || AnswerNum < 1 || AnswerNum > NUM_ANSWER_SLOTS) return;

  // The flag follows the quiz's current question, not this object, and stays false when there is
  // no quiz or no current question.
  bool bMultiSel = false;
  if (tQuiz* pQuiz = tQuizEngine::Instance()->GetQuiz())
    if (tQuestionType* pCurrent = pQuiz->GetCurrentQuestion())
      bMultiSel = pCurrent->GetQuestionType() == tDBQuestion::QUESTIONTYPE_SIZEMEUP;
  // Comes before the test for an earlier answer, so a repeated press is still heard although it
  // records nothing.
  tQuizEngine::Instance()->GetQuizSound()->PlaySelectedAnswer(AnswerNum, TeamIndex, bMultiSel);

  if (m_TeamComplete[TeamIndex]) return;
  if (!m_pQuestion || !m_pAnswerIndex) {
    QFASSERT(false, "SelectAnswer on a question without content question or answer order.");
    return;
  }
  // The answer order always permutes 0 to 3, but a question may hold fewer
  // answers: a slot naming none records nothing.
  const uint32_t Index = m_pAnswerIndex[AnswerNum - 1];
  // With the order 2, 0, 3, 1 and a question of two answers, slot 1 names answer 2 and is refused,
  // while slot 2 names answer 0 and is recorded. A refused team stays open and can press again.
  if (Index >= static_cast<uint32_t>(m_pQuestion->GetNumAnswers())) return;
  m_pChosenAnswer[TeamIndex] = m_pQuestion->GetAnswer(static_cast<int32_t>(Index));
  m_ChosenAnswerIndex[TeamIndex] = static_cast<int32_t>(Index);
  m_ChosenAnswerNum[TeamIndex] = AnswerNum;
  // The verdict is not set here: the caller judges the stored answer afterwards, before it checks
  // for completion.
  SetTeamComplete(TeamIndex);
}

// Searches the slots in screen order. With four answers in the order 2, 0, 3, 1 and content answer
// 0 correct, the second slot matches and the result is 2. A 0 means none was found, which a caller
// subtracting 1 stores as -1.
int32_t tQuestionType::GetCorrectAnswerNum() {
  if (!m_pQuestion || !m_pAnswerIndex) return 0;
  for (int32_t Slot = 0; Slot < m_pQuestion->GetNumAnswers() && Slot < NUM_ANSWER_SLOTS; ++Slot) {
    const uint32_t Index = m_pAnswerIndex[Slot];
    if (Index >= static_cast<uint32_t>(m_pQuestion->GetNumAnswers())) continue;
    const tDBQuestion::tAnswer* pAnswer = m_pQuestion->GetAnswer(static_cast<int32_t>(Index));
    if (pAnswer && pAnswer->IsCorrect()) return Slot + 1;
  }
  return 0;
}

void tQuestionType::SetQuestionComplete(bool bComplete) { m_QuestionComplete = bComplete; }

// Must run before the answer texts are put on screen: shuffling later would make SelectAnswer map
// a button to another answer than the one shown on it. An order already claimed is reused.
void tQuestionType::RandomiseAnswers() {
  if (!m_pAnswerIndex)
    m_pAnswerIndex = QFNewArray<uint32_t>(NUM_ANSWER_SLOTS, XQMEM_NORMAL, __LINE__, "QuestionType.cpp");
  if (m_pAnswerIndex) tRand::Rand_GetIndicesEx<uint32_t>(m_pAnswerIndex, NUM_ANSWER_SLOTS);
}

// Clears only the completion flag; the teams' answers, places and count stay, so a team that has
// answered still cannot answer again.
void tQuestionType::ResetQuestion() { m_QuestionComplete = false; }

// Keeps the pointer without copying the question, so the question must outlive its use here.
void tQuestionType::SetDBQuestion(const tDBQuestion* pQuestion) {
  m_pQuestion = pQuestion;
  if (!pQuestion) return;
  if (const char* pScreen = ScreenOfType(pQuestion->GetQuestionType()))
    CopyText(m_CurrentScreen, SCREEN_PATH_SIZE, pScreen);
}

int32_t tQuestionType::GetQuestionTypeImageID() const {
  switch (GetQuestionType()) {
    case tDBQuestion::QUESTIONTYPE_STANDARD:
    case tDBQuestion::QUESTIONTYPE_ANIMALTRACKER:
    case tDBQuestion::QUESTIONTYPE_STANDARD2:
    case tDBQuestion::QUESTIONTYPE_STANDARD3:
      return 1519;
    case tDBQuestion::QUESTIONTYPE_OBSERVATION: return 1516;
    case tDBQuestion::QUESTIONTYPE_WHATISIT: return 1521;
    case tDBQuestion::QUESTIONTYPE_LOST: return 1514;
    case tDBQuestion::QUESTIONTYPE_ODDONEOUT: return 1517;
    case tDBQuestion::QUESTIONTYPE_FACTS: return 1509;
    case tDBQuestion::QUESTIONTYPE_HIGHERORLOWER: return 1512;
    case tDBQuestion::QUESTIONTYPE_SIZEMEUP: return 1518;
    case tDBQuestion::QUESTIONTYPE_FASTFOCUS: return 1510;
    case tDBQuestion::QUESTIONTYPE_MEMORYTEST: return 1515;
    case tDBQuestion::QUESTIONTYPE_ANIMALCLASSES: return 1508;
    case tDBQuestion::QUESTIONTYPE_GEOCHALLENGE: return 1511;
    case tDBQuestion::QUESTIONTYPE_ANAGRAM: return 1507;
    case tDBQuestion::QUESTIONTYPE_TRUEORFALSE: return 1520;
    // Also serves QUESTIONTYPE_HOMELOCATION and the QUESTIONTYPE_COUNT that GetQuestionType gives
    // without a question.
    default: return 1513;
  }
}

void tQuestionType::ProcessPadEntry() {
  // Buttons released while the answers animate are dropped, since nothing here keeps them for a
  // later frame.
  if (tScreenQuestionTypeOne::GetAnswersAnimating()) return;
  tMenuLib* pMenuLib = tMenuLib::Get();
  if (!tQuizEngine::Instance()->isQuizMode()) {
    // Outside quiz mode only menu user 0 is read, and the answer counts for team 0.
    if (const int32_t Answer = AnswerOfMask(pMenuLib->GetReleasedButtons(0))) SelectAnswer(Answer, 0);
    return;
  }
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  for (int32_t n = 0; n < NumTeams; ++n) {
    tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    if (!pTeam) continue;
    for (int32_t m = 0; m < pTeam->GetCount(); ++m) {
      const tGameSessionTeam::tParticipant* pMember = pTeam->GetMember(m);
      if (!pMember) continue;
      // A member bound to no menu user is skipped: user -1 would read as
      // "every user" in the menu library.
      const int32_t User = pMember->ToMenuLibIndex();
      if (User < 0 || User > 3) continue;
      // Records under the team's own index, as n is only its position among the participants. When
      // two teams press in the same frame, the one with the lower n takes the earlier place;
      // within a team the first member's recorded answer stands.
      if (const int32_t Answer = AnswerOfMask(pMenuLib->GetReleasedButtons(User)))
        SelectAnswer(Answer, pTeam->GetIndex());
    }
  }
}

bool tQuestionType::CheckQuestionComplete() {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  bool bComplete;
  if (!pEngine->isQuizMode()) {
    // A single player has no other team to wait for, so the first check ends the question.
    bComplete = true;
  } else {
    const tQuiz* pQuiz = pEngine->GetQuiz();
    const int32_t Mode = pQuiz ? pQuiz->GetRoundMode() : tQuiz::ROUND_MODE_POINTS_FOR_ALL;
    const int32_t NumTeams = pEngine->GetNumTeams();
    // Counts answers, right or wrong, so a question nobody got right still ends once every team
    // has answered.
    bComplete = m_CountTeamsAnswered >= NumTeams;
    if (Mode == tQuiz::ROUND_MODE_THEFT && m_CountTeamsAnswered > 0) {
      // Only the latest team to answer is looked at. With four teams, if the second to answer is
      // team 3 and it is right, the question ends at two answers. This needs m_AnsweredCorrect to
      // be stored before the call.
      const int32_t Last = m_TeamAnswerOrder[m_CountTeamsAnswered - 1];
      if (IsTeam(Last) && m_AnsweredCorrect[Last]) bComplete = true;
    }
  }
  // Completion is only ever set here; a false result leaves an earlier completion standing.
  if (bComplete) SetQuestionComplete(true);
  return bComplete;
}

void tQuestionType::SetTeamComplete(int32_t TeamIndex) {
  // A team answers once: a second record would run past the answer order.
  if (!IsTeam(TeamIndex) || m_TeamComplete[TeamIndex]) return;
  tScreenScoreWidget::ShowFlash(TeamIndex);
  tScreenScoreWidget::SetWidgetMainState(tScreenScoreWidget::WIDGET_ICON_QUESTIONMARK, TeamIndex);
  // The timer is stopped before its value is read below, so the stored time is the one at which
  // the team answered.
  tScreenScoreWidget::StopTimer(TeamIndex);
  if (tQuizEngine::Instance()->isQuizMode()) tScreenScoreWidget::PlaySelectAnimForMascot(TeamIndex);
  // The count before its increment is the next free place: if team 2 answers first, entry 0
  // becomes 2 and the count 1. Entries below the count are thus the teams in answering order, each
  // once.
  m_TeamAnswerOrder[m_CountTeamsAnswered] = TeamIndex;
  m_TeamAnswerTime[TeamIndex] = tScreenScoreWidget::GetTimerValueMS(TeamIndex);
  m_TeamComplete[TeamIndex] = true;
  ++m_CountTeamsAnswered;
}

// Has to run before Release, because without the media set the gallery is not called.
void tQuestionType::UnRegisterImagesWithGallery() {
  if (m_pMediaSet) tScreenGallery::UnregisterAllTaggableImages();
}

tDBQuestion::tQuestionType tQuestionType::GetQuestionType() const {
  return m_pQuestion ? m_pQuestion->GetQuestionType() : tDBQuestion::QUESTIONTYPE_COUNT;
}

// In these readers IsTeam is tested first, so an index out of range never reaches an array.
bool tQuestionType::GetTeamComplete(int32_t Team) const { return IsTeam(Team) && m_TeamComplete[Team]; }
bool tQuestionType::GetAnsweredCorrect(int32_t Team) const { return IsTeam(Team) && m_AnsweredCorrect[Team]; }
int32_t tQuestionType::GetChosenAnswerIndex(int32_t Team) const { return IsTeam(Team) ? m_ChosenAnswerIndex[Team] : -1; }
int32_t tQuestionType::GetChosenAnswerNum(int32_t Team) const { return IsTeam(Team) ? m_ChosenAnswerNum[Team] : 0; }
int32_t tQuestionType::GetTeamAnswerTime(int32_t Team) const { return IsTeam(Team) ? m_TeamAnswerTime[Team] : 0; }
const tDBQuestion::tAnswer* tQuestionType::GetChosenAnswer(int32_t Team) const {
  return IsTeam(Team) ? m_pChosenAnswer[Team] : nullptr;
}

// The inverse of GetTeamByAnswerOrder, found by search. Ask GetTeamComplete first, since a team
// without an answer raises the assertion.
int32_t tQuestionType::GetTeamAnswerOrder(int32_t Team) const {
  for (int32_t i = 0; i < m_CountTeamsAnswered && i < MAX_TEAMS; ++i)
    if (m_TeamAnswerOrder[i] == Team) return i;
  QFASSERT(false, "The team has not answered the question.");
  return -1;
}

// The entry can be as high as 3 even when the question has fewer answers, so compare it with
// GetNumAnswers before using it.
int32_t tQuestionType::GetAnswerIndex(int32_t Slot) const {
  if (!m_pAnswerIndex || Slot < 0 || Slot >= NUM_ANSWER_SLOTS) return -1;
  return static_cast<int32_t>(m_pAnswerIndex[Slot]);
}

int32_t tQuestionType::GetTeamByAnswerOrder(int32_t OrderIndex) const {
  if (OrderIndex < 0 || OrderIndex >= m_CountTeamsAnswered || OrderIndex >= MAX_TEAMS) return -1;
  return m_TeamAnswerOrder[OrderIndex];
}

// Never returns null: a missing table and an unknown id both give the empty text.
const char* tQuestionType::MainText(const char* pID) {
  tQFText* pText = tMain::GetMainText();
  const char* pValue = pText ? pText->MessageLookUp(pID) : nullptr;
  return pValue ? pValue : "";
}

bool tQuestionType::CanStartCamera() {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (pEngine->GetIsEngineMovingCamera()) return false;
  // The null test matters on its own: without it, a missing quiz screen would equal a missing
  // current screen and pass.
  if (!pEngine->GetQuizScreen() || tMLHistory::GetCurrentScreen() != pEngine->GetQuizScreen()) return false;
  tCursor* pCursor = GetUserCursor(0);
  if (pCursor && pCursor->GetCameraMoveInProgress()) return false;
  return pEngine->IsQuizIconAnimComplete();
}

// Slot n names answer n, unlike after RandomiseAnswers. An order already claimed is overwritten in
// place.
void tQuestionType::ClaimFixedAnswerOrder() {
  if (!m_pAnswerIndex)
    m_pAnswerIndex = QFNewArray<uint32_t>(NUM_ANSWER_SLOTS, XQMEM_NORMAL, __LINE__, "QuestionType.cpp");
  if (!m_pAnswerIndex) return;
  for (int32_t Slot = 0; Slot < NUM_ANSWER_SLOTS; ++Slot) m_pAnswerIndex[Slot] = static_cast<uint32_t>(Slot);
}

void tQuestionType::RecordTwoButtonAnswer(int32_t AnswerNum, int32_t TeamIndex, bool bButton3Right) {
  if (!IsTeam(TeamIndex) || (AnswerNum != 3 && AnswerNum != 2)) return;
  const bool bButton3 = AnswerNum == 3;
  // Equal flags mean right: with bButton3Right false, button 2 gives false == false and is right,
  // while button 3 is wrong.
  m_AnsweredCorrect[TeamIndex] = bButton3 == bButton3Right;
  const int32_t Entry = bButton3 ? 0 : 1;
  // Only the index and number are stored, not a content answer, so GetChosenAnswer does not
  // reflect this press.
  m_ChosenAnswerIndex[TeamIndex] = m_pAnswerIndex ? static_cast<int32_t>(m_pAnswerIndex[Entry]) : Entry;
  m_ChosenAnswerNum[TeamIndex] = AnswerNum;
  SetTeamComplete(TeamIndex);
}

// --- tAnswer ---

tAnswer::tAnswer()
    : m_pMediaSet(nullptr), m_pMediaItem(nullptr), m_pQuestion(nullptr), m_SeriesID(-1), m_nIcon(0), m_bIsloaded(false) {}

void tAnswer::Initialise(const tDBQuestion* pQuestion, int32_t nIcon) {
  QFASSERT(pQuestion != nullptr, "tAnswer::Initialise: the question is not valid (NULL).");
  m_pQuestion = pQuestion;
  m_nIcon = nIcon;
}

// No set or an empty one counts as loaded, so an answer without a picture does not hold up
// DisplayImage.
bool tAnswer::IsLoadComplete() {
  if (!m_pMediaSet || m_pMediaSet->GetItemCount() == 0) return true;
  m_pMediaSet->Update();
  return !m_pMediaSet->AreAnyPending();
}

bool tAnswer::DisplayImage() {
  if (!IsLoadComplete()) return false;
  if (m_pMediaItem) {
    char Path[96] = "";
    m_pMediaItem->GetPath(Path);
    tScreenQuestionTypeOne::SetAnswerImage(1, Path);
  }
  // Reached without a media item too: nothing is shown then, but the answer still counts as
  // loaded.
  m_bIsloaded = true;
  return true;
}

// Releases the borrowed set but neither deletes nor forgets it, so the caller must keep it alive
// until this has run.
void tAnswer::Release() {
  if (m_pMediaSet) m_pMediaSet->Release();
  m_pMediaItem = nullptr;
  m_pQuestion = nullptr;
}
