// Intrusive lists: linking rules, splices, sorting, searches and releases.
//
// The cases form one table over a fixture of counted nodes.  Every node is
// made with the flagged `new`, as nodes released through a list must be, and
// records each time it is destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "QFList/QFDLList.h"
#include "QFList/QFPrevNext.h"
#include "Support/AssertRecorder.h"
#include "Support/HeapHelpers.h"
#include "XQMem/XQMem.h"

namespace {

class tCountedNode;
std::map<int32_t, int>* s_pDestroyed = nullptr;  // destructions by node serial
int32_t s_NextSerial = 0;

class tCountedNode : public tQFTypedPrevNext<tCountedNode> {
 public:
  explicit tCountedNode(int32_t Value) : m_Value(Value), m_Serial(s_NextSerial++) {}
  ~tCountedNode() override {
    if (s_pDestroyed) ++(*s_pDestroyed)[m_Serial];
  }
  void* GetData() const override { return const_cast<int32_t*>(&m_Value); }
  int32_t m_Value;
  int32_t m_Serial;  // addresses are reused once a node is released
  int32_t m_Tag = 0;
};

int32_t CompareInts(const void* pA, const void* pB) {
  const int32_t A = *static_cast<const int32_t*>(pA);
  const int32_t B = *static_cast<const int32_t*>(pB);
  return A < B ? -1 : (A > B ? 1 : 0);
}

// One case's nodes; whatever a case leaves alive is released at its end.
class tListFixture {
 public:
  tListFixture() { s_pDestroyed = &m_Destroyed; }
  ~tListFixture() {
    // Release what a case left alive, unlinked first so that no destructor
    // touches a node that is already gone.
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
      if (m_Destroyed.count(m_Serials[i])) continue;
      tCountedNode* p = m_Nodes[i];
      p->SetNext(nullptr);
      p->SetPrev(nullptr);
      QFDelete(p);
    }
    s_pDestroyed = nullptr;
  }

  tCountedNode* Make(int32_t Value) {
    tCountedNode* p = new (XQMEM_NORMAL, __LINE__, "QFListTest") tCountedNode(Value);
    EXPECT_NE(p, nullptr);
    m_Nodes.push_back(p);
    m_Serials.push_back(p ? p->m_Serial : -1);
    return p;
  }
  // A list with ends of the given values, in order; answers its nodes.
  std::vector<tCountedNode*> MakeList(std::initializer_list<int32_t> Values) {
    std::vector<tCountedNode*> Nodes;
    for (int32_t v : Values) {
      tCountedNode* p = Make(v);
      if (!Nodes.empty()) p->LinkNodeAfter(*Nodes.back());
      Nodes.push_back(p);
    }
    return Nodes;
  }
  // The values from the first node forward, checking every back link.
  static std::vector<int32_t> Values(tCountedNode* pFirst) {
    std::vector<int32_t> Out;
    const tCountedNode* pPrev = nullptr;
    for (tCountedNode* p = pFirst; p; p = p->GetNext()) {
      EXPECT_EQ(p->GetPrev(), pPrev) << "broken back link at " << p->m_Value;
      Out.push_back(p->m_Value);
      pPrev = p;
      if (Out.size() > 100) break;
    }
    return Out;
  }
  // Ask before the node can have been released, or keep its serial.
  int DestroyCount(const tCountedNode* p) const { return DestroyCountOf(SerialOf(p)); }
  int32_t SerialOf(const tCountedNode* p) const {
    for (size_t i = m_Nodes.size(); i-- > 0;)
      if (m_Nodes[i] == p) return m_Serials[i];
    return -1;
  }
  int DestroyCountOf(int32_t Serial) const {
    auto it = m_Destroyed.find(Serial);
    return it == m_Destroyed.end() ? 0 : it->second;
  }

  std::vector<tCountedNode*> m_Nodes;
  std::vector<int32_t> m_Serials;
  std::map<int32_t, int> m_Destroyed;
};

void CyclicLoneNode(tListFixture& T) {
  tCountedNode* p = T.Make(1);
  p->Init(nullptr, nullptr, true);
  EXPECT_EQ(p->GetNext(), p);
  EXPECT_EQ(p->GetPrev(), p);
  EXPECT_EQ(p->ScanToStart(), p);
  EXPECT_EQ(p->ScanToEnd(), p);
  EXPECT_EQ(p->UnLinkNodeFwd(), nullptr);
  EXPECT_EQ(p->GetNext(), nullptr);
  EXPECT_EQ(p->GetPrev(), nullptr);
  // Without Cyclic the node is unlinked.
  p->Init(nullptr, nullptr, false);
  EXPECT_EQ(p->GetNext(), nullptr);
  EXPECT_EQ(p->GetPrev(), nullptr);
}

