/*
 * Builds, animates and tears down the on-screen picture of one sliding-tile board. CreatePuzzle
 * lays out tiles, frame and cover from the tile size and the picture set beforehand; later calls
 * mostly change plain data: positions, colours and the pending swap, drag and fade records.
 * UpdateTiles then advances the swap and the fades and copies the tile data into the tile model's
 * instance block, while the cover's blocks are rewritten whenever its alpha is set. The last tile
 * index stands for the gap throughout. The order of the tiles is the caller's to keep, since only
 * positions live here. ReleasePuzzle has to come before a second CreatePuzzle.
 */
#include "Slide/SlidePuzzleModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DB/DBPackage.h"
#include "FE/FEUtil.h"
#include "Jigsaw/JigsawParticle.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFLocator.h"
#include "QFModel/QFModel.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "Render/Render.h"
#include "Slide/SlidePuzzleMenu.h"

namespace {
// The flag of a piece's node under the board's container.
constexpr uint32_t PIECE_NODE_FLAGS = 16;
// Engine angles of the frame pieces' turns (4,096 to the turn).
constexpr int32_t QUARTER_TURN = 1024;
constexpr float SCALE_EPSILON = 0.0f;

// White with the alpha in the lowest byte, the fraction cut off: 0.5 gives 127.5, so 0xFFFFFF7F.
// The ends match COLOUR_INVISIBLE (0.0) and COLOUR_OPAQUE (1.0) exactly.
uint32_t AlphaColour(float fAlpha) {
  const float a = std::clamp(fAlpha, 0.0f, 1.0f);
  return 0xFFFFFF00u | static_cast<uint32_t>(a * 255.0f);
}

// Copies the four bytes with memcpy, so the target needs no alignment, and moves the caller's
// pointer on to the next word.
void StoreFloat(uint8_t*& rp, float f) {
  std::memcpy(rp, &f, 4);
  rp += 4;
}
void StoreWord(uint8_t*& rp, uint32_t w) {
  std::memcpy(rp, &w, 4);
  rp += 4;
}

// Moves v towards Target by at most Step; true once it is there.
bool StepTowards(float& v, float Target, float Step) {
  // The min and max stop an overshoot: from 10 towards 20 in steps of 6, v becomes 16 and then
  // exactly 20.
  if (v < Target)
    v = std::min(v + Step, Target);
  else if (v > Target)
    v = std::max(v - Step, Target);
  // An exact float comparison is enough here, because the last step assigns Target itself.
  return v == Target;
}

// The engine model's instance block, when it holds Count instances of Words.
uint8_t* InstanceBlock(tQFModel* pModel, uint32_t Count, int32_t Words) {
  if (!pModel || !pModel->GetInstancedData()) return nullptr;
  // The stride has to match word for word, 32 bytes for a tile and 84 for a cover piece, or the
  // writers would fill the block with shifted fields. On a null result the callers skip the write
  // and the board's own data stays valid.
  if (pModel->GetInstancedStride() != Words * 4 || pModel->GetInstanceCapacity() < int32_t(Count)) return nullptr;
  return static_cast<uint8_t*>(pModel->GetInstancedData());
}
}  // namespace

// Only stores the choice: the picture reaches the materials and the UV offsets in the next
// CreatePuzzle, so this has to be called first. No reference is added here, so the bitmap must
// still exist at that point.
void tSlidePuzzleModel::SetPuzzleImageBitmap(tQFBitmap* pBitmap, int32_t ImageID) {
  m_pPuzzleBitmap = pBitmap;
  m_PuzzleImageID = ImageID;
}

// Sizes are fixed first, then the tile size is read, then the centring offset is worked out,
// because every Create step below places its pieces with those members. A refused size returns
// before any of them changes.
void tSlidePuzzleModel::CreatePuzzle(tQFWorldNode_List* pWorldNode, uint32_t nPuzzleWidth, uint32_t nPuzzleHeight,
                                     const uint8_t* anPieceLocations, uint32_t nHiddenLoc) {
  // A null node keeps the one from before. With no node at all the pieces are still made, but
  // AddToWorldNode leaves them without a place in the world.
  if (pWorldNode) m_pWorldNode = pWorldNode;
  // Every board the manager keeps is at most 6 × 6; anything past the
  // arrays' room is refused here too.
  if (nPuzzleWidth < 2 || nPuzzleHeight < 2 || nPuzzleWidth * nPuzzleHeight > MAX_TILES ||
      std::max(nPuzzleWidth, nPuzzleHeight) - 2 > MAX_SIDE_PIECES ||
      (nPuzzleWidth - 2) * (nPuzzleHeight - 2) > MAX_CENTRE_PIECES) {
    // The tests for less than 2 come first in the condition, so the unsigned subtractions after
    // them cannot wrap. A 12 × 8 board just fits, with 96 tiles, 10 pieces on the long side and 10
    // × 6 = 60 in the centre; 13 × 7 has only 91 tiles but needs 11 on a side and is refused.
    QFFAIL("Puzzle size too large");
    return;
  }
  m_nWidth = nPuzzleWidth;
  m_nHeight = nPuzzleHeight;
  m_nNumTiles = nPuzzleWidth * nPuzzleHeight;
  m_nNumEdgePieces = (nPuzzleWidth - 2) * 2 + (nPuzzleHeight - 2) * 2;
  tQFAssetGroupKeeper Keep;
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::SetGroup(tSlidePuzzleAssets::ASSET_GROUP + 2);
  tSlidePuzzleAssets::Instance()->GetTileSize(m_vTileSize);

  // Half the distance between the first and the last tile centre. Four columns give 1.5 tiles, so
  // they stand at -1.5, -0.5, 0.5 and 1.5 tile widths around the origin.
  m_vTileOffset = pvector2d((float(nPuzzleWidth) - 1.0f) * m_vTileSize.X * 0.5f,
                            (float(nPuzzleHeight) - 1.0f) * m_vTileSize.Y * 0.5f);
  tUVTransform UV;
  if (m_pPuzzleBitmap) tFEUtil::CalcUVTransformImageID(&UV, m_pPuzzleBitmap, m_PuzzleImageID, DB_ASPECT_RATIO_1_1);
  const pvector2d vOffset(UV.m_fTransU, UV.m_fTransV), vScale(UV.m_fScaleU, UV.m_fScaleV);

  CreateTiles(nPuzzleWidth, nPuzzleHeight, anPieceLocations, nHiddenLoc, vOffset, vScale);
  CreateEdges(nPuzzleWidth, nPuzzleHeight);
  CreateCorners(nPuzzleWidth, nPuzzleHeight);
  CreateCompleteImage(nPuzzleWidth, nPuzzleHeight, 1.0f, vOffset, vScale);
  GetJigsawParticle()->InitParticles(int32_t(nPuzzleWidth), int32_t(nPuzzleHeight), m_vTileSize.X, m_vTileSize.Y);
}

