// The package reader: sets in both byte orders, asset, append and reference
// records, chunk entries, reloads into a block, and malformed files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestPackages.h"

namespace {

// Builds small packages from a text description, loads them through tQFAssetPool::Load and checks
// what came out: assets, chunks, the block's contents and the reported asserts. The test types
// record in m_Load what their loaders read, and static switches on TestLoadControl and TestChunk
// make those loaders refuse, delay or read too much. The switches must be set before Load, because
// the loaders run inside it. A block holds a reference to what it loaded until Release, while Get
// only borrows. The assert log gathers over a whole test, so tests that look for silence after an
// earlier load clear it first.
class AssetPackage : public PackageTest {
 protected:
  // The asset of that name and type in the test's group (no reference kept).
  template <class T>
  T* Get(const char* pName) {
    // Find adds a reference, and giving it straight back keeps the counts that the tests compare
    // undisturbed. DecRef leaves an asset with no references alive, so the pointer can still be
    // used after a load without a block.
    T* p = tQFAssetPool::Find<T>(pName);
    if (p) p->DecRef();
    return p;
  }
};

// The box's own data is 14 bytes, three words and a 16-bit value, so two bytes remain after the
// last whole word. The chunks differ in layout on purpose: TCHK holds a word and a loose byte,
// TCH2 starts with a count of the words that follow, and TCH3 is a fixed pair of a 32-bit and a
// 16-bit field.
const char* const kBoxPackage = R"(
set QFAS version=1
asset TAST "box" version=3
  u32 1 2 0x01020304
  u16 0x0506
  chunk TCHK id=1 version=7
    u32 0xaabbccdd
    u8 9
  chunk TCH2 id=2
    u32 2 10 20
  chunk TCH3 id=3
    u32 0x11223344
    u16 0x5566
asset TREF "lid" version=1
  u32 5
)";

