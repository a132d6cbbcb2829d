// The slide puzzles: the thirty boards of the game (five series of six),
// made and shuffled once at start-up, the content puzzle each one shows, the
// one board on the slider screen, and every board with the player's
// direction convention in each profile's saved game (chunk "SliderPuzzle").
//
//   tSlidePuzzleMgr* pMgr = tSlidePuzzleMgr::Instance();    // start-up: registers the chunk
//   pMgr->SetWorldNode(pSliderCtrl);
//   pMgr->SetActivePuzzle(Series, Number, pBitmap, ImageID);  // the slider screen's entry
//   pMgr->Update(bPaused);                                    // every frame
//   pMgr->SetActivePuzzle(-1, -1, nullptr, -1);               // its exit
//
// Board index = series × 6 + slot; the k-th slide puzzle of a level in a
// series opens the k-th slot of that level's size (levels 1-4: 3×3-6×6).
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "Slide/SlidePuzzle.h"

class tMLBaseControl;
class tMLControl3;
class tQFBitmap;
class tQFWorldNode_List;

class tSlidePuzzleMgr {
 public:
  static constexpr int32_t NUM_SERIES = 5;
  static constexpr int32_t PUZZLES_PER_SERIES = 6;
  static constexpr int32_t NUM_PUZZLES = NUM_SERIES * PUZZLES_PER_SERIES;
  static constexpr uint32_t SAVE_VERSION = 1;
  // The chunk's header: version, board count, convention byte and three pad
  // bytes.
  static constexpr int32_t HEADER_SIZE = 12;

  // The chunk's header.
  struct tSlidePuzzleMgrData {
    uint32_t m_nVersion = SAVE_VERSION;
    uint32_t m_nNumPuzzles = 0;
    bool m_InvertDPad = false;  // false: the pressed direction is the way a tile moves
  };

  // Each slot's difficulty, the same six for every series.
  static const tSlidePuzzle::tPuzzleDifficulty aePuzzleDifficulties[PUZZLES_PER_SERIES];

  // The manager, made on first use (its construction registers its save
  // chunk).
  static tSlidePuzzleMgr* Instance();

  // Activates the board of the series' nPuzzle-th slide puzzle with that
  // picture; (-1, -1) deactivates.  bResetState false (the release build's
  // form) keeps the state of a board coming back to the screen.
  void SetActivePuzzle(int32_t nSeries, bool bResetState, int32_t nPuzzle, tQFBitmap* pBitmap, int32_t ImageID);
  void SetActivePuzzle(int32_t nSeries, int32_t nPuzzle, tQFBitmap* pBitmap, int32_t ImageID) {
    SetActivePuzzle(nSeries, true, nPuzzle, pBitmap, ImageID);
  }
  tSlidePuzzle* GetActivePuzzle();
  int32_t GetActiveSeriesIndex() const { return m_nActivePuzzleSeries; }
  // The active puzzle's number within its series (not the board index).
  int32_t GetActivePuzzleIndex() const { return m_nActivePuzzleNum; }
  int32_t GetActiveBoardIndex() const { return m_nActivePuzzleIdx; }
  // The board index of a series' slide puzzle, -1 when none is.
  int32_t FindPuzzleIndex(int32_t nSeries, int32_t nPuzzle) const;

  void SetWorldNode(tMLControl3* pSlideCtrl);
  tQFWorldNode_List* GetWorldNode() const { return m_pWorldNode; }

  // Forwarded to the active board; nothing (or false) without one.
  void Update(bool bPaused);
  void PauseTimer(bool bPaused);
  void ShowHint(bool bResetHintRelease);
  bool ViewingHighScore();
  bool ActivePuzzleModified();
  bool ActivePuzzleAltered();

  void CreatePuzzles();
  void RegisterSaveData();
  int32_t GetSaveDataSize() const;
  tSlidePuzzle* GetPuzzle(int32_t Index) { return m_PuzzleList && Index >= 0 && Index < NUM_PUZZLES ? &m_PuzzleList[Index] : nullptr; }
  bool GetInvertDPad() const { return m_Data.m_InvertDPad; }
  void SetInvertDPad(bool bInvert) { m_Data.m_InvertDPad = bInvert; }

  // The save system's callbacks for the chunk.
  static void ResetData(void* pUser);
  static void SaveData(void* _pSaveData, int32_t nSize, void* pUser);
  static bool LoadData(const void* _pLoadData, int32_t nSize, void* pUser);

  // The pause menu's Restart handler: restarts the active board with its
  // start prompt.
  static void ResetFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

 private:
  tSlidePuzzleMgr();

  tSlidePuzzleMgrData m_Data;
  tSlidePuzzle* m_PuzzleList = nullptr;
  int32_t m_nActivePuzzleIdx = -1;
  int32_t m_nActivePuzzleNum = -1;
  int32_t m_nActivePuzzleSeries = -1;
  tMLControl3* m_pSlideCtrl = nullptr;
  tQFWorldNode_List* m_pWorldNode = nullptr;
  // When the sparks were last advanced; none before the first update.
  uint32_t m_nLastUpdate = 0;
  bool m_bUpdated = false;
};