// Gives each tile the part of the picture that belongs to its home cell, then places it in its
// current cell. The two differ on a shuffled board, which is why the UV offset never changes when
// a tile moves.
void tSlidePuzzleModel::CreateTiles(uint32_t nWidth, uint32_t nHeight, const uint8_t* anPieceLocations,
                                    uint32_t nHiddenLoc, const pvector2d& rvOffset, const pvector2d& rvScale) {
  // Made even when the tile model is missing, because UpdateTiles advances the animations only
  // while m_Tiles exists.
  m_Tiles.reset(new tPuzzleModel);
  tQFModel* pTileModel = tSlidePuzzleAssets::Instance()->GetTileModel();
  CreateTileModel(pTileModel, *m_Tiles, tSlidePuzzleAssets::TILE_MODEL);
  m_vTileImgScale = pvector2d(rvScale.X / float(nWidth), rvScale.Y / float(nHeight));
  const uint32_t GapTile = m_nNumTiles - 1;
  for (uint32_t i = 0; i < m_nNumTiles; ++i) {
    // Tiles are numbered without the gap's home cell, so those from nHiddenLoc on belong one cell
    // further. On a 3 × 3 board with nHiddenLoc 4, tiles 0-3 have homes 0-3, tiles 4-7 have homes
    // 5-8, and tile 8, the gap, has home 4.
    const uint32_t Home = i < nHiddenLoc ? i : (i == GapTile ? nHiddenLoc : i + 1);
    m_TileData[i].m_vUVOffset = pvector2d(rvOffset.X + float(Home % nWidth) * m_vTileImgScale.X,
                                          rvOffset.Y + float(Home / nWidth) * m_vTileImgScale.Y);
  }
  for (uint32_t i = 0; i < m_nNumTiles; ++i) m_TileData[i].m_nCol = i == GapTile ? COLOUR_INVISIBLE : COLOUR_OPAQUE;
  PlaceTiles(nWidth, nHeight, anPieceLocations);
  if (pTileModel) {
    // InstanceBlock turns down a model with less capacity than the tile count, so without this
    // call the tiles would never be written.
    pTileModel->SetMaxInstances(int32_t(m_nNumTiles));
    SetNewModelBounds(pTileModel, nWidth, nHeight);
  }
}

// Cells count from the top left while y points up, hence the reversed row. On a 3 × 3 board cell 5
// is column 2, row 1, and lands one tile width right of the centre at height 0. A null array puts
// tile i in cell i. Z goes back to 0, which also undoes the lift of a missing-tile fade.
void tSlidePuzzleModel::PlaceTiles(uint32_t nWidth, uint32_t nHeight, const uint8_t* anPieceLocations) {
  for (uint32_t i = 0; i < m_nNumTiles; ++i) {
    const uint32_t Cell = anPieceLocations ? anPieceLocations[i] : i;
    const uint32_t Col = Cell % nWidth, Row = Cell / nWidth;
    m_TileData[i].m_vPiecePos = pvector(float(Col) * m_vTileSize.X - m_vTileOffset.X,
                                        float(nHeight - 1 - Row) * m_vTileSize.Y - m_vTileOffset.Y, 0.0f);
  }
}

// One model draws pieces all over the board, so its culling box has to cover the whole board and
// not a single tile. The box reaches a full board width and height to each side of the origin,
// twice what the resting tiles take up, which leaves room for tiles in motion.
void tSlidePuzzleModel::SetNewModelBounds(tQFModel* pModel, uint32_t nWidth, uint32_t nHeight) {
  tQFModel::tBounds* pBounds = pModel ? pModel->GetBound() : nullptr;
  if (!pBounds) return;
  const pvector s = m_vTileSize * m_fTileScale;
  qfvector Min, Max;
  Min.Set(-float(nWidth) * s.X, -float(nHeight) * s.Y, -s.Z - SCALE_EPSILON, 1.0f);
  Max.Set(float(nWidth) * s.X, float(nHeight) * s.Y, s.Z, 1.0f);
  pBounds->SetGroupCullBox(Min, Max);
}

