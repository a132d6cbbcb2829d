// Callback lists: order of calls, the answer that ends a pass, changes made
// during a pass, registration pairs and the engine's global lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFCallBack/QFCallBack.h"
#include "Support/AssertRecorder.h"
#include "Support/HeapHelpers.h"
#include "XQMem/XQMem.h"

namespace {

// What a test callback does: its name goes to the call log, it answers its
// value and may run an action on the list that calls it.
struct tProbe {
  const char* m_pName;
  // Zero lets the pass go on to the next registration; any other value ends it and becomes what
  // CallFns returns.
  int32_t m_Answer = 0;
  tQFCallBack* m_pList = nullptr;
  // A plain function pointer takes only lambdas without captures, so an action gets what it needs
  // from the probe it is passed.
  void (*m_pAction)(tProbe&) = nullptr;
  void* m_pSeenSystemData = nullptr;
};

// Shared by the tests, so SetUp clears it; a test that reads the log of a second pass clears it
// again in between.
std::string s_Log;

// The user data must point to a live tProbe, as the list keeps only the pointer. The action runs
// after the name is logged and before the answer is read, while CallFns is still in the middle of
// its pass.
int32_t ProbeFn(void* pSystemData, void* pUserData) {
  tProbe& Probe = *static_cast<tProbe*>(pUserData);
  Probe.m_pSeenSystemData = pSystemData;
  s_Log += Probe.m_pName;
  if (Probe.m_pAction) Probe.m_pAction(Probe);
  return Probe.m_Answer;
}

// The added apostrophe tells this function's calls from ProbeFn's for the same probe: "A'" against
// "A".
int32_t OtherFn(void*, void* pUserData) {
  s_Log += static_cast<tProbe*>(pUserData)->m_pName;
  s_Log += "'";
  return 0;
}

// GoogleTest builds a new fixture for each test, so the list starts empty and the probes start
// with answer 0 and no action.
class QFCallBackTest : public ::testing::Test {
 protected:
  void SetUp() override { s_Log.clear(); }
  tQFCallBack m_List;
  tProbe A{"A"}, B{"B"}, C{"C"};
};

}  // namespace

TEST_F(QFCallBackTest, NewestRegistrationIsCalledFirst) {
  int SystemData = 0;
  EXPECT_EQ(m_List.CallFns(&SystemData), 0) << "an empty list answers 0";
  ASSERT_TRUE(m_List.AddFn(ProbeFn, &A));
  ASSERT_TRUE(m_List.AddFn(ProbeFn, &B));
  // Only C's node is claimed after this switch. It is also the head of the list, so it is the node
  // whose claim GetFirstFn can be used to look up below.
  tXQMem::SetDebugFeatures(0x5FC, 0x7FF, 0);  // descriptors on
  ASSERT_TRUE(m_List.AddFn(ProbeFn, &C));
  EXPECT_EQ(m_List.CallFns(&SystemData), 0);
  EXPECT_EQ(s_Log, "CBA");
  const char* pName = nullptr;
  int32_t ID = 0;
  ASSERT_TRUE(GetClaimOrigin(m_List.GetFirstFn(), &pName, &ID)) << "a node is a heap block";
  EXPECT_STREQ(pName, "QFCallBack");
  // A is called last, so its copy of the pointer shows that the system data is handed on to the
  // end of the pass.
  EXPECT_EQ(A.m_pSeenSystemData, &SystemData);
}

TEST_F(QFCallBackTest, FirstNonZeroAnswerEndsThePass) {
  m_List.AddFn(ProbeFn, &A);
  m_List.AddFn(ProbeFn, &B);
  m_List.AddFn(ProbeFn, &C);
  // Setting the answer after registration works because the list holds a pointer to the probe. C
  // answers 0, B answers 5, and the pass stops there.
  B.m_Answer = 5;
  EXPECT_EQ(m_List.CallFns(nullptr), 5);
  EXPECT_EQ(s_Log, "CB") << "A must not be called";
}

TEST_F(QFCallBackTest, CallbackMayRemoveItselfDuringThePass) {
  m_List.AddFn(ProbeFn, &A);
  m_List.AddFn(ProbeFn, &B);
  m_List.AddFn(ProbeFn, &C);
  B.m_pList = &m_List;
  // The user data is part of the match, so the action passes its own probe's address to remove
  // exactly the running registration.
  B.m_pAction = [](tProbe& Self) { Self.m_pList->RemoveFn(ProbeFn, &Self); };
  EXPECT_EQ(m_List.CallFns(nullptr), 0);
  // A still follows B although B's node left the list during its own call, so the pass must not
  // depend on that node afterwards.
  EXPECT_EQ(s_Log, "CBA");
  s_Log.clear();
  m_List.CallFns(nullptr);
  EXPECT_EQ(s_Log, "CA");
}

