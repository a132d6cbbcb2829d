// The front end on the recording back end: immediate-mode vertices, the
// documented defaults, bad enumerations, and the thread rule with its one
// exception (texture matrices from the loading thread).
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Support/GXTestSupport.h"

namespace {

// The tests issue GX calls and then read back what the recording back end kept: decoded vertices,
// a text dump of the state, loaded matrices and a log of calls. State is examined through a draw,
// so tests of defaults, replaced values or matrices call DrawTriangle first and look at its
// record. The helper sets its own vertex descriptor and format, which frees it from whatever
// layout was there before. ReportCapture collects the messages for misuse, which the tests search
// by text.
void DrawTriangle() {
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
  GXPosition3f32(0, 0, 0);
  GXPosition3f32(1, 0, 0);
  GXPosition3f32(0, 1, 0);
  GXEnd();
}

// Two draws, one with float attributes and one with fixed-point positions, are compared with
// values worked out from the calls.
TEST(GXStateRecording, ImmediateModeVerticesAreDecoded) {
  ScopedGX gx;
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  for (int i = 0; i < 4; ++i) {
    GXPosition3f32(float(i), float(2 * i), -1.0f);
    // Only the lowest byte changes: vertex 3 sends 0x11223347, so its red is 0x11 and its alpha
    // 0x47.
    GXColor1u32(0x11223344u + i);
    GXTexCoord2f32(0.5f * i, 1.0f);
  }
  GXEnd();
  // Fixed-point positions divide by 2^frac.
  GXSetVtxDesc(GX_VA_CLR0, GX_NONE);
  GXSetVtxDesc(GX_VA_TEX0, GX_NONE);
  // Four fraction bits divide by 16: 32 becomes 2.0 and -8 becomes -0.5. An XY position has no z,
  // which reads back as 0.
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XY, GX_S16, 4);
  GXBegin(GX_POINTS, GX_VTXFMT1, 1);
  GXPosition2s16(32, -8);
  GXEnd();

  HostGXRecording& rec = gx.Recording();
  ASSERT_EQ(rec.draws.size(), 2u);
  const auto& quad = rec.draws[0];
  EXPECT_EQ(quad.primitive, static_cast<uint32_t>(GX_QUADS));
  ASSERT_EQ(quad.vertices.size(), 4u);
  EXPECT_EQ(quad.vertices[3].pos[1], 6.0f);
  EXPECT_EQ(quad.vertices[3].color[0][0], 0x11);
  EXPECT_EQ(quad.vertices[3].color[0][3], 0x47);
  EXPECT_EQ(quad.vertices[2].tex[0][0], 1.0f);
  const auto& point = rec.draws[1];
  EXPECT_EQ(point.vertices[0].pos[0], 2.0f);
  EXPECT_EQ(point.vertices[0].pos[1], -0.5f);
  EXPECT_EQ(point.vertices[0].pos[2], 0.0f);
  EXPECT_EQ(rec.Count("GXBegin"), 2u);
  // The log writes enumerations as numbers, so this is the GX_VTXFMT1 call above with its five
  // arguments.
  EXPECT_NE(rec.Text().find("GXSetVtxAttrFmt(1, 9, 0, 3, 4)"), std::string::npos);
}

TEST(GXStateRecording, GXInitSetsTheDocumentedDefaults) {
  ScopedGX gx;
  DrawTriangle();
  ASSERT_EQ(gx.Recording().draws.size(), 1u);
  const std::string& state = gx.Recording().draws[0].state;
  EXPECT_NE(state.find("stages 1\n"), std::string::npos) << state;
  // Stage 0 passes the rasterised colour: d = RASC, a = b = c = ZERO.
  EXPECT_NE(state.find("stage 0: order 255/255/4 colour in 15,15,15,10"), std::string::npos) << state;
  EXPECT_NE(state.find("ksel 0/0 swap 0/0"), std::string::npos);
  EXPECT_NE(state.find("texgens 0"), std::string::npos);
  // Depth test on, compare 3 (GX_LEQUAL), depth writes on.
  EXPECT_NE(state.find("z 1 3 1"), std::string::npos);
  EXPECT_NE(state.find("cull 2"), std::string::npos);
  // The getter must agree with the "cull 2" in the dump.
  GXCullMode cull;
  GXGetCullMode(&cull);
  EXPECT_EQ(cull, GX_CULL_BACK);
}

