// The archive file system over the disc folder: both byte orders and both
// offset widths, look-ups, the shared handle on the archive file, packed
// entries, damaged archives and entries, searches and the retry policy.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/DVD.h"
#include "QFFile/FileSystem.h"
#include "QFFile/MemoryFileSystem.h"
#include "QFFile/QFFile.h"
#include "QFFile/WadFileSystem.h"
#include "Support/FileLayerFixture.h"
#include "WadWriter.h"
#include "XQMem/XQMem.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes depend on nothing but the arguments, so a test rebuilds the expected contents by
// repeating the call instead of keeping a copy. Repetitive data cycles through a text of 14
// characters starting at Seed % 14, so seed 1 begins with 'r' and packs well. Otherwise each byte
// is the low byte of an mt19937 value, whose sequence the C++ standard fixes, and such data hardly
// packs at all.
Bytes Pattern(size_t Size, uint32_t Seed, bool bRepetitive) {
  Bytes b(Size);
  std::mt19937 Rng(Seed);
  for (size_t i = 0; i < Size; ++i)
    b[i] = bRepetitive ? static_cast<uint8_t>("archive entry "[(i + Seed) % 14]) : static_cast<uint8_t>(Rng());
  return b;
}

// A small tree: files at the root and two levels down, packed and stored
// entries, an empty one.
wad::Folder SampleTree() {
  // Tests repeat these names, sizes and Pattern arguments as literals, for example 70000 bytes
  // from seed 3 for Gfx/logo.tex, so a change here has to be made in them too. The mix of
  // repetitive and random contents is what makes automatic compression yield both packed and
  // stored entries.
  wad::Folder Root;
  Root.Add("Readme.txt", "read me");
  Root.Add("Text/FrontEnd/EnGB.dat", Pattern(5000, 1, true));
  Root.Add("Text/FrontEnd/FrFR.dat", Pattern(3000, 2, false));
  Root.Add("Text/Empty.bin", Bytes());
  Root.Add("Gfx/logo.tex", Pattern(70000, 3, true));
  Root.Add("Gfx/noise.raw", Pattern(20000, 4, false));
  return Root;
}

// A failed build is reported as a non-fatal failure and the caller still receives whatever Out
// holds, so a broken archive shows up again in the test that uses it. Pass pLayout to learn where
// each entry's record and data landed; tests use those offsets to damage an archive or to check
// handle positions.
Bytes Build(const wad::Folder& Root, wad::ByteOrder Order = wad::ByteOrder::Big, int32_t Version = 0x101,
            wad::Compression Compress = wad::Compression::Auto, wad::Layout* pLayout = nullptr) {
  wad::Options Options;
  Options.m_Order = Order;
  Options.m_Version = Version;
  Options.m_Compress = Compress;
  Options.m_Threads = 1;
  Bytes Out;
  std::string Error;
  EXPECT_TRUE(wad::BuildArchive(Root, Options, Out, pLayout, Error)) << Error;
  return Out;
}

// Compares paths exactly, without folding case. The result refers into the caller's Layout, which
// must outlive it. An unknown path fails the test but still returns a zeroed static entry, so the
// caller can go on without a null check.
const wad::EntryLayout& Entry(const wad::Layout& Layout, const std::string& Path) {
  for (const wad::EntryLayout& e : Layout.m_Entries)
    if (e.m_Path == Path) return e;
  static wad::EntryLayout None{};
  ADD_FAILURE() << "no entry " << Path;
  return None;
}

// Suits archives built big-endian, since the value is stored in that order whatever the header
// says. At is not checked against the size of the buffer.
void PutBE32(Bytes& b, int64_t At, uint32_t Value) { ByteOrder_StoreBE32(b.data() + At, Value); }

