// The full-screen assertion display, the hand-over of reports raised off the
// graphics thread, and the input loop.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFDebug/QFDebugSymbols.h"
#include "QFDebug/Shared/QFDebugInternal.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFMutex.h"
#include "QFThread/QFThread.h"

namespace {

// Without a graphics module there is no screen: every report answers false.
class tNoScreen : public tQFDebugPresenter {
 public:
  bool IsScreenSetUp() override { return false; }
  void Begin() override {}
  void PresentPage(const tQFDebugScreenPage&) override {}
  void End(uint32_t) override {}
};

// Without an input module nobody presses anything.
class tNoInput : public tQFDebugAssertInput {
 public:
  void Poll(uint32_t aPressed[NUM_USERS]) override {
    for (int32_t i = 0; i < NUM_USERS; ++i) aPressed[i] = 0;
  }
  const char* ActionToSpriteName(uint32_t) override { return ""; }
};

tNoScreen s_NoScreen;
tNoInput s_NoInput;
std::atomic<tQFDebugPresenter*> s_pPresenter{nullptr};
std::atomic<tQFDebugAssertInput*> s_pInput{nullptr};

tQFDebugPresenter* Presenter() {
  tQFDebugPresenter* p = s_pPresenter.load(std::memory_order_acquire);
  return p ? p : &s_NoScreen;
}
tQFDebugAssertInput* Input() {
  tQFDebugAssertInput* p = s_pInput.load(std::memory_order_acquire);
  return p ? p : &s_NoInput;
}

#if !ORBIAN_RELEASE_BUILD
// A report handed over by a thread other than the graphics thread.  The
// asserting thread holds s_ThreadAssertMutex for its whole wait, so one report
// is pending at a time; the fields themselves are guarded by StateLock(),
// which the main thread takes only for a moment.  m_Serial tells the main
// thread whether the report it shows is still the one pending.
struct tThreadAssertInfo {
  char m_Buffer[1024];
  tAssertLevel m_Level;
  bool m_bBreak;
  int32_t m_Result;  // the player chose to silence the site
  bool m_bResultSet;
  bool m_bInUse;  // waiting to be shown
  uint32_t m_Serial;
};
tThreadAssertInfo s_ThreadAssert = {};
std::atomic<bool> s_bDisplayingThreadAssert{false};
// Set while this thread shows a report: a report raised meanwhile (by the
// presenter, or by a frame-swap callback it fires) is not shown.
thread_local bool t_bShowing = false;

std::mutex& StateLock() {
  static std::mutex s_Lock;
  return s_Lock;
}
tQFMutex& ThreadAssertMutex() {
  static tQFMutex s_ThreadAssertMutex("ThreadAssertMutex");
  return s_ThreadAssertMutex;
}

// True when the report of this serial number no longer waits to be shown:
// its thread's own input closed it.
bool HandedOverReportClosed(uint32_t Serial) {
  std::lock_guard<std::mutex> Lock(StateLock());
  return s_ThreadAssert.m_bResultSet || !s_ThreadAssert.m_bInUse || s_ThreadAssert.m_Serial != Serial;
}

void FillTrace(tQFDebugScreenPage& Page) {
  const int32_t Depth = QFDebug_GetStackDepth();
  if (Depth == 0)
    Page.m_pTraceTitle = "No stack trace available";
  else if (QFDebug_GetNumSymbols() > 0)
    Page.m_pTraceTitle = "Callstack (symbol data loaded)";
  else
    Page.m_pTraceTitle = "Callstack (no symbol data loaded)";
  Page.m_NumTraceLines = Depth < QFDEBUG_MAX_TRACE_LINES ? Depth : QFDEBUG_MAX_TRACE_LINES;
  for (int32_t i = 0; i < Page.m_NumTraceLines; ++i) {
    QFDebug_Format(Page.m_TraceAddress[i], sizeof(Page.m_TraceAddress[i]), "0x%llx",
                   static_cast<unsigned long long>(QFDebug_GetStackAddress(i)));
    Page.m_pTraceFunction[i] = QFDebug_GetStackFunction(i);
  }
}

// Shows a report on the graphics thread until the input loop closes it, or
// until pClosed (when given) says that another thread closed it.
bool ShowOnGraphicsThread(const char* pText, tAssertLevel Level, bool bBreak, bool (*pClosed)(uint32_t),
                          uint32_t Serial) {
  tQFDebugPresenter* pPresenter = Presenter();
  if (!pPresenter->IsScreenSetUp() || t_bShowing) return false;
  t_bShowing = true;
  tQFDebugAssertInput* pInput = Input();
  pPresenter->Begin();

  char HelpLine[512];
  QFDebug_Format(HelpLine, sizeof(HelpLine), "%s%s %s%s %s", "Press any button to continue. Press ",
                 pInput->ActionToSpriteName(QFDEBUG_ACTION_BUTTON2),
                 "to skip this assertion for the remainder of the program. Press ",
                 pInput->ActionToSpriteName(QFDEBUG_ACTION_BUTTON3), "to toggle a stack trace. ");
  tQFDebugScreenPage Page = {};
  Page.m_BoxColour = QFDebug_GetAssertBoxColour(Level);
  Page.m_TextColour = QFDebug_GetAssertTextColour(Level);
  Page.m_pVersionName = QFSys_GetProgramVersionName();
  Page.m_pText = pText;
  Page.m_pHelpLine = HelpLine;

  tQFAssertInputState State;
  for (;;) {
    Page.m_bShowTrace = State.m_bTraceShown;
    if (State.m_bTraceShown) FillTrace(Page);
    pPresenter->PresentPage(Page);
    if (pClosed && pClosed(Serial)) break;
    if (QFDebug_ProcessAssertInput(State)) break;
  }
  if (bBreak) QFDebug_Break();
  pPresenter->End(Page.m_BoxColour);
  t_bShowing = false;
  return State.m_bIgnore;
}
#endif

}  // namespace

