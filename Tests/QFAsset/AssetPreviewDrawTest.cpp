// The asset browser's previews of bitmaps and materials draw their lines in
// the detail pane (the bitmap its picture first), on the recording back end.
#include <gtest/gtest.h>

#include "QF2D/QF2D.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFMaterial/QFMaterial.h"
#include "Support/ToolDriver.h"

namespace {

template <class T>
int32_t LinesOf(T& rItem) {
  int32_t n = 0;
  rItem.PreviewLines([](const char*, float, void* p) { ++*static_cast<int32_t*>(p); }, &n);
  return n;
}

// Draws of one preview, and how far down it went.
template <class T>
size_t DrawsOf(ToolDriver& rDriver, T& rItem, float& rDown) {
  rDriver.Recording().Clear();
  float X = 300.0f, Y = 40.0f;
  rItem.Preview(X, Y);
  rDown = Y - 40.0f;
  return rDriver.Recording().draws.size();
}

}  // namespace

TEST(AssetPreviewDraw, BitmapAndMaterialPreviewsDrawTheirLines) {
  ToolDriver Driver;
  tQF2DBox Pane;
  Pane.Set(280.0f, 30.0f, 600.0f, 440.0f);
  QF2D_SetClipZone(&Pane);

  tWIIBitmap* pBitmap = tWIIBitmap::CreateBitmap("preview_pic", 64, 32, GX_TF_RGBA8, false, nullptr, nullptr);
  ASSERT_NE(pBitmap, nullptr);
  float Down = 0.0f;
  const int32_t BitmapLines = LinesOf(*pBitmap);
  const size_t BitmapDraws = DrawsOf(Driver, *pBitmap, Down);
  // 64 wide in a pane of 300 from x = 300: zoomed 4 times, 128 high.
  EXPECT_GE(Down, 128.0f + static_cast<float>(BitmapLines) * 8.0f);
  EXPECT_GT(BitmapDraws, static_cast<size_t>(BitmapLines)) << "the picture and a draw for each line";

  tQFMaterial* pMaterial = tQFMaterial::Create("preview_material");
  ASSERT_NE(pMaterial, nullptr);
  const int32_t MaterialLines = LinesOf(*pMaterial);
  EXPECT_GE(DrawsOf(Driver, *pMaterial, Down), static_cast<size_t>(MaterialLines));
  EXPECT_GE(Down, static_cast<float>(MaterialLines) * 8.0f);

  // Nothing is held for the material pane once the browser lets go.
  pMaterial->CreatePreview();
  tQFMaterial::ReleasePreview();
  Driver.Recording().Clear();
  pMaterial->PlotPreview(300.0f, 40.0f);
  EXPECT_TRUE(Driver.Recording().draws.empty());

  QF2D_SetClipZone(nullptr);
  pMaterial->Release();
  pBitmap->Release();
}
