// One sliding-tile board's picture on screen: the tiles as instances of one
// tile model, a frame of edge and corner pieces around them and a complete
// picture of cover pieces laid over the board, with the slide and drag
// animations, the four fades and the lookup from a pointer position to a cell.
//
//   pModel->SetPuzzleImageBitmap(pPicture, ImageID);
//   pModel->CreatePuzzle(pNode, 3, 3, anCells, nGapStart);   // anCells: every tile's cell, then the gap's
//   pModel->SwapTiles(nTile, nNumTiles);                      // the gap is tile nNumTiles
//   pModel->UpdateTiles();                                    // each frame: one step, instance words rewritten
//   if (!pModel->SwappingTiles()) ...                          // the animation has ended
//
// Board positions: y upwards, the board centred on the origin; a tile of
// column c and row r (rows from the top) sits at (c × w − ox, (h − 1 − r) × h − oy).
// Animations advance at most one fixed step per update (6 units, 0.05 alpha),
// never by elapsed time, once the step's time (10 ms, or the fade's rate) has
// passed.  Without the slider's assets the model still keeps every position,
// colour and animation; only the instance words go nowhere.
#pragma once

#include <cstdint>
#include <memory>

#include "Render/RenderModel.h"
#include "Slide/SlidePuzzleAssets.h"
#include "Util/ValueTypes.h"

