// Picture transforms and the camera distance at which a picture fills the
// screen.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "DB/DBImage.h"
#include "FE/FEMediaItem.h"
#include "FE/FEUtil.h"
#include "FEFixture.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCamera/QFCamera.h"
#include "Support/TestBitmaps.h"
#include "TestPaths.h"

namespace {

class FEUtil : public FETest {
 protected:
  void TearDown() override {
    TestBitmap_ReleaseAll();
    FETest::TearDown();
  }
  tQFBitmap* Bitmap(int32_t W, int32_t H, int32_t SW, int32_t SH) {
    const std::string Name = "uv" + std::to_string(++m_Bitmaps);
    tWIIBitmap* p = TestBitmap_New(Name.c_str(), nullptr);
    TestBitmap_SetSize(p, W, H, SW, SH, tQFBitmap::BITMAP_SPRITE);
    return p;
  }
  int32_t m_Bitmaps = 0;
};

void ExpectUV(const tUVTransform& UV, float U, float V, float SU, float SV) {
  EXPECT_FLOAT_EQ(UV.m_fTransU, U);
  EXPECT_FLOAT_EQ(UV.m_fTransV, V);
  EXPECT_FLOAT_EQ(UV.m_fScaleU, SU);
  EXPECT_FLOAT_EQ(UV.m_fScaleV, SV);
}

struct tCropCase {
  const char* m_pName;
  std::string m_Aspects;      // the record's crops
  tDBImageAspectRatio m_Ask;  // the aspect asked for
  bool m_bReport;             // the crop is unusable
  float m_U, m_V, m_SU, m_SV;
};

TEST_F(FEUtil, ACropIsClampedToThePictureAndScaledToTheSprite) {
  // A 512 × 512 texture holding a 400 × 300 sprite.
  const float SX = 400.0f / 512.0f, SY = 300.0f / 512.0f;
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const tCropCase Cases[] = {
      {"full crop", Aspect(7, 0, 0, 1, 1), DB_ASPECT_RATIO_4_3, false, 0, 0, SX, SY},
      {"clamped width", Aspect(7, 0.2f, 0, 0.9f, 1), DB_ASPECT_RATIO_4_3, false, 0.2f * SX, 0, 0.8f * SX, SY},
      {"16:9 crop", Aspect(7, 0, 0, 1, 1) + Aspect(8, 0, 0.125f, 1, 0.75f), DB_ASPECT_RATIO_16_9, false, 0,
       0.125f * SY, SX, 0.75f * SY},
      {"no 16:9 crop", Aspect(7, 0, 0, 1, 1), DB_ASPECT_RATIO_16_9, true, 0, 0, SX, SY},
      {"NaN", Aspect(7, NaN, 0, 1, 1), DB_ASPECT_RATIO_4_3, true, 0, 0, SX, SY},
      {"x past the picture", Aspect(7, 1.5f, 0, 0.5f, 1), DB_ASPECT_RATIO_4_3, true, 0, 0, SX, SY},
      {"negative width", Aspect(7, 0, 0, -0.1f, 1), DB_ASPECT_RATIO_4_3, true, 0, 0, SX, SY},
  };
  tQFBitmap* pBitmap = Bitmap(512, 512, 400, 300);
  for (const tCropCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    LoadContent(Picture(300, "images/1/crop", c.m_Aspects));
    m_Asserts.Clear();
    tUVTransform UV;
    tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 300, c.m_Ask);
    ExpectUV(UV, c.m_U, c.m_V, c.m_SU, c.m_SV);
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_EQ(m_Asserts.Contains("Missing/invalid image aspect ratio info in DB (asset: images/1/crop)"), c.m_bReport)
          << m_Asserts.Describe();
    }
  }
}

TEST_F(FEUtil, WithoutARecordTheWholeSpriteIsShown) {
  LoadContent(Picture(300, "images/1/crop", Aspect(7, 0, 0, 1, 1)));
  tQFBitmap* pBitmap = Bitmap(512, 512, 400, 300);
  tUVTransform UV;
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, -1, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0.78125f, 300.0f / 512.0f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  UV = tUVTransform();
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 77, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0.78125f, 300.0f / 512.0f);
  EXPECT_TRUE(Asserted("Invalid DB image ID (77)"));

  // A sprite of no size shows nothing; a sprite wider than its texture the
  // whole texture.  Nothing divides by either.
  tFEUtil::CalcUVTransformImageID(&UV, Bitmap(64, 64, 0, 0), -1, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0, 0);
  tFEUtil::CalcUVTransformImageID(&UV, Bitmap(64, 64, 128, 32), -1, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 1, 0.5f);
}

