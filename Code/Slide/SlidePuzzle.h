// One sliding-tile board: a picture cut into a square grid of 3×3 to 6×6
// cells with one cell left empty (the gap).  The board owns which tile stands
// in which cell, the seeded shuffle that gives its start position, the solved
// test, the play timer, its state machine from the start prompt to the
// finished picture, and the translation of player 1's buttons and pointer
// into slides.  Its three-dimensional picture (tSlidePuzzleModel) exists only
// while the board is on screen.
//
//   tSlidePuzzle Board;
//   Board.Initialise(tSlidePuzzle::SLIDER_DIFF_EASY, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
//   Board.RandomisePieces(tSlidePuzzle::SLIDER_DIFF_EASY, 7);   // the same seven always shuffles alike
//   Board.SlideTile(tSlidePuzzle::SLIDER_MOVE_UP);              // the gap moves up, a tile down
//   Board.IsPuzzleFinished();
//
// Cells are numbered row by row from the top-left (cell = row × width +
// column).  Tile i belongs in cell i below the gap's home cell and in cell
// i + 1 from it on; the gap belongs in its home cell.
#pragma once

#include <cstdint>

#include "Slide/SlidePuzzleModel.h"
#include "Util/ValueTypes.h"

class tDBPuzzle;
class tMLControl3;
class tQFBitmap;
class tQFWorldNode_List;
class tSlidePresentation;

// A tile, or the gap: where it stands when the board restarts, and now.
struct tSlidePuzzlePiece {
  uint8_t m_nStartLocation = 0;
  uint8_t m_nLocation = 0;
};

class tSlidePuzzle {
 public:
  enum tPuzzleDifficulty : int32_t {
    SLIDER_DIFF_EASY = 0,
    SLIDER_DIFF_NORMAL = 1,
    SLIDER_DIFF_HARD = 2,
    SLIDER_DIFF_VERYHARD = 3,
    SLIDER_DIFF_MAX = 4,
  };
  enum tMissingPiecePosition : int32_t {
    SLIDER_MISSING_TOPLEFT = 0,
    SLIDER_MISSING_TOPRIGHT = 1,
    SLIDER_MISSING_BOTLEFT = 2,
    SLIDER_MISSING_BOTRIGHT = 3,
    SLIDER_MISSING_MAX = 4,
  };
  // SLIDER_MOVE_MAX also stands for no movement.
  enum tTileMovement : int32_t {
    SLIDER_MOVE_UP = 0,
    SLIDER_MOVE_DOWN = 1,
    SLIDER_MOVE_LEFT = 2,
    SLIDER_MOVE_RIGHT = 3,
    SLIDER_MOVE_MAX = 4,
  };
  enum tPuzzleState : int32_t {
    STATE_BEGIN = 0,
    STATE_WAIT_FOR_USER = 1,
    STATE_IN_PROGRESS = 2,
    STATE_VIEW_IMAGE = 3,
    STATE_REPLACE_TILE = 4,
    STATE_VIEWING_SCORE = 5,
    STATE_DISPLAY_IMAGE = 6,
    STAT_MAX = 7,
  };

  // The board's saved fields (its record in the saved game starts with them).
  struct tSlidePuzzleData {
    uint8_t m_nPuzzleWidth = 0;
    uint8_t m_nPuzzleHeight = 0;
    uint8_t m_nNumTiles = 0;        // width × height - 1: the gap is no tile
    uint8_t m_nMissingTileLoc = 0;  // the gap's home cell
    uint32_t m_nPlayTime = 0;       // milliseconds
    tSlidePuzzlePiece m_MovablePiece;  // the gap
    bool m_bModified = false;       // moved since created, restarted or shuffled
  };

  // Width and height in cells, and the shuffle's target disorder, by difficulty.
  static const uint8_t anPuzzleDimensions[SLIDER_DIFF_MAX][2];
  static const uint32_t anPuzzleDifficulties[SLIDER_DIFF_MAX];

