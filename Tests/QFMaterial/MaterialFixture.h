// Materials loaded from packages that astpack writes, on the graphics
// layer's recording back end, with the engine's default and specular
// bitmaps in "//Vantrel" and test bitmaps beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QF3D/TEV.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaterial/WIIShader.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/GXTestSupport.h"
#include "Support/TestPackages.h"

// One effect of a package description.
struct TestEffect {
  std::string m_Shader;
  std::vector<std::string> m_Maps;
  std::vector<std::pair<int32_t, float>> m_Blends;  // the rest (0, 0)
  std::vector<std::pair<int32_t, int32_t>> m_Streams = {{tQFMaterial::DATA_UV, 0}};  // then DATA_END
  int32_t m_Version = 1;
  int32_t m_MapCount = kNameCount;  // or a count of its own
  static constexpr int32_t kNameCount = INT32_MIN;
};

// The record of a package description.
struct TestMaterialRecord {
  uint32_t m_Ambient = 0;
  uint32_t m_Diffuse = 0xFFFFFFFF;
  uint32_t m_Specular = 0;  // black: no specular lookup
  float m_Shininess = 1.0f;
  float m_SpecularPower = 1.0f;
  int32_t m_Cull = tQFMaterial::CULL_CW;
  int32_t m_Version = 4;
  int32_t m_EffectCount = -1;  // -1: the number of effects
};

// The description of a package holding one material.
std::string TestMaterial_Description(const std::string& Name, const TestMaterialRecord& Record,
                                     const std::vector<TestEffect>& Effects);
// The data lines of one 'EFCT' chunk.
std::string TestMaterial_EffectLines(const TestEffect& Effect);

class MaterialTest : public PackageTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a package of one material through a memory path and answers the
  // material (null when it did not load).
  tWIIMaterial* Load(const std::string& Name, const TestMaterialRecord& Record, const std::vector<TestEffect>& Effects);
  tWIIMaterial* LoadDescription(const std::string& Name, const std::string& Description);
  // A test bitmap of the test's group (white 8 × 8), with an alpha channel
  // when asked.
  tWIIBitmap* Bitmap(const char* pName, bool bAlpha = false);
  // Writes a shader script onto the disc as "MShader/MS<Name>.tev".
  void WriteScript(const std::string& Name, const std::string& Text);

  HostGXRecording& Rec() { return m_GX.Recording(); }
  std::string LastArgs(const std::string& Name) {
    const HostGXRecordedCall* p = Rec().Last(Name);
    return p ? p->args : std::string("<none>");
  }
  // The colour last loaded into a channel's material register.
  std::string MaterialColour(int32_t Channel) {
    std::string Last = "<none>";
    const std::string Prefix = std::to_string(Channel) + ", ";
    for (const HostGXRecordedCall& c : Rec().calls)
      if (c.name == "GXSetChanMatColor" && c.args.compare(0, Prefix.size(), Prefix) == 0)
        Last = c.args.substr(Prefix.size());
    return Last;
  }
  std::vector<std::string> Args(const std::string& Name) {
    std::vector<std::string> Out;
    for (const HostGXRecordedCall& c : Rec().calls)
      if (c.name == Name) Out.push_back(c.args);
    return Out;
  }

  ScopedGX m_GX;
  tWIIBitmap* m_pDefault = nullptr;
  tWIIBitmap* m_pSpecular = nullptr;
};