// Returns false without touching the piece when the asset is missing. SetModel has to come before
// AddToWorldNode, which reads the model back from the piece to name and link its node.
bool tSlidePuzzleModel::CreateTileModel(tQFModel* pModel, tPuzzleModel& rPiece, const char* pName) {
  if (!pModel) return false;
  rPiece.m_Model.SetName(pName);
  rPiece.m_Model.SetModel(pModel);
  if (tTestRender* pRender = tSlidePuzzleMenu::GetRenderer())
    rPiece.m_Model.CreateNodes(pRender->GetRootNode(), pRender->GetShadowRootNode(), nullptr);
  SetTileModelBitmap(pModel, m_pPuzzleBitmap);
  AddToWorldNode(rPiece);
  return true;
}

// Changes the picture in the model's material, so all instances of that model show it together.
// Without a bitmap the cover picture stands in.
void tSlidePuzzleModel::SetTileModelBitmap(tQFModel* pModel, tQFBitmap* pBitmap) {
  tQFMaterial* pMaterial = pModel ? pModel->GetMaterial(0, 0) : nullptr;
  if (!pMaterial) return;
  tQFBitmap* pCover = nullptr;
  if (!pBitmap) {
    pCover = tQFBitmap::Find(COVER_PICTURE);
    pBitmap = pCover;
  }
  if (pBitmap) pMaterial->ChangeBitmap(0, 0, pBitmap);
  // Gives back the reference from Find; a bitmap passed in by the caller is not released here.
  if (pCover) pCover->Release();
}

void tSlidePuzzleModel::AddToWorldNode(tPuzzleModel& rPiece) {
  tQFModel* pModel = rPiece.m_Model.GetModel();
  if (!m_pWorldNode || !pModel) return;
  // The node is looked up by the model's name, so one that exists already is used again; the
  // parent test below then keeps it from being linked a second time.
  if (!rPiece.m_pModelNode) rPiece.m_pModelNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pModel->GetName());
  if (!rPiece.m_pModelNode) return;
  // The node keeps its world matrix in the model's first stack matrix, which
  // the model draws with: so the piece stands where the container (the 3D
  // control's node) and the node's own locator put it.
  rPiece.m_pModelNode->SetQFWorldProcessAPI(pModel->GetProcessAPI(), true);
  rPiece.m_pModelNode->SetFlags(PIECE_NODE_FLAGS);
  if (!rPiece.m_pModelNode->GetpParent()) m_pWorldNode->AddChildAtEnd(rPiece.m_pModelNode);
}

// Takes a place measured from the centre of the bottom left cell and shifts it to the centred
// board. On a board four columns wide, the first piece of the top edge comes in at one tile width
// and ends at -0.5.
void tSlidePuzzleModel::PlaceFramePiece(tPuzzleModel& rPiece, float fX, float fY, int32_t Turn) {
  AddToWorldNode(rPiece);
  const pvector vPos(fX - m_vTileOffset.X, fY - m_vTileOffset.Y, 0.0f);
  rPiece.m_Model.SetVisible(true);
  if (tTestRender* pRender = tSlidePuzzleMenu::GetRenderer())
    rPiece.m_Model.CreateNodes(pRender->GetRootNode(), pRender->GetShadowRootNode(), nullptr);
  rPiece.m_Model.SetPosition(vPos);
  // The piece's placing: its position, then turned about z (the rotation
  // applied first, in the piece's own space).
  if (rPiece.m_pModelNode) {
    msmatrix Placing;
    QFMatrix_CreateIRT(&Placing, 0, 0, Turn, vPos.X, vPos.Y, vPos.Z);
    rPiece.m_pModelNode->GetLocator().SetMatrix(&Placing, 0);
  }
}

// Goes round the sides as top, left, bottom, right, so Side times a quarter turn also faces each
// piece the right way: 0, 1024, 2048 and 3072. Corner cells are left out, hence the counts of size
// minus 2 and the i + 1. A 4 × 4 board gets 8 pieces.
void tSlidePuzzleModel::CreateEdges(uint32_t nWidth, uint32_t nHeight) {
  const float w = m_vTileSize.X, h = m_vTileSize.Y;
  uint32_t n = 0;
  for (int32_t Side = 0; Side < 4; ++Side) {
    const uint32_t Count = (Side % 2 == 0) ? nWidth - 2 : nHeight - 2;
    for (uint32_t i = 0; i < Count; ++i, ++n) {
      float x = 0.0f, y = 0.0f;
      switch (Side) {
        case 0: x = float(i + 1) * w, y = float(nHeight - 1) * h; break;
        case 1: x = 0.0f, y = float(i + 1) * h; break;
        case 2: x = float(i + 1) * w, y = 0.0f; break;
        default: x = float(nWidth - 1) * w, y = float(i + 1) * h; break;
      }
      char Name[40];
      std::snprintf(Name, sizeof(Name), "%s%u", tSlidePuzzleAssets::FRAME_EDGE_MODEL, n);
      std::unique_ptr<tPuzzleModel> pPiece(new tPuzzleModel);
      // A failed piece leaves its slot null, while the loop still raises n, so the later pieces
      // keep their numbers and names.
      if (!pPiece->m_Model.SetModel(Name, tSlidePuzzleAssets::FRAME_EDGE_MODEL, true)) continue;
      PlaceFramePiece(*pPiece, x, y, Side * QUARTER_TURN);
      m_Edge[n] = std::move(pPiece);
    }
  }
}

