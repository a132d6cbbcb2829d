// The size tree and the claim-list dump over a fixture heap, and the heap
// display run with injected remote input on the recording back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/KPAD.h"
#include "QFCallBack/QFCallBack.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"
#include "Support/XQMemFixture.h"
#include "XQMem/Shared/XQMemDebug.h"

namespace {

constexpr uint32_t FEATURES = 0x5FC;  // descriptors, claim numbers, cookies, checks

// The tree in preorder, one node a line: depth, the covered prefix,
// identifier, claims, size, largest claim.
void Describe(const tXQMem_TreeSize* p, int32_t Depth, std::string& rOut) {
  for (; p; p = p->m_pNext) {
    rOut += std::to_string(Depth) + " '" + std::string(p->m_pName, static_cast<size_t>(p->m_Length)) + "' " +
            std::to_string(p->m_ID) + " " + std::to_string(p->m_NumClaims) + " " + std::to_string(p->m_Size) + " " +
            std::to_string(p->m_MaxClaimSize) + "\n";
    Describe(p->m_pChild, Depth + 1, rOut);
  }
}

std::string Line(int32_t Depth, const char* pPrefix, int32_t ID, int32_t Claims, int32_t Size, int32_t Max) {
  return std::to_string(Depth) + " '" + pPrefix + "' " + std::to_string(ID) + " " + std::to_string(Claims) + " " +
         std::to_string(Size) + " " + std::to_string(Max) + "\n";
}

// Compares the whole null-terminated m_pName, where Describe cuts it to the covered prefix. Each
// sibling is tested before its own subtree, and a null tree gives false.
bool HasNode(const tXQMem_TreeSize* p, const char* pName, int32_t ID) {
  for (; p; p = p->m_pNext)
    if ((p->m_ID == ID && std::string(p->m_pName) == pName) || HasNode(p->m_pChild, pName, ID)) return true;
  return false;
}

int32_t BlockSize(tXQMem_HeapI& Heap, void* p) { return Heap.GetBlock(p)->GetSize(); }

// Tree nodes come from the global heap even when the tree describes a fixture heap, so comparing
// this count before and after shows whether nodes were left behind.
int32_t GlobalClaimedBlocks() { return tXQMem::GetGlobalHeap()->NumBlocks(XQMEM_NORMAL, true); }

}  // namespace