tQFDebugPresenter* QFDebug_SetPresenter(tQFDebugPresenter* pPresenter) {
  return s_pPresenter.exchange(pPresenter, std::memory_order_acq_rel);
}
tQFDebugAssertInput* QFDebug_SetAssertInput(tQFDebugAssertInput* pInput) {
  return s_pInput.exchange(pInput, std::memory_order_acq_rel);
}
tQFDebugPresenter* QFDebug_GetPresenter() { return Presenter(); }
tQFDebugAssertInput* QFDebug_GetAssertInput() { return Input(); }

bool QFDebug_ProcessAssertInput(tQFAssertInputState& State) {
  tQFDebugAssertInput* pInput = Input();
  uint32_t aPressed[tQFDebugAssertInput::NUM_USERS] = {};
  pInput->Poll(aPressed);
  // A closing press waits for its release across the caller's frames, never
  // in a loop of its own: a wait that presents nothing would stop the frame
  // count, the input script and the power button with it.
  if (State.m_ClosingUser >= 0 && State.m_ClosingUser < tQFDebugAssertInput::NUM_USERS)
    return aPressed[State.m_ClosingUser] == 0;
  int32_t User = 0;
  while (User < tQFDebugAssertInput::NUM_USERS && aPressed[User] == 0) ++User;
  if (User == tQFDebugAssertInput::NUM_USERS) {
    State.m_bArmed = true;
    return false;
  }
  const uint32_t Pressed = aPressed[User];
  if (State.m_bArmed) {
    if (Pressed & QFDEBUG_ASSERT_IGNORE_MASK) {
      State.m_bIgnore = true;
      State.m_ClosingUser = User;
      return false;
    }
    if (Pressed & QFDEBUG_ASSERT_TRACE_MASK) {
      State.m_bTraceShown = !State.m_bTraceShown;
      if (!State.m_bTraced) {
        State.m_bTraced = true;
        QFDebug_TraceStack();
      }
    }
    if (Pressed & QFDEBUG_ASSERT_CLOSE_MASK) {
      State.m_ClosingUser = User;
      return false;
    }
  }
  // A press disarms the loop until everything is released, so that a button
  // held when the report appeared, or the trace button held down, acts once.
  if (Pressed & QFDEBUG_ASSERT_DISARM_MASK) State.m_bArmed = false;
  return false;
}