void InitRules(tListFixture& T) {
  auto L = T.MakeList({1, 2, 3});
  // Only pPrev: after it.  Only pNext: before it.  Both consecutive: between.
  T.Make(10)->Init(L[0], nullptr);
  T.Make(20)->Init(nullptr, L[2]);
  tCountedNode* pBetween = T.Make(15);
  AssertRecorder Asserts;
  pBetween->Init(L[0]->GetNext(), L[0]->GetNext()->GetNext());
  EXPECT_EQ(Asserts.Count(), 0);
  EXPECT_EQ(T.Values(L[0]), (std::vector<int32_t>{1, 10, 15, 2, 20, 3}));
}

void InitNonConsecutive(tListFixture& T) {
  auto L = T.MakeList({1, 2, 3});
  tCountedNode* pX = T.Make(9);
  AssertRecorder Asserts;
  pX->Init(L[0], L[2]);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Count(), 0);
#else
  EXPECT_TRUE(Asserts.Contains("Both pPrev & pNext set but elements are not consequtive in the list"))
      << Asserts.Describe();
  EXPECT_EQ(Asserts.Last().m_EffectiveLevel, ASSERT_DEFAULT);
#endif
  // Linked between them all the same: node 2 is cut out of the walk.
  EXPECT_EQ(T.Values(L[0]), (std::vector<int32_t>{1, 9, 3}));
}

void LinkAfterLast(tListFixture& T) {
  auto L = T.MakeList({1, 2});
  tCountedNode* pX = T.Make(3);
  EXPECT_EQ(pX->LinkNodeAfter(*L[1]), pX);
  EXPECT_EQ(pX->GetNext(), nullptr);
  EXPECT_EQ(L[0]->ScanToEnd(), pX);
  tCountedNode* pY = T.Make(0);
  EXPECT_EQ(pY->LinkNodeBefore(*L[0]), pY);
  EXPECT_EQ(pY->GetPrev(), nullptr);
  EXPECT_EQ(pX->ScanToStart(), pY);
  EXPECT_EQ(T.Values(pY), (std::vector<int32_t>{0, 1, 2, 3}));
}

void LinkListAfter(tListFixture& T) {
  auto AB = T.MakeList({1, 2});
  auto XYZ = T.MakeList({7, 8, 9});
  // The spliced list is found from any of its nodes.
  EXPECT_EQ(AB[0]->LinkListAfter(XYZ[1]), XYZ[2]);
  EXPECT_EQ(T.Values(AB[0]), (std::vector<int32_t>{1, 7, 8, 9, 2}));
  EXPECT_EQ(AB[0]->LinkListAfter(nullptr), nullptr);
}

