// The pool's lookups: placeholders, the endian-swapped type check, the
// secondary search group, references with made-up names, groups by path.
#include <gtest/gtest.h>

#include <string>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"
#include "QFAsset/Shared/QFAssetPoolInternal.h"
#include "Support/TestPackages.h"

namespace {

class AssetPool : public PackageTest {};

TEST_F(AssetPool, APlaceholderOfAnUnregisteredTypeIsNullButMakesTheGroups) {
  EXPECT_EQ(tQFAssetPool::GetGroup("a/b"), nullptr);
  EXPECT_EQ(tQFAssetPool::Find("a/b/x", QFAsset_FourCC("NONE"), true), nullptr);
  tQFAssetGroup* pB = tQFAssetPool::GetGroup("a/b");
  ASSERT_NE(pB, nullptr);
  EXPECT_EQ(pB->GetParent(), tQFAssetPool::GetGroup("a"));
  EXPECT_EQ(pB->GetNumAssets(), 0);
  // Without a placeholder nothing is made.
  EXPECT_EQ(tQFAssetPool::Find("c/x", TestAsset::TypeID, false), nullptr);
  EXPECT_EQ(tQFAssetPool::GetGroup("c"), nullptr);
}

TEST_F(AssetPool, PlaceholdersAreMadeOnceWithOneReferenceEach) {
  TestAsset* pFirst = tQFAssetPool::FindOrCreate<TestAsset>("models/box");
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->GetReferenceCount(), 1);
  EXPECT_EQ(pFirst->GetGroup(), tQFAssetPool::GetGroup("models"));
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), Group());  // restored
  TestAsset* pAgain = tQFAssetPool::Find<TestAsset>("MODELS/Box");
  EXPECT_EQ(pAgain, pFirst);
  EXPECT_EQ(pFirst->GetReferenceCount(), 2);
  // Another type of the same name is another asset.
  EXPECT_EQ(tQFAssetPool::Find<TestRefAsset>("models/box"), nullptr);
  pAgain->DecRef();
  pFirst->Release();
}

TEST_F(AssetPool, AByteReversedTypeIdIsReported) {
  const uint32_t Reversed = QFAsset_FourCC("TSAT");  // 'TAST' read in the other order
  EXPECT_EQ(tQFAssetPool::Find("box", Reversed, true), nullptr);
  EXPECT_TRUE(Asserted(
      "Couldn't find type TSAT, Although the endian swapped type TAST was found\n"
      "Did you load in endian swapped data?\n"
      "If your using QFAssetPool::Load then the endian should have been detected automatically."));
  // An id registered in neither order is not reported.
  m_Asserts.Clear();
  tQFAssetPool::Find("box", 0x01415354u, true);  // no such type either way
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(AssetPool, TheSecondarySearchGroupAnswersWhatTheCurrentGroupLacks) {
  tQFAssetGroup* pShared = tQFAssetPool::CreateGroup("shared", false);
  ASSERT_NE(pShared, nullptr);
  TestAsset* pFont = MakeTestAsset("font", pShared);
  tQFAssetPool::SetSecondarySearchGroup(pShared);
  EXPECT_EQ(tQFAssetPool::GetSecondarySearchGroup(), pShared);
  TestAsset* pFound = tQFAssetPool::Find<TestAsset>("font");
  EXPECT_EQ(pFound, pFont);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), Group());
  // An asset of the current group comes first.
  TestAsset* pLocal = MakeTestAsset("font");
  TestAsset* pFirst = tQFAssetPool::Find<TestAsset>("font");
  EXPECT_EQ(pFirst, pLocal);
  pFirst->DecRef();
  pFound->DecRef();
  tQFAssetPool::SetSecondarySearchGroup(nullptr);
  EXPECT_EQ(tQFAssetPool::Find<TestAsset>("shared2/font"), nullptr);
}

