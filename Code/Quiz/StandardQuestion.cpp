/*
 * Drives a standard quiz question from loading to its off animation: answer order, pictures,
 * camera, text and highlighting. Initialise derives m_StandardMode from the question type,
 * LoadData fills m_pAnswerIndex and m_pAnswerMedia by that mode, and Setup hands both to the
 * screen, so they run in that order. After that RunLogic and UpdateWhileAnimating advance the
 * state: PlayAnimation starts a phase, and TriggerQuestionAnim sets m_AnimComplete, on which the
 * next step usually waits. m_pAnswerIndex maps a screen slot to an answer number, while
 * m_pAnswerMedia goes by answer number or, with a single picture, holds it at 0.
 */
#include "Quiz/StandardQuestion.h"

#include <cstring>

#include "Cursor/Cursor.h"
#include "DB/DBImage.h"
#include "FE/FEMediaItem.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "QFFont/QFFontEncoding.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/QFScreen.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Util/Rand.h"
#include "XQMem/XQMem.h"

// Shared by all questions of this class: the picture of the standard-2 question that last went
// off, which the next one compares with its own to skip the intro.
int32_t tStandardQuestion::m_PrevImageID = 0;

namespace {

typedef tDBQuestion tDBQ;

// The byte length of the first Count characters of an engine text, never
// beyond MaxBytes: a character that would end past it is left out whole.
size_t PrefixBytes(const char* pText, uint32_t Count, size_t MaxBytes) {
  const char* p = pText;
  for (uint32_t n = 0; n < Count; ++n) {
    // Decoding moves a copy, so p stays behind the last whole character that fits. With characters
    // of 3 and 2 bytes and MaxBytes 4, the result is 3.
    const char* pNext = p;
    if (QFFont_DecodeChar(&pNext) == 0) break;
    if (static_cast<size_t>(pNext - pText) > MaxBytes) break;
    p = pNext;
  }
  return static_cast<size_t>(p - pText);
}

// The characters of an engine text up to its terminator.
uint32_t CharCount(const char* pText) {
  uint32_t Count = 0;
  while (QFFont_DecodeChar(&pText) != 0) ++Count;
  return Count;
}

}  // namespace

tStandardQuestion::tStandardQuestion()
    : m_QuestionTextState(0),
      m_Timer(0.0f),
      m_RevealedCharCount(0),
      m_HasCameraStarted(false),
      m_pQuestionTextControl(nullptr),
      m_StandardMode(STANDARD_FOUR_IMAGE) {
  for (tFEMediaItem*& rMedia : m_pAnswerMedia) rMedia = nullptr;
  m_RevealedText[0] = '\0';
  m_AnimComplete = false;
}

tStandardQuestion::~tStandardQuestion() { tStandardQuestion::Release(); }

void tStandardQuestion::Initialise(const tDBQuestion* pQuestion) {
  tQuestionType::Initialise(pQuestion);
  switch (GetQuestionType()) {
    case tDBQ::QUESTIONTYPE_WHATISIT:
    case tDBQ::QUESTIONTYPE_FASTFOCUS:
    case tDBQ::QUESTIONTYPE_ANAGRAM:
      m_StandardMode = STANDARD_RANDOM_IMAGE;
      break;
    case tDBQ::QUESTIONTYPE_HOMELOCATION:
    case tDBQ::QUESTIONTYPE_LOST:
    case tDBQ::QUESTIONTYPE_ANIMALCLASSES:
    case tDBQ::QUESTIONTYPE_GEOCHALLENGE:
    case tDBQ::QUESTIONTYPE_STANDARD2:
      m_StandardMode = STANDARD_ONE_IMAGE;
      break;
    case tDBQ::QUESTIONTYPE_STANDARD3:
      m_StandardMode = STANDARD_NO_IMAGE;
      break;
    default:
      m_StandardMode = STANDARD_FOUR_IMAGE;
      break;
  }
}

int32_t tStandardQuestion::NumShownAnswers() const {
  if (!m_pQuestion) return 0;
  const int32_t Count = m_pQuestion->GetNumAnswers();
  return Count < 0 ? 0 : (Count > NUM_ANSWER_SLOTS ? NUM_ANSWER_SLOTS : Count);
}

