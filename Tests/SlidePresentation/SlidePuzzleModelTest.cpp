// The slide puzzle's picture on screen: where tiles, frame and covers stand,
// the pointer lookup, the slide and drag animations, the fades, the instance
// words and the release.
#include "SlidePresentation/SlidePresentationFixture.h"

#include "Render/Render.h"
#include "Slide/SlidePuzzleMenu.h"

class SlidePuzzleModel : public SlidePresentationTest {};

namespace {
// Compares X and Y only; depth is checked separately where a test depends on it.
void ExpectAt(const pvector& rPos, float x, float y) {
  EXPECT_FLOAT_EQ(rPos.X, x);
  EXPECT_FLOAT_EQ(rPos.Y, y);
}
// Reads the piece's local matrix, so the result is relative to the container and stays the same
// wherever the container stands.
pvector FramePos(const tSlidePuzzleModel::tPuzzleModel* pPiece) {
  return pvector(pPiece->m_pModelNode->GetLocator().GetMatrix()->mat.X,
                 pPiece->m_pModelNode->GetLocator().GetMatrix()->mat.Y, 0.0f);
}
}  // namespace

TEST_F(SlidePuzzleModel, TheAssetsInstanceTheirModelsAndMeasureTheTile) {
  tSlidePuzzleAssets* pAssets = tSlidePuzzleAssets::Instance();
  ASSERT_NE(pAssets->GetTileModel(), nullptr);
  EXPECT_EQ(pAssets->GetTileModel()->GetInstanceCapacity(), 100);
  // 32 bytes a tile: three floats of position, two of picture offset, two of scale and a 4-byte
  // colour. The covers need 84 because a 16-float matrix takes the place of the position: 64 + 8 +
  // 8 + 4.
  EXPECT_EQ(pAssets->GetTileModel()->GetInstancedStride(), 32);
  for (int32_t s = 0; s < PUZZLE_SIDE_MAX; ++s) {
    ASSERT_NE(pAssets->GetCoverEdgeModel(s), nullptr);
    EXPECT_EQ(pAssets->GetCoverEdgeModel(s)->GetInstancedStride(), 84);
    EXPECT_EQ(pAssets->GetCoverEdgeModel(s)->GetInstanceCapacity(), 100);
  }
  // The lookups index the tables directly: the top side is "side_left".
  EXPECT_STREQ(pAssets->GetCoverEdgeModel(PUZZLE_SIDE_TOP)->GetName(), "side_left");
  EXPECT_STREQ(pAssets->GetCoverCornerModel(PUZZLE_CORNER_TOPLEFT)->GetName(), "cover_bottom_left");
  EXPECT_EQ(pAssets->GetCoverCenterModel()->GetInstancedStride(), 84);
  pvector vSize;
  // The size comes from the 40 by 40 fixture box; the positions expected in the tests below all
  // follow from it.
  pAssets->GetTileSize(vSize);
  EXPECT_FLOAT_EQ(vSize.X, 40.0f);
  EXPECT_FLOAT_EQ(vSize.Y, 40.0f);
  // The frame pieces are not instanced.
  tQFAssetPool::SetGroup(m_pGroup);
  // Find hands out a reference, which the Release below gives back.
  tQFModel* pFrame = tQFModel::Find("s_01_frame_01");
  ASSERT_NE(pFrame, nullptr);
  EXPECT_EQ(pFrame->GetInstanceCapacity(), 0);
  pFrame->Release();
  // Loading the renderer switched the engine-wide settings.
  EXPECT_TRUE(tQFModel::GetRenderShadows());
  EXPECT_FLOAT_EQ(tQFModel::GetLODScale(), 100.0f);
}

