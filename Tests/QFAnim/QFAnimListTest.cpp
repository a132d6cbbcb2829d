// Animation lists: loading, heaps, chunk versions, byte order, lookups and
// the refusal of damaged chunks.
#include <string>
#include <vector>

#include "AnimFixture.h"
#include "AnimPack.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/Shared/XQMemHeap.h"
#include "XQMem/XQMem.h"

namespace {
using QFAnimList = AnimFixture;

// Loads animation lists through the asset pool and checks what arrives, first from good sources
// and then from packages with one value changed. The source below is shared by several tests: two
// skeletons, three raw animations and four animations. Edited describes a source, swaps one piece
// of text and returns package bytes; MemoryPath makes those loadable and ListOf picks the list out
// of the loaded block. A refused chunk still leaves a list asset, but one with no animations, so
// the tests look at GetNumAnims. Each block is released before the next package of the same name
// is loaded.
const char kTwoSkeletons[] =
    "list pair\n"
    "skeleton small\nnode a none\nnode b a\n"
    "skeleton big\nnode r none\nnode r1 r\nnode r2 r1\nnode s none\nnode s1 s\n"
    "raw 0 small 3 30\nchannel b translation\n1 0 0\n2 0 0\n3 0 0\n"
    "raw 1 big 2 25\nchannel r rotation packed\n0 0 0 1\n0 0.70710678 0 0.70710678\n"
    "raw 2 none 4 30\n"
    "anim 10 raw=0\nanim 11 raw=1 flags=8\nanim 12 raw=1 flags=1\nanim 13 raw=2\n";

// The list a package loads (null when none).
tQFAnimList* ListOf(const tQFAssetBlock& rBlock) {
  // An index may have no asset, so the pointer is tested first. The type id is what makes the cast
  // valid.
  for (int32_t i = 0; i < rBlock.GetNumIndicesInBlock(); ++i)
    if (tQFAsset* p = rBlock.GetAsset(i))
      if (p->GetTypeID() == tQFAnimList::TypeID) return static_cast<tQFAnimList*>(p);
  return nullptr;
}

// The astpack description of a source with one line changed.
std::vector<uint8_t> Edited(const std::string& Source, const std::string& Find, const std::string& Replace) {
  std::string Description, Error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
  // function that returns one.
  EXPECT_TRUE(AnimPack_Describe(Source, "edited.anim", Description, Error)) << Error;
  // find stops at the first match, so the texts passed in carry their trailing note, such as "#
  // nodes of big", to hit the intended line.
  const size_t At = Description.find(Find);
  EXPECT_NE(At, std::string::npos) << Find;
  // Replacing at npos would throw and hide the failed check above.
  if (At != std::string::npos) Description.replace(At, Find.size(), Replace);
  return TestPackage(Description);
}

TEST_F(QFAnimList, TwoSkeletonsThreeRawsFourAnimationsLoadFromHeapOne) {
  // Heap 0 is made current so that data found in heap 1 below shows the loader's own choice. The
  // loader must also put the current heap back.
  tXQMem::SetCurrentHeap(0);
  tQFAnimList* pList = LoadList(kTwoSkeletons);
  EXPECT_EQ(tXQMem::GetCurrentHeap(), 0);
  ASSERT_NE(pList, nullptr);
  // The larger of the two skeletons: small has 2 nodes, big has 5.
  EXPECT_EQ(pList->m_nMaxNodes, 5u);
  EXPECT_EQ(pList->GetNumSkeletons(), 2u);
  EXPECT_EQ(pList->GetNumRawAnims(), 3u);
  EXPECT_EQ(pList->GetNumAnims(), 4u);
  // In big, r and s are the roots, and the first run is r, r1, r2.
  EXPECT_EQ(pList->GetSkeleton(1)->NumRoots(), 2);
  EXPECT_EQ(pList->GetSkeleton(1)->RootSize(0), 3);
  // The low six bits hold two fields of three bits: 0x11 is 1 + (2 << 3), up axis 1 and forward
  // axis 2.
  EXPECT_EQ(pList->GetSkeleton(1)->Flags() & 0x3f, 0x11) << "up axis 1, forward axis 2";
  EXPECT_EQ(pList->GetAnim(1)->Skeleton(), pList->GetSkeleton(1));
  EXPECT_EQ(pList->GetAnim(3)->NodeData(0), nullptr) << "no skeleton, no node data";
  tXQMem_HeapI* pHeap1 = tXQMem::GetHeap(XQMem_Heap(1))->GetImpl();
  // The heap knows the block at this address only if the node data was claimed from it.
  EXPECT_NE(pHeap1->GetBlock(pList->GetRawAnim(0)->m_pNodeData), nullptr);
  AssertRecorder Asserts;
  // Valid indices are 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(pList->GetAnim(4), nullptr);
  ExpectAnimReport(Asserts, "Animation index is out of range.");
  EXPECT_EQ(pList->GetRawAnim(-1), nullptr);
  ExpectAnimReport(Asserts, "Raw animation index is out of range.");
}

// A version 2 list loads with a warning: its two velocity entries arrive, but its event track
// doesn't. Version 0 of either chunk is refused altogether.
TEST_F(QFAnimList, OldVersionsWarnOrFail) {
  const std::string Source = "list old version=2\nskeleton s\nnode a none\nraw 0 s 2 30\nvelocity 1 0 0 0 0 0 1\n"
                             "velocity 2 0 0 0 0 0 1\nevents e 1:0\nanim 1 raw=0\n";
  AssertRecorder Asserts;
  tQFAnimList* pList = LoadList(Source);
  ASSERT_NE(pList, nullptr);
  ExpectAnimReport(Asserts, "Animation list is in old left-handed format, this could cause problems. Re-export with Tarnex.");
  EXPECT_EQ(pList->GetRawAnim(0)->m_nVelocity, 2);
  EXPECT_EQ(pList->GetRawAnim(0)->GetNumEventTracks(), 0);

  for (const char* pChunk : {"chunk DATA version=4", "chunk LIST version=1"}) {
    SCOPED_TRACE(pChunk);
    std::string Zero = pChunk;
    // "version=" is 8 characters long, so this swaps the single digit behind it for 0.
    Zero.replace(Zero.find("version=") + 8, 1, "0");
    tQFAssetBlock Block;
    // Takes in the reports of the refused load; only the empty list is checked here.
    AssertRecorder Quiet;
    tQFAssetPool::Load(MemoryPath(Edited(kTwoSkeletons, pChunk, Zero)).c_str(), &Block, true);
    ASSERT_NE(ListOf(Block), nullptr);
    EXPECT_EQ(ListOf(Block)->GetNumAnims(), 0u) << "the chunk failed";
    Block.Release();
  }
}

TEST_F(QFAnimList, LittleEndianSetIsRefused) {
  std::string Description, Error;
  ASSERT_TRUE(AnimPack_Describe(kTwoSkeletons, "pair.anim", Description, Error));
  // The same four letters backwards, as the tag would read in the other byte order.
  Description.replace(Description.find("set QFAS"), 8, "set SAFQ");
  AssertRecorder Asserts;
  tQFAssetBlock Block;
  tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), &Block, true);
  ExpectAnimReport(Asserts, "Animation asset file has incorrect byte format.");
  // The refusal may leave no list at all or one without animations; both count.
  EXPECT_TRUE(ListOf(Block) == nullptr || ListOf(Block)->GetNumAnims() == 0u);
  Block.Release();
}

