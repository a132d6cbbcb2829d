// The menu library: the menu framework's single library object.
//
//   tMenuLib* pLib = tMenuLib::Get();
//   pLib->Initialise(nullptr, true);              // once, at start-up
//   tMenuLib::GoTo("Main/startmenu", 0, false);   // entered at the next Update
//   for (;;) {
//     pLib->Update(3.4028235e38f);                // the library measures the frame time
//     pLib->Render(false);                        // inside the frame's drawing
//   }
//   const int32_t Port = tMenuLib::GetCurrentUser(0);   // input user of menu user 0, or -1
//
// Everything a screen does happens inside Update and Render.  The library
// keeps the stack of up to 16 open screens (each updated and drawn every
// frame, index 0 underneath), carries out a requested change of screen at
// one fixed point of the next Update (right after the "PreFrame" event),
// raises the screen events, owns the menu camera and the menu's 3D world
// root, and reaches game code only through function assets, screen events
// and data sources registered by path (MenuLib/MLFunc.h, MenuLib/MLDS.h).
//
// Threads.  The menus run on the main thread.  At start-up, though, the
// screen set is read on the loading thread while the main thread already
// updates and draws the start menu, so the framework's own state (the stack,
// the screens' shared state, the event slots) is guarded by the recursive
// "MenuLibMutex": Update, Render, the stack operations, GoTo, the event
// setters and tMLScreen::Find hold it (tMenuLib::tLock).  It comes before the
// loading manager's mutex, "AssetMutex" and the asset tree's lock: no code
// waits for it while holding one of those.  OpenGL stays on the main thread.
#pragma once

#include <cstdint>

#include "QFCamera/QFCamera.h"
#include "QFMaths/QFMatrix.h"

class tMLScreen;
class tMLHistory;
class tMLGlobalDS;
class tMLAnimInstance;
class tMLBaseControl;
class tQFCursor;
class tQFMaterial;
class tQFMutex;
class tQFWorldNode_List;
class tQFWorldNode_LightList;

class tMenuLib {
 public:
  // Per-user tables have this many entries: menu users 0 to 3.
  static constexpr int32_t MAXUSERS = 4;
  // The open-screen stack holds at most this many screens.
  static constexpr int32_t MAXSCREENS = 16;
  // Frame times are limited to this many milliseconds.
  static constexpr float MAX_TIMESTEP_MS = 100.0f;
  // The frame time a caller passes to have the library measure it.
  static constexpr float MEASURE_TIMESTEP = 3.4028235e38f;
  // m_Debounce of a user whose every held button is ignored until let go.
  static constexpr uint32_t ALL_BUTTONS_HELD = 0xFFFFFFFFu;
  // The debounce's start values: ticks before the first repeat and between
  // repeats; a tick needs more than DEBOUNCE_TICK_MS since the last one.
  static constexpr uint32_t DEBOUNCE_DELAY = 18;
  static constexpr uint32_t DEBOUNCE_RATE = 18;
  static constexpr uint32_t DEBOUNCE_TICK_MS = 25;
  // A bound controller idle this long may give way to another allowed one.
  static constexpr uint32_t IDLE_REBIND_MS = 100;
  // Repeat interval of a controller that is not analogue.
  static constexpr uint32_t DIGITAL_REPEAT_INTERVAL = 2;
  // The four directions, and the buttons that select (ACTION_SELECT,
  // ACTION_BUTTON1, ACTION_BUTTON3).
  static constexpr uint32_t DIRECTION_BUTTONS = 0xF;
  static constexpr uint32_t SELECT_BUTTONS = 0x400050;
  // The input users a menu user may be bound to.
  static constexpr int32_t MAXPORTS = 8;

  // The screen events; their names are s_pEventNames.
  enum tEvents : int32_t {
    EVENT_PREFRAME = 0,
    EVENT_POSTREADINPUT = 1,
    EVENT_OPENSCREEN = 2,
    EVENT_OPENSCREENPOSTUPDATE = 3,
    EVENT_GAINFOCUS = 4,
    EVENT_LOSEFOCUS = 5,
    EVENT_CLOSESCREEN = 6,
    EVENT_POSTRENDER = 7,
    EVENT_POSTSCREENREADY = 8,
    EVENT_PRERENDER = 9,
    EVENT_PRERENDER2D = 10,
    EVENT_HIGHLIGHTCHANGE = 11,
    EVENT_OLDHIGHLIGHT = 12,
    EVENT_EDITOR = 13,
    EVENT_MOUSEHIGHLIGHT = 14,
    EVENT_NUMEVENTS = 15,
  };

