/*
 * Stands in for the debug module's presenter and, when asked, its assert input: pages shown are
 * recorded and button polls are answered from scripts. Tests fill the scripts beforehand; Poll
 * then takes one frame per call, choosing the script by the calling thread. One mutex guards the
 * scripts, records and counters, since reports can come from several threads.
 */
#include "Support/FakeDebugScreen.h"

// The thread that makes the object becomes the owner, whose polls read the main script. The
// presenter and input replaced here are put back on destruction, so nested objects must end in
// reverse order.
FakeDebugScreen::FakeDebugScreen(bool bSetUp, bool bInput)
    : m_Owner(std::this_thread::get_id()), m_bSetUp(bSetUp), m_pPreviousInput(nullptr), m_bInput(bInput) {
  m_pPreviousPresenter = QFDebug_SetPresenter(this);
  if (m_bInput) m_pPreviousInput = QFDebug_SetAssertInput(this);
}

FakeDebugScreen::~FakeDebugScreen() {
  if (m_bInput) QFDebug_SetAssertInput(m_pPreviousInput);
  QFDebug_SetPresenter(m_pPreviousPresenter);
}

void FakeDebugScreen::SetScreenSetUp(bool bSetUp) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  m_bSetUp = bSetUp;
}

void FakeDebugScreen::SetScriptForAnyThread(bool bAny) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  m_bAnyThread = bAny;
}

void FakeDebugScreen::Append(std::deque<Frame>& Script, const std::vector<std::vector<uint32_t>>& Frames) {
  for (const std::vector<uint32_t>& Values : Frames) {
    Frame F{};
    // Missing values stay 0 and values beyond the frame's size are dropped, so {0, 5} presses
    // nothing for user 0 and 5 for user 1.
    for (size_t i = 0; i < Values.size() && i < F.size(); ++i) F[i] = Values[i];
    Script.push_back(F);
  }
}

void FakeDebugScreen::Script(const std::vector<std::vector<uint32_t>>& Frames) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  Append(m_Script, Frames);
}

void FakeDebugScreen::ScriptOtherThreads(const std::vector<std::vector<uint32_t>>& Frames) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  Append(m_OtherScript, Frames);
}

void FakeDebugScreen::SetOnPage(std::function<void()> OnPage) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  m_OnPage = std::move(OnPage);
}

// Counts the main script's unread frames; those for other threads are not included.
size_t FakeDebugScreen::ScriptLeft() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_Script.size();
}

std::vector<RecordedPage> FakeDebugScreen::Pages() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_Pages;
}
int32_t FakeDebugScreen::Begins() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_Begins;
}
int32_t FakeDebugScreen::Ends() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_Ends;
}
int32_t FakeDebugScreen::Polls() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_Polls;
}

bool FakeDebugScreen::IsScreenSetUp() {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_bSetUp;
}

void FakeDebugScreen::Begin() {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  ++m_Begins;
  // Each report it shows starts its unscripted polls afresh.
  m_bContinueNext = false;
}

// The page's texts are copied into strings, with null read as empty, so the record does not depend
// on the caller's memory. Without a trace, the title, line count and functions are recorded as
// empty or 0.
void FakeDebugScreen::PresentPage(const tQFDebugScreenPage& Page) {
  RecordedPage R{Page.m_BoxColour,
                 Page.m_TextColour,
                 Page.m_pVersionName ? Page.m_pVersionName : "",
                 Page.m_pText ? Page.m_pText : "",
                 Page.m_bShowTrace,
                 Page.m_bShowTrace && Page.m_pTraceTitle ? Page.m_pTraceTitle : "",
                 Page.m_bShowTrace ? Page.m_NumTraceLines : 0,
                 Page.m_pHelpLine ? Page.m_pHelpLine : "",
                 {}};
  for (int32_t i = 0; Page.m_bShowTrace && i < Page.m_NumTraceLines; ++i)
    R.m_TraceFunctions.push_back(Page.m_pTraceFunction[i] ? Page.m_pTraceFunction[i] : "");
  // The callback is copied under the lock but run after it is released, so it can call Script,
  // Pages and the like, which take the same mutex, without deadlock.
  std::function<void()> OnPage;
  {
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Pages.push_back(std::move(R));
    OnPage = m_OnPage;
  }
  if (OnPage) OnPage();
}

void FakeDebugScreen::End(uint32_t) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  ++m_Ends;
}

// Reads m_bAnyThread without locking; Poll already holds the mutex when this is reached through
// NextFrame.
bool FakeDebugScreen::ReadsScript() const { return m_bAnyThread || std::this_thread::get_id() == m_Owner; }

// The caller must hold the mutex. Other threads get zeros once their script is empty, whereas the
// main script's readers go on to the alternating answer below.
FakeDebugScreen::Frame FakeDebugScreen::NextFrame() {
  Frame F{};
  if (!ReadsScript()) {
    if (!m_OtherScript.empty()) {
      F = m_OtherScript.front();
      m_OtherScript.pop_front();
    }
    return F;
  }
  if (!m_Script.empty()) {
    F = m_Script.front();
    m_Script.pop_front();
    return F;
  }
  // With the script used up, polls after Begin alternate: 0, then 0x10 for user 0, then 0 again.
  // The gap keeps a press from spanning two polls in a row, and a waiting report still gets input
  // without a script.
  if (m_bContinueNext) F[0] = 0x10;
  m_bContinueNext = !m_bContinueNext;
  return F;
}

void FakeDebugScreen::Poll(uint32_t aPressed[NUM_USERS]) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  ++m_Polls;
  const Frame F = NextFrame();
  for (int32_t i = 0; i < NUM_USERS; ++i) aPressed[i] = F[static_cast<size_t>(i)];
}

// Fixed names keep the recorded help text predictable; an action other than these two reads as
// "{?}".
const char* FakeDebugScreen::ActionToSpriteName(uint32_t Action) {
  if (Action == QFDEBUG_ACTION_BUTTON2) return "{B2}";
  if (Action == QFDEBUG_ACTION_BUTTON3) return "{B3}";
  return "{?}";
}
