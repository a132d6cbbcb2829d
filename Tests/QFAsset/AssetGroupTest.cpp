// Asset groups: buckets, lookups, deletion, paths and iteration.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/AssertRecorder.h"
#include "Support/TestAssets.h"

namespace {

// Checks the tree in which assets live: a group keeps its assets in hash buckets and its child
// groups in a list, newest first. The tests build small trees below Group() or the root and
// examine lookups, deletion, paths, iteration and sizes. A test asset starts with no references, a
// successful find adds one, and releasing the last one removes the asset. A group that was refused
// deletion, or was made by a path lookup, goes with its last content, so pointers to it must not
// be used afterwards. The current group is shared by the whole pool and becomes the root when that
// group is deleted.
class AssetGroup : public AssetTest {};

TEST_F(AssetGroup, ChainsKeepDescendingNameOrder) {
  // Names of one bucket: every name hashing alike modulo 64.
  std::vector<std::string> Names;
  const uint32_t Bucket = tQFAssetName("n0").GetHash() & 63;
  // Names are tried in turn until six share the bucket of "n0", which is itself the first of them.
  // Only the low six bits of the hash must agree; the full hashes may differ.
  for (int i = 0; Names.size() < 6; ++i) {
    std::string Name = "n" + std::to_string(i);
    if ((tQFAssetName(Name.c_str()).GetHash() & 63) == Bucket) Names.push_back(Name);
  }
  for (const std::string& Name : Names) MakeTestAsset(Name.c_str());
  tQFAsset* pHead = Group()->GetBucket(static_cast<int32_t>(Bucket));
  int Count = 0;
  // The loop stops at the last asset, which has no neighbour to compare with, so six assets give
  // five comparisons.
  for (tQFAsset* p = pHead; p && p->GetNextInChain(); p = p->GetNextInChain(), ++Count)
    EXPECT_GT(p->GetAName().Compare(p->GetNextInChain()->GetAName()), 0);
  EXPECT_EQ(Count, 5);
  EXPECT_EQ(Group()->GetNumAssets(), 6);
}

TEST_F(AssetGroup, FindAssetByNameAndType) {
  TestAsset* pFirst = MakeTestAsset("Tex");
  TestOtherAsset* pSecond = MakeOtherAsset("tex");
  // Equal names stand side by side; the newer one comes first in the chain.
  tQFAsset* pAny = Group()->FindAsset(tQFAssetName("TEX"), 0);
  // Type 0 accepts an asset of any type, so the first of the two equal names is returned.
  EXPECT_EQ(pAny, pSecond);
  EXPECT_EQ(Group()->FindAsset("tex", TestAsset::TypeID), pFirst);
  EXPECT_EQ(Group()->FindAsset("tex", TestOtherAsset::TypeID), pSecond);
  EXPECT_EQ(Group()->FindAsset("tex", TestRefAsset::TypeID), nullptr);
  EXPECT_EQ(Group()->FindAsset("nothing", 0), nullptr);
  // Each find gave one reference.
  EXPECT_EQ(pFirst->GetReferenceCount(), 1);
  // pSecond was found by both the untyped and the typed lookup, pFirst by one of them, and both
  // started at 0.
  EXPECT_EQ(pSecond->GetReferenceCount(), 2);
  // A path from the group; an unresolved path finds nothing.
  tQFAssetGroup* pSub = Group()->CreateGroup(tQFAssetName("sub"), false, false);
  TestAsset* pDeep = MakeTestAsset("deep", pSub);
  EXPECT_EQ(Group()->FindAsset("SUB/Deep", 0), pDeep);
  // The path is resolved from the group the call is made on, so ".." leads from "sub" back to
  // Group(). The root has no parent, and the same path there finds nothing.
  EXPECT_EQ(pSub->FindAsset("../tex", TestAsset::TypeID), pFirst);
  EXPECT_EQ(tQFAssetPool::GetRoot()->FindAsset("../tex", 0), nullptr);
  EXPECT_EQ(Group()->FindAsset("nosuch/deep", 0), nullptr);
}

TEST_F(AssetGroup, InsertingTwiceIsRefused) {
  AssertRecorder Asserts;
  TestAsset* pAsset = MakeTestAsset("box");
  // MakeTestAsset has already put the asset into the group, so this is the second insertion.
  Group()->InsertAsset(*pAsset);
  EXPECT_EQ(Group()->GetNumAssets(), 1);
  if (!ORBIAN_RELEASE_BUILD) { EXPECT_TRUE(Asserts.Contains("InsertAsset called to insert an asset that already exists")); }
}

TEST_F(AssetGroup, CreateGroupFindsOrMakes) {
  tQFAssetGroup* pA = Group()->CreateGroup(tQFAssetName("a"), false, false);
  EXPECT_EQ(Group()->CreateGroup(tQFAssetName("A"), false, false), pA);
  // The second argument asks for a new group even when the name is taken. FindGroup below then
  // returns the twin, which stands before the older group in the list.
  tQFAssetGroup* pTwin = Group()->CreateGroup(tQFAssetName("a"), true, false);
  EXPECT_NE(pTwin, pA);
  tQFAssetGroup* pB = Group()->CreateGroup(tQFAssetName("b"), false, false);
  // Newest first.
  EXPECT_EQ(Group()->GetChild(), pB);
  EXPECT_EQ(pB->GetNext(), pTwin);
  EXPECT_EQ(pTwin->GetNext(), pA);
  EXPECT_EQ(Group()->GetNumGroups(), 3);
  EXPECT_EQ(Group()->FindGroup(tQFAssetName("a")), pTwin);
}

TEST_F(AssetGroup, DeleteReportsWhatKeepsAGroup) {
  AssertRecorder Asserts;
  tQFAssetGroup* pFull = Group()->CreateGroup(tQFAssetName("full"), false, false);
  std::vector<TestAsset*> Assets;
  for (int i = 0; i < 7; ++i) {
    Assets.push_back(MakeTestAsset(("a" + std::to_string(i)).c_str(), pFull));
    Assets.back()->IncRef();
  }
  // The refused call still has an effect: it marks the group, which is why the group vanishes
  // below with its last asset.
  EXPECT_FALSE(pFull->Delete(true));
  if (!ORBIAN_RELEASE_BUILD) {
    ASSERT_EQ(Asserts.Count(), 1) << Asserts.Describe();
    const std::string Message = Asserts.Last().m_Message;
    EXPECT_EQ(Message.rfind("Could not delete group 'full' because it contains assets (", 0), 0u) << Message;
    EXPECT_EQ(Message.substr(Message.size() - 6), ", ...)");
    // The message lists five of the seven names and then an ellipsis. Counting the matches keeps
    // the check independent of which five are listed.
    int Names = 0;
    for (TestAsset* p : Assets)
      if (Message.find(std::string(p->GetName())) != std::string::npos) ++Names;
    EXPECT_EQ(Names, 5);
  }
  // The group now goes with its last asset.
  for (size_t i = 0; i + 1 < Assets.size(); ++i) Assets[i]->Release();
  EXPECT_EQ(Group()->FindGroup(tQFAssetName("full")), pFull);
  Assets.back()->Release();
  EXPECT_EQ(Group()->FindGroup(tQFAssetName("full")), nullptr);
}

TEST_F(AssetGroup, DeleteTakesEmptyChildrenAndReportsOthers) {
  AssertRecorder Asserts;
  tQFAssetGroup* pTop = Group()->CreateGroup(tQFAssetName("top"), false, false);
  pTop->CreateGroup(tQFAssetName("empty"), false, false);
  tQFAssetGroup* pKept = pTop->CreateGroup(tQFAssetName("kept"), false, false);
  TestAsset* pAsset = MakeTestAsset("x", pKept);
  pAsset->IncRef();
  EXPECT_FALSE(pTop->Delete(true));
  // The failed call still removed "empty": a child that has to stay does not keep its empty
  // siblings.
  EXPECT_EQ(pTop->GetNumGroups(), 1);
  EXPECT_EQ(pTop->GetChild(), pKept);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(Asserts.Contains("Could not delete group 'kept' because it contains assets (x)"));
    EXPECT_TRUE(Asserts.Contains("Could not delete group 'top' because it contains children (kept)"));
  }
  // Both were marked to go: the last asset takes the chain of groups with it.
  pAsset->Release();
  EXPECT_EQ(Group()->FindGroup(tQFAssetName("top")), nullptr);
  EXPECT_EQ(Group()->GetNumGroups(), 0);
}