// The board is centred on the origin with Y upwards, so on a 4 by 4 board a cell's centre is x =
// (column - 1.5) * 40, y = (1.5 - row) * 40. Cell 0 is at (-60, 60). The fixture's gap is at cell
// 12, so tiles from 12 on have their home one cell later: tile 14 belongs to cell 15, and tile 15,
// the gap's, to cell 12.
TEST_F(SlidePuzzleModel, TilesFrameAndCoversStandOnTheirCells) {
  tSlidePuzzleModel Model;
  Create(Model, 4, 4);
  // Tiles at home: tile 0 top left, tile 14 (home cell 15) bottom right.
  ExpectAt(Model.GetTile(0).m_vPiecePos, -60.0f, 60.0f);
  ExpectAt(Model.GetTile(14).m_vPiecePos, 60.0f, -60.0f);
  ExpectAt(Model.GetTile(15).m_vPiecePos, -60.0f, -60.0f);
  // The lowest byte of the colour is the opacity, so 00 hides the tile while its colour stays
  // white.
  EXPECT_EQ(Model.GetTile(15).m_nCol, 0xFFFFFF00u) << "the gap's tile is white and invisible";
  EXPECT_EQ(Model.GetTile(0).m_nCol, 0xFFFFFFFFu);
  // The frame: two edges a side, four corners.
  EXPECT_EQ(Model.GetNumEdgePieces(), 8u);
  for (uint32_t n = 0; n < 8; ++n) ASSERT_NE(Model.GetEdge(n), nullptr) << n;
  EXPECT_EQ(Model.GetEdge(8), nullptr);
  // Edges are numbered side by side: 0 and 1 run along the top from left to right, 2 and 3 up the
  // left side from the bottom.
  ExpectAt(FramePos(Model.GetEdge(0)), -20.0f, 60.0f);
  ExpectAt(FramePos(Model.GetEdge(1)), 20.0f, 60.0f);
  ExpectAt(FramePos(Model.GetEdge(2)), -60.0f, -20.0f);
  ExpectAt(FramePos(Model.GetEdge(3)), -60.0f, 20.0f);
  for (uint32_t c = 0; c < 4; ++c) ASSERT_NE(Model.GetCorner(c), nullptr);
  ExpectAt(FramePos(Model.GetCorner(0)), 60.0f, 60.0f);
  ExpectAt(FramePos(Model.GetCorner(2)), -60.0f, -60.0f);
  // The piece's index is appended to the asset name, "s_01_frame_02" and 3, which gives each edge
  // a model name of its own.
  EXPECT_STREQ(Model.GetEdge(3)->m_Model.GetName(), "s_01_frame_023");
  // Covers: 4 corners, 2 a side, 4 in the middle.
  const tSlidePuzzleModel::tFinalImgModel& r = Model.GetFinalImage();
  EXPECT_EQ(r.m_nHorizEdgePieces, 2u);
  EXPECT_EQ(r.m_nVertEdgePieces, 2u);
  EXPECT_EQ(r.m_nCenterPieces, 4u);
  for (const auto& p : r.m_CornerPieces) EXPECT_NE(p, nullptr);
  for (const auto& p : r.m_EdgePieces) EXPECT_NE(p, nullptr);
  EXPECT_NE(r.m_CenterPieces, nullptr);
  ExpectAt(r.m_CornerData[PUZZLE_CORNER_TOPLEFT].m_vPiecePos, -60.0f, 60.0f);
  ExpectAt(r.m_CornerData[PUZZLE_CORNER_BOTTOMRIGHT].m_vPiecePos, 60.0f, -60.0f);
  EXPECT_EQ(r.m_CenterData[0].m_nCol, 0xFFFFFF00u) << "the complete picture starts invisible";
  // Every piece hangs under the container: tiles, 8 + 4 frame, 4 + 4 + 1 covers.
  EXPECT_EQ(Children(m_pContainer), 1 + 12 + 9);
}

