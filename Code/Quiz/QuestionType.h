// A question object of the quiz: the question on screen and, for up to four
// teams (by team index 0 to 3), which answer each chose, in which order the
// teams answered and how long each took.
//
//   tQuestionType* pQ = tQuiz::GenerateQuestionType(pDBQuestion->GetQuestionType());
//   pQ->Initialise(pDBQuestion);   // picks the question-type screen
//   pQ->LoadData();                // the class fills the answer order, starts its media
//   pQ->Setup();                   // fills the question screen
//   pQ->RunLogic();                // each frame: released buttons become answers
//   if (pQ->GetQuestionComplete()) ...
//
// Every question type is a class derived from this one; quiz generation
// makes the objects and the quiz engine drives them through the virtual
// operations.  Team indices outside 0 to 3 and answer numbers outside 1 to 4
// come from callers and description files: they record nothing and read as
// "not answered" (-1, 0, false, null).  Main thread only.
#pragma once

#include <cstdint>

#include "DB/DBQuestion.h"

class tFEMediaItem;
class tFEMediaItemSet;

class tQuestionType {
 public:
  static constexpr int32_t MAX_TEAMS = 4;
  static constexpr int32_t NUM_ANSWER_SLOTS = 4;
  static constexpr int32_t SCREEN_PATH_SIZE = 255;
  static constexpr int32_t TRANSITION_PATH_SIZE = 64;

  // The question screen's animations.
  enum tAnimationMode : int32_t {
    QA_TYPE_MAIN_ON = 0,
    QA_TYPE_MAIN_OFF = 1,
    QA_TYPE_INTER_ON = 2,
    QA_TYPE_INTER_OFF = 3,
    QA_TYPE_IDLE_PLAY = 4,
    QA_TYPE_QUESTION_ANSWER_01 = 5,
    QA_TYPE_QUESTION_ANSWER_02 = 6,
    QA_TYPE_QUESTION_ANSWER_03 = 7,
    QA_TYPE_QUESTION_ANSWER_04 = 8,
    QA_TYPE_RUN = 9,
    QA_TYPE_OFF = 10,
  };

  tQuestionType();
  tQuestionType(const tQuestionType&) = delete;
  tQuestionType& operator=(const tQuestionType&) = delete;

