// Render sort bins: queueing, the sort by key, the calls, the flags, the
// storage's counting and the refusals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFBinSort/QFBinSort.h"
#include "QFLight/QFLight.h"
#include "Support/AssertRecorder.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "XQMem/XQMem.h"

namespace {

// Records its calls as "name:key" in a shared log; answers a set high-order
// key when asked.
class tRecorder : public tQFSortBinAPI {
 public:
  // Keeps a reference to the log and the bare name pointer, so both must outlive the recorder.
  tRecorder(std::vector<std::string>& rLog, const char* pName, int16_t Answer = 0)
      : m_rLog(rLog), m_pName(pName), m_Answer(Answer) {}
  void ProcessSortBin(void*, int32_t HighOrderSort) override {
    m_rLog.push_back(std::string(m_pName) + ":" + std::to_string(HighOrderSort));
  }
  // Counts the question as well as answering it, so a test can tell when and how often the key was
  // asked for.
  void GetHighOrderSort(void*, int16_t& rHighOrderSort) override {
    ++m_Asked;
    rHighOrderSort = m_Answer;
  }
  int32_t m_Asked = 0;

 private:
  std::vector<std::string>& m_rLog;
  const char* m_pName;
  int16_t m_Answer;
};

// The static calls of tQFBinSort act on whichever object SetSortBin chose last. The fixture makes
// that m_Sort, and the tests use both the static calls and the object itself.
class SortBin : public ::testing::Test {
 protected:
  SortBin() {
    FakeGraphics_Reset();
    tQFBinSort::SetSortBin(&m_Sort);
    // Four bins (0 to 3), 16 keys (0 to 15) and a pool of 8 calls. The limits tested below follow
    // from these sizes.
    m_Sort.DoInitSort(4, 16, 8);
  }
  // Initialisations are counted and a test may leave the count at 0, 1 or more, so the release
  // loops until none is left.
  ~SortBin() override {
    while (m_Sort.GetInitialised() > 0) m_Sort.DoRelease();
    tQFBinSort::SetSortBin(nullptr);
    FakeGraphics_Reset();
  }
  void Queue(int32_t Bin, tQFSortBinAPI& rCaller, int32_t Low, int32_t High) {
    tQFBinSort::AddAPISortCall(Bin, &rCaller, nullptr, Low, High);
  }
  // Flag 0x08 sorts, 0x10 clears and 0x20 makes the calls of the last sort again. The log is
  // emptied first, so the result holds this pass alone.
  std::vector<std::string> Sort(uint32_t Flags) {
    m_Log.clear();
    tQFBinSort::SortMeshList(Flags);
    return m_Log;
  }
  // A release build passes without looking, so there only the behaviour around the report is
  // tested.
  bool Reported(const std::string& Text) { return ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text, true); }

  AssertRecorder m_Asserts;
  tQFBinSort m_Sort;
  // Declared ahead of the recorders, which hold a reference to it.
  std::vector<std::string> m_Log;
  tRecorder m_A{m_Log, "A"}, m_B{m_Log, "B"}, m_C{m_Log, "C"};
};

using Calls = std::vector<std::string>;

TEST_F(SortBin, CallsComeInHighOrderKeyThenQueueOrder) {
  Queue(0, m_A, 3, 5);
  Queue(0, m_B, 3, 0);
  Queue(0, m_C, 3, 5);
  // B has the lowest high-order key. A and C tie on both keys, 5 and 3, so they keep the order in
  // which they were queued.
  EXPECT_EQ(Sort(0x18), (Calls{"B:0", "A:5", "C:5"}));
  // Equal high-order keys go by ascending low-order key.
  Queue(1, m_A, 9, 2);
  Queue(1, m_B, 1, 2);
  // The bin ranks above both keys: C comes first from bin 0 although its key 7 is greater than the
  // 2 of the calls in bin 1.
  Queue(0, m_C, 0, 7);
  EXPECT_EQ(Sort(0x18), (Calls{"C:7", "B:2", "A:2"}));
}

