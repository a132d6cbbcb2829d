// Spline models: packages of both chunk versions and byte orders, refused
// and damaged chunks, references that share their source's knots, the
// world-process answers and the previews.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFMaths/QFTrig.h"
#include "QFWorld/QFWorld.h"
#include "Support/HeapHelpers.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"
#include "ZNSpline/ZNSplineModel.h"

namespace {

// Knot k's field f holds 10 k + f + 0.25 (its flags word 100 + k).
float KnotValue(int32_t k, int32_t f) { return 10.0f * static_cast<float>(k) + static_cast<float>(f) + 0.25f; }

// A 'SPCH' chunk of Count knots; Stored overrides the count word.
std::string Chunk(int32_t Id, int32_t Version, int32_t Count, int64_t Stored = -1) {
  // The default of -1 means that the count word is Count. The parameter has 64 bits so that a full
  // unsigned 32-bit count can be stored without looking negative.
  std::string s = "  chunk SPCH id=" + std::to_string(Id) + " version=" + std::to_string(Version) +
                  "\n    f32 -1 -2 -3\n    f32 4 5 6\n    u32 " + std::to_string(Stored < 0 ? Count : Stored) + "\n";
  for (int32_t k = 0; k < Count; ++k) {
    s += "    f32";
    // The values are multiples of 0.25, which six decimals and a float both hold exactly, so the
    // tests may compare with EXPECT_EQ. Knot 2, field 3 is 23.25.
    for (int32_t f = 0; f < 9; ++f) s += " " + std::to_string(KnotValue(k, f));
    s += "\n    u32 " + std::to_string(100 + k) + "\n";
  }
  return s;
}

// A package of one spline model "splines" with the chunks given.
std::string Model(const std::string& Chunks, const char* pSet = "QFAS") {
  // The header is one word, twelve floats and one word, 4 + 48 + 4 = 56 bytes. Its last word stays
  // 2 whatever chunks are given, so tests with a single chunk count by walking the chunks instead.
  return std::string("set ") + pSet +
         " version=1\nasset SPLM \"splines\" version=1\n  u32 7\n  f32 1 2 3\n  f32 0.5 0.25 0.125\n"
         "  f32 -1 -2 -3\n  f32 4 5 6\n  u32 2\n" +
         Chunks;
}

// The pointers belong to the model. They must not be used once the block that loaded it has been
// released.
std::vector<tZNSplineModel::tSpline*> Splines(tZNSplineModel* pModel) {
  std::vector<tZNSplineModel::tSpline*> Out;
  tQFAssetChunkIterator<tZNSplineModel::tSpline> It(pModel);
  while (tZNSplineModel::tSpline* p = It.GetNext()) Out.push_back(p);
  return Out;
}

// The knots as they should have loaded.
void ExpectKnots(const tZNSplineModel::tSpline& rSpline, int32_t Count) {
  // This has to be fatal, or the loop would read knots beyond a shorter block. A fatal failure
  // leaves only this helper, and the calling test goes on.
  ASSERT_EQ(rSpline.GetNumKnots(), static_cast<uint32_t>(Count));
  for (int32_t k = 0; k < Count; ++k) {
    float Fields[9];
    // The nine floats open the 40-byte knot and m_Flags follows them. Copying 36 bytes checks the
    // fields by position, without naming them.
    std::memcpy(Fields, &rSpline.GetKnots()[k], sizeof(Fields));
    for (int32_t f = 0; f < 9; ++f) EXPECT_EQ(Fields[f], KnotValue(k, f)) << "knot " << k << " field " << f;
    EXPECT_EQ(rSpline.GetKnots()[k].m_Flags, static_cast<uint32_t>(100 + k));
  }
}

std::vector<std::string> PreviewOf(const tZNSplineModel& rModel) {
  std::vector<std::string> Lines;
  // The lambda captures nothing; the vector reaches it through pUser.
  rModel.PreviewLines([](const char* p, float, void* pUser) { static_cast<std::vector<std::string>*>(pUser)->push_back(p); },
                      &Lines);
  return Lines;
}
std::vector<std::string> PreviewOf(const tZNSplineModel::tSpline& rSpline) {
  std::vector<std::string> Lines;
  rSpline.PreviewLines([](const char* p, float, void* pUser) { static_cast<std::vector<std::string>*>(pUser)->push_back(p); },
                       &Lines);
  return Lines;
}

// Keeps the block of every package a test loads, so that the bare model pointers handed out by
// Load stay usable until TearDown or an explicit release.
class SplineModel : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    tZNSplineModel::GetAssetType();
  }
  void TearDown() override {
    // Release comes first and the frames after it, the same order in which the reference test lets
    // its copy go before it expects the pool to have lost it. The base class is torn down only
    // after that.
    for (tQFAssetBlock& r : m_Blocks) r.Release();
    PresentFrames(3);
    PackageTest::TearDown();
  }
  // Loads the package; the model "splines" (no reference), or null.
  tZNSplineModel* Load(const std::string& Description) {
    m_Blocks.emplace_back();
    tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), &m_Blocks.back(), true);
    tZNSplineModel* p = tQFAssetPool::Find<tZNSplineModel>("splines");
    // Find adds a reference, which is given back at once: the block keeps the model alive, and
    // tests need not balance anything.
    if (p) p->DecRef();
    return p;
  }
  // A chunk loaded straight from bytes (a chunk record's data), as the
  // package reader would with its window.
  bool LoadChunk(tZNSplineModel::tSpline& rSpline, const std::vector<uint8_t>& Bytes, int32_t Version,
                 int32_t* pReadTo = nullptr) {
    tQFAssetFile File;
    // A file that does not open gives false too, just like a refused chunk, but leaves *pReadTo
    // alone. A caller that starts it at -1 can tell the two apart.
    if (!File.Open(MemoryPath(Bytes).c_str())) return false;
    File.SetReadLimit(static_cast<int32_t>(Bytes.size()));
    const bool bLoaded = rSpline.Load(File, static_cast<int32_t>(Bytes.size()), Version);
    if (pReadTo) *pReadTo = File.GetCurrentPtr();
    return bLoaded;
  }
  // The head of a chunk (bounds and the count word), big-endian, and
  // Knots × 40 bytes of knots.
  static std::vector<uint8_t> ChunkBytes(uint32_t Count, int32_t Knots) {
    // Count and Knots are separate so that the count word can disagree with the data. The bounds
    // and the knots stay zero.
    std::vector<uint8_t> Bytes(tZNSplineModel::tSpline::HEAD_SIZE + static_cast<size_t>(Knots) * 40, 0);
    // The count word follows the six floats of the bounds, hence byte 24. A count of 200 is
    // written as 00 00 00 C8.
    for (int32_t i = 0; i < 4; ++i) Bytes[24 + i] = static_cast<uint8_t>(Count >> (24 - 8 * i));
    return Bytes;
  }

  // A list, because the pool is given the address of an element, and adding further blocks must
  // not move the earlier ones.
  std::list<tQFAssetBlock> m_Blocks;
};