TEST_F(AssetPackage, PathsWithoutADotGetTheExtension) {
  const std::vector<uint8_t> Bytes = TestPackage(kBoxPackage);
  WriteBytes("models/box.ast", Bytes);
  WriteBytes("models/box.bin", Bytes);
  const std::string Memory = MemoryPath(Bytes);
  struct Row {
    std::string m_Path;
    bool m_bOpens;
  };
  // A name without a dot is looked up with .ast added, while one that has a dot is taken as it
  // stands, so box.bin.ast does not fall back to box.bin. The name "models/lid" fails because lid
  // is an asset inside the box package, not a file.
  const Row Rows[] = {{"models/box", true},      {"models/box.ast", true}, {"models/box.bin", true},
                      {Memory, true},            {"models/lid", false},    {"models/box.bin.ast", false}};
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_Path);
    m_Asserts.Clear();
    tQFAssetBlock Block;
    EXPECT_EQ(tQFAssetPool::Load(r.m_Path.c_str(), &Block, true), r.m_bOpens);
    EXPECT_EQ(Block.GetNumAssetsInBlock(), r.m_bOpens ? 2 : 0);
    // Rows that open pass at once; for the others the message must carry the path as the caller
    // gave it, without the added extension.
    EXPECT_TRUE(r.m_bOpens || Asserted("File '" + r.m_Path + "' does not exist."));
    Block.Release();
  }
  // Without bAssert a missing file is quiet.
  m_Asserts.Clear();
  EXPECT_FALSE(tQFAssetPool::Load("models/none", nullptr, false));
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(AssetPackage, LittleEndianSetsLoadTheSameValues) {
  // Cuts off the set line, so that the same records can follow either magic and the two passes
  // differ in byte order alone.
  const std::string Body = std::string(kBoxPackage).substr(std::string(kBoxPackage).find("asset"));
  for (const char* pMagic : {"QFAS", "SAFQ"}) {
    SCOPED_TRACE(pMagic);
    const bool bLittle = pMagic[0] == 'S';
    WritePackage("box.ast", std::string("set ") + pMagic + " version=1\n" + Body);
    tQFAssetBlock Block;
    ASSERT_TRUE(tQFAssetPool::Load("box", &Block, true)) << m_Asserts.Describe();
    TestAsset* pBox = Get<TestAsset>("box");
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->m_Load.m_Words, (std::vector<uint32_t>{1, 2, 0x01020304}));
    // The last two bytes are a 16-bit value as the file holds it.
    EXPECT_EQ(pBox->m_Load.m_Bytes, bLittle ? (std::vector<uint8_t>{6, 5}) : (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(pBox->m_Load.m_Version, 3);
    EXPECT_EQ(pBox->m_Load.m_bSwap, bLittle);
    ASSERT_EQ(CountChunks(*pBox), 3);
    auto* pVariable = static_cast<TestChunk*>(pBox->FindChunk(1, TestChunk::TypeID, false));
    auto* pCounted = static_cast<TestChunk*>(pBox->FindChunk(2, TestChunk2::TypeID, false));
    auto* pFixed = static_cast<TestChunk*>(pBox->FindChunk(3, TestChunk3::TypeID, false));
    ASSERT_TRUE(pVariable && pCounted && pFixed);
    EXPECT_EQ(pVariable->m_Load.m_Words, (std::vector<uint32_t>{0xaabbccdd}));
    EXPECT_EQ(pVariable->m_Load.m_Bytes, (std::vector<uint8_t>{9}));
    EXPECT_EQ(pVariable->m_Load.m_Version, 7);
    EXPECT_EQ(pVariable->m_Load.m_bSwap, bLittle);
    // The leading count of 2 steers the read and is not kept among the words.
    EXPECT_EQ(pCounted->m_Load.m_Words, (std::vector<uint32_t>{10, 20}));
    // The second field is 16 bits wide in the file and is widened to a word after its own two-byte
    // swap; swapping it as four bytes would give another value.
    EXPECT_EQ(pFixed->m_Load.m_Words, (std::vector<uint32_t>{0x11223344, 0x5566}));
    EXPECT_TRUE(pBox->IsValid());
    EXPECT_EQ(pBox->m_EndLoads, 1);
    EXPECT_FALSE(pBox->m_bEndLoadError);
    EXPECT_EQ(Get<TestRefAsset>("lid")->m_Load.m_Words, (std::vector<uint32_t>{5}));
    EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    Block.Release();
    // The block held the last reference, so the box is gone and the next pass makes a new one.
    // Otherwise the second byte order would be tested as a reload, and m_EndLoads would not start
    // again from zero.
    EXPECT_EQ(Get<TestAsset>("box"), nullptr);
  }
}

TEST_F(AssetPackage, ARecordFillsThePlaceholderEveryHolderHas) {
  // This lookup comes before the package exists, so it makes an empty placeholder that is not
  // valid yet. The load has to fill this same object, because earlier holders keep its address.
  TestAsset* pEarly = tQFAssetPool::FindOrCreate<TestAsset>("models/box");
  ASSERT_NE(pEarly, nullptr);
  EXPECT_FALSE(pEarly->IsValid());
  WritePackage("pack.ast", "set QFAS\nasset TAST \"models/box\"\n  u32 42\n");
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("pack", &Block, true));
  EXPECT_EQ(Block.GetAsset(0), pEarly);
  EXPECT_TRUE(pEarly->IsValid());
  EXPECT_EQ(pEarly->m_Load.m_Words, (std::vector<uint32_t>{42}));
  EXPECT_EQ(pEarly->GetReferenceCount(), 2);  // the early holder's and the block's
  Block.Release();
  EXPECT_EQ(pEarly->GetReferenceCount(), 1);
  pEarly->Release();
}

