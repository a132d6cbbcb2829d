// The menu library: the menu framework's single library object.  Only what
// the game's session and award statistics read is declared so far.
//
//   const int32_t Port = tMenuLib::GetCurrentUser(0);   // input user of menu user 0, or -1
#pragma once

#include <cstdint>

class tMenuLib {
 public:
  // Per-user tables have this many entries: menu users 0 to 3.
  static constexpr int32_t MAXUSERS = 4;

  // The input user (0 to 7) bound to a menu user (0 to 3); -1 when none is.
  static int32_t GetCurrentUser(int32_t User);
};