TEST(XQMemSizeTree, ShapeSizesClaimsAndLargestClaims) {
  TestHeapFixture Heap(256 * 1024);
  Heap->SetDebugFeatures(FEATURES, 0x7FF, 0);
  void* a = Heap->Claim(100, XQMEM_NORMAL, 1, "abc.cpp");
  void* b = Heap->Claim(200, XQMEM_NORMAL, 1, "abd.cpp");
  void* c = Heap->Claim(300, XQMEM_NORMAL, 2, "abc.cpp");
  void* d = Heap->Claim(400, XQMEM_NORMAL, 1, "abc.cpp");
  void* e = Heap->Claim(500, XQMEM_NORMAL, 5, "x");
  // Descriptors are written at claim time: this switches them off for later claims, while a to e
  // keep theirs.
  Heap->SetDebugFeatures(0, tXQMem_Flags::DESCRIPTOR, 0);
  void* u = Heap->Claim(600, XQMEM_NORMAL, 9, "nodesc.cpp");
  ASSERT_TRUE(a && b && c && d && e && u);
  const int32_t A = BlockSize(Heap.Heap(), a), B = BlockSize(Heap.Heap(), b), C = BlockSize(Heap.Heap(), c), D = BlockSize(Heap.Heap(), d),
                E = BlockSize(Heap.Heap(), e), U = BlockSize(Heap.Heap(), u);

  const tXQMem_TreeSize* pRoot = Heap->CalcTreeBreakdown(false);
  ASSERT_NE(pRoot, nullptr);
  // There is one static root, whichever heap is described. A later build replaces the tree, and
  // each test has to delete it and clear the pointer.
  EXPECT_EQ(pRoot, tXQMem_TreeSize::m_pRoot);
  // Worked through for the list below: "ab" covers a, b, c and d, so 4 claims; "abc.cpp" covers a,
  // c and d, then splits into identifier 1 (a and d) and identifier 2 (c). Leaves carry a largest
  // claim, inner nodes show 0. The root shows 1 claim and size 0, so it is no total of the heap.
  std::string Tree;
  Describe(pRoot, 0, Tree);
  // Shared prefixes split ("ab", then "abc.cpp" for two identifiers); equal
  // names and identifiers share a leaf; a block without a descriptor counts
  // as "UnK" with identifier 0, which sorts before the lower-case names.
  const std::string Expected = Line(0, "", 0, 1, 0, 0) + Line(1, "UnK", 0, 1, U, U) +
                               Line(1, "ab", 1, 4, A + B + C + D, 0) + Line(2, "abc.cpp", 1, 3, A + C + D, 0) +
                               Line(3, "abc.cpp", 1, 2, A + D, std::max(A, D)) + Line(3, "abc.cpp", 2, 1, C, C) +
                               Line(2, "abd.cpp", 1, 1, B, B) + Line(1, "x", 5, 1, E, E);
  EXPECT_EQ(Tree, Expected);

  // Marked blocks stay out when asked.
  Heap->Mark(e, true);
  // Describe appends, so the text of the first tree has to go first.
  Tree.clear();
  Describe(Heap->CalcTreeBreakdown(true), 0, Tree);
  EXPECT_EQ(Tree.find("'x'"), std::string::npos) << Tree;

  for (void* p : {a, b, c, d, e, u}) Heap->Release(p);
  tXQMem_TreeSize::DeleteTree(tXQMem_TreeSize::m_pRoot);
  tXQMem_TreeSize::m_pRoot = nullptr;
}

TEST(XQMemSizeTree, RebuildsIgnoreTheTreeAndLeakNothing) {
  TestHeapFixture Heap(256 * 1024);
  Heap->SetDebugFeatures(FEATURES, 0x7FF, 0);
  std::vector<void*> Claims;
  for (int32_t i = 0; i < 20; ++i) Claims.push_back(Heap->Claim(16 + i, XQMEM_NORMAL, i % 3, "same.cpp"));
  // A block that looks like one of the tree's own nodes is left out.
  Claims.push_back(Heap->Claim(32, XQMEM_NORMAL, -2, "&TS#"));
  ASSERT_NE(Heap->CalcTreeBreakdown(false), nullptr);
  // The baseline is taken with one tree standing. A rebuild has to release as many nodes as it
  // claims; one block lost per rebuild would show as 99 more.
  const int32_t After1 = GlobalClaimedBlocks();
  for (int32_t i = 0; i < 99; ++i) Heap->CalcTreeBreakdown(false);
  EXPECT_EQ(GlobalClaimedBlocks(), After1) << "absorbed nodes are released at once";
  const tXQMem_TreeSize* pRoot = tXQMem_TreeSize::m_pRoot;
  EXPECT_FALSE(HasNode(pRoot, "&TS#", -2));
  int32_t Claimed = 0;
  // Starts at the root's children because the root has a claim count of its own. 21 blocks are
  // claimed and 20 counted, as the one named like a tree node is left out.
  for (const tXQMem_TreeSize* p = pRoot->m_pChild; p; p = p->m_pNext) Claimed += p->m_NumClaims;
  EXPECT_EQ(Claimed, 20);

  // Over the global heap, whose blocks include the last tree's nodes.
  const uint32_t Old = tXQMem::SetDebugFeatures(tXQMem_Flags::DESCRIPTOR, tXQMem_Flags::DESCRIPTOR, XQMEM_NORMAL);
  // Built twice: descriptors are certain to be on only since the line above, so the second build
  // is the one sure to meet nodes that carry their name and identifier.
  ASSERT_NE(tXQMem::CalcTreeBreakdown(false), nullptr);
  ASSERT_NE(tXQMem::CalcTreeBreakdown(false), nullptr);
  EXPECT_FALSE(HasNode(tXQMem_TreeSize::m_pRoot, "&TS#", -2));
  // With the mask limited to DESCRIPTOR, just that bit of the old flags goes back. The global heap
  // outlives this test, so the setting must not stay changed.
  tXQMem::SetDebugFeatures(Old, tXQMem_Flags::DESCRIPTOR, XQMEM_NORMAL);

  tXQMem_TreeSize::DeleteTree(tXQMem_TreeSize::m_pRoot);
  tXQMem_TreeSize::m_pRoot = nullptr;
  for (void* p : Claims) Heap->Release(p);
}