  // --- Virtual operations, in their slot order ---
  virtual void Initialise(const tDBQuestion* pQuestion);
  // The class starts loading its media and fills the answer order.
  virtual void LoadData() = 0;
  // Updates the media set once; true when none of its items is pending.
  virtual bool IsLoadComplete();
  // The class fills the question screen before the question is shown.
  virtual void Setup() = 0;
  // The class's per-frame logic while the question runs.
  virtual void RunLogic() = 0;
  // Frees the answer order and the media set.
  virtual void Release();
  virtual bool UpdateWhileAnimating();
  virtual void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes);
  virtual bool LeaveQuestion();
  // Copies the transition asset path into a buffer of at least 64 characters.
  virtual void GetTransitionAssetPath(char* pBuffer);
  virtual void PlayAnimation(tAnimationMode AnimationMode);
  virtual void HighlightCorrectAnswers();
  virtual void HighlightSelectedAnswers();
  virtual void RegisterImagesWithGallery();
  // AnswerNum 1 to 4 (the on-screen slot), a team index.
  virtual void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex);
  // The first on-screen slot (1 to 4) whose answer is correct, or 0.
  virtual int32_t GetCorrectAnswerNum();
  virtual void SetQuestionComplete(bool bComplete);
  virtual ~tQuestionType();
  // A random permutation of 0 to 3 as the answer order.
  virtual void RandomiseAnswers();
  virtual void ResetQuestion();

  // --- Operations for the question classes ---
  // Stores the question and copies its type's screen path (another type
  // keeps the path held).
  void SetDBQuestion(const tDBQuestion* pQuestion);
  // The content picture id of the question-type icon.
  int32_t GetQuestionTypeImageID() const;
  // Reads the players' released buttons and selects answers.
  void ProcessPadEntry();
  // Decides completion after an answer; true when complete.
  bool CheckQuestionComplete();
  // Records that a team answered.
  void SetTeamComplete(int32_t TeamIndex);
  void UnRegisterImagesWithGallery();

  // --- Readers ---
  const tDBQuestion* GetDBQuestion() const { return m_pQuestion; }
  // The content question's type; QUESTIONTYPE_COUNT without a question.
  tDBQuestion::tQuestionType GetQuestionType() const;
  const char* GetCurrentScreen() const { return m_CurrentScreen; }
  int32_t GetCorrectAnswer() const { return m_CorrectAnswer; }
  bool GetQuestionComplete() const { return m_QuestionComplete; }
  int32_t GetNumTeamsAnswered() const { return m_CountTeamsAnswered; }
  bool GetTeamComplete(int32_t Team) const;
  bool GetAnsweredCorrect(int32_t Team) const;
  int32_t GetChosenAnswerIndex(int32_t Team) const;
  int32_t GetChosenAnswerNum(int32_t Team) const;
  int32_t GetTeamAnswerTime(int32_t Team) const;
  // The team's 0-based place in the answering order; -1 (reported) when it
  // has not answered.
  int32_t GetTeamAnswerOrder(int32_t Team) const;
  // Team 0's chosen content answer.
  const tDBQuestion::tAnswer* GetChosenAnswer() const { return m_pChosenAnswer[0]; }
  const tDBQuestion::tAnswer* GetChosenAnswer(int32_t Team) const;
  // The answer order's entry for a slot 0 to 3; -1 without an order.
  int32_t GetAnswerIndex(int32_t Slot) const;
  // The team that answered in that place, or -1.
  int32_t GetTeamByAnswerOrder(int32_t OrderIndex) const;
  tFEMediaItemSet* GetMediaSet() const { return m_pMediaSet; }
  tAnimationMode GetCurrentAnimation() const { return m_CurrentAnimation; }

 protected:
  static bool IsTeam(int32_t Team) { return Team >= 0 && Team < MAX_TEAMS; }
  // The two-button questions (buttons 3 and 2): the answer order claimed
  // when missing and set to 0 to 3, so that any reader stays inside it.
  void ClaimFixedAnswerOrder();
  // Records a team's press of button 3 or 2, judged right for button 3 when
  // bButton3Right, else for button 2: button 3 records entry 0 of the
  // answer order and button 2 entry 1.
  void RecordTwoButtonAnswer(int32_t AnswerNum, int32_t TeamIndex, bool bButton3Right);
  // A text of the main text table by its id ("" without one).
  static const char* MainText(const char* pID);
  // A question may start its camera move: the engine moves no camera, the
  // quiz screen is the current screen, cursor 0's camera is still and the
  // quiz icon has finished.
  static bool CanStartCamera();
  // A team's press of slot AnswerNum (1 to 4) through the base selection,
  // judged by the chosen answer's correct flag; true when the team's answer
  // was recorded (a team or slot out of range, or a slot naming no answer,
  // records nothing).
  bool SelectAndJudge(int32_t AnswerNum, int32_t TeamIndex);
  // The question screen's animation state of a mode as most classes play
  // it: the opening 1, the leaving 4, the idle 3 and the four answers 8 to
  // 11; -1 for the others.
  static int32_t UsualScreenState(tAnimationMode AnimationMode);
  // The question screen's animation state becomes State (nothing for a
  // negative one); the animation then waits for its update and, unless
  // bComplete, its completion.
  void SetScreenAnimation(int32_t State, bool bComplete);
  // The opening's update: once it has completed the idle plays.  False (the
  // opening holds nothing).
  bool IdleOnceOpened();
  // The leaving's update: true while cursor 0's camera still moves or the
  // leaving has not completed.
  bool LeavingWithCamera() const;
  // Stored answer n's correct flag; false for an answer the question lacks.
  bool IsStoredAnswerCorrect(int32_t n) const {
    return m_pQuestion && n >= 0 && n < m_pQuestion->GetNumAnswers() && m_pQuestion->GetAnswer(n)->IsCorrect();
  }

  const tDBQuestion* m_pQuestion;
  const tDBQuestion::tAnswer* m_pChosenAnswer[MAX_TEAMS];
  int32_t m_ChosenAnswerIndex[MAX_TEAMS];
  int32_t m_ChosenAnswerNum[MAX_TEAMS];
  bool m_TeamComplete[MAX_TEAMS];
  uint32_t* m_pAnswerIndex;
  tFEMediaItemSet* m_pMediaSet;
  int32_t m_CorrectAnswer;
  char m_CurrentScreen[SCREEN_PATH_SIZE];
  char m_TransitionAssetPath[TRANSITION_PATH_SIZE];
  bool m_AnsweredCorrect[MAX_TEAMS];
  int32_t m_TeamAnswerOrder[MAX_TEAMS];
  int32_t m_TeamAnswerTime[MAX_TEAMS];
  int32_t m_CountTeamsAnswered;
  tAnimationMode m_CurrentAnimation;
  bool m_AnimComplete;
  bool m_UpdatedAnim;
  bool m_QuestionComplete;
};

// The answer's picture, shown after a question.
class tAnswer {
 public:
  tAnswer();
  tAnswer(const tAnswer&) = delete;
  tAnswer& operator=(const tAnswer&) = delete;

  // Stores both (a null question is reported and stored all the same).
  void Initialise(const tDBQuestion* pQuestion, int32_t nIcon);
  // A caller's set and item (the answer owns neither).
  void SetMedia(tFEMediaItemSet* pMediaSet, tFEMediaItem* pMediaItem) {
    m_pMediaSet = pMediaSet;
    m_pMediaItem = pMediaItem;
  }
  bool IsLoadComplete();
  // False while loading; otherwise shows the item as answer 1's picture.
  bool DisplayImage();
  void Release();
  bool GetIsloaded() const { return m_bIsloaded; }
  const tDBQuestion* GetQuestion() const { return m_pQuestion; }
  int32_t GetIcon() const { return m_nIcon; }
  int32_t GetSeriesID() const { return m_SeriesID; }

 private:
  tFEMediaItemSet* m_pMediaSet;
  tFEMediaItem* m_pMediaItem;
  const tDBQuestion* m_pQuestion;
  int32_t m_SeriesID;
  int32_t m_nIcon;
  bool m_bIsloaded;
};
