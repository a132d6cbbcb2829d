// A lit draw through the OpenGL back end, headless.
#include <cmath>

#include <gtest/gtest.h>

#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFLight/QFLight.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/GXTestSupport.h"
#include "Support/TestCamera.h"

namespace {

// Draws one lit quad and reads back a pixel from its middle, so the light set-up, the single stage
// and the back end's lighting are checked together by the colour that results.
TEST(QF3DRender, ADirectionalLightAtSixtyDegreesLightsHalfTheMaterial) {
  ScopedGX gx(HostGXBackendKind::OpenGLHeadless);
  ASSERT_TRUE(gx.Started()) << "no headless OpenGL 3.3 context";
  FakeGraphics_Reset();
  TestCamera_MakeIdentityCurrent();
  // A new back end holds none of the state the static mirror may remember, so the mirror is marked
  // untrusted and the later Apply sends everything.
  tTEV::SetDirty();
  tWIILightManager* pLM = tWIILightManager::Get();
  pLM->Reset();

  Mtx44 Proj;
  C_MTXOrtho(Proj, 0, 48, 0, 64, 0, 10);
  GXSetProjection(Proj, GX_ORTHOGRAPHIC);
  Mtx Id;
  PSMTXIdentity(Id);
  GXLoadPosMtxImm(Id, GX_PNMTX0);
  // Keeps the normal at (0, 0, 1), so the angle to the light stays 60°.
  GXLoadNrmMtxImm(Id, GX_PNMTX0);
  GXSetCurrentMtx(GX_PNMTX0);
  GXSetCullMode(GX_CULL_NONE);

  // The quad faces +z (the viewer); the light travels at 60° to its normal.
  const float a = 60.0f * 3.14159265f / 180.0f;
  tQFLight Sun;
  Sun.SetDiffuse(1.0f, 1.0f, 1.0f);
  Sun.SetDirection(0.0f, -std::sin(a), -std::cos(a));
  tQFLight::SetGlobalAmbient(0x40404000);
  tQFLight::SetGlobalMultiplier(1.0f);
  pLM->AddLight(&Sun);
  const qfvector Centre(32.0f, 24.0f, -1.0f);
  pLM->Apply(GX_SRC_REG, GX_SRC_REG, &Centre);
  GXSetChanMatColor(GX_COLOR0A0, GXColor{200, 100, 50, 255});

  tTEV Tev;
  Tev.AddStage()->SetTevOp(GX_PASSCLR);
  // With the depth test off, old depth values cannot reject the quad.
  Tev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  Tev.Apply();

  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  const float Corners[4][2] = {{0, 0}, {64, 0}, {64, 48}, {0, 48}};
  for (const auto& c : Corners) {
    GXPosition3f32(c[0], c[1], -1.0f);
    GXNormal3f32(0.0f, 0.0f, 1.0f);
  }
  GXEnd();
  GXDrawDone();

  uint8_t Pixel[4];
  ASSERT_TRUE(HostGXReadEFB(32, 24, 1, 1, Pixel));
  // (ambient 64/255 + cos 60°) × material.
  EXPECT_NEAR(Pixel[0], 150, 2);
  // For green, 64/255 + 0.5 is about 0.751, and 0.751 × 100 gives 75.
  EXPECT_NEAR(Pixel[1], 75, 2);
  EXPECT_NEAR(Pixel[2], 38, 2);

  // The shared manager was handed the address of the local Sun, so it is reset before Sun is
  // destroyed.
  pLM->Reset();
  tTEV::SetDirty();
}

}  // namespace