TEST_F(AssetGroup, DeletingTheCurrentGroupLeavesTheRootCurrent) {
  tQFAssetGroup* pGone = Group()->CreateGroup(tQFAssetName("gone"), false, false);
  tQFAssetPool::SetGroup(pGone);
  EXPECT_TRUE(pGone->Delete(true));
  // The parent, Group(), still exists, yet the root becomes current and not the parent.
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), tQFAssetPool::GetRoot());
}

TEST_F(AssetGroup, RemovingTheLastAssetOfTheCurrentGroupLeavesTheRootCurrent) {
  // A group made by a path lookup deletes itself with its last asset.
  tQFAssetGroup* pGroup = Group();
  tQFAssetName Name("made/box", &pGroup, true);
  // The constructor has moved pGroup from Group() down to the new group "made" and kept only "box"
  // as the name.
  ASSERT_NE(pGroup, Group());
  TestAsset* pBox = MakeTestAsset(Name.GetName(), pGroup);
  tQFAssetPool::SetGroup(pGroup);
  // A fresh asset has no references, and it is removed when the count drops from one to zero,
  // hence the pair of calls.
  pBox->IncRef();
  pBox->Release();
  EXPECT_EQ(Group()->GetNumGroups(), 0);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), tQFAssetPool::GetRoot());
}