TEST_F(AssetPackage, LoadingTwiceIntoABlockReloadsInPlace) {
  WritePackage("three.ast", "set QFAS\nasset TAST \"a\"\n  u32 1\nasset TAST \"b\"\n  u32 2\nasset TAST \"c\"\n  u32 3\n");
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("three", &Block, true));
  TestAsset* pA = Get<TestAsset>("a");
  TestAsset* pB = Get<TestAsset>("b");
  ASSERT_TRUE(pA && pB && Get<TestAsset>("c"));
  // The hook writes to this flag through a captured reference when c is destroyed, which has to
  // happen while the flag is in scope. The second load does it, as the new file no longer names c.
  bool bCGone = false;
  Get<TestAsset>("c")->m_Hooks.m_OnDestroy = [&bCGone](tQFAsset&) { bCGone = true; };

  // The file now holds a and b only, with new values.
  WritePackage("three.ast", "set QFAS\nasset TAST \"b\"\n  u32 20\nasset TAST \"a\"\n  u32 10\n");
  // The block still holds a, b and c here. Loading into it again is reported but goes ahead: a and
  // b are refilled at their old addresses, and c loses its last reference.
  ASSERT_TRUE(tQFAssetPool::Load("three", &Block, true));
  EXPECT_TRUE(Asserted("You should not load into a block that already contains assets", true));
  EXPECT_EQ(Get<TestAsset>("a"), pA);
  EXPECT_EQ(Get<TestAsset>("b"), pB);
  EXPECT_EQ(pA->m_Load.m_Words, (std::vector<uint32_t>{10}));
  EXPECT_EQ(pA->m_Load.m_Loads, 2);
  // The block's old reference and the one from the reload must not add up; a count of 2 would keep
  // the asset alive after Block.Release.
  EXPECT_EQ(pA->GetReferenceCount(), 1);
  EXPECT_TRUE(bCGone);
  EXPECT_EQ(Block.GetNumAssetsInBlock(), 2);
  // The block takes the order of the new file, where b comes first, and not the order of the first
  // load.
  EXPECT_EQ(Block.GetAsset(0), pB);
  // References held by the block being reloaded do not count as use by others, so the in-use
  // report stays away.
  EXPECT_FALSE(m_Asserts.Contains("Trying to reload", true));
  Block.Release();
}

TEST_F(AssetPackage, ReloadingAnAssetInUseIsReported) {
  WritePackage("a.ast", "set QFAS\nasset TREF \"a\"\n  u32 1\n");
  TestRefAsset* pA = tQFAssetPool::FindOrCreate<TestRefAsset>("a");
  // Finds the same asset as pA, which brings its count to 2, the number in the expected message.
  // The child made next refers to the asset without adding to that count, which is why it has a
  // report of its own.
  TestRefAsset* pHeld = tQFAssetPool::Find<TestRefAsset>("a");
  tQFAssetReferenceable* pChild = tQFAssetPool::Reference("child", TestRefAsset::TypeID, *pA, 0);
  ASSERT_NE(pChild, nullptr);
  ASSERT_TRUE(tQFAssetPool::Load("a", nullptr, true));
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Trying to reload an asset 'a' that is in use (NumReferences == 2)"));
    EXPECT_TRUE(m_Asserts.Contains("Trying to reload an asset 'a' that is being referenced"));
  }
  // Safe to reload: nothing is reported.
  m_Asserts.Clear();
  pA->SetSafeToReload(true);
  ASSERT_TRUE(tQFAssetPool::Load("a", nullptr, true));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // Both loads took place, the reported one as well: the reports warn about a reload and do not
  // stop it.
  EXPECT_EQ(pA->m_Load.m_Loads, 2);
  pChild->Release();
  // pHeld and pA are one asset with two references; DecRef gives back the first and Release the
  // last.
  pHeld->DecRef();
  pA->Release();
}

TEST_F(AssetPackage, ChunkTypesTheAssetTypeLacksAreSkipped) {
  // The unknown chunk sits between two known ones, so the chunk with id 2 is found only if the
  // reader steps over the unknown entry by its declared size. Such an entry is no error, and
  // EndLoad must not be told of one.
  WritePackage("p.ast", R"(
set QFAS
asset TAST "box"
  chunk TCHK id=1
    u32 1
  chunk XXXX id=1
    u32 0xdead 0xbeef
  chunk TCHK id=2
    u32 2
)");
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true));
  TestAsset* pBox = Get<TestAsset>("box");
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(CountChunks(*pBox), 2);
  EXPECT_FALSE(pBox->m_bEndLoadError);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// A chunk loader that reads past its entry fails the record's chunks; the