// Reads by name through the whole chain, so whichever file system finds the name first supplies
// the bytes. A failed read and an empty file both return an empty string; pSize tells them apart,
// with -1 for the failure and 0 for the empty file.
std::string ReadAll(const char* pName, int32_t* pSize = nullptr) {
  void* p = nullptr;
  const int32_t Size = QFFile_ReadAll(pName, XQMEM_NORMAL, &p, 0);
  if (pSize) *pSize = p ? Size : -1;
  std::string s(static_cast<const char*>(p), p ? static_cast<size_t>(Size) : 0);
  if (p) tXQMem::Release(p);
  return s;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Keeps track of the archives a test mounts, so they leave the chain even when an assertion ends
// the test early.
class WadFileSystem : public FileLayerTest {
 protected:
  // The archives go before the base class tears down the disc they read from. The list is in
  // newest-first order, so an archive opened from inside another is destroyed before the one that
  // holds it.
  void TearDown() override {
    for (tWadFileSystem* p : m_Mounted) QFDelete(p);
    m_Mounted.clear();
    FileLayerTest::TearDown();
  }

  // Replaces a file of the same name. The refresh belongs to every change of the disc folder,
  // because the disc layer would otherwise still work from the earlier state.
  void Put(const std::string& Name, const Bytes& Data) {
    m_Disc.WriteBytes(Name, Data.data(), Data.size());
    RefreshDisc();
  }

  // A failed mount returns null and is not recorded. A test that destroys an archive itself must
  // also take it out of m_Mounted, or TearDown would delete it a second time.
  tWadFileSystem* Mount(const char* pName) {
    tWadFileSystem* p = tWadFileSystem::Mount(pName);
    if (p) m_Mounted.insert(m_Mounted.begin(), p);  // newest destroyed first
    return p;
  }

  // Archives still to be destroyed by TearDown, the newest at the front.
  std::vector<tWadFileSystem*> m_Mounted;
};

TEST_F(WadFileSystem, BothOrdersAndVersionsReadIdentically) {
  const wad::Folder Tree = SampleTree();
  // The first byte shows that the builder really used the order asked for: 0x5A opens a
  // little-endian archive and 0x44 a big-endian one, the same four-byte word stored the other way
  // round.
  struct tCase {
    wad::ByteOrder m_Order;
    int32_t m_Version;
    uint8_t m_FirstByte;
  } Cases[] = {{wad::ByteOrder::Little, 0x100, 0x5A},
               {wad::ByteOrder::Little, 0x101, 0x5A},
               {wad::ByteOrder::Big, 0x100, 0x44},
               {wad::ByteOrder::Big, 0x101, 0x44}};
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_Version);
    wad::Layout Layout;
    const Bytes Archive = Build(Tree, c.m_Order, c.m_Version, wad::Compression::Auto, &Layout);
    ASSERT_EQ(Archive[0], c.m_FirstByte);
    Put("orbian.wad", Archive);
    tWadFileSystem* pWad = Mount("orbian.wad");
    ASSERT_NE(pWad, nullptr) << m_Asserts.Describe();
    EXPECT_TRUE(pWad->Mounted());
    EXPECT_EQ(pWad->GetVersion(), c.m_Version);
    EXPECT_STREQ(pWad->GetWadFilename(), "orbian.wad");
    EXPECT_EQ(tFileSystem::GetRootFileSystem(), pWad);
    // Guards the test itself: if automatic compression packed everything or nothing, one of the
    // two read paths below would go untested without a sign.
    bool bSomePacked = false, bSomeStored = false;
    for (const wad::EntryLayout& e : Layout.m_Entries) {
      SCOPED_TRACE(e.m_Path);
      // The parsed table is compared with the writer's layout first, so a wrong offset or size is
      // reported by field before it appears as wrong contents.
      tWadFileSystem::tWadFile* pFile = pWad->GetFile(e.m_Path.c_str());
      ASSERT_NE(pFile, nullptr);
      EXPECT_EQ(pFile->GetOffset(), e.m_DataOffset);
      EXPECT_EQ(pFile->GetUncompressedSize(), e.m_Size);
      EXPECT_EQ(pFile->GetCompressedSize(), e.m_StoredSize);
      EXPECT_EQ(pFile->IsCompressed(), e.m_bCompressed);
      (e.m_bCompressed ? bSomePacked : bSomeStored) = true;
    }
    EXPECT_TRUE(bSomePacked && bSomeStored);
    EXPECT_EQ(ReadAll("Readme.txt"), "read me");
    EXPECT_EQ(ReadAll("Text/FrontEnd/EnGB.dat"), Str(Pattern(5000, 1, true)));
    EXPECT_EQ(ReadAll("Text/FrontEnd/FrFR.dat"), Str(Pattern(3000, 2, false)));
    // The size is what proves that the empty entry was found, since ReadAll returns the same empty
    // string for a failure but sets -1.
    int32_t Size = 0;
    EXPECT_EQ(ReadAll("Text/Empty.bin", &Size), "");
    EXPECT_EQ(Size, 0);
    EXPECT_EQ(ReadAll("Gfx/logo.tex"), Str(Pattern(70000, 3, true)));
    EXPECT_EQ(ReadAll("Gfx/noise.raw"), Str(Pattern(20000, 4, false)));
    // Unmounts before the next pass overwrites orbian.wad, and clears the list so that TearDown
    // does not delete the archive again.
    QFDelete(pWad);
    m_Mounted.clear();
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(WadFileSystem, LookupsFoldOnlyAToZ) {
  wad::Folder Tree = SampleTree();
  // The bytes 0xC9 and 0xE9 are the capital and small form of one letter in Latin-1. Each hex
  // escape ends where intended because 't' and '.' are not hex digits.
  Tree.Add("Odd/\xC9t\xE9.txt", "accents");
  Put("orbian.wad", Build(Tree));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  struct tCase {
    const char* m_pPath;
    bool m_bFound;
  } Cases[] = {
      {"text\\frontend\\engb.DAT", true},   // other letter case
      {"\\/TEXT/FrontEnd/EnGB.dat", true},  // leading separators skipped
      {"Odd/\xC9t\xE9.txt", true},
      {"Odd/\xE9t\xE9.txt", false},             // only A-Z fold
      {"Readme.txt/EnGB.dat", false},           // a folder part that names a file
      {"Text//FrontEnd/EnGB.dat", false},       // an empty component
      {"Text/FrontEnd/", false},                // no file name
      {"Text/FrontEnd", false},                 // a folder is not a file
      {"Text/FrontEnd/EnGB.da", false},         // prefixes do not match
      {"Text/FrontEnd/EnGB.dat.x", false},
      {"", false},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pPath);
    EXPECT_EQ(pWad->GetFile(c.m_pPath) != nullptr, c.m_bFound);
  }
  EXPECT_NE(pWad->GetFolder("TEXT/frontend"), nullptr);
  // An empty path names the root as a folder, although the same path finds no file. A trailing
  // separator, as in "Text/" below, leaves an empty last component and fails.
  EXPECT_EQ(pWad->GetFolder(""), pWad->GetRoot());
  EXPECT_EQ(pWad->GetFolder("Readme.txt"), nullptr);
  EXPECT_EQ(pWad->GetFolder("Text/"), nullptr);
  // Through the chain the name finds the archive's entry, not a disc file.
  m_Disc.Write("readme.txt", "from the disc");
  RefreshDisc();
  // The disc has a file of the same name, but the archive was mounted later and stands before the
  // disc in the chain.
  EXPECT_EQ(ReadAll("README.TXT"), "read me");
}

