// Reference counting, the release rules, the safe-release ring and the
// finalise list.
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XQMem/XQMem.h"

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFThread/QFMutex.h"
#include "Support/AssertRecorder.h"
#include "Support/TestAssets.h"

namespace {

class AssetRelease : public AssetTest {
 protected:
  // Destroyed assets by name, as their destructors report.
  TestAsset* Watched(const char* pName) {
    TestAsset* pAsset = MakeTestAsset(pName);
    pAsset->m_Hooks.m_OnDestroy = [this](tQFAsset& rAsset) { m_Destroyed.push_back(rAsset.GetName()); };
    return pAsset;
  }
  bool Destroyed(const char* pName) const {
    for (const std::string& Name : m_Destroyed)
      if (Name == pName) return true;
    return false;
  }
  std::vector<std::string> m_Destroyed;
};

TEST_F(AssetRelease, ReleaseDestroysAtZeroAndDecRefDoesNot) {
  TestAsset* pBox = Watched("box");
  pBox->IncRef();
  pBox->IncRef();
  EXPECT_FALSE(pBox->Release());
  EXPECT_TRUE(pBox->FlaggedForRelease());
  EXPECT_TRUE(pBox->Release());
  EXPECT_TRUE(Destroyed("box"));
  EXPECT_EQ(Group()->GetNumAssets(), 0);

  // DecRef to zero leaves the asset in its group, where a lookup finds it.
  TestAsset* pKept = Watched("kept");
  pKept->IncRef();
  EXPECT_FALSE(pKept->DecRef());
  EXPECT_FALSE(Destroyed("kept"));
  EXPECT_EQ(pKept->GetReferenceCount(), 0);
  EXPECT_EQ(Group()->FindAsset("kept", 0), pKept);
  EXPECT_EQ(pKept->GetReferenceCount(), 1);
  EXPECT_TRUE(pKept->Release());
  EXPECT_EQ(TestAsset::s_Live, LiveAtStart());
}

TEST_F(AssetRelease, NegativeCountIsReported) {
  AssertRecorder Asserts;
  TestAsset* pBox = Watched("box");
  pBox->IncRef();
  pBox->DecRef();
  pBox->DecRef();
  if (!ORBIAN_RELEASE_BUILD) { EXPECT_TRUE(Asserts.Contains("Warning asset box has negative reference count")); }
  EXPECT_EQ(pBox->GetReferenceCount(), -1);
  EXPECT_FALSE(Destroyed("box"));
}

TEST_F(AssetRelease, SetFlagsKeepsTheQueuedBit) {
  TestAsset* pBox = Watched("box");
  pBox->IncRef();
  pBox->SafeRelease();
  pBox->SetFlags(tQFAsset::FLAG_SAFE_TO_RELOAD);
  EXPECT_EQ(pBox->GetFlags(), tQFAsset::FLAG_SAFE_TO_RELOAD | tQFAsset::FLAG_QUEUED);
  EXPECT_TRUE(pBox->SafeToReload());
  pBox->SetSafeToReload(false);
  EXPECT_FALSE(pBox->SafeToReload());
  PresentFrames(3);
  EXPECT_TRUE(Destroyed("box"));
}

// How many presented frames it takes until the asset is gone.
TEST_F(AssetRelease, SafeReleaseBetweenPassesGoesWithTheThirdPass) {
  TestAsset* pBox = Watched("box");
  pBox->IncRef();
  pBox->SafeRelease();
  EXPECT_TRUE(pBox->GetFlags() & tQFAsset::FLAG_QUEUED);
  PresentFrames(2);
  EXPECT_FALSE(Destroyed("box"));
  PresentFrames(1);
  EXPECT_TRUE(Destroyed("box"));
}

TEST_F(AssetRelease, SafeReleaseInsideAPassGoesTwoPassesLater) {
  TestAsset* pInner = Watched("inner");
  pInner->IncRef();
  TestAsset* pOuter = Watched("outer");
  pOuter->IncRef();
  // The outer asset's destruction queues the inner one from inside the pass.
  pOuter->m_Hooks.m_OnDestroy = [this, pInner](tQFAsset&) {
    m_Destroyed.push_back("outer");
    pInner->SafeRelease();
  };
  pOuter->SafeRelease();
  int Frames = 0;
  while (!Destroyed("outer") && Frames < 5) {
    PresentFrames(1);
    ++Frames;
  }
  ASSERT_EQ(Frames, 3);
  PresentFrames(1);
  EXPECT_FALSE(Destroyed("inner"));
  PresentFrames(1);
  EXPECT_TRUE(Destroyed("inner"));
}

TEST_F(AssetRelease, QueuedTwiceDropsBothReferences) {
  TestAsset* pBox = Watched("box");
  pBox->IncRef();
  pBox->IncRef();
  pBox->SafeRelease();
  PresentFrames(1);
  pBox->SafeRelease();
  PresentFrames(2);
  // The first release: one reference left, release pending, still queued.
  EXPECT_FALSE(Destroyed("box"));
  EXPECT_EQ(pBox->GetReferenceCount(), 1);
  EXPECT_TRUE(pBox->FlaggedForRelease());
  EXPECT_TRUE(pBox->GetFlags() & tQFAsset::FLAG_QUEUED);
  PresentFrames(1);
  EXPECT_TRUE(Destroyed("box"));
}

// An asset queued in two slots keeps its queued bit when the first entry is
// taken, so a release to zero before the second entry's pass removes it.
TEST_F(AssetRelease, NoEntryOutlivesItsAsset) {
  AssertRecorder Asserts;
  TestAsset* pBox = Watched("box");
  pBox->IncRef();
  pBox->IncRef();
  pBox->IncRef();
  pBox->SafeRelease();
  PresentFrames(1);
  pBox->SafeRelease();
  PresentFrames(2);  // the first entry is released
  ASSERT_EQ(pBox->GetReferenceCount(), 2);
  EXPECT_TRUE(pBox->GetFlags() & tQFAsset::FLAG_QUEUED);
  pBox->Release();
  EXPECT_TRUE(pBox->Release());
  EXPECT_TRUE(Destroyed("box"));
  PresentFrames(4);  // would release freed memory if the entry had stayed
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();

  // Both entries still waiting: a release to zero removes both.
  TestAsset* pTwo = Watched("two");
  pTwo->IncRef();
  pTwo->IncRef();
  pTwo->SafeRelease();
  PresentFrames(1);
  pTwo->SafeRelease();
  pTwo->Release();
  EXPECT_TRUE(pTwo->Release());
  PresentFrames(4);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

// The first of two entries in one slot releases the asset to zero; the
// second entry is removed from the list the pass is walking.
TEST_F(AssetRelease, ReleaseToZeroInsideThePassRemovesTheRestOfItsEntries) {
  AssertRecorder Asserts;
  TestAsset* pBox = Watched("box");
  TestAsset* pAfter = Watched("after");
  pAfter->IncRef();
  pAfter->SafeRelease();
  pBox->IncRef();
  pBox->SafeRelease();
  pBox->SafeRelease();
  PresentFrames(3);
  EXPECT_TRUE(Destroyed("box"));
  EXPECT_TRUE(Destroyed("after"));
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

TEST_F(AssetRelease, DestroyingAQueuedAssetRemovesItsEntries) {
  TestAsset* pBox = Watched("box");
  pBox->IncRef();
  pBox->SafeRelease();
  QFDelete(pBox);
  EXPECT_EQ(Group()->GetNumAssets(), 0);
  PresentFrames(3);
  EXPECT_EQ(TestAsset::s_Live, LiveAtStart());
}

TEST_F(AssetRelease, RemoveFromSafeReleaseOfAnUnqueuedAsset) {
  AssertRecorder Asserts;
  TestAsset* pBox = Watched("box");
  pBox->RemoveFromSafeRelease();  // not queued: nothing to do
  EXPECT_EQ(Asserts.Count(), 0);
  pBox->IncRef();
  pBox->SafeRelease();
  pBox->RemoveFromSafeRelease();
  EXPECT_FALSE(pBox->GetFlags() & tQFAsset::FLAG_QUEUED);
  PresentFrames(3);
  EXPECT_FALSE(Destroyed("box"));
  EXPECT_EQ(pBox->GetReferenceCount(), 1);
}

// ---------------------------------------------------------------------------
// Finalise list
// ---------------------------------------------------------------------------

class AssetReleaseFinalise : public AssetRelease {};

TEST_F(AssetReleaseFinalise, FinalisesOldestFirst) {
  std::vector<std::string> Order;
  for (const char* pName : {"first", "second", "third"}) {
    TestAsset* pAsset = MakeTestAsset(pName);
    pAsset->m_Hooks.m_OnFinalise = [&Order](tQFAsset& rAsset) { Order.push_back(rAsset.GetName()); };
    tQFAsset::AddToFinaliseList(pAsset);
    EXPECT_FALSE(pAsset->IsValid());
  }
  EXPECT_TRUE(tQFAsset::FlushFinaliseList());
  EXPECT_EQ(Order, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_TRUE(tQFAsset::FlushFinaliseList());
  EXPECT_EQ(Order.size(), 3u);
  tQFAsset* pFirst = Group()->FindAsset("first", 0);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_TRUE(pFirst->IsValid());
  pFirst->DecRef();
}

TEST_F(AssetReleaseFinalise, OnlyTheGraphicsThreadFinalises) {
  AssertRecorder Asserts;
  TestAsset* pAsset = MakeTestAsset("late");
  tQFAsset::AddToFinaliseList(pAsset);
  bool bResult = true;
  std::thread Other([&bResult] { bResult = tQFAsset::FlushFinaliseList(); });
  Other.join();
  EXPECT_FALSE(bResult);
  EXPECT_FALSE(pAsset->IsValid());
  if (!ORBIAN_RELEASE_BUILD) { EXPECT_TRUE(Asserts.Contains("Cannot finalise assets in a thread other than graphics owner")); }

  // While another thread holds "AssetMutex" the list waits.
  std::atomic<int> Stage{0};
  std::thread Holder([&Stage] {
    tQFAsset::GetFinaliseMutex().Lock(tQFMutex::WAIT_INFINITE);
    Stage = 1;
    while (Stage != 2) std::this_thread::yield();
    tQFAsset::GetFinaliseMutex().Unlock();
  });
  while (Stage != 1) std::this_thread::yield();
  EXPECT_FALSE(tQFAsset::FlushFinaliseList());
  EXPECT_FALSE(pAsset->IsValid());
  Stage = 2;
  Holder.join();
  EXPECT_TRUE(tQFAsset::FlushFinaliseList());
  EXPECT_TRUE(pAsset->IsValid());
}

TEST_F(AssetReleaseFinalise, AnAssetReleasedBeforeTheFlushIsNotFinalised) {
  bool bFinalised = false;
  TestAsset* pAsset = MakeTestAsset("brief");
  pAsset->m_Hooks.m_OnFinalise = [&bFinalised](tQFAsset&) { bFinalised = true; };
  TestAsset* pStays = MakeTestAsset("stays");
  tQFAsset::AddToFinaliseList(pAsset);
  tQFAsset::AddToFinaliseList(pStays);
  pAsset->IncRef();
  EXPECT_TRUE(pAsset->Release());
  EXPECT_TRUE(tQFAsset::FlushFinaliseList());
  EXPECT_FALSE(bFinalised);
  EXPECT_TRUE(pStays->IsValid());
}

TEST_F(AssetReleaseFinalise, FinaliseMayQueueAndReleaseOthers) {
  TestAsset* pVictim = MakeTestAsset("victim");
  pVictim->IncRef();
  TestAsset* pNext = MakeTestAsset("next");
  TestAsset* pFirst = MakeTestAsset("first");
  pFirst->m_Hooks.m_OnFinalise = [pVictim, pNext](tQFAsset&) {
    pVictim->Release();  // queued after this one: its node goes with it
    tQFAsset::AddToFinaliseList(pNext);
  };
  tQFAsset::AddToFinaliseList(pFirst);
  tQFAsset::AddToFinaliseList(pVictim);
  EXPECT_TRUE(tQFAsset::FlushFinaliseList());
  EXPECT_TRUE(pFirst->IsValid());
  EXPECT_TRUE(pNext->IsValid());
  EXPECT_EQ(Group()->GetNumAssets(), 2);
}

// ---------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------

class AssetReleaseStress : public AssetRelease {};

// Four threads take and drop references to shared assets, directly and
// through the queue, while the graphics thread presents frames.
TEST_F(AssetReleaseStress, ThreadsReleaseWhileFramesPass) {
  AssertRecorder Asserts;
  constexpr int kAssets = 8;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<TestAsset*> Assets;
  for (int i = 0; i < kAssets; ++i) {
    Assets.push_back(Watched(("shared" + std::to_string(i)).c_str()));
    Assets.back()->IncRef();  // the test's own reference keeps each alive
  }
  Assets[0]->IncRef();
  Assets[0]->SafeRelease();  // joins the frame-swap list from this thread

  std::atomic<int> Running{kThreads};
  std::vector<std::thread> Workers;
  for (int t = 0; t < kThreads; ++t) {
    Workers.emplace_back([&Assets, &Running, t] {
      std::mt19937 Random(1234u + static_cast<unsigned>(t));
      for (int i = 0; i < kRounds; ++i) {
        TestAsset* pAsset = Assets[Random() % kAssets];
        pAsset->IncRef();
        if (Random() % 2)
          pAsset->SafeRelease();
        else
          pAsset->DecRef();
      }
      --Running;
    });
  }
  while (Running > 0) PresentFrames(1);
  for (std::thread& Worker : Workers) Worker.join();
  PresentFrames(3);
  for (TestAsset* pAsset : Assets) {
    EXPECT_EQ(pAsset->GetReferenceCount(), 1) << pAsset->GetName();
    EXPECT_FALSE(pAsset->GetFlags() & tQFAsset::FLAG_QUEUED) << pAsset->GetName();
  }
  for (TestAsset* pAsset : Assets) pAsset->SafeRelease();
  PresentFrames(3);
  EXPECT_EQ(m_Destroyed.size(), static_cast<size_t>(kAssets));
  EXPECT_EQ(TestAsset::s_Live, LiveAtStart());
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

}  // namespace
