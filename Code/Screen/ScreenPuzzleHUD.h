// The puzzles' heads-up screen: the overlay of the puzzle's name, description
// and level, the best time with its player and the running time with the
// current player, that the jigsaw and the sliding puzzle open above their own
// screen.  At the end of a puzzle it can play a swap of the two times.  The
// puzzle screens fill one record per puzzle index and copy it to the screen;
// this class only formats the times.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"

class tMLDS;
class tMLScreen;

// One puzzle's texts.  The name, description and player pointers are
// borrowed: the puzzle screens keep what they point at alive.
struct tPuzzleHUDInfo {
  const char* m_pName;
  const char* m_pInfo;
  char m_Level[128];
  char m_BestTime[16];
  const char* m_pBestPlayer;
  char m_CurrentTime[16];
  const char* m_pCurrentPlayer;
};

class tScreenPuzzleHUD {
 public:
  static constexpr int32_t NUM_PUZZLES = 7;
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/puzzle_hud";
  static constexpr const char* DS_PATH = "//menulib/main/puzzle_hud/ds";
  static constexpr const char* TIMES_CONTAINER_PATH = "//menulib/main/puzzle_hud/jigsaw_times_container";
  static constexpr uint32_t ID_NAME = QFAsset_FourCC("Nam0");
  static constexpr uint32_t ID_INFO = QFAsset_FourCC("Inf0");
  static constexpr uint32_t ID_LEVEL = QFAsset_FourCC("Lev0");
  static constexpr uint32_t ID_BEST_PLAYER = QFAsset_FourCC("BPl0");
  static constexpr uint32_t ID_CURRENT_TIME = QFAsset_FourCC("CTi0");
  static constexpr uint32_t ID_CURRENT_PLAYER = QFAsset_FourCC("CPl0");
  static constexpr uint32_t ID_BEST_TIME = QFAsset_FourCC("BTi0");
  static constexpr uint32_t ID_SWAP_SCORES = QFAsset_FourCC("SSc0");
  static constexpr uint32_t ID_INFO_CHECKED = QFAsset_FourCC("Inf9");

  // Its registration before the screen files load (on the loading thread):
  // the data source and its variables, once.
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded: finds the screen.
  static void InitialisePostLoad();

  // Opens the display just above the current screen.
  static void AddScreen();
  // Closes it.
  static void RemoveScreen();
  // The record of a puzzle index; null for an index outside 0 .. 6 (reported).
  static tPuzzleHUDInfo* GetHUDInfo(int32_t Index);
  // Copies a record's name, description, level and player names into the
  // screen's variables (an index outside 0 .. 6 changes nothing).
  static void UpdatePuzzleInfo(int32_t Index);
  // Shows a best time (dashes for no time) and a running time.
  static void SetBestTime(int32_t DatastoreIndex, uint32_t Milliseconds);
  static void SetCurrentTime(int32_t DatastoreIndex, uint32_t Milliseconds);
  // Plays the swap of the two times.
  static void SetSwapScore();
  // Fades the information panel in or out.
  static void FadeInfo(bool bFadeIn);
  // Stops the swap and rewinds its animation so that it can play again.
  static void ResetSwapScoreAnims();
  // Plays the swap when the running time beats the best (or there is no best
  // time), or when asked to whatever the times.
  static void FinalizeResults(uint32_t CurrentTime, uint32_t BestTime, bool bForceSwap);
  // Asks the screen to lay its texts out again.
  static void UpdateScreen();
  // "hh:mm:ss" of a time in seconds (hours may take more digits); "--:--:--"
  // for no time when bGetDashes.  pDest holds at least 16 characters.
  static void GetTimeString(char* pDest, uint32_t TimeSeconds, bool bGetDashes);

  static tMLDS* m_pDS;
  static tMLScreen* m_pScreen;
  static tPuzzleHUDInfo m_PuzzleHUDInfo[NUM_PUZZLES];
};
