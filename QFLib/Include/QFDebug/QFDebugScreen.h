// The full-screen assertion display and its input loop.
//
// A report that is shown (see "QFDebug/QFDebug.h") goes to MSDebug_ScreenAssert.
// On the graphics thread it takes over the screen: each frame shows the box
// in the level's colours with the program's version, the report (or a stack
// trace) and a help line, presents the frame and runs the input loop, until a
// player closes it; the answer says whether the player chose to silence the
// site.  On any other thread the report is handed to the main thread, which
// shows it from its frame-swap callback (MSDebug_MainThreadAssertionFn), while
// the asserting thread waits and runs the input loop itself every 10 ms, so
// that the report can be closed even when the main thread is blocked.  While
// no screen is set up every thread answers false at once.
//
// Drawing and controllers belong to other modules; the display reaches them
// through two interfaces, installed by those modules (tests install fakes):
//
//   tQFDebugPresenter   draws and presents the pages (2D drawing and fonts)
//   tQFDebugAssertInput reads the players' buttons (the input manager)
//
// Until they are installed, the built-in presenter has no screen and the
// built-in input reads nothing.  The release build has no display:
// MSDebug_ScreenAssert answers false there.
#pragma once

#include <cstdint>

#include "QFDebug/QFDebug.h"

// One frame of the assertion screen, composed by the display.
constexpr int32_t QFDEBUG_MAX_TRACE_LINES = 32;
struct tQFDebugScreenPage {
  uint32_t m_BoxColour;        // RGBA: fills the screen's clip zone
  uint32_t m_TextColour;       // RGBA: every text of the page
  const char* m_pVersionName;  // the program's version, first line
  // The report, with the two inline icons of the font in braces
  // ("{//Vantrel/DebugAsset/4}{//Vantrel/DebugAsset/Owner}" ...); shown
  // unless m_bShowTrace.
  const char* m_pText;
  bool m_bShowTrace;
  // With m_bShowTrace: "Callstack (symbol data loaded)", "Callstack (no symbol
  // data loaded)" or "No stack trace available", then one line per frame in
  // two columns (the address as "0x%x" and the function's name).
  const char* m_pTraceTitle;
  int32_t m_NumTraceLines;
  char m_TraceAddress[QFDEBUG_MAX_TRACE_LINES][24];
  const char* m_pTraceFunction[QFDEBUG_MAX_TRACE_LINES];
  // "Press any button to continue. Press <icon>to skip ..." (last line).
  const char* m_pHelpLine;
};

// Draws the assertion screen.  Called on the graphics thread only.
class tQFDebugPresenter {
 public:
  virtual ~tQFDebugPresenter() = default;
  // True once the display is set up (its width is not 0).  Asked from any
  // thread: a report is shown, or handed to the main thread, only when true.
  virtual bool IsScreenSetUp() = 0;
  // Takes the screen over: 2D drawing in screen space with its origin at
  // (0, 0), drawing to the frame buffer, cleared to black, no fade.
  virtual void Begin() = 0;
  // Draws one page in a width of the screen's width less 40 pixels and
  // presents the frame (QFScreen_Ready), which fires g_QFCB_FrameSwap.
  virtual void PresentPage(const tQFDebugScreenPage& Page) = 0;
  // After the report closed: fills the box once more, presents two frames and
  // restores the 2D origin that Begin replaced.
  virtual void End(uint32_t BoxColour) = 0;
};

// Reads the players' buttons for the input loop.
class tQFDebugAssertInput {
 public:
  static constexpr int32_t NUM_USERS = 8;
  virtual ~tQFDebugAssertInput() = default;
  // Reads the controllers once and gives, for each of the 8 users, the mask of
  // actions (tQFInput::tAction bits) the user presses now.  Called on the
  // graphics thread and, every 10 ms, on a thread waiting for its report to be
  // closed, while the main thread may be polling the controllers for the game:
  // an implementation must not poll concurrently with that (it takes the input
  // manager's lock, or answers the main thread's latest reading).
  virtual void Poll(uint32_t aPressed[NUM_USERS]) = 0;
  // The inline icon (font text) of the button mapped to an action on user 0's
  // controller; empty when unknown.  Graphics thread only.
  virtual const char* ActionToSpriteName(uint32_t Action) = 0;
};

// Installs the interfaces; null installs the built-in ones again.  Each
// returns the one it replaces (null for the built-in one).
tQFDebugPresenter* QFDebug_SetPresenter(tQFDebugPresenter* pPresenter);
tQFDebugAssertInput* QFDebug_SetAssertInput(tQFDebugAssertInput* pInput);
tQFDebugPresenter* QFDebug_GetPresenter();
tQFDebugAssertInput* QFDebug_GetAssertInput();

// Shows a report (at most 1,023 characters) until a player closes it; true
// when the player chose to silence the site.  bBreak asks the debugger to halt
// once it is closed.  See the top of this file for the threads.
bool MSDebug_ScreenAssert(const char* pText, tAssertLevel Level, bool bBreak);
// The g_QFCB_FrameSwap callback: on the graphics thread, shows the report that
// another thread handed over, unless one is being shown already.  Returns 0.
int32_t MSDebug_MainThreadAssertionFn(void* pSystemData, void* pUserData);
// True while a thread waits for its handed-over report to be closed.
bool MSDebug_IsThreadAssertPending();

// Action bits of the input loop.
constexpr uint32_t QFDEBUG_ACTION_BUTTON2 = 0x20;
constexpr uint32_t QFDEBUG_ACTION_BUTTON3 = 0x40;
constexpr uint32_t QFDEBUG_ASSERT_IGNORE_MASK = 0x800020;  // BUTTON2, BACK: silence the site and close
constexpr uint32_t QFDEBUG_ASSERT_TRACE_MASK = 0x40;       // BUTTON3: toggle the stack trace
constexpr uint32_t QFDEBUG_ASSERT_CLOSE_MASK = 0x43FF90;   // the other buttons: close
constexpr uint32_t QFDEBUG_ASSERT_DISARM_MASK = 0xC3FFF0;  // any button: wait for everything released

// The input loop's state, all false (and no closing user) at the start of a
// report.
struct tQFAssertInputState {
  bool m_bArmed = false;       // nothing was pressed since the report appeared (or since the last press)
  bool m_bIgnore = false;      // the player chose to silence the site
  bool m_bTraced = false;      // the stack trace has been recorded
  bool m_bTraceShown = false;  // the page shows the stack trace
  int32_t m_ClosingUser = -1;  // the user who closed the report, until that user lets go
};
// One step of the input loop: polls the controllers once and acts on the
// first user who presses something.  True when the report is to close: a
// press that closes it (or silences the site) closes it once that user lets
// go of everything, so the press never reaches the game; the report's frames
// go on meanwhile (the loop's caller presents a page, or sleeps, between
// steps), so power and the frame count still work while a button is held.  A
// press that was down when the report appeared does nothing until everything
// is released; directions never close a report.
bool QFDebug_ProcessAssertInput(tQFAssertInputState& State);