TEST(XQMemSizeTree, AChainOfNestedPrefixesDeletesWithoutRecursion) {
  TestHeapFixture Heap(4 * 1024 * 1024);
  Heap->SetDebugFeatures(FEATURES, 0x7FF, 0);
  // Names "n", "nn", "nnn" ... make a tree as deep as the longest name.
  static std::vector<std::string> s_Names;
  // Being static, the list survives a repeated run and is emptied first. All names are added
  // before the first c_str() is taken, since growth of the vector moves the strings and could
  // leave dangling names.
  s_Names.clear();
  for (int32_t i = 1; i <= 300; ++i) s_Names.push_back(std::string(static_cast<size_t>(i), 'n'));
  std::vector<void*> Claims;
  for (const std::string& Name : s_Names) Claims.push_back(Heap->Claim(24, XQMEM_NORMAL, 1, Name.c_str()));
  const int32_t Before = GlobalClaimedBlocks();
  ASSERT_NE(Heap->CalcTreeBreakdown(false), nullptr);
  // The longer names hang below the last child at each level.
  int32_t Depth = 0;
  // Each pass steps to the first child and then along to its last sibling. Depth counts levels
  // including the root: a root without children gives 1.
  for (const tXQMem_TreeSize* p = tXQMem_TreeSize::m_pRoot; p; ++Depth) {
    p = p->m_pChild;
    while (p && p->m_pNext) p = p->m_pNext;
  }
  EXPECT_GT(Depth, 250);
  tXQMem_TreeSize::DeleteTree(tXQMem_TreeSize::m_pRoot);
  tXQMem_TreeSize::m_pRoot = nullptr;
  EXPECT_EQ(GlobalClaimedBlocks(), Before) << "every node goes back";
  for (void* p : Claims) Heap->Release(p);
}

#if !ORBIAN_RELEASE_BUILD
TEST(XQMemClaimDump, HeaderAndOneLinePerNameAndIdentifier) {
  TestHeapFixture Heap(256 * 1024);
  Heap->SetDebugFeatures(FEATURES, 0x7FF, 0);
  void* a = Heap->Claim(100, XQMEM_NORMAL, 7, "dir/one.cpp");
  void* b = Heap->Claim(100, XQMEM_NORMAL, 8, "dir/one.cpp");
  void* c = Heap->Claim(50, XQMEM_NORMAL, 7, "dir/one.cpp");
  void* m = Heap->Claim(60, XQMEM_NORMAL, 3, "marked.cpp");
  ASSERT_TRUE(a && b && c && m);
  Heap->Mark(m, true);
  const int32_t A = BlockSize(Heap.Heap(), a), B = BlockSize(Heap.Heap(), b), C = BlockSize(Heap.Heap(), c), M = BlockSize(Heap.Heap(), m);
  {
    AssertRecorder Out;
    Heap->DumpClaimList(false);
    // The whole text is compared, so the order of the lines counts too. Claims a and c share name
    // and identifier and become one line; the average is an integer division.
    EXPECT_EQ(Out.Printed(), "Filename,Line,Number of claims,Total claim size,Average claim size\n"
                             "\"dir/one.cpp\",7,2," + std::to_string(A + C) + "," + std::to_string((A + C) / 2) +
                                 "\n\"dir/one.cpp\",8,1," + std::to_string(B) + "," + std::to_string(B) +
                                 "\n\"marked.cpp\",3,1," + std::to_string(M) + "," + std::to_string(M) + "\n");
  }
  {
    AssertRecorder Out;
    Heap->DumpClaimList(true);
    EXPECT_EQ(Out.Printed().find("marked.cpp"), std::string::npos) << Out.Printed();
  }
  for (void* p : {a, b, c, m}) Heap->Release(p);
}

