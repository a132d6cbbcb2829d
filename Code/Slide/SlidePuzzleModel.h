// One sliding-tile board's picture on screen: the tiles, their slide and
// drag animations, the fades and the lookup from a pointer position to a
// cell.  Only what the board calls is declared so far.
//
//   pModel->CreatePuzzle(pNode, 3, 3, anCells, nGapStart);   // anCells: every tile's cell, then the gap's
//   pModel->SwapTiles(nTile, nNumTiles);                      // the gap is tile nNumTiles
//   if (!pModel->SwappingTiles()) ...                          // the animation has ended
#pragma once

#include <cstdint>

class tQFBitmap;
class tQFWorldNode_List;

class tSlidePuzzleModel {
 public:
  enum tPuzzleFade : int32_t {
    FADE_MISSING_TILE = 0,
    FADE_FINAL_IMAGE = 1,
    FADE_ALL_PUZZLE_TILES = 2,
    FADE_VISIBLE_PUZZLE_TILES = 3,
    FADE_MAX = 4,
  };

  void SetPuzzleImageBitmap(tQFBitmap* pBitmap, int32_t ImageID);
  // anPieceLocations: the cell of every tile followed by the gap's cell.
  void CreatePuzzle(tQFWorldNode_List* pWorldNode, uint32_t nPuzzleWidth, uint32_t nPuzzleHeight,
                    const uint8_t* anPieceLocations, uint32_t nHiddenLoc);
  void ResetPuzzle(uint32_t nPuzzleWidth, uint32_t nPuzzleHeight, const uint8_t* anPieceLocations);
  void ReleasePuzzle(tQFWorldNode_List* pWorldNode);
  void ShowPiece(uint32_t nHiddenPiece, bool bShow);
  // Animates tile nTile1 into the place of nTile2 and back.
  void SwapTiles(uint32_t nTile1, uint32_t nTile2);
  // Drags a tile towards the gap by the offsets (clamped by the model).
  void MoveTiles(uint32_t nTile, uint32_t nMissingTile, float fXMov, float fYMov);
  // Ends a drag: true when the tile completes its move into the gap.
  bool FinishMoveTiles(bool bForceSwap);
  bool SwappingTiles();
  void FadeTile(tPuzzleFade ePuzzleFade, bool bFadeIn, uint16_t faderate);
  bool HaveFadesFinished();
  void UpdateTiles();
  // The cell under the board-plane position, -1 outside the board.
  int32_t GetPositionNum(float fPosX, float fPosY, uint32_t nPuzzleWidth, uint32_t nPuzzleHeight);
};
