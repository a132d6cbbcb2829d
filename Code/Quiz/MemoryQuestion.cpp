#include "Quiz/MemoryQuestion.h"

#include <cstring>

#include "Audio/QuizSound.h"
#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLVideo.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"

int32_t tMemoryQuestion::m_LastImageID = 0;
bool tMemoryQuestion::m_HasPlayed = false;

namespace {

typedef tScreenQuestionTypeOne tQS;

void CopyPath(char* pBuffer, int32_t Size, const char* pPath) {
  if (!pBuffer || Size <= 0) return;
  std::strncpy(pBuffer, pPath ? pPath : "", static_cast<size_t>(Size) - 1);
  pBuffer[Size - 1] = '\0';
}

// The movie control's states that move the clip on: it plays, has played
// once, or cannot play.
bool IsVideoGoing(int32_t State) {
  return State == STATE_PLAYING || State == STATE_PLAYREPEATED || State == STATE_FAIL;
}

tTutorialManager* Narration() { return tSoundManager::GetTutorialManager(); }

}  // namespace

tMemoryQuestion::tMemoryQuestion()
    : m_CurrentVideoState(VIDEO_12345),
      m_pNarrationSoundEntity(nullptr),
      m_bNarrationQueued(false),
      m_HasCameraStarted(false),
      m_PanCamera(true),
      m_TimeStamp(0),
      m_VideoWaitStamp(0) {
  for (tFEMediaItem*& rMedia : m_pAnswerMedia) rMedia = nullptr;
  m_pVideoPath[0] = '\0';
}

tMemoryQuestion::~tMemoryQuestion() { tMemoryQuestion::Release(); }

bool tMemoryQuestion::IsObservation() const { return GetQuestionType() == tDBQuestion::QUESTIONTYPE_OBSERVATION; }

int32_t tMemoryQuestion::GetVideoPath(char* pBuffer, int32_t Size) const {
  CopyPath(pBuffer, Size, STING_PATH);
  const tDBImage* pImage = m_pQuestion ? m_pQuestion->GetImage() : nullptr;
  const int32_t QuestionID = m_pQuestion ? m_pQuestion->GetQuestionID() : 0;
  if (!pImage) {
    QFASSERTF(false, "Memory question %d has no picture: the sting plays.", QuestionID);
    return 0;
  }
  if (pImage->GetWidth() == 0 && pImage->GetHeight() == 0) {
    QFASSERTF(false, "Memory question %d: the video of its picture is not in the package; the sting plays.",
              QuestionID);
  } else if (!pImage->GetHasVideo()) {
    QFASSERTF(false, "Memory question %d: its picture has no video; the sting plays.", QuestionID);
  } else {
    char Path[VIDEO_PATH_SIZE] = "";
    if (pImage->GetAssetFilenameForVideo(Path, VIDEO_PATH_SIZE))
      CopyPath(pBuffer, Size, Path);
    else
      QFASSERTF(false, "Memory question %d: no video path for its picture; the sting plays.", QuestionID);
  }
  return pImage->GetImageID();
}

void tMemoryQuestion::TypePicturePath(char* pBuffer, int32_t Size) const {
  CopyPath(pBuffer, Size, "");
  if (m_pAnswerMedia[1]) m_pAnswerMedia[1]->GetPath(pBuffer, Size);
}

void tMemoryQuestion::SetVideoPath(const char* pPath) { CopyPath(m_pVideoPath, VIDEO_PATH_SIZE, pPath); }

void tMemoryQuestion::DropNarration() {
  // A narration handed to the queue is the queue's to give back.
  if (m_pNarrationSoundEntity && !m_bNarrationQueued) m_pNarrationSoundEntity->Reset();
  m_pNarrationSoundEntity = nullptr;
  m_bNarrationQueued = false;
}

