// The pointer cursor interface: one process-wide current cursor that the
// menus ask for a position, buttons and a picking line.  Only what the menu
// library's start-up calls is declared so far.
//
//   tQFCursor* pCursor = tQFCursor::Get();   // the current cursor, a default one made when there is none
//   pCursor->SetUser(-1);                    // driven by no input user
#pragma once

#include <cstdint>

class tQFCursor {
 public:
  virtual ~tQFCursor() {}
  // The input user (0-7) whose pointer drives the cursor; -1 for none.
  virtual void SetUser(int32_t User) = 0;

  // The current cursor; a default one is made when there is none.
  static tQFCursor* Get();
  // Makes pCursor current; with bDelete the current one is destroyed first.
  static void SetCursor(tQFCursor* pCursor, bool bDelete);
};
