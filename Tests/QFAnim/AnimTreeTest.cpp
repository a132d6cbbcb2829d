// Animation trees and groups: paths and indexes, picks, searches, names and
// paths too long, binding the list and the preview's layout.
#include <string>

#include "AnimFixture.h"
#include "AnimPack.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFAlgebra.h"

namespace {
using AnimTree = AnimFixture;

// The paths make five groups, in the order Walk, Fast, Slow, Idle, Empty, and five animation ids:
// three for Fast and one each for Slow and Idle. Later tests rely on those numbers, and on
// animations 1 and 2 each being held by two groups. List and tree share the name "moves", which
// lets the tree find its list.
const char kWalk[] =
    "list moves\nskeleton s\nnode a none\nraw 0 s 2 30\n"
    "anim 0 raw=0\nanim 1 raw=0\nanim 2 raw=0\n"
    "tree moves\ngroup Walk Fast anims=0,1,2\ngroup Walk Slow anims=2\ngroup Idle anims=1\ngroup Empty\n";

TEST_F(AnimTree, PathsFindGroupsFromTheRootAndFromAboveThem) {
  tQFAnimTree* pTree = nullptr;
  tQFAnimList* pList = LoadList(kWalk, &pTree);
  ASSERT_TRUE(pList && pTree);
  tQFAnimGroup* pFast = pTree->Get("Walk Fast", false);
  ASSERT_NE(pFast, nullptr);
  tQFAnimGroup* pWalk = pTree->Get("Walk", false);
  EXPECT_EQ(pWalk->Get("Fast", false), pFast);
  EXPECT_EQ(pFast->Get("Slow", true), nullptr) << "paths go down from the group";
  char Path[256];
  // The last argument decides whether the path begins with the root's name. The form without it is
  // the one Get takes.
  pFast->GetAnimGroupPath(Path, sizeof(Path), true);
  EXPECT_STREQ(Path, "Root Walk Fast");
  pFast->GetAnimGroupPath(Path, sizeof(Path), false);
  EXPECT_STREQ(Path, "Walk Fast");
  {
    AssertRecorder Asserts;
    // The second argument asks for silence: both calls answer null, but the one with false also
    // reports the missing group.
    EXPECT_EQ(pTree->Get("Run", true), nullptr);
    EXPECT_EQ(Asserts.Count(), 0);
    EXPECT_EQ(pTree->Get("Run", false), nullptr);
    ExpectAnimReport(Asserts, "AnimGroup - \"Run\" does not exist");
  }
  EXPECT_EQ(tQFAnimTree::Find("moves"), pTree);
  // Find hands out a reference of its own, which has to be given back.
  pTree->DecRef();
}

TEST_F(AnimTree, PicksGivenAndRandomAnimationsAndFindsTheFirstHolder) {
  tQFAnimTree* pTree = nullptr;
  tQFAnimList* pList = LoadList(kWalk, &pTree);
  ASSERT_TRUE(pList && pTree);
  tQFAnimGroup* pFast = pTree->Get("Walk Fast", false);
  // Seeding twice with the same number lets the test draw the value that GetAnim(-1) is about to
  // draw. The draw goes up to 99, and 99 * 3 / 100 = 2.97 cuts to 2, so the pick stays inside the
  // three animations.
  QFAlgebra_SetRand(4321);
  const float r = QFAlgebra_RndF(99.0f);
  QFAlgebra_SetRand(4321);
  EXPECT_EQ(pFast->GetAnim(-1), pList->GetAnim(static_cast<int32_t>(r * 3.0f / 100.0f)));
  EXPECT_EQ(pFast->GetAnimID(3), -1);
  EXPECT_EQ(pFast->GetAnim(3), nullptr);
  // A random pick from a group without animations answers null.
  EXPECT_EQ(pTree->Get("Empty", false)->GetAnim(-1), nullptr);
  char Path[256] = "";
  tQFAnimGroup* pHolder = nullptr;
  // Animation 2 is in both Walk Fast and Walk Slow, so the holder and the path show which group
  // the search reaches first.
  EXPECT_EQ(pTree->FindAnim(pList->GetAnim(2), Path, &pHolder), 2);
  EXPECT_EQ(pHolder, pFast) << "depth first: Walk Fast before Walk Slow";
  EXPECT_STREQ(Path, "Root Walk Fast");
  // The path buffer may be null; the animation is still found.
  EXPECT_EQ(pTree->FindAnim(pList->GetAnim(1), nullptr, &pHolder), 1);
  EXPECT_EQ(pTree->GetAnimList(), pList);
}

TEST_F(AnimTree, TreeWithoutItsListAnswersNoAnimation) {
  tQFAnimTree* pTree = nullptr;
  // The tree is named "alone" and the list "other", so they are not bound. The group keeps its
  // count and ids, but an id can't be turned into an animation.
  LoadList("list other\nskeleton s\nnode a none\nraw 0 s 1 30\nanim 0 raw=0\ntree alone\ngroup g anims=0\n", &pTree);
  ASSERT_NE(pTree, nullptr);
  tQFAnimGroup* pGroup = pTree->Get("g", false);
  EXPECT_EQ(pGroup->NumAnims(), 1);
  EXPECT_EQ(pGroup->GetAnimID(0), 0);
  EXPECT_EQ(pGroup->GetAnim(0), nullptr);
}

TEST_F(AnimTree, ObsoleteDataAndLongNamesAndPaths) {
  std::string Description, Error;
  ASSERT_TRUE(AnimPack_Describe(kWalk, "walk.anim", Description, Error));
  {
    // The chunk is added at the end of the text and so falls to the last asset described, the
    // tree.
    std::string Obsolete = Description + "  chunk DATA version=1\n    u32 0\n";
    AssertRecorder Asserts;
    tQFAssetBlock Block;
    tQFAssetPool::Load(MemoryPath(TestPackage(Obsolete)).c_str(), &Block, true);
    ExpectAnimReport(Asserts, "Anim tree file format is obsolete. Re-export using Tarnex.");
    Block.Release();
  }
  // "Idle" becomes 32, and then 34, characters with no zero byte.
  const std::string Idle = "bytes 49 64 6c 65 00";
  // A name has room for 31 characters and a zero byte. Length 32 is the first that doesn't fit,
  // and 34 fills the replaced bytes completely, leaving no zero to stop at.
  for (int32_t Length : {32, 34}) {
    SCOPED_TRACE(Length);
    std::string Long = Description;
    std::string Bytes = "bytes";
    // The name is written as 34 bytes for both lengths, padded with zeros, so the data after it
    // stays where it was.
    for (int32_t i = 0; i < 34; ++i) Bytes += i < Length ? " 41" : " 00";
    const size_t At = Long.find(Idle);
    ASSERT_NE(At, std::string::npos);
    Long.replace(At, Long.find("  # group Idle", At) - At, Bytes);
    AssertRecorder Asserts;
    tQFAssetBlock Block;
    ASSERT_TRUE(tQFAssetPool::Load(MemoryPath(TestPackage(Long)).c_str(), &Block, true));
    ExpectAnimReport(Asserts, "Node name too long in anim tree");
    // The list is asset 0 and the tree asset 1; the type is checked before the group record is
    // read.
    tQFAnimTree* pTree = static_cast<tQFAnimTree*>(Block.GetAsset(1));
    ASSERT_EQ(pTree->GetTypeID(), tQFAnimTree::TypeID);
    EXPECT_EQ(std::string(pTree->GetGroupRecord(3)->m_Descrip), std::string(31, 'A'));
    Block.Release();
  }
  char Joined[256];
  AssertRecorder Asserts;
  // 150 + 1 + 150 = 301 characters don't fit in 256 bytes. The result is cut to 255 and still ends
  // in a zero byte.
  tQFAnimGroup::StrCatWithSpace(Joined, std::string(150, 'a').c_str(), std::string(150, 'b').c_str());
  ExpectAnimReport(Asserts, "Buffer overrun");
  EXPECT_EQ(std::string(Joined).size(), 255u);
}

TEST_F(AnimTree, PreviewScrollsToKeepTheSelectedGroupInView) {
  std::string Source = "list many\nskeleton s\nnode a none\nraw 0 s 1 30\nanim 0 raw=0\ntree many\n";
  // The groups are all at the top level, so record 24 is g24. Only g1 goes without animations, to
  // get the other kind of line.
  for (int32_t i = 0; i < 30; ++i) Source += "group g" + std::to_string(i) + (i == 1 ? "" : " anims=0") + "\n";
  tQFAnimTree* pTree = nullptr;
  LoadList(Source, &pTree);
  ASSERT_NE(pTree, nullptr);
  pTree->SelectGroup(pTree->GetGroupRecord(24));
  // The scroll offset and the draw items are read after this call. The offset is negative because
  // the rows move up to bring group 24 into view.
  pTree->DisplayTree(10.0f, 0.0f);
  EXPECT_FLOAT_EQ(pTree->LastScrollOffset(), -56.0f);
  // Both flags start false, so a line that is missing or worded differently fails just like one in
  // the wrong colour.
  bool bSelected = false, bEmpty = false;
  for (const tQFAnimTreeDrawItem& Item : pTree->DrawItems()) {
    if (Item.m_Text == "g24 : 1 of 1") bSelected = Item.m_Colour == 0xff2828ffu;
    if (Item.m_Text == "g1 : no anims") bEmpty = Item.m_Colour == 0xdcdcdcffu;
  }
  EXPECT_TRUE(bSelected);
  EXPECT_TRUE(bEmpty);
}
TEST_F(AnimTree, DamagedTreeChunksAreRefused) {
  std::string Description, Error;
  ASSERT_TRUE(AnimPack_Describe(kWalk, "walk.anim", Description, Error));
  struct Row {
    const char* pFind;
    const char* pReplace;
  };
  // Each row spoils one number: a count too large or negative, a table offset before the data, a
  // parent of 5 where the groups run from 0 to 4, or a range of ids outside the five in the table.
  // Idle's own parent, -1, marks a top-level group and is valid.
  const Row Rows[] = {
      {"s32 5  # groups", "s32 60  # groups"},
      {"s32 5  # groups", "s32 -1  # groups"},
      {"s32 5  # animation ids", "s32 600  # animation ids"},
      {"s32 476  # id table offset", "s32 -4  # id table offset"},
      {"s16 -1  # parent of Idle", "s16 5  # parent of Idle"},
      {"s16 3  # ids of Fast", "s16 7  # ids of Fast"},
      {"s16 0  # first id of Fast", "s16 -1  # first id of Fast"},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.pReplace);
    std::string Broken = Description;
    const size_t At = Broken.find(r.pFind);
    // The searched text must exist, or the row would no longer damage what it names.
    ASSERT_NE(At, std::string::npos) << r.pFind;
    Broken.replace(At, std::string(r.pFind).size(), r.pReplace);
    AssertRecorder Asserts;
    tQFAssetBlock Block;
    // The load's result isn't checked: a refused tree may still sit in the block, and the loop
    // below then requires it to have no groups, so that no damaged record can be reached through
    // it.
    tQFAssetPool::Load(MemoryPath(TestPackage(Broken)).c_str(), &Block, true);
    ExpectAnimReport(Asserts, "Animation tree 'moves' is damaged");
    for (int32_t i = 0; i < Block.GetNumIndicesInBlock(); ++i) {
      tQFAsset* p = Block.GetAsset(i);
      // A slot of the block may be null, and the list shares the block, so the type is checked
      // before the cast.
      if (p && p->GetTypeID() == tQFAnimTree::TypeID) {
        EXPECT_EQ(static_cast<tQFAnimTree*>(p)->GetNumGroups(), 0);
      }
    }
    Block.Release();
  }
}