void tMemoryQuestion::RefreshScreen() {
  if (tMLScreen* pScreen = tQuizEngine::Instance()->GetCurrentQuestionScreen())
    pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tMemoryQuestion::LoadData() {
  RandomiseAnswers();
  const tDBImage* pImage = m_pQuestion ? m_pQuestion->GetImage() : nullptr;
  if (!pImage) return;
  if (m_pMediaSet) m_pAnswerMedia[0] = m_pMediaSet->AddImage(pImage, true);
  if (GetQuestionType() == tDBQuestion::QUESTIONTYPE_MEMORYTEST && pImage->GetImageID() != m_LastImageID) {
    // The tag text names the narration of a new clip.
    const char* pName = m_pQuestion->GetTagString();
    tSoundManager* pManager = tSoundManager::GetIfCreated();
    DropNarration();
    if (pName && pName[0] && pManager) {
      m_pNarrationSoundEntity = pManager->PreCacheSound(pName, false, false);
      if (m_pNarrationSoundEntity) m_pNarrationSoundEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
    }
  }
  if (IsObservation() && m_pMediaSet) {
    if (const tDBImage* pType = tDBPackage::Get().GetImageByID(GetQuestionTypeImageID()))
      m_pAnswerMedia[1] = m_pMediaSet->AddImage(pType, true);
  }
}

void tMemoryQuestion::Setup() {
  const int32_t Count = m_pQuestion ? m_pQuestion->GetNumAnswers() : 0;
  for (int32_t Slot = 0; Slot < NUM_ANSWER_SLOTS; ++Slot) {
    const int32_t Index = GetAnswerIndex(Slot);
    const char* pText = "";
    // A slot beyond the question's answers names none.
    if (Index >= 0 && Index < Count) {
      const tDBQuestion::tAnswer* pAnswer = m_pQuestion->GetAnswer(Index);
      if (pAnswer->GetAnswerText()) pText = pAnswer->GetAnswerText();
      if (pAnswer->IsCorrect()) m_CorrectAnswer = Slot;
    }
    tQS::SetAnswerString(Slot + 1, pText);
  }
  const char* pQuestionText = m_pQuestion ? m_pQuestion->GetQuestionText() : nullptr;
  tQS::SetQuestionString(pQuestionText ? pQuestionText : "");
  tQS::SetAnimationState(0, false);

  char Path[VIDEO_PATH_SIZE] = "";
  const int32_t ImageID = GetVideoPath(Path, VIDEO_PATH_SIZE);
  // A question without a picture is never on the last clip: it plays the
  // sting like any question whose clip cannot play.
  const bool bSameClip = ImageID != 0 && ImageID == m_LastImageID;
  char TypePath[tQS::PATH_SIZE] = "";
  TypePicturePath(TypePath, tQS::PATH_SIZE);
  if (IsObservation() && (!bSameClip || !m_HasPlayed))
    SetVideoPath(TypePath);
  else
    SetVideoPath(Path);
  tQS::SetAnswerImage(4, m_pVideoPath);
  RefreshScreen();

  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (bSameClip) {
    m_CurrentVideoState = VIDEO_COMPLETE;
    m_PanCamera = false;
    pEngine->ShowAnswerAndQuesiton(true, true);
    DropNarration();
    if (IsObservation()) tQS::SetAnswerImage(4, TypePath);
  } else {
    m_PanCamera = true;
    m_LastImageID = ImageID;
    m_HasPlayed = false;
    if (IsObservation()) {
      tQS::SetQuestionString(MainText("observation_description"));
      tQS::SetQuestionVisible(true);
      m_CurrentVideoState = VIDEO_12345;
    } else {
      m_CurrentVideoState = VIDEO_PRE_START;
      tQS::SetQuestionVisible(false);
    }
    for (int32_t Button = 0; Button < tQS::NUM_BUTTONS; ++Button) tQS::SetAnswerVisible(Button, false);
    pEngine->HideWidgets(true);
  }
  m_TimeStamp = QFSys_GetTime();
  m_VideoWaitStamp = m_TimeStamp;
  tMenuLib::Get()->SetReleasedButtons(0, 0);
  RefreshScreen();
}

void tMemoryQuestion::StartStoppedClocks() {
  // The engine leaves the answer clocks of these questions to them, and a
  // question on the clip played before answers at once: in a quiz its
  // clocks start here, or a team that never answers would hold the quiz.
  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (pEngine->isQuizMode() && tScreenScoreWidget::GetTimerSpeed(tQuizEngine::MAIN_CLOCK) == 0 &&
      tScreenScoreWidget::GetTimerValue(tQuizEngine::MAIN_CLOCK) != tQuizEngine::CLOCK_END)
    pEngine->StartTimers();
}

void tMemoryQuestion::RunLogic() {
  if (m_PanCamera && !m_HasCameraStarted && CanStartCamera()) {
    tQuizEngine::Instance()->PlayCameraAnimation("camera pan_down_01");
    m_HasCameraStarted = true;
  }
  RunVideoStates();
}

void tMemoryQuestion::RunVideoStates() {
  const uint32_t Now = QFSys_GetTime();
  if (m_CurrentVideoState == VIDEO_COMPLETE) {
    StartStoppedClocks();
    ProcessPadEntry();
    return;
  }
  if (IsObservation() && Now - m_TimeStamp < OBSERVATION_WAIT_MS) return;
  tQuizEngine* pEngine = tQuizEngine::Instance();
  const int32_t Video = tQS::GetVideoState();
  const int32_t QuestionID = m_pQuestion ? m_pQuestion->GetQuestionID() : 0;
  switch (m_CurrentVideoState) {
    case VIDEO_12345: {
      char Path[VIDEO_PATH_SIZE] = "";
      GetVideoPath(Path, VIDEO_PATH_SIZE);
      SetVideoPath(Path);
      m_CurrentVideoState = VIDEO_PRE_START;
      tQS::SetQuestionVisible(false);
      tQS::SetAnswerImage(4, m_pVideoPath);
      RefreshScreen();
      m_TimeStamp = Now;
      m_VideoWaitStamp = Now;
      break;
    }
    case VIDEO_PRE_START: {
      // A clip whose stream never opens reports nothing: after the give-up
      // time it counts as failed, so that the quiz goes on.
      const bool bGaveUp = !IsVideoGoing(Video) && Now - m_VideoWaitStamp >= VIDEO_GIVE_UP_MS;
      if ((Video == STATE_FAIL || bGaveUp) && std::strcmp(m_pVideoPath, STING_PATH) != 0) {
        QFASSERTF(false, "Memory question %d: its clip did not play; the sting plays.", QuestionID);
        SetVideoPath(STING_PATH);
        tQS::SetAnswerImage(4, m_pVideoPath);
      }
      if (!IsVideoGoing(Video) && !bGaveUp) break;
      pEngine->SetEnginePlayingMovie(true);
      m_HasPlayed = true;
      const tDBImage* pImage = m_pQuestion ? m_pQuestion->GetImage() : nullptr;
      m_LastImageID = pImage ? pImage->GetImageID() : 0;
      tQS::SetQuestionVisible(false);
      tQS::SetQuestionString(m_pQuestion && m_pQuestion->GetQuestionText() ? m_pQuestion->GetQuestionText() : "");
      tSoundEntity* pNarration = m_pNarrationSoundEntity;
      // A narration still loading holds the clip's start; one without a
      // handle never will be ready and holds nothing.
      if (pNarration && !pNarration->GetIsReady() && pNarration->GetHandle()) break;
      if (pNarration) {
        // The queue takes only an entity with a handle; one it refuses stays ours.
        m_bNarrationQueued = pNarration->GetHandle() != nullptr;
        Narration()->InsertEntityIntoQueue(pNarration, false);
      }
      m_CurrentVideoState = VIDEO_PLAYING;
      m_VideoWaitStamp = Now;
      break;
    }
    case VIDEO_PLAYING: {
      // Only time in which the control reports nothing counts: a long clip
      // that plays is never cut.
      if (IsVideoGoing(Video)) m_VideoWaitStamp = Now;
      const bool bEnded =
          Video == STATE_PLAYREPEATED || Video == STATE_FAIL || Now - m_VideoWaitStamp >= VIDEO_GIVE_UP_MS;
      if (!bEnded || !Narration()->IsNarrationFinished()) break;
      m_CurrentVideoState = VIDEO_COMPLETE;
      pEngine->SetEnginePlayingMovie(false);
      pEngine->ShowAnswerAndQuesiton(true, true);
      tQS::SetImageFullScreen(false);
      if (pEngine->isQuizMode()) pEngine->StartTimers();
      RefreshScreen();
      pEngine->HideWidgets(false);
      pEngine->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
      if (IsObservation()) {
        char TypePath[tQS::PATH_SIZE] = "";
        TypePicturePath(TypePath, tQS::PATH_SIZE);
        tQS::SetAnswerImage(4, TypePath);
      }
      break;
    }
    case VIDEO_COMPLETE:
      break;
  }
}

void tMemoryQuestion::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  if (m_CurrentVideoState != VIDEO_COMPLETE) return;
  if (SelectAndJudge(AnswerNum, TeamIndex)) CheckQuestionComplete();
}

