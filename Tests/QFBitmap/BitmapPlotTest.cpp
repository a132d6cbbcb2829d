// A bitmap drawing itself in 2D, on the recording back end: plain and
// centred sprites, slices, scaled plots with guidelines (three- and
// nine-slice), the scaled plot with corner colours and texture coordinates,
// and clipped sub-sets.
#include <cmath>
#include <limits>
#include <vector>

#include "BitmapFixture.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "Support/TestCamera.h"
#include "Support/TestSettings.h"

namespace {

class BitmapPlot : public BitmapTest {
 protected:
  void SetUp() override {
    BitmapTest::SetUp();
    TestScreen_Start2D();
    Rec().Clear();
  }
  void TearDown() override {
    tTEV::Shutdown();
    BitmapTest::TearDown();
  }

  // Loads one bitmap and clears what its finalising recorded.
  tWIIBitmap* One(const tBmPackBitmap& b) {
    EXPECT_TRUE(Load({b}));
    Rec().Clear();
    m_Asserts.Clear();
    return Get(b.m_Name);
  }
  const std::vector<HostGXRecordedDraw>& Draws() { return Rec().draws; }
  // The draw's vertices as (x, y) pairs.
  static std::vector<std::pair<float, float>> Positions(const HostGXRecordedDraw& d) {
    std::vector<std::pair<float, float>> p;
    for (const HostGXRecordedVertex& v : d.vertices) p.emplace_back(v.pos[0], v.pos[1]);
    return p;
  }
  static uint32_t Colour(const HostGXRecordedVertex& v) {
    return uint32_t(v.color[0][0]) << 24 | uint32_t(v.color[0][1]) << 16 | uint32_t(v.color[0][2]) << 8 |
           v.color[0][3];
  }
  // The top-left corner of a sprite's quad.
  static std::pair<float, float> TopLeft(const HostGXRecordedDraw& d) { return Positions(d)[0]; }
};

using Points = std::vector<std::pair<float, float>>;

TEST_F(BitmapPlot, PlotPutsTheOriginOnThePointAndPlotAsBGCentres) {
  tBmPackBitmap b = BitmapOf("bg", 128, 64, 0xFFFFFFFF);
  b.m_SpriteWidth = 100;
  b.m_SpriteHeight = 50;
  b.m_Type = tQFBitmap::BITMAP_SPRITE;
  tWIIBitmap* p = One(b);
  p->PlotAsBG(tQFBitmap::PLOTMODULATE, 0xFFFFFFFF);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Positions(Draws()[0]), (Points{{270, 215}, {370, 215}, {270, 265}, {370, 265}}));
  // The sprite's part of the texture only.
  EXPECT_FLOAT_EQ(Draws()[0].vertices[3].tex[0][0], 100.0f / 128.0f);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[3].tex[0][1], 50.0f / 64.0f);
  ASSERT_EQ(Draws()[0].textures.size(), 1u);
  EXPECT_EQ(Draws()[0].textures[0].image, p->GetImageData());

  b = BitmapOf("odd", 16, 16, 0xFFFFFFFF);
  b.m_SpriteWidth = 15;
  b.m_SpriteHeight = 9;
  b.m_OriginX = 5;
  b.m_OriginY = -2;
  p = One(b);
  // Halves truncate; the origin then moves the sprite.
  p->PlotAsBG(tQFBitmap::PLOTMODULATE, 0xFFFFFFFF);
  EXPECT_EQ(TopLeft(Draws().back()), std::make_pair(313.0f - 5.0f, 236.0f + 2.0f));
  p->Plot(10.0f, 20.0f, tQFBitmap::PLOTSOLID, 0x80808080);
  EXPECT_EQ(TopLeft(Draws().back()), std::make_pair(5.0f, 22.0f));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapPlot, SlicedBitmapsPlotEachSliceAtItsOffset) {
  // A 32 × 16 picture in two slices: the right one's origin is minus its
  // offset inside the whole.
  tBmPackBitmap Left = BitmapOf("left", 16, 16, 0xFF0000FF);
  tBmPackBitmap Right = BitmapOf("right", 16, 16, 0x00FF00FF);
  Right.m_OriginX = -16;
  tBmPackBitmap Whole = BitmapOf("whole", 4, 4, 0xFFFFFFFF);
  Whole.m_SpriteWidth = 32;
  Whole.m_SpriteHeight = 16;
  Whole.m_OriginX = 16;
  Whole.m_OriginY = 8;
  Whole.m_Slices = {"left", "right"};
  ASSERT_TRUE(Load({Left, Right, Whole}));
  Rec().Clear();
  Get("whole")->Plot(100.0f, 100.0f, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(TopLeft(Draws()[0]), std::make_pair(84.0f, 92.0f));
  EXPECT_EQ(Draws()[0].textures[0].image, Get("left")->GetImageData());
  EXPECT_EQ(TopLeft(Draws()[1]), std::make_pair(100.0f, 92.0f));
  EXPECT_EQ(Draws()[1].textures[0].image, Get("right")->GetImageData());

  // Scaled twice as large, each slice lands in its scaled box.
  Rec().Clear();
  Get("whole")->PlotScaled(tQF2DBox{{0, 0}, {64, 32}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Positions(Draws()[0]), (Points{{0, 0}, {0, 32}, {32, 32}, {32, 0}}));
  EXPECT_EQ(Positions(Draws()[1]), (Points{{32, 0}, {32, 32}, {64, 32}, {64, 0}}));

  // With a grid the bitmap plots itself, unscaled.
  tBmPackBitmap Grid = Whole;
  Grid.m_Name = "grid";
  Grid.m_bGrid = true;
  Grid.m_Columns = Grid.m_Rows = 1;
  ASSERT_TRUE(Load({Grid}));
  Rec().Clear();
  Get("grid")->Plot(100.0f, 100.0f, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF);
  Get("grid")->PlotScaled(tQF2DBox{{0, 0}, {64, 32}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(TopLeft(Draws()[0]), std::make_pair(84.0f, 92.0f));
  EXPECT_EQ(Positions(Draws()[1])[3], std::make_pair(32.0f, 16.0f));
}

TEST_F(BitmapPlot, TwoGuidelinesMakeThreeSlicesThatKeepTheirBorders) {
  tBmPackBitmap b = BitmapOf("bar", 64, 16, 0xFFFFFFFF);
  b.m_Guidelines = {{8, 0}, {56, 0}};
  tWIIBitmap* p = One(b);
  p->PlotScaled(tQF2DBox{{100, 10}, {300, 26}}, tQFBitmap::PLOTMODULATEALPHA, 0x11223344, 1.0f);
  ASSERT_EQ(Draws().size(), 1u);
  const HostGXRecordedDraw& d = Draws()[0];
  EXPECT_EQ(d.primitive, uint32_t(GX_TRIANGLESTRIP));
  // Columns of 8, 184 and 8 units, pairs top and bottom going right.
  EXPECT_EQ(Positions(d), (Points{{100, 10}, {100, 26}, {108, 10}, {108, 26}, {292, 10}, {292, 26}, {300, 10}, {300, 26}}));
  const float U[4] = {0.0f, 8.0f / 64.0f, 56.0f / 64.0f, 1.0f};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(d.vertices[i].tex[0][0], U[i / 2]) << i;
    EXPECT_FLOAT_EQ(d.vertices[i].tex[0][1], (i & 1) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(Colour(d.vertices[i]), 0x11223344u);
  }

  // Horizontal guidelines split rows; a texel size of 2 doubles the borders.
  b = BitmapOf("column", 16, 32, 0xFFFFFFFF);
  b.m_SpriteHeight = 30;
  b.m_Guidelines = {{4, 1}, {24, 1}};
  p = One(b);
  p->PlotScaled(tQF2DBox{{0, 0}, {16, 100}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 2.0f);
  EXPECT_EQ(Positions(Draws().back()), (Points{{0, 0}, {16, 0}, {0, 8}, {16, 8}, {0, 88}, {16, 88}, {0, 100}, {16, 100}}));
  EXPECT_FLOAT_EQ(Draws().back().vertices[7].tex[0][1], 30.0f / 32.0f);
}

TEST_F(BitmapPlot, FourGuidelinesMakeANineSliceFrameInOneStrip) {
  tBmPackBitmap b = BitmapOf("frame", 32, 32, 0xFFFFFFFF);
  b.m_Guidelines = {{4, 0}, {28, 0}, {6, 1}, {26, 1}};
  tWIIBitmap* p = One(b);
  for (float Width : {40.0f, 200.0f, 400.0f}) {
    Rec().Clear();
    p->PlotScaled(tQF2DBox{{10, 20}, {10 + Width, 120}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
    ASSERT_EQ(Draws().size(), 1u);
    const Points At = Positions(Draws()[0]);
    ASSERT_EQ(At.size(), 24u);
    const float X[4] = {10, 14, 10 + Width - 4, 10 + Width};
    const float Y[4] = {20, 26, 114, 120};
    Points Expected;
    for (int32_t Row = 0; Row < 4; ++Row) Expected.insert(Expected.end(), {{X[0], Y[Row]}, {X[1], Y[Row]}});
    for (int32_t Row = 3; Row >= 0; --Row) Expected.insert(Expected.end(), {{X[1], Y[Row]}, {X[2], Y[Row]}});
    for (int32_t Row = 0; Row < 4; ++Row) Expected.insert(Expected.end(), {{X[2], Y[Row]}, {X[3], Y[Row]}});
    EXPECT_EQ(At, Expected) << Width;
    // Each column starts on the point the one before ended on.
    EXPECT_EQ(At[7], At[8]);
    EXPECT_EQ(At[15], At[16]);
  }
}

TEST_F(BitmapPlot, GuidelinesOfABitmapWithSlicesAreItsOwn) {
  // Slices and guidelines together: the guidelines come from their own
  // array, never from where the slice pointers are kept.
  tBmPackBitmap b = BitmapOf("both", 64, 16, 0xFFFFFFFF);
  b.m_Slices = {"s1", "s2"};
  b.m_Guidelines = {{8, 0}, {56, 0}};
  tWIIBitmap* p = One(b);
  p->PlotScaled(tQF2DBox{{0, 0}, {200, 16}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Positions(Draws()[0])[2], std::make_pair(8.0f, 0.0f));
  EXPECT_EQ(Positions(Draws()[0])[4], std::make_pair(192.0f, 0.0f));
}

TEST_F(BitmapPlot, OtherGuidelineCountsScaleThePlainSpriteAndAnEmptyExtraDrawsNothing) {
  tBmPackBitmap b = BitmapOf("three", 16, 16, 0xFFFFFFFF);
  b.m_Guidelines = {{4, 0}, {8, 0}, {12, 0}};
  tWIIBitmap* p = One(b);
  p->PlotScaled(tQF2DBox{{0, 0}, {50, 60}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].primitive, uint32_t(GX_QUADS));
  EXPECT_EQ(Positions(Draws()[0])[2], std::make_pair(50.0f, 60.0f));

  // A grid flag alone: nothing.
  b = BitmapOf("gridonly", 16, 16, 0xFFFFFFFF);
  b.m_Extra = tQFBitmap::EXTRA_GRID;
  p = One(b);
  p->PlotScaled(tQF2DBox{{0, 0}, {50, 60}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
  EXPECT_TRUE(Draws().empty());

  // No extra information: one strip over the sprite's part of the texture.
  b = BitmapOf("plain", 32, 16, 0xFFFFFFFF);
  b.m_SpriteWidth = 24;
  p = One(b);
  p->PlotScaled(tQF2DBox{{0, 0}, {50, 60}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Positions(Draws()[0]), (Points{{0, 0}, {50, 0}, {0, 60}, {50, 60}}));
  EXPECT_FLOAT_EQ(Draws()[0].vertices[3].tex[0][0], 0.75f);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[3].tex[0][1], 1.0f);
}

tQF2DBoxColUV ColUVBox(float X0, float Y0, float X1, float Y1, float U0, float V0, float U1, float V1,
                       uint32_t TL = 0xFFFFFFFF, uint32_t TR = 0xFFFFFFFF, uint32_t BL = 0xFFFFFFFF,
                       uint32_t BR = 0xFFFFFFFF) {
  tQF2DBoxColUV Box;
  Box.TopLeft = tQF2DCoordColUV{X0, Y0, 0, U0, V0};
  Box.BotRight = tQF2DCoordColUV{X1, Y1, 0, U1, V1};
  Box.m_Colour[0] = TL;
  Box.m_Colour[1] = TR;
  Box.m_Colour[2] = BL;
  Box.m_Colour[3] = BR;
  return Box;
}

TEST_F(BitmapPlot, TheColourBoxBlendsItsCornersAndSplitsAtTheGuidelines) {
  tBmPackBitmap b = BitmapOf("panel", 64, 64, 0xFFFFFFFF);
  b.m_Guidelines = {{16, 0}, {48, 0}};
  tWIIBitmap* p = One(b);
  // The whole texture over 0..128 × 0..64: the columns split at 16 and 112.
  const tQF2DBoxColUV Box = ColUVBox(0, 0, 128, 64, 0, 0, 1, 1, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF);
  p->PlotScaled(&Box, tQFBitmap::PLOTMODULATEALPHA);
  ASSERT_EQ(Draws().size(), 1u);
  const HostGXRecordedDraw& d = Draws()[0];
  EXPECT_EQ(Positions(d), (Points{{0, 0}, {0, 64}, {16, 0}, {16, 64}, {112, 0}, {112, 64}, {128, 0}, {128, 64}}));
  EXPECT_FLOAT_EQ(d.vertices[2].tex[0][0], 0.25f);
  EXPECT_FLOAT_EQ(d.vertices[4].tex[0][0], 0.75f);
  // Corners keep their colours; between them each channel is blended and
  // truncated.
  EXPECT_EQ(Colour(d.vertices[0]), 0xFF000000u);
  EXPECT_EQ(Colour(d.vertices[1]), 0x0000FF00u);
  EXPECT_EQ(Colour(d.vertices[6]), 0x00FF0000u);
  EXPECT_EQ(Colour(d.vertices[7]), 0x000000FFu);
  EXPECT_EQ(Colour(d.vertices[2]), 0xDF1F0000u);  // 16/128 of the way: 255 × 0.875 and 255 × 0.125

  // Guided rows with a box that shows part of the texture: three lines
  // where the box covers the top guideline only.
  b = BitmapOf("rows", 32, 32, 0xFFFFFFFF);
  b.m_Guidelines = {{8, 1}, {24, 1}};
  p = One(b);
  const tQF2DBoxColUV Part = ColUVBox(0, 0, 32, 100, 0, 0, 1, 0.5f);
  p->PlotScaled(&Part, tQFBitmap::PLOTMODULATE);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Positions(Draws()[0]), (Points{{0, 0}, {32, 0}, {0, 8}, {32, 8}, {0, 100}, {32, 100}}));

  // Flipped upside down, both guidelines inside: four lines, bottom first.
  const tQF2DBoxColUV Flipped = ColUVBox(0, 0, 32, 100, 0, 1, 1, 0);
  p->PlotScaled(&Flipped, tQFBitmap::PLOTMODULATE);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Positions(Draws()[1]),
            (Points{{0, 0}, {32, 0}, {0, 8}, {32, 8}, {0, 92}, {32, 92}, {0, 100}, {32, 100}}));
  EXPECT_FLOAT_EQ(Draws()[1].vertices[2].tex[0][1], 0.75f);
}

TEST_F(BitmapPlot, AColourBoxWithoutAreaDrawsNothing) {
  tWIIBitmap* p = One(BitmapOf("flat", 16, 16, 0xFFFFFFFF));
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const tQF2DBoxColUV Boxes[] = {
      ColUVBox(10, 10, 10, 50, 0, 0, 1, 1),   // no width
      ColUVBox(10, 10, 50, 10, 0, 0, 1, 1),   // no height
      ColUVBox(50, 10, 10, 50, 0, 0, 1, 1),   // turned inside out
      ColUVBox(NaN, 10, 50, 50, 0, 0, 1, 1),  // not a number
  };
  for (const tQF2DBoxColUV& Box : Boxes) p->PlotScaled(&Box, tQFBitmap::PLOTMODULATE);
  EXPECT_TRUE(Draws().empty());
}

tQFBitmap::tSubSet SubSet(float L, float T, float R, float B, uint32_t TL, uint32_t BL, uint32_t TR, uint32_t BR) {
  return tQFBitmap::tSubSet{L, T, R, B, TL, BL, TR, BR};
}

TEST_F(BitmapPlot, SubSetsAreClippedToTheSpriteWithTheirColours) {
  tBmPackBitmap b = BitmapOf("sheet", 64, 32, 0xFFFFFFFF);
  b.m_SpriteWidth = 40;
  b.m_SpriteHeight = 20;
  tWIIBitmap* p = One(b);
  const tQF2DBox Box{{100, 100}, {140, 120}};

  // Wholly to the right of the sprite: nothing.
  tQFBitmap::tSubSet s = SubSet(41, 0, 60, 10, 0, 0, 0, 0);
  p->PlotSubSet(&s, &Box, tQFBitmap::PLOTMODULATE);
  EXPECT_TRUE(Draws().empty());

  // Half over the left edge: starts half way across the box, the left
  // colours half way to the right ones.
  s = SubSet(-10, 0, 10, 20, 0xFF000000, 0x00FF0000, 0x000000FF, 0x0000FFFF);
  p->PlotSubSet(&s, &Box, tQFBitmap::PLOTMODULATEALPHA);
  ASSERT_EQ(Draws().size(), 1u);
  const HostGXRecordedDraw& d = Draws()[0];
  EXPECT_EQ(Positions(d), (Points{{120, 100}, {120, 120}, {140, 100}, {140, 120}}));
  EXPECT_EQ(Colour(d.vertices[0]), 0x7F00007Fu);
  EXPECT_EQ(Colour(d.vertices[1]), 0x007F7F7Fu);
  EXPECT_EQ(Colour(d.vertices[2]), 0x000000FFu);
  EXPECT_EQ(Colour(d.vertices[3]), 0x0000FFFFu);
  // Texture coordinates are over the whole texture, not the sprite.
  EXPECT_FLOAT_EQ(d.vertices[0].tex[0][0], 0.0f);
  EXPECT_FLOAT_EQ(d.vertices[2].tex[0][0], 10.0f / 64.0f);
  EXPECT_FLOAT_EQ(d.vertices[1].tex[0][1], 20.0f / 32.0f);

  // Over the bottom-right corner, scaled: the box's scale holds for the
  // part that is left.
  s = SubSet(30, 10, 50, 30, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  const tQF2DBox Big{{0, 0}, {200, 100}};
  p->PlotSubSet(&s, &Big, tQFBitmap::PLOTMODULATE);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Positions(Draws()[1]), (Points{{0, 0}, {0, 50}, {100, 0}, {100, 50}}));

  // The origin moves the sub-set into the sprite.
  tBmPackBitmap o = BitmapOf("offset", 64, 32, 0xFFFFFFFF);
  o.m_SpriteWidth = 40;
  o.m_SpriteHeight = 20;
  o.m_OriginX = 30;
  p = One(o);
  s = SubSet(-10, 0, 0, 20, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  p->PlotSubSet(&s, &Box, tQFBitmap::PLOTMODULATE);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[0].tex[0][0], 20.0f / 64.0f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapPlot, SubSetsOfSlicedBitmapsGoToEachSliceAndStopAtSliceLoops) {
  tBmPackBitmap Left = BitmapOf("left", 16, 16, 0xFF0000FF);
  tBmPackBitmap Right = BitmapOf("right", 16, 16, 0x00FF00FF);
  Right.m_OriginX = -16;
  tBmPackBitmap Whole = BitmapOf("whole", 4, 4, 0xFFFFFFFF);
  Whole.m_SpriteWidth = 32;
  Whole.m_SpriteHeight = 16;
  Whole.m_Slices = {"left", "right"};
  ASSERT_TRUE(Load({Left, Right, Whole}));
  Rec().Clear();
  // The middle of the picture: half of each slice.
  const tQFBitmap::tSubSet s = SubSet(8, 0, 24, 16, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  const tQF2DBox Box{{0, 0}, {160, 160}};
  Get("whole")->PlotSubSet(&s, &Box, tQFBitmap::PLOTMODULATE);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Positions(Draws()[0]), (Points{{0, 0}, {0, 160}, {80, 0}, {80, 160}}));
  EXPECT_EQ(Positions(Draws()[1]), (Points{{80, 0}, {80, 160}, {160, 0}, {160, 160}}));

  // Two bitmaps that name each other: followed a few levels deep, reported
  // once, and the plot ends.
  tBmPackBitmap A = BitmapOf("ping", 4, 4, 0xFFFFFFFF);
  A.m_Slices = {"pong"};
  tBmPackBitmap B = BitmapOf("pong", 4, 4, 0xFFFFFFFF);
  B.m_Slices = {"ping"};
  ASSERT_TRUE(Load({A, B}));
  Rec().Clear();
  m_Asserts.Clear();
  Get("ping")->PlotSubSet(&s, &Box, tQFBitmap::PLOTMODULATE);
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(Asserted("nests its slices deeper than 4", true)) << m_Asserts.Describe();
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
}

TEST_F(BitmapPlot, InvalidBitmapsAreReportedAndStillDrawn) {
  // A slice that never loaded is an empty, invalid bitmap.
  tBmPackBitmap Whole = BitmapOf("whole", 4, 4, 0xFFFFFFFF);
  Whole.m_Slices = {"never"};
  ASSERT_TRUE(Load({Whole}));
  tWIIBitmap* pNever = Get("never");
  ASSERT_NE(pNever, nullptr);
  m_Asserts.Clear();
  pNever->Plot(0, 0, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF);
  EXPECT_TRUE(Asserted("Attempting to plot an invalid bitmap"));
  m_Asserts.Clear();
  const tQFBitmap::tSubSet s = SubSet(0, 0, 1, 1, 0, 0, 0, 0);
  const tQF2DBox Box{{0, 0}, {1, 1}};
  pNever->PlotSubSet(&s, &Box, tQFBitmap::PLOTMODULATE);
  EXPECT_TRUE(Asserted("Attempting to plot an invalid bitmap"));
}

}  // namespace