TEST_F(AssetGroup, GetPathCountsAndStaysInItsBuffer) {
  tQFAssetGroup* pA = tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName("a"), false, false);
  char Buffer[16];
  // The result is more than the length of the text: it adds the terminator and one further
  // character for each group named in the path. For pA that is 4 + 1 + 1 = 6, and for the root 2 +
  // 1 = 3. A null buffer gives the same number.
  EXPECT_EQ(pA->GetPath(nullptr, 0, nullptr), 6);
  EXPECT_EQ(pA->GetPath(Buffer, sizeof(Buffer), nullptr), 6);
  EXPECT_STREQ(Buffer, "\\\\a\\");
  EXPECT_EQ(tQFAssetPool::GetRoot()->GetPath(Buffer, sizeof(Buffer), nullptr), 3);
  EXPECT_STREQ(Buffer, "\\\\");

  // A short buffer is cut and terminated; nothing beyond Length is written.
  std::memset(Buffer, 'Z', sizeof(Buffer));
  // The result does not depend on the buffer: it is still 6, though only two characters and the
  // terminator fit.
  EXPECT_EQ(pA->GetPath(Buffer, 3, nullptr), 6);
  EXPECT_STREQ(Buffer, "\\\\");
  EXPECT_EQ(Buffer[3], 'Z');
  std::memset(Buffer, 'Z', sizeof(Buffer));
  pA->GetPath(Buffer, 1, nullptr);
  EXPECT_EQ(Buffer[0], 0);
  EXPECT_EQ(Buffer[1], 'Z');
  pA->GetPath(Buffer, 0, nullptr);
  EXPECT_EQ(Buffer[0], 0);
  EXPECT_EQ(Buffer[1], 'Z');

  // Relative paths.
  tQFAssetGroup* pB = pA->CreateGroup(tQFAssetName("b"), false, false);
  tQFAssetGroup* pC = pB->CreateGroup(tQFAssetName("c"), false, false);
  char Long[64];
  EXPECT_EQ(pB->GetPath(Long, sizeof(Long), pB), 3);
  EXPECT_STREQ(Long, ".\\");
  // The third argument is the group the path starts from. From c up to a takes two steps of three
  // characters each, and no group is named, so the result is 6 + 1 = 7.
  EXPECT_EQ(pA->GetPath(Long, sizeof(Long), pC), 7);
  EXPECT_STREQ(Long, "..\\..\\");
  EXPECT_EQ(pC->GetPath(Long, sizeof(Long), pB), 6);
  EXPECT_STREQ(Long, ".\\c\\");

  // An asset's path appends its name.
  TestAsset* pTex = MakeTestAsset("tex", pB);
  // The text has 9 characters; the other 3 are the terminator and one for each of the groups a and
  // b.
  EXPECT_EQ(pTex->GetPath(Long, sizeof(Long)), 9 + 3);
  EXPECT_STREQ(Long, "\\\\a\\b\\tex");
  EXPECT_EQ(pTex->GetPath(nullptr, 0), 12);
  std::memset(Buffer, 'Z', sizeof(Buffer));
  pTex->GetPath(Buffer, 8);
  EXPECT_STREQ(Buffer, "\\\\a\\b\\t");
  EXPECT_EQ(Buffer[8], 'Z');
  // Raising and releasing the reference removes the asset, so that pA, which hangs below the root
  // and not below Group(), can be deleted together with b and c.
  pTex->IncRef();
  pTex->Release();
  EXPECT_TRUE(pA->Delete(true));
}

