/*
 * Runs the disc service against real temporary folders: one stands for the disc, one takes created
 * files, and a third lies outside both to show that nothing leaks in or out. The fixture writes
 * the disc's files first, then points the service at the folders and clears its injected states
 * and log, because that state is shared by the whole process. The tests then go through name
 * lookup, reads, injected and lasting drive errors, folder listing, file creation and lookups from
 * two threads. A test that changes a folder behind the service's back sets the folders again,
 * since folder contents are indexed once and kept.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/OS.h"
#include "Support/TempFolder.h"

namespace {

// A disc folder and a write folder side by side, with the disc service on them.
class HostDisc : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Disc.Write("Text/FrontEnd/EnGB.dat", "english table");
    m_Disc.Write("Startup/EnGB.txt", "intro");
    m_Disc.Write("data.bin", std::string(100, 'd'));
    // The write folder is a subfolder that does not exist yet, so a name starting with ../ would
    // land in m_Out itself, where the tests can look for it.
    HostDVDSetFolders(m_Disc.Path(), m_Out.Path() + "/out");
    HostDVDClearInjectedStates();
    HostDVDClearLog();
    HostDVDSetLogging(true);
  }
  // Logging, the log and the injected states outlive the fixture, so they are reset here to keep
  // one test from affecting the next.
  void TearDown() override {
    HostDVDSetLogging(false);
    HostDVDClearLog();
    HostDVDClearInjectedStates();
  }

  // The contents of a disc file found by its console name; "" when not found.
  std::string ReadAll(const char* name) {
    DVDFileInfo info;
    if (!DVDOpen(name, &info)) return std::string();
    std::string data(info.length, '\0');
    EXPECT_TRUE(DVDReadAsyncPrio(&info, data.data(), static_cast<int32_t>(data.size()), 0, nullptr, DVD_PRIO_MEDIUM));
    data.resize(DVDGetTransferredSize(&info));
    DVDClose(&info);
    return data;
  }

  TempFolder m_Disc{"orbian-disc"};
  TempFolder m_Out{"orbian-out"};
  TempFolder m_Outside{"orbian-outside"};
};

TEST_F(HostDisc, NamesAreFoundWithoutCase) {
  for (const char* name : {"Text/FrontEnd/EnGB.dat", "text/frontend/enGB.dat", "//TEXT/frontend/ENGB.DAT",
                           "/./text//FrontEnd/./EnGB.dat", "startup/engb.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_GE(DVDConvertPathToEntrynum(name), 0);
  }
  EXPECT_EQ(ReadAll("text/frontend/enGB.dat"), "english table");
  // One entry, whatever the spelling.
  EXPECT_EQ(DVDConvertPathToEntrynum("TEXT/FRONTEND/ENGB.DAT"), DVDConvertPathToEntrynum("Text/FrontEnd/EnGB.dat"));
  EXPECT_EQ(DVDConvertPathToEntrynum("text/frontend/missing.dat"), -1);
  EXPECT_EQ(DVDConvertPathToEntrynum("text/frontend/engb.dat/more"), -1);  // a file is no folder
  // Only A-Z fold: other bytes must match exactly.
  m_Disc.Write("caf\xC3\xA9.txt", "x");
  // Setting the folders again drops the index built by the lookups above, which does not hold the
  // new file.
  HostDVDSetFolders(m_Disc.Path(), "");
  EXPECT_GE(DVDConvertPathToEntrynum("CAF\xC3\xA9.TXT"), 0);
  // C3 A9 and C3 89 are the small and capital forms of one accented letter in UTF-8; they differ
  // as bytes, so the name is not found.
  EXPECT_EQ(DVDConvertPathToEntrynum("caf\xC3\x89.txt"), -1);
}

TEST_F(HostDisc, EntriesDifferingOnlyInCaseGiveTheFirstInByteOrder) {
  // The lower-case spelling is written first, so the expected result cannot come from the order of
  // creation.
  m_Disc.Write("Mixed/aB.txt", "lower first");
  m_Disc.Write("Mixed/Ab.txt", "upper first");
  HostDVDSetFolders(m_Disc.Path(), "");
  EXPECT_EQ(ReadAll("mixed/AB.TXT"), "upper first");  // 'A' (0x41) sorts before 'a'
}

TEST_F(HostDisc, NothingOutsideTheFolderIsReached) {
  m_Outside.Write("secret", "do not read");
  m_Outside.Write("dir/secret", "do not read");
  m_Disc.Write("inner/target.txt", "inside");
  ASSERT_EQ(symlink((m_Outside / "secret").c_str(), (m_Disc / "leak").c_str()), 0);
  ASSERT_EQ(symlink(m_Outside.Path().c_str(), (m_Disc / "outdir").c_str()), 0);
  // The target is resolved from inner, so the two steps up lead to the parent of the disc folder.
  ASSERT_EQ(symlink("../..", (m_Disc / "inner/up").c_str()), 0);
  ASSERT_EQ(symlink((m_Disc / "inner/target.txt").c_str(), (m_Disc / "alias.txt").c_str()), 0);
  HostDVDSetFolders(m_Disc.Path(), "");

  // Names the outside folder by its last path component. With both temporary folders under one
  // parent this path leads to a real file, so the refusal cannot be put down to a missing one.
  std::string rel = "../" + m_Outside.Path().substr(m_Outside.Path().rfind('/') + 1) + "/secret";
  for (const char* name : {"../secret", "../../etc/passwd", "text/../../secret", "leak", "outdir/secret",
                           "outdir/dir/secret", "inner/up/etc/passwd", "inner/up"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DVDConvertPathToEntrynum(name), -1);
  }
  EXPECT_EQ(DVDConvertPathToEntrynum(rel.c_str()), -1);
  // A link that stays inside is an ordinary entry.
  EXPECT_EQ(ReadAll("ALIAS.txt"), "inside");
  // Links that lead out must be left out of listings too, not merely refused on lookup.
  DVDDir dir;
  ASSERT_TRUE(DVDOpenDir("/", &dir));
  DVDDirEntry e;
  while (DVDReadDir(&dir, &e)) {
    EXPECT_STRNE(e.name, "leak");
    EXPECT_STRNE(e.name, "outdir");
  }
  DVDCloseDir(&dir);
}

TEST_F(HostDisc, ReadsTransferWhatExistsAndRecordThePriority) {
  DVDFileInfo info;
  int32_t entry = DVDConvertPathToEntrynum("data.bin");
  ASSERT_TRUE(DVDFastOpen(entry, &info));
  EXPECT_EQ(info.length, 100u);
  char buf[128];
  // The file has 100 bytes, so a request for 128 from offset 96 transfers 4 and still ends
  // normally.
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 128, 96, nullptr, DVD_PRIO_HIGHEST));
  EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
  EXPECT_EQ(DVDGetTransferredSize(&info), 4u);
  // Starting past the end is accepted as well and transfers nothing.
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 32, 128, nullptr, DVD_PRIO_LOW));
  EXPECT_EQ(DVDGetTransferredSize(&info), 0u);
  ASSERT_TRUE(DVDSeekAsyncPrio(&info, 64, nullptr, DVD_PRIO_MEDIUM));
  ASSERT_TRUE(DVDClose(&info));
  EXPECT_FALSE(DVDReadAsyncPrio(&info, buf, 32, 0, nullptr, DVD_PRIO_LOW));  // closed

  std::vector<HostDVDLogEntry> log = HostDVDGetLog();
  // Open, two reads, seek and close. Neither the lookup of the entry number nor the read refused
  // after closing adds a line.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].op, HostDVDOp::Open);
  EXPECT_EQ(log[0].entryNum, entry);
  EXPECT_EQ(log[0].hostPath, m_Disc / "data.bin");
  EXPECT_EQ(log[1].op, HostDVDOp::Read);
  EXPECT_EQ(log[1].offset, 96u);
  // The log keeps the length asked for beside the count transferred, so a short read can be seen
  // from it.
  EXPECT_EQ(log[1].length, 128u);
  EXPECT_EQ(log[1].transferred, 4u);
  EXPECT_EQ(log[1].priority, DVD_PRIO_HIGHEST);
  EXPECT_EQ(log[2].priority, DVD_PRIO_LOW);
  EXPECT_EQ(log[3].op, HostDVDOp::Seek);
  EXPECT_EQ(log[3].offset, 64u);
  EXPECT_EQ(log[4].op, HostDVDOp::Close);

  // A folder does not open as a file; an unknown entry does not open.
  EXPECT_FALSE(DVDFastOpen(DVDConvertPathToEntrynum("text"), &info));
  EXPECT_FALSE(DVDFastOpen(1 << 30, &info));
  EXPECT_FALSE(DVDFastOpen(-1, &info));
}

TEST_F(HostDisc, InjectedStatesComeFirst) {
  DVDFileInfo info;
  ASSERT_TRUE(DVDOpen("data.bin", &info));
  char buf[32];
  // Requests and the drive have separate queues. Each status query takes one state from the front
  // of its own queue, and the real state shows once that queue is empty.
  HostDVDInjectRequestStates({DVD_STATE_RETRY, DVD_STATE_RETRY, DVD_STATE_RETRY});
  HostDVDInjectDriveStates({DVD_STATE_COVER_OPEN, DVD_STATE_NO_DISK});
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 32, 0, nullptr, DVD_PRIO_MEDIUM));
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) seen.push_back(DVDGetCommandBlockStatus(&info.cb));
  // Three retries (11) and then the true end state (0), written as numbers so that the values of
  // the constants are pinned too.
  EXPECT_EQ(seen, (std::vector<int32_t>{11, 11, 11, 0}));
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_NO_DISK);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
  // The injected states change what is reported, not the transfer: all 32 bytes arrived.
  EXPECT_EQ(DVDGetTransferredSize(&info), 32u);
  DVDClose(&info);
}

// Damaged data found on the disc: the drive reports it unreadable for the
// rest of the run (after any injected states), the first report is said on
// standard error, and the ways out of the program end with the disc-error
// status until the test hooks forget it.
TEST_F(HostDisc, AnUnreadableDiscStaysUnreadableAndFailsTheWayOut) {
  EXPECT_EQ(HostDVDUnreadableReports(), 0u);
  HostDVDInjectDriveStates({DVD_STATE_COVER_OPEN});
  ::testing::internal::CaptureStderr();
  HostDVDSetUnreadable("the archive orbian.wad is corrupt");
  HostDVDSetUnreadable("the screen file Screens/a.xml is missing or empty");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "Disc error: the disc cannot be read: the archive orbian.wad is corrupt\n") << "said once";
  // Both reports are counted although only the first was printed.
  EXPECT_EQ(HostDVDUnreadableReports(), 2u);
  // The injected state is used up first; after it the drive answers with a retry on each query.
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_RETRY);
  // Requests still complete: the readers go on with what the disc holds.
  EXPECT_EQ(ReadAll("data.bin"), std::string(100, 'd'));

  struct Left {
    HostOSExitKind kind;
    int status;
  };
  // The hook throws, so control comes back to the test instead of the process ending. Left carries
  // the status out to the catch below.
  HostOSExitHook previous = HostOSSetExitHook([](HostOSExitKind kind, int status) { throw Left{kind, status}; });
  const std::pair<void (*)(), int> ways[] = {
      {[] { OSShutdownSystem(); }, HOST_DVD_UNREADABLE_STATUS},
      {[] { OSReturnToMenu(); }, HOST_DVD_UNREADABLE_STATUS},
      {[] { OSReturnToDataManager(); }, HOST_DVD_UNREADABLE_STATUS},
      {[] { OSRestart(0); }, 0},
  };
  for (const auto& way : ways) {
    try {
      way.first();
      ADD_FAILURE() << "returned";
    } catch (const Left& left) {
      EXPECT_EQ(left.status, way.second);
    }
  }
  // Clears the unreadable mark and its report count along with the injected states.
  HostDVDClearInjectedStates();
  EXPECT_EQ(HostDVDUnreadableReports(), 0u);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
  try {
    OSShutdownSystem();
  } catch (const Left& left) {
    EXPECT_EQ(left.status, 0) << "forgotten with the disc error";
  }
  // The old hook must go back, or a later exit in this process would throw a type that only this
  // test knows.
  HostOSSetExitHook(previous);
}

TEST_F(HostDisc, FoldersListInByteOrder) {
  // Names that differ only in case need a host file system that tells them apart; otherwise b.txt
  // and B.txt would be one file.
  m_Disc.Write("list/b.txt", "");
  m_Disc.Write("list/B.txt", "");
  m_Disc.Write("list/a.EXT", "");
  m_Disc.MakeFolder("list/Zsub");
  HostDVDSetFolders(m_Disc.Path(), "");
  DVDDir dir;
  ASSERT_TRUE(DVDOpenDir("LIST", &dir));
  std::vector<std::string> names;
  std::vector<bool> dirs;
  DVDDirEntry e;
  while (DVDReadDir(&dir, &e)) {
    names.push_back(e.name);
    dirs.push_back(e.isDir != FALSE);
  }
  EXPECT_TRUE(DVDCloseDir(&dir));
  // B (0x42), Z (0x5A), a (0x61), b (0x62): folders are sorted in among the files, names keep the
  // spelling they have on the host, and there are no entries for . or .. in the list.
  EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "Zsub", "a.EXT", "b.txt"}));
  EXPECT_EQ(dirs, (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(DVDOpenDir("list/b.txt", &dir));
  EXPECT_FALSE(DVDOpenDir("nothing", &dir));
  EXPECT_FALSE(DVDOpenDir("..", &dir));
}

TEST_F(HostDisc, CreatedFilesGoToTheWriteFolderAndAreFoundAfterTheDisc) {
  FILE* f = HostDVDCreateFile("gestures/temp/gesture_000.ges");
  ASSERT_NE(f, nullptr);
  std::fputs("recorded", f);
  // The caller owns the stream and must close it before reading back, as the text may still sit in
  // its buffer.
  std::fclose(f);
  EXPECT_EQ(m_Out.Read("out/gestures/temp/gesture_000.ges"), "recorded");
  EXPECT_FALSE(m_Disc.Exists("gestures"));
  EXPECT_EQ(ReadAll("GESTURES/Temp/gesture_000.ges"), "recorded");

  // Existing folders are reused whatever the spelling; a second file joins them.
  f = HostDVDCreateFile("Gestures/TEMP/gesture_001.ges");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(m_Out.Exists("out/gestures/temp/gesture_001.ges"));
  // Found without setting the folders again, although the lookup above had already gone through
  // this folder: creating a file through the service makes its name known at once.
  EXPECT_GE(DVDConvertPathToEntrynum("gestures/temp/gesture_001.ges"), 0);

  // The disc folder wins for a name both hold; its file is never written.
  f = HostDVDCreateFile("data.bin");
  ASSERT_NE(f, nullptr);
  std::fputs("shadow", f);
  std::fclose(f);
  EXPECT_EQ(ReadAll("data.bin"), std::string(100, 'd'));
  EXPECT_EQ(m_Disc.Read("data.bin"), std::string(100, 'd'));

  // Refused: a way out, a folder where a file goes, no name at all.
  EXPECT_EQ(HostDVDCreateFile("../escape.txt"), nullptr);
  EXPECT_EQ(HostDVDCreateFile("gestures/../../escape.txt"), nullptr);
  EXPECT_EQ(HostDVDCreateFile("gestures/temp"), nullptr);
  EXPECT_EQ(HostDVDCreateFile("/"), nullptr);
  EXPECT_FALSE(m_Out.Exists("escape.txt"));
}

TEST_F(HostDisc, AppendedFilesGrowAndStayConfined) {
  FILE* f = HostDVDAppendFile("Log.txt");  // created when missing
  ASSERT_NE(f, nullptr);
  std::fputs("one\n", f);
  std::fclose(f);
  f = HostDVDAppendFile("log.TXT");  // the same file, whatever the case
  ASSERT_NE(f, nullptr);
  std::fputs("two\n", f);
  std::fclose(f);
  // The spelling of the first creation stays, and the second open adds its 4 bytes after the first
  // 4.
  EXPECT_EQ(m_Out.Read("out/Log.txt"), "one\ntwo\n");
  EXPECT_EQ(HostDVDAppendFile("../escape.txt"), nullptr);
  EXPECT_EQ(HostDVDAppendFile("/"), nullptr);
  EXPECT_FALSE(m_Out.Exists("escape.txt"));
  // Creating still truncates.
  f = HostDVDCreateFile("log.txt");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The third spelling reaches Log.txt as well and empties it, rather than making a second file.
  EXPECT_EQ(m_Out.Read("out/Log.txt"), "");
}

TEST_F(HostDisc, CreationNeverFollowsALinkOut) {
  FILE* f = HostDVDCreateFile("first.txt");  // makes the write folder
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The target does not exist, so a plain open for writing would follow the link and create it
  // outside. The checks at the end look for just that.
  ASSERT_EQ(symlink((m_Outside / "victim.txt").c_str(), (m_Out / "out/victim.txt").c_str()), 0);
  ASSERT_EQ(symlink(m_Outside.Path().c_str(), (m_Out / "out/away").c_str()), 0);
  // Indexes the write folder afresh so that the two new links are taken into account.
  HostDVDSetFolders(m_Disc.Path(), m_Out.Path() + "/out");
  EXPECT_EQ(HostDVDCreateFile("victim.txt"), nullptr);
  EXPECT_EQ(HostDVDCreateFile("away/file.txt"), nullptr);
  EXPECT_FALSE(m_Outside.Exists("victim.txt"));
  EXPECT_FALSE(m_Outside.Exists("file.txt"));
}

TEST_F(HostDisc, WithoutAWriteFolderNothingIsCreated) {
  // An empty second argument means there is no write folder, and creation then returns null.
  HostDVDSetFolders(m_Disc.Path(), "");
  EXPECT_EQ(HostDVDCreateFile("x.txt"), nullptr);
}

TEST_F(HostDisc, FolderIndexesAreCachedAndShared) {
  m_Disc.Write("many/f000.bin", "x");
  HostDVDSetFolders(m_Disc.Path(), "");
  ASSERT_GE(DVDConvertPathToEntrynum("many/F000.BIN"), 0);
  // The folder was indexed once: a file added afterwards is not looked for.
  m_Disc.Write("many/late.bin", "x");
  EXPECT_EQ(DVDConvertPathToEntrynum("many/late.bin"), -1);
  HostDVDSetFolders(m_Disc.Path(), "");
  EXPECT_GE(DVDConvertPathToEntrynum("many/late.bin"), 0);

  // Two threads looking names up together.
  for (int i = 0; i < 64; ++i) m_Disc.Write("many/g" + std::to_string(i) + ".bin", std::to_string(i));
  // The indexes are dropped just before the threads start, so both may find the folder not yet
  // indexed on their first lookup.
  HostDVDSetFolders(m_Disc.Path(), "");
  std::atomic<int> failures{0};
  // One thread takes the even numbers and the other the odd ones, 20 rounds of 32 files each.
  // Every file holds its own number, so a lookup that gave the wrong entry would show in the
  // contents. Failures are counted in an atomic and checked after both joins.
  auto worker = [&](int start) {
    for (int round = 0; round < 20; ++round)
      for (int i = start; i < 64; i += 2) {
        std::string name = "MANY/G" + std::to_string(i) + ".BIN";
        if (ReadAll(name.c_str()) != std::to_string(i)) ++failures;
      }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
