// Memory and observation questions: a clip first, then four answers about it.
//
//   tQuestionType* pQ = tQuiz::GenerateQuestionType(tDBQuestion::QUESTIONTYPE_MEMORYTEST);
//   pQ->Initialise(pDBQuestion);
//   pQ->LoadData();    // the picture, and the narration named by the tag text
//   pQ->Setup();       // answer image 4 = the clip; answers and widgets hidden
//   pQ->RunLogic();    // each frame: waits for the clip (and narration), then takes answers
//
// A memory test plays its clip at once with its narration; an observation
// question shows "observation_description" over its type picture for 3 s
// first.  The clip is played by the question-type screen's movie control
// through answer image 4, whose state the question reads (GetVideoState); as
// the question leaves it empties answer image 4, so that the control ends
// the clip's stream before the engine loads the next question.  A question
// on the clip that played last skips it and takes answers at once.
// A question without a picture, a picture without video, a clip that fails
// or one whose movie control reports nothing for 10 s plays the studio sting
// instead and goes on.  Answers count only once the clip has played.  Main
// thread only.
#pragma once

#include <cstdint>

#include "Quiz/QuestionType.h"

class tSoundEntity;

class tMemoryQuestion : public tQuestionType {
 public:
  enum tPlayState : int32_t {
    VIDEO_12345 = 0,      // the observation card shows
    VIDEO_PRE_START = 1,  // the clip is asked for and has not started
    VIDEO_PLAYING = 2,
    VIDEO_COMPLETE = 3,   // answers are taken
  };

  static constexpr const char* STING_PATH = "video/1/Tarne_Sting_no_audio";
  static constexpr int32_t VIDEO_PATH_SIZE = 64;
  static constexpr uint32_t OBSERVATION_WAIT_MS = 3000;
  // A clip whose movie control reports neither playing nor failure for this
  // long counts as failed.
  static constexpr uint32_t VIDEO_GIVE_UP_MS = 10000;
  static constexpr float CAMERA_RETURN_SECONDS = 5.0f;

  tMemoryQuestion();
  ~tMemoryQuestion() override;

  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void Release() override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;
  void GetTransitionAssetPath(char* pBuffer) override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;

  // Writes the path to play into a buffer of Size bytes (the sting when the
  // question has no playable clip) and returns the picture's image id, 0
  // without a picture.
  int32_t GetVideoPath(char* pBuffer, int32_t Size) const;

  // --- Readers ---
  tPlayState GetVideoState() const { return m_CurrentVideoState; }
  const char* GetCurrentVideoPath() const { return m_pVideoPath; }
  tSoundEntity* GetNarration() const { return m_pNarrationSoundEntity; }
  tFEMediaItem* GetAnswerMedia(int32_t n) const { return n >= 0 && n < NUM_ANSWER_SLOTS ? m_pAnswerMedia[n] : nullptr; }
  bool GetHasCameraStarted() const { return m_HasCameraStarted; }
  bool GetAnimComplete() const { return m_AnimComplete; }

  // The picture of the last clip asked for and whether it has played (the
  // engine clears both when it makes a round or changes question screen).
  static int32_t m_LastImageID;
  static bool m_HasPlayed;

 private:
  bool IsObservation() const;
  // The path of the type picture (entry 1), or "".
  void TypePicturePath(char* pBuffer, int32_t Size) const;
  void SetVideoPath(const char* pPath);
  // Resets and drops the narration unless the narration queue has it.
  void DropNarration();
  static void RefreshScreen();
  // As the question leaves: answer image 4 emptied, so that the movie
  // control showing it ends the clip's stream.
  static void LetClipGo();
  // In a quiz, starts the answer clocks unless they run or have run out.
  static void StartStoppedClocks();
  void RunVideoStates();

  tFEMediaItem* m_pAnswerMedia[NUM_ANSWER_SLOTS];
  tPlayState m_CurrentVideoState;
  tSoundEntity* m_pNarrationSoundEntity;
  // The narration went to the narration queue, which gives it back.
  bool m_bNarrationQueued;
  bool m_HasCameraStarted;
  bool m_PanCamera;
  char m_pVideoPath[VIDEO_PATH_SIZE];
  uint32_t m_TimeStamp;
  // Since when the movie control has reported nothing that moves the clip
  // on: the request, or the last frame it reported playing or failure.
  uint32_t m_VideoWaitStamp;
};