TEST_F(AssetPool, MadeReferenceNamesCountFrom8ef00000) {
  QFAssetPool_SetAutoNameCounter(QFASSETPOOL_FIRST_AUTONAME);
  TestRefAsset* pSource = MakeRefAsset("abcdefghijklmnopqrstuvwxyz");
  tQFAssetReferenceable* pFirst = tQFAssetPool::Reference(nullptr, TestRefAsset::TypeID, *pSource, 3);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_STREQ(pFirst->GetName(), "abcdefghijklmnopqrstu^8ef00000");
  EXPECT_EQ(pFirst->ReferenceOf(), pSource);
  EXPECT_EQ(pFirst->GetRefFlags(), 3u);
  EXPECT_EQ(pFirst->GetReferenceCount(), 1);
  TestRefAsset* pSecond = tQFAssetPool::Reference<TestRefAsset>(nullptr, *pSource, 0);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_STREQ(pSecond->GetName(), "abcdefghijklmnopqrstu^8ef00001");

  // A name of that form that exists already is reported and used.
  QFAssetPool_SetAutoNameCounter(QFASSETPOOL_FIRST_AUTONAME);
  tQFAssetReferenceable* pClash = tQFAssetPool::Reference(nullptr, TestRefAsset::TypeID, *pSource, 0);
  EXPECT_TRUE(Asserted("Asset found using reserved character '^' clashes with autoname"));
  EXPECT_EQ(pClash, pFirst);
  pClash->DecRef();
  pSecond->Release();
  pFirst->Release();
}

// Only a referenceable asset can refer to another; a refusal gives back the
// lookup's reference.
TEST_F(AssetPool, AReferenceThatCannotBeMadeHoldsNothing) {
  TestRefAsset* pSource = MakeRefAsset("source");
  TestAsset* pPlain = MakeTestAsset("plain");
  EXPECT_EQ(tQFAssetPool::Reference("plain", TestAsset::TypeID, *pSource, 0), nullptr);
  EXPECT_EQ(pPlain->GetReferenceCount(), 0);
  EXPECT_TRUE(Asserted("can not be made a reference", true));

  m_Asserts.Clear();
  TestRefAsset::s_AllowReference = false;
  EXPECT_EQ(tQFAssetPool::Reference("copy", TestRefAsset::TypeID, *pSource, 0), nullptr);
  EXPECT_TRUE(Asserted("What should we do if reference failed?"));
  TestRefAsset* pCopy = tQFAssetPool::Find<TestRefAsset>("copy");
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->GetReferenceCount(), 1);  // this lookup's only
  EXPECT_EQ(pCopy->ReferenceOf(), nullptr);
  pCopy->Release();
}

TEST_F(AssetPool, GroupsAreMadeAndDeletedByPath) {
  tQFAssetGroup* pMade = tQFAssetPool::CreateGroup("menus/front", true);
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pMade);
  tQFAssetPool::SetGroup(Group());
  // The group asked for stays when it is empty; the one made on the way
  // goes with its last child.
  EXPECT_EQ(tQFAssetPool::CreateGroup("menus/front", false), pMade);
  EXPECT_TRUE(tQFAssetPool::DeleteGroup("menus/front", true));
  EXPECT_EQ(tQFAssetPool::GetGroup("menus"), nullptr);
  EXPECT_FALSE(tQFAssetPool::DeleteGroup("menus/front", true));

  // A group that still holds an asset goes with its last asset.
  pMade = tQFAssetPool::CreateGroup("menus/front", false);
  TestAsset* pAsset = MakeTestAsset("x", pMade);
  EXPECT_FALSE(tQFAssetPool::DeleteGroup("menus/front", false));
  EXPECT_EQ(tQFAssetPool::GetGroup("menus/front"), pMade);
  QFDelete(pAsset);
  EXPECT_EQ(tQFAssetPool::GetGroup("menus"), nullptr);
}

TEST_F(AssetPool, TypesRegisterOnce) {
  tQFAsset::tType* pHead = tQFAssetPool::GetAssetTypes();
  tQFAssetPool::RegisterAssetType(*TestAsset::GetAssetType());
  EXPECT_EQ(tQFAssetPool::GetAssetTypes(), pHead);
  int32_t Seen = 0;
  for (tQFAsset::tType* p = pHead; p; p = p->GetNext()) Seen += p == TestAsset::GetAssetType();
  EXPECT_EQ(Seen, 1);
}

}  // namespace