TEST_F(QFCallBackTest, RegistrationAddedDuringThePassWaitsForTheNext) {
  m_List.AddFn(ProbeFn, &A);
  m_List.AddFn(ProbeFn, &B);
  // Static because a lambda without captures can name it only if it has static storage duration.
  static tProbe s_Late{"L"};
  B.m_pList = &m_List;
  B.m_pAction = [](tProbe& Self) {
    Self.m_pList->AddFn(ProbeFn, &s_Late);
    // Without this the second pass would add another registration of the late probe.
    Self.m_pAction = nullptr;
  };
  m_List.CallFns(nullptr);
  // New registrations go in at the head, which this pass has already gone by; the next pass starts
  // there and logs "LBA".
  EXPECT_EQ(s_Log, "BA");
  s_Log.clear();
  m_List.CallFns(nullptr);
  EXPECT_EQ(s_Log, "LBA");
}

TEST_F(QFCallBackTest, PairsAreMatchedOnFunctionAndUserData) {
  // One function with two user-data pointers: two registrations.
  m_List.AddFn(ProbeFn, &A);
  m_List.AddFn(ProbeFn, &B);
  m_List.AddFn(OtherFn, &A);
  m_List.RemoveFn(ProbeFn, &B);
  m_List.RemoveFn(ProbeFn, &C);   // not registered: nothing happens
  // OtherFn is registered with A only, so this removes nothing either.
  m_List.RemoveFn(OtherFn, &B);
  m_List.CallFns(nullptr);
  // Two registrations are left, the newer one first: OtherFn with A gives "A'", then ProbeFn with
  // A gives "A".
  EXPECT_EQ(s_Log, "A'A");
}

TEST_F(QFCallBackTest, SamePairTwiceIsCalledTwiceAndRemovedNewestFirst) {
  m_List.AddFn(ProbeFn, &A);
  m_List.AddFn(ProbeFn, &B);
  m_List.AddFn(ProbeFn, &A);
  m_List.CallFns(nullptr);
  EXPECT_EQ(s_Log, "ABA");
  // Kept for comparing addresses only; the node must not be read once RemoveFn has taken it out.
  tQFCallBack::tQFCallBackFn* pNewest = m_List.GetFirstFn();
  m_List.RemoveFn(ProbeFn, &A);
  EXPECT_NE(m_List.GetFirstFn(), pNewest);
  s_Log.clear();
  m_List.CallFns(nullptr);
  // Taking out the older duplicate instead would have left "AB".
  EXPECT_EQ(s_Log, "BA");
  m_List.RemoveFn(ProbeFn, &A);
  m_List.RemoveFn(ProbeFn, &B);
  EXPECT_EQ(m_List.GetFirstFn(), nullptr);
}

TEST_F(QFCallBackTest, FailedClaimLeavesTheListAsItWas) {
  m_List.AddFn(ProbeFn, &A);
  tQFCallBack::tQFCallBackFn* pFirst = m_List.GetFirstFn();
  {
    // Declared before the exhauster, so it is destroyed after it and records during the whole time
    // the heap is full.
    AssertRecorder Asserts;  // the heaps' low-memory warnings
    HeapExhauster Full(XQMEM_NORMAL);
    EXPECT_FALSE(m_List.AddFn(ProbeFn, &B));
  }
  EXPECT_EQ(m_List.GetFirstFn(), pFirst);
  m_List.CallFns(nullptr);
  EXPECT_EQ(s_Log, "A");
}

TEST_F(QFCallBackTest, RemoveAllAndDestructionReleaseEveryNode) {
  // The baseline is an exact figure, so one node left behind would fail the comparisons below.
  const int32_t UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true);
  {
    tQFCallBack Local;
    for (int i = 0; i < 10; ++i) Local.AddFn(ProbeFn, &A);
    EXPECT_GT(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);
    Local.RemoveAllFns();
    EXPECT_EQ(Local.GetFirstFn(), nullptr);
    EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);
    // These ten are left registered on purpose: the end of the scope makes the destructor release
    // them.
    for (int i = 0; i < 10; ++i) Local.AddFn(ProbeFn, &A);
  }
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);
}

