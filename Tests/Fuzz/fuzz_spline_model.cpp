// Fuzz target: arbitrary bytes read as an asset package with the spline
// model types registered.  Every model the load made holds in each chunk as
// many knots as its block has room for (each knot is read); each model is
// referenced, the reference's chunks share their source's knots, and both
// are released: nothing may read outside its buffers or be left behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"
#include "ZNSpline/ZNSplineModel.h"

namespace {

void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_spline_model: %s\n", pWhat);
    std::abort();
  }
}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-spline"};
  tQFAssetGroup* m_pGroup;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    tZNSplineModel::GetAssetType();
    m_pGroup = tQFAssetPool::CreateGroup("//fuzz", true);
  }
};

std::vector<tZNSplineModel*> Models() {
  std::vector<tZNSplineModel*> Found;
  tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = Assets.GetNext())
    if (p->GetTypeID() == tZNSplineModel::TypeID) Found.push_back(static_cast<tZNSplineModel*>(p));
  return Found;
}

// Reads every knot of every chunk, so that a block shorter than its count
// is seen.
float Exercise(tZNSplineModel& rModel) {
  float Sum = 0.0f;
  tQFAssetChunkIterator<tZNSplineModel::tSpline> Splines(&rModel);
  while (tZNSplineModel::tSpline* p = Splines.GetNext()) {
    const uint32_t Count = p->GetNumKnots();
    Check(Count == 0 || p->GetKnots() != nullptr, "knots counted without a block");
    if (!p->SharesKnots())
      Check(static_cast<int64_t>(Count) * 40 <= tXQMem::GetSize(const_cast<tZNSplineModel::tKnot*>(p->GetKnots())),
            "a knot block shorter than its count");
    for (uint32_t k = 0; k < Count; ++k) Sum += p->GetKnots()[k].m_PosX + p->GetKnots()[k].m_OutVecZ;
    p->PreviewLines([](const char*, float, void*) {}, nullptr);
  }
  rModel.PreviewLines([](const char*, float, void*) {}, nullptr);
  Check(rModel.IsVisible(QFCULL_ONSCREEN, nullptr) == QFCULL_CULLED, "a spline model answered visible");
  return Sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);
  tQFAssetBlock Block;
  void* pCopy = FuzzFileLayer_LoadPackage(pData, Size, &Block);
  volatile float Sink = 0.0f;
  for (tZNSplineModel* pModel : Models()) {
    if (pModel->ReferenceOf()) continue;
    Sink = Sink + Exercise(*pModel);
    tZNSplineModel* pCopyOf = tQFAssetPool::Reference<tZNSplineModel>("fuzz_reference", *pModel, 0);
    if (!pCopyOf) continue;
    Sink = Sink + Exercise(*pCopyOf);
    tQFAssetChunkIterator<tZNSplineModel::tSpline> Copies(pCopyOf);
    while (tZNSplineModel::tSpline* p = Copies.GetNext())
      Check(!p->ReferenceOf() || p->GetKnots() ==
                                     static_cast<tZNSplineModel::tSpline*>(p->ReferenceOf())->GetKnots(),
            "a reference does not share its source's knots");
    pCopyOf->Release();
  }
  Block.Release();
  tQFAsset::FlushFinaliseList();
  tXQMem::Release(pCopy);
  // Whatever the load made and nobody holds: references first, since an
  // asset that others refer to stays.
  for (int Pass = 0; Pass < 1000; ++Pass) {
    std::vector<tZNSplineModel*> Left = Models();
    if (Left.empty()) break;
    tZNSplineModel* pVictim = Left.front();
    for (tZNSplineModel* p : Left)
      if (p->ReferenceOf()) pVictim = p;
    QFDelete(pVictim);
  }
  Check(Models().empty(), "a spline model could not be destroyed");
  for (tQFAssetGroup* p = s_Fixture.m_pGroup->GetChild(); p;) {
    tQFAssetGroup* pNext = p->GetNext();
    p->Delete(false);
    p = pNext;
  }
  return 0;
}
