// The graphics layer on its recording back end, a current camera whose view
// is the identity, the fakes of the model scene and real bitmaps, and a fresh
// pipeline mirror and light manager for each test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "Support/AssertRecorder.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/GXTestSupport.h"
#include "Support/TestCamera.h"

class QF3DFixture : public ::testing::Test {
 protected:
  ScopedGX m_GX;
  AssertRecorder m_Asserts;

  QF3DFixture() {
    FakeGraphics_Reset();
    TestCamera_MakeIdentityCurrent();
    tTEV::SetDirty();
    tWIILightManager* pLights = tWIILightManager::Get();
    pLights->Reset();
    pLights->SetAmbient(GXColor{0x10, 0x10, 0x10, 0x00});
    pLights->SetMultiplier(1.0f);
    m_GX.Recording().Clear();
  }
  ~QF3DFixture() override {
    tTEV::Shutdown();
    tWIILightManager::Get()->Reset();
    FakeGraphics_Reset();
  }

  HostGXRecording& Rec() { return m_GX.Recording(); }
  // Names of the calls recorded so far, in order.
  std::vector<std::string> Calls() {
    std::vector<std::string> Names;
    for (const HostGXRecordedCall& c : Rec().calls) Names.push_back(c.name);
    return Names;
  }
  // Arguments of every recorded call of that name, in order.
  std::vector<std::string> Args(const std::string& Name) {
    std::vector<std::string> Out;
    for (const HostGXRecordedCall& c : Rec().calls)
      if (c.name == Name) Out.push_back(c.args);
    return Out;
  }
  std::string LastArgs(const std::string& Name) {
    const HostGXRecordedCall* p = Rec().Last(Name);
    return p ? p->args : std::string("<none>");
  }
  // Draws one point so that the recording captures the pipeline's matrices.
  const HostGXRecordedDraw& CaptureDraw() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(0.0f, 0.0f, 0.0f);
    GXEnd();
    static const HostGXRecordedDraw s_None{};
    if (Rec().draws.empty()) {
      ADD_FAILURE() << "no draw recorded";
      return s_None;
    }
    return Rec().draws.back();
  }
  // A material's flags, specular colour (0xRRGGBBAA) and shininess.
  static void SetMaterial(tWIIMaterial& rMaterial, uint32_t Flags, uint32_t Specular, float Shininess) {
    rMaterial.SetFlags(Flags);
    rMaterial.SetSpecular(Specular);
    rMaterial.SetShininess(Shininess);
  }
  // Reports are made in the development build only.
  bool Reported(const std::string& Text) { return ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text, true); }
};