void tSlidePuzzleModel::CreateCorners(uint32_t nWidth, uint32_t nHeight) {
  const float Right = float(nWidth - 1) * m_vTileSize.X, Top = float(nHeight - 1) * m_vTileSize.Y;
  // Starts at the top right and goes on to top left, bottom left and bottom right, so that each
  // corner is one quarter turn after the one before. The order has to stay in step with the turn
  // passed below.
  const float Corners[PUZZLE_CORNER_MAX][2] = {{Right, Top}, {0.0f, Top}, {0.0f, 0.0f}, {Right, 0.0f}};
  for (int32_t c = 0; c < PUZZLE_CORNER_MAX; ++c) {
    char Name[40];
    std::snprintf(Name, sizeof(Name), "%s%d", tSlidePuzzleAssets::FRAME_CORNER_MODEL, c);
    std::unique_ptr<tPuzzleModel> pPiece(new tPuzzleModel);
    if (!pPiece->m_Model.SetModel(Name, tSlidePuzzleAssets::FRAME_CORNER_MODEL, true)) continue;
    PlaceFramePiece(*pPiece, Corners[c][0], Corners[c][1], c * QUARTER_TURN);
    m_Corner[c] = std::move(pPiece);
  }
}

// Splits the whole picture into corner, edge and centre pieces, one per cell. A 4 × 3 board has 4
// corners, 2 + 2 + 1 + 1 edges and 2 centres, 12 in all. The data is filled in even where a model
// is missing, so only the drawing depends on the assets.
void tSlidePuzzleModel::CreateCompleteImage(uint32_t nWidth, uint32_t nHeight, float fScale, const pvector2d& rvOffset,
                                            const pvector2d& rvScale) {
  tFinalImgModel& r = m_FinalImgModel;
  bool bExists = r.m_CenterPieces != nullptr;
  for (const auto& p : r.m_CornerPieces) bExists = bExists || p;
  for (const auto& p : r.m_EdgePieces) bExists = bExists || p;
  // Pieces left from an earlier board would be replaced below without their nodes being released,
  // so ReleasePuzzle has to run first.
  QFASSERT(!bExists, "Data not released");
  // Set before any model is made, since SetNewModelBounds and WriteCoverWords both read it.
  m_fTileScale = fScale;
  m_vTileImgScale = pvector2d(rvScale.X / float(nWidth), rvScale.Y / float(nHeight));
  const float w = m_vTileSize.X, h = m_vTileSize.Y;
  // Rows count from the bottom here, unlike the cells in PlaceTiles, so the picture row is turned
  // round: on a 3 × 3 board Row 2 is the top one and shows picture row 0.
  auto Piece = [&](tTileInstData& rData, uint32_t Col, uint32_t Row) {
    rData.m_vPiecePos = pvector(float(Col) * w - m_vTileOffset.X, float(Row) * h - m_vTileOffset.Y, 0.0f);
    rData.m_vUVOffset = pvector2d(rvOffset.X + float(Col) * m_vTileImgScale.X,
                                  rvOffset.Y + float(nHeight - 1 - Row) * m_vTileImgScale.Y);
    rData.m_nCol = COLOUR_INVISIBLE;
  };
  tSlidePuzzleAssets* pAssets = tSlidePuzzleAssets::Instance();
  const uint32_t Top = nHeight - 1, Right = nWidth - 1;
  // Top left, top right, bottom left, bottom right: the order of the cover corner models fetched
  // by the same index, and not that of the frame corners.
  const uint32_t CornerCells[PUZZLE_CORNER_MAX][2] = {{0, Top}, {Right, Top}, {0, 0}, {Right, 0}};
  for (int32_t k = 0; k < PUZZLE_CORNER_MAX; ++k) {
    Piece(r.m_CornerData[k], CornerCells[k][0], CornerCells[k][1]);
    tQFModel* pModel = pAssets->GetCoverCornerModel(k);
    if (!pModel) continue;
    r.m_CornerPieces[k].reset(new tPuzzleModel);
    CreateTileModel(pModel, *r.m_CornerPieces[k], tSlidePuzzleAssets::aszCompleteCornerModels[k]);
    pModel->SetMaxInstances(1);
    SetNewModelBounds(pModel, nWidth, nHeight);
  }
  r.m_nHorizEdgePieces = nWidth - 2;
  r.m_nVertEdgePieces = nHeight - 2;
  // A 2 × 2 board consists of corners alone and needs neither edge nor centre models.
  if (r.m_nHorizEdgePieces != 0 || r.m_nVertEdgePieces != 0) {
    for (int32_t s = 0; s < PUZZLE_SIDE_MAX; ++s) {
      const bool bHoriz = s == PUZZLE_SIDE_TOP || s == PUZZLE_SIDE_BOTTOM;
      const uint32_t Count = bHoriz ? r.m_nHorizEdgePieces : r.m_nVertEdgePieces;
      tTileInstData* pData = s == PUZZLE_SIDE_TOP    ? r.m_TopEdgeData
                             : s == PUZZLE_SIDE_LEFT ? r.m_LeftEdgeData
                             : s == PUZZLE_SIDE_BOTTOM ? r.m_BottomEdgeData
                                                       : r.m_RightEdgeData;
      for (uint32_t i = 0; i < Count; ++i) {
        switch (s) {
          case PUZZLE_SIDE_TOP: Piece(pData[i], i + 1, Top); break;
          case PUZZLE_SIDE_LEFT: Piece(pData[i], 0, i + 1); break;
          case PUZZLE_SIDE_BOTTOM: Piece(pData[i], i + 1, 0); break;
          default: Piece(pData[i], Right, i + 1); break;
        }
      }
      tQFModel* pModel = pAssets->GetCoverEdgeModel(s);
      if (!pModel) continue;
      r.m_EdgePieces[s].reset(new tPuzzleModel);
      CreateTileModel(pModel, *r.m_EdgePieces[s], tSlidePuzzleAssets::aszCompleteEdgeModels[s]);
      pModel->SetMaxInstances(int32_t(Count));
      SetNewModelBounds(pModel, nWidth, nHeight);
    }
  }
  r.m_nCenterPieces = (nWidth - 2) * (nHeight - 2);
  if (r.m_nCenterPieces != 0) {
    uint32_t n = 0;
    for (uint32_t Row = 1; Row + 1 < nHeight; ++Row)
      for (uint32_t Col = 1; Col + 1 < nWidth; ++Col) Piece(r.m_CenterData[n++], Col, Row);
    if (tQFModel* pModel = pAssets->GetCoverCenterModel()) {
      r.m_CenterPieces.reset(new tPuzzleModel);
      CreateTileModel(pModel, *r.m_CenterPieces, tSlidePuzzleAssets::COVER_CENTRE_MODEL);
      pModel->SetMaxInstances(int32_t(r.m_nCenterPieces));
      SetNewModelBounds(pModel, nWidth, nHeight);
    }
  }
  // The pieces already carry the invisible colour; this call is what gets them into the instance
  // blocks, so that the cover starts out hidden.
  SetFinalImageAlpha(0.0f);
}