// The menu items' animations as the build writes them onto the sample disc.
TEST_F(AnimTree, SampleDiscMenuItemsLoadWithoutAReport) {
  ASSERT_TRUE(CopySampleDiscFile("menu/items.ast"));
  // The menu loads the package into the group named like it.
  tQFAssetPool::CreateGroup("//menu/items", true);
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("menu/items", &Block, true)) << m_Asserts.Describe();
  // The root is made current again before the search, and the tree is then found by its full path,
  // not through the current group.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // The fixture's recorder covers the load as well, so a report about any asset in the package
  // fails the test.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  tQFAnimTree* pTree = tQFAnimTree::Find("//menu/items/items_anims");
  ASSERT_NE(pTree, nullptr);
  tQFAnimGroup* pIdle = pTree->Get("world_node idle", true);
  tQFAnimGroup* pSpin = pTree->Get("world_node spin", true);
  ASSERT_TRUE(pIdle && pSpin);
  ASSERT_EQ(pIdle->NumAnims(), 1);
  EXPECT_EQ(pIdle->GetAnim(0)->NumFrames(), 1);
  ASSERT_EQ(pSpin->NumAnims(), 1);
  EXPECT_EQ(pSpin->GetAnim(0)->NumFrames(), 60);
  EXPECT_NE(pSpin->GetAnim(0)->Flags() & tQFAnim::LOOPING, 0u) << "the spin loops";
  EXPECT_NE(pSpin->GetAnim(0)->GetEventTrack("spin"), nullptr);
  // The reference from Find is dropped before the block releases its own.
  pTree->DecRef();
  Block.Release();
}
}  // namespace