TEST_F(QFAnimList, DamagedChunksFailWithTheirReport) {
  struct Row {
    const char* pFind;
    const char* pReplace;
    const char* pReport;
  };
  // Each row breaks one count or index and leaves the rest good. For example, b gets parent 7 in a
  // skeleton of two nodes, raw 1 names skeleton 2 when only 0 and 1 exist, and animation 13 asks
  // for raw 3 of raws 0 to 2. The counts are raised well past what the chunk can hold.
  const Row Rows[] = {
      {"u32 2  # skeletons", "u32 2000  # skeletons", "the skeleton count is larger than the chunk"},
      {"u16 5  # nodes of big", "u16 50000  # nodes of big", "skeleton has more than 32767 nodes"},
      {"s32 0  # parent of b", "s32 7  # parent of b", "a node's parent lies outside the skeleton"},
      {"s32 0  # parent of r1", "s32 -2  # parent of r1", "a node's parent lies outside the skeleton"},
      {"u32 3  # raw animations", "u32 300  # raw animations", "the raw animation count is larger than the chunk"},
      {"s32 1  # skeleton of raw 1", "s32 2  # skeleton of raw 1", "names a skeleton that does not exist"},
      {"u32 3  # frames of raw 0", "u32 300  # frames of raw 0", "keys run past the node data"},
      {"s32 0  # velocity bytes of raw 2", "s32 16  # velocity bytes of raw 2", "velocity bytes are not whole entries"},
      {"s32 0  # event tracks of raw 2", "s32 -1  # event tracks of raw 2", "event tracks run past the chunk"},
      {"u32 4  # animations", "u32 400  # animations", "the animation count is larger than the chunk"},
      {"u32 2  # raw index of animation 13", "u32 3  # raw index of animation 13", "Raw animation index is out of range."},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.pReplace);
    AssertRecorder Asserts;
    tQFAssetBlock Block;
    tQFAssetPool::Load(MemoryPath(Edited(kTwoSkeletons, r.pFind, r.pReplace)).c_str(), &Block, true);
    ASSERT_NE(ListOf(Block), nullptr);
    EXPECT_EQ(ListOf(Block)->GetNumAnims(), 0u) << "the chunk failed";
#if !ORBIAN_RELEASE_BUILD
    // The text is compared only outside release builds; the empty list above is required in both.
    EXPECT_TRUE(Asserts.Contains(r.pReport, true)) << Asserts.Describe();
#endif
    // The next row loads a list named "pair" again, so this one has to go first.
    Block.Release();
  }
}

TEST_F(QFAnimList, NodeOffsetsOutsideTheBlockFailTheChunk) {
  // The first node record's channel-data offset, as the hex block holds it.
  std::string Description, Error;
  ASSERT_TRUE(AnimPack_Describe("list l\nskeleton s\nnode a none\nraw 0 s 1 30\nchannel a translation\n1 2 3\nanim 1 raw=0\n",
                                "one.anim", Description, Error));
  const size_t At = Description.find("      bytes 10 00 00 01 00 00 00 0c 00 00 00 10");
  // A failure here means the packer's text layout has changed, and says nothing about the loader.
  ASSERT_NE(At, std::string::npos) << Description;
  Description.replace(At, 48, "      bytes 10 00 00 01 00 00 00 0c 00 00 7f 10");
  AssertRecorder Asserts;
  tQFAssetBlock Block;
  tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), &Block, true);
  ASSERT_NE(ListOf(Block), nullptr);
  EXPECT_EQ(ListOf(Block)->GetNumAnims(), 0u) << "the chunk failed";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("a node's offsets lie outside the node data", true)) << Asserts.Describe();
#endif
  Block.Release();
}
}  // namespace
