// Materials built in memory: the bytes the builder writes, and the
// material they load as.
#include <cstring>
#include <fstream>
#include <iterator>

#include "MaterialFixture.h"
#include "QFAsset/QFAssetPool.h"
#include "TestPaths.h"

namespace {

// Holds the bytes of the package built last. It is at file level because the observer is a plain
// function pointer with no user argument to carry a destination.
std::vector<uint8_t> s_Built;
// Copies the bytes, so a test can read them after the builder is done with its block.
void Observe(const uint8_t* pBytes, int32_t Size) { s_Built.assign(pBytes, pBytes + Size); }

class MaterialBuild : public MaterialTest {
 protected:
  void SetUp() override {
    MaterialTest::SetUp();
    // Emptied for each test, so that an empty vector later proves that this test handed no package
    // to the observer.
    s_Built.clear();
    tQFMaterial::SetBuildObserver(Observe);
  }
  void TearDown() override {
    // The observer is set through a static call and would otherwise outlive this test and go on
    // filling s_Built in later ones.
    tQFMaterial::SetBuildObserver(nullptr);
    MaterialTest::TearDown();
  }
  // The menus' material, by the menu library's calls.
  tQFMaterial* BuildMenuMaterial() {
    // Runs the build in the order it needs: Create, ClaimData, AddEffect, the setters, then
    // Process. The reference from Create is given up before the return, so the caller gets a
    // pointer it must not DecRef; the fixture's TearDown deletes the material.
    tQFMaterial* p = tQFMaterial::Create("//MenuLib/2DMaterials/2DTexturedAlpha");
    if (!p) return nullptr;
    const char* const Maps[2] = {"//Vantrel/Default", "//Vantrel/Default"};
    // DATA_END closes the list, as no stream count is passed.
    const int32_t Streams[3] = {tQFMaterial::DATA_RGBA, tQFMaterial::DATA_UV, tQFMaterial::DATA_END};
    const tQFMaterial::tBlendPair Blends[2] = {{tQFMaterial::tEffect::BLEND_AVERAGED, 0}, {0, 0}};
    p->ClaimData(1);
    p->AddEffect("//MShader/MS2dTexturedAlpha", 2, Maps, Streams, Blends);
    p->SetCullMode(tQFMaterial::CULL_NONE);
    p->SetDiffuse(0xFFFFFFFF);
    p->SetAmbient(0xFFFFFFFF);
    p->SetSpecular(0xFFFFFFFF);
    p->Process();
    p->DecRef();
    return p;
  }
  std::string SampleScript() {
    // Binary mode keeps the line ends as they are. A file that cannot be opened gives an empty
    // string, which the caller has to check for.
    std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/Disc/MShader/MS2DTexturedAlpha.tev",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
};

}  // namespace

TEST_F(MaterialBuild, TheMenusMaterialIsThePackageAstpackWrites) {
  const std::string Script = SampleScript();
  ASSERT_FALSE(Script.empty());
  // The script must be on the disc before the material is built, since the passes checked below
  // are taken from it.
  WriteScript("2DTexturedAlpha", Script);
  tQFMaterial* p = BuildMenuMaterial();
  ASSERT_NE(p, nullptr);

  // The name is expected in lower case and without its path. The record is seven words: three
  // colours, two floats, then the cull mode (0 for CULL_NONE) and the effect count. The chunk ends
  // here with its first blend, type 3 and value 0.
  std::string Same =
      "set QFAS version=1\nasset MTRL \"2dtexturedalpha\" version=4\n"
      "  u32 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF\n  f32 1 1\n  s32 0 1\n"
      "chunk EFCT id=1 version=1\n  str \"//MShader/MS2dTexturedAlpha\"\n  s32 2\n"
      "  str \"//Vantrel/Default\"\n  str \"//Vantrel/Default\"\n  s32 3\n  f32 0\n";
  // The file holds eight blend slots whatever the caller gave: the one above and these seven.
  for (int i = 0; i < 7; ++i) Same += "  s32 0\n  f32 0\n";
  // Streams are pairs of type and ID: RGBA is 3, UV is 4 and the end mark is -128.
  Same += "  s32 3 0 4 0 -128 0\n";
  // Three pairs above and thirteen here fill the sixteen stream slots.
  for (int i = 0; i < 13; ++i) Same += "  s32 0 0\n";
  Same += "  f32 0 0 0 0 0 0 0 0\n";
  EXPECT_EQ(s_Built, TestPackage(Same));

  ASSERT_TRUE(p->IsValid());
  tWIIMaterial* pWII = static_cast<tWIIMaterial*>(p);
  tQFMaterial::tEffect* pEffect = pWII->GetEffect(0);
  ASSERT_NE(pEffect, nullptr);
  EXPECT_EQ(pEffect->GetStream(0)->m_StreamType, tQFMaterial::DATA_RGBA);
  EXPECT_EQ(pEffect->GetStream(0)->m_StreamID, 0);
  EXPECT_EQ(pEffect->GetStream(1)->m_StreamType, tQFMaterial::DATA_UV);
  EXPECT_EQ(pEffect->GetStream(1)->m_StreamID, 0);
  EXPECT_EQ(pEffect->GetStream(2)->m_StreamType, tQFMaterial::DATA_END);
  // The passes come from the sample script, without a report.
  ASSERT_EQ(pWII->GetNumPasses(), 1);
  EXPECT_EQ(pWII->GetPass(0)->GetNumStages(), 2);
  EXPECT_EQ(pWII->GetPass(0)->GetNumTextures(), 2);
  EXPECT_EQ(pWII->GetPass(0)->GetZTestEnable(), GX_FALSE);
  EXPECT_EQ(pWII->GetCullMode(), tQFMaterial::CULL_NONE);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MaterialBuild, BlendPairsAndStreamIds) {
  tQFMaterial* p = tQFMaterial::Create("built");
  ASSERT_NE(p, nullptr);
  const char* const Maps[1] = {"//Vantrel/Default"};
  // The caller gives types only. The builder numbers streams within their own type, so UV, RGBA,
  // UV get the IDs 0, 0 and 1.
  const int32_t Streams[4] = {tQFMaterial::DATA_UV, tQFMaterial::DATA_RGBA, tQFMaterial::DATA_UV,
                              tQFMaterial::DATA_END};
  // Type 3 is BLEND_AVERAGED. The value 128 is read back as exactly 0.5, which is 128 / 256 and
  // not 128 / 255.
  const tQFMaterial::tBlendPair Blends[2] = {{3, 128}, {0, 0}};
  p->ClaimData(1);
  p->AddEffect("TEXTURED", 1, Maps, Streams, Blends);
  p->Process();
  p->DecRef();
  tQFMaterial::tEffect* pEffect = p->GetEffect(0);
  ASSERT_NE(pEffect, nullptr);
  EXPECT_EQ(pEffect->GetBlend(0)->m_BlendType, tQFMaterial::tEffect::BLEND_AVERAGED);
  EXPECT_EQ(pEffect->GetBlend(0)->m_BlendValue, 0.5f);
  // Slots the caller did not fill must load as no blend, not as leftover bytes.
  for (int32_t i = 1; i < 8; ++i) {
    EXPECT_EQ(pEffect->GetBlend(i)->m_BlendType, tQFMaterial::tEffect::BLEND_NONE) << i;
    EXPECT_EQ(pEffect->GetBlend(i)->m_BlendValue, 0.0f) << i;
  }
  EXPECT_EQ(pEffect->GetStream(0)->m_StreamID, 0);
  EXPECT_EQ(pEffect->GetStream(1)->m_StreamID, 0);
  EXPECT_EQ(pEffect->GetStream(2)->m_StreamID, 1);
  EXPECT_EQ(static_cast<tWIIMaterial*>(p)->GetNumPasses(), 1);
}

TEST_F(MaterialBuild, NamesAreRoundedWithAtLeastOneZero) {
  uint8_t Out[12];
  // The 0xAA fill makes each byte the copy did not touch visible.
  std::memset(Out, 0xAA, sizeof(Out));
  // Four letters and one zero make five bytes, rounded up to eight. CopyName returns the place
  // just after the padding.
  EXPECT_EQ(tQFMaterial::CopyName(Out, "abcd", Out + sizeof(Out)), Out + 8);
  EXPECT_EQ(std::vector<uint8_t>(Out, Out + 9), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 0, 0, 0, 0xAA}));
  std::memset(Out, 0xAA, sizeof(Out));
  // Three letters and one zero fill four bytes exactly, so no more padding is added.
  EXPECT_EQ(tQFMaterial::CopyName(Out, "abc", Out + sizeof(Out)), Out + 4);
  EXPECT_EQ(std::vector<uint8_t>(Out, Out + 5), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0xAA}));
  // Nothing at or past the end.
  std::memset(Out, 0xAA, sizeof(Out));
  // With room for six bytes the name is cut, and the end itself is returned.
  EXPECT_EQ(tQFMaterial::CopyName(Out, "abcdefghijklmnop", Out + 6), Out + 6);
  EXPECT_EQ(Out[6], 0xAA);
}

