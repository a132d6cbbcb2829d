// The pixel-pipeline set-up's start-up: the default textures loaded from the
// disc into "//Vantrel", the caller's group kept, and the default bitmap
// bound for texture maps without a texture of their own.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QF3D/TEV.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/GXTestSupport.h"
#include "Support/TestPackages.h"
#include "TestPaths.h"

namespace {

class TEVDefaults : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    FakeGraphics_Reset();
    m_pBitmap = FakeGraphics_NewBitmap("tex", nullptr);
    tTEV::SetDirty();
    m_GX.Recording().Clear();
  }
  void TearDown() override {
    tTEV::Shutdown();
    FakeGraphics_Reset();
    PackageTest::TearDown();
  }

  // The sample disc's default textures, as the build wrote them.
  void CopyDiscDefaults() {
    std::ifstream In(ORBIAN_TEST_BINARY_DIR "/disc/Vantrel/Def_txtr.ast", std::ios::binary);
    ASSERT_TRUE(In.good());
    WriteBytes("Vantrel/Def_txtr.ast", std::vector<uint8_t>(std::istreambuf_iterator<char>(In), {}));
  }

  // A set-up whose first and third texture maps have no texture.
  void ApplyWithNullTextures() {
    tTEV Tev;
    Tev.AddTexture(nullptr);
    Tev.AddTexture(m_pBitmap);
    Tev.AddTexture(nullptr);
    Tev.Apply();
  }

  ScopedGX m_GX;
  tWIIBitmap* m_pBitmap = nullptr;
};

TEST_F(TEVDefaults, InitialiseLoadsTheDefaultTexturesAndKeepsTheCallersGroup) {
  CopyDiscDefaults();
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tTEV::Initialise();
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  const tQFAssetBlock* pBlock = tTEV::GetDefaultBitmaps();
  ASSERT_NE(pBlock, nullptr);
  EXPECT_EQ(pBlock->GetGroup(), tQFAssetPool::GetGroup("//Vantrel"));
  // "Default", the materials' "specular" and the ribbon trails' "swoosh".
  EXPECT_EQ(pBlock->GetNumAssetsInBlock(tWIIBitmap::TypeID), 3);
  tQFAsset* pDefault = tQFAssetPool::Find("//Vantrel/Default", tWIIBitmap::TypeID);
  ASSERT_NE(pDefault, nullptr);
  EXPECT_EQ(pBlock->GetAsset(0), pDefault);
  pDefault->DecRef();

  // The disc's "Default" is a real bitmap: 4 × 4 opaque white RGBA8 texels.
  tWIIBitmap* pBitmap = static_cast<tWIIBitmap*>(pDefault);
  ASSERT_NE(pBitmap->GetImageData(), nullptr);
  EXPECT_EQ(pBitmap->GetImageFormat(), GX_TF_RGBA8);
  EXPECT_EQ(pBitmap->GetWidth(), 4);
  EXPECT_TRUE(pBitmap->IsValid());
  ApplyWithNullTextures();
  const std::vector<TestTextureLoad> b = TestBitmap_Loads(m_GX.Recording());
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].m_pImage, pBitmap->GetImageData());
  EXPECT_EQ(b[0].m_Map, uint32_t(GX_TEXMAP0));
  EXPECT_EQ(b[1].m_pImage, m_pBitmap->GetImageData());
  EXPECT_EQ(b[2].m_pImage, pBitmap->GetImageData());
  EXPECT_EQ(b[2].m_Map, uint32_t(GX_TEXMAP2));
  // The block's reference and the one the set-ups keep.
  EXPECT_EQ(pDefault->GetReferenceCount(), 2);
}

// A restart runs the start-up again: the textures loaded the first time are
// let go, and nothing keeps pointing at them.
TEST_F(TEVDefaults, InitialiseAgainReplacesTheDefaultTextures) {
  CopyDiscDefaults();
  tTEV::Initialise();
  ApplyWithNullTextures();
  tTEV::Initialise();
  EXPECT_EQ(tTEV::GetDefaultBitmaps()->GetNumAssetsInBlock(), 3);
  tQFAsset* pDefault = tQFAssetPool::Find("//Vantrel/Default", tWIIBitmap::TypeID);
  ASSERT_NE(pDefault, nullptr);
  pDefault->DecRef();

  m_GX.Recording().Clear();
  tTEV::SetDirty();
  ApplyWithNullTextures();
  ASSERT_EQ(TestBitmap_Loads(m_GX.Recording()).size(), 3u);
  EXPECT_EQ(TestBitmap_Loads(m_GX.Recording())[0].m_pImage, static_cast<tWIIBitmap*>(pDefault)->GetImageData());
  EXPECT_EQ(pDefault->GetReferenceCount(), 2);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Without usable default textures the pool reports the file, the caller's
// group is current again, and maps without a texture are left alone.
TEST_F(TEVDefaults, WithoutTheFileTexturelessMapsAreLeftAlone) {
  struct tCase {
    const char* m_pName;
    std::vector<uint8_t> m_Bytes;  // empty: no file
    const char* m_pReport;
  };
  const std::vector<tCase> Cases = {
      {"missing", {}, "File 'Vantrel/Def_txtr' does not exist."},
      {"not a package", std::vector<uint8_t>(64, 0x5A), "File 'Vantrel/Def_txtr' is not an asset file."},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    if (!c.m_Bytes.empty()) WriteBytes("Vantrel/Def_txtr.ast", c.m_Bytes);
    m_Asserts.Clear();
    tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
    tTEV::Initialise();
    EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);
    EXPECT_TRUE(Asserted(c.m_pReport)) << m_Asserts.Describe();
    ASSERT_NE(tTEV::GetDefaultBitmaps(), nullptr);
    EXPECT_EQ(tTEV::GetDefaultBitmaps()->GetNumAssetsInBlock(), 0);

    tTEV::SetDirty();
    m_GX.Recording().Clear();
    ApplyWithNullTextures();
    const std::vector<TestTextureLoad> b = TestBitmap_Loads(m_GX.Recording());
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].m_pImage, m_pBitmap->GetImageData());
    EXPECT_EQ(b[0].m_Map, uint32_t(GX_TEXMAP1));
  }
}

}  // namespace
