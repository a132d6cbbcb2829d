/*
 * These tests cover the table of name pairs that sends a request for one file to another.
 * QFFile_SetupNameRemapping fills the table from an array of alternating from and to names that
 * ends in null, and QFFile_CheckForRemappedName looks up a single name. When a file is opened, the
 * head of the chain tries the replacement through the chain again and hands out its own handle
 * around the result, or passes the name on. Since a replacement can itself be replaced, a limit on
 * redirects ends cycles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFFile/FileSystem.h"
#include "QFFile/QFFile.h"
#include "QFFile/RedirectFileSystems.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

class NameRemap : public FileLayerTest {
 protected:
  std::string ReadAll(const char* pName) {
    void* p = nullptr;
    int32_t n = QFFile_ReadAll(pName, XQMEM_NORMAL, &p, 0);
    std::string s(p ? static_cast<char*>(p) : "", size_t(n));
    tXQMem::Release(p);
    return p ? s : "<none>";
  }
  static tFileSystem* FindFileSystem(uint32_t Type) {
    // Returns the first match from the root on, or null. The callers use the result directly, so
    // the type must be in the chain.
    for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem())
      if (pFs->GetType() == Type) return pFs;
    return nullptr;
  }
};

TEST_F(NameRemap, ThirtyThreePairsKeepThirtyTwo) {
  std::vector<std::string> Strings;
  for (int i = 1; i <= 33; ++i) {
    Strings.push_back("from" + std::to_string(i));
    Strings.push_back("to" + std::to_string(i));
  }
  std::vector<const char*> Pairs;
  // The pointers are collected only when Strings is complete: a vector that grows can move its
  // strings and leave earlier pointers invalid.
  for (const std::string& s : Strings) Pairs.push_back(s.c_str());
  Pairs.push_back(nullptr);
  QFFile_SetupNameRemapping(Pairs.data(), false);
  EXPECT_STREQ(QFFile_CheckForRemappedName("from1"), "to1");
  EXPECT_STREQ(QFFile_CheckForRemappedName("from31"), "to31");
  const char* pFrom32 = "from32";
  // For a name without a pair the very pointer passed in comes back, which is why pointers are
  // compared here and not text.
  EXPECT_EQ(QFFile_CheckForRemappedName(pFrom32), pFrom32);
  // Once the table is full, a further pair takes the last place: pair 33 replaces pair 32, so
  // "from32" is lost and "from33" is found.
  EXPECT_STREQ(QFFile_CheckForRemappedName("from33"), "to33");
  EXPECT_EQ(m_Asserts.Contains(
                "QFFile_SetupNameRemapping: Maximum number of replace pairs reached (MAX_REPLACEPAIRS = 32)"),
            kAssertsOn);
}

TEST_F(NameRemap, LookupsIgnoreCaseAndSeparatorsAndTablesCanBeExtendedOrEmptied) {
  const char* A[] = {"Fonts\\Title.fnt", "fonts\\remapped.fnt", nullptr};
  const char* B[] = {"other", "elsewhere", nullptr};
  QFFile_SetupNameRemapping(A, false);
  // true adds to the table and false starts it anew, so after these two calls both pairs are
  // present.
  QFFile_SetupNameRemapping(B, true);
  EXPECT_STREQ(QFFile_CheckForRemappedName("fonts/title.FNT"), "fonts\\remapped.fnt");
  EXPECT_STREQ(QFFile_CheckForRemappedName("OTHER"), "elsewhere");
  // The whole name has to match: one character fewer, one more at either end, or an empty name
  // finds nothing.
  for (const char* pName : {"fonts/title.fn", "fonts/title.fntx", "xfonts/title.fnt", ""})
    EXPECT_EQ(QFFile_CheckForRemappedName(pName), pName);
  QFFile_SetupNameRemapping(B, false);
  const char* pTitle = "fonts\\title.fnt";
  EXPECT_EQ(QFFile_CheckForRemappedName(pTitle), pTitle);
  // A null array with false leaves the table empty.
  QFFile_SetupNameRemapping(nullptr, false);
  const char* pOther = "other";
  EXPECT_EQ(QFFile_CheckForRemappedName(pOther), pOther);
  EXPECT_EQ(QFFile_CheckForRemappedName(nullptr), nullptr);
}

TEST_F(NameRemap, RemappedNamesAreServedFromTheHeadOrPassedOn) {
  m_Disc.Write("font.fnt", "default font");
  m_Disc.Write("b.txt", "bee");
  m_Disc.Write("a.txt", "ay");
  RefreshDisc();
  const char* Pairs[] = {"font.fnt", "missing.fnt", "A.TXT", "b.txt", nullptr};
  QFFile_SetupNameRemapping(Pairs, false);
  // Nothing serves the replacement: the disc still receives the name as asked.
  EXPECT_EQ(ReadAll("font.fnt"), "default font");
  // A replacement that exists is served in its place.
  tFileSystem::tFileHandle* pFile = tFileSystem::OpenRead("a.txt", 0);
  ASSERT_NE(pFile, nullptr);
  // The handle belongs to the replacing file system, and length, read and position are passed
  // through to the file behind it.
  EXPECT_EQ(pFile->GetParentFileSystem()->GetType(), tNameReplaceSystem::GetTypeID());
  char Buf[8] = {};
  EXPECT_EQ(pFile->Length(), 3);
  EXPECT_EQ(pFile->Read(Buf, 3), 3);
  EXPECT_EQ(pFile->Position(), 3);
  EXPECT_STREQ(Buf, "bee");
  pFile->Close();
  // Closing the outer handle must also give it back, or the count would stay at 1.
  EXPECT_EQ(FindFileSystem(tNameReplaceSystem::GetTypeID())->GetNumHandles(), 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(NameRemap, ANameMappedToItselfPassesOnUnchanged) {
  m_Disc.Write("self.txt", "self");
  m_Disc.Write("next.txt", "next");
  RefreshDisc();
  // "next.txt" has null as its to name. This ends the array as well, so the pair after it is never
  // read.
  const char* Pairs[] = {"self.txt", "SELF.TXT", "next.txt", nullptr, "never.txt", "installed.txt", nullptr};
  QFFile_SetupNameRemapping(Pairs, false);
  const char* pSelf = "self.txt";
  EXPECT_EQ(QFFile_CheckForRemappedName(pSelf), pSelf);
  const char* pNext = "next.txt";
  EXPECT_EQ(QFFile_CheckForRemappedName(pNext), pNext);  // a null to-name maps to itself...
  const char* pNever = "never.txt";
  EXPECT_EQ(QFFile_CheckForRemappedName(pNever), pNever);  // ...and ends the array
  tFileSystem::tFileHandle* pFile = tFileSystem::OpenRead("self.txt", 0);
  ASSERT_NE(pFile, nullptr);
  // A name mapped to itself takes no redirecting handle; otherwise the request would come round
  // again until the limit.
  EXPECT_NE(pFile->GetParentFileSystem()->GetType(), tNameReplaceSystem::GetTypeID());
  pFile->Close();
  EXPECT_EQ(ReadAll("next.txt"), "next");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(NameRemap, ACycleStopsAtTheRedirectLimit) {
  const char* Pairs[] = {"ping", "pong", "pong", "ping", nullptr};
  QFFile_SetupNameRemapping(Pairs, false);
  EXPECT_FALSE(QFFile_Exists("ping"));
  if (kAssertsOn) {
    // The limit is reached deep inside nested opens, yet it is reported once and not again at each
    // level on the way out.
    EXPECT_EQ(m_Asserts.CountContaining("redirected more than 8 times"), 1);
  }
  // A cycle through the variants and the remapping ends the same way.
  QFFile_MultiResAddPath("", 640, 480, 0, false, true);
  const char* Loop[] = {"loop", "!loop", nullptr};
  QFFile_SetupNameRemapping(Loop, false);
  // Removes the report of the first cycle, so the count of 1 below belongs to the second alone.
  m_Asserts.Clear();
  EXPECT_FALSE(QFFile_Exists("loop"));
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.CountContaining("redirected more than 8 times"), 1);
  }
  // Every handle taken during the redirects has to be given back when the open fails.
  for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem())
    EXPECT_EQ(pFs->GetNumHandles(), 0);
}

TEST_F(NameRemap, RedirectingHandlesWithoutAParentReportEachUse) {
  for (uint32_t Type : {tNameReplaceSystem::GetTypeID(), tMultiresSystem::GetTypeID()}) {
    m_Asserts.Clear();
    // A handle taken directly from the file system has opened nothing, so it has no parent to pass
    // calls to.
    tFileSystem::tFileHandle* pHandle = FindFileSystem(Type)->GetNextHandle();
    ASSERT_NE(pHandle, nullptr);
    char c;
    EXPECT_FALSE(pHandle->IsOpen());
    EXPECT_EQ(pHandle->Length(), 0);
    EXPECT_EQ(pHandle->Position(), 0);
    EXPECT_FALSE(pHandle->SeekForward(1));
    EXPECT_EQ(pHandle->Read(&c, 1), 0);
    EXPECT_FALSE(pHandle->CloseFile());
    pHandle->ReleaseHandle();
    // Only the return values can be checked without asserts; continue still goes on to the second
    // type.
    if (!kAssertsOn) continue;
    std::vector<std::string> Texts;
    for (const RecordedAssert& A : m_Asserts.Asserts()) {
      Texts.push_back(A.m_Message);
      EXPECT_EQ(A.m_EffectiveLevel, ASSERT_ERROR);
    }
    // Six calls give five messages: IsOpen answers false silently, as being closed is a valid
    // state. Both types must report the same texts in the same order.
    EXPECT_EQ(Texts, (std::vector<std::string>{"6;No parent but trying to attain length",
                                               "6;No parent but trying to attain position",
                                               "6;No parent but trying to seek", "6;No parent but trying to read",
                                               "6;No parent but trying to close file"}));
  }
}

}  // namespace