TEST_F(MaterialBuild, ALongMapNameGrowsTheBlock) {
  tQFMaterial* p = tQFMaterial::Create("longname");
  ASSERT_NE(p, nullptr);
  const std::string Long(600, 'x');
  const char* const Maps[1] = {Long.c_str()};
  const int32_t Streams[1] = {tQFMaterial::DATA_END};
  p->ClaimData(1);
  // The blend list may be null, and a stream list may consist of the end mark alone.
  p->AddEffect("TEXTURED", 1, Maps, Streams, nullptr);
  p->Process();
  p->DecRef();
  EXPECT_TRUE(Asserted("Buffer overrun when creating material"));
  // The name is read back as far as a name in a file goes.
  ASSERT_NE(p->GetEffect(0), nullptr);
  EXPECT_EQ(p->GetEffect(0)->GetBitmap(0), m_pDefault);
  // The overrun is reported, yet the package is still written with room for the whole 600-letter
  // name.
  EXPECT_GT(s_Built.size(), 600u);
}

TEST_F(MaterialBuild, MisusesAreRefusedAndWriteNothing) {
  tQFMaterial* p = tQFMaterial::Create("misused");
  ASSERT_NE(p, nullptr);
  const int32_t Streams[1] = {tQFMaterial::DATA_END};
  p->AddEffect("TEXTURED", 0, nullptr, Streams, nullptr);
  EXPECT_TRUE(Asserted("Must call tQFMaterial::ClaimData first"));
  // Both calls report the same text, so without this the next check would pass on the first call's
  // report.
  m_Asserts.Clear();
  p->Process();
  EXPECT_TRUE(Asserted("Must call tQFMaterial::ClaimData first"));
  EXPECT_TRUE(s_Built.empty());

  p->ClaimData(1);
  tQFMaterial* pOther = tQFMaterial::Create("other");
  // Only one material can be in the making at a time. The claim of p stands, and pOther's is
  // refused until p has been processed.
  pOther->ClaimData(1);
  EXPECT_TRUE(Asserted("Can only create one material at a time"));
  pOther->AddEffect("TEXTURED", 0, nullptr, Streams, nullptr);
  // This uses up the single effect that p claimed, so the next AddEffect is one too many.
  p->AddEffect("TEXTURED", 0, nullptr, Streams, nullptr);
  m_Asserts.Clear();
  p->AddEffect("TEXTURED", 0, nullptr, Streams, nullptr);
  EXPECT_TRUE(Asserted("Maximum number of effects (1) exceeded"));
  p->Process();
  EXPECT_EQ(p->GetNumEffects(), 1);
  // The refused effects wrote nothing: one chunk.
  int32_t Chunks = 0;
  for (tQFAsset::tChunk* c = p->GetChunks(); c; c = c->Next()) ++Chunks;
  EXPECT_EQ(Chunks, 1);
  p->ClaimData(17);
  EXPECT_TRUE(Asserted("Maximum number of effects is 16"));
  p->DecRef();
  pOther->DecRef();
}
