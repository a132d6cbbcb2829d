// The screen history: the screens visited, in order, so that going back
// restores a screen as it was left.  The history is the only code that moves
// the current screen; it opens and closes screens through the menu library's
// open-screen stack.
//
//   tMLScreen* pCurrent = tMLHistory::GetCurrentScreen();
//   tMLHistory::GoTo(pScreen, 0, nullptr, false);   // now (tMenuLib::GoTo defers it)
//
// Remembered highlights (tMLOldHighlight) are kept per screen for each
// container whose highlight must survive a change of screen.
#pragma once

#include <cstdint>

#include "QFAsset/QFAssetName.h"
#include "QFList/QFPrevNext.h"

class tMLBaseControl;
class tMLScreen;

// Reasons passed to highlight changes.
enum tHighlightChangeReason : int32_t {
  HIGHLIGHTCHANGE_OLDHIGHLIGHTINVALID = 0,
  HIGHLIGHTCHANGE_SCREENCHANGE = 1,
  HIGHLIGHTCHANGE_CLOSEMENU = 2,
  HIGHLIGHTCHANGE_SHORTCUT = 3,
  HIGHLIGHTCHANGE_LOADING = 4,
  HIGHLIGHTCHANGE_OPENMENU = 5,
  HIGHLIGHTCHANGE_POPQUICKNAV = 6,
  HIGHLIGHTCHANGE_CURSOR = 7,
  HIGHLIGHTCHANGE_MOUSE = 8,
  HIGHLIGHTCHANGE_QUICKNAV = 9,
  HIGHLIGHTCHANGE_RESETHIGHLIGHT = 10,
};

// One remembered highlight per user for one container; a screen holds the
// head record of a list of them.
class tMLOldHighlight {
 public:
  static constexpr int32_t MAXUSERS = 4;
  // The first parameter of EVENT_OLDHIGHLIGHT.
  enum tAction : int32_t {
    OLDHIGHLIGHT_STORE = 0,
    OLDHIGHLIGHT_USE = 1,
    OLDHIGHLIGHT_USE_SCREENCHANGE = 2,
    OLDHIGHLIGHT_RELEASE = 3,
  };

  // What the second parameter of EVENT_OLDHIGHLIGHT points at.
  struct tEventRecord {
    void* m_pData;              // the record's game data
    tMLBaseControl* m_pControl;  // the control concerned, or null
    tMLScreen* m_pScreen;
    tMLBaseControl* m_pParent;  // null for a release
  };

  // An empty head: no parent, names empty, links -1, no data, no next.
  tMLOldHighlight();
  // Set for the four users.
  tMLOldHighlight(tMLBaseControl* pParent, tMLBaseControl* pHighlighted);
  // Releases the game data block.
  ~tMLOldHighlight();
  // Deletes the records linked after this one (a screen's list goes with
  // its screen; copies of a head never share its records).
  void DeleteSuccessors();
  tMLOldHighlight(const tMLOldHighlight&) = delete;
  tMLOldHighlight& operator=(const tMLOldHighlight&) = delete;

  // Remembers pHighlighted (or none) of pParent for the user and lets the
  // global handler attach its data; true when a control was given or any
  // user still has a name.
  bool Set(int32_t User, tMLBaseControl* pParent, tMLBaseControl* pHighlighted);
  // On a head: records pHighlighted for pParent, most recently used first.
  void Store(int32_t User, tMLBaseControl* pParent, tMLBaseControl* pHighlighted);
  // The remembered control of the user when it can still take the highlight
  // (its link restored), else the parent's first highlightable control.
  tMLBaseControl* Use(tHighlightChangeReason Reason, int32_t User);
  // The record of pParent (an empty head takes it), with the one before it
  // through ppPrevious; null when none.
  tMLOldHighlight* Find(tMLBaseControl* pParent, tMLOldHighlight** ppPrevious);
  tMLBaseControl* FindHighlightableControl(tHighlightChangeReason Reason, int32_t User, tMLBaseControl* pCtrl,
                                           bool PrefferVisible);
  void PopQuickNav(int32_t User, tMLScreen* pScreen);
  // Forgets the user's names (-1: every user) and drops the records left
  // without any.
  void ClearHighlightHistory(int32_t User);
  // Forgets the records whose parent pMatch accepts (a reload releases the
  // controls they name) and drops the records left without any name.
  void ForgetParents(bool (*pMatch)(const tMLBaseControl* pParent, const void* pData), const void* pData);
  // Parent, names, links and a copy of the game data; not the list link.
  void CopyFrom(const tMLOldHighlight* pFrom);

  tMLBaseControl* m_pParent;
  tQFAssetName m_HighlightedName[MAXUSERS];
  int32_t m_HighlightLinkNum[MAXUSERS];
  void* m_pData;  // a memory-manager block owned by the record
  tMLOldHighlight* m_pNext;

 private:
  // Drops the records after the head that hold no name; an empty head takes
  // its successor's content.
  void DropEmptyRecords();
};

class tMLHistory : public tQFTypedPrevNext<tMLHistory> {
 public:
  // A root entry, linked after the root of the current chain; it becomes the
  // current entry and the entries after it are dropped.
  tMLHistory();
  // A child entry of pParent, replacing its existing child.
  explicit tMLHistory(tMLHistory* pParent);
  // Deletes its child, hands its data back to its screen and unlinks.
  ~tMLHistory() override;
  tMLHistory(const tMLHistory&) = delete;
  tMLHistory& operator=(const tMLHistory&) = delete;

  enum tChangeScreenReason : int32_t {
    CHANGESCREEN_GOTO = 0,
    CHANGESCREEN_NEXT = 1,
    CHANGESCREEN_PREV = 2,
    CHANGESCREEN_USER = 3,
  };
  // An entry's history data that marks "keeps none".
  static void* NoHistoryData() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

  // Changes to a screen now (tMenuLib::DoGoTo passes no history data).
  static void GoTo(tMLScreen* pScreen, int32_t Data1, void* pHistory, bool NoSound);
  // Goes back NumScreens screens; answers the steps taken.
  static int32_t Prev(bool AllowNext, int32_t NumScreens);
  // Goes back until pScreen is shown (to the first entry when it is not in
  // the history).
  static int32_t Prev(bool AllowNext, tMLScreen* pScreen);
  static void ChangeScreen(tChangeScreenReason Reason, tMLScreen* pScreen, int32_t Data1, void* pData,
                           tMLOldHighlight* pOldHighlight);
  static void LoseFocus(tChangeScreenReason Reason, tMLScreen* pChangeToScreen);
  // Plays the sound a go-to left pending (called when a screen is drawn).
  static void PlaySound();
  static tMLScreen* GetPrevScreen();
  static tMLHistory* GetRootHistory();
  // Tells the global data source whether a next and a previous entry exist.
  static void SetDataStore();
  // Deletes the child, then every list entry after the root of the current chain.
  void RemoveAfter();
  // Not available: a development message and nothing else.
  static void Next();
  // Raises the close event of the entry's screen (tMenuLib::RemoveScreen of a
  // screen closed with its history entry).
  void CallLeaveEvent();

  static tMLScreen* GetCurrentScreen() { return m_spCurrentScreen; }
  static tChangeScreenReason GetChangeScreenReason() { return m_sChangeScreenReason; }
  static tMLScreen* GetChangeScreenTo() { return m_spChangeScreenTo; }
  static void SetOpenAsSubScreen(bool bSubScreen) { m_sOpenAsSubScreen = bSubScreen; }
  static bool GetOpenAsSubScreen() { return m_sOpenAsSubScreen; }

  tMLScreen* m_pScreen = nullptr;
  void* m_pData = nullptr;  // NoHistoryData(): the entry keeps no history data
  int32_t m_Data1 = 0;
  tMLOldHighlight m_OldHighlight;
  tMLHistory* m_pChild = nullptr;
  tMLHistory* m_pParent = nullptr;

  static tMLHistory* m_spCurrentEntry;
  static tMLHistory* m_spFirstEntry;
  static const char* m_spPlaySound;

  // The current screen; the reason of the last or running change and the
  // screen being changed to; whether the next go-to opens a sub-screen.
  static tMLScreen* m_spCurrentScreen;
  static tChangeScreenReason m_sChangeScreenReason;
  static tMLScreen* m_spChangeScreenTo;
  static bool m_sOpenAsSubScreen;
};

// Hooks the description reader calls while it loads: they draw nothing and
// only record the bar's values.
class tMLProgress {
 public:
  static void Poll() {}
  static void TimedPoll() {}
  static void SetTimerBarMin(int32_t Value) { m_TimerBarMin = Value; }
  static void SetTimerBarMax(int32_t Value) { m_TimerBarMax = Value; }
  // Keeps the largest value since the last value of 0 or less.
  static void SetTimerBarValue(int32_t Value) {
    if (Value <= 0 || Value > m_TimerBarValue) m_TimerBarValue = Value;
  }
  static int32_t m_TimerBarMin;
  static int32_t m_TimerBarMax;
  static int32_t m_TimerBarValue;
};