class tQFBitmap;
class tQFModel;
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
  static constexpr int32_t MAX_TILES = 96;
  static constexpr int32_t MAX_SIDE_PIECES = 10;
  static constexpr int32_t MAX_CENTRE_PIECES = 60;
  static constexpr uint32_t COLOUR_OPAQUE = 0xFFFFFFFFu;
  static constexpr uint32_t COLOUR_INVISIBLE = 0xFFFFFF00u;
  // Words of one instance: tiles (position, offset, scale, colour) and cover
  // pieces (a 4×4 matrix, offset, scale, colour).
  static constexpr int32_t TILE_WORDS = 8;
  static constexpr int32_t COVER_WORDS = 21;
  static constexpr float SWAP_STEP = 6.0f;
  static constexpr uint32_t SWAP_STEP_MS = 10;
  static constexpr float DRAG_CLAMP = 30.0f;
  static constexpr float FADE_STEP = 0.05f;
  static constexpr float MISSING_TILE_RAISE = 5.0f;
  static constexpr float MISSING_TILE_SINK = 0.25f;
  static constexpr const char* DEFAULT_PICTURE = "//gui/loading/yellow";
  static constexpr const char* COVER_PICTURE = "//slidepuzzle/cover";

  struct tTileInstData {
    uint32_t m_nCol = COLOUR_OPAQUE;
    pvector m_vPiecePos;
    pvector2d m_vUVOffset;
  };
  struct tPuzzleModel {
    tQFWorldNode_List* m_pModelNode = nullptr;
    tModel m_Model;
  };
  struct tFinalImgModel {
    uint32_t m_nHorizEdgePieces = 0, m_nVertEdgePieces = 0, m_nCenterPieces = 0;
    std::unique_ptr<tPuzzleModel> m_CornerPieces[PUZZLE_CORNER_MAX];
    std::unique_ptr<tPuzzleModel> m_EdgePieces[PUZZLE_SIDE_MAX];
    std::unique_ptr<tPuzzleModel> m_CenterPieces;
    tTileInstData m_TopEdgeData[MAX_SIDE_PIECES], m_BottomEdgeData[MAX_SIDE_PIECES];
    tTileInstData m_LeftEdgeData[MAX_SIDE_PIECES], m_RightEdgeData[MAX_SIDE_PIECES];
    tTileInstData m_CornerData[PUZZLE_CORNER_MAX];
    tTileInstData m_CenterData[MAX_CENTRE_PIECES];
  };
  struct tSwapTile {
    bool m_bSwappingTiles = false;
    uint32_t m_anSwapTiles[2] = {};
    pvector m_avSwapPos[2];
    uint32_t m_nMovementTime = 0;
  };
  struct tDragTile {
    bool m_bDraggingTiles = false;
    uint32_t m_anDragTiles[2] = {};
    pvector m_avDragPos[2];
  };
  struct tFadeFinalImage {
    bool m_bFading = false;
    bool m_bFadeIn = false;
    uint16_t m_FadeRate = 0;
    uint32_t m_nFadeTime = 0;
    float m_fTileAlpha = 1.0f;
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
  // Drags a tile towards the gap by the offsets (clamped to 30 units towards the gap).
  void MoveTiles(uint32_t nTile, uint32_t nMissingTile, float fXMov, float fYMov);
  // Ends a drag: true when the tile completes its move into the gap (forced,
  // or moved at least half a tile).
  bool FinishMoveTiles(bool bForceSwap);
  bool SwappingTiles();
  void FadeTile(tPuzzleFade ePuzzleFade, bool bFadeIn, uint16_t faderate);
  bool HaveFadesFinished();
  void UpdateTiles();
  // The cell under the board-plane position (y downwards), -1 outside the board.
  int32_t GetPositionNum(float fPosX, float fPosY, uint32_t nPuzzleWidth, uint32_t nPuzzleHeight);

  // What the board shows (for the screen and the tests).
  const tTileInstData& GetTile(uint32_t nTile) const { return m_TileData[nTile]; }
  uint32_t GetNumTiles() const { return m_nNumTiles; }
  uint32_t GetNumEdgePieces() const { return m_nNumEdgePieces; }
  const tPuzzleModel* GetEdge(uint32_t n) const { return n < MAX_EDGE_PIECES ? m_Edge[n].get() : nullptr; }
  const tPuzzleModel* GetCorner(uint32_t n) const { return n < PUZZLE_CORNER_MAX ? m_Corner[n].get() : nullptr; }
  const tPuzzleModel* GetTiles() const { return m_Tiles.get(); }
  const tFinalImgModel& GetFinalImage() const { return m_FinalImgModel; }
  const pvector2d& GetTileImgScale() const { return m_vTileImgScale; }
  float GetFadeAlpha(tPuzzleFade eFade) const { return m_PuzzleFade[eFade].m_fTileAlpha; }
  tQFWorldNode_List* GetWorldNode() const { return m_pWorldNode; }
  // Writes one tile's eight instance words / one cover piece's 21.
  static void WriteTileWords(const tTileInstData& rTile, const pvector2d& rvScale, void* pOut);
  void WriteCoverWords(const tTileInstData& rPiece, void* pOut) const;

  static constexpr uint32_t MAX_EDGE_PIECES = 4 * MAX_SIDE_PIECES;

 private:
  void CreateTiles(uint32_t nWidth, uint32_t nHeight, const uint8_t* anPieceLocations, uint32_t nHiddenLoc,
                   const pvector2d& rvOffset, const pvector2d& rvScale);
  void PlaceTiles(uint32_t nWidth, uint32_t nHeight, const uint8_t* anPieceLocations);
  void SetNewModelBounds(tQFModel* pModel, uint32_t nWidth, uint32_t nHeight);
  bool CreateTileModel(tQFModel* pModel, tPuzzleModel& rPiece, const char* pName);
  void SetTileModelBitmap(tQFModel* pModel, tQFBitmap* pBitmap);
  void AddToWorldNode(tPuzzleModel& rPiece);
  void CreateEdges(uint32_t nWidth, uint32_t nHeight);
  void CreateCorners(uint32_t nWidth, uint32_t nHeight);
  void PlaceFramePiece(tPuzzleModel& rPiece, float fX, float fY, int32_t Turn);
  void CreateCompleteImage(uint32_t nWidth, uint32_t nHeight, float fScale, const pvector2d& rvOffset,
                           const pvector2d& rvScale);
  void SetFinalImageAlpha(float fAlpha);
  void UpdateCover();
  void SetTileAlpha(uint32_t nTile, float fAlpha);
  void StepSwap();
  bool StepFade(int32_t eFade);
  void ReleasePiece(std::unique_ptr<tPuzzleModel>& rpPiece);

  tQFBitmap* m_pPuzzleBitmap = nullptr;
  int32_t m_PuzzleImageID = -1;
  tTileInstData m_TileData[MAX_TILES];
  std::unique_ptr<tPuzzleModel> m_Tiles;
  std::unique_ptr<tPuzzleModel> m_Corner[PUZZLE_CORNER_MAX];
  std::unique_ptr<tPuzzleModel> m_Edge[MAX_EDGE_PIECES];
  tFinalImgModel m_FinalImgModel;
  pvector m_vTileSize;
  pvector2d m_vTileImgScale;
  float m_fTileScale = 1.0f;
  uint32_t m_nNumTiles = 0;
  uint32_t m_nNumEdgePieces = 0;
  uint32_t m_nWidth = 0, m_nHeight = 0;
  tSwapTile m_SwapTileData;
  tDragTile m_DragTileData;
  tFadeFinalImage m_PuzzleFade[FADE_MAX];
  tQFWorldNode_List* m_pWorldNode = nullptr;
  pvector2d m_vTileOffset;
};