TEST_F(SortBin, AnUnsetKeyIsAskedForOnceAtTheSort) {
  tRecorder Asking(m_Log, "Q", 4);
  // -1 marks the high-order key as not set. The recorder answers 4 at the sort, which puts it
  // before A's 9.
  Queue(2, Asking, 0, -1);
  Queue(2, m_A, 0, 9);
  EXPECT_EQ(Asking.m_Asked, 0);
  EXPECT_EQ(Sort(0x08), (Calls{"Q:4", "A:9"}));
  EXPECT_EQ(Asking.m_Asked, 1);
  // Calling again without sorting asks nothing more.
  EXPECT_EQ(Sort(0x20), (Calls{"Q:4", "A:9"}));
  EXPECT_EQ(Asking.m_Asked, 1);
}

TEST_F(SortBin, NoSortFlagMeansSortAndClear) {
  Queue(0, m_A, 0, 1);
  EXPECT_EQ(Sort(0), (Calls{"A:1"}));
  // Cleared: the bins are free and the pool starts again.
  EXPECT_EQ(Sort(0x20), Calls{});
  EXPECT_EQ(m_Sort.GetCurrentMeshEntry(), 0);
  EXPECT_FALSE(m_Sort.GetBin(0)->m_Used);
  // Scene flags alone still sort and clear.
  Queue(0, m_A, 0, 1);
  EXPECT_EQ(Sort(0x04), (Calls{"A:1"}));
  EXPECT_EQ(Sort(0x20), Calls{});
}

TEST_F(SortBin, SortingWithoutClearingLetsTheCallsBeMadeAgain) {
  Queue(0, m_A, 0, 1);
  Queue(3, m_B, 0, 0);
  EXPECT_EQ(Sort(0x08), (Calls{"A:1", "B:0"}));
  EXPECT_EQ(Sort(0x20), (Calls{"A:1", "B:0"}));
  // 0x30 makes the kept calls once more and then clears them, so the next 0x20 finds nothing.
  EXPECT_EQ(Sort(0x30), (Calls{"A:1", "B:0"}));
  EXPECT_EQ(Sort(0x20), Calls{});
}

// The pool is reused after every sort: entries that a sort without the clear
// kept in the high-order chains leave them before they are reused.
TEST_F(SortBin, QueueingAfterASortThatKeptItsCallsStartsAfresh) {
  Queue(0, m_A, 0, 1);
  Queue(0, m_B, 2, 3);
  Queue(1, m_C, 0, 0);
  EXPECT_EQ(Sort(0x08), (Calls{"A:1", "B:3", "C:0"}));
  Queue(0, m_C, 1, 2);  // reuses pool entry 0
  Queue(0, m_A, 1, 1);  // reuses pool entry 1
  // The count is 2 and not 5, so the first call queued after the sort started the pool again.
  EXPECT_EQ(m_Sort.GetCurrentMeshEntry(), 2);
  // C now comes from entry 0, once A's, and A from entry 1, once B's. The old B:3 and C:0 must not
  // turn up through links left in the chains.
  EXPECT_EQ(Sort(0x18), (Calls{"A:1", "C:2"}));
  EXPECT_EQ(Sort(0x18), Calls{});
  EXPECT_EQ(Sort(0x20), Calls{});
}

// (The model scene's start and end, flags 1 and 2, do nothing to observe.)
TEST_F(SortBin, TheSceneFlagsClearTheLightsOnlyAtTheSceneEnd) {
  // The lights go when 2 is set without 4: 0x1A and 0x03 clear them, while 0x1E and 0x07 have both
  // bits and keep them.
  struct {
    uint32_t m_Flags;
    bool m_bClearsLights;
  } Cases[] = {
      {0x18, false}, {0x19, false}, {0x1A, true}, {0x1E, false}, {0x07, false}, {0x03, true},
  };
  tQFLight Light;
  for (const auto& c : Cases) {
    tQFLight::ClearLights();
    // One light a round, after a clear, so the count afterwards is 1 or 0 whatever the round
    // before did.
    Light.Process(nullptr, QFCULL_UNSCISSORED);
    // This recorder dies at the end of the round. Each flag value in the table also clears the
    // bins, so no pointer to it stays queued.
    tRecorder Checking(m_Log, "X");
    Queue(0, Checking, 0, 0);
    EXPECT_EQ(Sort(c.m_Flags), (Calls{"X:0"})) << c.m_Flags;
    EXPECT_EQ(tQFLight::GetNumSceneLights(), c.m_bClearsLights ? 0 : 1) << c.m_Flags;
  }
  tQFLight::ClearLights();
}

