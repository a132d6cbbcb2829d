// A fake assertion screen and controllers for the debug module's display.
//
//   FakeDebugScreen Screen;                      // installed while it exists
//   Screen.Script({{0}, {0x20}, {0}});           // frames of the 8 users' presses
//   ... an assertion is shown: each page is recorded, each poll takes a frame
//   EXPECT_EQ(Screen.Pages().size(), 2u);
//
// Polls take the scripted frames in order; once the script runs out, a poll
// answers nothing pressed and the next one "continue" (0x10), and so on, so
// that an unscripted report always closes (on its third page, once continue
// is let go, when the fake shows it).  By default only the thread that created
// the fake reads the script; other threads (a thread waiting for its report)
// read their own script (ScriptOtherThreads) and see nothing pressed once it
// runs out, unless SetScriptForAnyThread(true) lets every thread share the
// first one.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QFDebug/QFDebugScreen.h"

struct RecordedPage {
  uint32_t m_BoxColour;
  uint32_t m_TextColour;
  std::string m_VersionName;
  std::string m_Text;
  bool m_bShowTrace;
  std::string m_TraceTitle;
  int32_t m_NumTraceLines;
  std::string m_HelpLine;
  std::vector<std::string> m_TraceFunctions;  // the trace lines' function names, when shown
};

class FakeDebugScreen : public tQFDebugPresenter, public tQFDebugAssertInput {
 public:
  typedef std::array<uint32_t, NUM_USERS> Frame;

  // Without bInput only the drawing half is installed: the controllers are
  // the input module's.
  explicit FakeDebugScreen(bool bSetUp = true, bool bInput = true);
  ~FakeDebugScreen() override;
  FakeDebugScreen(const FakeDebugScreen&) = delete;
  FakeDebugScreen& operator=(const FakeDebugScreen&) = delete;

  void SetScreenSetUp(bool bSetUp);
  void SetScriptForAnyThread(bool bAny);
  // Appends frames; a frame given with fewer than 8 values leaves the other
  // users at 0.
  void Script(const std::vector<std::vector<uint32_t>>& Frames);
  void ScriptOtherThreads(const std::vector<std::vector<uint32_t>>& Frames);
  // Frames left of the script.
  size_t ScriptLeft() const;
  // Called (without the fake's lock) after each page is recorded.
  void SetOnPage(std::function<void()> OnPage);

  std::vector<RecordedPage> Pages() const;
  int32_t Begins() const;
  int32_t Ends() const;
  int32_t Polls() const;

  // tQFDebugPresenter
  bool IsScreenSetUp() override;
  void Begin() override;
  void PresentPage(const tQFDebugScreenPage& Page) override;
  void End(uint32_t BoxColour) override;
  // tQFDebugAssertInput
  void Poll(uint32_t aPressed[NUM_USERS]) override;
  // "{B2}" for BUTTON2, "{B3}" for BUTTON3, "{?}" otherwise.
  const char* ActionToSpriteName(uint32_t Action) override;

 private:
  bool ReadsScript() const;
  static void Append(std::deque<Frame>& Script, const std::vector<std::vector<uint32_t>>& Frames);
  Frame NextFrame();

  mutable std::mutex m_Mutex;
  std::thread::id m_Owner;
  bool m_bSetUp;
  bool m_bAnyThread = false;
  std::deque<Frame> m_Script;
  std::deque<Frame> m_OtherScript;
  std::function<void()> m_OnPage;
  bool m_bContinueNext = false;
  std::vector<RecordedPage> m_Pages;
  int32_t m_Begins = 0, m_Ends = 0, m_Polls = 0;
  tQFDebugPresenter* m_pPreviousPresenter;
  tQFDebugAssertInput* m_pPreviousInput;
  bool m_bInput;
};
