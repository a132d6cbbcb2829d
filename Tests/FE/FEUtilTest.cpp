// Picture transforms, the camera distance at which a picture fills the
// screen, and a picture's corners on a 3D control.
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
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFWorld/QFWorld.h"
#include "Support/TestAnims.h"
#include "Support/TestBitmaps.h"
#include "TestPaths.h"

namespace {

// These tests check the geometry behind showing a picture: the texture transform of its crop, the
// camera distance at which it covers the screen, and the world positions of its corners on a menu
// control. The transform tests load a picture record with LoadContent, then pass a bitmap and the
// picture's ID to tFEUtil and compare offset and scale. The camera tests need an initialised
// current camera before the distance is asked for. The corner tests build animation trees first,
// then a screen whose triggers name them, and compare the corners after the control's world matrix
// is applied. Each fixture releases its test bitmaps, trees or screen in TearDown.
class FEUtil : public FETest {
 protected:
  void TearDown() override {
    TestBitmap_ReleaseAll();
    FETest::TearDown();
  }
  // W and H are the texture's size, SW and SH the size of the sprite within it. The counter gives
  // each bitmap of a test its own name, \"uv1\", \"uv2\" and so on, so two of them never share an
  // asset name.
  tQFBitmap* Bitmap(int32_t W, int32_t H, int32_t SW, int32_t SH) {
    const std::string Name = "uv" + std::to_string(++m_Bitmaps);
    tWIIBitmap* p = TestBitmap_New(Name.c_str(), nullptr);
    TestBitmap_SetSize(p, W, H, SW, SH, tQFBitmap::BITMAP_SPRITE);
    return p;
  }
  int32_t m_Bitmaps = 0;
};

// U and V are where the shown part starts and SU and SV how far it reaches, all as fractions of
// the texture and not of the sprite.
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
  // The transform expected. Where m_bReport is set, it is the whole sprite, which an unusable crop
  // falls back to.
  float m_U, m_V, m_SU, m_SV;
};

TEST_F(FEUtil, ACropIsClampedToThePictureAndScaledToTheSprite) {
  // A 512 × 512 texture holding a 400 × 300 sprite.
  const float SX = 400.0f / 512.0f, SY = 300.0f / 512.0f;
  // A NaN compares false with everything, so a check that only looks for values out of range would
  // let it through.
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
    // Reports of the case before would otherwise still be found by Contains and count for this
    // one.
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
  // An ID of -1 means there is no record to look up, so nothing is reported; 77 below is a real
  // lookup that fails and is reported. The transform is the same for both.
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, -1, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0.78125f, 300.0f / 512.0f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Cleared so the next check cannot pass on values left by the call before.
  UV = tUVTransform();
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 77, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0.78125f, 300.0f / 512.0f);
  EXPECT_TRUE(Asserted("Invalid DB image ID (77)"));

  // A sprite of no size shows nothing; a sprite wider than its texture the
  // whole texture.  Nothing divides by either.
  tFEUtil::CalcUVTransformImageID(&UV, Bitmap(64, 64, 0, 0), -1, DB_ASPECT_RATIO_4_3);
  ExpectUV(UV, 0, 0, 0, 0);
  tFEUtil::CalcUVTransformImageID(&UV, Bitmap(64, 64, 128, 32), -1, DB_ASPECT_RATIO_4_3);
  // The width 128/64 = 2 is held at 1, while the height keeps its own share, 32/64 = 0.5.
  ExpectUV(UV, 0, 0, 1, 0.5f);
}

// The frame is 256 × 144 within a 256 × 256 texture. At its full height a 3:2 cut is 144 · 1.5 =
// 216 wide, which leaves (256 - 216) / 2 = 20 on each side: offset 20/256 = 0.078125, width
// 216/256 = 0.84375, height 144/256 = 0.5625.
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
  // The sprite fills 200/256 = 0.78125 by 150/256 = 0.5859375 of the texture; the 16:9 crop below
  // takes 0.75 of that height, starting an eighth of the way down.
  ExpectUV(UV, 0, 0, 0.78125f, 0.5859375f);
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 64, DB_ASPECT_RATIO_16_9);
  ExpectUV(UV, 0, 0.0732421875f, 0.78125f, 0.439453125f);
}

