// Fuzz target: arbitrary bytes read as a package through a memory path with
// the container, the three cull volumes and the light types registered; then
// a pass over every container without a parent with a fixed camera, a light
// list over each such root, a choice of 16 lights for a fixed sphere, every
// preview built, every light's shadow camera placed over a fixed sphere on
// the recording back end with the screen's light buffers made (its lookup
// matrix must be finite), and the package's block released.  Nothing may read outside
// its buffers, recurse without end, or be left behind.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFFile/QFFile.h"
#include "QFLight/QFLight.h"
#include "QFLight/WIILight.h"
#include "QFMaths/QFTrig.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"
#include "Support/FuzzFileLayer.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-world"};
  tQFAssetGroup* m_pGroup;
  ScopedTestScreen* m_pScreen;
  qfcamera m_Camera;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    QFTrig_Initialise();
    StartRecordingGXOnce();
    m_pScreen = new ScopedTestScreen(GXEurgb60Hz480IntDf);
    TestScreen_Start2D();
    QFScreen_CreateLightBuffers();
    QFCamera_Initialise(&m_Camera);
    m_Camera.Location = qfvector(0.0f, -100.0f, 10.0f);
    m_Camera.Target = qfvector(0.0f, 0.0f, 0.0f);
    QFCamera_SetCurrent(nullptr, &m_Camera);
    tQFWorldNode_List::GetAssetType();
    tQFWorldAPI_BoundingBox::GetAssetType();
    tWIILight::GetAssetType();
    m_pGroup = tQFAssetPool::CreateGroup("//fuzz", true);
  }
};

std::vector<tQFAsset*> AssetsOf(uint32_t Type) {
  std::vector<tQFAsset*> All;
  tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = Assets.GetNext())
    if (p->GetTypeID() == Type) All.push_back(p);
  return All;
}

void DestroyAll(uint32_t Type) {
  for (std::vector<tQFAsset*> Left = AssetsOf(Type); !Left.empty(); Left = AssetsOf(Type)) QFDelete(Left[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);
  tQFLight::ClearLights();

  tQFAssetBlock Block;
  tXQMem::Release(FuzzFileLayer_LoadPackage(pData, Size, &Block));

  std::vector<tQFWorldNode_LightList*> LightLists;
  auto Line = [](const char*, float, void*) {};
  for (tQFAsset* p : AssetsOf(tQFWorldNode_List::TypeID)) {
    tQFWorldNode_List* pNode = static_cast<tQFWorldNode_List*>(p);
    pNode->PreviewLines(Line, nullptr);
    if (pNode->GetpParent()) continue;
    LightLists.push_back(new (XQMEM_NORMAL, __LINE__, "fuzz_world") tQFWorldNode_LightList(pNode));
    LightLists.back()->Process(&s_Fixture.m_Camera);
    pNode->ProcessWorld(&s_Fixture.m_Camera, false);
    pNode->ProcessWorld(&s_Fixture.m_Camera, true);
  }
  for (tQFAsset* p : AssetsOf(tQFLight::TypeID)) {
    tQFLight* pLight = static_cast<tQFLight*>(p);
    pLight->PreviewLines(Line, nullptr);
    pLight->Plot();
    tWIILight* pConsole = tWIILight::FromLight(pLight);
    if (!pConsole) continue;
    pConsole->SetShadowExtents(qfvector(10.0f, -20.0f, 5.0f), 50.0f);
    pConsole->BeginShadowRendering(0, nullptr, 32.0f, 80000.0f);
    pConsole->EndShadowRendering();
    msmatrix UV;
    pConsole->GetShadowUVMatrix(&UV);
    for (int32_t i = 0; i < 16; ++i)
      if (!std::isfinite(UV[i])) std::abort();
  }
  tQFCullSphere Sphere;
  Sphere.m_Centre = qfvector(0.0f, 0.0f, 0.0f);
  Sphere.m_Radius = 10.0f;
  tQFLight::tLightInfo* Chosen[16];
  tQFLight::GetLights(Sphere, 16, Chosen, 0xFFFFFFFFu);
  for (tQFWorldNode_LightList* p : LightLists) QFDelete(p);
  tQFLight::ClearLights();

  Block.Release();
  // Placeholders nothing loaded: containers first (they hold their objects).
  DestroyAll(tQFWorldNode_List::TypeID);
  for (uint32_t Type : {tQFWorldAPI_BoundingBox::TypeID, tQFWorldAPI_BoundingSphere::TypeID,
                        tQFWorldAPI_BBXPortal::TypeID, tQFLight::TypeID})
    DestroyAll(Type);
  return 0;
}
