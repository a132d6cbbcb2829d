// Asset blocks: slots, growth, the hard capacity, release order, moves and
// the questions the loading manager asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestPackages.h"

namespace {

// Fills asset blocks and checks their slot counts, growth, destruction order, moves and queries.
// An asset goes in with one reference, usually from Held, and the block takes that reference over:
// Release gives it back at once, SafeRelease some frames later, and a refused AddAsset gives it
// back too. Tests that expect an assert read it from the fixture's recorder, which gathers
// messages until it is cleared. A block is set up with SetAssetBlock before assets are added.
class AssetBlock : public PackageTest {
 protected:
  // An asset with one reference, for a block to take over.
  TestAsset* Held(const char* pName) {
    TestAsset* p = MakeTestAsset(pName);
    p->IncRef();
    return p;
  }
};

TEST_F(AssetBlock, AFullBlockThatCannotGrowStoresNothing) {
  tQFAssetBlock Block;
  // Two slots and a growth step of 0, so the third AddAsset below has nowhere to go and must fail
  // with an assert.
  ASSERT_TRUE(Block.SetAssetBlock(2, Group(), "full", 0));
  TestAsset* pA = Held("a");
  TestAsset* pB = Held("b");
  TestAsset* pC = Held("c");
  EXPECT_TRUE(Block.AddAsset(pA));
  EXPECT_TRUE(Block.AddAsset(pB));
  EXPECT_FALSE(Block.AddAsset(pC));
  EXPECT_TRUE(Asserted("Added too many assets into block"));
  EXPECT_EQ(Block.GetNumIndicesInBlock(), 2);
  EXPECT_EQ(Block.GetNumAssetsInBlock(), 2);
  // The reference it came with went back; nothing holds c now.
  EXPECT_EQ(pC->GetReferenceCount(), 0);
  Block.Release();
  EXPECT_EQ(Block.GetNumIndicesInBlock(), 0);
}

TEST_F(AssetBlock, ABlockWithAGrowthStepGrows) {
  tQFAssetBlock Block;
  ASSERT_TRUE(Block.SetAssetBlock(1, Group(), "grows", 3));
  for (const char* pName : {"a", "b", "c", "d", "e"}) EXPECT_TRUE(Block.AddAsset(Held(pName)));
  // The block grows by its step only when full: the second asset takes it from 1 slot to 4, the
  // fifth from 4 to 7. Five assets therefore leave two slots empty.
  EXPECT_EQ(Block.GetNumIndicesInBlock(), 7);
  EXPECT_EQ(Block.GetNumAssetsInBlock(), 5);
  EXPECT_EQ(Block.GetNumAssetsInBlock(TestAsset::TypeID), 5);
  EXPECT_EQ(Block.GetNumAssetsInBlock(TestRefAsset::TypeID), 0);
  EXPECT_STREQ(Block.GetAsset(4)->GetName(), "e");
  // Slot 5 exists but is empty, so it gives null silently. Indices 7 and -1 lie outside 0 to 6 and
  // give null with an assert; the count taken in between shows that the empty slot raised none.
  EXPECT_EQ(Block.GetAsset(5), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0);
  EXPECT_EQ(Block.GetAsset(7), nullptr);
  EXPECT_EQ(Block.GetAsset(-1), nullptr);
  EXPECT_TRUE(Asserted("Index out of range"));
  Block.Release();
}

TEST_F(AssetBlock, ReleaseGoesFromTheLastSlotToTheFirst) {
  std::vector<std::string> Order;
  tQFAssetBlock Block;
  ASSERT_TRUE(Block.SetAssetBlock(3, Group(), "order", 0));
  for (const char* pName : {"a", "b", "c"}) {
    TestAsset* p = Held(pName);
    // The block holds the single reference to each asset, so its Release destroys them and the
    // hook notes the order. Order is captured by reference and has to outlive the block's release.
    p->m_Hooks.m_OnDestroy = [&Order](tQFAsset& r) { Order.push_back(r.GetName()); };
    Block.AddAsset(p);
  }
  Block.Release();
  EXPECT_EQ(Order, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(AssetBlock, SafeReleaseWaitsThreeFrames) {
  tQFAssetBlock Block;
  ASSERT_TRUE(Block.SetAssetBlock(1, Group(), "safe", 0));
  bool bGone = false;
  TestAsset* p = Held("a");
  p->m_Hooks.m_OnDestroy = [&bGone](tQFAsset&) { bGone = true; };
  Block.AddAsset(p);
  Block.SafeRelease();
  // The slots are gone at once, while the asset itself lives on until the third presented frame.
  EXPECT_EQ(Block.GetNumIndicesInBlock(), 0);
  PresentFrames(2);
  EXPECT_FALSE(bGone);
  PresentFrames(1);
  EXPECT_TRUE(bGone);
}

TEST_F(AssetBlock, MovedAssetsJoinTheDestination) {
  tQFAssetBlock From, To;
  ASSERT_TRUE(From.SetAssetBlock(2, Group(), "from", 0));
  ASSERT_TRUE(To.SetAssetBlock(1, Group(), "to", 0));
  To.AddAsset(Held("t"));
  From.AddAsset(Held("a"));
  From.AddAsset(Held("b"));
  // To has one slot and no growth step, yet the move succeeds without an assert: its size becomes
  // 1 + 2 = 3, and a and b follow t in their old order.
  From.Move(To);
  EXPECT_EQ(To.GetNumIndicesInBlock(), 3);
  EXPECT_STREQ(To.GetAsset(1)->GetName(), "a");
  EXPECT_STREQ(To.GetAsset(2)->GetName(), "b");
  EXPECT_EQ(From.GetNumAssetsInBlock(), 2);  // the source keeps its slots
  EXPECT_EQ(m_Asserts.Count(), 0);
  // Both blocks now point at a and b, which still carry one reference each. Releasing From as well
  // would give those references back twice, so its slots are dropped first and To does the
  // release.
  From.SetAssetBlock(0, nullptr, nullptr, 0);  // frees the slots, releases nothing
  To.Release();
}

TEST_F(AssetBlock, ReferencedAndValidAssetsAreFound) {
  tQFAssetBlock Block;
  ASSERT_TRUE(Block.SetAssetBlock(2, Group(), "refs", 0));
  TestAsset* pA = Held("a");
  TestRefAsset* pB = MakeRefAsset("b");
  pB->IncRef();
  Block.AddAsset(pA);
  Block.AddAsset(pB);
  // A single reference is the block's own and does not count as use by others. Only a second one,
  // as b gets below, makes an asset referenced.
  EXPECT_FALSE(Block.AreAssetsReferenced(0xFFFFFFFFu, false));
  EXPECT_FALSE(Block.AreAssetsAllValid());
  pA->Finalise();
  pB->Finalise();
  EXPECT_TRUE(Block.AreAssetsAllValid());
  pB->IncRef();
  EXPECT_TRUE(Block.AreAssetsReferenced(0xFFFFFFFFu, false));
  EXPECT_TRUE(Block.AreAssetsReferenced(TestRefAsset::TypeID, false));
  EXPECT_FALSE(Block.AreAssetsReferenced(TestAsset::TypeID, false));
  // The recorder is emptied so that the printed text compared below is just the report of the next
  // call.
  m_Asserts.Clear();
  EXPECT_TRUE(Block.AreAssetsReferenced(0xFFFFFFFFu, true));
  char Path[64];
  pB->GetPath(Path, sizeof(Path));
  char Expected[160];
  std::snprintf(Expected, sizeof(Expected), "Referenced asset in asset block %08llx: %s (TestRefAsset) refc:2\n",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&Block)), Path);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Printed(), Expected);
  }
  // Gives back the extra reference, so that the block's Release takes b's last one.
  pB->DecRef();
  Block.Release();
}

TEST_F(AssetBlock, SetUpChecksItsArguments) {
  tQFAssetBlock Block;
  EXPECT_FALSE(Block.SetAssetBlock(-1, Group(), "neg", 0));
  EXPECT_TRUE(Asserted("The first parameter to SetAssetBlock should be >= 0."));
  // Zero is accepted by SetAssetBlock, as the move test uses it, but refused here.
  EXPECT_FALSE(Block.ResizeAssetBlock(0));
  EXPECT_TRUE(Asserted("The first parameter to SetAssetBlock should be > 0."));
  m_Asserts.Clear();
  const std::string Long(509, 'n');  // 510 bytes with the zero: rounded to 512
  EXPECT_TRUE(Block.SetAssetBlock(1, Group(), Long.c_str(), 0));
  // The length is reported by an assert, but the call still succeeds and the whole name is kept.
  EXPECT_TRUE(Asserted("7;FileNameLength is invalid - 512 chars long"));
  EXPECT_EQ(Block.GetName(), Long);
  EXPECT_EQ(Block.GetGroup(), Group());
  Block.Release();
}

}  // namespace
