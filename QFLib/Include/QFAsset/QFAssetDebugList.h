// The development tools' full-screen list: rows of text that a controller
// walks, each with a function that runs when the row is chosen and one that
// draws a detail pane while the row is highlighted.
//
//   tQFAssetDebugList List;
//   List.AddRow(nullptr, PlayRow, pEffect, nullptr, "UI_CLICK");  // current fn, select fn, data, icon, text
//   List.Sort(0, -1, false);
//   return List.Run();        // shows it frame by frame until the user leaves
//
// Run presents frames itself (QFScreen_Ready) and reads input user 0: up and
// down (repeating while held), the wings a page of 28 rows, SELECT runs the
// row's select function, BACK leaves, START leaves every list, BUTTON3 with
// the stick pans the detail pane and BUTTON4 puts it back.  Main thread only.
#pragma once

#include <cstdint>

class tQFBitmap;

class tQFAssetDebugList {
 public:
  // What a select function, and Run, answer: stay, run the highlighted row
  // again, leave this list, leave every list, leave and make the parent run
  // its highlighted row again, the same one level further up.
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
  typedef int32_t (*tCmpFn)(const char* pA, const char* pB);
  static constexpr int32_t NUM_COLUMNS = 4;

  class tRow {
   public:
    tRow() = default;
    ~tRow();
    tRow(const tRow&) = delete;
    tRow& operator=(const tRow&) = delete;

    // Replaces a column's text (0 to 3; others are ignored) with a copy; a
    // control character other than a tab is reported ("6;Invalid string").
    void SetString(int32_t Column, const char* pText);
    const char* GetString(int32_t Column) const;
    void SetBitmap(tQFBitmap* pBitmap) { m_pBitmap = pBitmap; }
    tQFBitmap* GetBitmap() const { return m_pBitmap; }
    // Draws the row at (X, Y) (Y its bottom when bTopOrigin, else its top);
    // the row's height.
    float PlotRow(float X, float Y, bool bHighlighted, bool bTopOrigin);

    void* m_pUserData = nullptr;
    tSelectFn m_pSelectFn = nullptr;
    tCurrentFn m_pCurrentFn = nullptr;
    tRow* m_pNext = nullptr;
    tRow* m_pPrev = nullptr;
    tQFBitmap* m_pBitmap = nullptr;
    char* m_pString[NUM_COLUMNS] = {};

    // The column layout shared by every list: widths (animated towards the
    // widest text + 4), the widest text seen this frame, their sum.
    static float m_Widths[NUM_COLUMNS];
    static float m_ReqWidths[NUM_COLUMNS];
    static float m_MaxX;
  };

  tQFAssetDebugList();
  ~tQFAssetDebugList();
  tQFAssetDebugList(const tQFAssetDebugList&) = delete;
  tQFAssetDebugList& operator=(const tQFAssetDebugList&) = delete;

  // Appends a row with the text (copied) as its first column; the first row
  // added is the highlighted one.
  tRow* AddRow(tCurrentFn pCurrentFn, tSelectFn pSelectFn, void* pUserData, tQFBitmap* pBitmap, const char* pText);
  // Orders the rows by a column (−1: the icon), then a second, reversed or
  // not.  A missing text sorts as empty.
  void Sort(int32_t FirstSort, int32_t SecondSort, bool bReverse);
  // Shows the list until the user leaves it; a list without rows answers
  // RETTYPE_NONE at once, without drawing.
  RetType Run();
  // One frame's input; the result before Run's mapping.
  RetType Process();
  void Clear();

  tRow* GetFirstRow() const { return m_pRows; }
  tRow* GetCurrentRow() const { return m_pCurrentRow; }
  // The innermost list that is running (null when none is).
  static tQFAssetDebugList* GetRunning() { return s_pRunning; }
  // 12345678 as "12,345,678"; Dest holds at least 16 characters.
  static void FormatNumberWithCommas(char* pDest, int32_t Value);
  // The header's memory text ("Memory: " and the free total with commas).
  static void FormatMemory(char* pDest, int32_t Free);

  static const char* const s_VersionString;
  // The repeat countdown (loaded, so that buttons held when a list opens
  // act only after their release), the value loaded at the next press, the
  // repeat rate and the time of the last countdown step.
  static int32_t m_Debounce;
  static int32_t m_DebounceTimer;
  static int32_t m_RepeatRate;
  static uint32_t m_LastStepTime;

 private:
  void DrawList();

  tCmpFn m_CmpFn[NUM_COLUMNS];
  tRow* m_pRows = nullptr;
  tRow* m_pLastRow = nullptr;
  tRow* m_pCurrentRow = nullptr;
  int32_t m_FirstSort = 0;
  int32_t m_SecondSort = -1;
  bool m_ReverseSort = false;

  static tQFAssetDebugList* s_pRunning;
};
