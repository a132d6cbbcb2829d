// Model and skeleton packages as outside input: names at and past the
// lengths kept, counts and sizes that the record or chunk cannot hold.  Each
// fixture is an mdlpack description, edited where mdlpack will not write the
// fault.
#include <cstdlib>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "QFAsset/QFAssetFile.h"
#include "QFModel/QFModel.h"

using namespace ModelDesc;

namespace {

class ModelAssetInput : public ModelTest {};
class ModelChunkInput : public ModelTest {};
class SkeletonInput : public ModelTest {};


// The description with the name Name (written by mdlpack at the longest it
// writes, its terminator ending a multiple of 4 bytes) one character longer
// and padded again.
std::string Lengthen(const std::string& Description, const std::string& Head, const std::string& Name) {
  return EditBytes(Description, Head, [&](std::string& Hex) {
    ReplaceHex(Hex, HexOf(Name, 1), HexOf(Name + Name.back(), 4));
  });
}

// --- Names ----------------------------------------------------------------------

// mdlpack writes names up to the lengths the engine keeps; the names one
// longer are made by editing its description.

// The header keeps 511 characters of the shadow name and reads on from its
// padded end.
TEST_F(ModelAssetInput, ShadowNamesAreKeptTo511Characters) {
  const std::string Name(511, 's');
  const std::string Description = Describe(OneMesh("m", "version=5 shadow=" + Name + " groups=0x00F0F0F0"));
  for (bool bLonger : {false, true}) {
    SCOPED_TRACE(bLonger ? "512 characters" : "511 characters");
    tQFAssetPool::CreateGroup(bLonger ? "//longer" : "//longest", true);
    m_Asserts.Clear();
    ASSERT_TRUE(LoadDescription(bLonger ? Lengthen(Description, "asset 0x4d444c00", Name) : Description));
    EXPECT_TRUE(Asserted("Shadow '" + Name + "' must be loaded before model 'm'\n")) << m_Asserts.Describe();
    tWIIModel* p = Model("m");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsUsable());
    EXPECT_TRUE(p->GetModelFlags() & tQFModel::CASTS_SHADOW);
    EXPECT_EQ(p->GetUserGroups(), 0x00F0F0F0u) << "read after the name's padded end";
  }
}

// A mesh keeps 511 characters of its material name, a LOD 255 of its
// skeleton's, and both read on from the name's padded end.
TEST_F(ModelChunkInput, MaterialAndSkeletonNamesAreKeptAndSkipped) {
  const std::string Material(511, 'm');
  const std::string Skeleton(255, 'k');
  const std::string Description =
      Describe("model c\n  data 1 streams=pos\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n"
               "  mesh 1 material=" + Material + " biassort=2.5\n    use 1 index=1\n    tris 0 1 2\n"
               "  lod 1 distance=7 meshes=1 skeleton=" + Skeleton + "\n  bounds\n");
  const std::string Longer =
      Lengthen(Lengthen(Description, "chunk MESH id=1", Material), "chunk 0x4c4f4400 id=1", Skeleton);
  for (bool bLonger : {false, true}) {
    SCOPED_TRACE(bLonger ? "one character over" : "at the limits");
    tQFAssetPool::CreateGroup(bLonger ? "//longer" : "//longest", true);
    m_Asserts.Clear();
    ASSERT_TRUE(LoadDescription(bLonger ? Longer : Description));
    tWIIModel* p = Model("c");
    ASSERT_TRUE(p && p->IsUsable()) << m_Asserts.Describe();
    const tQFModel::tLOD* pLOD = p->GetLOD(0);
    EXPECT_EQ(pLOD->GetDistance(), 7.0f);
    ASSERT_EQ(pLOD->GetNumMeshes(), 1);
    EXPECT_EQ(pLOD->GetSkel(), nullptr);
    const tQFModel::tMesh* pMesh = pLOD->GetMesh(0);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetBiasSort(), 2.5f);
    EXPECT_EQ(pMesh->GetNormIndexStride(), 1);
    EXPECT_EQ(pMesh->GetDataID(0).m_pData, p->FindChunk(1, tQFModel::tData::TypeID, false));
    EXPECT_NE(pMesh->GetMaterial(), nullptr) << "a placeholder of the name the pool keeps";
  }
}

