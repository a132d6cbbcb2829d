// Fuzz target: arbitrary bytes read as a package through a memory path with
// the console model, skeleton and material types registered, on the graphics
// layer's recording back end; every model the load made then answers its LOD,
// mesh, material, bounds and weight look-ups, chooses its LOD both ways, is
// culled, processed and drawn through the bin sort in the normal, picking and
// light-buffer modes, has its instancing read back, every vertex stream read
// and written, its morph sliders (NaN and out of range) and key frames (keys
// outside 0 … 32) applied to every level and drawn again, its alpha set, is
// referenced with each reference flag, builds its collision remap and is
// reset; every skeleton
// answers its accessors.  Nothing may read outside its buffers, and nothing
// may be left behind.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFFile/QFFile.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/WIIModel.h"
#include "Support/FuzzFileLayer.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-model"};
  tQFAssetGroup* m_pGroup;
  qfcamera m_Camera;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    tWIIMaterial::GetAssetType();
    tWIIModel::GetAssetType();
    tQFSkeleton::GetAssetType();
    StartRecordingGXOnce();
    tWIIModel::Initialise();
    QFCamera_Initialise(&m_Camera);
    QFCamera_SetCurrent(nullptr, &m_Camera);
    m_pGroup = tQFAssetPool::CreateGroup("//fuzz", true);
  }
};

template <class T>
std::vector<T*> All(uint32_t Type) {
  std::vector<T*> Found;
  tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = Assets.GetNext())
    if (p->GetTypeID() == Type) Found.push_back(static_cast<T*>(p));
  return Found;
}

void Exercise(tWIIModel& rModel, qfcamera* pCamera) {
  for (int32_t l = -1; l <= rModel.GetNumLODs(); ++l) {
    tQFModel::tLOD* pLOD = rModel.GetLOD(l);
    for (int32_t m = -1; m <= rModel.GetNumMeshes(l); ++m) {
      rModel.GetMaterial(l, m);
      if (pLOD) pLOD->GetMesh(m);
    }
    if (pLOD) {
      for (int32_t d = 0; d < pLOD->GetNumDataChunks(); ++d) pLOD->GetGroupRanges(pLOD->GetGroupData(d));
      if (pLOD->GetSkel()) pLOD->GetSkel()->GetNumBones();
    }
  }
  if (tQFModel::tBounds* pBounds = rModel.GetBound()) pBounds->GetCullSphere();
  for (tQFAsset::tChunk* p = rModel.GetChunks(); p; p = p->Next()) {
    if (p->GetTypeID() == tQFModel::tWeight::TypeID) {
      tQFModel::tWeight* w = static_cast<tQFModel::tWeight*>(p);
      for (int32_t v = -1; v <= w->GetNumVerts() && v < 64; ++v) w->GetVertWeight(v);
    }
    if (p->GetTypeID() == tQFModel::tData::TypeID) static_cast<tQFModel::tData*>(p)->GetMix();
  }
  rModel.GetRequiredLOD(123.0f);
  float Distance;
  rModel.GetRequiredLOD(pCamera, &Distance);
  if (rModel.GetMatrixStack()) {
    msmatrix* pStack = rModel.GetMatrixStack();
    pStack[0] = *QFMatrix_GetUnity();
    pStack[0].m[1][3] = 20.0f;
  }
  for (int32_t Mode = 0; Mode < 3; ++Mode) {
    tQFLight Light;
    tQFModel::SetPickingMode(Mode == 1);
    if (Mode == 2) {
      tWIIModel::tMesh::SetLightBufferLight(&Light);
      tWIIModel::tMesh::SetLightBufferCamera(pCamera);
    }
    const tQFCullResult Result = rModel.IsVisible(QFCULL_ONSCREEN, pCamera);
    if (Result != QFCULL_CULLED) rModel.Process(pCamera, Result);
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
    tWIIModel::tMesh::SetLightBufferLight(nullptr);
    tWIIModel::tMesh::SetLightBufferCamera(nullptr);
  }
  tQFModel::SetPickingMode(false);
  HostGXGetRecording()->Clear();
  for (tQFAsset::tChunk* p = rModel.GetChunks(); p; p = p->Next()) {
    if (p->GetTypeID() != tQFModel::tData::TypeID) continue;
    tWIIModel::tData* d = static_cast<tWIIModel::tData*>(p);
    const float Values[4] = {0.5f, -0.5f, 0.25f, 1.0f};
    for (int32_t Stream = -1; Stream <= tQFModel::tData::MAX_STREAMS; ++Stream)
      for (int32_t v : {-1, 0, d->GetNumPoints() - 1, d->GetNumPoints()}) {
        // The element may be in a fixed-point stream (its address then
        // need not suit a float): its first byte is what is read.
        if (const float* pElement = d->GetVertex(Stream, v)) {
          volatile uint8_t Sink = *reinterpret_cast<const uint8_t*>(pElement);
          (void)Sink;
        }
        d->SetVertex(Stream, v, Values);
      }
  }
  // Sliders inside, at and past their range, and NaN; key frames inside and
  // outside 0 … 32 with interpolations inside and outside 0 … 1.  Each is
  // applied to every level, then the model is drawn (skinned meshes skin
  // their morphed inputs).
  std::vector<float> Sliders(static_cast<size_t>(rModel.GetNumMorphTargets()) + 1, 0.5f);
  for (float Slider : {0.0f, 0.5f, 1.0f, 2.0f, -1.0f, NAN}) {
    for (size_t i = 0; i < Sliders.size(); ++i) Sliders[i] = i % 2 ? Slider : 0.5f;
    rModel.Morph(Sliders.data());
    for (int32_t l = 0; l < rModel.GetNumLODs(); ++l) rModel.ApplyMorph(l);
  }
  const int32_t Keys[][2] = {{-1, 0}, {0, 2}, {2, 2}, {32, 33}, {1000, 1}};
  for (const auto& k : Keys)
    for (float t : {-0.5f, 0.25f, 1.5f}) {
      rModel.KeyFrameMorph(k[0], k[1], t);
      for (int32_t l = 0; l < rModel.GetNumLODs(); ++l) rModel.ApplyKeyFrameMorph(l);
    }
  {
    const tQFCullResult Result = rModel.IsVisible(QFCULL_ONSCREEN, pCamera);
    if (Result != QFCULL_CULLED) rModel.Process(pCamera, Result);
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  }
  rModel.SetAlpha(128);
  rModel.SetAlpha(255);
  if (const int8_t* pList = rModel.GetInstancedStreamList()) {
    const int32_t Bytes = rModel.GetMaxInstances() * rModel.GetInstancedStride();
    volatile uint8_t Sum = 0;
    for (int32_t i = 0; i < Bytes; ++i) Sum = Sum + static_cast<const uint8_t*>(rModel.GetInstancedData())[i];
    for (int32_t i = 0; pList[i] != tQFModel::INSTANCED_END; ++i) Sum = Sum + static_cast<uint8_t>(pList[i]);
  }
  for (uint32_t Flags : {0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x80u}) {
    tQFModel* pRef = tQFAssetPool::Reference<tQFModel>(nullptr, rModel, Flags);
    if (!pRef) continue;
    const tQFCullResult r = pRef->IsVisible(QFCULL_ONSCREEN, pCamera);
    if (r != QFCULL_CULLED) pRef->Process(pCamera, r);
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
    pRef->Release();
  }
  rModel.CollisionInit();
}