void tStandardQuestion::OrderAnswers() {
  const int32_t Count = NumShownAnswers();
  if (Count >= NUM_ANSWER_SLOTS) {
    RandomiseAnswers();
    return;
  }
  // The array is made only when there is none yet. If it cannot be made the pointer stays null,
  // and Setup and GetTransitionAssetPath test for that.
  if (!m_pAnswerIndex)
    m_pAnswerIndex = QFNewArray<uint32_t>(NUM_ANSWER_SLOTS, XQMEM_NORMAL, __LINE__, "StandardQuestion.cpp");
  if (!m_pAnswerIndex) return;
  // Only the question's own answers are shuffled; the record asserts on an
  // answer number beyond its count, so the other slots name none.
  if (Count > 0) tRand::Rand_GetIndices(m_pAnswerIndex, Count);
  // With two answers, slots 0 and 1 hold 0 and 1 in random order, and slot 2 holds 2, a number
  // outside the question's answers.
  for (int32_t Slot = Count; Slot < NUM_ANSWER_SLOTS; ++Slot) m_pAnswerIndex[Slot] = static_cast<uint32_t>(Slot);
}

tFEMediaItem* tStandardQuestion::AddMedia(const tDBImage* pImage) {
  if (!pImage || !m_pMediaSet) return nullptr;
  return m_pMediaSet->AddImage(pImage, true);
}

void tStandardQuestion::AppendPath(char* pList, size_t Size, size_t& rLength, const tFEMediaItem* pItem) {
  // The separator depends on what the list already holds, so a skipped item leaves no empty place:
  // a missing second picture gives a,c and not a,,c.
  AppendItemPath(pList, Size, rLength, pItem, rLength > 0);
}

void tStandardQuestion::AppendEntry(char* pList, size_t Size, size_t& rLength, const tFEMediaItem* pItem) {
  AppendItemPath(pList, Size, rLength, pItem, false);
}

void tStandardQuestion::AppendItemPath(char* pList, size_t Size, size_t& rLength, const tFEMediaItem* pItem,
                                       bool bSeparator) {
  if (!pItem) return;
  char Path[tScreenQuestionTypeOne::PATH_SIZE] = "";
  pItem->GetPath(Path);
  const size_t Length = std::strlen(Path);
  const size_t Separator = bSeparator ? 1 : 0;
  // Room for the separator, the path and the terminator; an item that names
  // no file has no path to add.
  if (Length == 0 || rLength + Separator + Length + 1 > Size) return;
  // The comma overwrites the old terminator, and the copy of Length + 1 bytes brings a new one. A
  // path of 4 bytes behind a list of 4 needs 4 + 1 + 4 + 1 = 10, so a buffer of 10 just takes it;
  // with 9 the list stays as it was.
  if (bSeparator) pList[rLength++] = ',';
  std::memcpy(pList + rLength, Path, Length + 1);
  rLength += Length;
}

int32_t tStandardQuestion::QuestionImageID(const tDBQuestion* pQuestion) {
  const tDBImage* pImage = pQuestion ? pQuestion->GetImage() : nullptr;
  return pImage ? pImage->GetImageID() : NO_IMAGE;
}

void tStandardQuestion::LoadData() {
  OrderAnswers();
  if (!m_pQuestion) return;
  const int32_t Count = NumShownAnswers();
  switch (m_StandardMode) {
    case STANDARD_ONE_IMAGE:
      m_pAnswerMedia[0] = AddMedia(m_pQuestion->GetImage());
      break;
    case STANDARD_FOUR_IMAGE:
      // Stored by answer number, not by slot; Setup goes through m_pAnswerIndex to find the
      // picture for a slot.
      for (int32_t i = 0; i < Count; ++i) m_pAnswerMedia[i] = AddMedia(m_pQuestion->GetAnswer(i)->GetImage());
      break;
    case STANDARD_RANDOM_IMAGE: {
      if (Count == 0) break;
      // The subject is drawn afresh at every load; the record's correct
      // flags follow it, so that judging and highlighting agree.
      const int32_t Subject = static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Count)));
      tDBQuestion* pRecord = const_cast<tDBQuestion*>(m_pQuestion);
      // Writes the flag of each shown answer, which also clears the one set by an earlier draw.
      // Setup reads these flags for m_CorrectAnswer, so the draw has to come first.
      for (int32_t i = 0; i < Count; ++i) pRecord->GetAnswer(i)->SetIsCorrect(i == Subject);
      m_pAnswerMedia[0] = AddMedia(m_pQuestion->GetAnswer(Subject)->GetImage());
      break;
    }
    case STANDARD_NO_IMAGE:
      break;
  }
}