// The container is the 3D control's node: the models its pieces draw must
// stand where the container puts them (each model draws with its own first
// stack matrix, which the piece's node keeps as its world matrix).
TEST_F(SlidePuzzleModel, EveryPieceDrawsWhereTheContainerPutsIt) {
  tSlidePuzzleModel Model;
  Create(Model, 4, 4);
  // The container is moved only after the board is built, so the pieces have to follow a later
  // change and not just the place they were made in.
  m_pContainer->GetLocator().SetPosition(300.0f, -200.0f, 50.0f);
  m_pContainer->GetLocator().SetScale(2.0f, 2.0f, 2.0f);
  m_pContainer->SetDirty();
  auto Drawn = [](const tSlidePuzzleModel::tPuzzleModel* pPiece) {
    pPiece->m_pModelNode->GetWorldMatrix();  // as the world pass does before drawing its object
    return pPiece->m_Model.GetModel()->GetMatrixStack()[0];
  };
  // The tiles share one instanced model, so its matrix is the container's alone; the offset of
  // each cell travels in the instance data.
  const msmatrix Tiles = Drawn(Model.GetTiles());
  EXPECT_FLOAT_EQ(Tiles.mat.X, 300.0f);
  EXPECT_FLOAT_EQ(Tiles.mat.Y, -200.0f);
  EXPECT_FLOAT_EQ(Tiles.mat.Z, 50.0f);
  EXPECT_FLOAT_EQ(Tiles.mat.m00, 2.0f) << "the tiles take the container's scale";
  const msmatrix Cover = Drawn(Model.GetFinalImage().m_CenterPieces.get());
  EXPECT_FLOAT_EQ(Cover.mat.X, 300.0f);
  // The frame pieces: each its own model, on its cell and turned.
  const msmatrix Corner0 = Drawn(Model.GetCorner(0));
  // A local place is scaled first and then moved: 300 + 2 * 60 = 420 across and -200 + 2 * 60 =
  // -80 up.
  EXPECT_FLOAT_EQ(Corner0.mat.X, 300.0f + 2.0f * 60.0f);
  EXPECT_FLOAT_EQ(Corner0.mat.Y, -200.0f + 2.0f * 60.0f);
  const msmatrix Corner2 = Drawn(Model.GetCorner(2));
  EXPECT_FLOAT_EQ(Corner2.mat.X, 300.0f - 2.0f * 60.0f);
  EXPECT_FLOAT_EQ(Corner2.mat.Y, -200.0f - 2.0f * 60.0f);
  // Half a turn makes the first matrix term -1, and the container's scale doubles it; the
  // tolerance allows for rounding in the turn.
  EXPECT_NEAR(Corner2.mat.m00, -2.0f, 1e-4f) << "corner 2 is half a turn round";
  const msmatrix Edge3 = Drawn(Model.GetEdge(3));
  EXPECT_FLOAT_EQ(Edge3.mat.X, 300.0f - 2.0f * 60.0f);
  EXPECT_FLOAT_EQ(Edge3.mat.Y, -200.0f + 2.0f * 20.0f);
  EXPECT_NE(Model.GetEdge(3)->m_Model.GetModel(), Model.GetEdge(2)->m_Model.GetModel())
      << "two frame pieces never share one model's matrix";
}

