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
#include "Support/TestMaterials.h"
#include "Support/TestPackages.h"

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