TEST(XQMemClaimDump, BlocksWithoutDescriptorsAreOneUnknownLine) {
  TestHeapFixture Heap(256 * 1024);
  Heap->SetDebugFeatures(0x5EC, 0x7FF, 0);  // no descriptors
  void* a = Heap->Claim(10, XQMEM_NORMAL, 1, "a.cpp");
  void* b = Heap->Claim(20, XQMEM_NORMAL, 2, "b.cpp");
  void* c = Heap->Claim(40, XQMEM_NORMAL, 3, "c.cpp");
  const int32_t Total = BlockSize(Heap.Heap(), a) + BlockSize(Heap.Heap(), b) + BlockSize(Heap.Heap(), c);
  AssertRecorder Out;
  Heap->DumpClaimList(false);
  // The names and identifiers passed to Claim are not kept, so the three blocks fall into one
  // line. The dump gives it identifier -1, where the size tree uses 0.
  EXPECT_EQ(Out.Printed(), "Filename,Line,Number of claims,Total claim size,Average claim size\n\"UnK\",-1,3," +
                               std::to_string(Total) + "," + std::to_string(Total / 3) + "\n");
  for (void* p : {a, b, c}) Heap->Release(p);
}
#endif

// ---------------------------------------------------------------------------
// The heap display
// ---------------------------------------------------------------------------
TEST(XQMemDisplay, LabelStepAndFading) {
  // The steps are powers of two that split the span into a few parts: 10 / 2 is 5, 100 / 32 about
  // 3.1 and 1000000 / 262144 about 3.8.
  EXPECT_EQ(XQMemDebug_LabelStep(10.0), 2.0);
  EXPECT_EQ(XQMemDebug_LabelStep(100.0), 32.0);
  EXPECT_EQ(XQMemDebug_LabelStep(1000000.0), 262144.0);
  EXPECT_EQ(XQMemDebug_LabelStep(1.0), 1.0);
  struct Case {
    double m_Span;
    int32_t m_Byte, m_Bit;
  };
  // The expected values fit (128 - span) * 4, capped at 255, for bytes and (16 - span) * 8 for
  // bits: span 100 gives 28 * 4 = 112 and span 10 gives 6 * 8 = 48. At the limits 128 and 16 the
  // result is -1 and not 0.
  for (const Case& k : {Case{4, 255, 96}, Case{10, 255, 48}, Case{16, 255, -1}, Case{64, 255, -1},
                        Case{100, 112, -1}, Case{127, 4, -1}, Case{128, -1, -1}}) {
    EXPECT_EQ(XQMemDebug_ByteAlpha(k.m_Span), k.m_Byte) << k.m_Span;
    EXPECT_EQ(XQMemDebug_BitAlpha(k.m_Span), k.m_Bit) << k.m_Span;
  }
}

TEST(XQMemDisplay, ViewClamp) {
  struct Case {
    double m_Centre, m_Half, m_WantCentre, m_WantHalf;
  };
  const double S = 1000.0, E = 1100.0;
  // In this heap of 100 bytes the half width is held between 2 and 100 and the centre between
  // Start and End. NaN compares false with every number, so a plain range test could let it
  // through; it has to become 2.
  for (const Case& k : {Case{1050, 0.5, 1050, 2.0}, Case{1050, 500, 1050, 100}, Case{900, 10, 1000, 10},
                        Case{5000, 10, 1100, 10}, Case{1050, std::nan(""), 1050, 2.0}}) {
    double c = k.m_Centre, h = k.m_Half;
    XQMemDebug_ClampView(S, E, c, h);
    EXPECT_EQ(c, k.m_WantCentre);
    EXPECT_EQ(h, k.m_WantHalf);
  }
  // An empty heap (End = Start) keeps the smallest view on Start.
  double c = 0, h = 1e9;
  // The upper limit, End - Start, is 0 here and lies below the smallest half of 2, so the test
  // accepts a half of up to 2.
  XQMemDebug_ClampView(S, S, c, h);
  EXPECT_EQ(c, S);
  EXPECT_LE(h, 2.0);
}

