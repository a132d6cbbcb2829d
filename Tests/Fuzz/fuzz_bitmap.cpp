// Fuzz target: arbitrary bytes read as a package of bitmaps through a memory
// path with the console bitmap type registered; every bitmap the load made is
// then finalised on the graphics layer's recording back end, bound, plotted
// (plain, both scaled forms, a sub-set half off the sprite), measured and
// released.  Nothing may read outside its buffers, and nothing may be left
// behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFile/QFFile.h"
#include "Support/FuzzFileLayer.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_bitmap: %s\n", pWhat);
    std::abort();
  }
}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-bitmap"};
  tQFAssetGroup* m_pGroup;
  ScopedTestScreen* m_pScreen;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    StartRecordingGXOnce();
    m_pScreen = new ScopedTestScreen(GXEurgb60Hz480IntDf);
    TestCamera_MakeIdentityCurrent();
    QF2D_Initialise();
    tWIIBitmap::GetAssetType();
    m_pGroup = tQFAssetPool::CreateGroup("fuzz", true);
  }
};

std::vector<tWIIBitmap*> Bitmaps() {
  std::vector<tWIIBitmap*> All;
  tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = Assets.GetNext())
    if (p->GetTypeID() == tQFBitmap::TypeID) All.push_back(static_cast<tWIIBitmap*>(p));
  return All;
}

void Exercise(tWIIBitmap& rBitmap) {
  rBitmap.UseTexture(GX_TEXMAP0, GX_TLUT1);
  rBitmap.UseTexture(GX_TEXMAP1, GX_TLUT1);
  rBitmap.Plot(100.0f, 50.0f, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF);
  rBitmap.PlotAsBG(tQFBitmap::PLOTMODULATEALPHA, 0x80808080);
  rBitmap.PlotScaled(tQF2DBox{{10, 10}, {300, 200}}, tQFBitmap::PLOTMODULATE, 0xFFFFFFFF, 1.0f);
  rBitmap.PlotScaled(tQF2DBox{{10, 10}, {12, 12}}, tQFBitmap::PLOTSOLID, 0xFFFFFFFF, 3.0f);
  tQF2DBoxColUV ColUV;
  ColUV.TopLeft = tQF2DCoordColUV{0, 0, 0, -0.25f, 0.1f};
  ColUV.BotRight = tQF2DCoordColUV{320, 240, 0, 1.25f, 0.9f};
  const uint32_t Corners[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
  std::memcpy(ColUV.m_Colour, Corners, sizeof(Corners));
  rBitmap.PlotScaled(&ColUV, tQFBitmap::PLOTMODULATE);
  ColUV.TopLeft.V = 1.0f;
  ColUV.BotRight.V = 0.0f;
  rBitmap.PlotScaled(&ColUV, tQFBitmap::PLOTMODULATE);
  const float W = rBitmap.GetSpriteWidth(), H = rBitmap.GetSpriteHeight();
  const tQFBitmap::tSubSet SubSet{-W / 2, -H / 3, W / 2, H * 1.5f, 0xFFFFFFFF, 0x000000FF, 0xFF00FFFF, 0x00FF0000};
  const tQF2DBox Box{{50, 60}, {150, 90}};
  rBitmap.PlotSubSet(&SubSet, &Box, tQFBitmap::PLOTMODULATE);
  rBitmap.GetImageSize(true);
  rBitmap.GetImageSize(false);
  rBitmap.GetDataSize();
  rBitmap.DoGetSize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);

  tQFAssetBlock Block;
  tXQMem::Release(FuzzFileLayer_LoadPackage(pData, Size, &Block));
  for (tWIIBitmap* p : Bitmaps()) Exercise(*p);
  HostGXRecording* pRecording = HostGXGetRecording();
  if (pRecording) pRecording->Clear();
  Block.Release();

  // Whatever the load made: the slices' references go first (which may
  // destroy slices, so each pass looks again), then the bitmaps.
  for (bool bAgain = true; bAgain;) {
    bAgain = false;
    for (tWIIBitmap* p : Bitmaps())
      if (p->GetNumSlices() > 0) {
        p->ReleaseExtraInfo();
        bAgain = true;
        break;
      }
  }
  for (std::vector<tWIIBitmap*> Left = Bitmaps(); !Left.empty(); Left = Bitmaps()) QFDelete(Left[0]);
  for (tQFAssetGroup* p = s_Fixture.m_pGroup->GetChild(); p;) {
    tQFAssetGroup* pNext = p->GetNext();
    p->Delete(false);
    p = pNext;
  }
  return 0;
}
