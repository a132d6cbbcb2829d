// Where 2D units land: the frame-buffer centring, the origin, the clip zone's
// scissor, the screen rectangle and the safe zone.
#include <cmath>
#include <limits>

#include "QF2DFixture.h"

namespace {

using QF2DPlacement = QF2DFixture;

// Runs the fixture with a 528-line PAL mode. The mode goes through the base constructor because
// the graphics layer and the screen are built from it before any constructor body runs.
class QF2DTallFrame : public QF2DFixture {
 protected:
  QF2DTallFrame() : QF2DFixture(GXPal528IntDf) {}
};

// The 480 units of 2D height are centred in 528 rows, so (528 - 480) / 2 = 24 rows remain above
// and below. Unit 0 lands on row 24, and the full frame buffer spans -24 to 504 in 2D units.
TEST_F(QF2DTallFrame, PointZeroLandsOnRow24AndTheClearedClipZoneCoversTheFrameBuffer) {
  const tQF2DCoordCol Strip[3] = {{0.0f, 0.0f, 0xFFFFFFFF}, {10.0f, 0.0f, 0xFFFFFFFF}, {0.0f, 10.0f, 0xFFFFFFFF}};
  QF2D_PlotStrip(Strip, 3, QF2D_PLOTSOLID);
  const HostGXRecordedDraw& Draw = LastDraw();
  ASSERT_EQ(Draw.vertices.size(), 3u);
  EXPECT_EQ(Draw.vertices[0].pos[0], 0.0f);
  EXPECT_EQ(Draw.vertices[0].pos[1], 24.0f);
  // The projection maps 0..528 onto the frame buffer's rows.
  EXPECT_FLOAT_EQ(Draw.projection[1][1], 2.0f / -528.0f);
  EXPECT_EQ(Draw.projectionType, uint32_t(GX_ORTHOGRAPHIC));

  const tQF2DBox* pZone = QF2D_GetClipZone();
  EXPECT_EQ(pZone->TopLeft.X, 0.0f);
  EXPECT_EQ(pZone->TopLeft.Y, -24.0f);
  EXPECT_EQ(pZone->BotRight.X, 640.0f);
  EXPECT_EQ(pZone->BotRight.Y, 504.0f);
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  EXPECT_EQ(Screen.TopLeft.Y, -24.0f);
  EXPECT_EQ(Screen.BotRight.Y, 504.0f);
  QF2D_SetClipZone(nullptr);
  // The zone's top of -24 turns back into row 0, and the height is 504 + 24 = 528.
  EXPECT_EQ(LastArgs("GXSetScissor"), "0, 0, 640, 528");
}

TEST_F(QF2DPlacement, TheOriginMovesEverythingDrawnButNotTheClipZone) {
  QF2D_SetOrigin(15.0f, -5.0f);
  EXPECT_EQ(QF2D_GetOrigin()->X, 15.0f);
  const tQF2DCoordCol Strip[3] = {{1.0f, 2.0f, 0xFFFFFFFF}, {3.0f, 4.0f, 0xFFFFFFFF}, {5.0f, 6.0f, 0xFFFFFFFF}};
  QF2D_PlotStrip(Strip, 3, QF2D_PLOTSOLID);
  // The origin is added to each vertex: (5, 6) becomes (5 + 15, 6 - 5) = (20, 1). The scissor
  // below stays at the zone's own numbers.
  EXPECT_EQ(LastDraw().vertices[2].pos[0], 20.0f);
  EXPECT_EQ(LastDraw().vertices[2].pos[1], 1.0f);
  tQF2DBox Zone = {{0.0f, 0.0f}, {100.0f, 100.0f}};
  QF2D_SetClipZone(&Zone);
  EXPECT_EQ(LastArgs("GXSetScissor"), "0, 0, 100, 100");
  // The fixture's destructor does not touch the origin, so it is put back here.
  QF2D_SetOrigin(0.0f, 0.0f);
}

// The scissor of a clip zone: truncated, fitted into the frame buffer and
// grown to even positions and sizes.
TEST_F(QF2DPlacement, ClipZonesBecomeFittedScissors) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const float Huge = 1e30f;
  const float Inf = std::numeric_limits<float>::infinity();
  struct tCase {
    const char* m_pName;
    tQF2DBox m_Box;
    const char* m_pScissor;
  };
  // Odd values grow outwards: 5 to 15 starts at 4, and the 11 pixels left up to 15 become 12.
  // Clipping comes off the size as well, so 600 to 700 keeps 640 - 600 = 40. Inverted and empty
  // zones give a zero size, which draws nothing.
  const tCase Cases[] = {
      {"left of the screen", {{-10.0f, 0.0f}, {90.0f, 480.0f}}, "0, 0, 90, 480"},
      {"odd start", {{5.0f, 7.0f}, {15.0f, 17.0f}}, "4, 6, 12, 12"},
      {"fractions truncate", {{10.9f, 20.5f}, {50.2f, 60.9f}}, "10, 20, 40, 40"},
      {"past the right and bottom", {{600.0f, 400.0f}, {700.0f, 500.0f}}, "600, 400, 40, 80"},
      {"above the top, barely", {{0.0f, -100.0f}, {64.0f, -99.0f}}, "0, 0, 64, 2"},
      {"inverted", {{100.0f, 100.0f}, {50.0f, 150.0f}}, "100, 100, 0, 0"},
      {"empty", {{100.0f, 100.0f}, {100.0f, 100.0f}}, "100, 100, 0, 0"},
      {"wholly right of the frame buffer", {{700.0f, 0.0f}, {800.0f, 100.0f}}, "640, 0, 0, 0"},
      {"NaN start counts as 0, and so does its width", {{NaN, 0.0f}, {64.0f, 64.0f}}, "0, 0, 0, 0"},
      {"infinite", {{-Inf, -Inf}, {Inf, Inf}}, "0, 0, 640, 480"},
      {"huge", {{-Huge, -Huge}, {Huge, Huge}}, "0, 0, 640, 480"},
  };
  for (const tCase& c : Cases) {
    QF2D_SetClipZone(&c.m_Box);
    EXPECT_EQ(LastArgs("GXSetScissor"), c.m_pScissor) << c.m_pName;
    // The zone reads back as it was set, not as fitted: 700 stays 700 although the scissor ends at
    // 640. The right edge is the one compared because a NaN, as in one case's left edge, never
    // equals itself.
    EXPECT_EQ(QF2D_GetClipZone()->BotRight.X, c.m_Box.BotRight.X) << c.m_pName;
  }
  QF2D_SetClipZone(nullptr);
  EXPECT_EQ(LastArgs("GXSetScissor"), "0, 0, 640, 480");
  EXPECT_EQ(QF2D_GetClipZone()->BotRight.Y, 480.0f);
}

