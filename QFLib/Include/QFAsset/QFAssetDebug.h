// The asset browser: its asset types, and the browser itself, which the
// development build's frame end opens when user 0 holds up and start.
#pragma once

#include <cstddef>
#include <cstdint>

class tQFAssetDebug {
 public:
  // Registers the browser's asset types.
  static void Initialise();
  // The current function of an asset's own rows: the asset (user data)
  // stays on show while its row is highlighted.
  static void DisplayAsset(void* pUserData);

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

  // The browser's texts.  A size: "%d B" below 3,584 bytes, "%.2f KB" below
  // 524,288, "%.2f MB" from there.  A four-character code: its characters,
  // most significant byte first, or "%x" when one of them is a control
  // character, a space or 0x7F and above.  A string value: whole up to 10
  // characters, else its first 8 and "...".  Each writes at most Size
  // characters with the terminator.
  static void FormatSize(char* pDest, size_t Size, int32_t Bytes);
  static void FormatCode(char* pDest, size_t Size, uint32_t Code);
  static void FormatStringValue(char* pDest, size_t Size, const char* pValue);
};
