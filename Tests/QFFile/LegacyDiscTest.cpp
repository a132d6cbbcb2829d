/*
 * These tests exercise the disc file system at the end of the chain, through the integer handles
 * of QFFile, through tFileHandle objects and through the legacy calls beneath them. Most write
 * files to the disc folder, refresh it and open them, then compare both the bytes returned and the
 * log of simulated DVD operations. The log shows what the results alone cannot: how many transfers
 * were made, where they began and with what priority. Because the log accumulates, a test that
 * measures a later step clears it first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/VI.h"
#include "QFFile/FileSystem.h"
#include "QFFile/LegacyFileSystem.h"
#include "QFFile/MSFile.h"
#include "QFFile/MemoryFileSystem.h"
#include "QFFile/QFFile.h"
#include "QFFile/RedirectFileSystems.h"
#include "Support/Fakes/FakeEntryNeighbours.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Multiplying by 7 alone would repeat every 256 bytes, so data read 256 bytes too far on would
// look right. The i / 251 term breaks this: byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1.
std::string Pattern(size_t Size) {
  std::string s(Size, '\0');
  for (size_t i = 0; i < Size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Keeps only the reads, since the log also holds other operations such as seeks.
std::vector<HostDVDLogEntry> Transfers() {
  std::vector<HostDVDLogEntry> Reads;
  for (const HostDVDLogEntry& e : HostDVDGetLog())
    if (e.op == HostDVDOp::Read) Reads.push_back(e);
  return Reads;
}

class LegacyDisc : public FileLayerTest {
 protected:
  // Opens a disc file through the chain as a handle of the disc file system.
  tFileSystem::tFileHandle* OpenOnDisc(const char* pName) {
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a failed
    // open is recorded here and null goes back to the caller, which has to check it before use.
    tFileSystem::tFileHandle* pHandle = tFileSystem::OpenRead(pName, 0);
    EXPECT_NE(pHandle, nullptr) << pName;
    if (pHandle) {
      EXPECT_EQ(pHandle->GetParentFileSystem()->GetType(), tLegacyFileSystem::GetTypeID());
    }
    return pHandle;
  }
};

TEST_F(LegacyDisc, SmallReadsAreServedFromOneTransfer) {
  m_Disc.Write("hundred.bin", Pattern(100));
  RefreshDisc();
  uint32_t File = QFFile_Open("hundred.bin");
  ASSERT_NE(File, 0u);
  std::string Got;
  std::vector<int32_t> Counts;
  // Sixteen reads of 7 ask for 112 bytes of a 100-byte file: reads 0 to 13 bring 98, read 14
  // brings the last 2 and read 15 finds the end.
  for (int i = 0; i < 16; ++i) {
    char Buf[7];
    int32_t n = QFFile_ReadBytes(File, Buf, 7);
    Counts.push_back(n);
    Got.append(Buf, size_t(n));
  }
  QFFile_Close(File);
  EXPECT_EQ(Counts[13], 7);
  EXPECT_EQ(Counts[14], 2);
  EXPECT_EQ(Counts[15], 0);
  EXPECT_EQ(Got, Pattern(100));
  std::vector<HostDVDLogEntry> Reads = Transfers();
  // One transfer serves all sixteen reads, and the read at the end starts no other. Its length is
  // 100 rounded up to a multiple of 32, which is 128, while only the 100 bytes of the file arrive.
  ASSERT_EQ(Reads.size(), 1u);
  EXPECT_EQ(Reads[0].offset, 0u);
  EXPECT_EQ(Reads[0].length, 128u);
  EXPECT_EQ(Reads[0].transferred, 100u);
  EXPECT_EQ(Reads[0].priority, DVD_PRIO_MEDIUM);
}

TEST_F(LegacyDisc, TransfersStartAlignedAndMovesUseTheBuffer) {
  // Two buffers and 500 bytes leave enough data for the last read, which starts one whole buffer
  // beyond offset 1026.
  const std::string Data = Pattern(2 * QFFILE_BUFFER_BYTES + 500);
  m_Disc.Write("big.bin", Data);
  RefreshDisc();

  // A read at offset 6 transfers from offset 4 and skips the difference.
  uint32_t File = QFFile_Open("big.bin");
  ASSERT_TRUE(QFFile_AdvancePtr(File, 6));
  char Buf[16];
  ASSERT_EQ(QFFile_ReadBytes(File, Buf, 10), 10);
  EXPECT_EQ(std::string(Buf, 10), Data.substr(6, 10));
  std::vector<HostDVDLogEntry> Reads = Transfers();
  ASSERT_EQ(Reads.size(), 1u);
  EXPECT_EQ(Reads[0].offset, 4u);
  EXPECT_EQ(Reads[0].length % 32, 0u);
  EXPECT_EQ(Reads[0].length, uint32_t(QFFILE_BUFFER_BYTES));

  // A move inside the buffered bytes touches nothing.
  HostDVDClearLog();
  ASSERT_TRUE(QFFile_AdvancePtr(File, 1000));
  ASSERT_EQ(QFFile_ReadBytes(File, Buf, 10), 10);
  // The first read ended at 16, so the move of 1000 leads to 1016, and this read ends at 1026.
  EXPECT_EQ(std::string(Buf, 10), Data.substr(1016, 10));
  EXPECT_TRUE(HostDVDGetLog().empty());

  // Beyond them the buffer empties and the next read transfers from the new place.
  const int32_t Far = QFFILE_BUFFER_BYTES;
  // The buffer holds one buffer length starting at offset 4, so a move of that length from 1026
  // must land outside it.
  ASSERT_TRUE(QFFile_AdvancePtr(File, Far));
  const int32_t Position = 1026 + Far;
  EXPECT_EQ(QFFile_GetCurrentPtr(File), Position);
  // The move logs a seek but transfers nothing; the bytes are fetched only when the next read asks
  // for them.
  EXPECT_EQ(CountOps(HostDVDOp::Read), 0);
  EXPECT_EQ(CountOps(HostDVDOp::Seek), 1);
  ASSERT_EQ(QFFile_ReadBytes(File, Buf, 10), 10);
  EXPECT_EQ(std::string(Buf, 10), Data.substr(size_t(Position), 10));
  Reads = Transfers();
  ASSERT_EQ(Reads.size(), 1u);
  // Clearing the two low bits rounds down to a multiple of 4. The buffer length is a multiple of
  // 32, so the position lies 2 past such a multiple, as 1026 lies past 1024, and the read has to
  // skip 2 bytes.
  EXPECT_EQ(Reads[0].offset, uint32_t(Position & ~3));
  QFFile_Close(File);
}

TEST_F(LegacyDisc, MovesHappenOrFailWithoutMoving) {
  m_Disc.Write("ten.bin", "0123456789");
  RefreshDisc();
  tFileSystem::tFileHandle* pFile = OpenOnDisc("ten.bin");
  ASSERT_NE(pFile, nullptr);
  EXPECT_TRUE(pFile->SeekForward(0));  // a move of 0 at the start happened
  EXPECT_TRUE(pFile->SeekForward(4));
  EXPECT_FALSE(pFile->SeekForward(7));  // beyond the end
  EXPECT_FALSE(pFile->SeekForward(-1));
  // Both refused moves left the position at 4. A move that is too long is refused whole and not
  // cut to the 6 bytes that remain, so the next move of 6 still fits exactly.
  EXPECT_EQ(pFile->Position(), 4);
  EXPECT_TRUE(pFile->SeekForward(6));  // exactly to the end
  EXPECT_EQ(pFile->Position(), 10);
  char c;
  EXPECT_EQ(pFile->Read(&c, 1), 0);
  EXPECT_FALSE(pFile->SeekEnd());  // only files open for writing
  pFile->Close();

  // The same rules hold through the integer handle, where the refused moves must leave the
  // position at 0.
  uint32_t File = QFFile_Open("ten.bin");
  EXPECT_FALSE(QFFile_AdvancePtr(File, 11));
  EXPECT_FALSE(QFFile_AdvancePtr(File, -1));  // taken as unsigned: far beyond
  EXPECT_EQ(QFFile_GetCurrentPtr(File), 0);
  EXPECT_TRUE(QFFile_AdvancePtr(File, 10));
  EXPECT_TRUE(QFFile_EOF(File));
  EXPECT_EQ(QFFile_ReadBytes(File, &c, 1), 0);
  QFFile_Close(File);
  // Refused moves are told only by their return value and raise no assert.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(LegacyDisc, AFifthOpenFileGetsAHandleOfItsOwn) {
  m_Disc.Write("f.bin", "f");
  RefreshDisc();
  std::vector<tQFFileHandle*> Open;
  for (int i = 0; i < 4; ++i) Open.push_back(QFFile_Legacy_Open("f.bin"));
  // Measured with all four permanent handles in use, so the difference after the next open is the
  // cost of the fifth alone.
  const int32_t UsedWithFour = tXQMem::UsedMem(XQMEM_NORMAL, false);
  Open.push_back(QFFile_Legacy_Open("f.bin"));
  EXPECT_GE(tXQMem::UsedMem(XQMEM_NORMAL, false) - UsedWithFour, QFFILE_HANDLE_BYTES);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(Open[size_t(i)], nullptr);
    // Only the first four opens receive permanent handles; the fifth is claimed from the heap.
    EXPECT_EQ((Open[size_t(i)]->Flags & QFFILE_PERMANENT) != 0, i < 4) << i;
    EXPECT_TRUE(Open[size_t(i)]->Flags & QFFILE_INUSE);
    // The console's DVD reads need a destination aligned to 32 bytes, so the claimed fifth buffer
    // must be aligned like the permanent ones.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Open[size_t(i)]->pBufferStart) % 32, 0u);
    EXPECT_EQ(Open[size_t(i)]->pBufferEnd - Open[size_t(i)]->pBufferStart, QFFILE_BUFFER_BYTES);
  }
  const int32_t OpenCount = QFFile_Legacy_GetOpenCount();
  QFFile_Legacy_Close(Open[4]);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, false), UsedWithFour);  // the fifth handle's claim is gone
  for (int i = 0; i < 4; ++i) QFFile_Legacy_Close(Open[size_t(i)]);
  EXPECT_EQ(QFFile_Legacy_GetOpenCount(), OpenCount - 5);
  // The four permanent handles are free again: four opens take them.
  for (int i = 0; i < 4; ++i) {
    tQFFileHandle* p = QFFile_Legacy_Open("f.bin");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Flags & QFFILE_PERMANENT);
    Open[size_t(i)] = p;
  }
  for (int i = 0; i < 4; ++i) QFFile_Legacy_Close(Open[size_t(i)]);

  // Closing twice is reported and changes nothing.
  tQFFileHandle* p = QFFile_Legacy_Open("f.bin");
  QFFile_Legacy_Close(p);
  QFFile_Legacy_Close(p);
  // Comparing with kAssertsOn expects the message in builds with asserts and its absence in builds
  // without them.
  EXPECT_EQ(m_Asserts.Contains("pFile->Flags & QFFILE_INUSE"), kAssertsOn);
  EXPECT_EQ(QFFile_Legacy_Open("missing.bin"), nullptr);
}

TEST_F(LegacyDisc, FindListsMatchingEntries) {
  for (const char* pName : {"folder/a.ext", "folder/B.EXT", "folder/c.Ext", "folder/d.txt", "folder/e.ext.bak",
                            "folder/noext", "folder/gesture_000.ges", "folder/Gesture_001.ges", "folder/other.ges"})
    m_Disc.Write(pName, "x");
  m_Disc.MakeFolder("folder/sub.ext");
  RefreshDisc();
  tFileSystem* pDisc = nullptr;
  // The search asks the disc file system directly, so the other file systems in the chain add
  // nothing to the lists.
  for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem())
    if (pFs->GetType() == tLegacyFileSystem::GetTypeID()) pDisc = pFs;
  ASSERT_NE(pDisc, nullptr);

  auto List = [&](const char* pPattern, uint32_t Flags) {
    std::vector<std::string> Names;
    tFileSystem::tFindHandle* pFind = pDisc->GetNextFindHandle();
    EXPECT_NE(pFind, nullptr);
    // Find moves to the first match and Next to each later one. Close must follow even when
    // nothing matched, because the count at the end of the test expects no find handle in use.
    for (bool b = pFind->Find(pPattern, Flags); b; b = pFind->Next()) {
      EXPECT_TRUE(pFind->HasResult());
      // A find does not report sizes: every file here holds one byte, yet the result says 0.
      EXPECT_EQ(pFind->GetResult().m_Size, 0);
      Names.push_back(std::string(pFind->GetResult().m_bDirectory ? "/" : "") + pFind->GetResult().m_Name);
    }
    pFind->Close();
    return Names;
  };
  typedef std::vector<std::string> Names;
  // Case is ignored in matching but not in ordering: "B.EXT" comes before "a.ext" because capitals
  // sort first. "e.ext.bak" is left out since the extension must stand at the end.
  EXPECT_EQ(List("folder\\*.EXT", tFileSystem::FIND_FILES), (Names{"B.EXT", "a.ext", "c.Ext"}));
  EXPECT_EQ(List("FOLDER/*.ext", tFileSystem::FIND_FILES | tFileSystem::FIND_FOLDERS),
            (Names{"B.EXT", "a.ext", "c.Ext", "/sub.ext"}));
  // The part before the dot matches as a prefix, so "gesture" finds "gesture_000.ges" but not
  // "other.ges".
  EXPECT_EQ(List("folder\\gesture.*", tFileSystem::FIND_FILES), (Names{"Gesture_001.ges", "gesture_000.ges"}));
  EXPECT_EQ(List("folder\\*.*", tFileSystem::FIND_FOLDERS), (Names{"/sub.ext"}));
  EXPECT_EQ(List("folder", tFileSystem::FIND_FILES).size(), 9u);  // no separator: every entry of the folder
  EXPECT_EQ(List("nothing\\*.*", tFileSystem::FIND_FILES), Names{});
  // This has to come before the next search: a missing folder gives an empty list silently,
  // whereas a pattern with a separator but no dot gives an empty list and an assert.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(List("folder\\*", tFileSystem::FIND_FILES), Names{});
  EXPECT_EQ(m_Asserts.Contains("Find file requires . between file and extension"), kAssertsOn);
  EXPECT_EQ(pDisc->GetNumFindHandles(), 0);
}

TEST_F(LegacyDisc, StartUpBuildsTheChainAndMountsNewestFirst) {
  const FileLayerStartUp& StartUp = EnsureFileLayer();
  // Reads the record kept by the start-up: the callbacks ran newest first, and at mount time the
  // chain already ran from name replacement through variants and memory to the disc.
  EXPECT_EQ(StartUp.m_CallOrder, (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(StartUp.m_ChainAtMount,
            (std::vector<uint32_t>{tNameReplaceSystem::GetTypeID(), tMultiresSystem::GetTypeID(),
                                   tMemoryFileSystem::GetTypeID(), tLegacyFileSystem::GetTypeID()}));
  // The ids are pinned as plain numbers, because a check that calls GetTypeID on both sides would
  // still pass if an id changed.
  EXPECT_EQ(tNameReplaceSystem::GetTypeID(), 0x784E616Du);
  EXPECT_EQ(tMultiresSystem::GetTypeID(), 0x784D756Cu);
  EXPECT_EQ(tMemoryFileSystem::GetTypeID(), 0x784D656Du);
  EXPECT_EQ(tLegacyFileSystem::GetTypeID(), 0x57694C65u);
}

TEST_F(LegacyDisc, ARequestThatReportsErrorsStillDeliversItsBytes) {
  m_Disc.Write("data.bin", "delivered");
  RefreshDisc();
  FakeNeighbours_Reset();
  const uint32_t Retraces = VIGetRetraceCount();
  uint32_t File = QFFile_Open("data.bin");
  // The states are injected after the open and before the read, so that the read's request is the
  // one that meets them.
  HostDVDInjectRequestStates({DVD_STATE_RETRY, DVD_STATE_RETRY, DVD_STATE_RETRY});
  char Buf[16] = {};
  EXPECT_EQ(QFFile_ReadBytes(File, Buf, 9), 9);
  // The read writes just 9 bytes; the zero that ends the string comes from the cleared buffer.
  EXPECT_STREQ(Buf, "delivered");
  // The wait passed the three error states; the drive itself stayed idle, so
  // no disc-error message was shown (a message frame waits a retrace).
  EXPECT_EQ(VIGetRetraceCount(), Retraces);
  QFFile_Close(File);
}

TEST_F(LegacyDisc, PrioritiesReachTheDisc) {
  m_Disc.Write("a.bin", Pattern(64));
  m_Disc.Write("b.bin", Pattern(64));
  RefreshDisc();
  tFileSystem::tFileHandle* pA = OpenOnDisc("a.bin");
  tFileSystem::tFileHandle* pB = OpenOnDisc("b.bin");
  ASSERT_TRUE(pA && pB);
  char Buf[8];
  // The first read starts the transfer, so the priority must be set before it to appear in the
  // log.
  pA->SetPriority(tFileSystem::FSPRIORITY_Highest);
  pA->Read(Buf, 8);
  pB->SetPriority(static_cast<tFileSystem::tFSPriority>(7));
  pB->Read(Buf, 8);
  std::vector<HostDVDLogEntry> Reads = Transfers();
  ASSERT_EQ(Reads.size(), 2u);
  EXPECT_EQ(Reads[0].priority, DVD_PRIO_HIGHEST);
  // An unhandled priority falls back to medium and is reported, but the read still takes place.
  EXPECT_EQ(Reads[1].priority, DVD_PRIO_MEDIUM);
  EXPECT_EQ(m_Asserts.Contains("Unhandled queue priority (7)"), kAssertsOn);
  pA->Close();
  pB->Close();
}

TEST_F(LegacyDisc, AFileThatShrinksEndsEarlyInsteadOfHanging) {
  m_Disc.Write("shrinks.bin", Pattern(100));
  RefreshDisc();
  uint32_t File = QFFile_Open("shrinks.bin");
  ASSERT_NE(File, 0u);
  // The refresh and the open both met a file of 100 bytes, and the cut comes only afterwards. The
  // read must accept 40 as the end; waiting for the other 60 would never finish.
  ASSERT_EQ(truncate((m_Disc / "shrinks.bin").c_str(), 40), 0);
  char Buf[100];
  EXPECT_EQ(QFFile_ReadBytes(File, Buf, 100), 40);
  EXPECT_EQ(QFFile_ReadBytes(File, Buf, 100), 0);
  QFFile_Close(File);
}

TEST_F(LegacyDisc, MemoryPathsOpenInTheLegacyLayerToo) {
  static char Buffer[32] = "legacy memory";
  char Path[QFFILE_MEMPATH_LENGTH];
  // The path holds the address and length of Buffer and not a copy, so the memory must outlive
  // every use of the path. The 13 counts the text without its final zero.
  QFFile_CreateMemPath(Buffer, 13, Path);
  tQFFileHandle* p = QFFile_Legacy_Open(Path);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Flags & QFFILE_INMEMORY);
  char Out[32] = {};
  EXPECT_EQ(QFFile_Legacy_ReadBytes(p, Out, 5, tFileSystem::FSPRIORITY_Normal), 5);
  // The legacy move answers with a number: here 5, the position at which the handle stays, and -1
  // when there is no handle. The next read therefore still gets the remaining 13 - 5 = 8 bytes.
  EXPECT_EQ(QFFile_Legacy_AdvancePtr(p, 100), 5);
  EXPECT_EQ(m_Asserts.Contains("QFFile_AdvancePtr :: Tried to seek past end of in-memory file!"), kAssertsOn);
  EXPECT_EQ(QFFile_Legacy_ReadBytes(p, Out + 5, 100, tFileSystem::FSPRIORITY_Normal), 8);
  EXPECT_STREQ(Out, "legacy memory");
  QFFile_Legacy_Close(p);
  // Neither opening nor reading a memory path touches the drive.
  EXPECT_TRUE(HostDVDGetLog().empty());

  // "zz" is not a hexadecimal address, so the open fails and reports it.
  EXPECT_EQ(QFFile_Legacy_Open("*zz,10"), nullptr);
  EXPECT_EQ(m_Asserts.Contains("Incorrect parameters to memory mapped file"), kAssertsOn);
  EXPECT_EQ(QFFile_Legacy_AdvancePtr(nullptr, 1), -1);
  EXPECT_EQ(QFFile_Legacy_ReadBytes(nullptr, Out, 1, tFileSystem::FSPRIORITY_Normal), 0);
  EXPECT_EQ(QFFile_Legacy_GetCurrentPtr(nullptr), 0);
}

TEST_F(LegacyDisc, PathsTakeTheConsoleForm) {
  char Out[16];
  EXPECT_TRUE(MSFile_ProcessPath("|a\\b\\c.txt", Out, sizeof(Out)));
  EXPECT_STREQ(Out, "a/b/c.txt");
  // Only one leading bar is removed; a second one belongs to the name.
  EXPECT_TRUE(MSFile_ProcessPath("||x", Out, sizeof(Out)));
  EXPECT_STREQ(Out, "|x");
  // The final zero needs room too: 16 characters do not fit in 16 bytes, but 15 do.
  EXPECT_FALSE(MSFile_ProcessPath("0123456789abcdef", Out, sizeof(Out)));
  EXPECT_TRUE(MSFile_ProcessPath("0123456789abcde", Out, sizeof(Out)));
}

}  // namespace