namespace {

// The display over a fixture heap, run with a script of remote samples (one
// per frame) on the recording back end.
class XQMemDisplayRun : public ::testing::Test {
 protected:
  // The statics are set before the callback is added, because NextSample gets null arguments and
  // has no other way to reach the fixture. TearDown removes the callback first for the same
  // reason.
  void SetUp() override {
    m_pGX = new ScopedGX(HostGXBackendKind::Recording, &GXNtsc480IntDf);
    m_pScreen = new ScopedTestScreen(GXNtsc480IntDf);
    TestCamera_MakeIdentityCurrent();
    m_pInput = new InputFixture();
    m_pInput->Connect(0);
    s_pScript = &m_Script;
    s_pClock = &m_Clock;
    s_Frame = 0;
    g_QFCB_FrameSwap.AddFn(NextSample, nullptr);
    s_Menu = 1;
    s_Selected = 0;
  }
  void TearDown() override {
    g_QFCB_FrameSwap.RemoveFn(NextSample, nullptr);
    s_pScript = nullptr;
    delete m_pInput;
    delete m_pScreen;
    delete m_pGX;
  }
  // Only queues samples; they are used up one at a time by the frame swaps of a later Debug()
  // call.
  void Hold(uint32_t Buttons, int32_t Frames) {
    KPADStatus k = KPADRestingSample();
    k.hold = Buttons;
    for (int32_t i = 0; i < Frames; ++i) m_Script.push_back(k);
  }
  // The released frame is needed because a button that stays down acts only once.
  void Press(uint32_t Buttons) {
    Hold(Buttons, 1);
    Hold(0, 1);
  }
  // Called at each frame swap, this feeds the display from inside its own loop. Past the end of
  // the script it injects nothing at first, but s_Frame goes on counting, so a test can tell from
  // it when the display was left.
  static int32_t NextSample(void*, void*) {
    if (s_Frame < s_pScript->size()) HostKPADInject(0, &(*s_pScript)[s_Frame], 1);
    ++s_Frame;
    s_pClock->AdvanceMilliseconds(20);
    // A script that never leaves the display would hang the test: HOME leaves.
    if (s_Frame > s_pScript->size() + 100) {
      KPADStatus k = KPADRestingSample();
      // Alternates down and up to give fresh presses. With a script of 20 samples this starts at
      // s_Frame 121.
      k.hold = s_Frame % 2 ? KPAD_BUTTON_HOME : 0;
      HostKPADInject(0, &k, 1);
    }
    return 0;
  }

  static std::vector<KPADStatus>* s_pScript;
  static FakeClock* s_pClock;
  static size_t s_Frame;
  std::vector<KPADStatus> m_Script;
  FakeClock m_Clock;
  ScopedGX* m_pGX = nullptr;
  ScopedTestScreen* m_pScreen = nullptr;
  InputFixture* m_pInput = nullptr;
};
std::vector<KPADStatus>* XQMemDisplayRun::s_pScript = nullptr;
FakeClock* XQMemDisplayRun::s_pClock = nullptr;
size_t XQMemDisplayRun::s_Frame = 0;

}  // namespace

