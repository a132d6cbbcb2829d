// Entering and leaving light-buffer rendering, switching between the
// lights of the frame's table, and the buffers' lifetime, read back from
// the recording back end.
#include <cstdint>
#include <string>
#include <vector>

#include "QF2D/QF2D.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/GXTestSupport.h"
#include "XQMem/XQMem.h"
#include "ShadowFixture.h"

class ShadowSwitching : public ShadowTest {
 protected:
  // Lights entered in the frame's table in row order; those marked cast
  // shadows.
  void Enter(std::vector<tWIILight*> Lights, const std::vector<bool>& Casts) {
    for (size_t i = 0; i < Lights.size(); ++i) {
      Place(*Lights[i], tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0.3f, 0.2f, -0.93f));
      Lights[i]->SetCastShadows(Casts[i]);
      Lights[i]->SetShadowExtents(qfvector(0, 0, 100), 100.0f);
      Lights[i]->Process(&m_Viewer, QFCULL_UNSCISSORED);
    }
  }
  // The texels of a screen light buffer, as the copy names them.
  static std::string Texels(int32_t Index) {
    const tWIIBitmap* p = static_cast<tWIIBitmap*>(QFScreen_GetLightBuffer(Index));
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%p", p ? p->GetImageData() : nullptr);
    return Text;
  }
};

TEST_F(ShadowSwitching, BeginningClearsTheFrameAndDrawsThroughTheShadowCamera) {
  struct tCase {
    tQFLight::tLightType m_Type;
    const char* m_pProjection;
  };
  for (const tCase& c : {tCase{tQFLight::DIRECTION, "], 1"}, tCase{tQFLight::SPOT, "], 0"}}) {
    SCOPED_TRACE(c.m_pProjection);
    tWIILight Light("light");
    Place(Light, c.m_Type, qfvector(0, 0, 2000), qfvector(0, 0, -1));
    const tQFScene_Extents Extents = Box(-100, -100, 0, 100, 100, 300);
    Rec().Clear();
    qfcamera* pCam = Light.BeginShadowRendering(1, &Extents, 32.0f, 15000.0f);
    ASSERT_NE(pCam, nullptr);
    EXPECT_EQ(static_cast<tQFBitmap*>(Light.GetLightBuffer()), QFScreen_GetLightBuffer(1));
    tQFBitmap* pNamed = tQFBitmap::Find("//Vantrel/LightBuffer1");
    EXPECT_EQ(pNamed, QFScreen_GetLightBuffer(1));
    if (pNamed) pNamed->DecRef();
    EXPECT_EQ(Light.GetLightBufferTexMtx(), static_cast<uint32_t>(GX_TEXMTX8));
    EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), &Light);
    EXPECT_TRUE(tWIIModel::tMesh::GetLightBufferCamera());
    // Cleared to colour 0, then the light's projection, viewport and
    // scissor two pixels in from every edge.
    ASSERT_NE(Rec().Last("GXSetProjection"), nullptr);
    EXPECT_NE(Rec().Last("GXSetProjection")->args.find(c.m_pProjection), std::string::npos)  // the type
        << Rec().Last("GXSetProjection")->args;
    ASSERT_NE(Rec().Last("GXSetViewport"), nullptr);
    EXPECT_EQ(Rec().Last("GXSetViewport")->args, "2, 2, 636, 476, 0, 1");
    ASSERT_NE(Rec().Last("GXSetScissor"), nullptr);
    EXPECT_EQ(Rec().Last("GXSetScissor")->args, "2, 2, 636, 476");
    EXPECT_LT(Last("GXBegin"), Last("GXSetProjection")) << Rec().Text();
    EXPECT_EQ(Rec().Count("GXCopyTex"), 0u);
    // Ending copies the frame buffer at half size into the buffer, with a
    // clear, and ends the light-buffer pass.
    Rec().Clear();
    Light.EndShadowRendering();
    ASSERT_EQ(Rec().Count("GXCopyTex"), 1u) << Rec().Text();
    EXPECT_EQ(Rec().Last("GXSetTexCopyDst")->args, "320, 240, " + std::to_string(GX_CTF_R8) + ", 1");
    EXPECT_EQ(Rec().Last("GXCopyTex")->args, Texels(1) + ", 1");
    EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), nullptr);
    EXPECT_FALSE(tWIIModel::tMesh::GetLightBufferCamera());
    EXPECT_EQ(QF2D_GetClipZone()->BotRight.X - QF2D_GetClipZone()->TopLeft.X, 640.0f);
    // A second end copies nothing more.
    Rec().Clear();
    Light.EndShadowRendering();
    EXPECT_EQ(Rec().Count("GXCopyTex"), 0u);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ShadowSwitching, RowsOfTheTableTakeTheBuffersOfTheShadowCastingLights) {
  // Rows 0, 2, 5 and 6 cast shadows.
  std::vector<tWIILight*> Lights;
  std::vector<bool> Casts = {true, false, true, false, false, true, true};
  for (size_t i = 0; i < Casts.size(); ++i)
    Lights.push_back(new (XQMEM_NORMAL, __LINE__, "ShadowSwitchTest") tWIILight(("row" + std::to_string(i)).c_str()));
  Enter(Lights, Casts);
  ASSERT_EQ(tQFLight::GetNumSceneLights(), 7);
  EXPECT_EQ(tQFLight::GetSceneLight(5)->m_pLight, Lights[5]);

  // From row 0 (buffer 0) to row 2 (buffer 1): buffer 0 is copied before
  // buffer 1 is cleared.
  tQFLight::SetRenderingMode(0);
  EXPECT_EQ(static_cast<tQFBitmap*>(Lights[0]->GetLightBuffer()), QFScreen_GetLightBuffer(0));
  Rec().Clear();
  tQFLight::SetRenderingMode(2);
  EXPECT_EQ(static_cast<tQFBitmap*>(Lights[2]->GetLightBuffer()), QFScreen_GetLightBuffer(1));
  EXPECT_EQ(Lights[2]->GetLightBufferTexMtx(), static_cast<uint32_t>(GX_TEXMTX8));
  const int32_t Copy = Find("GXCopyTex");
  ASSERT_GE(Copy, 0) << Rec().Text();
  EXPECT_EQ(Rec().calls[static_cast<size_t>(Copy)].args, Texels(0) + ", 1");
  EXPECT_LT(Copy, Find("GXBegin", Copy + 1));
  EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), Lights[2]);

  // Row 5 takes buffer 2; the fourth shadow-casting light (row 6) none.
  tQFLight::SetRenderingMode(5);
  EXPECT_EQ(static_cast<tQFBitmap*>(Lights[5]->GetLightBuffer()), QFScreen_GetLightBuffer(2));
  EXPECT_EQ(Lights[5]->GetLightBufferTexMtx(), static_cast<uint32_t>(GX_TEXMTX9));
  Rec().Clear();
  tQFLight::SetRenderingMode(6);
  EXPECT_EQ(Rec().Count("GXCopyTex"), 1u) << "row 5's buffer is copied";
  EXPECT_EQ(Lights[6]->GetLightBuffer(), nullptr);
  EXPECT_EQ(Rec().Count("GXSetViewport"), 0u) << "nothing begun";

  // 255 ends light-buffer rendering: no clip zone, the screen's buffer
  // again, no light-buffer light.
  tQFLight::SetRenderingMode(0);
  tQFLight::SetRenderingMode(tQFLight::RENDER_MODE_OFF);
  EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), nullptr);
  EXPECT_FALSE(tWIIModel::tMesh::GetLightBufferCamera());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Rows at or past this frame's count are kept from earlier frames: not
  // read.
  tQFLight::ClearLights();
  EXPECT_EQ(tQFLight::GetSceneLight(0), nullptr);
  EXPECT_EQ(tQFLight::GetSceneLight(-1), nullptr);
  Rec().Clear();
  tQFLight::SetRenderingMode(2);
  EXPECT_EQ(Rec().Count("GXSetViewport"), 0u);
  EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), nullptr);
  EXPECT_EQ(m_Asserts.Contains("Light table row 2 is not in this frame's table"), kAssertsOn) << m_Asserts.Describe();
  for (tWIILight* p : Lights) QFDelete(p);
}