namespace {
struct tNamedList {
  const char* m_pName;
  tQFCallBack* m_pList;
};
// Stringises the list's name beside its address, so a failure in the loop over the table names the
// list concerned.
#define QFCB_ENTRY(Name) {#Name, &Name}
const tNamedList kGlobalLists[] = {
    QFCB_ENTRY(g_QFCB_Shutdown),
    QFCB_ENTRY(g_QFCB_VSync),
    QFCB_ENTRY(g_QFCB_FrameSwap),
    QFCB_ENTRY(g_QFCB_Focus),
    QFCB_ENTRY(g_QFCB_ModeChange),
    QFCB_ENTRY(g_QFCB_AssertClose),
    QFCB_ENTRY(g_QFCB_MenuLibFrame),
    QFCB_ENTRY(g_QFCB_PreDeleteVolatileHeap),
    QFCB_ENTRY(g_QFCB_PauseMusic),
    QFCB_ENTRY(g_QFCB_UsersPadRemoved),
    QFCB_ENTRY(g_QFCB_UsersPadInserted),
    QFCB_ENTRY(g_QFCB_MemoryCardRemoved),
    QFCB_ENTRY(g_QFCB_MemoryCardInserted),
    QFCB_ENTRY(g_QFCB_SoundLoadingProgress),
    QFCB_ENTRY(g_QFCB_FileReadProgress),
    QFCB_ENTRY(g_QFCB_EnterSleepMode),
    QFCB_ENTRY(g_QFCB_ReturnedFromSleepMode),
    QFCB_ENTRY(g_QFCB_NetworkCableRemoved),
    QFCB_ENTRY(g_QFCB_LowBattery),
    QFCB_ENTRY(g_QFCB_HighBattery),
    QFCB_ENTRY(g_QFCB_InputDeviceConnected),
    QFCB_ENTRY(g_QFCB_StorageDeviceChanged),
    QFCB_ENTRY(g_QFCB_SystemMenuOpen),
    QFCB_ENTRY(g_QFCB_SystemMenuClose),
    QFCB_ENTRY(g_QFCB_IncomingConnection),
    QFCB_ENTRY(g_QFCB_DisconnectedConnection),
    QFCB_ENTRY(g_QFCB_LiveInitialise),
    QFCB_ENTRY(g_QFCB_UserSignInChange),
    QFCB_ENTRY(g_QFCB_ConnectionChanged),
    QFCB_ENTRY(g_QFCB_SignInUIDisplayed),
    QFCB_ENTRY(g_QFCB_GamerJoiningSession),
    QFCB_ENTRY(g_QFCB_GamerJoinedSession),
    QFCB_ENTRY(g_QFCB_GamerLeftSession),
    QFCB_ENTRY(g_QFCB_SessionStarting),
    QFCB_ENTRY(g_QFCB_SessionEnded),
    QFCB_ENTRY(g_QFCB_GamerStateChanged),
    QFCB_ENTRY(g_QFCB_GameInvitationPending),
    QFCB_ENTRY(g_QFCB_GameInvitationAccepted),
    QFCB_ENTRY(g_QFCB_UserProfileSettingsChanged),
    QFCB_ENTRY(g_QFCB_FriendAddedToProfile),
    QFCB_ENTRY(g_QFCB_FriendRemovedFromProfile),
    QFCB_ENTRY(g_QFCB_MutedListChanged),
    QFCB_ENTRY(g_QFCB_VoiceChatChanged),
    QFCB_ENTRY(g_QFCB_QOSReceived),
    QFCB_ENTRY(g_QFCB_LobbySearchResultsChanged),
    QFCB_ENTRY(g_QFCB_MountExtendedFileSystems),
};
#undef QFCB_ENTRY
}  // namespace

TEST_F(QFCallBackTest, EveryGlobalListCanBeJoinedAndFired) {
  ASSERT_EQ(sizeof(kGlobalLists) / sizeof(kGlobalLists[0]), 46u);
  for (const tNamedList& Entry : kGlobalLists) {
    SCOPED_TRACE(Entry.m_pName);
    // The probe is the newest registration and answers 7, so the pass ends with it even if
    // something else has joined the same global list.
    tProbe Probe{Entry.m_pName, 7};
    ASSERT_TRUE(Entry.m_pList->AddFn(ProbeFn, &Probe));
    int SystemData = 0;
    EXPECT_EQ(Entry.m_pList->CallFns(&SystemData), 7);
    EXPECT_EQ(Probe.m_pSeenSystemData, &SystemData);
    // The probe dies with this iteration while the list is global, so the registration has to go
    // first.
    Entry.m_pList->RemoveFn(ProbeFn, &Probe);
  }
  // Each list is its own: firing one calls nobody else's registration.
  tProbe Probe{"x"};
  g_QFCB_FrameSwap.AddFn(ProbeFn, &Probe);
  // The names logged above would spoil the search, as "g_QFCB_MountExtendedFileSystems" itself
  // contains an x.
  s_Log.clear();
  for (const tNamedList& Entry : kGlobalLists)
    if (Entry.m_pList != &g_QFCB_FrameSwap) Entry.m_pList->CallFns(nullptr);
  EXPECT_EQ(s_Log.find('x'), std::string::npos);
  g_QFCB_FrameSwap.RemoveFn(ProbeFn, &Probe);
}