bool tStandardQuestion::IsRevealRound() {
  const tQuiz* pQuiz = tQuizEngine::Instance()->GetQuiz();
  return pQuiz && pQuiz->GetRoundMode() == tQuiz::ROUND_MODE_QUESTION_REVEAL;
}

void tStandardQuestion::Setup() {
  typedef tScreenQuestionTypeOne tQS;
  const int32_t Count = NumShownAnswers();
  char ImageList[NUM_ANSWER_SLOTS * tQS::PATH_SIZE] = "";
  size_t ListLength = 0;
  for (int32_t Slot = 0; Slot < Count && m_pAnswerIndex; ++Slot) {
    const uint32_t Index = m_pAnswerIndex[Slot];
    if (Index >= static_cast<uint32_t>(Count)) continue;
    const tDBQuestion::tAnswer* pAnswer = m_pQuestion->GetAnswer(static_cast<int32_t>(Index));
    const char* pText = pAnswer->GetAnswerText();
    tQS::SetAnswerString(Slot + 1, pText ? pText : "");
    // m_CorrectAnswer is a slot, not an answer number: with m_pAnswerIndex 2, 0, 3, 1 and answer 2
    // correct it becomes 0. With several correct answers the last slot wins.
    if (pAnswer->IsCorrect()) m_CorrectAnswer = Slot;
    if (m_StandardMode == STANDARD_FOUR_IMAGE) {
      // Answer n draws entry n of the list, so every answer keeps its place:
      // one without a picture of its own (the package gives such an answer
      // the stand-by picture) leaves its entry empty and shows none, and
      // the answers after it still show their own.
      if (Slot > 0 && ListLength + 1 < sizeof(ImageList)) {
        // The comma goes in before it is known whether the slot has a picture, so four answers of
        // which the second has none give a,,c,d.
        ImageList[ListLength++] = ',';
        ImageList[ListLength] = '\0';
      }
      if (pAnswer->GetImageID() != tDBPackage::DEFAULT_IMAGE_ID)
        AppendEntry(ImageList, sizeof(ImageList), ListLength, m_pAnswerMedia[Index]);
    }
  }

  const tDBQ::tQuestionType Type = GetQuestionType();
  if ((m_StandardMode == STANDARD_ONE_IMAGE || m_StandardMode == STANDARD_RANDOM_IMAGE) &&
      Type != tDBQ::QUESTIONTYPE_WHATISIT && m_pAnswerMedia[0]) {
    char Path[tQS::PATH_SIZE] = "";
    m_pAnswerMedia[0]->GetPath(Path);
    tQS::SetAnswerImage(4, Path);
  } else if (m_StandardMode == STANDARD_FOUR_IMAGE) {
    tQS::SetAnswerImage(1, ImageList);
  }

  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (Type == tDBQ::QUESTIONTYPE_ANAGRAM) pEngine->ShowAnswerAndQuesiton(true, false);

  if (Type == tDBQ::QUESTIONTYPE_FASTFOCUS || Type == tDBQ::QUESTIONTYPE_WHATISIT) {
    tQS::SetQuestionString(MainText("what_is_it_intro"));
    tQS::SetQuestionVisible(true);
  } else if (Type == tDBQ::QUESTIONTYPE_FACTS) {
    tQS::SetQuestionString(MainText("facts_intro"));
    tQS::SetQuestionVisible(true);
  } else if (IsRevealRound()) {
    m_RevealedCharCount = 0;
    m_Timer = 0.0f;
    m_RevealedText[0] = '\0';
    tQS::SetQuestionString(m_RevealedText);
  } else if (m_pQuestion) {
    const char* pText = m_pQuestion->GetQuestionText();
    tQS::SetQuestionString(pText ? pText : "");
  }

  tQS::SetAnimationStateTwo(0, false);
  tScreenScoreWidget::SetWidgetDrawerOpen(false, 0, false, false);
  // A press made before the question is shown is not an answer.
  tMenuLib::Get()->SetReleasedButtons(0, 0);
}

const char* tStandardQuestion::CameraAnimationOfType() const {
  switch (GetQuestionType()) {
    case tDBQ::QUESTIONTYPE_STANDARD2:
      return "camera pan_down_01";
    case tDBQ::QUESTIONTYPE_STANDARD:
    case tDBQ::QUESTIONTYPE_ODDONEOUT:
      return "camera pan_down_02";
    case tDBQ::QUESTIONTYPE_STANDARD3:
      return "camera standard_03_pan_01";
    default:
      return nullptr;
  }
}