// The distance is found by projecting points through the current camera, so every test starts with
// a freshly initialised one made current.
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
  // 240 is half the picture's height and 22.5° half the vertical field of view. 240 · 2.41421 =
  // 579.41, divided by 1.0041667, gives about 577.0.
  EXPECT_NEAR(tFEUtil::CalcShowImageCameraDist(640.0f, 480.0f), Expected, 0.125);
  // A picture too small to cover the screen at any distance ends at the near end of the range,
  // 2.5, and a huge one at the far end, 2000, each within a quarter of a unit.
  EXPECT_LE(tFEUtil::CalcShowImageCameraDist(0.001f, 0.001f), 2.75f);
  EXPECT_GE(tFEUtil::CalcShowImageCameraDist(1.0e6f, 1.0e6f), 1999.75f);
}

// Kept outside the test because the projection callback receives only the two vectors and has no
// argument through which to reach a counter.
int32_t s_Projections = 0;
void CountedProjection(const qfvector* pWorld, qfvector* pScreen) {
  ++s_Projections;
  QFCamera_WorldToScreen(pWorld, pScreen, nullptr);
}

// With a NaN location no projected point can pass a comparison, so the search has to end by its
// limit on rounds and still give a usable distance. A NaN result would fail both range checks.
TEST_F(FEUtilCamera, ACameraThatNeverPassesTheTestStillAnswersInRange) {
  m_Camera.Location = qfvector(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  // The camera is made current again after its location is changed, so that the search sees the
  // new value.
  QFCamera_SetCurrent(nullptr, &m_Camera);
  s_Projections = 0;
  const float Distance = tFEUtil::CalcShowImageCameraDist(640.0f, 480.0f, CountedProjection);
  EXPECT_GE(Distance, 2.5f);
  EXPECT_LE(Distance, 2000.0f);
  // Four edge points a round, at most 30 rounds.
  EXPECT_GT(s_Projections, 0);
  EXPECT_LE(s_Projections, 120);
  // Every round projects all four points, even when the first has already failed the test.
  EXPECT_EQ(s_Projections % 4, 0);
  EXPECT_EQ(tFEUtil::CalcShowImageCameraDist(640.0f, 480.0f), Distance) << "the camera's own projection alike";
}

}  // namespace