// Each export text keeps 255 characters; the next starts after its padded end.
TEST_F(ModelChunkInput, ExportTextsAreKeptTo255Characters) {
  const std::string User(255, 'u');
  const std::string Description =
      Describe(OneMesh("c") + "  info user=" + User + " exporter=mdlpack comment=last\n");
  for (bool bLonger : {false, true}) {
    SCOPED_TRACE(bLonger ? "256 characters" : "255 characters");
    tQFAssetPool::CreateGroup(bLonger ? "//longer" : "//longest", true);
    const std::string Package = bLonger ? Lengthen(Description, "chunk INFO id=1", User) : Description;
    ASSERT_TRUE(LoadDescription(Package));
    auto* pInfo = static_cast<tQFModel::tInfo*>(Model("c")->FindChunk(1, tQFModel::tInfo::TypeID, false));
    tQFAssetFile File;
    if (ORBIAN_RELEASE_BUILD) {
      // The model deleted its texts when it loaded: the chunk is read alone.
      ASSERT_EQ(pInfo, nullptr);
      const std::vector<uint8_t> Bytes = ChunkBytes(Package, "INFO", 1);
      pInfo = static_cast<tQFModel::tInfo*>(Model("c")->CreateChunk(tQFModel::tInfo::TypeID, 1));
      ASSERT_TRUE(pInfo && File.Open(MemoryPath(Bytes).c_str()));
      ASSERT_TRUE(pInfo->Load(File, static_cast<int32_t>(Bytes.size()), 1));
    }
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(std::string(pInfo->m_pUserName), User);
    EXPECT_STREQ(pInfo->m_pExporter, "mdlpack");
    EXPECT_STREQ(pInfo->m_pComment, "last");
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// A bone keeps 255 characters of its name; the next name follows the padded
// end of the whole name in the block.
TEST_F(SkeletonInput, BoneNamesAreKeptTo255Characters) {
  const std::string Bone(255, 'b');
  const std::string Description = Describe("skeleton sk\n  bone " + Bone + " - 1\n  bone tip " + Bone + " 2 at=0,0,1\n");
  // The name block grows by the 4 bytes of padding too.
  std::string Longer = Lengthen(Description, "asset SKEL", Bone);
  Longer = EditBytes(Longer, "asset SKEL",
                     [](std::string& Hex) { ReplaceHex(Hex, "0000000200000104", "0000000200000108"); });
  for (bool bLonger : {false, true}) {
    SCOPED_TRACE(bLonger ? "256 characters" : "255 characters");
    tQFAssetPool::CreateGroup(bLonger ? "//longer" : "//longest", true);
    ASSERT_TRUE(LoadDescription(bLonger ? Longer : Description));
    tQFSkeleton* s = Skel("sk");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNumBones(), 2);
    EXPECT_EQ(std::string(s->GetBoneName(0)), Bone);
    EXPECT_STREQ(s->GetBoneName(1), "tip");
    EXPECT_EQ(s->GetBoneParent(1), 0);
    EXPECT_EQ(s->GetBoneLength(1), 2.0f);
    EXPECT_EQ(s->GetBone(1)->m[2][3], 1.0f);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// --- Counts and sizes -------------------------------------------------------------

// A stored reference pose whose count is negative, or whose matrices the
// file does not hold, fails the reference record and the package; nothing
// is read past the file.
TEST_F(ModelAssetInput, StoredReferencePosesThatCannotBeReadFail) {
  ASSERT_TRUE(LoadSource(OneMesh("src")));
  const std::string Matrix = "  f32 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1\n";
  struct {
    const char* m_pWhat;
    std::string m_Data;
  } Cases[] = {
      {"a negative count", "  s32 -1\n" + Matrix},
      {"a short matrix", "  s32 1\n  f32 1 0 0 0 0 1 0 0\n"},
      {"more matrices than the file holds", "  s32 2\n" + Matrix},
      {"a count past every file", "  s32 0x7FFFFFFF\n" + Matrix},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    m_Asserts.Clear();
    EXPECT_FALSE(Load("ref 0x4d444c00 \"r\" parent=\"src\"\n" + c.m_Data));
    EXPECT_TRUE(Asserted("is not an asset file.", true)) << m_Asserts.Describe();
  }
  // The source's own stack is never written.
  EXPECT_EQ(Model("src")->GetMatrixStack()[0].m[0][3], 0.0f);
}

// A bounds chunk shorter than its version's fixed layout fails.
TEST_F(ModelChunkInput, BoundsChunksShorterThanTheirLayoutFail) {
  struct {
    int32_t m_Version;
    size_t m_Missing;
  } Cases[] = {{0, 4}, {1, 1}, {2, 1}, {3, 1}, {3, 41}};
  for (const auto& c : Cases) {
    SCOPED_TRACE("version " + std::to_string(c.m_Version) + " less " + std::to_string(c.m_Missing));
    m_Asserts.Clear();
    const std::string Description =
        Describe(Edit(OneMesh("c"), "  bounds\n", "  bounds version=" + std::to_string(c.m_Version) + "\n"));
    LoadDescription(EditBytes(Description, "chunk 0x424e4400 id=1",
                              [&](std::string& Hex) { Hex.resize(Hex.size() - 2 * c.m_Missing); }));
    EXPECT_TRUE(Asserted("Bounds chunk is short")) << m_Asserts.Describe();
    tWIIModel* p = Model("c");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsUsable());
    EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
  }
}

// The LOD table has at most 32,767 entries (its count is 16 bits).
TEST_F(ModelAssetInput, LODIdsAbove32767AreRefused) {
  const std::string Description = Describe(OneMesh("big"));
  LoadDescription(Edit(Description, "chunk 0x4c4f4400 id=1 ", "chunk 0x4c4f4400 id=32768 "));
  EXPECT_TRUE(Asserted("Model 'big' has 1 LOD chunks for a largest LOD id of 32768")) << m_Asserts.Describe();
  EXPECT_TRUE(Asserted("Model 'big' cannot be used: no usable LOD chunks"));
  tWIIModel* p = Model("big");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsUsable());
  EXPECT_EQ(p->GetNumLODs(), 0);
  EXPECT_EQ(p->GetNumMeshes(0), 0);
}

// A skeleton's name block size below 0 fails before anything is claimed.
TEST_F(SkeletonInput, ANegativeNameBlockSizeFails) {
  const std::string Description = Describe("skeleton sk\n  bone root - 1\n  bone tip root 2 at=0,0,1\n");
  for (const char* pSize : {"fffffffc", "80000000"}) {
    SCOPED_TRACE(pSize);
    m_Asserts.Clear();
    LoadDescription(Edit(Description, "bytes 00000002 0000000c", std::string("bytes 00000002 ") + pSize));
    const int32_t Size = static_cast<int32_t>(std::stoul(pSize, nullptr, 16));
    EXPECT_TRUE(Asserted("Skeleton 'sk' of 2 bones and " + std::to_string(Size) + " name bytes does not fit its record"))
        << m_Asserts.Describe();
    tQFSkeleton* s = Skel("sk");
    EXPECT_TRUE(!s || !s->IsValid() || s->GetNumBones() == 0);
  }
}

}  // namespace
