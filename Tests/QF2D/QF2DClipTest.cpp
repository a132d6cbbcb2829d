// Software clipping of strips of axis-aligned quads: positions clamp to the
// box, texture coordinates follow the cut.
#include <cmath>
#include <random>
#include <vector>

#include "QF2DFixture.h"

namespace {

class QF2DSoftClip : public QF2DFixture {
 protected:
  void SetSoftClip(float Left, float Top, float Right, float Bottom) {
    const tQF2DBox Box = {{Left, Top}, {Right, Bottom}};
    QF2D_SetSoftwareClipZone(&Box);
  }
  tWIIBitmap* Bitmap() {
    if (!m_pBitmap) {
      m_pBitmap = FakeGraphics_NewBitmap("clipped", nullptr);
      FakeGraphics_SetBitmapSize(m_pBitmap, 32, 32, 32, 32, tQFBitmap::BITMAP_NORMAL);
    }
    return m_pBitmap;
  }
  // A quad strip of (x, y, u, v) points.
  std::vector<tQF2DCoordColUV> Quad(float Left, float Top, float Right, float Bottom) {
    return {{Left, Top, 0xFFFFFFFF, 0.0f, 0.0f},
            {Right, Top, 0xFFFFFFFF, 1.0f, 0.0f},
            {Left, Bottom, 0xFFFFFFFF, 0.0f, 1.0f},
            {Right, Bottom, 0xFFFFFFFF, 1.0f, 1.0f}};
  }
  void ExpectPoint(const HostGXRecordedVertex& v, float X, float Y, float U, float V) {
    EXPECT_FLOAT_EQ(v.pos[0], X);
    EXPECT_FLOAT_EQ(v.pos[1], Y);
    EXPECT_FLOAT_EQ(v.tex[0][0], U);
    EXPECT_FLOAT_EQ(v.tex[0][1], V);
  }