// Colours only the pieces in use on this board and rewrites the cover's blocks at once, because
// UpdateTiles copies just the tiles.
void tSlidePuzzleModel::SetFinalImageAlpha(float fAlpha) {
  tFinalImgModel& r = m_FinalImgModel;
  const uint32_t Colour = AlphaColour(fAlpha);
  for (tTileInstData& d : r.m_CornerData) d.m_nCol = Colour;
  for (uint32_t i = 0; i < r.m_nHorizEdgePieces; ++i) r.m_TopEdgeData[i].m_nCol = r.m_BottomEdgeData[i].m_nCol = Colour;
  for (uint32_t i = 0; i < r.m_nVertEdgePieces; ++i) r.m_LeftEdgeData[i].m_nCol = r.m_RightEdgeData[i].m_nCol = Colour;
  for (uint32_t i = 0; i < r.m_nCenterPieces; ++i) r.m_CenterData[i].m_nCol = Colour;
  UpdateCover();
}

// The field order is the layout of the instance: 3 words of position, 2 of UV offset, 2 of UV
// scale and 1 of colour. The target needs room for 32 bytes.
void tSlidePuzzleModel::WriteTileWords(const tTileInstData& rTile, const pvector2d& rvScale, void* pOut) {
  uint8_t* p = static_cast<uint8_t*>(pOut);
  StoreFloat(p, rTile.m_vPiecePos.X);
  StoreFloat(p, rTile.m_vPiecePos.Y);
  StoreFloat(p, rTile.m_vPiecePos.Z);
  StoreFloat(p, rTile.m_vUVOffset.X);
  StoreFloat(p, rTile.m_vUVOffset.Y);
  StoreFloat(p, rvScale.X);
  StoreFloat(p, rvScale.Y);
  StoreWord(p, rTile.m_nCol);
}

// The matrix is written row by row, with the scale on the diagonal and the position in the last
// column. Its 16 words, then 2 for the offset, 2 for the scale and 1 for the colour, make
// COVER_WORDS.
void tSlidePuzzleModel::WriteCoverWords(const tTileInstData& rPiece, void* pOut) const {
  uint8_t* p = static_cast<uint8_t*>(pOut);
  const float Rows[4][4] = {{m_fTileScale, 0.0f, 0.0f, rPiece.m_vPiecePos.X},
                            {0.0f, m_fTileScale, 0.0f, rPiece.m_vPiecePos.Y},
                            {0.0f, 0.0f, m_fTileScale, rPiece.m_vPiecePos.Z},
                            {0.0f, 0.0f, 0.0f, 1.0f}};
  for (const auto& rRow : Rows)
    for (float f : rRow) StoreFloat(p, f);
  StoreFloat(p, rPiece.m_vUVOffset.X);
  StoreFloat(p, rPiece.m_vUVOffset.Y);
  StoreFloat(p, m_vTileImgScale.X);
  StoreFloat(p, m_vTileImgScale.Y);
  StoreWord(p, rPiece.m_nCol);
}