TEST_F(QF2DPlacement, TheSafeZoneFollowsTheOutputAspect) {
  tQF2DBox Safe;
  QF2D_GetSafeZone(&Safe);
  // The margins are the same on opposite sides: 640 - 49 = 591 and 480 - 46 = 434.
  EXPECT_EQ(Safe.TopLeft.X, 49.0f);
  EXPECT_EQ(Safe.TopLeft.Y, 46.0f);
  EXPECT_EQ(Safe.BotRight.X, 591.0f);
  EXPECT_EQ(Safe.BotRight.Y, 434.0f);

  TestSettings_SetWideScreen(true);
  // The module is initialised again after the setting changes, and the new margins are read after
  // that.
  QF2D_Initialise();
  QF2D_GetSafeZone(&Safe);
  // floor(320 × 0.13) and floor(240 × 0.13).
  EXPECT_EQ(Safe.TopLeft.X, 41.0f);
  EXPECT_EQ(Safe.TopLeft.Y, 31.0f);
  EXPECT_EQ(Safe.BotRight.X, 599.0f);
  EXPECT_EQ(Safe.BotRight.Y, 449.0f);
  // The setting is put back so that it does not reach later tests.
  TestSettings_SetWideScreen(false);
}

TEST_F(QF2DPlacement, AMissingScreenRectangleBoxIsReported) {
  QF2D_GetScreenRect(nullptr);
  if (!ORBIAN_RELEASE_BUILD) {
    // Asserted first, because the lines below read the last report and need one to exist.
    ASSERT_EQ(m_Asserts.Count(), 1);
    EXPECT_EQ(m_Asserts.Last().m_Message, "pBox");
    EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_FATAL);
  }
}

}  // namespace