void tMemoryQuestion::LetClipGo() {
  // The question-type screen's movie control shows answer image 4: emptied
  // and refreshed, the control gives the clip's stream up, which must be
  // gone before the engine loads the next question's files.
  tQS::SetAnswerImage(4, "");
  RefreshScreen();
}

void tMemoryQuestion::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  if (AnimationMode == QA_TYPE_MAIN_OFF || AnimationMode == QA_TYPE_INTER_OFF) LetClipGo();
  SetScreenAnimation(UsualScreenState(AnimationMode), false);
}

bool tMemoryQuestion::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      return IdleOnceOpened();
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_QUESTION_ANSWER_01:
    case QA_TYPE_QUESTION_ANSWER_02:
    case QA_TYPE_QUESTION_ANSWER_03:
    case QA_TYPE_QUESTION_ANSWER_04:
      return !m_AnimComplete;
    default:
      return false;
  }
}

void tMemoryQuestion::TriggerQuestionAnim(int32_t EventID, int32_t, int32_t) {
  if (EventID == -1 && m_UpdatedAnim) m_AnimComplete = true;
}

void tMemoryQuestion::GetTransitionAssetPath(char* pBuffer) {
  if (pBuffer && m_pAnswerMedia[0]) m_pAnswerMedia[0]->GetPath(pBuffer, TRANSITION_PATH_SIZE);
}

void tMemoryQuestion::Release() {
  tQuestionType::Release();
  for (tFEMediaItem*& rMedia : m_pAnswerMedia) rMedia = nullptr;
  // A question left before its clip played still holds its narration.
  DropNarration();
}
