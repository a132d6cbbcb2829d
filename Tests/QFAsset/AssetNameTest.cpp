// Asset names: hash, order and path resolution.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFFourCC.h"
#include "Support/TestAssets.h"

namespace {

class AssetName : public AssetTest {};

static_assert(QFAsset_FourCC("MTRL") == 0x4D54524Cu, "four-character ids put the first character highest");

TEST_F(AssetName, HashesAsTheConsoleDoes) {
  EXPECT_EQ(tQFAssetName("abc").GetHash(), 0x18820u);
  EXPECT_EQ(tQFAssetName("ABC").GetHash(), 0x18820u);
  EXPECT_EQ(tQFAssetName("box").GetHash(), 0x1859Bu);
  EXPECT_STREQ(tQFAssetName("ABC").GetName(), "abc");
  // Bytes above 0x7F enter the hash as negative values whatever char is here.
  EXPECT_EQ(tQFAssetName("\xE9").GetHash(), 0xFFFFFFE8u);
  EXPECT_EQ(tQFAssetName::HashOf("\xE9", 1), 0xFFFFFFE8u);
  EXPECT_EQ(tQFAssetName().GetHash(), 0u);
  EXPECT_STREQ(tQFAssetName(nullptr).GetName(), "");
}

TEST_F(AssetName, LastComponentWinsAndStaysWithin31Characters) {
  EXPECT_STREQ(tQFAssetName("models\\Box").GetName(), "box");
  EXPECT_STREQ(tQFAssetName("a/b/").GetName(), "");
  const std::string Long(40, 'q');
  tQFAssetName Name((Long + "/tex").c_str());
  EXPECT_EQ(std::strlen(Name.GetName()), 31u);
  EXPECT_EQ(std::string(Name.GetName()), Long.substr(0, 31));
  EXPECT_EQ(Name.GetHash(), tQFAssetName::HashOf(Long.c_str(), 31));
  // The stored text is always terminated and zero-filled.
  const char* pText = Name.GetName();
  EXPECT_EQ(pText[31], 0);
  tQFAssetName Short("ab");
  for (int i = 2; i < 32; ++i) EXPECT_EQ(Short.GetName()[i], 0) << i;
  // A later, shorter name leaves nothing of the longer one behind, also when
  // it comes after a longer component or is set from the name's own text.
  tQFAssetName Reused("longer/x");
  for (int i = 1; i < 32; ++i) EXPECT_EQ(Reused.GetName()[i], 0) << i;
  Reused.SetName("abcdefgh");
  Reused.SetName(Reused.GetName() + 5);
  EXPECT_STREQ(Reused.GetName(), "fgh");
  for (int i = 3; i < 32; ++i) EXPECT_EQ(Reused.GetName()[i], 0) << i;
  EXPECT_EQ(Reused.GetHash(), tQFAssetName::HashOf("fgh", 3));
}

TEST_F(AssetName, CompareOrdersByHashThenBigEndianWords) {
  EXPECT_EQ(tQFAssetName("box").Compare(tQFAssetName("BOX")), 0);
  EXPECT_NE(tQFAssetName("box").Compare(tQFAssetName("bix")), 0);
  // The hash word is compared as a signed value.
  tQFAssetName Negative("\xE9");  // hash 0xFFFFFFE8
  tQFAssetName Positive("box");   // hash 0x1859B
  EXPECT_EQ(Negative.Compare(Positive), -1);
  EXPECT_EQ(Positive.Compare(Negative), 1);
}

TEST_F(AssetName, TwoNamesHashingToZeroStayApart) {
  tQFAssetName A("ksccccyl");
  tQFAssetName B("i5_cca9d6");
  ASSERT_EQ(A.GetHash(), 0u);
  ASSERT_EQ(B.GetHash(), 0u);
  EXPECT_NE(A.Compare(B), 0);
  EXPECT_EQ(A.Compare(B), -B.Compare(A));

  TestAsset* pA = MakeTestAsset("ksccccyl");
  TestAsset* pB = MakeTestAsset("i5_cca9d6");
  tQFAsset* pFoundA = Group()->FindAsset("ksccccyl", 0);
  tQFAsset* pFoundB = Group()->FindAsset("i5_cca9d6", 0);
  EXPECT_EQ(pFoundA, pA);
  EXPECT_EQ(pFoundB, pB);
  EXPECT_EQ(Group()->GetNumAssets(), 2);
}

struct PathCase {
  const char* m_pPath;
  const char* m_pGroup;  // expected group by path from the root; null: no group
  const char* m_pName;
};

// The current group is //<test>/cur/deep for every row.
TEST_F(AssetName, PathTable) {
  tQFAssetGroup* pCur = Group()->CreateGroup(tQFAssetName("cur"), false, false);
  tQFAssetGroup* pDeep = pCur->CreateGroup(tQFAssetName("deep"), false, false);
  tQFAssetPool::SetGroup(pDeep);
  char TestPath[64];
  Group()->GetPath(TestPath, sizeof(TestPath), nullptr);
  const std::string Test(TestPath);
  const PathCase Cases[] = {
      {"//a/b/tex", "\\\\a\\b\\", "tex"},
      {"tex", "cur\\deep\\", "tex"},
      {"/tex", "cur\\deep\\", "tex"},
      {"../tex", "cur\\", "tex"},
      {"../../tex", "", "tex"},
      {"./tex", "cur\\deep\\", "tex"},
      {".x/tex", "cur\\deep\\", "tex"},
      {"a//b", "\\\\", "b"},
      {"x/y//z", "\\\\", "z"},
      {"A/Box", "cur\\deep\\a\\", "box"},
      {"a\\box", "cur\\deep\\a\\", "box"},
      {"//", "\\\\", ""},
      {"..x/tex", nullptr, "tex"},
      {".../tex", nullptr, "tex"},
      {".xy/tex", nullptr, "tex"},
      {"//../tex", nullptr, "tex"},
      {"//../..//tex", nullptr, "tex"},  // a null group stays null
  };
  for (const PathCase& Case : Cases) {
    SCOPED_TRACE(Case.m_pPath);
    tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
    tQFAssetName Name(Case.m_pPath, &pGroup, true);
    EXPECT_STREQ(Name.GetName(), Case.m_pName);
    if (!Case.m_pGroup) {
      EXPECT_EQ(pGroup, nullptr);
      continue;
    }
    ASSERT_NE(pGroup, nullptr);
    char Path[128];
    pGroup->GetPath(Path, sizeof(Path), nullptr);
    const std::string Expected =
        std::strncmp(Case.m_pGroup, "\\\\", 2) == 0 ? Case.m_pGroup : Test + Case.m_pGroup;
    EXPECT_EQ(std::string(Path), Expected);
  }
}

TEST_F(AssetName, CaseDoesNotMatterInPaths) {
  tQFAssetGroup* pGroup = Group();
  tQFAssetName Name("A/Box", &pGroup, true);
  TestAsset* pBox = MakeTestAsset(Name.GetName(), pGroup);
  EXPECT_EQ(Group()->FindAsset("a/box", 0), pBox);
  EXPECT_EQ(Group()->FindAsset("A\\BOX", 0), pBox);
  EXPECT_EQ(pBox->GetReferenceCount(), 2);
}

TEST_F(AssetName, ResolutionWithoutCreationStopsAtAMissingGroup) {
  tQFAssetGroup* pGroup = Group();
  tQFAssetName Name("missing/tex", &pGroup, false);
  EXPECT_EQ(pGroup, nullptr);
  EXPECT_STREQ(Name.GetName(), "tex");
  EXPECT_EQ(Group()->GetNumGroups(), 0);
  // Without a group only the name is set.
  tQFAssetName Only("x/y/z", nullptr, true);
  EXPECT_STREQ(Only.GetName(), "z");
  EXPECT_EQ(Group()->GetNumGroups(), 0);
}

TEST_F(AssetName, CreationMakesOneGroupPerComponentAndOnlyThose) {
  tQFAssetGroup* pGroup = Group();
  tQFAssetName Name("x/x/x/t", &pGroup, true);
  ASSERT_NE(pGroup, nullptr);
  EXPECT_EQ(Group()->GetNumGroups(), 1);
  EXPECT_STREQ(pGroup->GetName(), "x");
  EXPECT_EQ(pGroup->GetParent()->GetParent()->GetParent(), Group());
  // A component dropped by "//" is never made.
  pGroup = Group();
  tQFAssetName Other("p//q/t", &pGroup, true);
  EXPECT_EQ(Group()->FindGroup(tQFAssetName("p")), nullptr);
  ASSERT_NE(pGroup, nullptr);
  EXPECT_EQ(pGroup->GetParent(), tQFAssetPool::GetRoot());
  // Groups made on the way delete themselves once they hold nothing: these
  // hold nothing yet, so deleting their tops clears them.
  EXPECT_TRUE(pGroup->Delete(false));
  EXPECT_TRUE(Group()->FindGroup(tQFAssetName("x"))->Delete(false));
  EXPECT_EQ(Group()->GetNumGroups(), 0);
}

}  // namespace