TEST_F(SplineModel, BothChunkVersionsLoadTheHeaderAndTheKnots) {
  // Both versions sit in one package with the same knots, so any difference in how they are read
  // shows up between the two chunks.
  tZNSplineModel* pModel = Load(Model(Chunk(0, 0, 3) + Chunk(1, 1, 3)));
  ASSERT_NE(pModel, nullptr) << m_Asserts.Describe();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(pModel->GetModelFlags(), 7u);
  EXPECT_EQ(pModel->GetNumSplines(), 2u);
  const qfvector* Vectors[] = {&pModel->GetWorldPos(), &pModel->GetWorldRot(), &pModel->GetBoundsMin(),
                               &pModel->GetBoundsMax()};
  const float Want[4][3] = {{1, 2, 3}, {0.5f, 0.25f, 0.125f}, {-1, -2, -3}, {4, 5, 6}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Vectors[i]->X, Want[i][0]);
    EXPECT_EQ(Vectors[i]->Y, Want[i][1]);
    EXPECT_EQ(Vectors[i]->Z, Want[i][2]);
    // Only three floats per vector are stored, so w has to come from the loader.
    EXPECT_EQ(Vectors[i]->GetW(), 0.0f) << "w is 0";
  }
  const std::vector<tZNSplineModel::tSpline*> Chunks = Splines(pModel);
  ASSERT_EQ(Chunks.size(), 2u);
  for (tZNSplineModel::tSpline* p : Chunks) {
    ExpectKnots(*p, 3);
    EXPECT_EQ(p->GetBoundsMin().Z, -3.0f);
    EXPECT_EQ(p->GetBoundsMax().GetW(), 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p->GetKnots()) % 16, 0u) << "the knot block is 16-byte aligned";
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pModel) % 16, 0u);
}