namespace {

// The sample disc's stand-by picture, read as the game reads it: its record
// from the disc's content package, its file through the loading manager.
TEST_F(FEUtil, TheSampleDiscsStandByPictureShowsItsCardAtBothAspects) {
  ASSERT_TRUE(CopySampleDiscFile("images/1/64.ast"));
  std::ifstream In(ORBIAN_TEST_BINARY_DIR "/disc/DB/package_1_enGB.dat", std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration, and the empty
  // braces stand for the end-of-stream iterator. If the package cannot be opened, the vector is
  // empty and the next check stops the test.
  const std::vector<uint8_t> Content((std::istreambuf_iterator<char>(In)), {});
  ASSERT_FALSE(Content.empty());
  // The package is a shared instance, so it is emptied first and record 64 can only come from the
  // sample disc.
  tDBPackage::Get().Clear();
  ASSERT_TRUE(tDBPackage::Get().AddFromBuffer(1, Content.data(), static_cast<int32_t>(Content.size())));

  tFEMediaItemSet Set;
  tFEMediaItem* pItem = Set.AddImage(tDBPackage::DEFAULT_IMAGE_ID, true);
  ASSERT_TRUE(Settle(Set));
  ASSERT_TRUE(pItem->IsLoaded());
  const tQFBitmap* pBitmap = pItem->GetBitmap();
  EXPECT_STREQ(pBitmap->GetName(), "64");
  // The same sizes as the hand-made bitmap of the stand-by test above, which is why the transforms
  // expected below have the same numbers.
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

namespace {

// A picture's corners on a 3D control read from a small screen file, its
// triggers' animation trees written by animpack.
class FEUtilCorners : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    // The menu library is initialised once for the whole run; the flag is static because each test
    // gets a new fixture object.
    static bool s_bMenuLib = false;
    if (!s_bMenuLib) {
      s_bMenuLib = true;
      tMenuLib::Get()->Initialise(nullptr, false);
    }
    // A new group for each test, \"//FECorners1\", \"//FECorners2\" and so on, so that no test
    // finds assets another one made under the same path.
    m_GroupPath = "//FECorners" + std::to_string(++s_Groups);
    tQFAssetPool::CreateGroup(m_GroupPath.c_str(), true);
  }
  void TearDown() override {
    // The screen goes first, as its control's triggers use the trees that are reset below. It is
    // null when a test ended before Control was called.
    if (m_pScreen) m_pScreen->Release();
    tMLXML::ReleaseCache();
    TestAnim_Reset();
    TestBitmap_ReleaseAll();
    // Control leaves the test's own group current, so the root is put back for whatever runs next.
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    PackageTest::TearDown();
  }
  // An animation whose roots are the named nodes at those translations.
  static TestAnimDesc Nodes(const std::vector<std::pair<std::string, qfvector>>& rNodes) {
    TestAnimDesc Desc;
    for (size_t i = 0; i < rNodes.size(); ++i) {
      Desc.m_Roots.push_back({rNodes[i].first, static_cast<int32_t>(i), 1});
      // Keyed by the same index as the root pushed above, which ties each translation to its node.
      Desc.m_Tran[static_cast<int32_t>(i)] = rNodes[i].second;
    }
    return Desc;
  }
  // The four picture nodes at (±1, ±1, 0), the last one left out when asked.
  static TestAnimDesc PictureNodes(bool bAll = true) {
    std::vector<std::pair<std::string, qfvector>> Corners = {{"Picture_Node_Top_Left", qfvector(-1, 1, 0)},
                                                             {"Picture_Node_Top_Right", qfvector(1, 1, 0)},
                                                             {"Picture_Node_Bottom_Left", qfvector(-1, -1, 0)},
                                                             {"Picture_Node_Bottom_Right", qfvector(1, -1, 0)}};
    // The entry dropped is Picture_Node_Bottom_Right.
    if (!bAll) Corners.pop_back();
    return Nodes(Corners);
  }
  // A tree of one group in the screen's group.
  tQFAnimTree* Tree(const std::string& Name, const std::string& GroupPath, const TestAnimDesc& Anim) {
    // The tree is placed under \"/t/\", the path of the screen \"t\", where a trigger finds it as
    // \"tree name:group path\", for example \"corner_anims:picture_node over\". Trees are
    // therefore made before Control loads the screen.
    tQFAnimTree* pTree = TestAnim_NewTree(Name, {{GroupPath, {Anim}}}, nullptr, (m_GroupPath + "/t/").c_str());
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_NE(pTree, nullptr) << Name;
    return pTree;
  }
  // Reads "Screens/t.xml" holding the 3D control "pic" with one trigger
  // per animation path, and places its world node: scale 2 and translation
  // (10, 20, 30).
  tMLControl3* Control(const std::vector<std::string>& rAnims) {
    std::string Triggers;
    for (size_t i = 0; i < rAnims.size(); ++i)
      Triggers += "<trigger Id='t" + std::to_string(i) + "' Anim='" + rAnims[i] + "' States='Norm'/>";
    const std::string Text = "<MenuLib><style Id='s'/><basectrl Id='croot' Style='s'><control3 Id='pic' Style='s'>" +
                             Triggers + "</control3></basectrl></MenuLib>";
    WriteBytes("Screens/t.xml", std::vector<uint8_t>(Text.begin(), Text.end()));
    // Set before the screen is created, so that \"t\" and its control land in this test's group,
    // where Find looks for them.
    tQFAssetPool::SetGroup(m_GroupPath.c_str());
    m_pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("t", false, true);
    m_pScreen->Load(false);
    tMLBaseControl* pCtrl = tMLBaseControl::Find((m_GroupPath + "/t/pic").c_str(), false);
    if (!pCtrl) return nullptr;
    // Find hands out a reference. It is dropped at once, because the loaded screen keeps the
    // control alive until TearDown.
    pCtrl->DecRef();
    tMLControl3* p3D = tMLControl3::Cast(pCtrl);
    if (!p3D) return nullptr;
    msmatrix M = *QFMatrix_GetUnity();
    M.m44[0][0] = M.m44[1][1] = M.m44[2][2] = 2.0f;
    M.mat.X = 10.0f;
    M.mat.Y = 20.0f;
    M.mat.Z = 30.0f;
    p3D->GetWorldNode()->GetLocator().SetMatrix(&M, 0);
    p3D->GetWorldNode()->SetDirty();
    return p3D;
  }
  // The order is top left, top right, bottom left, bottom right. Each node is doubled and then
  // moved by (10, 20, 30): the top left one at (-1, 1, 0) becomes (-2 + 10, 2 + 20, 0 + 30) = (8,
  // 22, 30).
  static void ExpectCorners(const qfvector* pCorners) {
    const float Expected[4][3] = {{8, 22, 30}, {12, 22, 30}, {8, 18, 30}, {12, 18, 30}};
    for (int32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(pCorners[i].X, Expected[i][0], 1e-4f);
      EXPECT_NEAR(pCorners[i].Y, Expected[i][1], 1e-4f);
      EXPECT_NEAR(pCorners[i].Z, Expected[i][2], 1e-4f);
    }
  }

  std::string m_GroupPath;
  tMLScreen* m_pScreen = nullptr;
  static int32_t s_Groups;
};
int32_t FEUtilCorners::s_Groups = 0;

// The first trigger's tree has no \"picture_node over\" group, so the control form must pass over
// it without a report and take the corners from the second.
TEST_F(FEUtilCorners, TheFirstTriggerWhoseTreeHoldsThePictureNodesPlacesTheCorners) {
  Tree("plain_anims", "world_node spin", Nodes({{"world_node", qfvector(0, 0, 0)}}));
  tQFAnimTree* pTree = Tree("corner_anims", "picture_node over", PictureNodes());
  tMLControl3* pCtrl = Control({"plain_anims:world_node spin", "corner_anims:picture_node over"});
  ASSERT_NE(pCtrl, nullptr);
  ASSERT_EQ(pCtrl->GetNumTriggers(), 2);
  m_Asserts.Clear();

  qfvector Corners[4];
  ASSERT_TRUE(tFEUtil::GetImageDisplayCorners(pCtrl, "picture_node over", Corners));
  ExpectCorners(Corners);
  // The tree form alike; the first trigger's tree lacks the group.
  qfvector Again[4];
  ASSERT_TRUE(tFEUtil::GetImageDisplayCorners(pTree, pCtrl, "picture_node over", Again));
  ExpectCorners(Again);
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(pCtrl->GetAnimTree(0), pCtrl, "picture_node over", Again));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Three nodes out of four count as failure. The tree form just returns false, so that a caller can
// try another tree; the control form reports once no trigger is left to try.
TEST_F(FEUtilCorners, WithoutEveryPictureNodeNoTriggerSucceeds) {
  tQFAnimTree* pTree = Tree("corner_anims", "picture_node over", PictureNodes(false));
  tMLControl3* pCtrl = Control({"corner_anims:picture_node over"});
  ASSERT_NE(pCtrl, nullptr);
  m_Asserts.Clear();
  qfvector Corners[4];
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(pTree, pCtrl, "picture_node over", Corners));
  EXPECT_EQ(m_Asserts.Count(), 0) << "a missing node is no report of the tree form: " << m_Asserts.Describe();
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(pCtrl, "picture_node over", Corners));
  EXPECT_TRUE(Asserted("Failed to find anim node for image corners"));
  // A group the tree does not hold: false, and only the control form's report.
  m_Asserts.Clear();
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(pTree, pCtrl, "picture_node gone", Corners));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(FEUtilCorners, NullsAndAssetsOfAnotherTypeFindNothing) {
  tQFAnimTree* pTree = Tree("corner_anims", "picture_node over", PictureNodes());
  tMLControl3* pCtrl = Control({"corner_anims:picture_node over"});
  ASSERT_NE(pCtrl, nullptr);
  m_Asserts.Clear();
  qfvector Corners[4];
  // Null arguments give false in both forms without a report, unlike an asset of the wrong type,
  // which is reported below.
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(nullptr, "picture_node over", Corners));
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(nullptr, pCtrl, "picture_node over", Corners));
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(pTree, nullptr, "picture_node over", Corners));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  tQFAsset* pBitmap = TestBitmap_New("not_a_tree", nullptr);
  EXPECT_FALSE(tFEUtil::GetImageDisplayCorners(pBitmap, pCtrl, "picture_node over", Corners));
  EXPECT_TRUE(Asserted("Incorrect type ID for anim tree"));
}

}  // namespace
