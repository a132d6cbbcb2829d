// The debug log: its header, its lines, and the names the registry may give it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugStream.h"
#include "Support/DebugModule.h"
#include "Support/FakeEngineEntry.h"
#include "Support/TempFolder.h"

namespace {

// Checks what the debug log writes to disk and when it writes nothing. The fixture points the
// debug module at a temporary disc folder and out folder and fixes the clock. A test then puts a
// name under the registry key debuglog, calls QFDebug_Initialise, prints, and reads the folder
// back. The key must be set before the start-up, because that is where the log is opened.
// ORBIAN_RELEASE_BUILD decides whether the writing tests or the one for a silent release are
// built.
const std::string Dashes = "------------------------------------------";

// Files below a folder, as relative paths.
std::vector<std::string> FilesBelow(const std::string& Folder) {
  // With the error_code a folder that cannot be opened yields the end iterator, and so an empty
  // list instead of an exception. The order of the entries is not defined.
  std::vector<std::string> Files;
  std::error_code Error;
  for (auto It = std::filesystem::recursive_directory_iterator(Folder, Error);
       It != std::filesystem::recursive_directory_iterator(); ++It)
    Files.push_back(std::filesystem::relative(It->path(), Folder).string());
  return Files;
}

class QFDebugLog : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root.MakeFolder("disc");
    m_Root.MakeFolder("out");
    m_Debug.UseWriteFolder(m_Root / "disc", m_Root / "out");
    // A fixed time lets the header be compared whole. It is printed day first and without padding:
    // 7/3/2024 9:5:30.
    FakeEntry_SetDate(tQFRTC{2024, 3, 7, 9, 5, 30, 4});
  }
  // The fake clock is shared by the whole program, so it is set back for the tests that follow.
  void TearDown() override { FakeEntry_SetDate(tQFRTC{2000, 1, 1, 0, 0, 0, 6}); }

  // Declared before m_Debug and so destroyed after it: the folders outlive the module that writes
  // into them.
  TempFolder m_Root{"orbian-debuglog"};
  DebugModule m_Debug;
};

}  // namespace

TEST(QFDebugLogName, OnlyBareNamesAreAccepted) {
  const std::pair<const char*, bool> Cases[] = {
      {"mylog", true},    {"my.log", true},      {"Debug_01", true}, {"../x", false}, {"a/b", false},
      {"a\\b", false},    {"/tmp/x", false},     {".hidden", false}, {"a..b", false}, {"", false},
      {nullptr, false},
  };
  for (const auto& C : Cases) EXPECT_EQ(QFDebug_IsValidLogName(C.first), C.second) << (C.first ? C.first : "null");
  // 120 characters is the longest name accepted; 121 is refused.
  EXPECT_TRUE(QFDebug_IsValidLogName(std::string(120, 'n').c_str()));
  EXPECT_FALSE(QFDebug_IsValidLogName(std::string(121, 'n').c_str()));
}

#if !ORBIAN_RELEASE_BUILD

TEST_F(QFDebugLog, HeaderThenEveryPrintWithCRLF) {
  m_Debug.SetReg("debuglog", "mylog");
  QFDebug_Initialise();
  const std::string Header = Dashes + "\r\n\r\n\r\n" + "DEBUG LOG for version 'Debug Wii version'\r\n\r\n\r\n" +
                             "Created : 7/3/2024 9:5:30\r\n\r\n\r\n" + Dashes + "\r\n\r\n\r\n";
  EXPECT_EQ(m_Root.Read("out/mylog.txt"), Header);

  // In the file the text gets a prefix, CRLF line ends and a blank line after it. The channel
  // keeps the text as it was given.
  QFDebug_Printf("a\nb");
  EXPECT_EQ(m_Root.Read("out/mylog.txt"), Header + "PRINTF: a\r\nb\r\n\r\n");
  EXPECT_EQ(m_Debug.Channel(), "a\nb");

  // Reports are logged as they are printed.
  int32_t Flag = 0;
  MSDebug_AssertFired("file.cpp", 10, "Fn", "boom", &Flag, ASSERT_DEFAULT);
  EXPECT_NE(m_Root.Read("out/mylog.txt").find("Thread: Main\r\n[Owner] Default assertion fired"), std::string::npos);

  // The log's own stream: long text is cut at 1,016 characters plus the end.
  tQFDebugStream* pLog = tQFDebug::GetFileStream();
  ASSERT_NE(pLog, nullptr);
  const size_t Before = m_Root.Read("out/mylog.txt").size();
  // The limit counts the bytes written, not the characters given: 2000 newlines would need 4000
  // bytes as CRLF, but the file grows by 1016 and the 4 bytes of the closing line ends.
  pLog->Output(std::string(2000, '\n').c_str());
  EXPECT_EQ(m_Root.Read("out/mylog.txt").size(), Before + 1016 + 4);
  pLog->Close();
  QFDebug_Print("not logged");
  EXPECT_EQ(m_Root.Read("out/mylog.txt").size(), Before + 1020);
}

TEST_F(QFDebugLog, RefusedNamesWriteNothingAnywhere) {
  for (const char* pName : {"../x", "a/b", "/tmp/orbian-debuglog-absolute", "..", ".x"}) {
    // A module of its own for each name, so that every start-up reads the key afresh.
    DebugModule Debug;
    Debug.UseWriteFolder(m_Root / "disc", m_Root / "out");
    Debug.SetReg("debuglog", pName);
    QFDebug_Initialise();
    QFDebug_Printf("line\n");
    EXPECT_EQ(Debug.CountInChannel("Debug log not opened"), 1) << pName;
    // Both orders are accepted because the folder listing has no fixed one. The absolute name
    // would land outside m_Root, so it is looked for separately below.
    EXPECT_TRUE(FilesBelow(m_Root.Path()) == (std::vector<std::string>{"disc", "out"}) ||
                FilesBelow(m_Root.Path()) == (std::vector<std::string>{"out", "disc"}))
        << pName;
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/orbian-debuglog-absolute.txt"));
  EXPECT_FALSE(std::filesystem::exists(m_Root / "x.txt"));
}

TEST_F(QFDebugLog, NoneOpensNoLog) {
  // A value that begins with None is a choice, not a bad name, so no complaint is printed either.
  m_Debug.SetReg("debuglog", "None please");
  QFDebug_Initialise();
  QFDebug_Printf("line\n");
  EXPECT_TRUE(FilesBelow(m_Root / "out").empty());
  EXPECT_EQ(m_Debug.CountInChannel("Debug log not opened"), 0);
}

TEST_F(QFDebugLog, AFileThatCannotBeOpenedIsSkipped) {
  m_Debug.SetReg("debuglog", "mylog");
  // The folder takes the log's file name, which makes the open fail. Printing must go on without
  // the file.
  m_Root.MakeFolder("out/mylog.txt");  // a folder where the file would go
  QFDebug_Initialise();
  QFDebug_Printf("still printed\n");
  EXPECT_EQ(m_Debug.Channel(), "still printed\n");
}

#else

TEST_F(QFDebugLog, ReleaseWritesNoLog) {
  m_Debug.SetReg("debuglog", "mylog");
  QFDebug_Initialise();
  QFDebug_Printf("line\n");
  tQFDebugStream* pLog = tQFDebug::GetFileStream();
  ASSERT_NE(pLog, nullptr);
  // Even opening the stream by hand and writing to it must leave the folder empty in a release
  // build.
  pLog->Open("mylog");
  pLog->Output("text");
  EXPECT_TRUE(FilesBelow(m_Root / "out").empty());
}

#endif
