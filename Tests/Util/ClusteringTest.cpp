// tRDC: clustering of boxes into groups that overlap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Support/AssertRecorder.h"
#include "Support/HeapHelpers.h"
#include "Util/RDC.h"
#include "XQMem/XQMem.h"

// The internal steps, whose checks no list of boxes can reach.
class tRDCTestAccess {
 public:
  // Forwards to the member with the axis fixed to X. Offset counts boxes, not nodes: each box
  // takes an opening and a closing node, so Offset 1 with n = 2 asks for nodes 2 to 5.
  static void CreateLList(tRDC& r, tRDC::tListNode* pNodes, tRDC::tObjectInfo** ppBoxes, int32_t n, int32_t Offset) {
    r.CreateLList(tRDC::XAXIS, pNodes, ppBoxes, n, Offset);
  }
  // Uses the object's own m_pGroupX as the output, so Create has to come first. NumGroups starts
  // at -1, which lets a returned 0 prove that FormGroups wrote the count.
  static int32_t FormGroups(tRDC& r, tRDC::tListNode* pNodes, int32_t NumNodes) {
    int32_t NumGroups = -1;
    r.FormGroups(r.m_pGroupX, pNodes, NumGroups, NumNodes, 0);
    return NumGroups;
  }
};

namespace {

// One box of a test layout. The name exists only on the test's side: tRDC never sees it, and
// Describe finds it again through the box's position in the list.
struct tBox {
  char m_Name;
  float m_X, m_Y, m_Width, m_Height;
};

// The final groups as text: "[A], [B, C]", each group's boxes in its order.
std::string Describe(const tRDC::tGroup* pGroups, int32_t nGroups, const std::vector<tRDC::tObjectInfo>& Boxes,
                     const std::vector<tBox>& Layout) {
  std::string Text;
  for (int32_t g = 0; g < nGroups; ++g) {
    Text += g ? ", [" : "[";
    for (int32_t n = 0; n < pGroups[g].m_nNodes; ++n) {
      const tRDC::tListNode* pNode = pGroups[g].m_ppLListNode[n];
      EXPECT_EQ(pNode->m_BoundaryType, tRDC::BOUNDARY_OPEN) << "a group lists opening nodes";
      // The node points into the list that was handed to RDC, so the distance from its start is
      // the index into Layout. Boxes must therefore be that same vector, not a copy. A pointer
      // outside the list prints as '?' instead of reading past Layout.
      const ptrdiff_t Index = pNode->m_pObjectList - Boxes.data();
      Text += n ? ", " : "";
      Text += Index >= 0 && Index < static_cast<ptrdiff_t>(Layout.size()) ? Layout[Index].m_Name : '?';
    }
    Text += "]";
  }
  return Text;
}

// Builds the input list in the order of the layout, so entry i of one is entry i of the other;
// Describe depends on this. All boxes lie at Z 0.
std::vector<tRDC::tObjectInfo> MakeBoxes(const std::vector<tBox>& Layout) {
  std::vector<tRDC::tObjectInfo> Boxes(Layout.size());
  for (size_t i = 0; i < Layout.size(); ++i) {
    Boxes[i].m_Location = qfvector(Layout[i].m_X, Layout[i].m_Y, 0.0f);
    Boxes[i].m_Width = Layout[i].m_Width;
    Boxes[i].m_Height = Layout[i].m_Height;
    Boxes[i].m_index = static_cast<int32_t>(i);
  }
  return Boxes;
}

// One whole run: Create sized for this layout, then RDC, then the text. Boxes has to live until
// Describe is done, because the groups' nodes point into it. Calling this again on the same object
// is fine, since Create first releases the arrays it holds.
std::string Cluster(tRDC& Clusters, const std::vector<tBox>& Layout) {
  std::vector<tRDC::tObjectInfo> Boxes = MakeBoxes(Layout);
  Clusters.Create(static_cast<int32_t>(Boxes.size()));
  int32_t nGroups = -1;
  const tRDC::tGroup* pGroups = Clusters.RDC(Boxes.data(), nGroups);
  return Describe(pGroups, nGroups, Boxes, Layout);
}

// Measures the engine's heap around each test. The tests can leave m_Clusters in any state,
// holding arrays or empty, and need no cleanup of their own.
class Clustering : public ::testing::Test {
 protected:
  void SetUp() override { m_UsedBefore = tXQMem::UsedMem(XQMEM_NORMAL, true); }
  void TearDown() override {
    // Destroy is called by hand because the members are destructed only after TearDown; without
    // it, arrays still held would count as left claimed.
    m_Clusters.Destroy();
    EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), m_UsedBefore) << "a block is left claimed";
  }

  int32_t m_UsedBefore = 0;
  AssertRecorder m_Asserts;
  tRDC m_Clusters;
};

