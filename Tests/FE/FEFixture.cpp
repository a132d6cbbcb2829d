/*
 * Turns picture records and bitmaps into packages the tests can load, and drives the loading
 * manager by hand. LoadContent replaces the static content package, while WritePicture puts the
 * bitmap files that its records name on the disc folder. Settle or Drain then runs updates and
 * frames from the test's thread. Package and manager are shared by all tests, so TearDown shuts
 * down the one and clears the other.
 */
#include "FEFixture.h"

#include <cstdio>

#include "DBPackFormat.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/TestAssets.h"
#include "Support/TestSettings.h"
#include "Support/WaitFor.h"
#include "XQMem/XQMem.h"

// Nine significant digits bring a float back unchanged from the text.
std::string Aspect(int32_t Type, float X, float Y, float W, float H) {
  char Text[160];
  std::snprintf(Text, sizeof(Text), "aspect { aspect %d x %.9g y %.9g width %.9g height %.9g }\n", static_cast<int>(Type),
                static_cast<double>(X), static_cast<double>(Y), static_cast<double>(W), static_cast<double>(H));
  return Text;
}

std::string Picture(int32_t ID, const std::string& AssetFile, const std::string& Aspects) {
  return "picture { picture_id " + std::to_string(ID) + " asset_file_name \"" + AssetFile + "\"\n" + Aspects + "}\n";
}

tBmPackBitmap PictureBitmap(const std::string& Name, int32_t W, int32_t H, int32_t SW, int32_t SH) {
  tBmPackBitmap b;
  b.m_Name = Name;
  b.m_Format = GX_TF_RGB5A3;
  BmPack_Fill(b, W, H, 0x336699FF);
  // SH counts only with a positive SW.
  if (SW > 0) {
    b.m_SpriteWidth = SW;
    b.m_SpriteHeight = SH;
  }
  return b;
}

void FETest::SetUp() {
  PackageTest::SetUp();
  TestSettings_SetWideScreen(false);
  TestScreen_Start2D();
  tWIIBitmap::GetAssetType();
  tDBPackage::Get().Clear();
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
}

void FETest::TearDown() {
  tLoadingManager::Shutdown();
  PresentFrames(3);
  // Bitmaps left anywhere go too.
  for (;;) {
    // Deleting changes the pool being walked, so each deletion starts a new walk; three bitmaps
    // take four walks.
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    tQFAsset* pBitmap = nullptr;
    while (tQFAsset* p = Assets.GetNext())
      if (p->GetTypeID() == tQFBitmap::TypeID) {
        pBitmap = p;
        break;
      }
    if (!pBitmap) break;
    QFDelete(pBitmap);
  }
  tDBPackage::Get().Clear();
  TestSettings_SetWideScreen(false);
  PackageTest::TearDown();
}

void FETest::LoadContent(const std::string& Source) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  // A failure here leaves the earlier records in place, and returns only from this helper: the
  // calling test runs on.
  ASSERT_TRUE(DBPack_WriteText(Source, Bytes, Error)) << Error;
  tDBPackage::Get().Clear();
  ASSERT_TRUE(tDBPackage::Get().AddFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size())));
}

void FETest::WritePicture(const std::string& Name, const std::vector<tBmPackBitmap>& Bitmaps) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  ASSERT_TRUE(BmPack_Write(Bitmaps, false, Bytes, Error)) << Error;
  WriteBytes(Name + ".ast", Bytes);
}

bool FETest::Settle(tFEMediaItemSet& rSet) {
  return WaitFor([&] {
    g_pLoadingManager->Update();
    PresentFrames(1);
    rSet.Update();
    return !rSet.AreAnyPending();
  });
}

// Unlike Settle, updates the manager only after the wait, and does so even when the wait failed.
bool FETest::Drain() {
  const bool bIdle = WaitFor(
      [&] { return !g_pLoadingManager->AreFileLoadsPending() && g_pLoadingManager->IsLoadingThreadWaiting(); });
  g_pLoadingManager->Update();
  PresentFrames(2);
  g_pLoadingManager->Update();
  return bIdle;
}
