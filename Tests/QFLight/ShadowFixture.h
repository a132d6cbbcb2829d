// The shadow side of the console light over the real screen module on the
// graphics layer's recording back end: the screen's three light buffers
// exist, the trigonometry tables are built and the frame's light table
// starts empty.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GX.h"
#include "Platform/MTX.h"
#include "QFCamera/QFCamera.h"
#include "QFLight/QFLight.h"
#include "QFLight/WIILight.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFScreen/QFScreen.h"
#include "Support/AssertRecorder.h"
#include "Support/ScreenModule.h"

class ShadowTest : public ::testing::Test {
 protected:
  explicit ShadowTest(HostGXBackendKind Kind = HostGXBackendKind::Recording) : m_Screen(Kind) {}
  void SetUp() override {
    QFTrig_Initialise();
    tQFLight::ClearLights();
    tQFLight::SetRenderingMode(tQFLight::RENDER_MODE_OFF);
    g_bFrustumClipShadows = false;
    QFCamera_Initialise(&m_Viewer);
    m_Viewer.Location = qfvector(0.0f, -2000.0f, 800.0f);
    m_Viewer.Target = qfvector(0.0f, 0.0f, 0.0f);
    m_Viewer.NearPlane = 32.0f;
    m_Viewer.FarPlane = 15000.0f;
    QFCamera_SetCurrent(nullptr, &m_Viewer);
    if (HostGXRecording* p = HostGXGetRecording()) p->Clear();
    m_Asserts.Clear();
  }
  void TearDown() override {
    tQFLight::SetRenderingMode(tQFLight::RENDER_MODE_OFF);
    tQFLight::ClearLights();
    g_bFrustumClipShadows = false;
  }
  HostGXRecording& Rec() { return m_Screen.Recording(); }
  // The arguments of every recorded call of that name, in order.
  std::vector<std::string> Args(const std::string& Name) {
    std::vector<std::string> Out;
    for (const HostGXRecordedCall& c : Rec().calls)
      if (c.name == Name) Out.push_back(c.args);
    return Out;
  }
  // Index of the first recorded call of that name from Start on, or -1.
  int32_t Find(const std::string& Name, int32_t Start = 0) {
    for (size_t i = static_cast<size_t>(Start); i < Rec().calls.size(); ++i)
      if (Rec().calls[i].name == Name) return static_cast<int32_t>(i);
    return -1;
  }

  // Index of the last recorded call of that name, or -1.
  int32_t Last(const std::string& Name) {
    for (size_t i = Rec().calls.size(); i-- > 0;)
      if (Rec().calls[i].name == Name) return static_cast<int32_t>(i);
    return -1;
  }

  static tQFScene_Extents Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return tQFScene_Extents{qfvector(x0, y0, z0), qfvector(x1, y1, z1)};
  }
  // A light of that type and placement that casts shadows.
  static void Place(tWIILight& rLight, tQFLight::tLightType Type, const qfvector& Position, const qfvector& Direction,
                    int32_t CutOff = 512) {
    rLight.SetType(Type);
    rLight.SetPosition(Position);
    rLight.SetDirection(Direction);
    rLight.SetSpotCutOff(CutOff);
    rLight.SetCastShadows(true);
  }
  // M × (p, 1) over all four rows.
  static void Apply(const msmatrix& M, const qfvector& p, float Out[4]) {
    for (int32_t r = 0; r < 4; ++r) Out[r] = M.m44[r][0] * p.X + M.m44[r][1] * p.Y + M.m44[r][2] * p.Z + M.m44[r][3];
  }
  static bool Finite(const msmatrix& M) {
    for (int32_t i = 0; i < 16; ++i)
      if (!std::isfinite(M[i])) return false;
    return true;
  }

  ScopedScreenModule m_Screen;
  AssertRecorder m_Asserts;
  qfcamera m_Viewer;
};