TEST_F(AssetGroup, IteratorVisitsOwnAssetsBeforeChildren) {
  tQFAssetGroup* pOld = Group()->CreateGroup(tQFAssetName("old"), false, false);
  tQFAssetGroup* pNew = Group()->CreateGroup(tQFAssetName("new"), false, false);
  tQFAssetGroup* pLeaf = pOld->CreateGroup(tQFAssetName("leaf"), false, false);
  MakeTestAsset("leafasset", pLeaf);
  MakeTestAsset("oldasset", pOld);
  MakeTestAsset("newasset", pNew);
  MakeTestAsset("top1");
  MakeOtherAsset("top2");
  // A sibling of the start group is never visited.
  MakeTestAsset("outside", tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName("outside"), false, false));

  std::vector<std::string> Seen;
  tQFAssetIteratorBase All(Group(), true);
  while (tQFAsset* p = All.GetNext()) Seen.push_back(p->GetName());
  ASSERT_EQ(Seen.size(), 5u);
  // Own assets (bucket order), then the newest child, then the older one and
  // its subtree.
  EXPECT_TRUE((Seen[0] == "top1" && Seen[1] == "top2") || (Seen[0] == "top2" && Seen[1] == "top1"));
  EXPECT_EQ(Seen[2], "newasset");
  EXPECT_EQ(Seen[3], "oldasset");
  EXPECT_EQ(Seen[4], "leafasset");

  tQFAssetIteratorBase Flat(Group(), false);
  int Count = 0;
  while (Flat.GetNext()) ++Count;
  EXPECT_EQ(Count, 2);

  // The typed iterator steps over assets of other types, which leaves one match in the whole tree.
  // After the null that ends the walk, GoToStart makes it usable again.
  tQFAssetIterator<TestOtherAsset> Typed(Group(), true);
  TestOtherAsset* pOther = Typed.GetNext();
  ASSERT_NE(pOther, nullptr);
  EXPECT_STREQ(pOther->GetName(), "top2");
  EXPECT_EQ(Typed.GetNext(), nullptr);
  Typed.GoToStart();
  EXPECT_EQ(Typed.GetNext(), pOther);

  // An empty start group with children.
  tQFAssetGroup* pEmpty = Group()->CreateGroup(tQFAssetName("emptytop"), false, false);
  pEmpty->CreateGroup(tQFAssetName("emptychild"), false, false);
  tQFAssetIteratorBase None(pEmpty, true);
  EXPECT_EQ(None.GetNext(), nullptr);
}

TEST_F(AssetGroup, SizesAddUp) {
  tQFAssetGroup* pSub = Group()->CreateGroup(tQFAssetName("sub"), false, false);
  TestAsset* pA = MakeTestAsset("a");
  AddChunk(*pA, TestChunk::TypeID, 1);
  MakeTestAsset("b", pSub);
  // A bare asset counts as 10, as b shows below, and the chunk adds 100.
  EXPECT_EQ(pA->GetSize(), 110);
  // GetAssetsSize leaves child groups out even when given true: b in "sub" is not part of the 110.
  EXPECT_EQ(Group()->GetAssetsSize(true), 110);
  EXPECT_EQ(pSub->GetAssetsSize(false), 10);
  const int32_t Record = static_cast<int32_t>(sizeof(tQFAssetGroup));
  // The total descends into child groups and adds a record for each group: Group() gives Record +
  // 110 and "sub" gives Record + 10.
  EXPECT_EQ(Group()->GetTotalSize(true), Record + 110 + Record + 10);
}

}  // namespace