// Entries are opened from the chain; the archive-file handle behind each is
// the shared one or a private one.
TEST_F(WadFileSystem, SharedHandleMovesForwardAndIsReplacedForEarlierEntries) {
  wad::Layout Layout;
  // Entries are stored unpacked, so an open entry keeps its archive-file handle until it is
  // closed. With packed entries the handle would already be back before the second open.
  Put("orbian.wad", Build(SampleTree(), wad::ByteOrder::Big, 0x101, wad::Compression::None, &Layout));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  EXPECT_EQ(pWad->GetGlobalWADHandle(), nullptr);
  // Mounting opens the archive file as well; clearing the log leaves just the opens caused by the
  // entries to be counted.
  HostDVDClearLog();

  // Table order: Readme.txt, Gfx/logo.tex, Gfx/noise.raw, Text/Empty.bin, Text/FrontEnd/...
  auto* pFirst = static_cast<tWadFileSystem::tWadFileHandle*>(tFileSystem::OpenRead("Gfx/logo.tex", 0));
  // The first entry still holds the shared handle, so this one gets a private handle. It could not
  // share in any case without moving the position under the other reader.
  auto* pSecond = static_cast<tWadFileSystem::tWadFileHandle*>(tFileSystem::OpenRead("Readme.txt", 0));
  ASSERT_TRUE(pFirst && pSecond);
  EXPECT_EQ(pFirst->GetParentFileSystem(), pWad);
  EXPECT_EQ(pFirst->GetParentHandle(), pWad->GetGlobalWADHandle());
  EXPECT_NE(pSecond->GetParentHandle(), pWad->GetGlobalWADHandle());
  // Both kinds of handle name the archive as their policy file system, so the retry settings of
  // the archive apply whichever one an entry uses.
  EXPECT_EQ(pFirst->GetParentHandle()->GetPolicyFileSystem(), pWad);
  EXPECT_EQ(pSecond->GetParentHandle()->GetPolicyFileSystem(), pWad);
  EXPECT_TRUE(pWad->IsGlobalWADHandleInUse());
  // One open for the shared handle and one for the private one.
  EXPECT_EQ(CountOps(HostDVDOp::Open), 2);
  char Buffer[8] = {};
  EXPECT_EQ(pSecond->Read(Buffer, 7), 7);
  EXPECT_STREQ(Buffer, "read me");
  pSecond->Close();
  pFirst->Close();
  EXPECT_FALSE(pWad->IsGlobalWADHandleInUse());
  // Closing the entry ends the loan but leaves the shared handle open for the next entry.
  tFileSystem::tFileHandle* pShared = pWad->GetGlobalWADHandle();
  ASSERT_NE(pShared, nullptr);

  // Further on: the shared handle moves forward, no open.
  HostDVDClearLog();
  EXPECT_EQ(ReadAll("Text/FrontEnd/FrFR.dat"), Str(Pattern(3000, 2, false)));
  EXPECT_EQ(CountOps(HostDVDOp::Open), 0);
  EXPECT_EQ(pWad->GetGlobalWADHandle(), pShared);
  // The handle stays where the last read stopped, at the entry's data offset plus its 3000 bytes.
  // That position decides whether a later entry can be reached by moving forward.
  EXPECT_EQ(pShared->Position(), Entry(Layout, "Text/FrontEnd/FrFR.dat").m_DataOffset + 3000);

  // Earlier: the shared handle cannot move back, so a new one replaces it.
  EXPECT_EQ(ReadAll("Gfx/noise.raw"), Str(Pattern(20000, 4, false)));
  // The log was last cleared before the FrFR.dat read, which opened nothing, so this single open
  // and close are the replacement of the shared handle.
  EXPECT_EQ(CountOps(HostDVDOp::Open), 1);
  EXPECT_EQ(CountOps(HostDVDOp::Close), 1);
  ASSERT_NE(pWad->GetGlobalWADHandle(), nullptr);
  EXPECT_EQ(pWad->GetGlobalWADHandle()->Position(), Entry(Layout, "Gfx/noise.raw").m_DataOffset + 20000);
  EXPECT_FALSE(pWad->IsGlobalWADHandleInUse());
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Printed().find("WAD Open 'Gfx\\logo.tex'") != std::string::npos) << m_Asserts.Printed();
    EXPECT_TRUE(m_Asserts.Printed().find("WAD Seek ") != std::string::npos);
  }
}