// Each expected text fixes the groups, their order and the order of the boxes in them. In the
// third-box case C overlaps both A and B along X, so all three start as one group; Y then
// separates C, and another pass along X finds that A and B no longer touch, giving three groups.
// Boxes that only touch along X stay apart, while touching along Y joins them only when the upper
// box starts further left.
TEST_F(Clustering, Layouts) {
  struct tCase {
    const char* m_pName;
    std::vector<tBox> m_Layout;
    const char* m_pGroups;
  };
  const tCase Cases[] = {
      {"overlapping along X, apart along Y", {{'A', 0, 0, 10, 10}, {'B', 5, 50, 10, 10}}, "[A], [B]"},
      {"a chain", {{'A', 0, 0, 10, 10}, {'B', 8, 0, 10, 10}, {'C', 16, 0, 10, 10}}, "[A, B, C]"},
      {"overlapping along both axes", {{'A', 0, 0, 10, 10}, {'B', 4, 4, 10, 10}}, "[A, B]"},
      {"joined along X only through a third box",
       {{'A', 0, 0, 10, 10}, {'B', 13, 0, 10, 10}, {'C', 6.5f, 55, 13, 10}},
       "[C], [A], [B]"},
      {"a single box", {{'A', 3, 4, 10, 10}}, "[A]"},
      {"two zero-width boxes in one place", {{'A', 0, 0, 0, 10}, {'B', 0, 0, 0, 10}}, "[A], [B]"},
      {"touching along y, the upper one further left", {{'A', 0, 0, 10, 10}, {'B', -2, 10, 10, 10}}, "[B, A]"},
      {"touching along y, the upper one further right", {{'A', 0, 0, 10, 10}, {'B', 2, 10, 10, 10}}, "[A], [B]"},
      {"touching along x", {{'A', 0, 0, 10, 10}, {'B', 10, 0, 10, 10}}, "[A], [B]"},
      {"touching along x, listed the other way", {{'B', 10, 0, 10, 10}, {'A', 0, 0, 10, 10}}, "[A], [B]"},
      // Two X groups that each split along Y: the single boxes of the first
      // keep their own boundaries while the second is split.
      {"two columns of two",
       {{'A', 0, 0, 10, 10}, {'B', 0, 50, 10, 10}, {'C', 100, 0, 10, 10}, {'D', 100, 50, 10, 10}},
       "[A], [B], [C], [D]"},
      {"two columns, each with a pair that splits again along X",
       {{'A', 0, 0, 10, 10},
        {'B', 13, 0, 10, 10},
        {'C', 6.5f, 55, 13, 10},
        {'D', 200, 0, 10, 10},
        {'E', 213, 0, 10, 10},
        {'F', 206.5f, 55, 13, 10}},
       "[C], [A], [B], [F], [D], [E]"},
  };
  // One object serves all the layouts, so the sizes go up and down between runs and anything left
  // over from an earlier layout would show here.
  for (const tCase& c : Cases) EXPECT_EQ(Cluster(m_Clusters, c.m_Layout), c.m_pGroups) << c.m_pName;
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(Clustering, RepeatedRunsGiveTheSameGroups) {
  const std::vector<tBox> Layout = {{'A', 0, 0, 10, 10}, {'B', 13, 0, 10, 10}, {'C', 6.5f, 55, 13, 10}};
  std::vector<tRDC::tObjectInfo> Boxes = MakeBoxes(Layout);
  m_Clusters.Create(3);
  int32_t nGroups = 0;
  const tRDC::tGroup* pFirst = m_Clusters.RDC(Boxes.data(), nGroups);
  // Turned into text before the second run, so the comparison does not depend on the first
  // result's array staying as it was. The second run follows without a new Create.
  const std::string First = Describe(pFirst, nGroups, Boxes, Layout);
  EXPECT_EQ(Describe(m_Clusters.RDC(Boxes.data(), nGroups), nGroups, Boxes, Layout), First);
}

// Three ways to have nothing to group: no Create, a Create for 0 boxes, and a null list. Each
// gives a null result and a count of 0; the count is set to -1 beforehand to show that RDC writes
// it.
TEST_F(Clustering, NoObjectsGiveNoGroups) {
  int32_t nGroups = -1;
  EXPECT_EQ(m_Clusters.RDC(nullptr, nGroups), nullptr) << "never created";
  EXPECT_EQ(nGroups, 0);

  m_Clusters.Create(0);
  // A real box, so the null result comes from the Create(0) and not from a null list.
  tRDC::tObjectInfo Box;
  nGroups = -1;
  EXPECT_EQ(m_Clusters.RDC(&Box, nGroups), nullptr);
  EXPECT_EQ(nGroups, 0);

  m_Clusters.Create(2);
  nGroups = -1;
  EXPECT_EQ(m_Clusters.RDC(nullptr, nGroups), nullptr) << "a null list";
  EXPECT_EQ(nGroups, 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(Clustering, MoreThanAHundredObjectsAreRefused) {
  std::vector<tBox> Layout;
  // The boxes are 10 wide and start 20 apart, so none overlaps another and each forms its own
  // group: the largest number of groups a list can give.
  for (int i = 0; i < 101; ++i) Layout.push_back(tBox{'x', 20.0f * static_cast<float>(i), 0, 10, 10});
  std::vector<tRDC::tObjectInfo> Boxes = MakeBoxes(Layout);
  m_Clusters.Create(3);  // holding arrays: they are released first
  m_Clusters.Create(101);
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
  int32_t nGroups = -1;
  // The refused Create leaves no arrays behind, not even those of the earlier Create(3), so RDC
  // has nothing to work with.
  EXPECT_EQ(m_Clusters.RDC(Boxes.data(), nGroups), nullptr);
  EXPECT_EQ(nGroups, 0);

  Layout.pop_back();
  Boxes.pop_back();
  m_Clusters.Create(100);
  EXPECT_NE(m_Clusters.RDC(Boxes.data(), nGroups), nullptr) << "a hundred are taken";
  EXPECT_EQ(nGroups, 100);
}

TEST_F(Clustering, AFailedClaimLeavesTheObjectEmpty) {
  const std::vector<tBox> Layout = {{'A', 0, 0, 10, 10}, {'B', 4, 4, 10, 10}};
  std::vector<tRDC::tObjectInfo> Boxes = MakeBoxes(Layout);
  {
    // The heap stays full only to the end of this block, so RDC below runs with memory free again
    // and still has to return null.
    HeapExhauster Full(XQMEM_NORMAL);
    m_Clusters.Create(2);
  }
  EXPECT_EQ(m_Asserts.CountContaining("cannot claim"), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
  int32_t nGroups = -1;
  EXPECT_EQ(m_Clusters.RDC(Boxes.data(), nGroups), nullptr);
  EXPECT_EQ(nGroups, 0);

  // Claims that run out part of the way through are given back too (the
  // fixture checks that nothing is left claimed).
  for (int32_t Spare : {256, 1024, 4096}) {
    // Claimed before the heap is filled and released while it is full, which leaves about this
    // many bytes for Create to run out of.
    void* pSpare = tXQMem::Claim(Spare, XQMEM_NORMAL, __LINE__, "ClusteringTest");
    ASSERT_NE(pSpare, nullptr);
    {
      HeapExhauster Full(XQMEM_NORMAL);
      tXQMem::Release(pSpare);
      m_Clusters.Create(10);
    }
    nGroups = -1;
    // Boxes has two entries although Create asked for ten, so this call relies on RDC giving up
    // before it reads the list.
    EXPECT_EQ(m_Clusters.RDC(Boxes.data(), nGroups), nullptr) << Spare << " bytes to spare";
    EXPECT_EQ(nGroups, 0);
  }
}

TEST_F(Clustering, TheInternalChecks) {
  m_Clusters.Create(2);
  tRDC::tObjectInfo Boxes[2];
  tRDC::tObjectInfo* pBoxes[2] = {&Boxes[0], &Boxes[1]};
  // Zeroed, so a null m_pObjectList afterwards shows that the refused call wrote no node.
  tRDC::tListNode Nodes[4] = {};
  tRDCTestAccess::CreateLList(m_Clusters, Nodes, pBoxes, 2, 1);  // nodes 2 to 5 of an X array of 4
  for (const tRDC::tListNode& Node : Nodes) EXPECT_EQ(Node.m_pObjectList, nullptr) << "nothing is written";

  // Both nodes open a box and neither closes one, so the count of open boxes cannot return to 0
  // and no group is completed.
  Nodes[0] = tRDC::tListNode{0.0f, tRDC::BOUNDARY_OPEN, &Boxes[0]};
  Nodes[1] = tRDC::tListNode{1.0f, tRDC::BOUNDARY_OPEN, &Boxes[1]};
  EXPECT_EQ(tRDCTestAccess::FormGroups(m_Clusters, Nodes, 1), 0) << "no box closed";
#if !ORBIAN_RELEASE_BUILD
  // The order is that of the calls above: first the range check of CreateLList, then the open and
  // close check of FormGroups.
  ASSERT_EQ(m_Asserts.Count(), 2) << m_Asserts.Describe();
  EXPECT_EQ(m_Asserts.Asserts()[0].m_Message, "Memory overwrite?");
  EXPECT_EQ(m_Asserts.Asserts()[0].m_EffectiveLevel, ASSERT_DEFAULT);
  EXPECT_EQ(m_Asserts.Asserts()[1].m_Text, "Count != 0: OPEN and CLOSE dont match");
  EXPECT_NE(m_Asserts.Asserts()[1].m_Message, m_Asserts.Asserts()[1].m_Text) << "with an owner tag";
#else
  EXPECT_EQ(m_Asserts.Count(), 0);
#endif
}

}  // namespace