// reader goes on at the entry's declared end.
TEST_F(AssetPackage, AChunkThatReadsTooMuchFailsItsRecordOnly) {
  WritePackage("p.ast", R"(
set QFAS
asset TAST "box"
  chunk TCHK id=1
    u32 1
  chunk TCHK id=5
    u32 5
  chunk TCHK id=6
    u32 6
asset TAST "next"
  u32 77
  chunk TCHK id=1
    u32 8
)");
  // Only the chunk with id 5 reads too far. It is the middle one of three, so the test covers a
  // chunk already loaded and one still to come; neither remains on the box afterwards. The chunk
  // of "next" has id 1 and is read normally.
  TestChunk::s_OverReadId = 5;
  TestChunk::s_OverRead = 2;
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true));
  TestAsset* pBox = Get<TestAsset>("box");
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(CountChunks(*pBox), 0);
  // EndLoad is still called once for a record whose chunks failed, with the error flag set, so the
  // asset can finish its load in a known state.
  EXPECT_EQ(pBox->m_EndLoads, 1);
  EXPECT_TRUE(pBox->m_bEndLoadError);
  EXPECT_TRUE(Asserted("Chunk read too much data"));
  TestAsset* pNext = Get<TestAsset>("next");
  ASSERT_NE(pNext, nullptr);
  EXPECT_EQ(pNext->m_Load.m_Words, (std::vector<uint32_t>{77}));
  EXPECT_EQ(CountChunks(*pNext), 1);
  EXPECT_FALSE(pNext->m_bEndLoadError);
}

TEST_F(AssetPackage, AChunkErrorTextIsReportedAndEndsTheRecordsChunks) {
  // The counted chunk says 3 values but holds 1: its read fails at the
  // entry's end and it reports through the error text.
  WritePackage("p.ast", R"(
set QFAS
asset TAST "box"
  chunk TCH2 id=1
    u32 3 1
  chunk TCHK id=2
    u32 2
asset TAST "next"
  u32 7
)");
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true));
  TestAsset* pBox = Get<TestAsset>("box");
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(CountChunks(*pBox), 0);
  EXPECT_TRUE(pBox->m_bEndLoadError);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Counted chunk cut short"));
    EXPECT_TRUE(m_Asserts.Contains("Chunk read too much data"));
  }
  // The error text has to be cleared once it is reported. If it stayed set, a later check would
  // blame the next record for this chunk's failure.
  EXPECT_TRUE(tQFAssetErr::Ok());
  EXPECT_EQ(Get<TestAsset>("next")->m_Load.m_Words, (std::vector<uint32_t>{7}));
}

// StartLoad reads inside its record's declared data: reading past it is
// reported and the next record is read from its place.
TEST_F(AssetPackage, LoadersThatReadTooMuchLeaveTheNextRecordIntact) {
  TestLoadControl::s_StartLoadExtra = 3;
  WritePackage("q.ast", "set QFAS\nasset TAST \"first\"\n  u32 1\nasset TAST \"second\"\n  u32 2\n");
  // Reading past a record is reported but does not fail the load, so the result is still true.
  ASSERT_TRUE(tQFAssetPool::Load("q", nullptr, true));
  EXPECT_TRUE(Asserted("Asset file 'q' loaded too many bytes while loading asset 'first'"));
  EXPECT_EQ(Get<TestAsset>("second")->m_Load.m_Words, (std::vector<uint32_t>{2}));
}