TEST_F(WadFileSystem, ReadsAndMovesStopAtTheEntrysEnd) {
  // With nothing packed, reads go straight to the archive file, where the bytes of another entry
  // follow directly. The entry's own handle has to enforce the limit.
  Put("orbian.wad", Build(SampleTree(), wad::ByteOrder::Little, 0x100, wad::Compression::None));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  tFileSystem::tFileHandle* pFile = tFileSystem::OpenRead("Readme.txt", 0);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->Length(), 7);
  char Buffer[64] = {};
  // A move past the end is refused whole, not shortened. The position stays at 0, which the next
  // lines confirm: moving 2 and then reading 5 bytes uses up exactly the 7 bytes.
  EXPECT_FALSE(pFile->SeekForward(8));
  EXPECT_TRUE(pFile->SeekForward(2));
  EXPECT_EQ(pFile->Read(Buffer, sizeof(Buffer)), 5);  // not the next entry's bytes
  EXPECT_STREQ(Buffer, "ad me");
  EXPECT_EQ(pFile->Read(Buffer, 1), 0);
  EXPECT_EQ(pFile->Position(), 7);
  // At the end a move by zero still succeeds, while a negative one is refused because handles go
  // forward only.
  EXPECT_TRUE(pFile->SeekForward(0));
  EXPECT_FALSE(pFile->SeekForward(-1));
  pFile->Close();
}