  tWIIBitmap* m_pBitmap = nullptr;
};

TEST_F(QF2DSoftClip, TheSoftwareClipZoneIsSetAndSwitchedOff) {
  EXPECT_EQ(QF2D_GetSoftwareClipZone(), nullptr);
  SetSoftClip(1, 2, 3, 4);
  ASSERT_NE(QF2D_GetSoftwareClipZone(), nullptr);
  EXPECT_EQ(QF2D_GetSoftwareClipZone()->BotRight.Y, 4.0f);
  QF2D_SetSoftwareClipZone(nullptr);
  EXPECT_EQ(QF2D_GetSoftwareClipZone(), nullptr);
}

TEST_F(QF2DSoftClip, AStripWhoseEndsLieInsideIsDrawnUnclipped) {
  SetSoftClip(0, 0, 100, 100);
  const tQF2DCoordCol Strip[4] = {{10, 10, 0}, {200, 10, 0}, {10, 50, 0}, {100, 100, 0}};
  QF2D_PlotStrip(Strip, 4, QF2D_PLOTMODULATE);
  EXPECT_EQ(LastDraw().vertices[1].pos[0], 200.0f);
  // With an end outside, every point is clamped.
  const tQF2DCoordCol Out[4] = {{10, 10, 0}, {200, 10, 0}, {10, 50, 0}, {200, 150, 0}};
  QF2D_PlotStrip(Out, 4, QF2D_PLOTMODULATE);
  EXPECT_EQ(LastDraw().vertices[1].pos[0], 100.0f);
  EXPECT_EQ(LastDraw().vertices[3].pos[1], 100.0f);
  // Colours are kept (with the plot type's OR colour).
  EXPECT_EQ(Colour(LastDraw().vertices[3]), 0x000000FFu);
}

TEST_F(QF2DSoftClip, AQuadHalfOutsideTheLeftEdgeStartsAtTheEdgeWithItsUMoved) {
  SetSoftClip(50, 0, 640, 480);
  const std::vector<tQF2DCoordColUV> q = Quad(0, 0, 100, 100);
  QF2D_PlotTexturedStrip(Bitmap(), q.data(), 4, QF2D_PLOTMODULATE);
  const HostGXRecordedDraw& Draw = LastDraw();
  ASSERT_EQ(Draw.vertices.size(), 4u);
  ExpectPoint(Draw.vertices[0], 50, 0, 0.5f, 0);
  ExpectPoint(Draw.vertices[1], 100, 0, 1, 0);
  ExpectPoint(Draw.vertices[2], 50, 100, 0.5f, 1);
  ExpectPoint(Draw.vertices[3], 100, 100, 1, 1);
}

// The points cut by the right or bottom edge move against their own quad's
// deltas: they use the previous deltas, which for the first quad are its own.
TEST_F(QF2DSoftClip, AQuadCutByTheRightAndBottomEdgesEndsThereWithItsTextureMoved) {
  SetSoftClip(0, 0, 75, 80);
  const std::vector<tQF2DCoordColUV> q = Quad(0, 0, 100, 100);
  QF2D_PlotTexturedStrip(Bitmap(), q.data(), 4, QF2D_PLOTMODULATE);
  const HostGXRecordedDraw& Draw = LastDraw();
  ExpectPoint(Draw.vertices[0], 0, 0, 0, 0);
  ExpectPoint(Draw.vertices[1], 75, 0, 0.75f, 0);
  ExpectPoint(Draw.vertices[2], 0, 80, 0, 0.8f);
  ExpectPoint(Draw.vertices[3], 75, 80, 0.75f, 0.8f);
}

TEST_F(QF2DSoftClip, RotatedSpritesKeepTheirTextureUnderTheCut) {
  // A quarter turn: the texture's top runs down the right-hand side.
  SetSoftClip(0, 0, 640, 60);
  const tQF2DBox Box = {{0, 0}, {100, 100}};
  QF2D_SpriteScale(Bitmap(), &Box, QF2D_PLOTMODULATE, 0xFFFFFFFF, 1);
  const HostGXRecordedDraw& Draw = LastDraw();
  // Points: (0,0) at top-right, (1,0) bottom-right, (0,1) top-left, (1,1) bottom-left.
  ExpectPoint(Draw.vertices[0], 100, 0, 0, 0);
  ExpectPoint(Draw.vertices[1], 100, 60, 0.6f, 0);
  ExpectPoint(Draw.vertices[2], 0, 0, 0, 1);
  ExpectPoint(Draw.vertices[3], 0, 60, 0.6f, 1);
}

TEST_F(QF2DSoftClip, AZeroWidthQuadKeepsItsTextureCoordinates) {
  SetSoftClip(10, 10, 50, 50);
  const std::vector<tQF2DCoordColUV> q = Quad(0, 0, 0, 100);
  QF2D_PlotTexturedStrip(Bitmap(), q.data(), 4, QF2D_PLOTMODULATE);
  for (const HostGXRecordedVertex& v : LastDraw().vertices) {
    EXPECT_FALSE(std::isnan(v.tex[0][0]));
    EXPECT_FALSE(std::isnan(v.tex[0][1]));
    EXPECT_EQ(v.pos[0], 10.0f);
  }
  // Both of the quad's deltas are 0 (its neighbours along x and y are the
  // points above and beside it): the coordinates stay as they are.
  ExpectPoint(LastDraw().vertices[0], 10, 10, 0, 0);
  ExpectPoint(LastDraw().vertices[3], 10, 50, 1, 1);
  // A zero-height quad of width keeps moving u along x.
  SetSoftClip(10, 10, 50, 50);
  const std::vector<tQF2DCoordColUV> Flat = Quad(0, 20, 100, 20);
  QF2D_PlotTexturedStrip(Bitmap(), Flat.data(), 4, QF2D_PLOTMODULATE);
  ExpectPoint(LastDraw().vertices[0], 10, 20, 0.1f, 0);
  ExpectPoint(LastDraw().vertices[3], 50, 20, 0.5f, 1);
}

// Each even point starts the deltas of its quad; a point moved the way its
// quad runs takes that quad's gradient, one moved against it the previous
// quad's.
TEST_F(QF2DSoftClip, EachQuadOfAStripMovesItsTextureByTheDeltasInForce) {
  // Two quads side by side, the second with a texture twice as dense.
  const tQF2DCoordColUV Strip[6] = {{0, 0, 0, 0, 0},     {0, 100, 0, 0, 1},   {100, 0, 0, 1, 0},
                                    {100, 100, 0, 1, 1}, {200, 0, 0, 3, 0},   {200, 100, 0, 3, 1}};
  SetSoftClip(150, 0, 640, 480);
  QF2D_PlotTexturedStrip(Bitmap(), Strip, 6, QF2D_PLOTMODULATE);
  ASSERT_EQ(LastDraw().vertices.size(), 6u);
  ExpectPoint(LastDraw().vertices[2], 150, 0, 2, 0);
  ExpectPoint(LastDraw().vertices[3], 150, 100, 2, 1);
  ExpectPoint(LastDraw().vertices[4], 200, 0, 3, 0);

  SetSoftClip(0, 0, 150, 480);
  QF2D_PlotTexturedStrip(Bitmap(), Strip, 6, QF2D_PLOTMODULATE);
  ExpectPoint(LastDraw().vertices[2], 100, 0, 1, 0);
  ExpectPoint(LastDraw().vertices[4], 150, 0, 2.5f, 0);
  ExpectPoint(LastDraw().vertices[5], 150, 100, 2.5f, 1);
}

TEST_F(QF2DSoftClip, AStripOf256PointsOrMoreIsReportedAndNotDrawn) {
  SetSoftClip(0, 0, 10, 10);
  std::vector<tQF2DCoordColUV> Long(300, tQF2DCoordColUV{20, 20, 0, 0, 0});
  QF2D_PlotTexturedStrip(Bitmap(), Long.data(), 256, QF2D_PLOTMODULATE);
  EXPECT_TRUE(Rec().draws.empty());
  if (!ORBIAN_RELEASE_BUILD) {
    ASSERT_EQ(m_Asserts.Count(), 1);
    EXPECT_EQ(m_Asserts.Last().m_Message, "Num < 256");
    EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_CONDITION);
  }
  QF2D_PlotTexturedStrip(Bitmap(), Long.data(), 255, QF2D_PLOTMODULATE);
  ASSERT_EQ(Rec().draws.size(), 1u);
  EXPECT_EQ(LastDraw().vertices.size(), 255u);
  EXPECT_EQ(LastDraw().vertices[254].pos[0], 10.0f);
  // Inside the box a long strip is drawn as it is.
  for (tQF2DCoordColUV& p : Long) p.X = p.Y = 5;
  QF2D_PlotTexturedStrip(Bitmap(), Long.data(), 300, QF2D_PLOTMODULATE);
  EXPECT_EQ(LastDraw().vertices.size(), 300u);
}