TEST_F(XQMemDisplayRun, TheLatchStartsSetAndAHeldButtonActsOnce) {
  TestHeapFixture Heap(256 * 1024);
  Heap->SetDebugFeatures(FEATURES, 0x7FF, 0);
  void* a = Heap->Claim(100, XQMEM_NORMAL, 1, "a.cpp");
  void* b = Heap->Claim(30, XQMEM_NORMAL, 2, "b.cpp");
  Heap->Mark(b, true);
  tXQMem_NormMem& Norm = Heap->m_NormMem;

  Hold(KPAD_BUTTON_HOME | KPAD_BUTTON_UP, 5);  // held on entry: ignored
  Hold(0, 1);
  Hold(KPAD_BUTTON_UP, 6);                     // up from row 0, once
  Hold(0, 1);
  Press(KPAD_BUTTON_A);                        // row 10: Constant
  Press(KPAD_BUTTON_HOME);
  // The script has 5 + 1 + 6 + 1 + 2 + 2 = 17 samples, with the leaving HOME in the 16th. Had the
  // held HOME acted, s_Frame would have stopped well below 15.
  const size_t Leave = m_Script.size();
  Norm.Debug();
  EXPECT_LE(s_Frame, Leave + 4) << "HOME left the display";
  EXPECT_GE(s_Frame, Leave - 2) << "the held HOME did not";
  // Up from row 0 wraps to row 10, the last. Had the button acted in all six frames, the selection
  // would have ended on row 5.
  EXPECT_EQ(s_Selected, 10);
  EXPECT_TRUE(Norm.m_Flags.m_Value & tXQMem_Flags::CONSTANT);
  EXPECT_TRUE(Norm.m_EmptyFlags.m_Value & tXQMem_Flags::CONSTANT) << "through SetDebugFeatures";
  EXPECT_TRUE(Norm.m_EmptyFlags.IsEmpty());

  // Down from row 10 wraps to row 0, and select there toggles Fragmentation.
  m_Script.clear();
  s_Frame = 0;
  // The latch starts set, so frames without buttons come first to release it. s_Selected is not
  // reset and still stands at 10.
  Hold(0, 2);
  Press(KPAD_BUTTON_DOWN);
  Press(KPAD_BUTTON_A);
  Press(KPAD_BUTTON_HOME);
  const bool bFrag = Norm.m_Flags.m_Value & tXQMem_Flags::FRAGMENTATION;
  Norm.Debug();
  EXPECT_EQ(s_Selected, 0);
  EXPECT_NE(static_cast<bool>(Norm.m_Flags.m_Value & tXQMem_Flags::FRAGMENTATION), bFrag);
  Heap->Release(a);
  Heap->Release(b);
}

TEST_F(XQMemDisplayRun, ZoomingToBytesAndAnEmptyHeapDraw) {
  {
    TestHeapFixture Heap(256 * 1024);
    Heap->SetDebugFeatures(FEATURES, 0x7FF, 0);
    void* a = Heap->Claim(100, XQMEM_NORMAL, 1, "a.cpp");
    // Minus zooms in; 130 frames bring the view to its narrowest, and then
    // the bytes and bits of the first blocks are drawn.
    Hold(KPAD_BUTTON_MINUS, 130);
    Hold(0, 1);
    Press(KPAD_BUTTON_HOME);
    g_MemJump = reinterpret_cast<uintptr_t>(a);
    Heap->m_NormMem.Debug();
    EXPECT_EQ(g_MemJump, 0u) << "the jump is taken and cleared";
    EXPECT_GE(s_Frame, 130u);
    EXPECT_FALSE(m_pGX->Recording().draws.empty());
    Heap->Release(a);
  }
  {
    m_Script.clear();
    s_Frame = 0;
    TestHeapFixture Heap(64 * 1024);
    Hold(0, 2);
    Hold(KPAD_BUTTON_PLUS, 10);
    Hold(0, 1);
    Press(KPAD_BUTTON_HOME);
    Heap->m_NormMem.Debug();  // nothing claimed: End = Start
    // The script has 15 samples, so the run must end by frame 19 on the scripted HOME; the forced
    // one starts only at 116.
    EXPECT_LE(s_Frame, m_Script.size() + 4);
  }
}