TEST_F(WadFileSystem, PackedEntryOpensAsAMemoryFile) {
  wad::Layout Layout;
  Put("orbian.wad", Build(SampleTree(), wad::ByteOrder::Big, 0x101, wad::Compression::All, &Layout));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  ASSERT_TRUE(Entry(Layout, "Gfx/logo.tex").m_bCompressed);
  // The stored size must be smaller than the unpacked one, or the length checks below could not
  // tell which of the two the handle reports.
  ASSERT_LT(Entry(Layout, "Gfx/logo.tex").m_StoredSize, 70000);
  auto* pFile = static_cast<tWadFileSystem::tWadFileHandle*>(tFileSystem::OpenRead("gfx\\LOGO.tex", 0));
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->Length(), 70000);
  ASSERT_NE(pFile->GetParentHandle(), nullptr);
  // The parent is no longer the archive file but a memory file that holds the unpacked bytes, so
  // its length is the unpacked 70000.
  EXPECT_EQ(pFile->GetParentHandle()->GetParentFileSystem()->GetType(), tMemoryFileSystem::GetTypeID());
  EXPECT_EQ(pFile->GetParentHandle()->Length(), 70000);
  // The archive-file handle went back as soon as the entry was unpacked.
  EXPECT_FALSE(pWad->IsGlobalWADHandleInUse());
  pFile->Close();
  int32_t Size = 0;
  EXPECT_EQ(ReadAll("Gfx/logo.tex", &Size), Str(Pattern(70000, 3, true)));
  EXPECT_EQ(Size, 70000);
  EXPECT_EQ(ReadAll("Text/Empty.bin", &Size), "");
  EXPECT_EQ(Size, 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// A damaged archive leaves the chain as it was.
TEST_F(WadFileSystem, DamagedArchivesAreNotMounted) {
  wad::Folder Tree;
  Tree.Add("a/b.txt", "bee");
  Tree.Add("c.txt", "see");
  wad::Layout Layout;
  const Bytes Good = Build(Tree, wad::ByteOrder::Big, 0x101, wad::Compression::None, &Layout);
  // The record of c.txt starts at byte 22: 12 bytes of header, two 4-byte counts and the folder
  // name "a" with its terminator. In this version it holds the size at +0, the stored size at +4,
  // the 64-bit offset at +8 and a 4-byte packed flag, then the name. Big-endian order puts the
  // high half of the offset at +8 and the low half at +12.
  const int64_t FileRecord = Entry(Layout, "c.txt").m_RecordOffset;
  // Works on a copy, so each case carries one kind of damage and Good stays intact for the last
  // check.
  auto Patched = [&](int64_t At, uint32_t Value) {
    Bytes b = Good;
    PutBE32(b, At, Value);
    return b;
  };
  auto Truncated = [&](size_t Size) { return Bytes(Good.begin(), Good.begin() + static_cast<long>(Size)); };
  // Nesting deeper than the reader accepts: 65 folders of one each.
  Bytes Deep = {0x44, 0x41, 0x57, 0x5A, 0x61, 0xEA, 0x1A, 0x00, 0, 0, 1, 1};
  // Each ten bytes are one folder level: a folder count of 1, a file count of 0 and the name "d".
  // The eight zeros added afterwards are the two counts of the innermost, empty folder, so nesting
  // depth is the one thing wrong with this table.
  for (int i = 0; i < 66; ++i) Deep.insert(Deep.end(), {0, 0, 0, 1, 0, 0, 0, 0, 'd', 0});
  for (int i = 0; i < 8; ++i) Deep.push_back(0);
  // The cases follow the order of reading: header, version, root counts, then records. For "data
  // past the end", c.txt starts at byte 82 of an 88-byte archive and claims 100 bytes. "mixed
  // orders" puts the little-endian second word behind the big-endian first one.
  struct tCase {
    const char* m_pWhat;
    Bytes m_Data;
    const char* m_pAssert;
  } Cases[] = {
      {"not an archive", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "corrupt header"},
      {"empty", Bytes(), "corrupt header"},
      {"half a header", Truncated(6), "corrupt header"},
      {"mixed orders", Patched(4, 0x001AEA61), "corrupt header"},
      {"no version", Truncated(8), "corrupt TOC"},
      {"no root record", Truncated(12), "corrupt TOC"},
      {"cut in a name", Truncated(22), "corrupt TOC"},
      {"cut in a file entry", Truncated(static_cast<size_t>(FileRecord) + 10), "corrupt TOC"},
      {"cut in the subfolder's record", Truncated(static_cast<size_t>(Layout.m_TableEnd) - 3), "corrupt TOC"},
      {"negative folder count", Patched(12, 0xFFFFFFFF), "corrupt TOC"},
      {"huge file count", Patched(16, 0x10000000), "corrupt TOC"},
      {"negative size", Patched(FileRecord, 0xFFFFFFFE), "corrupt TOC"},
      {"data past the end", Patched(FileRecord, 100), "corrupt TOC"},
      {"offset past the end", Patched(FileRecord + 12, 0x7FFFFFFF), "corrupt TOC"},
      {"negative offset", Patched(FileRecord + 8, 0x80000000), "corrupt TOC"},
      {"too deep", Deep, "corrupt TOC"},
  };
  const std::vector<uint32_t> Before = FileChainTypes();
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    // Without this, a message left by an earlier case could satisfy the check of this one.
    m_Asserts.Clear();
    Put("orbian.wad", c.m_Data);
    EXPECT_EQ(Mount("orbian.wad"), nullptr);
    EXPECT_EQ(FileChainTypes(), Before);
    // Compared with kAssertsOn rather than expected true, so that a build without asserts must
    // stay silent.
    EXPECT_EQ(m_Asserts.Contains(std::string("6;WAD File orbian.wad has a ") + c.m_pAssert), kAssertsOn)
        << m_Asserts.Describe();
  }
  // The good one, for contrast, and a name that is not on the disc.
  Put("orbian.wad", Good);
  EXPECT_NE(Mount("orbian.wad"), nullptr);
  m_Asserts.Clear();
  EXPECT_EQ(tWadFileSystem::Mount("missing.wad"), nullptr);
  if (kAssertsOn) {
    EXPECT_NE(m_Asserts.Printed().find("Could not mount 'missing.wad'"), std::string::npos);
  }
}

TEST_F(WadFileSystem, NamesOver1023CharactersAreCut) {
  // Written by hand: the writer refuses such names.
  const std::string Long(1030, 'n');
  // A little-endian header with version 0x101, followed by the root's counts: no folders and one
  // file.
  Bytes b = {0x5A, 0x57, 0x41, 0x44, 0x00, 0x1A, 0xEA, 0x61, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  // The data follows the 20 bytes so far, a 20-byte record, the 1030-character name and its
  // terminator: 20 + 20 + 1030 + 1 = 1071. That is 0x042F, so two bytes of the offset field are
  // enough to hold it.
  const size_t DataAt = b.size() + 20 + Long.size() + 1;
  b.insert(b.end(), {2, 0, 0, 0, 2, 0, 0, 0, static_cast<uint8_t>(DataAt), static_cast<uint8_t>(DataAt >> 8), 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0});
  b.insert(b.end(), Long.begin(), Long.end());
  b.push_back(0);
  b.insert(b.end(), {'o', 'k'});
  Put("orbian.wad", b);
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  EXPECT_EQ(m_Asserts.Contains("2^;Provided buffer was insufficient for string"), kAssertsOn);
  // The entry is known by the first 1023 characters of its name and stays fully usable.
  tWadFileSystem::tWadFile* pFile = pWad->GetFile(Long.substr(0, 1023).c_str());
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->GetUncompressedSize(), 2);
}