bool MSDebug_ScreenAssert(const char* pText, tAssertLevel Level, bool bBreak) {
#if !ORBIAN_RELEASE_BUILD
  if (!pText) return false;
  char Text[1024];
  QFASSERT(strnlen(pText, sizeof(Text)) < sizeof(Text), "Assertion text too long for the screen");
  QFDebug_Format(Text, sizeof(Text), "%s", pText);
  if (tQFThread::IsGraphicsThread()) return ShowOnGraphicsThread(Text, Level, bBreak, nullptr, 0);
  // Nothing can show it: waiting would only hang this thread.
  if (!Presenter()->IsScreenSetUp()) return false;

  ThreadAssertMutex().Lock(tQFMutex::WAIT_INFINITE);
  {
    std::lock_guard<std::mutex> Lock(StateLock());
    std::memcpy(s_ThreadAssert.m_Buffer, Text, sizeof(Text));
    s_ThreadAssert.m_Level = Level;
    s_ThreadAssert.m_bBreak = bBreak;
    s_ThreadAssert.m_Result = 0;
    s_ThreadAssert.m_bResultSet = false;
    s_ThreadAssert.m_bInUse = true;
    ++s_ThreadAssert.m_Serial;
  }
  tQFAssertInputState State;
  for (;;) {
    {
      std::lock_guard<std::mutex> Lock(StateLock());
      if (s_ThreadAssert.m_bResultSet) break;
    }
    if (QFDebug_ProcessAssertInput(State)) {
      std::lock_guard<std::mutex> Lock(StateLock());
      if (!s_ThreadAssert.m_bResultSet) {
        s_ThreadAssert.m_Result = State.m_bIgnore ? 1 : 0;
        s_ThreadAssert.m_bResultSet = true;
      }
      break;
    }
    OSSleepMilliseconds(10);
  }
  int32_t Result;
  {
    std::lock_guard<std::mutex> Lock(StateLock());
    s_ThreadAssert.m_bInUse = false;
    Result = s_ThreadAssert.m_Result;
  }
  ThreadAssertMutex().Unlock();
  return Result != 0;
#else
  (void)pText;
  (void)Level;
  (void)bBreak;
  return false;
#endif
}

int32_t MSDebug_MainThreadAssertionFn(void* pSystemData, void* pUserData) {
  (void)pSystemData;
  (void)pUserData;
#if !ORBIAN_RELEASE_BUILD
  if (!tQFThread::IsGraphicsThread() || s_bDisplayingThreadAssert.load()) return 0;
  static char s_Text[1024];  // graphics thread only
  tAssertLevel Level;
  bool bBreak;
  uint32_t Serial;
  {
    std::lock_guard<std::mutex> Lock(StateLock());
    if (!s_ThreadAssert.m_bInUse || s_ThreadAssert.m_bResultSet) return 0;
    std::memcpy(s_Text, s_ThreadAssert.m_Buffer, sizeof(s_Text));
    Level = s_ThreadAssert.m_Level;
    bBreak = s_ThreadAssert.m_bBreak;
    Serial = s_ThreadAssert.m_Serial;
  }
  s_bDisplayingThreadAssert = true;
  const bool bIgnore = ShowOnGraphicsThread(s_Text, Level, bBreak, HandedOverReportClosed, Serial);
  s_bDisplayingThreadAssert = false;
  std::lock_guard<std::mutex> Lock(StateLock());
  if (s_ThreadAssert.m_bInUse && s_ThreadAssert.m_Serial == Serial && !s_ThreadAssert.m_bResultSet) {
    s_ThreadAssert.m_Result = bIgnore ? 1 : 0;
    s_ThreadAssert.m_bResultSet = true;
  }
#endif
  return 0;
}

bool MSDebug_IsThreadAssertPending() {
#if !ORBIAN_RELEASE_BUILD
  std::lock_guard<std::mutex> Lock(StateLock());
  return s_ThreadAssert.m_bInUse && !s_ThreadAssert.m_bResultSet;
#else
  return false;
#endif
}

void MSDebug_ResetScreenState() {
#if !ORBIAN_RELEASE_BUILD
  std::lock_guard<std::mutex> Lock(StateLock());
  s_ThreadAssert.m_bInUse = false;
#endif
}
