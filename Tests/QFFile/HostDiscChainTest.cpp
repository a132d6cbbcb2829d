/*
 * These tests follow names through the whole chain of file systems to two host folders: the disc
 * folder, which is read, and the write folder, which receives created files. Each test fills the
 * disc folder first and calls RefreshDisc before looking anything up. Lookups then go through the
 * QFFile calls, and the created file is also checked directly in the write folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "QFFile/QFFile.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Every file below a folder with its contents, for before-and-after checks.
std::vector<std::pair<std::string, std::string>> Snapshot(const TempFolder& Folder) {
  // Folders are recorded as "<dir>", so even an added empty folder makes two snapshots differ.
  std::vector<std::pair<std::string, std::string>> Files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(Folder.Path())) {
    std::string Rel = std::filesystem::relative(e.path(), Folder.Path()).string();
    Files.emplace_back(Rel, e.is_regular_file() ? Folder.Read(Rel) : std::string("<dir>"));
  }
  // Directory iteration has no fixed order; without the sort two equal trees could compare
  // unequal.
  std::sort(Files.begin(), Files.end());
  return Files;
}

class HostDiscChain : public FileLayerTest {};

TEST_F(HostDiscChain, DiscNamesAreFoundWhateverTheirCaseAndSeparators) {
  m_Disc.Write("Text/FrontEnd/EnGB.dat", "table");
  m_Disc.Write("Startup/EnGB.txt", "intro");
  RefreshDisc();
  for (const char* pName : {"text\\frontend\\enGB.dat", "//TEXT/frontend/ENGB.DAT", "Text/FrontEnd/EnGB.dat",
                            "|text\\FRONTEND\\engb.dat"}) {
    SCOPED_TRACE(pName);
    void* p = nullptr;
    EXPECT_EQ(QFFile_ReadAll(pName, XQMEM_NORMAL, &p, 1), 5);
    if (p) {
      EXPECT_STREQ(static_cast<char*>(p), "table");
    }
    tXQMem::Release(p);
  }
  EXPECT_TRUE(QFFile_Exists("startup\\engb.txt"));
}

TEST_F(HostDiscChain, NamesNeverLeaveTheDiscFolder) {
  TempFolder Outside("orbian-outside");
  Outside.Write("secret", "no");
  m_Disc.Write("inside.txt", "yes");
  // The link lies inside the disc folder and its name looks harmless; only its target is outside.
  ASSERT_EQ(symlink((Outside / "secret").c_str(), (m_Disc / "link").c_str()), 0);
  // The folder must exist so that "sub\..\..\secret" passes through a real one: the first ".."
  // returns to the disc root and the second leaves it.
  m_Disc.MakeFolder("sub");
  RefreshDisc();
  for (const char* pName : {"..\\secret", "../../etc/passwd", "sub\\..\\..\\secret", "link", "/etc/passwd"}) {
    SCOPED_TRACE(pName);
    EXPECT_FALSE(QFFile_Exists(pName));
    EXPECT_EQ(QFFile_GetSize(pName), -1);
  }
  // A dot that stays inside still works, so the refusals above do not come from a lookup that
  // fails for every name.
  EXPECT_TRUE(QFFile_Exists("./inside.txt"));
}

TEST_F(HostDiscChain, CreatedFilesGoToTheWriteFolder) {
  m_Disc.Write("data.bin", "disc data");
  RefreshDisc();
  const auto DiscBefore = Snapshot(m_Disc);
  EXPECT_FALSE(QFFile_Exists("gestures\\temp\\gesture_000.ges"));
  uint32_t File = QFFile_Create("gestures\\temp\\gesture_000.ges");
  ASSERT_NE(File, 0u);
  EXPECT_EQ(QFFile_WriteBytes(File, "gesture", 7), 1);
  // The size is asked through the handle while the file is still open for writing.
  EXPECT_EQ(QFFile_GetSize(File), 7);
  QFFile_CloseCreate(File);
  EXPECT_EQ(m_Out.Read("out/gestures/temp/gesture_000.ges"), "gesture");
  EXPECT_TRUE(QFFile_Exists("gestures\\temp\\gesture_000.ges"));
  EXPECT_EQ(QFFile_GetSize("Gestures/Temp/GESTURE_000.ges"), 7);
  // Tools number their output by trying names: the next free one is 001.
  EXPECT_FALSE(QFFile_Exists("gestures\\temp\\gesture_001.ges"));
  // The disc folder is never written.
  File = QFFile_Create("data.bin");
  QFFile_WriteBytes(File, "x", 1);
  QFFile_CloseCreate(File);
  EXPECT_EQ(Snapshot(m_Disc), DiscBefore);
  // A name that climbs out and an empty name both give 0, the value that stands for no file.
  EXPECT_EQ(QFFile_Create("..\\escape.txt"), 0u);
  EXPECT_EQ(QFFile_Create(""), 0u);
}

}  // namespace