// Each group of pieces is handled on its own, so a missing model or an unsuitable block skips that
// group and the others are still written.
void tSlidePuzzleModel::UpdateCover() {
  tFinalImgModel& r = m_FinalImgModel;
  auto Write = [this](const std::unique_ptr<tPuzzleModel>& rpPiece, const tTileInstData* pData, uint32_t Count) {
    tQFModel* pModel = rpPiece ? rpPiece->m_Model.GetModel() : nullptr;
    uint8_t* pBlock = InstanceBlock(pModel, Count, COVER_WORDS);
    if (!pBlock) return;
    for (uint32_t i = 0; i < Count; ++i) WriteCoverWords(pData[i], pBlock + i * COVER_WORDS * 4);
    // Comes after the last write, to mark the finished block as changed.
    pModel->SetUpdatedInstanceData();
  };
  for (int32_t k = 0; k < PUZZLE_CORNER_MAX; ++k) Write(r.m_CornerPieces[k], &r.m_CornerData[k], 1);
  Write(r.m_EdgePieces[PUZZLE_SIDE_TOP], r.m_TopEdgeData, r.m_nHorizEdgePieces);
  Write(r.m_EdgePieces[PUZZLE_SIDE_LEFT], r.m_LeftEdgeData, r.m_nVertEdgePieces);
  Write(r.m_EdgePieces[PUZZLE_SIDE_BOTTOM], r.m_BottomEdgeData, r.m_nHorizEdgePieces);
  Write(r.m_EdgePieces[PUZZLE_SIDE_RIGHT], r.m_RightEdgeData, r.m_nVertEdgePieces);
  Write(r.m_CenterPieces, r.m_CenterData, r.m_nCenterPieces);
}

// Starts the same board again with its models and picture kept: the gap is hidden, the other tiles
// are opaque and each stands in its given cell. The screen follows at the next UpdateTiles. A
// different number of tiles, or a board not yet created, changes nothing.
void tSlidePuzzleModel::ResetPuzzle(uint32_t nPuzzleWidth, uint32_t nPuzzleHeight, const uint8_t* anPieceLocations) {
  if (nPuzzleWidth * nPuzzleHeight != m_nNumTiles || m_nNumTiles == 0) return;
  for (uint32_t i = 0; i < m_nNumTiles; ++i) m_TileData[i].m_nCol = i + 1 == m_nNumTiles ? COLOUR_INVISIBLE : COLOUR_OPAQUE;
  PlaceTiles(nPuzzleWidth, nPuzzleHeight, anPieceLocations);
}

void tSlidePuzzleModel::ShowPiece(uint32_t nHiddenPiece, bool bShow) {
  if (nHiddenPiece < m_nNumTiles) m_TileData[nHiddenPiece].m_nCol = bShow ? COLOUR_OPAQUE : COLOUR_INVISIBLE;
}

// Only records the targets, each tile getting the other's present position; StepSwap does the
// moving. Both tiles should be at rest, since a position taken in mid-slide would become the
// other's final place.
void tSlidePuzzleModel::SwapTiles(uint32_t nTile1, uint32_t nTile2) {
  if (nTile1 >= m_nNumTiles || nTile2 >= m_nNumTiles) return;
  tSwapTile& s = m_SwapTileData;
  s.m_bSwappingTiles = true;
  s.m_anSwapTiles[0] = nTile1;
  s.m_anSwapTiles[1] = nTile2;
  s.m_avSwapPos[0] = m_TileData[nTile2].m_vPiecePos;
  s.m_avSwapPos[1] = m_TileData[nTile1].m_vPiecePos;
  s.m_nMovementTime = QFSys_GetTime();
}

void tSlidePuzzleModel::MoveTiles(uint32_t nTile, uint32_t nMissingTile, float fXMov, float fYMov) {
  if (nTile >= m_nNumTiles || nMissingTile >= m_nNumTiles) return;
  tDragTile& d = m_DragTileData;
  // The first call of a drag fixes the two tiles and their starting places. Later calls use those,
  // so fXMov and fYMov are totals since the start, not additions to the last call, and other tile
  // numbers have no effect until FinishMoveTiles.
  if (!d.m_bDraggingTiles) {
    d.m_bDraggingTiles = true;
    d.m_anDragTiles[0] = nTile;
    d.m_anDragTiles[1] = nMissingTile;
    d.m_avDragPos[0] = m_TileData[nTile].m_vPiecePos;
    d.m_avDragPos[1] = m_TileData[nMissingTile].m_vPiecePos;
  }
  // Towards the gap only, at most 30 units.
  if (fXMov != 0.0f)
    fXMov = d.m_avDragPos[0].X < d.m_avDragPos[1].X ? std::clamp(fXMov, 0.0f, DRAG_CLAMP)
                                                     : std::clamp(fXMov, -DRAG_CLAMP, 0.0f);
  if (fYMov != 0.0f)
    fYMov = d.m_avDragPos[0].Y < d.m_avDragPos[1].Y ? std::clamp(fYMov, 0.0f, DRAG_CLAMP)
                                                     : std::clamp(fYMov, -DRAG_CLAMP, 0.0f);
  const pvector vMove(fXMov, fYMov, 0.0f);
  m_TileData[d.m_anDragTiles[0]].m_vPiecePos = d.m_avDragPos[0] + vMove;
  m_TileData[d.m_anDragTiles[1]].m_vPiecePos = d.m_avDragPos[1] + vMove;
}

