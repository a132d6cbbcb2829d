// Runs one question object through the quiz engine's order of calls, as the
// engine drives a question: Initialise, LoadData, IsLoadComplete, Setup,
// PlayAnimation MAIN_ON or INTER_ON, UpdateWhileAnimating until false, the
// running frames (UpdateWhileAnimating, RunLogic, the screen's per-frame
// event 127), the highlight, PlayAnimation MAIN_OFF or INTER_OFF with
// UpdateWhileAnimating until false, Release.  The screen's animation events
// are scripted: after each update of an animation the cycle delivers the
// events the test gave, as the question screen hands them on
// (TriggerQuestionAnim with −1, select parameter and kind).  It reads what
// the question put on the real question screen's data source.
//
//   QuestionCycle Cycle(pQuestion, &m_Clock);
//   Cycle.Initialise(pDBQuestion);
//   Cycle.Load();
//   Cycle.Setup();
//   Cycle.Open(true, {{0, 0}});            // MAIN_ON, completed by (−1, 0, 0)
//   Cycle.Press(0, tQFInput::ACTION_LEFT);  // user 0 releases button 3 for a frame
//   Cycle.Close(true, {{0, 3}});
//   Cycle.Release();
//   QuestionCycle::Text(tScreenQuestionTypeOne::ID_ANS1);
//
// The question object is the test's (not owned).  Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QF2D/QF2DTypes.h"
#include "Quiz/QuestionType.h"

class FakeClock;

class QuestionCycle {
 public:
  // An animation-complete event of the question screen: select parameter
  // and kind.
  struct tEvent {
    int32_t m_SelectParam;
    int32_t m_Kind;
  };
  static constexpr int32_t MAX_ANIMATION_FRAMES = 600;
  static constexpr int64_t FRAME_MS = 16;

  explicit QuestionCycle(tQuestionType* pQuestion, FakeClock* pClock = nullptr);

  void Initialise(const tDBQuestion* pQuestion);
  // LoadData, then IsLoadComplete polled at most MaxPolls times; true once
  // it answered true.
  bool Load(int32_t MaxPolls = 1);
  void Setup();
  // PlayAnimation(MAIN_ON or INTER_ON), then Animate.
  int32_t Open(bool bMain, const std::vector<tEvent>& Events = {});
  // PlayAnimation(MAIN_OFF or INTER_OFF), then Animate.
  int32_t Close(bool bMain, const std::vector<tEvent>& Events = {});
  // UpdateWhileAnimating until false, delivering the events after each
  // update that answered true; the frames it took, or -1 when it was still
  // animating after MAX_ANIMATION_FRAMES.
  int32_t Animate(const std::vector<tEvent>& Events);
  // One running frame: the clock moves, UpdateWhileAnimating, RunLogic and
  // the screen's per-frame event.
  void Frame(int64_t Ms = FRAME_MS);
  void Frames(int32_t n, int64_t Ms = FRAME_MS);
  // Menu user User's released buttons for one running frame, then none.
  void Press(int32_t User, uint32_t Mask);
  // An event of the question screen: (−1, select parameter, kind) for an
  // animation that ended, (event id, select parameter, 0) for a keyed one.
  void Event(int32_t EventID, int32_t SelectParam, int32_t Kind);
  // HighlightCorrectAnswers in quiz mode, HighlightSelectedAnswers in the quest.
  void Highlight();
  void Release();

  tQuestionType* Question() const { return m_pQuestion; }

  // The question screen's data source.
  static std::string Text(uint32_t ID);
  // Element Index of a string-array variable ("" outside it).
  static std::string Text(uint32_t ID, int32_t Index);
  static int32_t Int(uint32_t ID);
  static int32_t Int(uint32_t ID, int32_t Index);
  static tQF2DBox Box(uint32_t ID);

 private:
  tQuestionType* m_pQuestion;
  FakeClock* m_pClock;
};