void tStandardQuestion::RunCamera(const char* pAnimation) {
  // RunLogic calls this on each run, so the move is tried again until CanStartCamera allows it,
  // and m_HasCameraStarted then keeps it from starting twice.
  if (m_HasCameraStarted || !CanStartCamera()) return;
  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (GetQuestionType() == tDBQ::QUESTIONTYPE_ANAGRAM) {
    pvector vDir;
    tCursor::GetCamDirFromAngle(&vDir, ANAGRAM_CAMERA_ANGLE);
    pEngine->BeginNonScreenCameraMove(pvector2d(0.0f, 0.0f), vDir, ANAGRAM_CAMERA_HEIGHT, ANAGRAM_CAMERA_SECONDS);
  } else if (pAnimation) {
    pEngine->PlayCameraAnimation(pAnimation);
  }
  m_HasCameraStarted = true;
}

void tStandardQuestion::RunQuestionReveal() {
  if (!IsRevealRound() || !m_pQuestion) return;
  // Time is counted in calls, not read from a clock: at 50 frames a second each call adds 20 ms.
  // The fallback avoids a division by zero.
  const float Fps = FPS > 0.0f ? FPS : 60.0f;
  m_Timer += 1000.0f / Fps;
  const char* pText = m_pQuestion->GetQuestionText();
  if (!pText || m_Timer < REVEAL_STEP_MS || m_RevealedCharCount >= CharCount(pText)) return;
  // Starting again from zero drops the excess: at 20 ms a call, a step of 30 ms would take two
  // calls for each character.
  m_Timer = 0.0f;
  ++m_RevealedCharCount;
  // The prefix is decoded anew from the start, since characters may differ in byte length. One
  // byte is kept for the terminator; a text too long for the buffer stops growing at the last
  // whole character that fits.
  const size_t Bytes = PrefixBytes(pText, m_RevealedCharCount, REVEALED_TEXT_SIZE - 1);
  std::memcpy(m_RevealedText, pText, Bytes);
  m_RevealedText[Bytes] = '\0';
  tScreenQuestionTypeOne::SetQuestionString(m_RevealedText);
}

void tStandardQuestion::ShowWholeQuestion() {
  const char* pText = m_pQuestion ? m_pQuestion->GetQuestionText() : nullptr;
  tScreenQuestionTypeOne::SetQuestionString(pText ? pText : "");
}

void tStandardQuestion::RunLogic() {
  RunCamera(CameraAnimationOfType());
  ProcessPadEntry();
  RunQuestionReveal();
  // Without the test for idle, a completion that stays flagged would start the idle animation
  // again on each run.
  if (m_AnimComplete && m_CurrentAnimation != QA_TYPE_IDLE_PLAY) PlayAnimation(QA_TYPE_IDLE_PLAY);
}

void tStandardQuestion::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  // A slot naming no answer records nothing: it neither judges nor, in the
  // quest, completes the question.
  if (!SelectAndJudge(AnswerNum, TeamIndex)) return;
  // In a reveal round one correct answer ends the question. Otherwise CheckQuestionComplete
  // decides; it stands first in its condition so that it is called in the other rounds as well.
  if (IsRevealRound() && m_AnsweredCorrect[TeamIndex]) {
    SetQuestionComplete(true);
    ShowWholeQuestion();
  } else if (CheckQuestionComplete() && IsRevealRound()) {
    ShowWholeQuestion();
  }
}

int32_t tStandardQuestion::FirstTeam() {
  tGameSessionTeam* pTeam = tGameSession::Get()->GetParticipatingTeam(0);
  return pTeam ? pTeam->GetIndex() : 0;
}

tMLBaseControl* tStandardQuestion::QuestionTextControl() {
  // Looked up on first use and kept until Release drops the reference. A failed lookup leaves null
  // and is tried again at the next call.
  if (!m_pQuestionTextControl) m_pQuestionTextControl = tMLBaseControl::Find(QUESTION_LINE_PATH, false);
  return m_pQuestionTextControl;
}

