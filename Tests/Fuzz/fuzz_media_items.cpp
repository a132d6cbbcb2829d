// Media items over arbitrary content: the bytes as content package 1; every
// picture record's transform at each aspect on three bitmaps, each checked
// to be finite and inside the texture; then every record's id added to a set
// with loading suspended, its paths written into small and large buffers,
// the id list read with a small capacity, the loads cancelled and the set
// released.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DB/DBImage.h"
#include "DB/DBRecords.h"
#include "FE/FEMediaItem.h"
#include "FE/FEUtil.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TestBitmaps.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-media"};
  tQFBitmap* m_pBitmaps[3] = {};
  tFixture() {
    FuzzFileLayer_Start(m_Root);
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(true);
    g_pLoadingManager->SuspendLoading(true);
    const int32_t Sizes[3][4] = {{1, 1, 1, 1}, {512, 512, 400, 300}, {64, 64, 0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
      tWIIBitmap* p = TestBitmap_New("fuzz", tQFAssetPool::GetRoot());
      TestBitmap_SetSize(p, Sizes[i][0], Sizes[i][1], Sizes[i][2], Sizes[i][3], tQFBitmap::BITMAP_SPRITE);
      m_pBitmaps[i] = p;
    }
  }
};

void Check(const tUVTransform& UV) {
  const float Values[4] = {UV.m_fTransU, UV.m_fTransV, UV.m_fScaleU, UV.m_fScaleV};
  for (const float v : Values)
    if (!std::isfinite(v) || v < 0.0f) std::abort();
  if (UV.m_fTransU + UV.m_fScaleU > 1.0f + 1e-6f || UV.m_fTransV + UV.m_fScaleV > 1.0f + 1e-6f) std::abort();
}

const tDBImageAspectRatio ASPECTS[] = {DB_ASPECT_RATIO_UNSET, DB_ASPECT_RATIO_1_1, DB_ASPECT_RATIO_2_3,
                                       DB_ASPECT_RATIO_3_2,   DB_ASPECT_RATIO_4_3, DB_ASPECT_RATIO_16_9};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  tDBPackage& DB = tDBPackage::Get();
  DB.Clear();
  DB.AddFromBuffer(1, pData, static_cast<int32_t>(Size));
  for (int32_t i = 0; i < DB.GetImageCount(); ++i) {
    const tDBImage* pImage = DB.GetImageByIndex(i);
    for (tQFBitmap* pBitmap : s_Fixture.m_pBitmaps)
      for (const tDBImageAspectRatio Aspect : ASPECTS) {
        tUVTransform UV;
        tFEUtil::CalcUVTransform(&UV, pBitmap, pImage, Aspect);
        Check(UV);
        tFEUtil::CalcUVTransformImageID(&UV, pBitmap, pImage->GetImageID(), Aspect);
        Check(UV);
      }
  }
  {
    tFEMediaItemSet Set;
    for (int32_t i = 0; i < DB.GetImageCount(); ++i) Set.AddImage(DB.GetImageByIndex(i), (i & 1) == 0);
    for (tFEMediaItem* p = Set.GetFirstItem(); p; p = Set.GetNextItem(p)) {
      char Small[8] = "";
      char Large[256] = "";
      p->GetPath(Small);
      p->GetPath(Large);
    }
    int32_t List[3];
    int32_t Count = 3;
    Set.GetImageIDList(List, Count);
    Set.CancelLoading();
    Set.Release();
  }
  DB.Clear();
  return 0;
}