// A reference record's two size words mean nothing: whatever they hold, the
// reference data is what LoadReferenceData reads (one word for the test
// type) and the next record starts right after it.
TEST_F(AssetPackage, ReferenceRecordsIgnoreTheirSizeWords) {
  // The sizes are too large, zero, plausible and extreme, and the empty row leaves them to the
  // package builder. Used as a length, 100 would swallow the records behind the reference, and
  // twice 0x7FFFFFFF comes to -2 in a signed 32-bit sum.
  const char* const Sizes[] = {"datasize=100 chunksize=8", "datasize=0 chunksize=0", "datasize=16 chunksize=16",
                               "datasize=0x7FFFFFFF chunksize=0x7FFFFFFF", ""};
  for (const char* pMagic : {"QFAS", "SAFQ"}) {
    for (const char* pSizes : Sizes) {
      SCOPED_TRACE(std::string(pMagic) + " " + pSizes);
      m_Asserts.Clear();
      WritePackage("p.ast", std::string("set ") + pMagic + R"( version=3
asset TREF "box"
  u32 1
ref TREF "inst" parent="box" flags=5 )" + pSizes + R"(
  u32 0x2A
asset TAST "first"
  u32 7
asset TAST "second"
  u32 8 9
  chunk TCHK id=1
    u32 0xaabbccdd
)");
      tQFAssetBlock Block;
      ASSERT_TRUE(tQFAssetPool::Load("p", &Block, true)) << m_Asserts.Describe();
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
      EXPECT_EQ(Block.GetNumAssetsInBlock(), 4);
      TestRefAsset* pInst = Get<TestRefAsset>("inst");
      ASSERT_NE(pInst, nullptr);
      EXPECT_EQ(pInst->ReferenceOf(), Get<TestRefAsset>("box"));
      EXPECT_EQ(pInst->GetRefFlags(), 5u);
      EXPECT_EQ(pInst->m_ReferenceData, 0x2Au);
      // The ref line gives no version of its own; the 3 is that of the set, handed on to the
      // reference data loader.
      EXPECT_EQ(pInst->m_ReferenceVersion, 3);
      TestAsset* pFirst = Get<TestAsset>("first");
      TestAsset* pSecond = Get<TestAsset>("second");
      ASSERT_TRUE(pFirst && pSecond);
      EXPECT_EQ(pFirst->m_Load.m_Words, (std::vector<uint32_t>{7}));
      // The two records after the reference show where reading went on: one byte too many or too
      // few would spoil their names or words. The chunk of "second" also shows that size words
      // still count for ordinary asset records.
      EXPECT_EQ(pSecond->m_Load.m_Words, (std::vector<uint32_t>{8, 9}));
      auto* pChunk = static_cast<TestChunk*>(pSecond->FindChunk(1, TestChunk::TypeID, false));
      ASSERT_NE(pChunk, nullptr);
      EXPECT_EQ(pChunk->m_Load.m_Words, (std::vector<uint32_t>{0xaabbccdd}));
      Block.Release();
    }
  }
}

// The reference data's window is the rest of the file: a record at the very
// end has none, and a loader that wants more meets the end of the file.
TEST_F(AssetPackage, AReferenceRecordAtTheEndOfTheFileHasNoReferenceData) {
  WritePackage("p.ast", R"(
set QFAS
asset TREF "box"
  u32 1
ref TREF "inst" parent="box" flags=1 datasize=64 chunksize=64
)");
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true)) << m_Asserts.Describe();
  TestRefAsset* pInst = Get<TestRefAsset>("inst");
  ASSERT_NE(pInst, nullptr);
  EXPECT_EQ(pInst->ReferenceOf(), Get<TestRefAsset>("box"));
  EXPECT_EQ(pInst->m_ReferenceData, 0u) << "nothing was there to read";
  EXPECT_EQ(pInst->m_ReferenceVersion, 1);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Two bytes left: the word is not read from them, and they cannot start
  // another set.
  m_Asserts.Clear();
  WritePackage("q.ast", "set QFAS\nasset TREF \"box2\"\n  u32 1\nref TREF \"inst2\" parent=\"box2\"\n  u16 7\n");
  // Both records are made, yet the result is false: after the last record the two leftover bytes
  // are taken for the start of another set, which they are too short to hold.
  EXPECT_FALSE(tQFAssetPool::Load("q", nullptr, true));
  EXPECT_TRUE(Asserted("File 'q' is not an asset file."));
  TestRefAsset* pInst2 = Get<TestRefAsset>("inst2");
  ASSERT_NE(pInst2, nullptr);
  EXPECT_EQ(pInst2->m_ReferenceData, 0u);
}

TEST_F(AssetPackage, AReferenceRecordRefersToItsParent) {
  WritePackage("p.ast", R"(
set QFAS version=1
asset TREF "box"
  chunk TCHK id=1
    u32 1
ref TREF "inst" parent="box" flags=0x21
  u32 0x12345678
)");
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("p", &Block, true)) << m_Asserts.Describe();
  TestRefAsset* pInst = Get<TestRefAsset>("inst");
  ASSERT_NE(pInst, nullptr);
  EXPECT_EQ(pInst->ReferenceOf(), Get<TestRefAsset>("box"));
  EXPECT_EQ(pInst->GetRefFlags(), 0x21u);
  EXPECT_EQ(pInst->m_ReferenceData, 0x12345678u);
  EXPECT_EQ(Block.GetNumAssetsInBlock(), 2);
  // A reference takes a place in the block like any other asset, in file order, so it comes right
  // after its parent at index 1.
  EXPECT_EQ(Block.GetAsset(1), pInst);
  Block.Release();
}