  // The saved record: 12 bytes of data, then two bytes a tile with room for
  // the largest board's 35 tiles.
  static constexpr int32_t MAX_TILES = 35;
  static constexpr int32_t RECORD_DATA_SIZE = 12;
  static constexpr int32_t RECORD_SIZE = RECORD_DATA_SIZE + 2 * MAX_TILES;
  // 99:59:59, the longest time the HUD shows.
  static constexpr uint32_t MAX_PLAY_TIME = 359999000;
  // A pointer hold shorter than this is a click.
  static constexpr uint32_t CLICK_TIME = 180;
  // Pointer steps are at least this far apart.
  static constexpr uint32_t MOUSE_STEP_TIME = 15;
  // The fade rate of every fade the board starts.
  static constexpr uint16_t FADE_RATE = 10;

  tSlidePuzzle();
  ~tSlidePuzzle();
  tSlidePuzzle(const tSlidePuzzle&) = delete;
  tSlidePuzzle& operator=(const tSlidePuzzle&) = delete;

  // A solved board of that size with the gap in that corner (start cells
  // are left to the shuffle).
  void Initialise(tPuzzleDifficulty eDifficulty, tMissingPiecePosition eMissingPiece);
  // Shuffles the board by a walk of slides seeded by nPuzzleIdx and makes
  // the result its start position.
  void RandomisePieces(tPuzzleDifficulty eDifficulty, uint32_t nPuzzleIdx);

  // Move the gap one cell; false (and nothing changes) at that edge.
  bool SlideUp();
  bool SlideDown();
  bool SlideLeft();
  bool SlideRight();
  bool SlideTile(tTileMovement eMovement);
  static tTileMovement GetOppositeMovement(tTileMovement eMovement);
  // The tile in that cell takes the gap's cell and the gap takes its cell.
  void MovePieceTo(uint8_t nLocationIdx);

  // The sum over the tiles of their taxicab distances from home.
  uint32_t GetPuzzleDifficulty() const;
  // Walks the gap back to its home cell.
  void MoveHiddenTileBack();
  bool IsPuzzleFinished();
  void Restart(bool ShowPrompt);

  void SetModified(bool bModified) { m_PuzzleData.m_bModified = bModified; }
  bool GetModified() const { return m_PuzzleData.m_bModified; }
  bool PuzzleAltered() const { return m_bPuzzleAltered; }
  uint32_t GetTotalPlayTime() const { return m_PuzzleData.m_nPlayTime; }
  bool ViewingHighScore() const { return m_ePuzzleState == STATE_REPLACE_TILE || m_ePuzzleState == STATE_VIEWING_SCORE; }
  void SetScoreSaved(bool bSaved) { m_Saved = bSaved; }
  bool GetScoreSaved() const { return m_Saved; }
  void SetNewHighScore(bool bNewHighScore) { m_bNewHighScore = bNewHighScore; }
  bool GetNewHighScore() const { return m_bNewHighScore; }
  void SetDBPuzzle(const tDBPuzzle* pDBPuzzle) { m_pDBPuzzle = pDBPuzzle; }
  const tDBPuzzle* GetDBPuzzle() const { return m_pDBPuzzle; }

  void UpdatePlayTime(bool bPaused);
  void PauseTimer(bool bPaused);
  // Toggles between playing and viewing the complete picture.
  void ShowHint(bool bResetHintRelease);
  // One frame; bPaused while the slider screen has lost focus.
  void Update(bool bPaused);

  // Pointer play: the held-button mask of input user 0.
  void UpdateMouse(uint32_t nButtons);
  // One pointer step at the board-plane position (fPosX, fPosY), at most
  // one per MOUSE_STEP_TIME (UpdateMouse's second half).
  void UpdatePointer(uint32_t nButtons, float fPosX, float fPosY);
  void UpdateDrag(float fPosX, float fPosY);
  void FinishDrag(bool bForceSwap);
  void MovePieceBy(int32_t nLocationIdx, float fXMov, float fYMov);
  void FinishPieceDrag(int32_t nLocationIdx, bool bForceSwap);

  // Puts the board on or off the screen.  bResetState (the release build's
  // form) lets a board that keeps its model keep its state too.
  void SetActive(bool bActive, bool bResetState, tMLControl3* pSlideCtrl, tQFWorldNode_List* pWorldNode,
                 tQFBitmap* pBitmap, int32_t ImageID);
  void SetActive(bool bActive, tMLControl3* pSlideCtrl, tQFWorldNode_List* pWorldNode, tQFBitmap* pBitmap,
                 int32_t ImageID) {
    SetActive(bActive, true, pSlideCtrl, pWorldNode, pBitmap, ImageID);
  }
  void CreatePuzzleModel(tMLControl3* pSlideCtrl, tQFWorldNode_List* pWorldNode, tQFBitmap* pBitmap, int32_t ImageID);
  void DestroyPuzzleModel(tQFWorldNode_List* pWorldNode);