void UnlinkResults(tListFixture& T) {
  auto L = T.MakeList({1, 2, 3, 4});
  EXPECT_EQ(L[1]->UnLinkNodeFwd(), L[2]);
  EXPECT_EQ(L[2]->UnLinkNodeBack(), L[0]);
  EXPECT_EQ(T.Values(L[0]), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(L[1]->GetNext(), nullptr);
  EXPECT_EQ(L[2]->GetPrev(), nullptr);
  // The destructor joins the neighbours.
  tCountedNode* pMid = T.Make(5);
  pMid->LinkNodeAfter(*L[0]);
  EXPECT_EQ(L[0]->ReleaseNodeFwd(), pMid);
  EXPECT_EQ(T.DestroyCount(L[0]), 1);
  EXPECT_EQ(pMid->GetPrev(), nullptr);
  EXPECT_EQ(pMid->ReleaseNodeBack(), nullptr);
  EXPECT_EQ(T.Values(L[3]), (std::vector<int32_t>{4}));
}

void SortOrder(tListFixture& T) {
  auto L = T.MakeList({3, 1, 2});
  tCountedNode* pFirst = L[2]->Sort(CompareInts);
  EXPECT_EQ(pFirst, L[1]);
  EXPECT_EQ(T.Values(pFirst), (std::vector<int32_t>{1, 2, 3}));
}

void SortIsStable(tListFixture& T) {
  auto L = T.MakeList({5, 2, 5, 1, 5});
  for (int32_t i = 0; i < 5; ++i) L[i]->m_Tag = i;
  tCountedNode* pFirst = L[0]->Sort(CompareInts);
  std::vector<int32_t> Tags;
  for (tCountedNode* p = pFirst; p; p = p->GetNext()) Tags.push_back(p->m_Tag);
  EXPECT_EQ(T.Values(pFirst), (std::vector<int32_t>{1, 2, 5, 5, 5}));
  EXPECT_EQ(Tags, (std::vector<int32_t>{3, 1, 0, 2, 4}));
}

void SortRingEnds(tListFixture& T) {
  // Meant for lists with ends; a ring must still come back.
  for (auto Values : {std::vector<int32_t>{2, 1}, std::vector<int32_t>{3, 1, 2}}) {
    tCountedNode* pHead = T.Make(Values[0]);
    pHead->Init(nullptr, nullptr, true);
    for (size_t i = Values.size() - 1; i > 0; --i) T.Make(Values[i])->LinkNodeAfter(*pHead);
    tCountedNode* pFirst = pHead->Sort(CompareInts);
    std::vector<int32_t> Got;
    tCountedNode* p = pFirst;
    do {
      Got.push_back(p->m_Value);
      EXPECT_EQ(p->GetNext()->GetPrev(), p);
      p = p->GetNext();
    } while (p != pFirst && Got.size() < 10);
    std::sort(Values.begin(), Values.end());
    EXPECT_EQ(Got, Values);
    pFirst->ReleaseList();
  }
}

void FindNodeBothWays(tListFixture& T) {
  auto L = T.MakeList({1, 2, 3, 4, 5});
  const int32_t Two = 2, Five = 5, Three = 3, Absent = 42;
  EXPECT_EQ(L[2]->FindNode(CompareInts, &Three), L[2]);
  EXPECT_EQ(L[2]->FindNode(CompareInts, &Five), L[4]);
  EXPECT_EQ(L[2]->FindNode(CompareInts, &Two), L[1]);
  EXPECT_EQ(L[2]->FindNode(CompareInts, &Absent), nullptr);
  // On a ring every node is tested once and the search ends.
  L[4]->SetNext(L[0]);
  L[0]->SetPrev(L[4]);
  EXPECT_EQ(L[2]->FindNode(CompareInts, &Absent), nullptr);
  EXPECT_EQ(L[2]->FindNode(CompareInts, &Two), L[1]);
  L[0]->ReleaseList();
}

void ReleaseListWithEnds(tListFixture& T) {
  auto L = T.MakeList({1, 2, 3, 4, 5});
  L[2]->ReleaseList();
  for (tCountedNode* p : L) EXPECT_EQ(T.DestroyCount(p), 1) << p;
}

void ReleaseListRing(tListFixture& T) {
  for (size_t Count : {1u, 2u, 5u}) {
    std::vector<tCountedNode*> Ring;
    for (size_t i = 0; i < Count; ++i) {
      tCountedNode* p = T.Make(static_cast<int32_t>(i));
      if (Ring.empty())
        p->Init(nullptr, nullptr, true);
      else
        p->LinkNodeAfter(*Ring.back());
      Ring.push_back(p);
    }
    Ring[Count / 2]->ReleaseList();
    for (tCountedNode* p : Ring) EXPECT_EQ(T.DestroyCount(p), 1) << Count;
  }
}

void TypedDLListComparesTheStoredValue(tListFixture&) {
  std::vector<const void*> Seen;
  static std::vector<const void*>* s_pSeen;
  s_pSeen = &Seen;
  tQFTypedDLList<int32_t> A, B, C;
  A.m_Data = 30;
  B.m_Data = 10;
  C.m_Data = 20;
  B.LinkNodeAfter(A);
  C.LinkNodeAfter(B);
  tQFTypedDLList<int32_t>* pFirst = A.Sort([](const void* pA, const void* pB) {
    s_pSeen->push_back(pA);
    s_pSeen->push_back(pB);
    return CompareInts(pA, pB);
  });
  EXPECT_EQ(pFirst, &B);
  EXPECT_EQ(B.GetNext(), &C);
  EXPECT_EQ(C.GetNext(), &A);
  ASSERT_FALSE(Seen.empty());
  for (const void* p : Seen) EXPECT_TRUE(p == &A.m_Data || p == &B.m_Data || p == &C.m_Data);
  EXPECT_EQ(A.GetData(), &A.m_Data);
  tQFPrevNext Plain;
  EXPECT_EQ(Plain.GetData(), nullptr);
  const int32_t Twenty = 20;
  EXPECT_EQ(A.FindNode(CompareInts, &Twenty), &C);
}

struct tListCase {
  const char* m_pName;
  void (*m_pRun)(tListFixture&);
};

const tListCase kListCases[] = {
    {"CyclicLoneNode", CyclicLoneNode},
    {"InitRules", InitRules},
    {"InitNonConsecutive", InitNonConsecutive},
    {"LinkAfterLast", LinkAfterLast},
    {"LinkListAfter", LinkListAfter},
    {"UnlinkResults", UnlinkResults},
    {"SortOrder", SortOrder},
    {"SortIsStable", SortIsStable},
    {"SortRingEnds", SortRingEnds},
    {"FindNodeBothWays", FindNodeBothWays},
    {"ReleaseListWithEnds", ReleaseListWithEnds},
    {"ReleaseListRing", ReleaseListRing},
    {"TypedDLListComparesTheStoredValue", TypedDLListComparesTheStoredValue},
};

}  // namespace