TEST_F(AssetPackage, ReferenceRecordsThatCannotBeMadeEndTheLoad) {
  struct Row {
    const char* m_pWhat;
    const char* m_pPackage;
    const char* m_pAssert;
  };
  // Each row stops at a different step: finding the parent, making the reference, reading its
  // data, and reading the parent's name. A null m_pAssert means that only the general message is
  // checked. The labels are also compared below to set up two of the rows, so renaming one changes
  // what its row tests.
  const Row Rows[] = {
      {"missing parent", "set QFAS\nref TREF \"inst\" parent=\"none\"\n  u32 1\n",
       "Failed to find asset we are trying to reference. Parent assets must be loaded before any references"},
      {"type cannot refer", "set QFAS\nasset TAST \"box\"\nref TAST \"inst\" parent=\"box\"\n  u32 1\n", nullptr},
      {"reference data refused", "set QFAS\nasset TREF \"box\"\nref TREF \"inst\" parent=\"box\"\n  u32 1\n", nullptr},
      {"no parent name", "set QFAS\nref TREF \"inst\" parent=\"none\" datasize=0\n  bytes 6e6f6e65\n", nullptr},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    m_Asserts.Clear();
    TestLoadControl::s_ReferenceData = std::string(r.m_pWhat) != "reference data refused";
    std::vector<uint8_t> Bytes = TestPackage(r.m_pPackage);
    // The record ends with 4 bytes of reference data, so taking off 16 removes those and reaches
    // 12 bytes back into the parent's name.
    if (std::string(r.m_pWhat) == "no parent name") Bytes.resize(Bytes.size() - 16);  // cut inside the name
    WriteBytes("p.ast", Bytes);
    tQFAssetBlock Block;
    EXPECT_FALSE(tQFAssetPool::Load("p", &Block, true));
    if (kAssertsOn) {
      EXPECT_TRUE(m_Asserts.Contains("File 'p' is not an asset file."));
      if (r.m_pAssert) {
        EXPECT_TRUE(m_Asserts.Contains(r.m_pAssert));
      }
    }
    // This lookup makes no placeholder, so it gives null for rows that fail before a TREF named
    // "inst" exists. When it finds one, it adds the single reference counted below.
    TestRefAsset* pInst = tQFAssetPool::Find<TestRefAsset>("inst");
    if (pInst) {
      // Made and refused: nobody but the pool holds it.
      EXPECT_EQ(pInst->GetReferenceCount(), 1);
      pInst->DecRef();
    }
    Block.Release();
  }
}

// Assets read before a fault stay loaded and in the block.
TEST_F(AssetPackage, ATruncatedPackageKeepsWhatPrecedesTheCut) {
  const std::vector<uint8_t> Whole = TestPackage(R"(
set QFAS
asset TAST "one"
  u32 1
asset TAST "two"
  u32 2
  chunk TCHK id=1
    u32 3 4 5 6
asset TAST "three"
  u32 3
)");
  const std::vector<uint8_t> Two = TestPackage("set QFAS\nasset TAST \"one\"\n  u32 1\nasset TAST \"two\"\n  u32 2\n");
  const size_t OneEnds = TestPackage("set QFAS\nasset TAST \"one\"\n  u32 1\n").size();
  // The package in Two lacks the chunk, so its size is corrected by the chunk's four words and its
  // 16-byte entry header, 32 bytes in all. From this offset on, "two" is complete.
  const size_t TwoEnds = Two.size() + 4 * 4 + 16;  // the chunk entry of "two"
  // Starts just past the 16-byte set header, which also keeps Cut - 16 from wrapping below zero.
  // The set announces three records, so each shorter length must fail, wherever the cut falls.
  for (size_t Cut = 17; Cut < Whole.size(); Cut += 3) {
    SCOPED_TRACE(Cut);
    m_Asserts.Clear();
    std::vector<uint8_t> Bytes(Whole.begin(), Whole.begin() + static_cast<ptrdiff_t>(Cut));
    tQFAssetBlock Block;
    EXPECT_FALSE(tQFAssetPool::Load(MemoryPath(Bytes).c_str(), &Block, true));
    // A set whose count the rest of the file cannot hold (20 bytes a record at
    // least) fails before its first record.
    const int32_t Loaded = (Cut - 16) / 20 < 3 ? 0 : Cut >= TwoEnds ? 2 : Cut >= OneEnds ? 1 : 0;
    // At a cut of 74, 58 bytes follow the header, room for 2 records of 20, so a set of three is
    // refused and nothing loads. At 77 there are 61 bytes, room for 3, and the complete records
    // before the cut are loaded.
    EXPECT_EQ(Block.GetNumAssetsInBlock(), Loaded);
    if (Loaded >= 1) {
      EXPECT_EQ(static_cast<TestAsset*>(Block.GetAsset(0))->m_Load.m_Words[0], 1u);
    }
    EXPECT_TRUE(Asserted("is not an asset file.", true)) << m_Asserts.Describe();
    Block.Release();
  }
}

