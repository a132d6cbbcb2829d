// 2D drawing on the graphics layer's recording back end: a 640 × 480 frame
// buffer (or the mode a test names), 4:3 output, the module started afresh,
// a current camera whose view is the identity and the fakes of the bitmap
// and material.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "Support/AssertRecorder.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/GXTestSupport.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"
#include "Support/TestSettings.h"

class QF2DFixture : public ::testing::Test {
 protected:
  explicit QF2DFixture(const GXRenderModeObj& Mode = GXEurgb60Hz480IntDf)
      : m_GX(HostGXBackendKind::Recording, &Mode), m_Screen(Mode) {
    FakeGraphics_Reset();
    TestScreen_Start2D();
    QF2D_SetTexturedMaterial(nullptr);
    m_GX.Recording().Clear();
  }
  ~QF2DFixture() override {
    QF2D_SetTexturedMaterial(nullptr);
    QF2D_SetSoftwareClipZone(nullptr);
    QF2D_Set3D(nullptr);
    tTEV::Shutdown();
    FakeGraphics_Reset();
  }

  HostGXRecording& Rec() { return m_GX.Recording(); }
  std::string LastArgs(const std::string& Name) {
    const HostGXRecordedCall* p = Rec().Last(Name);
    return p ? p->args : std::string("<none>");
  }
  // The last draw (a failure when there is none).
  const HostGXRecordedDraw& LastDraw() {
    static const HostGXRecordedDraw s_None{};
    if (Rec().draws.empty()) {
      ADD_FAILURE() << "nothing was drawn";
      return s_None;
    }
    return Rec().draws.back();
  }
  // The line of a draw's pipeline state that starts with Prefix ("z ",
  // "blend ", "cull ", ...).
  static std::string StateLine(const HostGXRecordedDraw& Draw, const std::string& Prefix) {
    size_t Start = 0;
    while (Start < Draw.state.size()) {
      size_t End = Draw.state.find('\n', Start);
      if (End == std::string::npos) End = Draw.state.size();
      const std::string Line = Draw.state.substr(Start, End - Start);
      if (Line.compare(0, Prefix.size(), Prefix) == 0) return Line;
      Start = End + 1;
    }
    return "<no " + Prefix + "line>";
  }
  static uint32_t Colour(const HostGXRecordedVertex& v) {
    return (uint32_t(v.color[0][0]) << 24) | (uint32_t(v.color[0][1]) << 16) | (uint32_t(v.color[0][2]) << 8) |
           v.color[0][3];
  }
  // Reports are made in the development build only.
  bool Reported(const std::string& Text) { return ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text, true); }

  ScopedGX m_GX;
  ScopedTestScreen m_Screen;
  AssertRecorder m_Asserts;
};