TEST_F(SplineModel, BothByteOrdersGiveTheSameKnots) {
  // The second tag is the first one spelled backwards, which selects the other byte order for the
  // whole package.
  for (const char* pSet : {"QFAS", "SAFQ"}) {
    SCOPED_TRACE(pSet);
    tZNSplineModel* pModel = Load(Model(Chunk(0, 0, 2), pSet));
    ASSERT_NE(pModel, nullptr) << m_Asserts.Describe();
    ASSERT_EQ(Splines(pModel).size(), 1u);
    ExpectKnots(*Splines(pModel)[0], 2);
    EXPECT_EQ(pModel->GetWorldPos().Y, 2.0f);
    // Both rounds load an asset of the same name. The first has to be gone before the second
    // loads, or Find could answer with the old model.
    for (tQFAssetBlock& r : m_Blocks) r.Release();
    m_Blocks.clear();
    PresentFrames(3);
  }
}

TEST_F(SplineModel, AnEmptyChunkLoadsWithNoKnots) {
  tZNSplineModel* pModel = Load(Model(Chunk(0, 1, 0)));
  ASSERT_NE(pModel, nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  ASSERT_EQ(Splines(pModel).size(), 1u);
  EXPECT_EQ(Splines(pModel)[0]->GetNumKnots(), 0u);
  // An empty chunk is valid, unlike the damaged ones below: it loads without an assert and simply
  // has no bytes of knots behind it.
  EXPECT_EQ(tXQMem::GetSize(const_cast<tZNSplineModel::tKnot*>(Splines(pModel)[0]->GetKnots())), 0);
}

TEST_F(SplineModel, AChunkOfVersionTwoIsRefused) {
  tZNSplineModel* pModel = Load(Model(Chunk(0, 2, 3)));
  EXPECT_TRUE(Asserted("Unknown spline chunk version number 2", true)) << m_Asserts.Describe();
  // The pool may keep the model or drop it; either is accepted as long as no refused chunk shows
  // any knots.
  if (pModel) {
    for (tZNSplineModel::tSpline* p : Splines(pModel)) EXPECT_EQ(p->GetNumKnots(), 0u);
  }
  // Straight from its bytes: refused before anything is read.
  tZNSplineModel Owner("owner");
  tZNSplineModel::tSpline Spline(0, Owner);
  // Starting at -1 makes the 0 below prove that the file was opened and its read position never
  // moved.
  int32_t ReadTo = -1;
  EXPECT_FALSE(LoadChunk(Spline, ChunkBytes(1, 1), 2, &ReadTo));
  EXPECT_EQ(ReadTo, 0);
}

// Counts that the chunk cannot hold and records cut short fail before
// anything is claimed.
TEST_F(SplineModel, DamagedChunksFailWithoutAClaim) {
  // The first count is 214748365, and 40 times that is 8589934600, which is 8 in 32 bits: a size
  // check in 32 bits would accept it against the 40 bytes present. The second needs 160 bytes and
  // finds 120. The third would be -1 if read as signed.
  const struct {
    uint32_t m_Count;
    int32_t m_Knots;     // 40-byte knots the data holds
    size_t m_CutTo;      // bytes kept of the chunk (0: all)
    const char* m_pWhat;
  } Cases[] = {
      {0x0CCCCCCDu, 1, 0, "a count whose byte size wraps 32 bits"},
      {4, 3, 0, "one knot more than the data holds"},
      {0xFFFFFFFFu, 0, 0, "the largest count"},
      {1, 1, 20, "a chunk shorter than its head"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    std::vector<uint8_t> Bytes = ChunkBytes(c.m_Count, c.m_Knots);
    // The cut leaves 20 of the chunk's bytes, so the data ends before the count word at byte 24.
    if (c.m_CutTo) Bytes.resize(c.m_CutTo);
    tZNSplineModel Owner("owner");
    tZNSplineModel::tSpline Spline(0, Owner);
    tQFAssetFile File;
    ASSERT_TRUE(File.Open(MemoryPath(Bytes).c_str()));
    File.SetReadLimit(static_cast<int32_t>(Bytes.size()));
    // Taken after the file is open, so that only claims made by the load itself can change the
    // number.
    const int64_t Claims = HeapClaimsSoFar();
    EXPECT_FALSE(Spline.Load(File, static_cast<int32_t>(Bytes.size()), 1));
    EXPECT_EQ(HeapClaimsSoFar(), Claims);
    EXPECT_EQ(Spline.GetNumKnots(), 0u);
    EXPECT_EQ(Spline.GetKnots(), nullptr);
    // Clears the error of the failed load, so that the next case starts without one.
    tQFAssetErr::Reset();
  }
  // Through the pool the model's record fails its chunk and reports it.
  Load(Model(Chunk(0, 0, 3, 0x0CCCCCCD)));
  EXPECT_TRUE(Asserted("Spline chunk of 214748365 knots", true)) << m_Asserts.Describe();
}

TEST_F(SplineModel, AHeaderShorterThanItsFiftySixBytesFailsTheAsset) {
  // One word and twelve floats make 52 bytes: only the last word of the header is missing.
  Load("set QFAS version=1\nasset SPLM \"splines\" version=1\n  u32 7\n  f32 1 2 3 4 5 6 7 8 9 10 11 12\n");
  EXPECT_TRUE(Asserted("while loading asset 'splines'", true)) << m_Asserts.Describe();
  tZNSplineModel* pModel = tQFAssetPool::Find<tZNSplineModel>("splines");
  // The pool may have dropped the failed asset or kept it. If it is found, the reference that Find
  // added has to be given back here, as this test does not take its model from the Load helper.
  if (pModel) {
    EXPECT_FALSE(pModel->IsValid()) << "a model whose header is cut short is not made valid";
    pModel->DecRef();
  }
}

TEST_F(SplineModel, AKnotBlockThatCannotBeClaimedFailsBeforeAnyKnotIsRead) {
  // The data holds all 200 knots, 8000 bytes, so the size checks pass and only the claim can fail.
  const std::vector<uint8_t> Bytes = ChunkBytes(200, 200);
  tZNSplineModel Owner("owner");
  tZNSplineModel::tSpline Spline(0, Owner);
  tQFAssetFile File;
  ASSERT_TRUE(File.Open(MemoryPath(Bytes).c_str()));
  File.SetReadLimit(static_cast<int32_t>(Bytes.size()));
  // Declared outside the block so that the expectations, which may need memory themselves, run
  // after the heap has been given back.
  bool bLoaded;
  {
    // The file is opened before this, so the exhausted heap is met by the load alone.
    HeapExhauster Full(XQMEM_NORMAL);
    bLoaded = Spline.Load(File, static_cast<int32_t>(Bytes.size()), 0);
  }
  EXPECT_FALSE(bLoaded);
  EXPECT_EQ(Spline.GetNumKnots(), 0u);
  EXPECT_EQ(Spline.GetKnots(), nullptr);
  // Shows the order inside Load: the head is read, then the block is claimed, and only then are
  // the knots read.
  EXPECT_EQ(File.GetCurrentPtr(), tZNSplineModel::tSpline::HEAD_SIZE) << "no knot was read";
  EXPECT_STRNE(tQFAssetErr::GetErr(), "");
  tQFAssetErr::Reset();
}

// A reference shares its source's knot blocks: letting the copy go keeps
// them, letting the source go frees them (once: clean under the sanitizers).
TEST_F(SplineModel, AReferenceSharesItsSourcesKnots) {
  // The chunks differ in their number of knots, so references paired with the wrong source chunk
  // would be noticed.
  tZNSplineModel* pSource = Load(Model(Chunk(0, 0, 3) + Chunk(1, 1, 2)));
  ASSERT_NE(pSource, nullptr);
  tZNSplineModel* pCopy = tQFAssetPool::Reference<tZNSplineModel>("copy", *pSource, 0);
  ASSERT_NE(pCopy, nullptr) << m_Asserts.Describe();
  EXPECT_EQ(pCopy->ReferenceOf(), pSource);
  EXPECT_EQ(pCopy->GetNumSplines(), 2u);
  EXPECT_EQ(pCopy->GetModelFlags(), 7u);
  EXPECT_EQ(pCopy->GetWorldRot().Z, 0.125f);
  const std::vector<tZNSplineModel::tSpline*> From = Splines(pSource), To = Splines(pCopy);
  ASSERT_EQ(To.size(), From.size());
  for (size_t i = 0; i < From.size(); ++i) {
    // The addresses are compared, not the contents: an equal copy of the knots would fail here.
    EXPECT_EQ(To[i]->GetKnots(), From[i]->GetKnots()) << i;
    EXPECT_EQ(To[i]->GetNumKnots(), From[i]->GetNumKnots()) << i;
    EXPECT_TRUE(To[i]->SharesKnots());
    EXPECT_EQ(To[i]->ReferenceOf(), From[i]);
    EXPECT_LT(To[i]->DoGetSize(), From[i]->DoGetSize()) << "the copy does not count the source's block";
  }
  // Resetting the copy's chunk leaves the source's knots as they were.
  To[0]->Reset();
  EXPECT_EQ(To[0]->GetNumKnots(), 0u);
  ExpectKnots(*From[0], 3);
  // The copy goes; the source keeps every knot.
  pCopy->Release();
  PresentFrames(3);
  EXPECT_EQ(tQFAssetPool::Find<tZNSplineModel>("copy"), nullptr);
  ExpectKnots(*From[0], 3);
  ExpectKnots(*From[1], 2);
  // Resetting the source frees its blocks.
  const int64_t Held = HeapBlocksHeld();
  From[0]->Reset();
  // Exactly one block: the second chunk keeps its own until TearDown.
  EXPECT_EQ(HeapBlocksHeld(), Held - 1);
  EXPECT_EQ(From[0]->GetKnots(), nullptr);
}

TEST_F(SplineModel, HungInAWorldTreeItIsNeverQueued) {
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  QFTrig_Initialise();
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  QFCamera_SetCurrent(nullptr, &Camera);
  tQFBinSort::InitSort(8, 256, 64);
  tZNSplineModel* pModel = Load(Model(Chunk(0, 0, 3)));
  ASSERT_NE(pModel, nullptr);
  tQFWorldNode_List Root("root");
  Root.SetQFWorldProcessAPI(pModel, true);
  Root.ProcessWorld(&Camera, false);
  EXPECT_EQ(Root.GetVisibility(), QFCULL_CULLED);
  EXPECT_EQ(tQFBinSort::GetSortBin()->GetCurrentMeshEntry(), 0);
  EXPECT_EQ(pModel->GetProcessAPI(), static_cast<tQFWorldProcessAPI*>(pModel));
  // The answer is culled even for a parent that is on screen, so the model does not take over its
  // parent's visibility.
  EXPECT_EQ(pModel->IsVisible(QFCULL_ONSCREEN, &Camera), QFCULL_CULLED);
  // Even when told directly that it is on screen, the model reports nothing processed.
  EXPECT_EQ(pModel->Process(&Camera, QFCULL_ONSCREEN), 0u);
  EXPECT_EQ(pModel->GetStackSize(), 1);
  // The stack of one is the model's own matrix, not a copy, hence the comparison of addresses.
  EXPECT_EQ(pModel->GetStack(), &pModel->GetMatrix());
  EXPECT_FALSE(pModel->GetPreBuiltStack());
  // The model belongs to its block, not to the tree, so it is unhooked before Root goes out of
  // scope and before TearDown releases it.
  Root.SetQFWorldProcessAPI(nullptr, false);
  tQFBinSort::Release();
}

TEST_F(SplineModel, PreviewsShowTheSplineAndKnotCounts) {
  // The second chunk is empty, so the previews also cover a count of zero, and the model still
  // counts that chunk.
  tZNSplineModel* pModel = Load(Model(Chunk(0, 0, 3) + Chunk(1, 1, 0)));
  ASSERT_NE(pModel, nullptr);
  EXPECT_EQ(PreviewOf(*pModel), std::vector<std::string>{"Num Splines:\t\t2"});
  EXPECT_EQ(PreviewOf(*Splines(pModel)[0]), std::vector<std::string>{"Num Knots:\t\t3"});
  EXPECT_EQ(PreviewOf(*Splines(pModel)[1]), std::vector<std::string>{"Num Knots:\t\t0"});
}

}  // namespace
