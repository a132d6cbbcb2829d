// The development build's layout watch ("LayoutCheck = 1" in the [Local]
// section of "local.ini"): after each frame's menu update it holds the open
// screens to the layout check and prints, once, each fault that stays for
// SETTLED_FRAMES frames in a row ("layout: screen '...' control '...' ...":
// a fault of a screen still sliding or fading in goes before it is
// printed).  The release build never reads the key.
#pragma once

#include <cstdint>

class tLayoutWatch {
 public:
  static constexpr int32_t SETTLED_FRAMES = 30;
  static void SetEnabled(bool bOn);
  static bool IsEnabled();
  // One frame: the check run and its lasting faults printed.
  static void Frame();
  // The faults printed so far.
  static int32_t GetNumPrinted();
};