void Exercise(tQFSkeleton& rSkeleton) {
  for (int32_t b = -1; b <= rSkeleton.GetNumBones() && b < 64; ++b) {
    rSkeleton.GetBone(b);
    rSkeleton.GetInvBone(b);
    rSkeleton.GetBoneParent(b);
    rSkeleton.GetBoneLength(b);
    if (const char* pName = rSkeleton.GetBoneName(b)) (void)pName[0];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);
  tQFBinSort::InitSort(8, 256, 2048);

  char Path[QFFILE_MEMPATH_LENGTH];
  void* pCopy = FuzzFileLayer_Copy(pData, Size, Path);
  tQFAssetPool::Load(Path, nullptr, true);
  tQFAsset::FlushFinaliseList();
  tXQMem::Release(pCopy);
  for (tWIIModel* p : All<tWIIModel>(tQFModel::TypeID))
    if (!p->ReferenceOf()) Exercise(*p, &s_Fixture.m_Camera);
  for (tQFSkeleton* p : All<tQFSkeleton>(tQFSkeleton::TypeID)) Exercise(*p);
  // A model's Reset releases its shadow model, which may then go: the list
  // is taken again after each Reset.
  std::vector<tWIIModel*> Done;
  for (;;) {
    tWIIModel* pNext = nullptr;
    for (tWIIModel* p : All<tWIIModel>(tQFModel::TypeID))
      if (std::find(Done.begin(), Done.end(), p) == Done.end()) {
        pNext = p;
        break;
      }
    if (!pNext) break;
    pNext->Reset();
    Done.push_back(pNext);
  }
  // References first (they hold their parents), then models, skeletons and materials.
  for (uint32_t Type : {tQFModel::TypeID, tQFSkeleton::TypeID, tQFMaterial::TypeID})
    for (std::vector<tQFAsset*> Left = All<tQFAsset>(Type); !Left.empty(); Left = All<tQFAsset>(Type)) {
      tQFAsset* pVictim = Left[0];
      for (tQFAsset* p : Left)
        if (p->GetAssetReferenceable() && p->GetAssetReferenceable()->ReferenceOf()) pVictim = p;
      QFDelete(pVictim);
    }
  tQFBinSort::Release();
  return 0;
}