TEST_F(SortBin, ASecondInitialisationOnlyCounts) {
  const void* pEntries = m_Sort.GetMeshEntries();
  // The result is the count before the call, and the new sizes are ignored. DoRelease gives the
  // count that remains, and the storage goes only at 0.
  EXPECT_EQ(m_Sort.DoInitSort(10, 256, 2048), 1);
  EXPECT_EQ(m_Sort.GetInitialised(), 2);
  EXPECT_EQ(m_Sort.GetNumBins(), 4);
  EXPECT_EQ(m_Sort.GetBinSize(), 16);
  EXPECT_EQ(m_Sort.GetMeshEntries(), pEntries);
  EXPECT_EQ(m_Sort.DoRelease(), 1);
  EXPECT_EQ(m_Sort.GetMeshEntries(), pEntries);
  Queue(0, m_A, 0, 0);
  EXPECT_EQ(Sort(0), (Calls{"A:0"}));
  EXPECT_EQ(m_Sort.DoRelease(), 0);
  EXPECT_EQ(m_Sort.GetMeshEntries(), nullptr);
  EXPECT_EQ(m_Sort.GetNumBins(), 0);
  // Once empty, queueing is refused and a sort calls nothing.
  Queue(0, m_A, 0, 0);
  EXPECT_TRUE(Reported("QFSortBin has not been initialised, has tQFBinSort::InitSort been called from the application ?"));
  EXPECT_EQ(Sort(0), Calls{});
}