TEST_F(SlidePuzzleModel, AThreeByThreeBoardHasOneCentreCoverOverTheMiddleCell) {
  tSlidePuzzleModel Model;
  Create(Model, 3, 3);
  // Corners are not counted as edges, so a side of 3 leaves one edge piece and the four sides give
  // 4; a side of 4 leaves two and gives 8.
  EXPECT_EQ(Model.GetNumEdgePieces(), 4u);
  const tSlidePuzzleModel::tFinalImgModel& r = Model.GetFinalImage();
  EXPECT_EQ(r.m_nHorizEdgePieces + r.m_nVertEdgePieces, 2u);
  EXPECT_EQ(r.m_nCenterPieces, 1u);
  // No picture: offset 0, scale 1, so the middle cell's offset is a third.
  EXPECT_FLOAT_EQ(r.m_CenterData[0].m_vUVOffset.X, 1.0f / 3.0f);
  // An offset is the cell's column over the width and its row over the height. The middle cell is
  // column 1, row 1; the top cover is row 0 and the left cover column 0, hence their zeros below.
  EXPECT_FLOAT_EQ(r.m_CenterData[0].m_vUVOffset.Y, 1.0f / 3.0f);
  ExpectAt(r.m_CenterData[0].m_vPiecePos, 0.0f, 0.0f);
  // The side covers show the middle cells of the border.
  EXPECT_FLOAT_EQ(r.m_TopEdgeData[0].m_vUVOffset.X, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(r.m_TopEdgeData[0].m_vUVOffset.Y, 0.0f);
  EXPECT_FLOAT_EQ(r.m_LeftEdgeData[0].m_vUVOffset.X, 0.0f);
  EXPECT_FLOAT_EQ(r.m_LeftEdgeData[0].m_vUVOffset.Y, 1.0f / 3.0f);
}

// Here Y grows downwards, unlike the piece positions. The column is (x + 80) / 40 cut towards
// zero, and the row likewise: (0, 0) gives 2 and 2, cell 2 * 4 + 2 = 10. At -119 the quotient is
// -0.975, which still cuts to 0, so the left and top borders reach almost one tile further out;
// -120 gives -1 and is outside, as is 80, which gives 4.
TEST_F(SlidePuzzleModel, ThePointerFindsCellsByTruncation) {
  tSlidePuzzleModel Model;
  Create(Model, 4, 4);
  const struct {
    float x, y;
    int32_t Cell;
  } Cases[] = {{-80, -80, 0}, {-119, -119, 0}, {-120, -80, -1}, {79, 79, 15}, {80, 0, -1}, {0, 0, 10}, {-41, 1, 8}};
  for (const auto& c : Cases) EXPECT_EQ(Model.GetPositionNum(c.x, c.y, 4, 4), c.Cell) << c.x << "," << c.y;
}

TEST_F(SlidePuzzleModel, ASwapMovesSixUnitsAStepAndLandsExactly) {
  tSlidePuzzleModel Model;
  Create(Model, 4, 4);
  // Tile 12 (cell 13) slides left into the gap (cell 12).
  Model.SwapTiles(12, 15);
  int32_t Steps = 0;
  // The limit of 20 makes a slide that never ends fail the count below instead of hanging the
  // test.
  while (Model.SwappingTiles() && Steps < 20) {
    m_Clock.AdvanceMilliseconds(9);
    Model.UpdateTiles();
    EXPECT_TRUE(Model.SwappingTiles()) << "no step before 10 ms";
    m_Clock.AdvanceMilliseconds(1);
    Model.UpdateTiles();
    ++Steps;
  }
  // The way is 40 units: six steps cover 36, and the seventh would pass the target at 42, so it is
  // cut short to land on the cell.
  EXPECT_EQ(Steps, 7);
  ExpectAt(Model.GetTile(12).m_vPiecePos, -60.0f, -60.0f);
  // The gap's tile has gone the opposite way, into cell 13, so the two tiles have truly changed
  // places.
  ExpectAt(Model.GetTile(15).m_vPiecePos, -20.0f, -60.0f);
}

TEST_F(SlidePuzzleModel, ADragCompletesFromHalfATileOrWhenForced) {
  // The tile is 40 wide, so -19 falls just short of half and springs back, while -20 is exactly
  // half and completes. A drag of -2 completes only because it is forced, and -45 is held at -30,
  // which is still past half.
  const struct {
    float Drag;
    bool bForce, bComplete;
  } Cases[] = {{-19.0f, false, false}, {-20.0f, false, true}, {-2.0f, true, true}, {-45.0f, false, true}};
  for (const auto& c : Cases) {
    // A new model for each case, so that no drag or position carries over from the one before.
    tSlidePuzzleModel Model;
    Create(Model, 4, 4);
    // Tile 12 (cell 13, x -20) towards the gap at x -60: only leftwards, 30 at most.
    Model.MoveTiles(12, 15, 25.0f, 0.0f);
    EXPECT_FLOAT_EQ(Model.GetTile(12).m_vPiecePos.X, -20.0f) << "never away from the gap";
    Model.MoveTiles(12, 15, c.Drag, 0.0f);
    EXPECT_FLOAT_EQ(Model.GetTile(12).m_vPiecePos.X, -20.0f + std::max(c.Drag, -30.0f));
    EXPECT_EQ(Model.FinishMoveTiles(c.bForce), c.bComplete) << c.Drag;
    for (int32_t i = 0; i < 20 && Model.SwappingTiles(); ++i) {
      m_Clock.AdvanceMilliseconds(10);
      Model.UpdateTiles();
    }
    EXPECT_FALSE(Model.SwappingTiles());
    EXPECT_FLOAT_EQ(Model.GetTile(12).m_vPiecePos.X, c.bComplete ? -60.0f : -20.0f) << c.Drag;
    // The first finish used the drag up, so even a forced second one returns false and moves
    // nothing.
    EXPECT_FALSE(Model.FinishMoveTiles(true)) << "no drag left to finish";
  }
}

// The rate is the number of milliseconds in a step, and a step is 0.05 of the opacity: a rate of
// 10 needs 20 steps, or 200 ms. After 199 ms only 19 steps are due, hence 0.95. One update catches
// up on all the steps that have fallen due, however long the clock jumped.
TEST_F(SlidePuzzleModel, FadesStepAtTheirRateAndTheMissingTileSinks) {
  tSlidePuzzleModel Model;
  Create(Model, 3, 3);
  Model.FadeTile(tSlidePuzzleModel::FADE_MISSING_TILE, true, 10);
  // The missing tile starts 5 units out and reaches depth 0 when its fade ends.
  EXPECT_FLOAT_EQ(Model.GetTile(8).m_vPiecePos.Z, 5.0f);
  m_Clock.AdvanceMilliseconds(199);
  Model.UpdateTiles();
  EXPECT_FALSE(Model.HaveFadesFinished());
  EXPECT_NEAR(Model.GetFadeAlpha(tSlidePuzzleModel::FADE_MISSING_TILE), 0.95f, 1e-5f);
  m_Clock.AdvanceMilliseconds(1);
  Model.UpdateTiles();
  EXPECT_TRUE(Model.HaveFadesFinished());
  EXPECT_EQ(Model.GetTile(8).m_nCol, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(Model.GetTile(8).m_vPiecePos.Z, 0.0f);

  // The complete picture in, the visible tiles out; the gap's tile stays.
  Model.FadeTile(tSlidePuzzleModel::FADE_FINAL_IMAGE, true, 10);
  Model.FadeTile(tSlidePuzzleModel::FADE_VISIBLE_PUZZLE_TILES, false, 10);
  m_Clock.AdvanceMilliseconds(200);
  Model.UpdateTiles();
  EXPECT_FALSE(Model.HaveFadesFinished()) << "a fade that ends holds the later ones to the next update";
  // The clock has not moved since the last update; this call only lets the held fade catch up on
  // its 200 ms. A caller waiting for several fades must go on updating until HaveFadesFinished
  // says so.
  Model.UpdateTiles();
  EXPECT_TRUE(Model.HaveFadesFinished());
  EXPECT_EQ(Model.GetFinalImage().m_CenterData[0].m_nCol, 0xFFFFFFFFu);
  EXPECT_EQ(Model.GetTile(0).m_nCol, 0xFFFFFF00u);
  EXPECT_EQ(Model.GetTile(8).m_nCol, 0xFFFFFFFFu);
}

TEST_F(SlidePuzzleModel, InstanceWordsArePositionOffsetScaleColour) {
  tSlidePuzzleModel Model;
  Create(Model, 3, 3);
  Model.UpdateTiles();
  tQFModel* pTiles = tSlidePuzzleAssets::Instance()->GetTileModel();
  // Nine are drawn, one for each cell, although the model has room for 100.
  EXPECT_EQ(pTiles->GetMaxInstances(), 9);
  const uint8_t* p = static_cast<const uint8_t*>(pTiles->GetInstancedData());
  ASSERT_NE(p, nullptr);
  // Tile 1: cell 1, home 1: (0, 40, 0), offset (1/3, 0), scale (1/3, 1/3), opaque.
  const uint8_t* t1 = p + 32;
  // Floats 0 to 2 are the position, 3 and 4 the picture offset, 5 and 6 the scale. Tile 1 is in
  // column 1, row 0 of three, so x = (1 - 1) * 40 = 0 and y = (1 - 0) * 40 = 40.
  EXPECT_FLOAT_EQ(Word(t1, 0), 0.0f);
  EXPECT_FLOAT_EQ(Word(t1, 1), 40.0f);
  EXPECT_FLOAT_EQ(Word(t1, 2), 0.0f);
  EXPECT_FLOAT_EQ(Word(t1, 3), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(Word(t1, 4), 0.0f);
  EXPECT_FLOAT_EQ(Word(t1, 5), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(Word(t1, 6), 1.0f / 3.0f);
  uint32_t Colour;
  // The colour is a whole word after the seven floats, at byte 28, so it is copied as an integer
  // and not read through Word.
  std::memcpy(&Colour, t1 + 28, 4);
  EXPECT_EQ(Colour, 0xFFFFFFFFu);
  // The gap's tile is the ninth record: it starts at byte 256 and its colour is at 284.
  std::memcpy(&Colour, p + 8 * 32 + 28, 4);
  EXPECT_EQ(Colour, 0xFFFFFF00u) << "the gap's tile";
  // A cover piece: the scaled identity with its position in the fourth column.
  const uint8_t* c = static_cast<const uint8_t*>(tSlidePuzzleAssets::Instance()->GetCoverCenterModel()->GetInstancedData());
  ASSERT_NE(c, nullptr);
  // The only centre cover of this board stands at the origin, so its fourth column is zero and the
  // matrix is the plain identity.
  const float Matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Word(c, i), Matrix[i]) << i;
  // After the matrix, float 16 is the offset across and float 18 the scale across; both are a
  // third here.
  EXPECT_FLOAT_EQ(Word(c, 16), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(Word(c, 18), 1.0f / 3.0f);
}

TEST_F(SlidePuzzleModel, ReleasePutsTheYellowPictureBackAndEmptiesTheContainer) {
  tSlidePuzzleModel Model;
  Create(Model, 4, 4, m_pPicture);
  tQFModel* pTiles = tSlidePuzzleAssets::Instance()->GetTileModel();
  // The picture is set in the material of the shared tile model, not in the board, so it would
  // stay there after the board is gone; this is why the release has to put the yellow one back.
  EXPECT_EQ(pTiles->GetMaterial(0, 0)->GetEffect(0)->GetBitmap(0), m_pPicture);
  ASSERT_GT(Children(m_pContainer), 0);
  Model.ReleasePuzzle(m_pContainer);
  EXPECT_EQ(Children(m_pContainer), 0);
  EXPECT_EQ(Model.GetNumTiles(), 0u);
  EXPECT_EQ(Model.GetWorldNode(), nullptr);
  EXPECT_EQ(pTiles->GetMaterial(0, 0)->GetEffect(0)->GetBitmap(0), m_pYellow);
  EXPECT_EQ(tSlidePuzzleAssets::Instance()->GetCoverCenterModel()->GetMaterial(0, 0)->GetEffect(0)->GetBitmap(0), m_pYellow);
}

TEST_F(SlidePuzzleModel, ABoardPastTheLimitsIsRefused) {
  AssertRecorder Asserts;
  tSlidePuzzleModel Model;
  // All 100 cells are supplied, so the size alone is the reason for the refusal.
  std::vector<uint8_t> Cells(100, 0);
  Model.CreatePuzzle(m_pContainer, 10, 10, Cells.data(), 0);
  // The refusal comes before anything is built: no tiles are counted and nothing hangs under the
  // container.
  EXPECT_EQ(Model.GetNumTiles(), 0u);
  EXPECT_EQ(Children(m_pContainer), 0);
  if (kAssertsOn) {
    EXPECT_TRUE(Asserts.Contains("Puzzle size too large"));
  }
}
