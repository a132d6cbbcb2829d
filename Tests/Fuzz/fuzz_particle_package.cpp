// Fuzz target: arbitrary bytes read as a package through a memory path with
// the six particle types registered, beside a fixture material "mat" and a
// model "cube" instanced for 16 with a matrix per instance (found through
// the secondary search group), on the graphics layer's recording back end.
// Every emitter the load made is referenced; the reference is stepped 120
// times with its world matrix turning, culled with a fixed camera, drawn
// through the bin sort and released.  Nothing may read outside its buffers,
// and nothing may be left behind.
#include <cstdint>
#include <string>
#include <vector>

#include "MdlPack.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFFile/QFFile.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFParticle/QFParticle.h"
#include "Support/FuzzFileLayer.h"
#include "Support/GXTestSupport.h"
#include "Support/TestMaterials.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

// The fixture package's mdlpack source: the material "mat" and the model.
std::string FixtureSource() {
  TestEffect Effect;
  Effect.m_Shader = "UNTEXTURED";
  const std::string Material = TestMaterial_Description("mat", TestMaterialRecord{}, {Effect});
  return "astpack\n" + Material.substr(Material.find('\n') + 1) +
         "end\nmodel cube\n  instances 16 matrix\n  box 1 material=mat\n  lod 1 distance=1000 meshes=1\n  bounds\n";
}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-particle"};
  tQFAssetGroup* m_pFixtures = nullptr;
  tQFAssetGroup* m_pGroup = nullptr;
  void* m_pFixtureBytes = nullptr;
  qfcamera m_Camera;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    tWIIMaterial::GetAssetType();
    tWIIModel::GetAssetType();
    tWIISpriteEmitter::GetAssetType();
    tWIIPointEmitter::GetAssetType();
    tQFModelEmitter::GetAssetType();
    tQFForce::GetAssetType();
    tQFPlane::GetAssetType();
    tQFPolygon::GetAssetType();
    StartRecordingGXOnce();
    QFTrig_Initialise();
    tWIIModel::Initialise();
    QFCamera_Initialise(&m_Camera);
    QFCamera_SetCurrent(nullptr, &m_Camera);
    m_pFixtures = tQFAssetPool::CreateGroup("//fuzzfix", true);
    std::vector<uint8_t> Bytes;
    std::string Error;
    if (MdlPack_Build(FixtureSource(), "fixture.mdl", Bytes, Error)) {
      char Path[QFFILE_MEMPATH_LENGTH];
      m_pFixtureBytes = FuzzFileLayer_Copy(Bytes.data(), Bytes.size(), Path);
      tQFAssetPool::Load(Path, nullptr, true);
      tQFAsset::FlushFinaliseList();
    }
    m_pGroup = tQFAssetPool::CreateGroup("//fuzz", true);
    tQFAssetPool::SetSecondarySearchGroup(m_pFixtures);
  }
};

std::vector<tQFAsset*> All(tQFAssetGroup* pGroup, uint32_t Type) {
  std::vector<tQFAsset*> Found;
  tQFAssetIteratorBase Assets(pGroup, true);
  while (tQFAsset* p = Assets.GetNext())
    if (p->GetTypeID() == Type) Found.push_back(p);
  return Found;
}

tQFEmitter* AsEmitter(tQFAsset* p) { return static_cast<tQFEmitter*>(static_cast<tQFAssetReferenceable*>(p)); }

// Draws what the bin sort holds; the recording keeps only the last draws
// (a point emitter sends one line per particle).
void DrawQueued() {
  tQFBinSort::SortMeshList(0);
  if (HostGXRecording* pRecording = HostGXGetRecording()) pRecording->Clear();
}

void Exercise(tQFEmitter& rSource, qfcamera* pCamera) {
  tQFAssetReferenceable* pRef = tQFAssetPool::Reference("fuzzref", rSource.GetTypeID(), rSource, 0);
  if (!pRef) return;
  tQFEmitter* p = static_cast<tQFEmitter*>(pRef);
  p->SetDrag(0.1f);
  for (int32_t Frame = 0; Frame < 120; ++Frame) {
    msmatrix Turn;
    QFMatrix_CreateIR(&Turn, Frame * 30, Frame * 7, 0);
    Turn.m44[1][3] = 300.0f;
    *p->GetStack() = Turn;
    if (Frame == 60) p->SetDormant(true);
    if (Frame == 90) p->SetDormant(false);
    const tQFCullResult Result = p->IsVisible(QFCULL_ONSCREEN, pCamera);
    if (Result != QFCULL_CULLED) p->Process(pCamera, Result);
    if (Frame % 40 == 39) DrawQueued();
  }
  DrawQueued();
  p->IsActive();
  p->Release();
  for (int32_t i = 0; i < 4; ++i) tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
}

void DeleteAll(tQFAssetGroup* pGroup, uint32_t Type) {
  for (std::vector<tQFAsset*> Left = All(pGroup, Type); !Left.empty(); Left = All(pGroup, Type)) {
    tQFAsset* pVictim = Left[0];
    for (tQFAsset* p : Left)
      if (p->GetAssetReferenceable() && p->GetAssetReferenceable()->ReferenceOf()) pVictim = p;
    QFDelete(pVictim);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);
  tQFBinSort::InitSort(8, 256, 2048);
  tQFEmitter::SetRandSeed(0);

  char Path[QFFILE_MEMPATH_LENGTH];
  void* pCopy = FuzzFileLayer_Copy(pData, Size, Path);
  tQFAssetPool::Load(Path, nullptr, true);
  tQFAsset::FlushFinaliseList();
  tXQMem::Release(pCopy);
  const uint32_t Emitters[] = {tQFSpriteEmitter::TypeID, tQFPointEmitter::TypeID, tQFModelEmitter::TypeID};
  for (uint32_t Type : Emitters)
    for (tQFAsset* p : All(s_Fixture.m_pGroup, Type)) Exercise(*AsEmitter(p), &s_Fixture.m_Camera);
  // Emitters (which hold the rest), then whatever the package made.
  for (uint32_t Type : Emitters) DeleteAll(s_Fixture.m_pGroup, Type);
  DeleteAll(s_Fixture.m_pGroup, tQFModel::TypeID);
  for (;;) {
    tQFAssetIteratorBase Assets(s_Fixture.m_pGroup, true);
    tQFAsset* p = Assets.GetNext();
    if (!p) break;
    QFDelete(p);
  }
  tQFBinSort::Release();
  return 0;
}