// Hands the drag over to the swap animation, which takes the tiles on from where they were let go:
// into each other's places, or back to their own. Returns false when no drag is under way, even if
// forced. On true the caller has to bring its own tile order up to date.
bool tSlidePuzzleModel::FinishMoveTiles(bool bForceSwap) {
  tDragTile& d = m_DragTileData;
  if (!d.m_bDraggingTiles) return false;
  const pvector& rNow = m_TileData[d.m_anDragTiles[0]].m_vPiecePos;
  // For a tile 50 units wide, 24 units send it back and 25 complete the move. As a drag is held to
  // 30 units, distance alone can complete it only for tiles up to 60 units across.
  const bool bComplete = bForceSwap || std::fabs(rNow.X - d.m_avDragPos[0].X) >= m_vTileSize.X * 0.5f ||
                         std::fabs(rNow.Y - d.m_avDragPos[0].Y) >= m_vTileSize.Y * 0.5f;
  tSwapTile& s = m_SwapTileData;
  s.m_bSwappingTiles = true;
  s.m_anSwapTiles[0] = d.m_anDragTiles[0];
  s.m_anSwapTiles[1] = d.m_anDragTiles[1];
  s.m_avSwapPos[0] = bComplete ? d.m_avDragPos[1] : d.m_avDragPos[0];
  s.m_avSwapPos[1] = bComplete ? d.m_avDragPos[0] : d.m_avDragPos[1];
  s.m_nMovementTime = QFSys_GetTime();
  // Clears the drag only after its places have been copied, because d refers to the member itself.
  d = tDragTile();
  return bComplete;
}

bool tSlidePuzzleModel::SwappingTiles() { return m_SwapTileData.m_bSwappingTiles; }

// Starts or restarts one fade from its far end, whatever colour the tiles have now; they change
// with the first step, one faderate (in milliseconds) later.
void tSlidePuzzleModel::FadeTile(tPuzzleFade ePuzzleFade, bool bFadeIn, uint16_t faderate) {
  if (ePuzzleFade < 0 || ePuzzleFade >= FADE_MAX) return;
  tFadeFinalImage& f = m_PuzzleFade[ePuzzleFade];
  f.m_bFading = true;
  f.m_bFadeIn = bFadeIn;
  f.m_nFadeTime = QFSys_GetTime();
  f.m_FadeRate = faderate;
  f.m_fTileAlpha = bFadeIn ? 0.0f : 1.0f;
  // The lift of 5 units is taken back by 0.25 a step, about the 20 steps that an alpha change of
  // 0.05 needs, so the piece settles on the board as the fade ends.
  if (ePuzzleFade == FADE_MISSING_TILE && m_nNumTiles != 0) m_TileData[m_nNumTiles - 1].m_vPiecePos.Z += MISSING_TILE_RAISE;
}

// Also true when no fade was ever started.
bool tSlidePuzzleModel::HaveFadesFinished() {
  for (const tFadeFinalImage& f : m_PuzzleFade)
    if (f.m_bFading) return false;
  return true;
}

void tSlidePuzzleModel::SetTileAlpha(uint32_t nTile, float fAlpha) {
  if (nTile < m_nNumTiles) m_TileData[nTile].m_nCol = AlphaColour(fAlpha);
}

// Takes one step at most and restarts the clock from now, so a long frame slows the slide down
// instead of making the tiles jump.
void tSlidePuzzleModel::StepSwap() {
  tSwapTile& s = m_SwapTileData;
  if (!s.m_bSwappingTiles) return;
  const uint32_t Now = QFSys_GetTime();
  if (QFSys_TimeDiff(s.m_nMovementTime, Now) < SWAP_STEP_MS) return;
  s.m_nMovementTime = Now;
  bool bArrived = true;
  for (int32_t i = 0; i < 2; ++i) {
    pvector& rPos = m_TileData[s.m_anSwapTiles[i]].m_vPiecePos;
    // StepTowards stands on the left of && on purpose: the other way round, an axis that has not
    // arrived would keep the remaining ones from moving.
    bArrived = StepTowards(rPos.X, s.m_avSwapPos[i].X, SWAP_STEP) && bArrived;
    bArrived = StepTowards(rPos.Y, s.m_avSwapPos[i].Y, SWAP_STEP) && bArrived;
  }
  if (bArrived) s.m_bSwappingTiles = false;
}

// Returns true only in the call that completes the fade, which UpdateTiles uses to stop for this
// frame.
bool tSlidePuzzleModel::StepFade(int32_t eFade) {
  tFadeFinalImage& f = m_PuzzleFade[eFade];
  const uint32_t Now = QFSys_GetTime();
  // Makes up for lost time, unlike the swap: with a rate of 20 and 70 ms gone, three steps are
  // taken and the remaining 10 ms count towards the next. A rate of 0 runs the whole fade in one
  // update.
  while (f.m_bFading && QFSys_TimeDiff(f.m_nFadeTime, Now) >= f.m_FadeRate) {
    f.m_nFadeTime += f.m_FadeRate;
    f.m_fTileAlpha = std::clamp(f.m_fTileAlpha + (f.m_bFadeIn ? FADE_STEP : -FADE_STEP), 0.0f, 1.0f);
    switch (eFade) {
      case FADE_MISSING_TILE: {
        // The index cannot wrap, as UpdateTiles returns early on a board without tiles.
        tTileInstData& rGap = m_TileData[m_nNumTiles - 1];
        rGap.m_nCol = AlphaColour(f.m_fTileAlpha);
        rGap.m_vPiecePos.Z = std::max(0.0f, rGap.m_vPiecePos.Z - MISSING_TILE_SINK);
        break;
      }
      case FADE_FINAL_IMAGE: SetFinalImageAlpha(f.m_fTileAlpha); break;
      case FADE_ALL_PUZZLE_TILES:
        for (uint32_t t = 0; t < m_nNumTiles; ++t) SetTileAlpha(t, f.m_fTileAlpha);
        break;
      default:
        // The loop stops one short, so the gap's tile keeps its colour.
        for (uint32_t t = 0; t + 1 < m_nNumTiles; ++t) SetTileAlpha(t, f.m_fTileAlpha);
        break;
    }
    // The clamp makes alpha land exactly on 0 or 1, so this comparison is sure to be met in the
    // end.
    if (f.m_fTileAlpha == (f.m_bFadeIn ? 1.0f : 0.0f)) {
      f.m_bFading = false;
      return true;
    }
  }
  return false;
}

