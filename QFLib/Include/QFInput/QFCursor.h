// A user's pointer cursor.
//
//   tQFCursor* pCursor = tQFCursor::Get();   // the engine's cursor, made on first use
//   pCursor->SetUser(-1);                    // driven by no input user yet
#pragma once

#include <cstdint>

class tQFCursor {
 public:
  virtual ~tQFCursor() {}
  // The engine's pointer cursor, made on first use.
  static tQFCursor* Get();
  // Makes pCursor the engine's cursor; with bDelete the old one is deleted.
  static void SetCursor(tQFCursor* pCursor, bool bDelete);
  // The input user (0-7) whose pointer drives the cursor; -1 for none.
  void SetUser(int32_t User);
  int32_t GetUser() const { return m_User; }

 protected:
  int32_t m_User = -1;
};
