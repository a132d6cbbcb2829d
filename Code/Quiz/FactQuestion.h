// Facts questions: the standard question whose line shows the question's
// facts in turn, one clue every 4.5 seconds (1, 2, 3, 4, 0, 1, ...), faded
// out and in.  A clue number beyond the question's facts keeps the text on
// show.
#pragma once

#include <cstdint>

#include "Quiz/StandardQuestion.h"

class tFactQuestion : public tStandardQuestion {
 public:
  static constexpr int32_t NUM_CLUES = 5;
  // The first clue shows on the first run frame: its clock starts ahead.
  static constexpr uint32_t FIRST_CLUE_DELAY_MS = 3000;
  static constexpr uint32_t CLUE_INTERVAL_MS = 4500;
  // A checked-state fade level above this: the line has faded out.
  static constexpr uint8_t CLUE_FADE_DONE = 254;

  void Setup() override;
  void RunLogic() override;
  bool UpdateWhileAnimating() override;
  void RevealNextClue();

  int32_t GetClueReveal() const { return m_ClueReveal; }
  uint32_t GetClueTimer() const { return m_Timer; }

 private:
  int32_t m_ClueReveal = 0;
  // A time stamp in milliseconds of QFSys_GetTime.
  uint32_t m_Timer = 0;
};