  // Which control of a tree takes the highlight first (a control's or a
  // style's default cursor).
  enum tDefaultCursor : int32_t {
    DEFCURSOR_NONE = 0,
    DEFCURSOR_CLICKED = 1,
    DEFCURSOR_ANY = 2,
    DEFCURSOR_CHECKED = 3,
    DEFCURSOR_LOWPRIORITY = 4,
  };

  // Comparison operators of control logic expressions.
  enum tLogic : int32_t {
    LOGIC_NORMAL = 0,
    LOGIC_NOT = 1,
    LOGIC_LT = 2,
    LOGIC_LE = 3,
    LOGIC_GT = 4,
    LOGIC_GE = 5,
    LOGIC_EQ = 6,
    LOGIC_NE = 7,
    LOGIC_AND = 8,
    LOGIC_OR = 9,
    LOGIC_NAND = 10,
    LOGIC_NOR = 11,
    LOGIC_SHIFT = 12,
    LOGIC_NSHIFT = 13,
    LOGIC_TRUE = 14,
    LOGIC_EQROW = 15,
  };

  // Sort-bin flags of the render passes: the single pass, and the two halves
  // of the anti-aliased pair.  DoRender always adds KEEP_LIGHTS_FLAG.
  static constexpr uint32_t RENDER_SINGLE_PASS = 3;
  static constexpr uint32_t RENDER_FIRST_AA_PASS = 9;
  static constexpr uint32_t RENDER_SECOND_AA_PASS = 18;
  static constexpr uint32_t RENDER_KEEP_LIGHTS = 4;
  static constexpr uint32_t RENDER_CLEAR_LIGHTS = 2;

  // "PreFrame" ... "MouseHighlight", in tEvents order.
  static const char* const s_pEventNames[EVENT_NUMEVENTS];

  // Holds "MenuLibMutex" (recursive) for its scope.
  class tLock {
   public:
    tLock();
    ~tLock();
    tLock(const tLock&) = delete;
    tLock& operator=(const tLock&) = delete;
  };
  static tQFMutex& GetMutex();
  // The calling thread is inside a tLock scope.
  static bool IsLockHeld();

  // The layout grid of the screen descriptions: its size (at least 1,
  // initially 30) and whether it is on (initially on).
  static void SetGridSize(int32_t Size) { m_sGridSize = Size < 1 ? 1 : Size; }
  static int32_t GetGridSize() { return m_sGridSize; }
  static void SetGridOnOff(bool bOn) { m_sGridOnOff = bOn; }
  static bool GetGridOnOff() { return m_sGridOnOff; }
  static int32_t m_sGridSize;
  static bool m_sGridOnOff;

  // The program uses the one instance m_Singleton (Get); tests make their own
  // to start from fresh frame timing.
  tMenuLib();
  tMenuLib(const tMenuLib&) = delete;
  tMenuLib& operator=(const tMenuLib&) = delete;

  static tMenuLib* Get() { return &m_Singleton; }

  // Once, at start-up, after the screens' hooks have been set.
  void Initialise(tQFCursor* pCursor, bool bDefaultCursor);
  // The run-time 2D textured alpha material (null while materials cannot be
  // built at run time).
  void CreateMaterials();

  // --- The frame ---
  // Once per frame; MEASURE_TIMESTEP asks the library to measure the frame time.
  void Update(float fTimeStepMS);
  // Once per frame, inside the frame's drawing; the argument is not used.
  void Render(bool);
  // One 2D/3D pass over the open screens: the backdrops' 2D (screens whose
  // settings say "Backdrop"), the world, then the other screens' 2D.
  void DoRender(bool ScreenReady, uint32_t SortBinFlags);
  // Culls and queues the menu world for drawing.
  void ProcessWorld();
  // Each open screen's handler of the event, in stack order, then the global
  // handler once; the answers are ignored.
  void FireEvent(tEvents Event);
  // The transform that maps virtual-screen coordinates onto a plane Dist
  // units in front of the current camera (one static matrix, overwritten by
  // each call).
  msmatrix* GetScreenSpaceMatrix(float Dist);
  static float GetVirtualWidth() { return m_VirtualWidth; }

