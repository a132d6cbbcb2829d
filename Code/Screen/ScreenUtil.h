// What the screens share.  Only what the game's start-up calls is declared
// so far.
#pragma once

class tScreenUtil {
 public:
  // Installs the screens' global event handlers; once, when the start menu
  // first shows.
  static void InitialiseGlobalEventHandlers();
};
