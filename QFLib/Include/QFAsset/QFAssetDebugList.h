// The development tools' full-screen list: rows of text that a controller
// walks, each with a function that runs when the row is chosen.
//
//   tQFAssetDebugList List;
//   List.AddRow(nullptr, PlayRow, pEffect, nullptr, "UI_CLICK");  // current fn, select fn, data, icon, text
//   List.Sort(0, -1, false);
//   return List.Run();        // shows it frame by frame until the user leaves
#pragma once

#include <cstdint>

class tQFBitmap;

class tQFAssetDebugList {
 public:
  // What a select function, and Run, answer.
  enum RetType : int32_t {
    RETTYPE_BACK = 0,
    RETTYPE_QUIT = 1,
    RETTYPE_NONE = 2,
    RETTYPE_UPDATE = 3,
    RETTYPE_UPDATEBACK = 4,
    RETTYPE_UPDATEBACK2 = 5,
  };
  typedef RetType (*tSelectFn)(void* pUserData);
  typedef void (*tCurrentFn)(void* pUserData);

  class tRow;

  tQFAssetDebugList();
  ~tQFAssetDebugList();
  tQFAssetDebugList(const tQFAssetDebugList&) = delete;
  tQFAssetDebugList& operator=(const tQFAssetDebugList&) = delete;

  // Appends a row with the text (copied) as its first column.
  tRow* AddRow(tCurrentFn pCurrentFn, tSelectFn pSelectFn, void* pUserData, tQFBitmap* pBitmap, const char* pText);
  // Orders the rows by a column (−1: the icon), then a second, reversed or not.
  void Sort(int32_t FirstSort, int32_t SecondSort, bool bReverse);
  RetType Run();
  void Clear();
};