TEST(QFListTest, Cases) {
  for (const tListCase& Case : kListCases) {
    SCOPED_TRACE(Case.m_pName);
    tListFixture Fixture;
    Case.m_pRun(Fixture);
  }
}

TEST(QFListTest, DLListDataBlocks) {
  const int32_t UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true);
  {
    tQFDLList Empty;
    EXPECT_EQ(Empty.m_pData, nullptr);
    EXPECT_EQ(Empty.GetData(), nullptr);
    EXPECT_FALSE(Empty.m_AutoRelease);

    tXQMem::SetDebugFeatures(0x5FC, 0x7FF, 0);  // descriptors on
    tQFDLList Owned(nullptr, nullptr, 24);
    ASSERT_NE(Owned.GetData(), nullptr);
    const char* pName = nullptr;
    int32_t ID = 0;
    ASSERT_TRUE(GetClaimOrigin(Owned.m_pData, &pName, &ID));
    EXPECT_STREQ(pName, "QFDllist");
    EXPECT_TRUE(Owned.m_AutoRelease);
    EXPECT_GE(tXQMem::GetSize(Owned.m_pData), 24);
    // A second CreateData releases the first block; size 0 leaves no data.
    EXPECT_EQ(Owned.CreateData(XQMEM_NORMAL, 0), nullptr);
    EXPECT_EQ(Owned.m_pData, nullptr);
    EXPECT_NE(Owned.CreateData(XQMEM_NORMAL, 8), nullptr);
  }
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore) << "owned blocks go back with their node";
}

TEST(QFListTest, DLListForeignDataIsNeverReleased) {
  void* pForeign = tXQMem::Claim(32, XQMEM_NORMAL, __LINE__, "QFListTest");
  ASSERT_NE(pForeign, nullptr);
  AssertRecorder Asserts;
  {
    tQFDLList Node;
    Node.LinkData(pForeign, false);
    EXPECT_EQ(Node.GetData(), pForeign);
    Node.ReleaseData();
    EXPECT_EQ(Node.GetData(), nullptr);
    EXPECT_FALSE(Node.m_AutoRelease);
    Node.LinkData(pForeign, false);
    Node.LinkData(nullptr, false);  // replacing foreign data does not release it
    Node.LinkData(pForeign, false);
  }
  EXPECT_GE(tXQMem::GetSize(pForeign), 32) << "the block must still be live";
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
  // With AutoRelease the node takes the block over.
  const int32_t UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true);
  {
    tQFDLList Node;
    Node.LinkData(pForeign, true);
  }
  EXPECT_LT(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);
}

TEST(QFListTest, DLListFindNodeWithDataSkipsTheHead) {
  int Shared = 0, Other = 0;
  tQFDLList Head;
  Head.LinkData(&Shared, false);
  tQFDLList A, B, C;
  A.LinkNodeAfter(Head);
  B.LinkNodeAfter(A);
  C.LinkNodeAfter(B);
  B.LinkData(&Other, false);
  EXPECT_EQ(Head.FindNodeWithData(&Shared), nullptr) << "the head itself is never tested";
  EXPECT_EQ(Head.FindNodeWithData(&Other), &B);
  EXPECT_EQ(Head.FindNodeWithData(nullptr), &A);
  EXPECT_EQ(C.FindNodeWithDataReverse(&Shared), &Head);
  EXPECT_EQ(C.FindNodeWithDataReverse(&Other), &B);
  C.LinkData(&Shared, false);
  EXPECT_EQ(Head.FindNodeWithData(&Shared), &C);
  // On a ring the walk stops when it comes back to the head.
  C.SetNext(&Head);
  Head.SetPrev(&C);
  int Absent = 0;
  EXPECT_EQ(Head.FindNodeWithData(&Absent), nullptr);
  EXPECT_EQ(Head.FindNodeWithDataReverse(&Absent), nullptr);
  C.SetNext(nullptr);
  Head.SetPrev(nullptr);
}

TEST(QFListTest, DLListNodesReleasedThroughTheListReturnTheirBlocks) {
  const int32_t UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true);
  tQFDLList Head;
  for (int i = 0; i < 4; ++i) {
    tQFDLList* pNode = new (XQMEM_NORMAL, __LINE__, "QFListTest") tQFDLList(&Head, nullptr, 16 * (i + 1));
    ASSERT_NE(pNode, nullptr);
    ASSERT_NE(pNode->m_pData, nullptr);
  }
  // Releasing the last node joins the list up behind it.
  EXPECT_EQ(Head.ScanToEnd()->ReleaseNodeBack()->GetNext(), nullptr);
  // The rest, once the (unclaimed) head is out of their list.
  tQFDLList* pFirst = Head.UnLinkNodeFwd();
  ASSERT_NE(pFirst, nullptr);
  pFirst->ReleaseList();
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), UsedBefore);
}