TEST_F(WadFileSystem, AnEntryThatFailsIsServedByTheDisc) {
  wad::Folder Tree = SampleTree();
  Tree.Add("broken.bin", Pattern(4000, 9, true));
  Tree.Add("huge.bin", Pattern(4000, 10, true));
  wad::Layout Layout;
  Bytes Archive = Build(Tree, wad::ByteOrder::Big, 0x101, wad::Compression::All, &Layout);
  // broken.bin: a match reaching before the first byte.
  const wad::EntryLayout& Broken = Entry(Layout, "broken.bin");
  ASSERT_TRUE(Broken.m_bCompressed);
  const uint8_t Damage[] = {0x03, 0x00, 0x00, 0x00, 0x09, 0x00};
  // Overwrites the start of the packed data and leaves the table alone, so the archive still
  // mounts and the fault appears when the entry is unpacked.
  std::memcpy(&Archive[static_cast<size_t>(Broken.m_DataOffset)], Damage, sizeof(Damage));
  // huge.bin: claims to unpack to nearly 2 GiB.
  PutBE32(Archive, Entry(Layout, "huge.bin").m_RecordOffset, 0x7FFFFFF0);
  Put("orbian.wad", Archive);
  m_Disc.Write("broken.bin", "disc copy");
  m_Disc.Write("HUGE.bin", "disc huge");
  RefreshDisc();
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);

  // The failed open in the archive does not end the search: the chain goes on to the disc file of
  // the same name.
  EXPECT_EQ(ReadAll("broken.bin"), "disc copy");
  EXPECT_EQ(m_Asserts.Contains("6;Decompression size unexpected\nExpected 4000, Got 0"), kAssertsOn)
      << m_Asserts.Describe();
  // The archive is the disc's: its damaged entry is a disc that cannot be
  // read, whatever serves the name.
  EXPECT_EQ(HostDVDUnreadableReports(), 1u);
  EXPECT_FALSE(pWad->IsGlobalWADHandleInUse());
  EXPECT_EQ(ReadAll("huge.bin"), "disc huge");
  EXPECT_EQ(m_Asserts.Contains("6;Failed to claim for decompressed wad file entry"), kAssertsOn);
  EXPECT_EQ(HostDVDUnreadableReports(), 1u) << "memory that runs short is not the disc's fault";
  EXPECT_FALSE(pWad->IsGlobalWADHandleInUse());
  // The loan went back each time: a later entry borrows the shared handle
  // and costs no open.
  ASSERT_NE(pWad->GetGlobalWADHandle(), nullptr);
  HostDVDClearLog();
  EXPECT_EQ(ReadAll("Text/FrontEnd/EnGB.dat"), Str(Pattern(5000, 1, true)));
  // EnGB.dat lies in a folder, and its data comes after that of the root's files, so the shared
  // handle reaches it by moving forward.
  EXPECT_EQ(CountOps(HostDVDOp::Open), 0);
  EXPECT_EQ(tFileSystem::GetRootFileSystem()->GetNumHandles(), 0);
}

TEST_F(WadFileSystem, AFailedOpenOfTheArchiveFileGivesTheLoanBack) {
  Put("orbian.wad", Build(SampleTree(), wad::ByteOrder::Big, 0x101, wad::Compression::None));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  // The archive file goes away after mounting.
  ASSERT_EQ(std::remove((m_Disc / "orbian.wad").c_str()), 0);
  RefreshDisc();
  m_Disc.Write("Readme.txt", "loose");
  RefreshDisc();
  // The second pass shows that a failure leaves nothing behind: the loan is free again, and the
  // archive file is tried and reported once more.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ReadAll("Readme.txt"), "loose");
    EXPECT_FALSE(pWad->IsGlobalWADHandleInUse());
  }
  EXPECT_EQ(m_Asserts.CountContaining("Failed to open parent wad file 'orbian.wad'"), kAssertsOn ? 2 : 0);
}