TEST_F(ShadowSwitching, MissingAndOutOfRangeBuffersBeginNothing) {
  tWIILight Light("light");
  Place(Light, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, -1));
  Light.SetID(4);
  const tQFScene_Extents Extents = Box(-100, -100, 0, 100, 100, 300);
  for (int32_t Index : {3, -1}) {
    SCOPED_TRACE(Index);
    m_Asserts.Clear();
    Rec().Clear();
    EXPECT_EQ(Light.BeginShadowRendering(Index, &Extents, 32.0f, 15000.0f), nullptr);
    EXPECT_EQ(Light.GetLightBuffer(), nullptr);
    EXPECT_EQ(Rec().Count("GXSetViewport"), 0u);
    EXPECT_EQ(m_Asserts.Contains("Failed to locate light-buffer for light #4"), kAssertsOn) << m_Asserts.Describe();
  }

  // A buffer found, then the screen makes its buffers again: the light's
  // pointer is stale and is not answered.
  ASSERT_NE(Light.BeginShadowRendering(0, &Extents, 32.0f, 15000.0f), nullptr);
  Light.EndShadowRendering();
  tWIIBitmap* pOld = Light.GetLightBuffer();
  ASSERT_NE(pOld, nullptr);
  QFScreen_CreateLightBuffers();
  tWIIBitmap* pNow = Light.GetLightBuffer();
  // The new buffer may sit where the old one was: then it is the screen's.
  if (static_cast<tQFBitmap*>(pOld) != QFScreen_GetLightBuffer(0)) {
    EXPECT_EQ(pNow, nullptr);
  } else {
    EXPECT_EQ(static_cast<tQFBitmap*>(pNow), QFScreen_GetLightBuffer(0));
  }
  ASSERT_NE(Light.BeginShadowRendering(0, &Extents, 32.0f, 15000.0f), nullptr);
  Light.EndShadowRendering();
  EXPECT_EQ(static_cast<tQFBitmap*>(Light.GetLightBuffer()), QFScreen_GetLightBuffer(0));
}

// Without the screen's buffers (the screen not started) a light finds none.
TEST(ShadowSwitchingWithoutBuffers, ABeginWithoutTheBufferIsReported) {
  ScopedGX GX;
  AssertRecorder Asserts;
  tWIILight Light("light");
  Light.SetID(2);
  Light.SetShadowExtents(qfvector(0, 0, 0), 10.0f);
  GX.Recording().Clear();
  EXPECT_EQ(Light.BeginShadowRendering(0, nullptr, 32.0f, 15000.0f), nullptr);
  EXPECT_EQ(Light.GetLightBuffer(), nullptr);
  EXPECT_EQ(GX.Recording().Count("GXSetViewport"), 0u);
  EXPECT_EQ(Asserts.Contains("Failed to locate light-buffer for light #2"), kAssertsOn) << Asserts.Describe();
}
