// The four-answer questions: standard, odd-one-out, fast-focus and
// standard-2, and the base of every class that changes only part of them
// (classes, facts, standard-3, globe, what-is-it, word jumble).
//
//   tStandardQuestion* pQ = ...;     // made by tQuiz::GenerateQuestionType
//   pQ->Initialise(pDBQuestion);     // the image mode follows the type
//   pQ->LoadData();                  // shuffles the answers, asks for the pictures
//   pQ->Setup();                     // answers, pictures and question line on the screen
//   pQ->PlayAnimation(tQuestionType::QA_TYPE_MAIN_ON);
//   while (pQ->UpdateWhileAnimating()) ...;
//   pQ->RunLogic();                  // each frame: camera, presses, question reveal
//
// Many steps are keyed by the content question's type, so that the derived
// classes keep the standard behaviour of their type.  A question may carry
// fewer than four answers: only its answers are ordered, shown and judged;
// slots beyond the count name no answer.  Pictures that the question lacks
// leave their media entries null, and a null entry is never asked for a
// path.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Quiz/QuestionType.h"

class tMLBaseControl;

class tStandardQuestion : public tQuestionType {
 public:
  // Which pictures the question shows.
  enum tStandardQuestionMode : int32_t {
    STANDARD_ONE_IMAGE = 0,     // the question's picture as answer image 4
    STANDARD_FOUR_IMAGE = 1,    // every answer's picture, joined, as answer image 1
    STANDARD_RANDOM_IMAGE = 2,  // a subject drawn at each load; its picture as answer image 4
    STANDARD_NO_IMAGE = 3,
  };

  static constexpr int32_t REVEALED_TEXT_SIZE = 512;
  // The question reveal adds one character per this many milliseconds.
  static constexpr float REVEAL_STEP_MS = 200.0f;
  // The camera returns over this many seconds after an answer or on leaving.
  static constexpr float CAMERA_RETURN_SECONDS = 0.5f;
  // The word-jumble question's free camera move.
  static constexpr float ANAGRAM_CAMERA_ANGLE = 20.0f;
  static constexpr float ANAGRAM_CAMERA_HEIGHT = 650.0f;
  static constexpr float ANAGRAM_CAMERA_SECONDS = 10.0f;
  // A checked-state fade level: the question line has faded out.
  static constexpr uint8_t FADE_DONE = 255;
  // An animation-complete event of this kind ends an off animation.
  static constexpr int32_t ANIM_KIND_OFF_DONE = 3;
  static constexpr const char* QUESTION_LINE_PATH = "//menulib/main/quiz_standard/question";
  static constexpr const char* CLASSES_MODEL_FOLDER = "..\\..\\..\\quiz\\classes/";

  // A question without a picture has this image id.
  static constexpr int32_t NO_IMAGE = -1;

  tStandardQuestion();
  ~tStandardQuestion() override;

  void Initialise(const tDBQuestion* pQuestion) override;
  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void Release() override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;
  void GetTransitionAssetPath(char* pBuffer) override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  void HighlightSelectedAnswers() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;

  // --- Readers ---
  tStandardQuestionMode GetStandardMode() const { return m_StandardMode; }
  tFEMediaItem* GetAnswerMedia(int32_t n) const { return n >= 0 && n < NUM_ANSWER_SLOTS ? m_pAnswerMedia[n] : nullptr; }
  const char* GetRevealedText() const { return m_RevealedText; }
  uint32_t GetRevealedCharCount() const { return m_RevealedCharCount; }
  bool GetHasCameraStarted() const { return m_HasCameraStarted; }
  uint8_t GetQuestionTextState() const { return m_QuestionTextState; }
  bool GetAnimComplete() const { return m_AnimComplete; }

  // The image id of the last standard-2 question that left the screen (the
  // engine clears it when the question screen changes).
  static int32_t m_PrevImageID;

 protected:
  // The question's answers that can be shown: the count, at most four.
  int32_t NumShownAnswers() const;
  // The answer order: a random order of the question's answers in the first
  // slots, the slots beyond the count naming no answer.
  void OrderAnswers();
  // A picture of the content database added at the end of the media set, or
  // null without a record.
  tFEMediaItem* AddMedia(const tDBImage* pImage);
  // Appends the item's path to a list of paths joined with ",", of Size
  // bytes whose text is rLength long; an item without a path, or one that
  // does not fit whole, adds nothing.
  static void AppendPath(char* pList, size_t Size, size_t& rLength, const tFEMediaItem* pItem);
  // Appends the item's path to the list's last entry, without a separator
  // (the caller has begun the entry); otherwise as AppendPath.
  static void AppendEntry(char* pList, size_t Size, size_t& rLength, const tFEMediaItem* pItem);
  static void AppendItemPath(char* pList, size_t Size, size_t& rLength, const tFEMediaItem* pItem, bool bSeparator);
  // The image id of the question's picture, or NO_IMAGE.
  static int32_t QuestionImageID(const tDBQuestion* pQuestion);
  // Starts the camera move of the type once the screen is ready for it.
  void RunCamera(const char* pAnimation);
  // The camera animation of the type in the standard rule, or null.
  const char* CameraAnimationOfType() const;
  // Question reveal rounds: the line grows by one character per step.
  void RunQuestionReveal();
  void ShowWholeQuestion();
  // The question line control, found on first need and held until Release.
  tMLBaseControl* QuestionTextControl();
  // The team index of the first participating team (0 in the quest).
  static int32_t FirstTeam();
  static bool IsRevealRound();

  tFEMediaItem* m_pAnswerMedia[NUM_ANSWER_SLOTS];
  uint8_t m_QuestionTextState;
  float m_Timer;
  uint32_t m_RevealedCharCount;
  char m_RevealedText[REVEALED_TEXT_SIZE];
  bool m_HasCameraStarted;
  tMLBaseControl* m_pQuestionTextControl;
  tStandardQuestionMode m_StandardMode;
};