  // --- The deferred change of screen ---
  // Records the request; a later one in the same frame replaces it.  The
  // change happens in the next Update, right after "PreFrame".
  static void GoTo(tMLScreen* pScreen, int32_t Data1, bool KeepCurScreenOpen);
  // The screen of that name (an unknown name is ignored).
  static void GoTo(const char* pName, int32_t Data1, bool KeepCurScreenOpen);
  // Performs a pending change through the history.
  static void DoGoTo();

  // Reads one logic operator at *ppString and moves *ppString past it.
  static tLogic ParseLogic(const char** ppString);

  // --- The menu world ---
  void AddNode(tQFWorldNode_List* pNode);
  void RemoveNode(tQFWorldNode_List* pNode);
  // A new light list over the world root (the old one deleted).
  void RefreshLightList();
  static tQFWorldNode_List* GetWorldRoot() { return m_pWorldRoot; }

  // --- The open-screen stack ---
  // Opens a screen outside the history: DoInsertScreen(pScreen, Index, 0, null, Move).
  void InsertScreen(tMLScreen* pScreen, int32_t Index, bool MoveIfAlreadyExists);
  // Index: a stack index, tMLScreen::INSERT_FIRST, INSERT_LAST or
  // INSERT_CURRENT (just above the current screen).  A position of 16 or more
  // is refused.
  void DoInsertScreen(tMLScreen* pScreen, int32_t Index, int32_t ScreenParam1, void* pHistory,
                      bool MoveIfAlreadyExists);
  // Closes the screen at Index (an index out of range is reported and
  // removes nothing); with pHistory its history entry raises the close event.
  void RemoveScreen(int32_t Index, tMLHistory* pHistory);
  // A screen that is not open is ignored.
  void RemoveScreen(tMLScreen* pScreen, tMLHistory* pHistory);
  int32_t GetNumScreens() const { return m_NumScreens; }
  // Null when Index is outside 0 .. GetNumScreens() - 1.
  tMLScreen* GetScreen(int32_t Index) const {
    return Index >= 0 && Index < m_NumScreens ? m_pScreens[Index] : nullptr;
  }
  // The two parameters the screen at Index was opened with (0 and null
  // outside the stack).
  int32_t GetScreenData1(int32_t Index) const { return Index >= 0 && Index < m_NumScreens ? m_ScreenData1[Index] : 0; }
  void* GetScreenData(int32_t Index) const { return Index >= 0 && Index < m_NumScreens ? m_pScreenData[Index] : nullptr; }
  // The first index holding the screen, -1 when it is not open.
  int32_t GetScreenIndex(const tMLScreen* pScreen) const;
  // The stack index of the history's current screen, or -1.
  int32_t GetCurrentScreenIndex() const;