void tStandardQuestion::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  const tDBQ::tQuestionType Type = GetQuestionType();
  tQuizEngine* pEngine = tQuizEngine::Instance();
  int32_t State = -1;
  bool bComplete = false;
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      State = 1;
      // The same picture as the standard-2 question before: it stays, and
      // its intro is skipped.
      if (Type == tDBQ::QUESTIONTYPE_STANDARD2 && m_pAnswerMedia[0] &&
          m_pAnswerMedia[0]->GetImageID() == m_PrevImageID) {
        State = 3;
        bComplete = true;
      }
      break;
    case QA_TYPE_IDLE_PLAY:
      State = 3;
      if (Type == tDBQ::QUESTIONTYPE_FASTFOCUS) {
        pEngine->ShowAnswerAndQuesiton(true, true);
        tScreenQuestionTypeOne::SetQuestionFadeOUt(true);
      } else if (Type == tDBQ::QUESTIONTYPE_ANAGRAM) {
        pEngine->ShowAnswerAndQuesiton(true, false);
      } else {
        pEngine->ShowAnswerAndQuesiton(true, true);
      }
      break;
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      // State 3 replaces this when the picture stays for the next question. Take two standard-2
      // questions in a row with image 12: the first finds 12 in the next one, uses state 3 and
      // stores 12; the second then finds 12 in m_PrevImageID when it comes on and uses state 3
      // too.
      State = 4;
      if (Type == tDBQ::QUESTIONTYPE_STANDARD2 || Type == tDBQ::QUESTIONTYPE_ANAGRAM)
        pEngine->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
      if (Type == tDBQ::QUESTIONTYPE_STANDARD2) {
        const int32_t ImageID = QuestionImageID(m_pQuestion);
        tQuiz* pQuiz = pEngine->GetQuiz();
        tQuestionType* pNext = pQuiz ? pQuiz->GetNextQuestion() : nullptr;
        // A question without a picture never matches another.
        if (pNext && ImageID != NO_IMAGE && pNext->GetQuestionType() == tDBQ::QUESTIONTYPE_STANDARD2 &&
            QuestionImageID(pNext->GetDBQuestion()) == ImageID) {
          State = 3;
          bComplete = true;
        }
        m_PrevImageID = ImageID;
      }
      break;
    case QA_TYPE_QUESTION_ANSWER_01:
    case QA_TYPE_QUESTION_ANSWER_02:
    case QA_TYPE_QUESTION_ANSWER_03:
    case QA_TYPE_QUESTION_ANSWER_04:
      State = UsualScreenState(AnimationMode);
      if (Type == tDBQ::QUESTIONTYPE_ODDONEOUT) {
        if (GetAnsweredCorrect(FirstTeam()) || pEngine->isQuizMode()) {
          tScreenQuestionTypeOne::SetQuestionFadeOUt(true);
          // Starts the exchange that UpdateWhileAnimating carries out: 1 waits for the question to
          // fade, 2 means the text has been replaced, and 0 that nothing is left to do. The call
          // to QuestionTextControl looks the control up ahead of the first poll.
          m_QuestionTextState = 1;
          QuestionTextControl();
        } else {
          m_QuestionTextState = 0;
        }
        pEngine->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
      } else if (Type == tDBQ::QUESTIONTYPE_FASTFOCUS) {
        State = 7;
      } else if (Type == tDBQ::QUESTIONTYPE_STANDARD || Type == tDBQ::QUESTIONTYPE_FACTS) {
        pEngine->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
      } else if (Type == tDBQ::QUESTIONTYPE_WHATISIT) {
        State = 0;
      }
      break;
    default:
      break;
  }
  SetScreenAnimation(State, bComplete);
}

bool tStandardQuestion::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  const tDBQ::tQuestionType Type = GetQuestionType();
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      if (m_AnimComplete || Type == tDBQ::QUESTIONTYPE_STANDARD3) PlayAnimation(QA_TYPE_IDLE_PLAY);
      return false;
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      // These two types also move the camera back, so the phase lasts until both the camera and
      // the screen are done.
      if (Type == tDBQ::QUESTIONTYPE_STANDARD2 || Type == tDBQ::QUESTIONTYPE_ANAGRAM)
        return tQuizEngine::Instance()->GetCameraMoveInProgress() || !m_AnimComplete;
      return !m_AnimComplete;
    case QA_TYPE_IDLE_PLAY:
      if (Type == tDBQ::QUESTIONTYPE_FASTFOCUS && m_AnimComplete) {
        tScreenQuestionTypeOne::SetAnimationState(tQuizEngine::Instance()->isQuizMode() ? 7 : 6, false);
        // Clearing the flag makes this a single step: the state is not set again until a new
        // completion arrives.
        m_AnimComplete = false;
      }
      return false;
    case QA_TYPE_QUESTION_ANSWER_01:
    case QA_TYPE_QUESTION_ANSWER_02:
    case QA_TYPE_QUESTION_ANSWER_03:
    case QA_TYPE_QUESTION_ANSWER_04:
      if (Type == tDBQ::QUESTIONTYPE_ODDONEOUT) {
        if (m_QuestionTextState == 1) {
          tMLBaseControl* pLine = QuestionTextControl();
          if (pLine && pLine->GetCheckedTransition() == FADE_DONE) {
            tScreenQuestionTypeOne::SetQuestionFadeOUt(false);
            // The text is changed while hidden and shown only on the next update, in state 2, so
            // the exchange itself is not seen.
            tScreenQuestionTypeOne::SetQuestionVisible(false);
            const char* pTag = m_pQuestion ? m_pQuestion->GetTagString() : nullptr;
            tScreenQuestionTypeOne::SetQuestionString(pTag ? pTag : "");
            m_QuestionTextState = 2;
          }
        } else if (m_QuestionTextState == 2) {
          tScreenQuestionTypeOne::SetQuestionVisible(true);
          m_QuestionTextState = 0;
        }
      }
      return !m_AnimComplete;
    default:
      return false;
  }
}

