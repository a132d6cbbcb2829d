// The notification screen.  Only what the game's start-up calls is declared so far.
#pragma once

class tScreenNotification {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};
