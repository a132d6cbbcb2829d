// The game's main object.  Only what the content database uses is declared
// so far; the game shell defines it.
#pragma once

class tQFText;

class tMain {
 public:
  // The prefix of the current language in content file names.
  static const char* GetLanguagePrefix();
  // The main text table of the current language (unit names "Metric%d" and
  // "Imperial%d" among its texts).
  static tQFText* GetMainText();
};
