/*
 * These tests cover paths that name a range of memory instead of a disc file, written as a star, a
 * hexadecimal address, a comma and a hexadecimal length. MakeMemoryFilePath only writes such a
 * path, while QFFile_CreateMemPath also registers the range. A path is served when its range lies
 * in the heaps' arenas or in a registered range, and only a limited number of registrations is
 * kept. Static buffers stand for memory outside the heaps.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/OS.h"
#include "QFFile/FileSystem.h"
#include "QFFile/MemoryFileSystem.h"
#include "QFFile/QFFile.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

class MemFile : public FileLayerTest {};

TEST_F(MemFile, PathsNameTheRangeInHexadecimal) {
  char Path[QFFILE_MEMPATH_LENGTH];
  // The length is hexadecimal as well: 256 is written as 100.
  tMemoryFileSystem::MakeMemoryFilePath(Path, reinterpret_cast<void*>(0x80001000u), 256);
  EXPECT_STREQ(Path, "*80001000,100");
  // The largest address and length give the longest path: 1 + 16 + 1 + 8 = 26 characters. The
  // check below also keeps room for the final zero.
  tMemoryFileSystem::MakeMemoryFilePath(Path, reinterpret_cast<void*>(UINTPTR_MAX), 0xFFFFFFFFu);
  EXPECT_STREQ(Path, "*ffffffffffffffff,ffffffff");
  EXPECT_LT(std::strlen(Path), size_t(QFFILE_MEMPATH_LENGTH));
}

TEST_F(MemFile, ABufferIsServedExactly) {
  unsigned char* pBuffer = static_cast<unsigned char*>(tXQMem::Claim(256, XQMEM_NORMAL, __LINE__, "test"));
  ASSERT_NE(pBuffer, nullptr);
  for (int i = 0; i < 256; ++i) pBuffer[i] = static_cast<unsigned char>(i);
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(pBuffer, 256, Path);
  char Expected[QFFILE_MEMPATH_LENGTH];
  std::snprintf(Expected, sizeof(Expected), "*%" PRIxPTR ",100", reinterpret_cast<uintptr_t>(pBuffer));
  EXPECT_STREQ(Path, Expected);

  EXPECT_EQ(QFFile_GetSize(Path), 256);
  tFileSystem::tFileHandle* pFile = tFileSystem::OpenRead(Path, 0);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->GetParentFileSystem()->GetType(), tMemoryFileSystem::GetTypeID());
  EXPECT_TRUE(pFile->IsInMemory());
  unsigned char Out[300];
  // A file handle refuses a read beyond the end as a whole: 257 of 256 bytes gives 0 and does not
  // move. QFFile_ReadBytes instead shortens the request, as the read of 100 at position 250 shows
  // by returning 6.
  EXPECT_EQ(pFile->Read(Out, 257), 0);
  EXPECT_EQ(pFile->Position(), 0);
  EXPECT_EQ(pFile->Read(Out, 256), 256);
  EXPECT_EQ(std::memcmp(Out, pBuffer, 256), 0);
  EXPECT_EQ(pFile->Read(Out, 1), 0);
  EXPECT_FALSE(pFile->SeekForward(1));
  pFile->Close();

  uint32_t File = QFFile_Open(Path);
  EXPECT_TRUE(QFFile_AdvancePtr(File, 250));
  // 250 + 7 is 257, one past the end, so the position stays at 250.
  EXPECT_FALSE(QFFile_AdvancePtr(File, 7));
  EXPECT_EQ(QFFile_ReadBytes(File, Out, 100), 6);
  EXPECT_TRUE(QFFile_EOF(File));
  QFFile_Close(File);

  // A range inside the heaps' arenas needs no registration.
  char Plain[QFFILE_MEMPATH_LENGTH];
  tMemoryFileSystem::MakeMemoryFilePath(Plain, pBuffer + 16, 64);
  if (HostOSInArenas(pBuffer, 256)) {
    EXPECT_TRUE(QFFile_Exists(Plain));
  }
  tXQMem::Release(pBuffer);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MemFile, MemoryNeverDescribedIsNotServed) {
  static char Unregistered[64] = "not for reading";
  char Path[QFFILE_MEMPATH_LENGTH];
  // Nothing registers this buffer, so its well-formed path is refused by existence, size and read
  // alike.
  tMemoryFileSystem::MakeMemoryFilePath(Path, Unregistered, sizeof(Unregistered));
  EXPECT_FALSE(QFFile_Exists(Path));
  EXPECT_EQ(QFFile_GetSize(Path), -1);
  void* p = nullptr;
  EXPECT_EQ(QFFile_ReadAll(Path, XQMEM_NORMAL, &p, 0), 0);
  EXPECT_EQ(m_Asserts.Contains("outside the heaps and the registered ranges", true), kAssertsOn);

  // A registered range serves what lies inside it and nothing beyond.
  static char Registered[64] = "registered";
  char Whole[QFFILE_MEMPATH_LENGTH], Part[QFFILE_MEMPATH_LENGTH], Beyond[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(Registered, sizeof(Registered), Whole);
  tMemoryFileSystem::MakeMemoryFilePath(Part, Registered + 8, 8);
  // 8 + 57 = 65, one byte more than the registered 64.
  tMemoryFileSystem::MakeMemoryFilePath(Beyond, Registered + 8, 57);
  EXPECT_TRUE(QFFile_Exists(Whole));
  EXPECT_TRUE(QFFile_Exists(Part));
  EXPECT_FALSE(QFFile_Exists(Beyond));

  // Malformed paths: missing parts, a digit that is not hexadecimal, a surplus field, stray spaces
  // and numbers with too many digits. The last is well formed but names an empty range at address
  // 0.
  for (const char* pName : {"*", "*,", "*12", "*12,", "*g,1", "*1,2,3", "*1,2 ", "* 1,2", "*00000000000000001,1",
                            "*1,123456789", "*0,0"}) {
    SCOPED_TRACE(pName);
    EXPECT_FALSE(QFFile_Exists(pName));
  }
}

TEST_F(MemFile, TheNewestRegisteredRangesAreKept) {
  static char Buffers[QFFILE_MAX_MEMRANGES + 1][8];
  char Paths[QFFILE_MAX_MEMRANGES + 1][QFFILE_MEMPATH_LENGTH];
  // The loop registers one range more than can be kept, so the first and oldest is the one that
  // drops out.
  for (int i = 0; i <= QFFILE_MAX_MEMRANGES; ++i) QFFile_CreateMemPath(Buffers[i], 8, Paths[i]);
  EXPECT_FALSE(QFFile_Exists(Paths[0]));
  for (int i = 1; i <= QFFILE_MAX_MEMRANGES; ++i) EXPECT_TRUE(QFFile_Exists(Paths[i])) << i;
  // Describing a range again that is still kept does not push another out.
  QFFile_CreateMemPath(Buffers[1], 8, Paths[1]);
  EXPECT_TRUE(QFFile_Exists(Paths[2]));
}

}  // namespace
