/*
 * Runs the QFFile functions against the whole chain of file systems and checks the results, the
 * names each system is offered and the asserts raised. Files come from the fixture's disc, where a
 * write is followed by RefreshDisc before any open, or from a recording file system that joins the
 * head of the chain while it exists. An open starts at the head and moves on when a system cannot
 * serve the name. Expectations about asserts are compared with kAssertsOn, so the same tests hold
 * in builds with and without asserts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DVD.h"
#include "QFFile/FileSystem.h"
#include "QFFile/LegacyFileSystem.h"
#include "QFFile/MemoryFileSystem.h"
#include "QFFile/QFFile.h"
#include "QFFile/RedirectFileSystems.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

// A file system at the head of the chain that records the names it is asked
// for and serves the ones it was given, optionally with a made-up length.
class tRecordingFileSystem : public tFileSystem {
 public:
  // Points into the owner's m_Files instead of copying the data, so the entry must stay in the map
  // while the handle is open. A null m_pData means closed, and Read needs an open handle because
  // it dereferences the pointer unchecked.
  class tHandle : public tFileHandle {
   public:
    explicit tHandle(tRecordingFileSystem* pFs) : tFileHandle(pFs), m_pOwner(pFs) {}
    bool CloseFile() override {
      m_pData = nullptr;
      return true;
    }
    // The name is recorded before the lookup, so refused opens leave a trace too. The lookup is an
    // exact match, so keys in m_Files must be spelled as the name arrives here, with single
    // backslashes.
    bool OpenRead(const char* pName, uint32_t) override {
      m_pOwner->m_Asked.push_back(pName);
      auto it = m_pOwner->m_Files.find(pName);
      if (it == m_pOwner->m_Files.end()) return false;
      m_pData = &it->second;
      m_Position = 0;
      return true;
    }
    // The made-up length affects only what is reported. Read still stops at the real string, so
    // "x" with a claimed 2 GiB yields one byte.
    int64_t Length() override { return m_pOwner->m_Length >= 0 ? m_pOwner->m_Length : int64_t(m_pData->size()); }
    int64_t Position() override { return m_Position; }
    // The position is not limited to the data. Past the end, Read finds a negative remainder and
    // returns 0.
    bool SeekForward(int64_t d) override {
      m_Position += d;
      return true;
    }
    bool IsOpen() override { return m_pData != nullptr; }
    int64_t Read(void* pDest, int64_t n) override {
      // With "small" at position 2, a request for 10 bytes gives min(10, 5 - 2) = 3.
      int64_t Count = std::min<int64_t>(n, int64_t(m_pData->size()) - m_Position);
      // Must come before the copy: a negative count cast to size_t would become a huge length.
      if (Count <= 0) return 0;
      std::memcpy(pDest, m_pData->data() + m_Position, size_t(Count));
      m_Position += Count;
      return Count;
    }

   private:
    tRecordingFileSystem* m_pOwner;
    const std::string* m_pData = nullptr;
    int64_t m_Position = 0;
  };

  // The call belongs in this constructor because virtual calls made during the base constructor
  // would not yet reach overrides such as CreateFileHandle.
  tRecordingFileSystem() { CreateFileHandles(); }
  uint32_t GetType() override { return 0x74657374; }  // "test"
  tFileHandle* CreateFileHandle() override { return new (XQMEM_NORMAL, __LINE__, "test") tHandle(this); }
  uint32_t GetFileSystemFlags() override { return FSFLAG_READ; }

  std::vector<std::string> m_Asked;
  std::map<std::string, std::string> m_Files;
  int64_t m_Length = -1;  // >= 0: every file claims this length
};

class FileChain : public FileLayerTest {};

TEST_F(FileChain, NamesAreNormalisedBeforeAnyFileSystemSeesThem) {
  tRecordingFileSystem Recorder;
  // No file system has the file, so every open returns 0, yet each spelling reaches the recorder
  // exactly once.
  for (const char* pName : {"a/b", "a\\b", "a//b", "a\\/\\b", "a///\\\\b"}) EXPECT_EQ(QFFile_Open(pName), 0u);
  ASSERT_EQ(Recorder.m_Asked.size(), 5u);
  for (const std::string& Asked : Recorder.m_Asked) EXPECT_EQ(Asked, "a\\b");

  char Out[QFFILE_MAX_PATH];
  // Leading and trailing runs shrink to one separator each; they are not removed.
  EXPECT_TRUE(tFileSystem::ConvertFileName("//lead/trail//", Out));
  EXPECT_STREQ(Out, "\\lead\\trail\\");
}

TEST_F(FileChain, NamesUpTo259CharactersOpenAndLongerOnesAreRefused) {
  // 128 + 1 separator + 130 = 259 characters, the longest name accepted here.
  const std::string Folder(128, 'F'), File(130, 'f');
  m_Disc.Write(Folder + "/" + File, "long");
  RefreshDisc();
  const std::string Name259 = Folder + "\\" + File;
  ASSERT_EQ(Name259.size(), 259u);
  uint32_t Handle = QFFile_Open(Name259.c_str());
  ASSERT_NE(Handle, 0u);
  QFFile_Close(Handle);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // 128 + 1 + 171 = 300 characters. A name that is too long gives the same results as a missing
  // file, 0 from the open and -1 from the size, with an assert to tell them apart.
  const std::string Name300 = Folder + "\\" + std::string(171, 'x');
  EXPECT_EQ(QFFile_Open(Name300.c_str()), 0u);
  EXPECT_EQ(QFFile_GetSize(Name300.c_str()), -1);
  EXPECT_EQ(m_Asserts.Contains("File name too long", true), kAssertsOn);
  // Runs of separators collapse before the length counts.
  m_Disc.Write("data.bin", "d");
  RefreshDisc();
  // 308 characters shrink to the 9 of "\data.bin", and the leading separator does not stop the
  // file from being found.
  EXPECT_TRUE(QFFile_Exists((std::string(300, '/') + "data.bin").c_str()));
}

TEST_F(FileChain, HandlePoolsWarnAndTheThirtyThirdOpenFallsThrough) {
  static char Buffer[64] = "pool";
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(Buffer, sizeof(Buffer), Path);
  std::vector<tFileSystem::tFileHandle*> Open;
  for (int i = 1; i <= 33; ++i) {
    // Remembers how many asserts came before, so that only those raised by this open are examined.
    int32_t Before = m_Asserts.Count();
    Open.push_back(tFileSystem::OpenRead(Path, 0));
    ASSERT_NE(Open.back(), nullptr) << i;
    const uint32_t Type = Open.back()->GetParentFileSystem()->GetType();
    // The memory file system serves 32 opens. With its pool used up, the 33rd carries on down the
    // chain and is served by the legacy file system instead.
    EXPECT_EQ(Type, i <= 32 ? tMemoryFileSystem::GetTypeID() : tLegacyFileSystem::GetTypeID()) << i;
    if (!kAssertsOn) continue;
    const std::vector<RecordedAssert> All = m_Asserts.Asserts();
    const std::vector<RecordedAssert> New(All.begin() + Before, All.end());
    std::vector<int32_t> Levels;
    // The levels build up with use: none up to 15 handles, 4 from 16, 4 and 6 from 24, and 4, 6
    // and 7 when none is left. The warnings repeat on every open in their range, not just on the
    // first.
    for (const RecordedAssert& A : New) Levels.push_back(A.m_EffectiveLevel);
    if (i < 16) {
      EXPECT_TRUE(Levels.empty()) << i;
    }
    if (i >= 16 && i < 24) {
      EXPECT_EQ(Levels, (std::vector<int32_t>{4})) << i;
    }
    if (i >= 24 && i <= 32) {
      EXPECT_EQ(Levels, (std::vector<int32_t>{4, 6})) << i;
    }
    if (i == 16) {
      EXPECT_EQ(New[0].m_Text, "Using 16 out of 32 file handles\nAre files being closed properly when no longer needed?");
    }
    if (i == 24) {
      EXPECT_EQ(New[1].m_Text, "Using 24 out of 32 file handles\nAre files being closed properly when no longer needed?");
    }
    if (i == 33) {
      // Stops the test on a mismatch, since New[2] exists only if all three asserts were raised.
      ASSERT_EQ(Levels, (std::vector<int32_t>{4, 6, 7}));
      EXPECT_EQ(New[2].m_Text, "Out of file handles, all 32 are in use\nAre files being closed properly when nolonger needed?");
    }
  }
  // The handles belong to two file systems, so the check afterwards walks the whole chain.
  for (auto* pHandle : Open) pHandle->Close();
  // Every handle went back to its pool.
  for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem())
    EXPECT_EQ(pFs->GetNumHandles(), 0);
}

TEST_F(FileChain, SizesReadsAndTheEndOfAFile) {
  m_Disc.Write("empty.txt", "");
  m_Disc.Write("text.txt", "hello world");
  RefreshDisc();
  // A missing file gives -1 and an empty one 0, so callers can tell them apart.
  EXPECT_EQ(QFFile_GetSize("missing.txt"), -1);
  EXPECT_EQ(QFFile_GetSize("empty.txt"), 0);
  // Written as text.txt: names on the disc are found whatever their case.
  EXPECT_EQ(QFFile_GetSize("TEXT.txt"), 11);
  EXPECT_FALSE(QFFile_Exists("missing.txt"));
  EXPECT_TRUE(QFFile_Exists("empty.txt"));

  void* pText = nullptr;
  // With a memory type, ReadAll allocates the buffer and the caller releases it. The one extra
  // byte is zeroed, which ends the string, and is not counted in the result.
  EXPECT_EQ(QFFile_ReadAll("text.txt", XQMEM_NORMAL, &pText, 1), 11);
  ASSERT_NE(pText, nullptr);
  EXPECT_STREQ(static_cast<char*>(pText), "hello world");
  tXQMem::Release(pText);

  char Mine[16];
  std::memset(Mine, '#', sizeof(Mine));
  void* pMine = Mine;
  // Memory type 0 reads into the caller's own buffer. 11 bytes of text and 3 zeroed extra bytes
  // fill indexes 0 to 13, so the '#' at 14 must survive.
  EXPECT_EQ(QFFile_ReadAll("text.txt", 0, &pMine, 3), 11);
  EXPECT_EQ(pMine, Mine);
  EXPECT_EQ(std::string(Mine, 14), std::string("hello world\0\0\0", 14));
  EXPECT_EQ(Mine[14], '#');

  void* pNone = Mine;
  // The pointer starts out non-null to show that a failed read clears it.
  EXPECT_EQ(QFFile_ReadAll("missing.txt", XQMEM_NORMAL, &pNone, 1), 0);
  EXPECT_EQ(pNone, nullptr);
  void* pNull = nullptr;
  EXPECT_EQ(QFFile_ReadAll("text.txt", 0, &pNull, 0), 0);
  EXPECT_EQ(m_Asserts.Contains("MemType was zero, but provided pointer is NULL", true), kAssertsOn);

  uint32_t File = QFFile_Open("text.txt");
  ASSERT_NE(File, 0u);
  EXPECT_EQ(QFFile_GetSize(File), 11);
  char Buf[32] = {};
  EXPECT_EQ(QFFile_ReadBytes(File, Buf, 4), 4);
  EXPECT_EQ(QFFile_GetCurrentPtr(File), 4);
  EXPECT_FALSE(QFFile_EOF(File));
  // Only 11 - 4 = 7 bytes remain. They replace the start of Buf, and Buf[7] is still zero from its
  // initialisation, which ends the string compared next.
  EXPECT_EQ(QFFile_ReadBytes(File, Buf, 100), 7);
  EXPECT_STREQ(Buf, "o world");
  EXPECT_TRUE(QFFile_EOF(File));
  EXPECT_EQ(QFFile_ReadBytes(File, Buf, 100), 0);
  EXPECT_EQ(QFFile_ReadBytes(File, Buf, -1), 0);  // a size taken as unsigned, at the end
  QFFile_Close(File);
}

TEST_F(FileChain, WholeFileReadsRefuseWhatTheyCannotHold) {
  tRecordingFileSystem Big;
  Big.m_Files["huge.bin"] = "x";
  Big.m_Files["small.bin"] = "small";
  // One more than the largest signed 32-bit value, 0x7FFFFFFF.
  Big.m_Length = 0x80000000LL;  // 2 GiB reported
  // A non-null marker that is never dereferenced; it only shows that the refusal sets the pointer
  // to null.
  void* pBuffer = reinterpret_cast<void*>(1);
  EXPECT_EQ(QFFile_ReadAll("huge.bin", XQMEM_NORMAL, &pBuffer, 0), 0);
  EXPECT_EQ(pBuffer, nullptr);
  EXPECT_EQ(m_Asserts.Contains("File too large to read whole", true), kAssertsOn);
  // The size is capped instead of wrapping to a negative number, which could be confused with the
  // -1 of a missing file.
  EXPECT_EQ(QFFile_GetSize("huge.bin"), 0x7FFFFFFF);
  EXPECT_EQ(m_Asserts.Contains("File is over 2Gb, size truncated\nUse tFileSystem::GetSize and tFileSize if your "
                               "using files over 2gb"),
            kAssertsOn);
  uint32_t File = QFFile_Open("huge.bin");
  EXPECT_EQ(QFFile_GetSize(File), 0x7FFFFFFF);
  QFFile_Close(File);

  // Back to real lengths, with the earlier asserts cleared so that the next ones found belong to
  // the calls below.
  Big.m_Length = -1;
  m_Asserts.Clear();
  EXPECT_EQ(QFFile_ReadAll("small.bin", XQMEM_NORMAL, &pBuffer, -1), 0);
  EXPECT_EQ(pBuffer, nullptr);
  EXPECT_EQ(m_Asserts.Contains("Negative extra space", true), kAssertsOn);
  // 5 + 0x7FFFFFFF does not fit in a signed 32-bit size, so the read is refused.
  EXPECT_EQ(QFFile_ReadAll("small.bin", XQMEM_NORMAL, &pBuffer, 0x7FFFFFFF), 0);
  EXPECT_EQ(pBuffer, nullptr);
}

TEST_F(FileChain, AddExtension) {
  // The extension is added only when the whole name has no dot. A dot in a folder counts too, so
  // "fonts.v2\title" stays as it is.
  struct Case {
    const char* pName;
    const char* pExtension;
    const char* pResult;
  } Cases[] = {
      {"font", "fnt", "font.fnt"},
      {"fonts\\title", "fnt", "fonts\\title.fnt"},
      {"font.dat", "fnt", "font.dat"},
      {"fonts.v2\\title", "fnt", "fonts.v2\\title"},
      {"", "txt", ".txt"},
  };
  for (const Case& c : Cases) {
    char Result[64];
    QFFile_AddExtension(c.pName, c.pExtension, Result);
    EXPECT_STREQ(Result, c.pResult) << c.pName;
  }
  // A null argument must leave the result untouched and raise one assert, so three calls give
  // three.
  char Result[8] = "keep";
  QFFile_AddExtension(nullptr, "fnt", Result);
  QFFile_AddExtension("font", nullptr, Result);
  QFFile_AddExtension("font", "fnt", nullptr);
  EXPECT_STREQ(Result, "keep");
  if (kAssertsOn) {
    ASSERT_EQ(m_Asserts.Count(), 3);
    for (const char* pText : {"pFilename", "pExtension", "pResult"}) EXPECT_TRUE(m_Asserts.Contains(pText));
    EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_CONDITION);
  }
}

TEST_F(FileChain, UnknownHandlesAreRefusedByEveryFunction) {
  m_Disc.Write("data.bin", "0123456789");
  RefreshDisc();
  uint32_t Stale = QFFile_Open("data.bin");
  ASSERT_NE(Stale, 0u);
  QFFile_Close(Stale);
  uint32_t Again = QFFile_Open("data.bin");
  EXPECT_NE(Again, Stale);  // numbers are never handed out twice
  char Buf[16];
  // Zero, a closed handle and two numbers that no open here returned. By handle the size of an
  // unknown file is 0, not the -1 given by name, and EOF is true, so a loop reading until the end
  // stops.
  for (uint32_t Bad : {0u, Stale, 0x12345678u, 0x80000000u}) {
    SCOPED_TRACE(Bad);
    EXPECT_EQ(QFFile_GetSize(Bad), 0);
    EXPECT_EQ(QFFile_ReadBytes(Bad, Buf, 4), 0);
    EXPECT_FALSE(QFFile_AdvancePtr(Bad, 1));
    EXPECT_EQ(QFFile_GetCurrentPtr(Bad), 0);
    EXPECT_TRUE(QFFile_EOF(Bad));
    EXPECT_EQ(QFFile_WriteBytes(Bad, Buf, 4), 0);
    // Closing the stale number must not close the same file reopened as Again.
    QFFile_Close(Bad);
    QFFile_CloseCreate(Bad);
  }
  // The real handle survived the attempts on the others.
  EXPECT_EQ(QFFile_ReadBytes(Again, Buf, 4), 4);
  QFFile_Close(Again);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(FileChain, NewFileSystemsAreAskedFirstAndLeaveTheChainWhenDestroyed) {
  m_Disc.Write("shared.txt", "disc");
  RefreshDisc();
  // Taken before the new file system exists, to compare with the chain once its scope has ended.
  const std::vector<uint32_t> Before = FileChainTypes();
  {
    tRecordingFileSystem Newer;
    Newer.m_Files["shared.txt"] = "newer";
    EXPECT_EQ(FileChainTypes().front(), Newer.GetType());
    void* p = nullptr;
    // The lengths show who answered: 5 for "newer", 4 for "disc".
    ASSERT_EQ(QFFile_ReadAll("shared.txt", XQMEM_NORMAL, &p, 1), 5);
    EXPECT_STREQ(static_cast<char*>(p), "newer");
    tXQMem::Release(p);
  }
  EXPECT_EQ(FileChainTypes(), Before);
  void* p = nullptr;
  ASSERT_EQ(QFFile_ReadAll("shared.txt", XQMEM_NORMAL, &p, 1), 4);
  EXPECT_STREQ(static_cast<char*>(p), "disc");
  tXQMem::Release(p);
}

TEST_F(FileChain, BaseFileSystemsKeepNoRetryPolicyAndHandlesDoNotReconnect) {
  // Puts a class that overrides none of the functions tested below into the chain, so the base
  // versions are covered as well.
  tRecordingFileSystem Extra;
  Extra.m_Files["x"] = "x";
  for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem()) {
    pFs->SetRetryPolicy(true, true, "title", "reinsert", "retry", "restart");
    // Every output starts with a value other than the expected one, so the getter has to write
    // them all.
    bool bRetry = true, bRestart = true;
    const char *p1 = "x", *p2 = "x", *p3 = "x", *p4 = "x";
    pFs->GetRetryPolicy(bRetry, bRestart, p1, p2, p3, p4);
    EXPECT_FALSE(bRetry);
    EXPECT_FALSE(bRestart);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(p3, nullptr);
    EXPECT_EQ(p4, nullptr);
    EXPECT_EQ(pFs->DoCreatePath("any"), 0);
    // Taken straight from the pool without opening a file, hence given back with ReleaseHandle at
    // the end of each pass.
    tFileSystem::tFileHandle* pHandle = pFs->GetNextHandle();
    ASSERT_NE(pHandle, nullptr);
    EXPECT_FALSE(pHandle->Disconnect());
    EXPECT_FALSE(pHandle->Reconnect());
    EXPECT_TRUE(pHandle->IsValid());
    EXPECT_EQ(pHandle->FileTime(), 0u);
    EXPECT_EQ(pHandle->GetPolicyFileSystem(), nullptr);
    pHandle->ReleaseHandle();
  }
}

TEST_F(FileChain, SearchRecordsAndNameCachesReleaseWhatTheyHold) {
  tFileSystem::tFind* pFind = tFileSystem::GetNextFind();
  ASSERT_NE(pFind, nullptr);
  tFileSystem* pDisc = nullptr;
  for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem())
    if (pFs->GetType() == tLegacyFileSystem::GetTypeID()) pDisc = pFs;
  ASSERT_NE(pDisc, nullptr);
  // Fills in the search record by hand. Close needs both the file system and its find handle to
  // return the handle to the right pool, which the count going from 1 to 0 confirms.
  pFind->m_pFileSystem = pDisc;
  pFind->m_pFindHandle = pDisc->GetNextFindHandle();
  ASSERT_NE(pFind->m_pFindHandle, nullptr);
  EXPECT_EQ(pDisc->GetNumFindHandles(), 1);
  const char* pA = pFind->m_NameCache.Add("alpha");
  // A long second name checks that adding it leaves the pointer to the first one valid.
  const char* pB = pFind->m_NameCache.Add(std::string(5000, 'b').c_str());
  ASSERT_TRUE(pA && pB);
  EXPECT_STREQ(pA, "alpha");
  EXPECT_EQ(std::strlen(pB), 5000u);
  pFind->Close();
  EXPECT_FALSE(pFind->m_bInUse);
  EXPECT_EQ(pFind->m_pFileSystem, nullptr);
  EXPECT_EQ(pDisc->GetNumFindHandles(), 0);

  // An empty pattern accepts every name tried except the folder entries "." and "..".
  EXPECT_FALSE(tFileSystem::tFindHandle::NameMatch(".", ""));
  EXPECT_FALSE(tFileSystem::tFindHandle::NameMatch("..", ""));
  EXPECT_TRUE(tFileSystem::tFindHandle::NameMatch("file.txt", ""));
  // Checked before the next call, which does raise an assert.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // A true result does not show that the pattern was applied; the assert says that patterns are
  // not matched.
  EXPECT_TRUE(tFileSystem::tFindHandle::NameMatch("file.txt", "*.txt"));
  EXPECT_EQ(m_Asserts.Contains("5;Currently no pattern matching in tFindHandle"), kAssertsOn);
}

TEST_F(FileChain, TwoThreadsOpenAndReadTogether) {
  // Each file has its own length and letter, from 1000 'a' to 1007 'h', so data from the wrong
  // file is noticed.
  for (int i = 0; i < 8; ++i) m_Disc.Write("t/f" + std::to_string(i), std::string(size_t(1000 + i), char('a' + i)));
  RefreshDisc();
  std::atomic<int> Failures{0};
  // One thread takes the even files and the other the odd ones. They never share a file, only the
  // chain and its handles. Failures are counted atomically and checked after both threads have
  // joined.
  auto Worker = [&](int Start) {
    for (int Round = 0; Round < 50; ++Round)
      for (int i = Start; i < 8; i += 2) {
        const std::string Name = "T\\F" + std::to_string(i);
        uint32_t File = QFFile_Open(Name.c_str());
        char Buf[2000];
        // The order matters: a failed open skips the read, and Buf[999] is looked at only once the
        // count shows that it was filled.
        if (!File || QFFile_ReadBytes(File, Buf, sizeof(Buf)) != 1000 + i || Buf[999] != char('a' + i)) ++Failures;
        QFFile_Close(File);
      }
  };
  std::thread A(Worker, 0), B(Worker, 1);
  A.join();
  B.join();
  EXPECT_EQ(Failures.load(), 0);
}

}  // namespace