  // The saved record (RECORD_SIZE bytes, big-endian fields).
  static uint32_t GetPuzzleSize() { return RECORD_SIZE; }
  void SavePuzzle(uint8_t* pSaveData, uint32_t& nSize) const;
  // Takes the record over when it describes a reachable board of the
  // expected shape (width, height, gap home); false leaves the board as it
  // was.
  bool LoadPuzzle(const uint8_t* pLoadData, uint8_t nExpectedWidth, uint8_t nExpectedHeight,
                  uint8_t nExpectedMissingLoc);

  // The boards' shared direction convention of the buttons (the manager's
  // flag): false, the pressed direction is the way a tile moves; true, the
  // way the gap moves.  A board on its own keeps one of its own.
  void SetInvertDPadFlag(bool* pInvertDPad) { m_pInvertDPad = pInvertDPad ? pInvertDPad : &m_bOwnInvertDPad; }
  bool GetInvertDPad() const { return *m_pInvertDPad; }

  // Read access for the manager, the screen and checks.
  tPuzzleState GetState() const { return m_ePuzzleState; }
  bool IsActive() const { return m_bActive; }
  const tSlidePuzzleData& GetData() const { return m_PuzzleData; }
  const tSlidePuzzlePiece* GetPieces() const { return m_PuzzlePieces; }
  tSlidePuzzleModel* GetModel() const { return m_pPuzzelModel; }
  bool IsDragging() const { return m_bDragging; }
  bool IsWaitingForHintRelease() const { return m_bWaitingForHintRelease; }
  bool DoneBestScoreAnim() const { return m_bDoneBestScoreAnim; }

  // Sounds and the reward jingle are reported here too (tests listen).
  typedef void (*tSoundTrace)(const char* pName);
  static void SetSoundTrace(tSoundTrace pTrace) { s_pSoundTrace = pTrace; }
  // The presentation every board speaks to: the real one, unless a test has
  // put its own in place (null puts the real one back).
  static tSlidePresentation& Presentation();
  static void SetPresentation(tSlidePresentation* pPresentation) { s_pPresentation = pPresentation; }

 private:
  // Home cell of tile i.
  uint8_t HomeCell(uint32_t nTile) const;
  // The index of the tile standing in the cell, m_nNumTiles for none.
  uint32_t TileAt(uint8_t nCell) const;
  // The cells of every tile followed by the gap's (for the model).
  void CurrentCells(uint8_t* pCells) const;
  void AddToPlayTime(uint32_t Elapsed);
  static void PlaySound(const char* pName);
  void HandleButtons(uint32_t Released);

  void StepBegin();
  void StepWaitForUser(bool bPaused, bool& rbSkipModel);
  void StepInProgress(bool bPaused);
  void StepReplaceTile(bool bPaused);
  void StepViewingScore();
  void StepDisplayImage(bool bPaused, bool& rbSkipModel);

  const tDBPuzzle* m_pDBPuzzle = nullptr;
  uint32_t m_nStartPlayTime = 0;
  bool m_bActive = false;
  bool m_bDoneBestScoreAnim = false;
  bool m_bPuzzleAltered = false;
  bool m_bWaitingForHintRelease = false;
  tPuzzleState m_ePuzzleState = STATE_BEGIN;
  tSlidePuzzleData m_PuzzleData;
  tSlidePuzzlePiece* m_PuzzlePieces = nullptr;
  tSlidePuzzleModel* m_pPuzzelModel = nullptr;
  uint32_t m_nLastMouseUpdate = 0;
  bool m_bDragging = false;
  tMLControl3* m_pSlideCtrl = nullptr;
  uint32_t m_nMouseDown = 0;
  int32_t m_nDragLocation = -1;
  pvector2d m_vDragLoc;
  bool m_Saved = false;
  bool m_bNewHighScore = false;

  bool m_bOwnInvertDPad = false;
  bool* m_pInvertDPad = &m_bOwnInvertDPad;

  static tSoundTrace s_pSoundTrace;
  static tSlidePresentation* s_pPresentation;
};