TEST_F(WadFileSystem, AnArchiveInsideAnotherIsFoundThereFirst) {
  wad::Folder Images;
  Images.Add("pics/one.tpl", Pattern(9000, 5, true));
  const Bytes ImagesArchive = Build(Images, wad::ByteOrder::Little, 0x100);
  wad::Folder Game = SampleTree();
  Game.Add("orbian_images.wad", ImagesArchive);
  // The outer archive is stored unpacked, so the inner one is read directly from a range of
  // orbian.wad.
  Put("orbian.wad", Build(Game, wad::ByteOrder::Big, 0x101, wad::Compression::None));
  m_Disc.Write("orbian_images.wad", "not an archive: the one inside is read");
  RefreshDisc();
  tWadFileSystem* pGame = Mount("orbian.wad");
  ASSERT_NE(pGame, nullptr);
  HostDVDClearLog();
  tWadFileSystem* pImages = Mount("orbian_images.wad");
  ASSERT_NE(pImages, nullptr) << m_Asserts.Describe();
  // Mounting may touch orbian.wad on the disc but not the decoy, whose full file name does not
  // occur in the path of the outer archive.
  for (const HostDVDLogEntry& e : HostDVDGetLog())
    EXPECT_EQ(e.hostPath.find("orbian_images.wad"), std::string::npos) << e.hostPath;
  EXPECT_EQ(tFileSystem::GetRootFileSystem(), pImages);
  EXPECT_EQ(pImages->GetNextFileSystem(), pGame);
  EXPECT_EQ(ReadAll("PICS/one.tpl"), Str(Pattern(9000, 5, true)));
  EXPECT_EQ(ReadAll("Readme.txt"), "read me");
  // The inner archive reads through the outer one, so it has to go first. It was mounted last and
  // is therefore the front element removed from the list.
  QFDelete(pImages);
  m_Mounted.erase(m_Mounted.begin());

  // Without it in the first archive, the images archive comes from the disc.
  Put("orbian_images.wad", ImagesArchive);
  // The outer archive is unmounted before its file is replaced by one without the images archive.
  QFDelete(pGame);
  m_Mounted.clear();
  Put("orbian.wad", Build(SampleTree()));
  ASSERT_NE(Mount("orbian.wad"), nullptr);
  HostDVDClearLog();
  ASSERT_NE(Mount("orbian_images.wad"), nullptr);
  EXPECT_EQ(ReadAll("pics/ONE.tpl"), Str(Pattern(9000, 5, true)));
}

TEST_F(WadFileSystem, FindListsSubfoldersThenFiles) {
  Put("orbian.wad", Build(SampleTree()));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  // Turns a search into strings of the form kind:name:size, for example "f:Readme.txt:7". Find
  // already stands on the first match, so its result is read before Next is called. The handle
  // must be closed, as the count at the end of the test includes every search made here.
  auto List = [&](const char* pPattern, uint32_t Flags) {
    std::vector<std::string> Names;
    tFileSystem::tFindHandle* pFind = pWad->GetNextFindHandle();
    EXPECT_NE(pFind, nullptr);
    if (!pFind) return Names;
    for (bool b = pFind->Find(pPattern, Flags); b; b = pFind->Next()) {
      const tFindResult& r = pFind->GetResult();
      Names.push_back(std::string(r.m_bDirectory ? "d:" : "f:") + r.m_Name + ":" + std::to_string(r.m_Size));
    }
    pFind->Close();
    return Names;
  };
  using V = std::vector<std::string>;
  // The flags select what is listed: 1 for files, 2 for subfolders, 3 for both. Subfolders report
  // a size of 0.
  EXPECT_EQ(List("Text\\*.*", 3), (V{"d:FrontEnd:0", "f:Empty.bin:0"}));
  EXPECT_EQ(List("text/frontend/*.*", 3), (V{"f:EnGB.dat:5000", "f:FrFR.dat:3000"}));
  EXPECT_EQ(List("*.*", 2), (V{"d:Gfx:0", "d:Text:0"}));
  EXPECT_EQ(List("\\*.*", 1), (V{"f:Readme.txt:7"}));
  EXPECT_EQ(List("Nowhere\\*.*", 3), V{});
  m_Asserts.Clear();
  // A folder part of 256 characters is too long for the search: it reports an overflow and finds
  // nothing instead of searching with a cut name.
  EXPECT_EQ(List((std::string(256, 'x') + "\\*.*").c_str(), 3), V{});
  EXPECT_EQ(m_Asserts.Contains("7;Overflow"), kAssertsOn);
  EXPECT_EQ(pWad->GetNumFindHandles(), 0);
}

TEST_F(WadFileSystem, TwoThreadsReadEntriesAtOnce) {
  const wad::Folder Tree = SampleTree();
  Put("orbian.wad", Build(Tree));
  ASSERT_NE(Mount("orbian.wad"), nullptr);
  const char* Names[] = {"Readme.txt", "Gfx/logo.tex", "Gfx/noise.raw", "Text/FrontEnd/EnGB.dat",
                         "Text/FrontEnd/FrFR.dat"};
  std::vector<std::string> Expected;
  // The reference contents are read before the second thread starts, so no contention can affect
  // them.
  for (const char* p : Names) Expected.push_back(ReadAll(p));
  // Both threads count mismatches here, and the total is checked once after the join.
  std::atomic<int32_t> Wrong{0};
  auto Work = [&](int32_t Start) {
    for (int32_t i = 0; i < 60; ++i) {
      // The threads start two entries apart, so they tend to want different places in the archive
      // at the same moment, which exercises both the shared and the private handles. In 60 steps
      // each thread reads every entry 12 times.
      const int32_t n = (Start + i) % 5;
      if (ReadAll(Names[n]) != Expected[static_cast<size_t>(n)]) ++Wrong;
    }
  };
  std::thread Other(Work, 2);
  Work(0);
  Other.join();
  EXPECT_EQ(Wrong.load(), 0);
  // However the loans interleaved, the last one must have been given back.
  EXPECT_FALSE(static_cast<tWadFileSystem*>(tFileSystem::GetRootFileSystem())->IsGlobalWADHandleInUse());
}