TEST_F(AssetPackage, MalformedFilesFailCleanly) {
  struct Row {
    const char* m_pWhat;
    std::vector<uint8_t> m_Bytes;
  };
  std::vector<uint8_t> Sixteen = TestPackage("set QFAS count=0\n");
  // At 20 bytes a record or more, this count would need 2,000,000,000 bytes, so it has to be
  // refused by comparing it with the file's size before any record is read.
  std::vector<uint8_t> HugeCount = TestPackage("set QFAS count=100000000\nasset TAST \"a\"\n");
  const Row Rows[] = {
      {"16 bytes", Sixteen},
      {"bad magic", TestPackage("set QFAS\nasset TAST \"a\"\n")},
      {"no SETF", TestPackage("set QFAS setf=SETG\nasset TAST \"a\"\n")},
      {"count beyond the file", HugeCount},
      {"sizes beyond the file", TestPackage("set QFAS\nasset TAST \"a\" datasize=0x7ffffff0\n  u32 1\n")},
      {"a second set cut short", TestPackage("set QFAS\nasset TAST \"a\"\nraw\n  text \"QFAS\"\n  u32 1\n")},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    m_Asserts.Clear();
    std::vector<uint8_t> Bytes = r.m_Bytes;
    // The row's package is well formed when built; spoiling its first byte here leaves a magic
    // that matches neither byte order.
    if (std::string(r.m_pWhat) == "bad magic") Bytes[0] = 'X';
    tQFAssetBlock Block;
    EXPECT_FALSE(tQFAssetPool::Load(MemoryPath(Bytes).c_str(), &Block, true));
    EXPECT_TRUE(Asserted("is not an asset file.", true));
    // Each set that loads adds one index to the block. In the last row the first set may add its
    // own, but the 8 bytes behind it are less than a set header and must add none.
    EXPECT_LE(Block.GetNumIndicesInBlock(), 1);
    Block.Release();
  }
}

TEST_F(AssetPackage, ChunksThatDoNotFillTheirRecordAreReported) {
  // The tail's 4 bytes count towards the record's chunk data but belong to no chunk entry. The
  // mismatch is reported, the chunk already read is kept, and the next record is found from the
  // declared sizes.
  WritePackage("p.ast", R"(
set QFAS
asset TAST "box"
  chunk TCHK id=1
    u32 1
  tail
    u32 0xffff
asset TAST "next"
  u32 4
)");
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true));
  EXPECT_TRUE(Asserted("Chunks in file 'p' do not occupy the correct amount of data."));
  EXPECT_EQ(CountChunks(*Get<TestAsset>("box")), 1);
  EXPECT_EQ(Get<TestAsset>("next")->m_Load.m_Words, (std::vector<uint32_t>{4}));
}

