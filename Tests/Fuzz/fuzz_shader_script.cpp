// Fuzz target: arbitrary bytes read as a shader script into a scripted
// shader, whose passes are then copied into a material of two maps and
// applied on the graphics layer's recording back end.  Nothing may read or
// write outside its buffers, whatever constants the script names.
#include <cstdint>
#include <cstring>
#include <vector>

#include "QF3D/TEV.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaterial/WIIShader.h"
#include "QFMaterial/WIIShaderParser.h"
#include "QFModel/WIIModel.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/FuzzFileLayer.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/TestCamera.h"
#include "XQMem/XQMem.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-shader-script"};
  tWIIBitmap* m_pBitmaps[2];
  tWIIMaterial* m_pMaterial;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    StartRecordingGXOnce();
    TestCamera_MakeIdentityCurrent();
    std::vector<uint8_t> White(8 * 8 * 4, 0xFF);
    tQFAssetPool::CreateGroup("//Vantrel", true);
    tWIIBitmap::CreateBitmap("default", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
    tWIIBitmap::CreateBitmap("specular", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
    tQFAssetPool::CreateGroup("//fuzz", true);
    m_pBitmaps[0] = tWIIBitmap::CreateBitmap("a", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
    m_pBitmaps[1] = tWIIBitmap::CreateBitmap("b", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
    // The material the passes are copied into: one effect of two maps.
    tWIIMaterial::GetAssetType();
    m_pMaterial = static_cast<tWIIMaterial*>(tQFMaterial::Create("fuzzmaterial"));
    const char* const Maps[2] = {"a", "b"};
    const int32_t Streams[2] = {tQFMaterial::DATA_UV, tQFMaterial::DATA_END};
    m_pMaterial->ClaimData(1);
    m_pMaterial->AddEffect("TEXTURED", 2, Maps, Streams, nullptr);
    m_pMaterial->Process();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  // The script in a claim of its size and a zero.
  char* pText = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Size) + 1, XQMEM_NORMAL, __LINE__, "fuzz"));
  if (!pText) return 0;
  if (Size) std::memcpy(pText, pData, Size);
  pText[Size] = 0;
  tWIIShader Shader("fuzzscript");  // no such file: an empty scripted shader
  {
    tWIIShaderParser Parser;
    Parser.ParseText(pText, static_cast<int32_t>(Size), "fuzz.tev", &Shader, 1);
  }
  tXQMem::Release(pText);

  tWIIMaterial& Material = *s_Fixture.m_pMaterial;
  Shader.CopyTEVs(&Material);
  tWIIModel Model;
  for (int32_t i = 0; i < Material.GetNumPasses(); ++i) {
    const tWIIMaterialDraw Draw = Model.MaterialDraw();
    Material.ApplyPass(i, 0, &Draw, nullptr, true);
    Material.ApplyPass(i, 0x10, nullptr, nullptr, false);
  }
  tQFBitmap* List[1] = {s_Fixture.m_pBitmaps[1]};
  Material.SetTransformUV(true, List, 1);
  Material.SetTransformUV(false, nullptr, 1);
  Material.ConvertReflectionToDiffuse(0);
  if (HostGXRecording* pRecording = HostGXGetRecording()) pRecording->Clear();
  tTEV::SetDirty();
  return 0;
}