TEST_F(WadFileSystem, RetryPolicyIsKeptOnlyByArchives) {
  Put("orbian.wad", Build(SampleTree()));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem()) {
    SCOPED_TRACE(pFs->GetType());
    // The variables start with values that must not survive, so a file system that leaves its
    // outputs untouched fails the checks.
    bool bRetry = true, bRestart = true;
    const char *pTitle = "x", *pReinsert = "x", *pRetry = "x", *pRestart = "x";
    pFs->GetRetryPolicy(bRetry, bRestart, pTitle, pReinsert, pRetry, pRestart);
    EXPECT_FALSE(bRetry || bRestart);
    EXPECT_TRUE(!pTitle && !pReinsert && !pRetry && !pRestart);
    // Offers a policy to the other file systems; the end of the test checks that the one after the
    // archive did not keep it.
    if (pFs != pWad) pFs->SetRetryPolicy(true, true, "a", "b", "c", "d");
  }
  static const char* const Texts[] = {"Title", "Reinsert", "Retry", "Restart"};
  pWad->SetRetryPolicy(true, false, Texts[0], Texts[1], Texts[2], Texts[3]);
  bool bRetry = false, bRestart = true;
  const char *pTitle = nullptr, *pReinsert = nullptr, *pRetry = nullptr, *pRestart = nullptr;
  pWad->GetRetryPolicy(bRetry, bRestart, pTitle, pReinsert, pRetry, pRestart);
  EXPECT_TRUE(bRetry);
  EXPECT_FALSE(bRestart);
  // These compare addresses, not text: the archive keeps the pointers it was given. The strings
  // must therefore live as long as the policy is in use, which is why Texts is static.
  EXPECT_EQ(pTitle, Texts[0]);
  EXPECT_EQ(pReinsert, Texts[1]);
  EXPECT_EQ(pRetry, Texts[2]);
  EXPECT_EQ(pRestart, Texts[3]);
  // Others still keep none.
  pWad->GetNextFileSystem()->GetRetryPolicy(bRetry, bRestart, pTitle, pReinsert, pRetry, pRestart);
  EXPECT_FALSE(bRetry);
  EXPECT_EQ(pTitle, nullptr);
}

TEST_F(WadFileSystem, ASecondBorrowerOfTheSharedHandleGetsNothing) {
  Put("orbian.wad", Build(SampleTree()));
  tWadFileSystem* pWad = Mount("orbian.wad");
  ASSERT_NE(pWad, nullptr);
  // Tells apart the two meanings of a null result. Null with true means the caller holds the loan
  // and must open and register a handle; null with false means someone else holds it.
  bool bClaimed = false;
#if ORBIAN_RELEASE_BUILD
  auto Borrow = [&](int64_t Offset) { return pWad->UseGlobalWADHandle(Offset, bClaimed); };
#else
  // Outside release builds the call takes a name as well; the lambda hides that difference from
  // the rest of the test.
  auto Borrow = [&](int64_t Offset) { return pWad->UseGlobalWADHandle("test", Offset, bClaimed); };
#endif
  // None open yet: the first borrower holds the loan without a handle.
  EXPECT_EQ(Borrow(20), nullptr);
  EXPECT_TRUE(bClaimed);
  EXPECT_EQ(Borrow(20), nullptr);
  EXPECT_FALSE(bClaimed);
  // The search starts behind the archive, so the name is looked up where the archive file itself
  // came from.
  tFileSystem::tFileHandle* pArchive = tFileSystem::OpenRead("orbian.wad", 0, pWad->GetNextFileSystem());
  ASSERT_NE(pArchive, nullptr);
  // Completes the loan taken above by making this handle the shared one; CloseWAD then recognises
  // it and frees it instead of closing it.
  pWad->EnsureGlobalWADHandleSet(pArchive);
  pWad->CloseWAD(pArchive);
  EXPECT_TRUE(pArchive->IsOpen());  // only marked free
  EXPECT_EQ(Borrow(20), pArchive);
  EXPECT_TRUE(bClaimed);
  // Borrowing also moves the handle to the offset asked for, so the borrower can read at once.
  EXPECT_EQ(pArchive->Position(), 20);
  EXPECT_EQ(Borrow(30), nullptr);
  EXPECT_FALSE(bClaimed);
  pWad->CloseWAD(pArchive);
  m_Asserts.Clear();
  pWad->CloseWAD(nullptr);
  EXPECT_EQ(m_Asserts.Contains("6;No parent but trying to close file"), kAssertsOn);
}

}  // namespace