TEST_F(AssetPackage, RecordsThatCannotLoadAreSkippedBySize) {
  WritePackage("p.ast", R"(
set QFAS
asset NONE "unknown"
  u32 1 2 3
  chunk TCHK id=1
    u32 1
asset TAST "refused"
  u32 5
  chunk TCHK id=1
    u32 1
asset TREF "after"
  u32 6
)");
  TestAsset* pRefused = tQFAssetPool::FindOrCreate<TestAsset>("refused");
  // From here on the TAST loader refuses, while the placeholder above already exists. The two
  // failures therefore differ: "unknown" cannot be created at all, since its type is not
  // registered, and "refused" exists but does not load. Both records have a chunk that must be
  // skipped along with their data.
  TestLoadControl::s_RefuseType = TestAsset::TypeID;
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("p", &Block, true));
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Failed to create asset named: unknown, type: 4e4f4e45"));
    EXPECT_TRUE(m_Asserts.Contains("Failed to load asset file 'p' while loading asset 'unknown'"));
    EXPECT_TRUE(m_Asserts.Contains("Failed to load asset file 'p' while loading asset 'refused'"));
  }
  EXPECT_FALSE(pRefused->IsValid());
  EXPECT_EQ(CountChunks(*pRefused), 0);
  EXPECT_EQ(pRefused->GetReferenceCount(), 1);  // only the early lookup's
  TestRefAsset* pAfter = Get<TestRefAsset>("after");
  ASSERT_NE(pAfter, nullptr);
  EXPECT_EQ(pAfter->m_Load.m_Words, (std::vector<uint32_t>{6}));
  // Records that failed take no place in the block, so it holds just "after".
  EXPECT_EQ(Block.GetNumAssetsInBlock(), 1);
  Block.Release();
  pRefused->Release();
}

TEST_F(AssetPackage, AssetsThatFinaliseLaterWaitForTheFrame) {
  WritePackage("p.ast", "set QFAS\nasset TAST \"tex\"\n  u32 1\n");
  // Makes EndLoad leave the asset unfinished. Load still returns true, so success alone does not
  // mean that the assets are valid; callers have to ask the block, and here the answer changes
  // once a frame has been presented.
  TestLoadControl::s_EndLoad = false;
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("p", &Block, true));
  EXPECT_FALSE(Block.AreAssetsAllValid());
  PresentFrames(1);
  EXPECT_TRUE(Block.AreAssetsAllValid());
  Block.Release();
}

TEST_F(AssetPackage, AppendRecordsKeepTheChunksAndSkipTheReset) {
  WritePackage("p.ast", R"(
set QFAS
asset TAST "box"
  u32 1
  chunk TCHK id=1
    u32 10
append TAST "box"
  u32 2
  chunk TCHK id=2
    u32 20
)");
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true)) << m_Asserts.Describe();
  TestAsset* pBox = Get<TestAsset>("box");
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(CountChunks(*pBox), 2);
  // The append record's own data replaces the words, 2 in place of 1, while its chunk joins the
  // one already there. StartLoad ran twice on the same object, so m_Loads is 2.
  EXPECT_EQ(pBox->m_Load.m_Words, (std::vector<uint32_t>{2}));
  EXPECT_EQ(pBox->m_Load.m_Loads, 2);
}

TEST_F(AssetPackage, SetsFollowOneAnother) {
  WritePackage("p.ast", "set QFAS\nasset TAST \"a\"\n  u32 1\nset SAFQ\nasset TAST \"b\"\n  u32 2\n");
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("p", &Block, true));
  // Each set adds an index of its own, and the byte order is decided anew at each set header, so
  // one file can mix both orders.
  EXPECT_EQ(Block.GetNumIndicesInBlock(), 2);
  EXPECT_FALSE(Get<TestAsset>("a")->m_Load.m_bSwap);
  EXPECT_TRUE(Get<TestAsset>("b")->m_Load.m_bSwap);
  EXPECT_EQ(Get<TestAsset>("b")->m_Load.m_Words, (std::vector<uint32_t>{2}));
  Block.Release();
}

TEST_F(AssetPackage, NamesCarryGroupPaths) {
  WritePackage("p.ast", "set QFAS\nasset TAST \"models/wood/box\"\n  u32 1\n");
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true));
  // The load made the groups along the path in the record's name. The asset itself is stored under
  // the last part, "box", so that is the name to ask its group for.
  tQFAssetGroup* pWood = tQFAssetPool::GetGroup("models/wood");
  ASSERT_NE(pWood, nullptr);
  tQFAsset* pBox = pWood->FindAsset("box", TestAsset::TypeID);
  ASSERT_NE(pBox, nullptr);
  // FindAsset added a reference, which is given back here.
  pBox->DecRef();
}

}  // namespace
