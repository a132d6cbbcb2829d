// The group tree shared by two threads: one creates groups and inserts and
// removes assets while the other looks them up, iterates and writes paths.
// Run it under ThreadSanitizer (-DORBIAN_TSAN=ON) to check the tree's lock.
// Both sides start behind a start line and run a fixed number of rounds, and the
// writer passes its halfway point only after the reader has finished a round,
// so the two overlap whichever of them is faster.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/AssertRecorder.h"
#include "Support/StartLine.h"
#include "Support/TestAssets.h"
#include "Support/WaitFor.h"

namespace {

class AssetGroupThreads : public AssetTest {};

TEST_F(AssetGroupThreads, LookupsRunBesideChanges) {
  AssertRecorder Asserts;
  constexpr int kStable = 16;
  constexpr int kRounds = 1500;
  constexpr int kReadRounds = 200;
  // Assets that live through the test (each holds a reference), and a group
  // whose contents come and go.
  tQFAssetGroup* pStable = Group()->CreateGroup(tQFAssetName("stable"), false, false);
  tQFAssetGroup* pVolatile = Group()->CreateGroup(tQFAssetName("volatile"), false, false);
  for (int i = 0; i < kStable; ++i) MakeTestAsset(("s" + std::to_string(i)).c_str(), pStable)->IncRef();

  tStartLine Start(2);
  std::atomic<int> ReadRounds{0};
  std::thread Writer([&] {
    Start.ArriveAndWait();
    for (int i = 0; i < kRounds; ++i) {
      if (i == kRounds / 2) {
        EXPECT_TRUE(WaitFor([&] { return ReadRounds.load() > 0; })) << "the reader never read";
      }
      // Kept: a new group with an asset under the stable group.
      const std::string Kept = "w" + std::to_string(i);
      tQFAssetGroup* pNew = pStable->CreateGroup(tQFAssetName(Kept.c_str()), false, false);
      TestAsset* pKept = MakeTestAsset(("k" + std::to_string(i)).c_str(), pNew);
      pKept->IncRef();
      // Gone again: an asset named like a stable one, in a group made on the
      // way, which deletes itself with it.
      tQFAssetGroup* pGroup = pVolatile;
      const std::string Path = "g" + std::to_string(i % 8) + "/s" + std::to_string(i % kStable);
      tQFAssetName Name(Path.c_str(), &pGroup, true);
      TestOtherAsset* pGone = MakeOtherAsset(Name.GetName(), pGroup);
      pGone->IncRef();
      pGone->Release();
    }
  });

  Start.ArriveAndWait();
  int Lookups = 0;
  for (int Round = 0; Round < kReadRounds; ++Round) {
    for (int i = 0; i < kStable; ++i) {
      const std::string Name = "s" + std::to_string(i);
      tQFAsset* pAsset = pStable->FindAsset(Name.c_str(), TestAsset::TypeID);
      // No ASSERT here: the writer runs on until it is joined.
      EXPECT_NE(pAsset, nullptr) << Name;
      if (!pAsset) continue;
      char Path[64];
      pAsset->GetPath(Path, sizeof(Path));
      pAsset->DecRef();
      // Misses that walk the changing chains and groups.
      EXPECT_EQ(pVolatile->FindAsset(("g1/" + Name).c_str(), TestRefAsset::TypeID), nullptr);
      ++Lookups;
    }
    pStable->FindGroup(tQFAssetName("w7"));
    int Seen = 0;
    tQFAssetIterator<TestAsset> All(pStable, true);
    while (All.GetNext()) ++Seen;
    EXPECT_GE(Seen, kStable);
    ++ReadRounds;
  }
  Writer.join();
  EXPECT_EQ(Lookups, kReadRounds * kStable);
  EXPECT_EQ(pStable->GetNumGroups(), kRounds);
  EXPECT_EQ(pVolatile->GetNumGroups(), 0);
  EXPECT_EQ(pVolatile->GetNumAssets(), 0);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

}  // namespace