  // --- Menu users ---
  // A menu user (0 to 3) is bound to one input user (0 to 7) among those its
  // allowed mask permits.  Once a frame the current screen's Process calls
  // PollInput, which keeps or changes the bindings, reports controllers that
  // went away or came back (g_QFCB_UsersPadRemoved, g_QFCB_UsersPadInserted,
  // with a mask of menu users for the system data), polls the cursors,
  // debounces the buttons with auto-repeat and leaves each user's held and
  // released buttons.  Every per-user operation ignores a user outside 0-3,
  // whose getters answer 0 or null; -1 means every user where said.
  //
  // The input user (0 to 7) bound to a menu user (0 to 3); -1 when none is.
  static int32_t GetCurrentUser(int32_t User);
  // Binds a menu user to an input user (-1 unbinds; a port outside -1 ... 7
  // is stored as -1); a user at or above the active count raises it to User + 1.
  void SetCurrentUser(int32_t User, int32_t Port);
  // The input users (bit n: input user n) that may drive a menu user.  A user
  // whose bound port leaves the mask is unbound and loses its buttons; the
  // active count is lowered to one above the highest user with a mask.
  void SetAllowedUserMask(int32_t User, uint32_t Mask);
  uint32_t GetAllowedUserMask(int32_t User) const { return IsUser(User) ? m_AllowedUsers[User] : 0; }
  int32_t GetNumActiveUsers() const { return m_NumActiveUsers; }
  void SetCursor(int32_t User, tQFCursor* pCursor) {
    if (IsUser(User)) m_pCursors[User] = pCursor;
  }
  tQFCursor* GetCursor(int32_t User) const { return IsUser(User) ? m_pCursors[User] : nullptr; }
  // A menu user's debounced held buttons and the buttons released this frame
  // (tQFInput::tAction bits); the game clears released buttons to consume a
  // press.  A user outside 0-3 has none and keeps none.
  void SetButtons(int32_t User, uint32_t Buttons) {
    if (IsUser(User)) m_Buttons[User] = Buttons;
  }
  uint32_t GetButtons(int32_t User) const { return IsUser(User) ? m_Buttons[User] : 0; }
  void SetReleasedButtons(int32_t User, uint32_t Buttons) {
    if (IsUser(User)) m_ReleasedButtons[User] = Buttons;
  }
  uint32_t GetReleasedButtons(int32_t User) const { return IsUser(User) ? m_ReleasedButtons[User] : 0; }
  // The held buttons before the auto-repeat filter.
  uint32_t GetNoDebounceButtons(int32_t User) const { return IsUser(User) ? m_NoDebounceButtons[User] : 0; }
  void SetMouseMoved(int32_t User, bool bMoved) {
    if (IsUser(User)) m_MouseMoved[User] = bMoved;
  }
  bool GetMouseMoved(int32_t User) const { return IsUser(User) && m_MouseMoved[User]; }
  // The users' pointers that rest on the picture count as moved at the next
  // input poll: a screen that opens under a resting pointer takes it at
  // once, so that a press acts on what the pointer is on, not on the
  // screen's first control.
  static void RecheckPointers();
  uint32_t GetLastInputTime(int32_t User) const { return IsUser(User) ? m_sLastInputTime[User] : 0; }
  // True while fewer than the digital lock time-out's milliseconds have passed
  // since the user's last direction press (never with a time-out of 0).
  bool GetDigitalLocked(int32_t User) const;
  // Every button of the four users counts as held until it is let go.
  void DebounceButtons() {
    for (uint32_t& rDebounce : m_Debounce) rDebounce = ALL_BUTTONS_HELD;
  }
  // The frame's input (the current screen's Process calls it).
  void PollInput();
  // Step of PollInput: m_Buttons from the bound input users' held buttons,
  // with the auto-repeat of directions (and of the select-type buttons on a
  // control whose style auto-repeats).
  void Debounce();
  // Every menu user back to its start: unbound, no allowed input, no buttons,
  // cursors kept; the poll's and the debounce's state at their start values.
  void ResetUsers();

  // --- Accessors ---
  qfcamera* GetCamera() { return &m_Camera; }
  void SetTexelSize(float TexelSize) { m_TexelSize = TexelSize; }
  float GetTexelSize() const { return m_TexelSize; }
  float GetTimeStepMS() const { return m_TimeStepMS; }
  void SetAnimList(tMLAnimInstance* pList) { m_pAnimateList = pList; }
  tMLAnimInstance* GetAnimList() const { return m_pAnimateList; }
  static tMLGlobalDS* GetGlobalDS() { return m_pGlobalDS; }
  tQFMaterial* GetAlphaMaterial() const { return m_pAlphaMaterial; }
  void SetIgnoreInput(bool bIgnore) { m_IgnoreInput = bIgnore; }
  void SetIgnoreUserMask(uint32_t Mask) { m_IgnoreUsers = Mask; }
  uint32_t GetIgnoreUserMask() const { return m_IgnoreUsers; }
  void SetInsertionUserMask(uint32_t Mask) { m_InsertionUsers = Mask; }
  uint32_t GetInsertionUserMask() const { return m_InsertionUsers; }
  void SetDigitalLockTimeOut(uint32_t Milliseconds) { m_DigitalInputTimeOut = Milliseconds; }
  static void SetAllowNextPrevButtons(bool bAllow) { m_AllowNextPrevButtons = bAllow; }
  static bool GetAllowNextPrevButtons() { return m_AllowNextPrevButtons; }
  static uint32_t GetSecondActionButtons() { return m_GetSecondActionButtons; }
  static bool GetUserShortCutsVisible() { return m_UserShortCutsVisible; }
  static bool GetDisplayQuickNavShortCut() { return m_DisplayQuickNavShortcut; }
  static bool GetRestrictMovementByQuickNav() { return m_RestrictMovementByQuickNav; }
  static bool GetNextPrevMenuViaLeftRight() { return m_NextPrevMenuViaLeftRight; }
  // The time (QFSys_GetTime) of a menu user's last highlight change; a user
  // outside 0-3 is reported and nothing is stored (it reads 0).
  void SetLastHighlightChangeTimeToNow(int32_t User);
  // The user's last input time (-1: every user's) becomes now.
  void SetLastInputTimeToNow(int32_t User);
  uint32_t GetLastHighlightChangeTime(int32_t User) const { return IsUser(User) ? m_LastHighlightChange[User] : 0; }
  // The pending change of screen: its target (null: none), its parameter and
  // whether it keeps the current screen open.
  static tMLScreen* GetGoToScreen() { return m_pGoToScreen; }
  static int32_t GetGoToData1() { return m_Data1; }
  static bool GetKeepCurScreenOpen() { return m_sKeepCurScreenOpen; }