// Random strips of 1 to 300 points and random boxes: every drawn point lies
// in the box, texture coordinates stay finite for finite input, and nothing
// is read or written outside the strip or the copy (AddressSanitizer).
TEST_F(QF2DSoftClip, RandomStripsAndBoxesClipSafely) {
  std::mt19937 Random(2024);
  std::uniform_real_distribution<float> Coord(-200.0f, 800.0f);
  std::uniform_int_distribution<int32_t> Length(1, 300);
  for (int32_t Round = 0; Round < 300; ++Round) {
    float x0 = Coord(Random), x1 = Coord(Random), y0 = Coord(Random), y1 = Coord(Random);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    SetSoftClip(x0, y0, x1, y1);
    const int32_t Count = Length(Random);
    // Axis-aligned quads with the odd repeated coordinate, zero widths included.
    std::vector<tQF2DCoordColUV> Strip(static_cast<size_t>(Count));
    for (int32_t i = 0; i < Count; ++i) {
      const bool bRepeat = i > 0 && (Random() % 4 == 0);
      Strip[i].X = bRepeat ? Strip[i - 1].X : std::floor(Coord(Random));
      Strip[i].Y = (i & 1) ? Strip[i - 1].Y + std::floor(Coord(Random) / 10.0f) : std::floor(Coord(Random));
      Strip[i].Colour = 0x80808080u;
      Strip[i].U = static_cast<float>(i);
      Strip[i].V = static_cast<float>(i & 1);
    }
    Rec().Clear();
    m_Asserts.Clear();
    QF2D_PlotTexturedStrip(Bitmap(), Strip.data(), Count, QF2D_PLOTMODULATE);
    // Refused past the copy; fewer than three points make no triangle.
    if (Rec().draws.empty()) {
      EXPECT_TRUE(Count >= 256 || Count < 3) << Round << " " << Count;
      continue;
    }
    const HostGXRecordedDraw& Draw = LastDraw();
    ASSERT_EQ(Draw.vertices.size(), static_cast<size_t>(Count)) << Round;
    const bool bClipped = !(Strip[0].X >= x0 && Strip[0].X <= x1 && Strip[0].Y >= y0 && Strip[0].Y <= y1 &&
                            Strip.back().X >= x0 && Strip.back().X <= x1 && Strip.back().Y >= y0 &&
                            Strip.back().Y <= y1);
    for (const HostGXRecordedVertex& v : Draw.vertices) {
      EXPECT_TRUE(std::isfinite(v.tex[0][0]) && std::isfinite(v.tex[0][1])) << Round;
      if (bClipped) {
        EXPECT_TRUE(v.pos[0] >= x0 && v.pos[0] <= x1 && v.pos[1] >= y0 && v.pos[1] <= y1) << Round;
      }
    }
  }
}

}  // namespace
