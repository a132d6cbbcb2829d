// Fuzz target: arbitrary bytes read as a package through a memory path with
// the material, effect and shader types registered and two bitmaps loaded;
// every material the load made then has its passes applied on the graphics
// layer's recording back end, its bitmaps changed, its UV transforms turned
// on and off, drawn on a rectangle, copied by reference and released.
// Nothing may read outside its buffers, and nothing may be left behind.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QF3D/TEV.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFile/QFFile.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaterial/WIIShader.h"
#include "QFModel/WIIModel.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/FuzzFileLayer.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-material"};
  tQFAssetGroup* m_pGroup;
  ScopedTestScreen* m_pScreen;
  tWIIBitmap* m_pBitmaps[2];

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    StartRecordingGXOnce();
    m_pScreen = new ScopedTestScreen(GXEurgb60Hz480IntDf);
    TestCamera_MakeIdentityCurrent();
    tWIIMaterial::GetAssetType();
    tWIIShader::GetAssetType();
    std::vector<uint8_t> White(8 * 8 * 4, 0xFF);
    tQFAssetPool::CreateGroup("//Vantrel", true);
    tWIIBitmap::CreateBitmap("Default", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
    tWIIBitmap::CreateBitmap("specular", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
    m_pGroup = tQFAssetPool::CreateGroup("//fuzz", true);
    m_pBitmaps[0] = tWIIBitmap::CreateBitmap("a", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
    m_pBitmaps[1] = tWIIBitmap::CreateBitmap("b", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
  }
};

std::vector<tWIIMaterial*> Materials() {
  std::vector<tWIIMaterial*> All;
  tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = Assets.GetNext())
    if (p->GetTypeID() == tQFMaterial::TypeID) All.push_back(static_cast<tWIIMaterial*>(p));
  return All;
}

void Exercise(tWIIMaterial& rMaterial, tFixture& rFixture) {
  tWIIModel Model;
  for (int32_t i = 0; i < rMaterial.GetNumPasses(); ++i) {
    const tWIIMaterialDraw Draw = Model.MaterialDraw();
    rMaterial.ApplyPass(i, 0, &Draw, nullptr, true);
    rMaterial.ApplyPass(i, 0x100, nullptr, nullptr, false);
  }
  rMaterial.ChangeBitmap(rFixture.m_pBitmaps[0], rFixture.m_pBitmaps[1]);
  rMaterial.ChangeBitmap(0, 1, rFixture.m_pBitmaps[0]);
  tQFBitmap* List[2] = {rFixture.m_pBitmaps[0], rFixture.m_pBitmaps[1]};
  rMaterial.SetTransformUV(true, List, 2);
  rMaterial.SetTransformUVParam(1024, 0.5f, 0.5f, 2.0f, 2.0f, nullptr);
  if (rMaterial.GetNumPasses() > 0) rMaterial.ApplyPass(0, 0, nullptr, nullptr, false);
  rMaterial.SetTransformUV(false, nullptr, 1);
  rMaterial.SetAlphaTest(128, 7);
  rMaterial.ConvertReflectionToDiffuse(0);
  rMaterial.Render(10.0f, 10.0f, 100.0f, 50.0f);
  float X = 0, Y = 0;
  rMaterial.Preview(X, Y);
  for (int32_t e = 0; e < rMaterial.GetNumEffects(); ++e)
    if (tQFMaterial::tEffect* p = rMaterial.GetEffect(e)) p->Preview(X, Y);
  tQFAssetReferenceable* pCopy = tQFAssetPool::Reference<tQFMaterial>(nullptr, rMaterial, 0);
  if (pCopy) {
    tWIIMaterial* pWII = static_cast<tWIIMaterial*>(pCopy);
    if (pWII->GetNumPasses() > 0) pWII->ApplyPass(0, 0, nullptr, nullptr, false);
    pCopy->DecRef();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);

  tXQMem::Release(FuzzFileLayer_LoadPackage(pData, Size, nullptr));
  // References first (they hold their parents), then the rest.
  std::vector<tWIIMaterial*> Loaded = Materials();
  for (tWIIMaterial* p : Loaded)
    if (!p->ReferenceOf()) Exercise(*p, s_Fixture);
  if (HostGXRecording* pRecording = HostGXGetRecording()) pRecording->Clear();
  for (std::vector<tWIIMaterial*> Left = Materials(); !Left.empty(); Left = Materials()) {
    tWIIMaterial* pVictim = Left[0];
    for (tWIIMaterial* p : Left)
      if (p->ReferenceOf()) pVictim = p;
    QFDelete(pVictim);
  }
  // Scripted shaders a name asked for.
  for (bool bAgain = true; bAgain;) {
    bAgain = false;
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    while (tQFAsset* p = Assets.GetNext())
      if (p->GetTypeID() == tQFShader::TypeID &&
          static_cast<tWIIShader*>(p)->GetShaderID() == tWIIShader::SHADER_SCRIPTED) {
        QFDelete(p);
        bAgain = true;
        break;
      }
  }
  tTEV::SetDirty();
  return 0;
}
