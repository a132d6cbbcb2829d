// The asset browser's formats of sizes, type codes and string values.
#include <cstdio>
#include <cstring>

#include "QFAsset/QFAssetDebug.h"

// Turns numbers and texts into short strings for the rows, cut to the caller's buffer. Sizes
// change unit at 3.5 KB and half a megabyte: 3583 gives 3583 B, 3584 gives 3.50 KB and 524288
// gives 0.50 MB.
void tQFAssetDebug::FormatSize(char* pDest, size_t Size, int32_t Bytes) {
  if (Bytes < 3584)
    std::snprintf(pDest, Size, "%d B", static_cast<int>(Bytes));
  else if (Bytes < 524288)
    std::snprintf(pDest, Size, "%.2f KB", Bytes / 1024.0);
  else
    std::snprintf(pDest, Size, "%.2f MB", Bytes / 1048576.0);
}

// The highest byte comes first, so 0x41424344 gives ABCD. One space or unprintable byte turns the
// whole code to hex.
void tQFAssetDebug::FormatCode(char* pDest, size_t Size, uint32_t Code) {
  char Text[5];
  bool bPrintable = true;
  for (int32_t i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(Code >> (24 - 8 * i));
    if (c <= 0x20 || c >= 0x7F) bPrintable = false;
    Text[i] = static_cast<char>(c);
  }
  Text[4] = 0;
  if (bPrintable)
    std::snprintf(pDest, Size, "%s", Text);
  else
    std::snprintf(pDest, Size, "%x", static_cast<unsigned>(Code));
}

// Null counts as empty. Over 10 characters, the first 8 and three dots remain.
void tQFAssetDebug::FormatStringValue(char* pDest, size_t Size, const char* pValue) {
  if (!pValue) pValue = "";
  if (std::strlen(pValue) <= 10)
    std::snprintf(pDest, Size, "%s", pValue);
  else
    std::snprintf(pDest, Size, "%.8s...", pValue);
}
