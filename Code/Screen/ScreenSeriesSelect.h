// The series select hub "//MenuLib/Main/series selection" between the main
// menu and every game mode: one row per choosable series (series index 2 is
// never offered) plus extra rows for some modes; the pointer over a row plays
// its highlight sound and changes the background; a choice records the
// series with the mode's component and moves on to the mode's next screen.
// In the quest it runs the first-series unlock ceremony and, when a further
// series can be unlocked, that row's unlock animation.
//
//   tScreenSeriesSelect::InitialisePreLoad();    // data source and functions, before the files
//   tScreenSeriesSelect::InitialisePostLoad();   // the screen's handlers, after them
//   // the main menu's items: SelectFn "//MenuLib/Main/series selection/OpenSelectSeries", SelectParam = mode
//   int32_t Param = tScreenSeriesSelect::MakeParam(3, 1, 0);   // 0x30100: series 3, square pieces
//
// At most MAXROWS rows: content offering more is reported and the rest is
// not offered; a row parameter outside the rows and a mode outside the table
// change nothing.  Main thread only, except the pre-load (loading thread,
// menu lock held).
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"

class tMLScreen;

class tScreenSeriesSelect {
 public:
  // The hub's modes (the screen parameter of the series select screen).
  enum tSeriesSelectMode : int32_t {
    QUEST = 0,
    QUESTUNLOCKFIRSTSERIES = 1,
    LEADERBOARDS = 2,
    QUIZ = 3,
    JIGSAW = 4,
    SQUARE = 5,
    SLIDER = 6,
    GALLERY = 7,
    ZANTIC = 8,
    NUM_MODES = 9,
  };
  // Row lock states.
  enum tLockState : int32_t { LOCK_OPEN = 0, LOCK_CLOSING = 1, LOCK_LOCKED = 2, LOCK_OPENING = 3 };

  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/series selection";
  static constexpr const char* DS_PATH = "//MenuLib/Main/series selection/SeriesSelectDS";
  static constexpr const char* SELECT_PATH = "//MenuLib/Main/series selection/SelectSeries";
  static constexpr const char* OPEN_PATH = "//MenuLib/Main/series selection/OpenSelectSeries";
  static constexpr const char* MODEL_PATH = "//MenuLib/Main/series selection/SeriesModel";
  static constexpr const char* DIFFICULTY_PATH = "//MenuLib/Main/quiz_difficulty";
  // The lock-state array's size and the most rows shown.
  static constexpr int32_t MAXOPTIONS = 9;
  static constexpr int32_t MAXROWS = 8;
  // The series never offered.
  static constexpr int32_t HIDDEN_SERIES = 2;
  // Backgrounds: home, and (release build) the row past the series.
  static constexpr int32_t HOME_BACKGROUND = 5;
  static constexpr int32_t EXTRA_ROW_BACKGROUND = 7;
  static constexpr int32_t TEXT_SIZE = 8;
  static constexpr uint32_t UNLOCK_DELAY_MS = 1000;

  static constexpr uint32_t ID_SNAM = QFAsset_FourCC("SNam");
  static constexpr uint32_t ID_SPRO = QFAsset_FourCC("SPro");
  static constexpr uint32_t ID_SCOL = QFAsset_FourCC("SCol");
  static constexpr uint32_t ID_SDIS = QFAsset_FourCC("SDis");
  static constexpr uint32_t ID_LOCK = QFAsset_FourCC("Lock");
  static constexpr uint32_t ID_OPRO = QFAsset_FourCC("OPro");
  static constexpr uint32_t ID_TEXR = QFAsset_FourCC("TexR");
  static constexpr uint32_t ID_ETER = QFAsset_FourCC("ETeR");
  static constexpr uint32_t ID_EXTE = QFAsset_FourCC("Exte");
  static constexpr uint32_t ID_MODE = QFAsset_FourCC("Mode");

  class tScreenSeriesSelectDS : public tMLDS {
   public:
    tScreenSeriesSelectDS(const char* pName, bool bRegister);
    int32_t GetNumIndices(int32_t Count) override { return m_NumOptions; }
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;

    tMLSelectFunc* m_pSeriesSelect;
    int32_t m_SeriesIndex[MAXOPTIONS];
    int32_t m_NumOptions;
  };

  static void InitialisePreLoad();
  static void InitialisePostLoad();

  static int32_t MakeParam(int32_t Series, int32_t Type, int32_t Index) {
    return static_cast<int32_t>(static_cast<uint32_t>(Series) << 16 | static_cast<uint32_t>(Type) << 8 |
                                static_cast<uint32_t>(Index));
  }
  static int32_t SeriesFromParam(int32_t Param) { return Param >> 16; }
  static int32_t PuzzleTypeFromParam(int32_t Param) { return (Param >> 8) & 0xFF; }
  static int32_t PuzzleIndexFromParam(int32_t Param) { return Param & 0xFF; }

  static void UnlockSeries() { m_bUnlockSeries = true; }
  // A series unlock is to be shown when the screen next enters.
  static bool IsSeriesUnlockPending() { return m_bUnlockSeries; }
  static bool IsWaitingForGlobeTransition() { return m_bWaitingForGlobeTransition; }
  static void StartedGlobeTransition() { m_bWaitingForGlobeTransition = false; }

  // The rows for a mode; answers the effective mode.
  static tSeriesSelectMode SetUp(tSeriesSelectMode Mode);

  // Named functions.
  static void OpenSelectSeries(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                               void* pData);
  static void SelectSeries(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  // Handlers.
  static void* Enter(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* Leave(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* GainFocus(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* Update(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);

  static tScreenSeriesSelectDS* GetDataSource() { return m_pSeriesSelectDS; }
  static tMLScreen* GetScreen() { return m_pScreen; }
  static tSeriesSelectMode GetMode() { return m_Mode; }
  static int32_t GetSelectedIndex() { return m_SelectedIndex; }
  static int32_t GetSelectedSeries() { return m_nSelectedSeries; }
  static bool IsWaitingOnNarration() { return m_bWaitingOnNarration; }
  static int32_t GetLockState(int32_t Row);
  static void SetLockState(int32_t Row, int32_t State);
  // The row break of row Index of Rows rows.
  static int32_t RowBreak(int32_t Rows, int32_t Index);
  // The highlight sound of a series.
  static const char* HighlightSound(int32_t Series);

 private:
  static void Refresh();
  static void SetBackground(int32_t Series);
  static void MoveOnToDifficulty(int32_t Series);
  // The first-series choice is made and its rows closed: on to the
  // difficulty, after the quest-series narration when it is still going.
  static void MoveOnWithFirstSeries();

  static tScreenSeriesSelectDS* m_pSeriesSelectDS;
  static tMLScreen* m_pScreen;
  static tSeriesSelectMode m_Mode;
  static int32_t m_SelectedIndex;
  static int32_t m_nSelectedSeries;
  static uint32_t m_DelayStartTime;
  static bool m_bWaitingForGlobeTransition;
  static bool m_bWaitingOnNarration;
  static int32_t m_iTutorialSegCount;
  static bool m_bUnlockSeries;
  static char m_TextureReplaceString[TEXT_SIZE];
  static char m_EpisodeTextureReplaceString[TEXT_SIZE];
  static char m_SeriesName[64];
  static char m_ExtraInfo[64];
  static char m_Model[64];
};
