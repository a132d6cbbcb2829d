// The generated programs compile and link for a spread of random pipelines
// (every stage input, operation, konstant, generator and channel kind).
#include <random>

#include <gtest/gtest.h>

#include "Support/GXTestSupport.h"

namespace {

// Thirty random pipelines are set up through the GX calls on a headless OpenGL back end, each
// drawn once with a tiny primitive, so that a program has to be built for it. A round sets the
// stages, generators, channels, fog and vertex layout, then sends vertices that match the layout.
// Nothing is reset between rounds, so settings above the current stage or generator count stay
// from earlier ones. The verdict comes after the loop, from the compile count and the messages
// captured along the way.
TEST(GXShaderGen, RandomPipelinesCompileAndLink) {
  ScopedGX gx(HostGXBackendKind::OpenGLHeadless);
  ASSERT_TRUE(gx.Started()) << "no headless OpenGL 3.3 context";
  ReportCapture reports;
  // The fixed seed repeats the same number sequence on every run. Calls to pick within one
  // argument list may be evaluated in any order, so another compiler can build different pipelines
  // from it.
  std::mt19937 rng(2024);
  // Gives 0 to n - 1; n must not be zero. Each bound below therefore has to match its table's size
  // or its enumeration's range.
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const GXTevOp ops[] = {GX_TEV_ADD, GX_TEV_SUB, GX_TEV_COMP_R8_GT, GX_TEV_COMP_R8_EQ, GX_TEV_COMP_GR16_GT,
                         GX_TEV_COMP_GR16_EQ, GX_TEV_COMP_BGR24_GT, GX_TEV_COMP_BGR24_EQ, GX_TEV_COMP_RGB8_GT,
                         GX_TEV_COMP_RGB8_EQ};
  const GXChannelID chans[] = {GX_COLOR0A0, GX_COLOR1A1, GX_COLOR_ZERO, GX_ALPHA_BUMP, GX_ALPHA_BUMPN, GX_COLOR_NULL};
  const GXFogType fogs[] = {GX_FOG_NONE, GX_FOG_LIN, GX_FOG_EXP, GX_FOG_REVEXP2, GX_FOG_ORTHO_LIN, GX_FOG_ORTHO_EXP2};
  const GXPrimitive prims[] = {GX_TRIANGLES, GX_LINES, GX_POINTS};
  for (int round = 0; round < 30; ++round) {
    // One to four stages but zero to three generators, so a pipeline without texture coordinates
    // also occurs.
    const uint8_t stages = static_cast<uint8_t>(1 + pick(4)), gens = static_cast<uint8_t>(pick(4));
    GXSetNumTevStages(stages);
    GXSetNumTexGens(gens);
    GXSetNumChans(static_cast<uint8_t>(pick(3)));
    GXSetNumIndStages(static_cast<uint8_t>(pick(2)));
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP1);
    for (uint8_t g = 0; g < gens; ++g) {
      // Matrix ids go up in threes: ten texture matrices from GX_TEXMTX0 and twenty post-transform
      // ones from GX_PTTEXMTX0.
      GXSetTexCoordGen2(static_cast<GXTexCoordID>(g), static_cast<GXTexGenType>(pick(11)),
                        static_cast<GXTexGenSrc>(pick(21)), pick(2) ? GX_IDENTITY : GX_TEXMTX0 + 3 * pick(10),
                        static_cast<GXBool>(pick(2)), pick(2) ? GX_PTIDENTITY : GX_PTTEXMTX0 + 3 * pick(20));
    }
    for (uint8_t s = 0; s < stages; ++s) {
      const GXTevStageID st = static_cast<GXTevStageID>(s);
      // A third of the draws give no coordinate and a third no map, independently. Coordinates 0
      // to 3 are picked whatever gens is, so a stage may name one that no generator makes.
      GXSetTevOrder(st, pick(3) ? static_cast<GXTexCoordID>(pick(4)) : GX_TEXCOORD_NULL,
                    pick(3) ? static_cast<GXTexMapID>(pick(8)) : GX_TEXMAP_NULL, chans[pick(6)]);
      GXSetTevColorIn(st, static_cast<GXTevColorArg>(pick(16)), static_cast<GXTevColorArg>(pick(16)),
                      static_cast<GXTevColorArg>(pick(16)), static_cast<GXTevColorArg>(pick(16)));
      GXSetTevAlphaIn(st, static_cast<GXTevAlphaArg>(pick(8)), static_cast<GXTevAlphaArg>(pick(8)),
                      static_cast<GXTevAlphaArg>(pick(8)), static_cast<GXTevAlphaArg>(pick(8)));
      GXSetTevColorOp(st, ops[pick(10)], static_cast<GXTevBias>(pick(3)), static_cast<GXTevScale>(pick(4)),
                      static_cast<GXBool>(pick(2)), static_cast<GXTevRegID>(pick(4)));
      GXSetTevAlphaOp(st, ops[pick(10)], static_cast<GXTevBias>(pick(3)), static_cast<GXTevScale>(pick(4)),
                      static_cast<GXBool>(pick(2)), static_cast<GXTevRegID>(pick(4)));
      // The selector values have a gap: 0 to 7 or 12 to 31 here, and 0 to 7 or 16 to 31 for alpha.
      // A plain pick(32) would also hit the values between.
      GXSetTevKColorSel(st, static_cast<GXTevKColorSel>(pick(2) ? pick(8) : 12 + pick(20)));
      GXSetTevKAlphaSel(st, static_cast<GXTevKAlphaSel>(pick(2) ? pick(8) : 16 + pick(16)));
      GXSetTevSwapMode(st, static_cast<GXTevSwapSel>(pick(4)), static_cast<GXTevSwapSel>(pick(4)));
      if (pick(3) == 0) {
        GXSetTevIndirect(st, GX_INDTEXSTAGE0, static_cast<GXIndTexFormat>(pick(4)), static_cast<GXIndTexBiasSel>(pick(8)),
                         static_cast<GXIndTexMtxID>(pick(4)), static_cast<GXIndTexWrap>(pick(7)),
                         static_cast<GXIndTexWrap>(pick(7)), static_cast<GXBool>(pick(2)), GX_FALSE,
                         static_cast<GXIndTexAlphaSel>(pick(4)));
      } else {
        // Needed because state persists: without it a stage made indirect in an earlier round
        // would stay so.
        GXSetTevDirect(st);
      }
    }
    GXSetChanCtrl(GX_COLOR0A0, static_cast<GXBool>(pick(2)), static_cast<GXColorSrc>(pick(2)),
                  static_cast<GXColorSrc>(pick(2)), pick(256), static_cast<GXDiffuseFn>(pick(3)),
                  static_cast<GXAttnFn>(pick(3)));
    GXSetChanCtrl(GX_COLOR1, static_cast<GXBool>(pick(2)), GX_SRC_VTX, GX_SRC_REG, pick(256), GX_DF_CLAMP, GX_AF_SPOT);
    GXSetAlphaCompare(static_cast<GXCompare>(pick(8)), 100, static_cast<GXAlphaOp>(pick(4)),
                      static_cast<GXCompare>(pick(8)), 200);
    GXSetZTexture(static_cast<GXZTexOp>(pick(3)), GX_TF_Z8, 10);
    GXSetFog(fogs[pick(6)], 1, 2, 1, 3, GXColor{1, 2, 3, 4});
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    const bool nbt = pick(2), clr = pick(2), tex = pick(2);
    if (nbt) GXSetVtxDesc(GX_VA_NBT, GX_DIRECT);
    if (clr) GXSetVtxDesc(GX_VA_CLR1, GX_DIRECT);
    if (tex) GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    // Three vectors per vertex, matching the three GXNormal3f32 calls below.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NBT, GX_NRM_NBT, GX_F32, 0);
    const GXPrimitive prim = prims[pick(3)];
    // One triangle, one line or two points; the loop must send exactly this many vertices.
    const uint16_t n = prim == GX_TRIANGLES ? 3 : 2;
    GXBegin(prim, GX_VTXFMT0, n);
    for (uint16_t v = 0; v < n; ++v) {
      GXPosition3f32(float(v), float(v * 2), -0.5f);
      // Attributes follow the position in a fixed order, normals, colour, then texture coordinate,
      // and only those enabled in the descriptor may be sent.
      if (nbt) {
        GXNormal3f32(0, 0, 1);
        GXNormal3f32(1, 0, 0);
        GXNormal3f32(0, 1, 0);
      }
      if (clr) GXColor1u32(0x80808080);
      if (tex) GXTexCoord2f32(0.5f, 0.5f);
    }
    GXEnd();
  }
  // Without this the message check below would also pass if no program had been built at all.
  EXPECT_GT(HostGXProgramCompileCount(), 20u);
  for (const std::string& m : reports.Messages()) {
    EXPECT_EQ(m.find("does not compile"), std::string::npos) << m;
    EXPECT_EQ(m.find("does not link"), std::string::npos) << m;
  }
}

}  // namespace
