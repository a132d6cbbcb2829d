// The asset browser: a stack of debug lists (QFAsset/QFAssetDebugList.h) that
// walks the asset-group tree, shows each asset, its chunks and its variables
// with their previews, changes reference counts, variables and write
// breakpoints, breaks the heaps' claims down, and opens the heap display, the
// sound test and the gesture recorder.
//
//   {
//     tQFAssetDebug Browser;   // remembers the current heap
//     Browser.Display();       // ends frames itself until the user leaves
//   }                          // EndAssetBrowser on every asset, heap restored
//
// The development build's frame end opens it while user 0 holds up and start;
// both builds open it when the menu framework reloads its root screen.  Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class tQFAssetGroup;
class tQFAsset;
class tQFAssetEx;
class tQFAssetBlock;
class tQFBitmap;

class tQFAssetDebug {
 public:
  // Loads the browser's icons ("Vantrel/DebugAsset") and the assertion
  // screen's pictures ("Vantrel/Assert") into "//Vantrel/DebugAsset", leaves
  // the root group current and starts the remote asset commands.
  static void Initialise();
  // The current functions of the detail pane: an asset (user data) with its
  // details and preview, a chunk likewise.
  static void DisplayAsset(void* pUserData);
  static void DisplayChunk(void* pUserData);

  tQFAssetDebug();
  ~tQFAssetDebug();
  tQFAssetDebug(const tQFAssetDebug&) = delete;
  tQFAssetDebug& operator=(const tQFAssetDebug&) = delete;
  // Shows the browser, ending frames itself through QFScreen_Ready, until
  // the user leaves it; nothing when a browser is open already.
  void Display();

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

  static tQFBitmap* m_pGroupGfx;
  static tQFAssetGroup* m_pDebugAssetGroup;
  static tQFAssetGroup* m_pVantrelGroup;
  static bool m_Running;
  static int32_t m_CurrentHeap;
  static tQFAssetBlock* s_pDebugAssetBlock;
  static tQFAssetBlock* s_pAssertAssetBlock;
  static tQFAssetEx* s_pAssetEx;
  struct tGestureRecordOptions {
    bool AverageMode;
    bool AxisEnabled[3];
  };
  static tGestureRecordOptions g_GestureRecordOptions;

 private:
  tQFAssetGroup* m_pCurDir = nullptr;
  tQFAssetGroup* m_pParentDir = nullptr;
  tQFAsset* m_pCurAsset = nullptr;
};