void tStandardQuestion::TriggerQuestionAnim(int32_t EventID, int32_t, int32_t AnimTypes) {
  // Only a completion counts, and only once the animation has been updated.
  if (EventID != -1 || !m_UpdatedAnim) return;
  const tDBQ::tQuestionType Type = GetQuestionType();
  // An off phase of these types, and any phase of a fast-focus question, counts as complete only
  // on ANIM_KIND_OFF_DONE. Another kind takes back an earlier completion, since the flag is
  // assigned and not just set.
  const bool bOff = m_CurrentAnimation == QA_TYPE_MAIN_OFF || m_CurrentAnimation == QA_TYPE_INTER_OFF;
  const bool bStandardOff = bOff && (Type == tDBQ::QUESTIONTYPE_STANDARD || Type == tDBQ::QUESTIONTYPE_ODDONEOUT ||
                                     Type == tDBQ::QUESTIONTYPE_FACTS);
  if (Type == tDBQ::QUESTIONTYPE_FASTFOCUS || bStandardOff)
    m_AnimComplete = AnimTypes == ANIM_KIND_OFF_DONE;
  else
    m_AnimComplete = true;
}

void tStandardQuestion::HighlightSelectedAnswers() {
  switch (GetQuestionType()) {
    case tDBQ::QUESTIONTYPE_ODDONEOUT:
      HighlightCorrectAnswers();
      break;
    case tDBQ::QUESTIONTYPE_STANDARD:
    case tDBQ::QUESTIONTYPE_FACTS:
    case tDBQ::QUESTIONTYPE_FASTFOCUS: {
      // A team without an answer has no slot to reveal (number 0 would name
      // the idle animation).
      const int32_t Chosen = GetChosenAnswerNum(FirstTeam());
      // Relies on the order of tAnimationMode: answer 1 gives 5, so the answer modes have to
      // follow the idle one in a row.
      if (Chosen >= 1 && Chosen <= NUM_ANSWER_SLOTS) PlayAnimation(static_cast<tAnimationMode>(Chosen + 4));
      break;
    }
    default:
      break;
  }
}

void tStandardQuestion::GetTransitionAssetPath(char* pBuffer) {
  if (!pBuffer) return;
  // Without a single picture, the answer in slot 0 supplies the path. When no item is found
  // pBuffer is left untouched, so a caller has to fill it beforehand; it needs
  // TRANSITION_PATH_SIZE bytes.
  tFEMediaItem* pItem = nullptr;
  if (m_StandardMode == STANDARD_ONE_IMAGE || m_StandardMode == STANDARD_RANDOM_IMAGE)
    pItem = m_pAnswerMedia[0];
  else if (m_pAnswerIndex && m_pAnswerIndex[0] < static_cast<uint32_t>(NUM_ANSWER_SLOTS))
    pItem = m_pAnswerMedia[m_pAnswerIndex[0]];
  if (pItem) pItem->GetPath(pBuffer, TRANSITION_PATH_SIZE);
}

void tStandardQuestion::Release() {
  tQuestionType::Release();
  for (tFEMediaItem*& rMedia : m_pAnswerMedia) rMedia = nullptr;
  if (m_pQuestionTextControl) {
    // Gives back the reference held since the lookup. The null keeps a second Release, such as the
    // destructor's, from giving it back twice.
    m_pQuestionTextControl->DecRef();
    m_pQuestionTextControl = nullptr;
  }
}