// The steps come before the copy, so the instance block shows this frame's state. Changes made by
// ShowPiece, MoveTiles or ResetPuzzle also reach the model here and not earlier.
void tSlidePuzzleModel::UpdateTiles() {
  if (!m_Tiles || m_nNumTiles == 0) return;
  StepSwap();
  for (int32_t e = 0; e < FADE_MAX; ++e)
    if (m_PuzzleFade[e].m_bFading && StepFade(e)) break;  // the later fades wait for the next update
  tQFModel* pModel = m_Tiles->m_Model.GetModel();
  if (uint8_t* pBlock = InstanceBlock(pModel, m_nNumTiles, TILE_WORDS)) {
    for (uint32_t t = 0; t < m_nNumTiles; ++t) WriteTileWords(m_TileData[t], m_vTileImgScale, pBlock + t * TILE_WORDS * 4);
    pModel->SetUpdatedInstanceData();
  }
}

// Moves the origin to the board's top left corner and counts whole tiles. On a 3 × 3 board of
// 40-unit tiles the position (0, 0) becomes (60, 60), 1.5 tiles each way, which is column 1, row 1
// and so cell 4.
int32_t tSlidePuzzleModel::GetPositionNum(float fPosX, float fPosY, uint32_t nPuzzleWidth, uint32_t nPuzzleHeight) {
  // Without a usable tile size there are no cells, and the divisions below would have no
  // meaningful result.
  if (m_vTileSize.X <= 0.0f || m_vTileSize.Y <= 0.0f) return -1;
  const float x = fPosX + float(nPuzzleWidth) * m_vTileSize.X * 0.5f;
  const float y = fPosY + float(nPuzzleHeight) * m_vTileSize.Y * 0.5f;
  // Truncated towards zero: just left of or above the board still reads 0.
  const float Col = std::trunc(x / m_vTileSize.X), Row = std::trunc(y / m_vTileSize.Y);
  if (Col < 0.0f || Row < 0.0f || Col >= float(nPuzzleWidth) || Row >= float(nPuzzleHeight)) return -1;
  return int32_t(Row) * int32_t(nPuzzleWidth) + int32_t(Col);
}

// The node goes first, while the piece holding its pointer still exists. An empty slot is skipped,
// so a board that was only partly made can be released too.
void tSlidePuzzleModel::ReleasePiece(std::unique_ptr<tPuzzleModel>& rpPiece) {
  if (!rpPiece) return;
  tModel::ReleaseNode(rpPiece->m_pModelNode);
  rpPiece->m_pModelNode = nullptr;
  rpPiece.reset();
}

// Swaps the pictures, then releases the pieces; the order matters because the models are reached
// through the pieces.
void tSlidePuzzleModel::ReleasePuzzle(tQFWorldNode_List* pWorldNode) {
  (void)pWorldNode;
  GetJigsawParticle()->ReleaseParticles();
  tQFBitmap* pYellow = tQFBitmap::Find(DEFAULT_PICTURE);
  // A missing default picture counts as an error only when there is a tile model that needs it.
  QFASSERT(pYellow != nullptr || !m_Tiles || !m_Tiles->m_Model.GetModel(), "Failed to find default slider texture");
  // Takes the puzzle's picture out of the materials of the tiles and the cover. The frame is left
  // out, since it was never given that picture.
  if (pYellow) {
    if (m_Tiles) SetTileModelBitmap(m_Tiles->m_Model.GetModel(), pYellow);
    tFinalImgModel& r = m_FinalImgModel;
    for (auto& p : r.m_CornerPieces)
      if (p) SetTileModelBitmap(p->m_Model.GetModel(), pYellow);
    for (auto& p : r.m_EdgePieces)
      if (p) SetTileModelBitmap(p->m_Model.GetModel(), pYellow);
    if (r.m_CenterPieces) SetTileModelBitmap(r.m_CenterPieces->m_Model.GetModel(), pYellow);
    pYellow->Release();
  }
  ReleasePiece(m_Tiles);
  for (auto& p : m_Edge) ReleasePiece(p);
  for (auto& p : m_Corner) ReleasePiece(p);
  for (auto& p : m_FinalImgModel.m_CornerPieces) ReleasePiece(p);
  for (auto& p : m_FinalImgModel.m_EdgePieces) ReleasePiece(p);
  ReleasePiece(m_FinalImgModel.m_CenterPieces);
  m_pWorldNode = nullptr;
  // With a count of 0 the range checks in ShowPiece, SwapTiles, MoveTiles and ResetPuzzle turn
  // every call away until the next CreatePuzzle.
  m_nNumTiles = 0;
}