// Values out of range must neither reach the state nor flood the log: the dump shows the
// replacements, and three identical bad calls give one message.
TEST(GXStateRecording, BadEnumerationsAreReplacedAndReportedOncePerSite) {
  ScopedGX gx;
  ReportCapture reports;
  for (int i = 0; i < 3; ++i) {
    GXSetTevColorIn(GX_TEVSTAGE0, static_cast<GXTevColorArg>(99), GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
  }
  GXSetTevColorOp(GX_TEVSTAGE0, static_cast<GXTevOp>(5), GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetBlendMode(static_cast<GXBlendMode>(9), static_cast<GXBlendFactor>(99), static_cast<GXBlendFactor>(99),
                 GX_LO_COPY);
  // Stage 40 does not exist, so this call can only be reported. The next one names a real stage,
  // where the bad coordinate and map turn into the null value 255 and the valid channel 4 is kept.
  GXSetTevOrder(static_cast<GXTevStageID>(40), GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  GXSetTevOrder(GX_TEVSTAGE0, static_cast<GXTexCoordID>(9), static_cast<GXTexMapID>(77), GX_COLOR0A0);
  DrawTriangle();
  const std::string& state = gx.Recording().draws.at(0).state;
  // Input 99 became 15 (zero) while the valid last input, 8, was kept; operation 5 became 0, which
  // is add.
  EXPECT_NE(state.find("order 255/255/4 colour in 15,15,15,8 op 0/"), std::string::npos) << state;
  EXPECT_NE(state.find("blend 0 1 0"), std::string::npos) << state;
  size_t inputReports = 0;
  // The comparison adds 1 for each message that matches, so this counts reports rather than just
  // finding one.
  for (const auto& m : reports.Messages()) inputReports += m.find("GXSetTevColorIn: invalid input 99") != std::string::npos;
  EXPECT_EQ(inputReports, 1u);
  EXPECT_TRUE(reports.Contains("GXSetTevOrder: invalid stage 40"));
  EXPECT_TRUE(reports.Contains("GXSetTevColorOp: invalid operation 5"));
}

// A state call from a second thread must leave no trace in the state or the log, only one message,
// however often it is repeated.
TEST(GXStateRecording, CallsFromAnotherThreadAreReportedAndIgnored) {
  ScopedGX gx;
  ReportCapture reports;
  GXTexObj obj;
  // 32 bytes is exactly one 8×4 tile of I8.
  static uint8_t texels[32];
  std::thread other([&] {
    GXSetCullMode(GX_CULL_FRONT);
    GXSetCullMode(GX_CULL_FRONT);
    // Object initialisers are CPU work for any thread.
    GXInitTexObj(&obj, texels, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    EXPECT_EQ(GXGetTexBufferSize(8, 4, GX_TF_I8, GX_FALSE, 0), 32u);
  });
  // Joining first means the checks below read the object and the reports after the thread has
  // finished with them.
  other.join();
  GXCullMode cull;
  GXGetCullMode(&cull);
  EXPECT_EQ(cull, GX_CULL_BACK);
  size_t n = 0;
  for (const auto& m : reports.Messages()) n += m.find("GXSetCullMode: called from a thread other") != std::string::npos;
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(obj.valid, 1);
  EXPECT_EQ(gx.Recording().Count("GXSetCullMode"), 0u);
}

TEST(GXStateRecording, TextureMatricesFromAnotherThreadReachTheNextDrawInOrder) {
  ScopedGX gx;
  ReportCapture reports;
  Mtx first, second;
  // The two matrices differ in cell [0][0], 2 against 1, and in the last column, which shows which
  // load won.
  PSMTXScale(first, 2, 2, 1);
  PSMTXTrans(second, 0.25f, 0.5f, 0);
  std::thread loader([&] {
    GXLoadTexMtxImm(first, GX_TEXMTX3, GX_MTX2x4);
    GXLoadTexMtxImm(second, GX_TEXMTX3, GX_MTX2x4);
    GXLoadTexMtxImm(first, GX_PTTEXMTX0, GX_MTX3x4);
  });
  // The join puts all three loads before the draw, which must then pick them up.
  loader.join();
  DrawTriangle();
  ASSERT_EQ(gx.Recording().draws.size(), 1u);
  const auto& d = gx.Recording().draws[0];
  EXPECT_EQ(d.texMtx[3][0][3], 0.25f);
  EXPECT_EQ(d.texMtx[3][1][3], 0.5f);
  // 1.0 comes from the second load; 2.0 would mean that the first was still in place.
  EXPECT_EQ(d.texMtx[3][0][0], 1.0f);
  EXPECT_EQ(d.postMtx[0][0][0], 2.0f);
  EXPECT_EQ(reports.Count(), 0u);
}

TEST(GXStateRecording, ImmediateIndicesPastTheArraySkipThePrimitive) {
  ScopedGX gx;
  ReportCapture reports;
  float pos[2][3] = {{0, 0, 0}, {1, 1, 1}};
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  // Two elements of 12 bytes, so the valid indices are 0 and 1.
  GXSetArray(GX_VA_POS, pos, 12, 2);
  GXBegin(GX_LINES, GX_VTXFMT0, 2);
  GXPosition1x16(1);
  // Index 2 equals the element count, the first value out of range. The whole line is dropped,
  // good first vertex included, and the line after it must still draw.
  GXPosition1x16(2);
  GXEnd();
  GXBegin(GX_LINES, GX_VTXFMT0, 2);
  GXPosition1x16(0);
  GXPosition1x16(1);
  GXEnd();
  ASSERT_EQ(gx.Recording().draws.size(), 1u);
  EXPECT_EQ(gx.Recording().draws[0].vertices[1].pos[2], 1.0f);
  EXPECT_TRUE(reports.Contains("past its array"));
}

TEST(GXStateRecording, CallsBeforeGXInitAreReported) {
  ReportCapture reports;
  // Shuts GX down in case an earlier test in the same process left it running.
  HostGXShutdown();
  GXSetNumTevStages(2);
  EXPECT_TRUE(reports.Contains("GXSetNumTevStages: called before GXInit"));
}

}  // namespace