TEST_F(FEUtil, AMovieFrameGivesTheMiddle3By2Cut) {
  tUVTransform UV;
  tFEUtil::CalcUVTransformVideoID_3_2(&UV, Bitmap(256, 256, 256, 144), 5);
  ExpectUV(UV, 0.078125f, 0, 0.84375f, 0.5625f);
}

TEST_F(FEUtil, TheStandByPictureShowsItsCardAtBothAspects) {
  LoadContent(Picture(64, "images/1/64", Aspect(7, 0, 0, 1, 1) + Aspect(8, 0, 0.125f, 1, 0.75f)));
  tQFBitmap* pBitmap = Bitmap(256, 256, 200, 150);
  tUVTransform UV;
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 64, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0.78125f, 0.5859375f);
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 64, DB_ASPECT_RATIO_16_9);
  ExpectUV(UV, 0, 0.0732421875f, 0.78125f, 0.439453125f);
}

class FEUtilCamera : public FETest {
 protected:
  void SetUp() override {
    FETest::SetUp();
    QFCamera_Initialise(&m_Camera);
    QFCamera_SetCurrent(nullptr, &m_Camera);
  }
  qfcamera m_Camera;
};

TEST_F(FEUtilCamera, ThePictureFillsTheScreenAtTheFarthestDistanceThatCoversIt) {
  // The top and bottom midpoints leave the screen widened by one unit:
  // 240 · cot 22.5° / (1 + 1/240).
  const double Expected = 240.0 / std::tan(3.14159265358979 / 8.0) / (1.0 + 1.0 / 240.0);
  EXPECT_NEAR(tFEUtil::CalcShowImageCameraDist(640.0f, 480.0f), Expected, 0.125);
  EXPECT_LE(tFEUtil::CalcShowImageCameraDist(0.001f, 0.001f), 2.75f);
  EXPECT_GE(tFEUtil::CalcShowImageCameraDist(1.0e6f, 1.0e6f), 1999.75f);
}

TEST_F(FEUtilCamera, ACameraThatNeverPassesTheTestStillAnswersInRange) {
  m_Camera.Location = qfvector(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  QFCamera_SetCurrent(nullptr, &m_Camera);
  const float Distance = tFEUtil::CalcShowImageCameraDist(640.0f, 480.0f);
  EXPECT_GE(Distance, 2.5f);
  EXPECT_LE(Distance, 2000.0f);
}

}  // namespace

namespace {

// The sample disc's stand-by picture, read as the game reads it: its record
// from the disc's content package, its file through the loading manager.
TEST_F(FEUtil, TheSampleDiscsStandByPictureShowsItsCardAtBothAspects) {
  ASSERT_TRUE(CopySampleDiscFile("images/1/64.ast"));
  std::ifstream In(ORBIAN_TEST_BINARY_DIR "/disc/DB/package_1_enGB.dat", std::ios::binary);
  const std::vector<uint8_t> Content((std::istreambuf_iterator<char>(In)), {});
  ASSERT_FALSE(Content.empty());
  tDBPackage::Get().Clear();
  ASSERT_TRUE(tDBPackage::Get().AddFromBuffer(1, Content.data(), static_cast<int32_t>(Content.size())));

  tFEMediaItemSet Set;
  tFEMediaItem* pItem = Set.AddImage(tDBPackage::DEFAULT_IMAGE_ID, true);
  ASSERT_TRUE(Settle(Set));
  ASSERT_TRUE(pItem->IsLoaded());
  const tQFBitmap* pBitmap = pItem->GetBitmap();
  EXPECT_STREQ(pBitmap->GetName(), "64");
  EXPECT_EQ(pBitmap->GetWidth(), 256);
  EXPECT_EQ(pBitmap->GetHeight(), 256);
  EXPECT_EQ(pBitmap->GetSpriteWidth(), 200);
  EXPECT_EQ(pBitmap->GetSpriteHeight(), 150);

  tUVTransform UV;
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 64, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0.78125f, 0.5859375f);
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 64, DB_ASPECT_RATIO_16_9);
  ExpectUV(UV, 0, 0.0732421875f, 0.78125f, 0.439453125f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace
