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

  // An empty head: no parent, names empty, links -1, no data, no next.
  tMLOldHighlight();
  // Releases the game data block.
  ~tMLOldHighlight();
  tMLOldHighlight(const tMLOldHighlight&) = delete;
  tMLOldHighlight& operator=(const tMLOldHighlight&) = delete;

  tMLBaseControl* m_pParent;
  tQFAssetName m_HighlightedName[MAXUSERS];
  int32_t m_HighlightLinkNum[MAXUSERS];
  void* m_pData;  // a memory-manager block owned by the record
  tMLOldHighlight* m_pNext;
};

class tMLHistory : public tQFTypedPrevNext<tMLHistory> {
 public:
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

  // The current screen; the reason of the last or running change and the
  // screen being changed to; whether the next go-to opens a sub-screen.
  static tMLScreen* m_spCurrentScreen;
  static tChangeScreenReason m_sChangeScreenReason;
  static tMLScreen* m_spChangeScreenTo;
  static bool m_sOpenAsSubScreen;
};
