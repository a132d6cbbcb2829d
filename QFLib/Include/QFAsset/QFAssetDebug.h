// The asset browser: its asset types, and the browser itself, which the
// development build's frame end opens when user 0 holds up and start.
#pragma once

class tQFAssetDebug {
 public:
  // Registers the browser's asset types.
  static void Initialise();

  tQFAssetDebug();
  ~tQFAssetDebug();
  tQFAssetDebug(const tQFAssetDebug&) = delete;
  tQFAssetDebug& operator=(const tQFAssetDebug&) = delete;
  // Shows the browser, ending frames itself through QFScreen_Ready, until
  // the user leaves it.
  void DisplayLoop();

  // The detail panes' pan offsets, shared by every page (moved by a list's
  // pan input).
  static float m_XOffset;
  static float m_YOffset;
};