  static bool IsUser(int32_t User) { return User >= 0 && User < MAXUSERS; }

  // --- Members (read by name elsewhere: m_NumActiveUsers,
  // m_LastHighlightChange, m_TexelSize, m_TimeStepMS) ---
  qfcamera m_Camera;
  float m_TexelSize;
  float m_TimeStepMS;
  int32_t m_NumActiveUsers;
  uint32_t m_AllowedUsers[MAXUSERS];
  uint32_t m_IgnoreUsers;
  uint32_t m_InsertionUsers;
  int32_t m_sCurrentUser[MAXUSERS];
  uint32_t m_sLastInputTime[MAXUSERS];
  tQFCursor* m_pCursors[MAXUSERS];
  bool m_MouseMoved[MAXUSERS];
  uint32_t m_Buttons[MAXUSERS];
  uint32_t m_ReleasedButtons[MAXUSERS];
  bool m_IgnoreInput;
  uint32_t m_Debounce[MAXUSERS];
  uint32_t m_NoDebounceButtons[MAXUSERS];
  uint32_t m_LastDigitalInputTime[MAXUSERS];
  uint32_t m_DigitalInputTimeOut;
  // The poll's memory: bit per menu user whose bound controller is missing,
  // and whether a poll has seen every bound controller present.
  uint32_t m_NoPadConnected;
  bool m_PadHasBeenConnected;
  // The debounce's state per menu user, and whether it has its start values.
  struct tDebounceState {
    uint32_t m_Debounce;       // repeat countdown in ticks; 0: not counting
    uint32_t m_DebounceTimer;  // what the countdown is loaded with at the next report
    uint32_t m_CurrentRate;    // repeat interval chosen at the last report
    uint32_t m_FrameTimer;     // QFSys_GetTime of the last tick
    tMLBaseControl* m_pButtonPressedOn;            // highlight when a select-type button went down
    tMLBaseControl* m_pPreviousAutoRepeatButton;  // control the select-type buttons last repeated on
  };
  tDebounceState m_DebounceState[MAXUSERS];
  bool m_DebounceStarted;
  tMLAnimInstance* m_pAnimateList;
  tMLScreen* m_pScreens[MAXSCREENS];
  int32_t m_ScreenData1[MAXSCREENS];
  void* m_pScreenData[MAXSCREENS];
  tQFMaterial* m_pAlphaMaterial;
  uint32_t m_LastHighlightChange[MAXUSERS];
  int32_t m_NumScreens;

  // --- Statics ---
  static tMenuLib m_Singleton;
  static tQFWorldNode_List* m_pWorldRoot;
  static tQFWorldNode_LightList* m_pWorldLightList;
  static tMLScreen* m_pGoToScreen;
  static bool m_sKeepCurScreenOpen;
  static int32_t m_Data1;
  static tMLGlobalDS* m_pGlobalDS;
  static float m_VirtualWidth;
  static bool m_AllowNextPrevButtons;
  static uint32_t m_GetSecondActionButtons;
  static bool m_UserShortCutsVisible;
  static bool m_DisplayQuickNavShortcut;
  static bool m_RestrictMovementByQuickNav;
  static bool m_NextPrevMenuViaLeftRight;

 private:
  // One open screen's 2D pass.
  static void DrawScreen2D(tMLScreen* pScreen, const tMLScreen* pCurrent);
  // An insert into a full stack: room below the top of a full stack by dropping the
  // screen in the last slot (no close event).
  void DropLastScreen();

  // The frame timing: whether Update has run, and when it last did.
  bool m_bTimed;
  uint32_t m_LastFrameTime;
};