TEST_F(SortBin, TheStorageIsClaimedWithItsFlagWords) {
  tQFBinSort Other;
  const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
  EXPECT_EQ(Other.DoInitSort(3, 256, 2048), 0);
  EXPECT_GT(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
  const tQFBinSort::tMeshBin* pBin = Other.GetBin(2);
  ASSERT_NE(pBin, nullptr);
  // Both the entry pool and the chains start on a 64-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Other.GetMeshEntries()) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pBin->m_pChain) % 64, 0u);
  for (int32_t Key = 0; Key < 256; ++Key) EXPECT_EQ(pBin->m_pChain2[Key].m_pEntry, nullptr);
  EXPECT_TRUE(pBin->m_Enabled);
  // One past the last key, 255, as no chain is in use yet.
  EXPECT_EQ(pBin->m_FirstChain, 256);
  EXPECT_EQ(Other.DoRelease(), 0);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
}

TEST_F(SortBin, KeyCountersAreHandedOutAndZeroedBySorting) {
  // The references lead to the bin's own counters: the 3 added here shows in m_NextLowEntry, and
  // the sort's zeroing shows through them.
  int16_t& Low = tQFBinSort::GetNextLowSortEntry(1);
  int16_t& High = tQFBinSort::GetNextHighSortEntry(1);
  Low += 3;
  High += 2;
  EXPECT_EQ(m_Sort.GetBin(1)->m_NextLowEntry, 3);
  Queue(1, m_A, 0, 0);
  Sort(0x18);
  EXPECT_EQ(Low, 0);
  EXPECT_EQ(High, 0);
  // Bin 4 is one past the last. The call reports it and still returns a reference that can be
  // written to.
  tQFBinSort::GetNextLowSortEntry(4) = 9;
  EXPECT_TRUE(Reported("Invalid sort bin (4)"));
}

// Each call that fails a check is reported and not queued.
TEST_F(SortBin, CallsOutOfRangeAreRefused) {
  // A high-order key of -1 is missing from the table because it means "ask at the sort"; -2 is the
  // first negative value refused.
  struct {
    int32_t m_Bin, m_Low, m_High;
    const char* m_pReport;
  } Cases[] = {
      {0, -1, 0, "LowSortOrder is invalid"},
      {0, 16, 0, "LowSortOrder is invalid"},
      {0, 0, -2, "HighOrderSort is invalid"},
      {0, 0, 16, "HighOrderSort is invalid"},
      {-1, 0, 0, "Invalid sort bin (-1)"},
      {4, 0, 0, "Invalid sort bin (4)"},
  };
  for (const auto& c : Cases) {
    m_Asserts.Clear();
    Queue(c.m_Bin, m_A, c.m_Low, c.m_High);
    EXPECT_TRUE(Reported(c.m_pReport)) << c.m_pReport;
    EXPECT_EQ(m_Sort.GetCurrentMeshEntry(), 0) << c.m_pReport;
  }
  tQFBinSort::AddAPISortCall(0, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(Reported("Invalid Pointer 'Caller' = 0x00000000"));
  // The pool holds 8 calls.
  for (int i = 0; i < 10; ++i) Queue(0, m_A, 0, 0);
  EXPECT_EQ(m_Sort.GetCurrentMeshEntry(), 8);
  EXPECT_TRUE(Reported("Sort bin entry pool full (8 entries)"));
  EXPECT_EQ(Sort(0).size(), 8u);
  if (!ORBIAN_RELEASE_BUILD) {
    for (const RecordedAssert& a : m_Asserts.Asserts()) EXPECT_EQ(a.m_EffectiveLevel, ASSERT_DEFAULT) << a.m_Message;
  }
}

TEST_F(SortBin, AnAnsweredKeyOutOfRangeIsClamped) {
  tRecorder High(m_Log, "H", 40), Low(m_Log, "L", -7);
  Queue(0, High, 0, -1);
  Queue(0, Low, 0, -1);
  // An answer out of range is moved to the nearest end, -7 to 0 and 40 to 15, and the call is
  // still made. The same values given when queueing would be refused.
  EXPECT_EQ(Sort(0x18), (Calls{"L:0", "H:15"}));
  EXPECT_TRUE(Reported("High-order sort key 40 out of range 0-15: clamped"));
  EXPECT_TRUE(Reported("High-order sort key -7 out of range 0-15: clamped"));
}

TEST_F(SortBin, ADisabledBinsCallsAreDroppedByTheClear) {
  m_Sort.SetBinEnabled(2, false);
  Queue(2, m_A, 0, 0);
  Queue(1, m_B, 0, 0);
  // The call in bin 2 is passed over but kept, as this sort does not clear. It is made two lines
  // below, once the bin is enabled again.
  EXPECT_EQ(Sort(0x08), (Calls{"B:0"}));
  m_Sort.SetBinEnabled(2, true);
  EXPECT_EQ(Sort(0x30), (Calls{"B:0", "A:0"}));
  m_Sort.SetBinEnabled(2, false);
  Queue(2, m_A, 0, 0);
  EXPECT_EQ(Sort(0x18), Calls{});
  m_Sort.SetBinEnabled(2, true);
  EXPECT_EQ(Sort(0x20), Calls{});
}

TEST_F(SortBin, TheCurrentBinSortCanBeSwapped) {
  tQFBinSort Own;
  Own.DoInitSort(1, 4, 2);
  Queue(0, m_A, 0, 1);
  tQFBinSort* pPrevious = tQFBinSort::GetSortBin();
  tQFBinSort::SetSortBin(&Own);
  Queue(0, m_B, 0, 0);
  // Only the calls of the current object are made: A stays in m_Sort until that is put back. 7
  // holds scene flags alone, so this pass sorts and clears.
  EXPECT_EQ(Sort(7), (Calls{"B:0"}));
  tQFBinSort::SetSortBin(pPrevious);
  EXPECT_EQ(Sort(0), (Calls{"A:1"}));
  Own.DoRelease();
  tQFBinSort::SetSortBin(nullptr);
  // A null pointer selects the shared default object, which also means that the fixture's
  // destructor leaves no pointer to m_Sort behind.
  EXPECT_EQ(tQFBinSort::GetSortBin(), &tQFBinSort::m_DefaultBin);
  EXPECT_EQ(tQFBinSort::m_DefaultBin.GetInitialised(), 0);
}

TEST_F(SortBin, InvalidSizesLeaveTheBinSortEmpty) {
  tQFBinSort Other;
  EXPECT_EQ(Other.DoInitSort(0, 16, 8), 0);
  EXPECT_EQ(Other.DoInitSort(4, 40000, 8), 0);
  EXPECT_EQ(Other.DoInitSort(4, 16, -1), 0);
  // A first initialisation that succeeds returns 0 as well, so the count is what shows that these
  // three failed.
  EXPECT_EQ(Other.GetInitialised(), 0);
  EXPECT_TRUE(Reported("Invalid sort bin sizes (0 bins, 16 keys, 8 entries)"));
  Other.DoRelease();
  EXPECT_TRUE(Reported("Releasing a sort bin that is not initialised"));
}

}  // namespace
