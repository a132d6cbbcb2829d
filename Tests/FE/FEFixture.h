// Media items on the real loading manager (with its thread; the test is the
// main thread), content packages written by the content writer library and
// bitmap packages written by bmpack onto the test's disc folder, drawn on
// the graphics layer's recording back end at 640 × 480.
//
//   class MyTest : public FETest {};
//   TEST_F(MyTest, Loads) {
//     LoadContent(Picture(201, "images/1/201"));
//     WritePicture("images/1/201", "201");
//     tFEMediaItemSet Set;
//     tFEMediaItem* pItem = Set.AddImage(201, true);
//     ASSERT_TRUE(Settle(Set));
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmPack.h"
#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "Support/GXTestSupport.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

// A picture record: its id, asset file name and crops, "aspect A x y w h"
// entries as the content writer's source text.
std::string Picture(int32_t ID, const std::string& AssetFile, const std::string& Aspects = "");
// One crop entry of a picture record.
std::string Aspect(int32_t Type, float X, float Y, float W, float H);

// A W × H picture of one colour in RGB5A3, with a sprite of SW × SH (the
// whole picture for 0).
tBmPackBitmap PictureBitmap(const std::string& Name, int32_t W = 8, int32_t H = 8, int32_t SW = 0, int32_t SH = 0);

// An item class of the tests' own, which shows the item's state.
class TestMediaItem : public tFEMediaItem {
 public:
  bool Tried64() const { return m_b64; }
  tLMFile* File() const { return m_pLMFile; }
  tQFAsset* Asset() const { return m_pAsset; }
};
class TestMediaItemSet : public tFEMediaItemSet {
 public:
  using tFEMediaItemSet::tFEMediaItemSet;
  ~TestMediaItemSet() override { Release(); }
  tFEMediaItem* CreateMediaItem() override { return new (XQMEM_NORMAL, __LINE__, "FEFixture.h") TestMediaItem(); }
  TestMediaItem* Item(int32_t Index) {
    tFEMediaItem* p = GetFirstItem();
    for (int32_t i = 0; p && i < Index; ++i) p = GetNextItem(p);
    return static_cast<TestMediaItem*>(p);
  }
};

class FETest : public PackageTest {
 protected:
  FETest() : m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override;
  void TearDown() override;

  // The content database (the static one) holds the records of the source.
  void LoadContent(const std::string& Source);
  // Writes a package of the bitmaps as Name + ".ast".
  void WritePicture(const std::string& Name, const std::vector<tBmPackBitmap>& Bitmaps);
  void WritePicture(const std::string& Name, const std::string& BitmapName) {
    WritePicture(Name, {PictureBitmap(BitmapName)});
  }
  // Runs frames (the loading manager's update, a presented frame, the set's
  // update) until the set has nothing pending; false on a hang.
  bool Settle(tFEMediaItemSet& rSet);
  // Lets the loading thread finish what it has queued and presents frames.
  bool Drain();

  ScopedGX m_GX{HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf};
  ScopedTestScreen m_Screen;
};
