/*
 * These tests drive the asynchronous file layer of the console against a temporary host folder and
 * check both what the layer answers and what lies in the folder. A request is issued with a
 * command block, runs on a worker thread and ends in a callback, which the helpers wait for so
 * that a test reads like a sequence of plain calls. Writes go to a temporary file that takes the
 * real name at the close, and most failure tests check that the old file survives. The layer keeps
 * its folder, quota, hold and injected results between calls, so the fixture resets it around
 * every test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/HostReport.h"
#include "Platform/NAND.h"
#include "Support/TempFolder.h"

namespace {

// One request's outcome, delivered on the worker thread.
struct Outcome {
  NANDCommandBlock block{};
  // A starting value unlike the results the tests expect, so a callback that never ran shows up.
  std::atomic<int32_t> result{1234};
  // Set last in the callback, so a thread that sees it true also sees the result.
  std::atomic<bool> done{false};
  std::atomic<bool> onWorker{false};
  std::thread::id caller = std::this_thread::get_id();

  // The callback is a plain function pointer, so it finds its Outcome through the block's
  // userData. It compares thread ids to show that it was not called on the thread that built the
  // Outcome.
  static void Callback(int32_t result, NANDCommandBlock* block) {
    Outcome* o = static_cast<Outcome*>(block->userData);
    o->onWorker = std::this_thread::get_id() != o->caller;
    o->result = result;
    o->done = true;
  }
  // The block points back at this object, which therefore has to stay in place until the callback
  // has run.
  Outcome() { block.userData = this; }
};

// The helpers with the layer's verbs go through the asynchronous calls, while the ones with Host
// in their names look at the folder directly. Comparing both sides shows what the layer hides,
// such as temporary files and names not yet written.
class NandHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first so that nothing set by an earlier test is carried over, and the folder
    // is named before NANDInit, which creates it.
    HostNANDReset();
    HostNANDSetFolder(m_Root.Path() + "/save");
    ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
  }
  // This runs before m_Root is destroyed, so the layer lets go of the folder while it still
  // exists.
  void TearDown() override { HostNANDReset(); }

  std::string Folder() const { return m_Root.Path() + "/save"; }
  std::string HostFile(const std::string& name) const { return Folder() + "/" + name; }
  std::string ReadHost(const std::string& name) const { return m_Root.Read("save/" + name); }
  void WriteHost(const std::string& name, const std::string& data) const { m_Root.Write("save/" + name, data); }
  // Everything in the folder counts here, temporary files included. The names are sorted because a
  // directory iterator gives them in no fixed order.
  std::vector<std::string> HostNames() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Folder())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Each runs one request to completion and answers its result.
  template <typename F>
  int32_t Run(F issue) {
    Outcome o;
    int32_t issued = issue(&o.block);
    // A request refused at the call gets no callback, so there is nothing to wait for and its
    // refusal is the answer.
    if (issued != NAND_RESULT_OK) return issued;
    // The wait also keeps the block and the caller's buffers alive until the worker is done with
    // them, since they live on this stack or above it.
    HostNANDWaitIdle();
    EXPECT_TRUE(o.done.load());
    EXPECT_TRUE(o.onWorker.load());
    return o.result;
  }
  int32_t Create(const char* name) {
    return Run([&](NANDCommandBlock* b) { return NANDCreateAsync(name, 0x34, 0, Outcome::Callback, b); });
  }
  int32_t Open(const char* name, NANDFileInfo* info, uint8_t access) {
    return Run([&](NANDCommandBlock* b) { return NANDOpenAsync(name, info, access, Outcome::Callback, b); });
  }
  int32_t Write(NANDFileInfo* info, const std::string& data) {
    return Run([&](NANDCommandBlock* b) {
      return NANDWriteAsync(info, data.data(), static_cast<uint32_t>(data.size()), Outcome::Callback, b);
    });
  }
  int32_t Read(NANDFileInfo* info, std::string& data, uint32_t length) {
    // The string must have its full size before the request, because the worker writes straight
    // into it. Afterwards it is cut to the count answered: with length 100 and an answer of 3 it
    // keeps three characters, and with an error it becomes empty.
    data.assign(length, '\0');
    int32_t r = Run([&](NANDCommandBlock* b) { return NANDReadAsync(info, data.data(), length, Outcome::Callback, b); });
    data.resize(r > 0 ? static_cast<size_t>(r) : 0);
    return r;
  }
  int32_t Seek(NANDFileInfo* info, int32_t offset, int32_t origin) {
    return Run([&](NANDCommandBlock* b) { return NANDSeekAsync(info, offset, origin, Outcome::Callback, b); });
  }
  int32_t Close(NANDFileInfo* info) {
    return Run([&](NANDCommandBlock* b) { return NANDCloseAsync(info, Outcome::Callback, b); });
  }
  int32_t Delete(const char* name) {
    return Run([&](NANDCommandBlock* b) { return NANDDeleteAsync(name, Outcome::Callback, b); });
  }
  // The names a listing gives, asking for at most `capacity` of them.
  std::vector<std::string> List(uint32_t capacity = 1000) {
    char dir[NAND_MAX_PATH];
    EXPECT_EQ(NANDGetCurrentDir(dir), NAND_RESULT_OK);
    uint32_t count = 0;
    EXPECT_EQ(Run([&](NANDCommandBlock* b) { return NANDReadDirAsync(dir, nullptr, &count, Outcome::Callback, b); }),
              NAND_RESULT_OK);
    // The filler is not zero, so a name without its terminator would run on and break the length
    // check below. The extra byte keeps the buffer from being empty when the capacity is 0.
    std::vector<char> buffer(capacity * NAND_NAME_SLOT + 1, '\x7F');
    uint32_t got = capacity;
    EXPECT_EQ(Run([&](NANDCommandBlock* b) {
                return NANDReadDirAsync(dir, buffer.data(), &got, Outcome::Callback, b);
              }),
              NAND_RESULT_OK);
    EXPECT_LE(got, capacity);
    // The count goes in as the capacity and comes back as the number of names written.
    EXPECT_EQ(got, std::min(count, capacity));
    std::vector<std::string> names;
    const char* p = buffer.data();
    for (uint32_t i = 0; i < got; ++i) {
      names.emplace_back(p);
      EXPECT_LE(names.back().size(), NAND_MAX_NAME);
      // Names are packed one after another, not set at fixed slots: after "Orbian" the next one
      // starts 7 bytes on.
      p += names.back().size() + 1;
    }
    EXPECT_LE(static_cast<size_t>(p - buffer.data()), static_cast<size_t>(got) * NAND_NAME_SLOT);
    return names;
  }
  void Available(uint32_t& blocks, uint32_t& entries) {
    EXPECT_EQ(Run([&](NANDCommandBlock* b) {
                return NANDGetAvailableAreaAsync(&blocks, &entries, Outcome::Callback, b);
              }),
              NAND_RESULT_OK);
  }
  // Writes a whole file through the layer.
  void Save(const char* name, const std::string& data) {
    // An existing file is accepted too, so Save can overwrite. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    int32_t c = Create(name);
    ASSERT_TRUE(c == NAND_RESULT_OK || c == NAND_RESULT_EXISTS);
    NANDFileInfo info{};
    ASSERT_EQ(Open(name, &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    ASSERT_EQ(Write(&info, data), static_cast<int32_t>(data.size()));
    ASSERT_EQ(Close(&info), NAND_RESULT_OK);
  }

  TempFolder m_Root{"orbian-nand"};
};

TEST_F(NandHost, InitCreatesTheFolderAndAnswersAFixedDirectory) {
  EXPECT_TRUE(std::filesystem::is_directory(Folder()));
  EXPECT_EQ(HostNANDGetFolder(), Folder());
  char dir[NAND_MAX_PATH];
  // The filler contains no terminator, so the string length below is only right if the call wrote
  // one.
  std::memset(dir, 'x', sizeof(dir));
  EXPECT_EQ(NANDGetCurrentDir(dir), NAND_RESULT_OK);
  EXPECT_LT(std::strlen(dir), NAND_MAX_PATH);
  EXPECT_EQ(dir[0], '/');
}

// A name is one path component of at most 12 characters: "ThirteenChars" has 13 and is refused,
// "TwelveChars_" has exactly 12 and is taken. The file outside the save folder must come through
// unchanged, which shows that no name climbed out of it.
TEST_F(NandHost, NamesOutsideOneShortComponentAreRefused) {
  m_Root.Write("secret", "outside");
  for (const char* name : {"", ".", "..", "../secret", "a/b", "/Orbian", "ThirteenChars", "..."}) {
    SCOPED_TRACE(name);
    if (std::strcmp(name, "...") == 0) {
      EXPECT_EQ(Create(name), NAND_RESULT_OK);  // three dots are a plain name
      continue;
    }
    EXPECT_EQ(Create(name), NAND_RESULT_INVALID);
    NANDFileInfo info{};
    EXPECT_EQ(Open(name, &info, NAND_ACCESS_READ), NAND_RESULT_INVALID);
    EXPECT_FALSE(NANDIsFileOpen(&info));
    EXPECT_EQ(Delete(name), NAND_RESULT_INVALID);
  }
  EXPECT_EQ(Create(nullptr), NAND_RESULT_INVALID);
  EXPECT_EQ(Create("TwelveChars_"), NAND_RESULT_OK);
  EXPECT_EQ(m_Root.Read("secret"), "outside");
  EXPECT_EQ(List(), (std::vector<std::string>{"...", "TwelveChars_"}));
}

// The link points at a file outside the save folder. It can be neither opened nor deleted and is
// not listed, yet it still occupies its name, so creating that name answers that it exists.
TEST_F(NandHost, SymbolicLinksAreNeverFollowed) {
  m_Root.Write("secret", "outside");
  ASSERT_EQ(symlink((m_Root.Path() + "/secret").c_str(), HostFile("Link").c_str()), 0);
  NANDFileInfo info{};
  EXPECT_NE(Open("Link", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
  EXPECT_NE(Open("Link", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_NE(Delete("Link"), NAND_RESULT_OK);
  EXPECT_EQ(Create("Link"), NAND_RESULT_EXISTS);
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(m_Root.Read("secret"), "outside");
}

TEST_F(NandHost, WritingReplacesTheFileOnlyAtClose) {
  Save("Orbian", std::string(1000, 'a'));
  EXPECT_EQ(Create("Orbian"), NAND_RESULT_EXISTS);
  EXPECT_EQ(ReadHost("Orbian"), std::string(1000, 'a'));  // creating again leaves it alone

  NANDFileInfo info{};
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_TRUE(NANDIsFileOpen(&info));
  EXPECT_EQ(info.accessType, NAND_ACCESS_WRITE);
  // A successful write answers the number of bytes, not NAND_RESULT_OK.
  EXPECT_EQ(Write(&info, "new"), 3);
  EXPECT_EQ(ReadHost("Orbian"), std::string(1000, 'a'));  // the old file until the close
  EXPECT_EQ(List(), (std::vector<std::string>{"Orbian"}));  // the temporary file is not listed
  EXPECT_EQ(Close(&info), NAND_RESULT_OK);
  EXPECT_FALSE(NANDIsFileOpen(&info));
  EXPECT_EQ(info.m_HostHandle, 0);
  EXPECT_EQ(ReadHost("Orbian"), "new");  // exactly what was written: nothing of the longer old file
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Orbian"}));

  // Nothing written: an empty file.
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_EQ(Close(&info), NAND_RESULT_OK);
  EXPECT_EQ(ReadHost("Orbian"), "");
}

// A created file is the console's at once, and the host folder's only whole:
// a process that ends before the close of its first write leaves no file.
TEST_F(NandHost, ACreatedFileReachesTheFolderOnlyByItsFirstClosedWrite) {
  ASSERT_EQ(Create("Orbian"), NAND_RESULT_OK);
  EXPECT_EQ(Create("Orbian"), NAND_RESULT_EXISTS);
  EXPECT_EQ(List(), (std::vector<std::string>{"Orbian"}));
  // The layer knows the name and lists it, but so far only in its own memory.
  EXPECT_TRUE(HostNames().empty());
  NANDFileInfo info{};
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_EQ(Write(&info, "whole"), 5);
  EXPECT_FALSE(std::filesystem::exists(HostFile("Orbian")));  // only the temporary file so far
  EXPECT_EQ(Close(&info), NAND_RESULT_OK);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Orbian"}));
  EXPECT_EQ(ReadHost("Orbian"), "whole");

  // A failed first write leaves the name created and the folder without it.
  ASSERT_EQ(Create("Second"), NAND_RESULT_OK);
  ASSERT_EQ(Open("Second", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  // The injected result stands in for the close that would have given the file its name, and the
  // temporary file must be gone afterwards as well.
  HostNANDInjectResult(HostNANDRequest::Close, NAND_RESULT_IO_ERROR);
  EXPECT_EQ(Close(&info), NAND_RESULT_IO_ERROR);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Orbian"}));
  EXPECT_EQ(List(), (std::vector<std::string>{"Orbian", "Second"}));

  // Read before it was written, a created file is an empty one; deleted, it
  // is gone; a new start (or a killed process) forgets one never written.
  ASSERT_EQ(Open("Second", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
  std::string got = "x";
  EXPECT_EQ(Read(&info, got, 10), 0);
  EXPECT_EQ(Close(&info), NAND_RESULT_OK);
  EXPECT_EQ(ReadHost("Second"), "");
  ASSERT_EQ(Create("Third"), NAND_RESULT_OK);
  EXPECT_EQ(Delete("Third"), NAND_RESULT_OK);
  EXPECT_EQ(Delete("Third"), NAND_RESULT_NO_FILE);
  ASSERT_EQ(Create("Fourth"), NAND_RESULT_OK);
  // A second start forgets names that exist only in memory. "Second" stays because opening it for
  // reading had put an empty file in the folder, whereas "Fourth" was only created.
  ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
  EXPECT_EQ(List(), (std::vector<std::string>{"Orbian", "Second"}));
}

// A write that fails is said once on the report channel, with the file and
// the folder, however many requests of that write fail after it.
TEST_F(NandHost, AFailedWriteIsReportedOnce) {
  // The hook is a lambda without captures, passed as a function pointer, so it can only reach a
  // static. Being static, the list outlives the test and has to be cleared at the start.
  static std::vector<std::string> s_Reports;
  s_Reports.clear();
  const HostReportHook previous = HostSetReportHook([](const char* text) { s_Reports.emplace_back(text); });
  HostSetReportQuiet(true);
  Save("Orbian", "good");
  EXPECT_TRUE(s_Reports.empty());
  NANDFileInfo info{};
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  HostNANDInjectResult(HostNANDRequest::Write, NAND_RESULT_NO_PERMISSION);
  EXPECT_EQ(Write(&info, "new"), NAND_RESULT_NO_PERMISSION);
  // Only one failure was injected. The handle remembers it and answers the same error to the later
  // write and to the close.
  EXPECT_EQ(Write(&info, "more"), NAND_RESULT_NO_PERMISSION);
  EXPECT_EQ(Close(&info), NAND_RESULT_NO_PERMISSION);
  HostSetReportQuiet(false);
  // The hook is put back before the checks, because an ASSERT that fails would leave the test
  // early with the hook still in place.
  HostSetReportHook(previous);
  ASSERT_EQ(s_Reports.size(), 1u);
  EXPECT_EQ(s_Reports[0], "NAND: \"Orbian\" could not be written in " + Folder() + " (permission denied)");
  EXPECT_EQ(ReadHost("Orbian"), "good");
}

TEST_F(NandHost, AFailedWriteLeavesTheOldFileByteForByte) {
  std::string old(40000, '\0');
  // The pattern runs through all 256 byte values before it repeats, so shifted or partly
  // overwritten contents would not compare equal.
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7);
  Save("Orbian", old);

  NANDFileInfo info{};
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_EQ(Write(&info, std::string(100, 'x')), 100);
  // The third argument lets 5000 of the 10000 bytes through before the error, so the failure meets
  // a temporary file that already has contents.
  HostNANDInjectResult(HostNANDRequest::Write, NAND_RESULT_IO_ERROR, 5000);  // fails half-way
  EXPECT_EQ(Write(&info, std::string(10000, 'y')), NAND_RESULT_IO_ERROR);
  EXPECT_EQ(Write(&info, "z"), NAND_RESULT_IO_ERROR);  // the handle stays failed
  EXPECT_EQ(Close(&info), NAND_RESULT_IO_ERROR);
  EXPECT_EQ(ReadHost("Orbian"), old);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Orbian"}));

  // A failed seek fails a writing handle as well; a failed close replaces nothing.
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_EQ(Write(&info, "abc"), 3);
  // The target lies before the start of the file. The seek's own error is then what the close
  // answers.
  EXPECT_EQ(Seek(&info, -10, NAND_SEEK_START), NAND_RESULT_INVALID);
  EXPECT_EQ(Close(&info), NAND_RESULT_INVALID);
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  // A positive injected result is a byte count. The write answers 2 of 3 bytes, which is no error
  // by itself, but the handle counts as failed and the close answers an I/O error.
  HostNANDInjectResult(HostNANDRequest::Write, 2);  // a write cut short
  EXPECT_EQ(Write(&info, "abc"), 2);
  EXPECT_EQ(Close(&info), NAND_RESULT_IO_ERROR);
  ASSERT_EQ(Open("Orbian", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_EQ(Write(&info, "abc"), 3);
  HostNANDInjectResult(HostNANDRequest::Close, NAND_RESULT_IO_ERROR);
  EXPECT_EQ(Close(&info), NAND_RESULT_IO_ERROR);
  // A failed close still ends the use of the record, so it can be opened again.
  EXPECT_FALSE(NANDIsFileOpen(&info));
  EXPECT_EQ(ReadHost("Orbian"), old);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Orbian"}));
}

TEST_F(NandHost, ReadsSeeksTellsAndLengths) {
  Save("Data", "0123456789");
  NANDFileInfo info{};
  EXPECT_EQ(Open("Missing", &info, NAND_ACCESS_READ), NAND_RESULT_NO_FILE);
  EXPECT_EQ(Open("Missing", &info, NAND_ACCESS_WRITE), NAND_RESULT_NO_FILE);
  EXPECT_EQ(Open("Data", &info, 3), NAND_RESULT_INVALID);
  ASSERT_EQ(Open("Data", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
  // The copy carries the open state with it, so opening into it is refused just as it would be for
  // the original.
  NANDFileInfo again = info;
  EXPECT_EQ(Open("Data", &again, NAND_ACCESS_READ), NAND_RESULT_INVALID);  // that record is open

  std::string got;
  EXPECT_EQ(Read(&info, got, 4), 4);
  EXPECT_EQ(got, "0123");
  uint32_t pos = 99, length = 99;
  EXPECT_EQ(Run([&](NANDCommandBlock* b) { return NANDTellAsync(&info, &pos, Outcome::Callback, b); }), 0);
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(Run([&](NANDCommandBlock* b) { return NANDGetLengthAsync(&info, &length, Outcome::Callback, b); }), 0);
  EXPECT_EQ(length, 10u);
  // Seeks answer the new position: 3 before the end of 10 bytes is 7, which leaves "789" for the
  // next read even though 100 bytes are asked for.
  EXPECT_EQ(Seek(&info, -3, NAND_SEEK_END), 7);
  EXPECT_EQ(Read(&info, got, 100), 3);
  EXPECT_EQ(got, "789");
  EXPECT_EQ(Read(&info, got, 100), 0);
  EXPECT_EQ(Seek(&info, 2, NAND_SEEK_START), 2);
  EXPECT_EQ(Seek(&info, 1, NAND_SEEK_CURRENT), 3);
  // The unknown origin is refused and the position stays at 3, which is why the next read starts
  // with "3".
  EXPECT_EQ(Seek(&info, 0, 7), NAND_RESULT_INVALID);
  // A short transfer the test asks for reports its count.
  HostNANDInjectResult(HostNANDRequest::Read, 2);
  EXPECT_EQ(Read(&info, got, 5), 2);
  EXPECT_EQ(got, "34");
  EXPECT_EQ(Write(&info, "no"), NAND_RESULT_INVALID);  // opened for reading
  EXPECT_EQ(Close(&info), NAND_RESULT_OK);
  EXPECT_EQ(Close(&info), NAND_RESULT_INVALID);
  EXPECT_EQ(Read(&info, got, 1), NAND_RESULT_INVALID);

  // Writing: seeking back rewrites, the length follows.
  ASSERT_EQ(Open("Data", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  EXPECT_EQ(Write(&info, "abcdef"), 6);
  EXPECT_EQ(Seek(&info, 0, NAND_SEEK_START), 0);
  EXPECT_EQ(Write(&info, "XY"), 2);
  EXPECT_EQ(Run([&](NANDCommandBlock* b) { return NANDGetLengthAsync(&info, &length, Outcome::Callback, b); }), 0);
  // The length is that of the new contents, not the 10 bytes of the old file, and seeking back to
  // the start does not shorten it. Two bytes written over "abcdef" give "XYcdef".
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);  // the synchronous close replaces the file as well
  EXPECT_EQ(ReadHost("Data"), "XYcdef");
}

TEST_F(NandHost, ListingShowsValidNamesInOrderWithinTheCapacity) {
  for (const char* name : {"b", "Orbian", "a", "banner.bin"}) ASSERT_EQ(Create(name), NAND_RESULT_OK);
  WriteHost("much_too_long_name", "x");          // a name the layer cannot hold
  WriteHost("Orbian.partial-1-1", "leftover");   // a temporary file
  m_Root.MakeFolder("save/folder");
  // The order is by byte value, so the capital letter comes first and "b" comes before
  // "banner.bin". The overlong name, the temporary file and the subfolder are left out.
  EXPECT_EQ(List(), (std::vector<std::string>{"Orbian", "a", "b", "banner.bin"}));
  EXPECT_EQ(List(2), (std::vector<std::string>{"Orbian", "a"}));
  EXPECT_EQ(List(0), std::vector<std::string>{});
  uint32_t count = 0;
  // Only the directory that NANDGetCurrentDir answers can be listed.
  EXPECT_EQ(Run([&](NANDCommandBlock* b) { return NANDReadDirAsync("/elsewhere", nullptr, &count, Outcome::Callback, b); }),
            NAND_RESULT_INVALID);
}

TEST_F(NandHost, InitRemovesLeftoverTemporaryFiles) {
  Save("Orbian", "good");
  WriteHost("Orbian.partial-77-3", "half a save");
  // SetUp has already started the layer once, so this second call stands for the next start of a
  // process that ended in the middle of a write.
  EXPECT_EQ(NANDInit(), NAND_RESULT_OK);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Orbian"}));
  EXPECT_EQ(ReadHost("Orbian"), "good");
}

TEST_F(NandHost, FreeSpaceFollowsTheQuotaAndTheEntryLimit) {
  HostNANDSetQuota(10);
  HostNANDSetEntryLimit(4);
  uint32_t blocks = 0, entries = 0;
  Available(blocks, entries);
  EXPECT_EQ(blocks, 10u);
  EXPECT_EQ(entries, 4u);
  // One byte over a block takes a whole second block. With one more for "B", the quota of 10
  // leaves 7, and the limit of 4 entries leaves 2.
  Save("A", std::string(NAND_BLOCK_SIZE + 1, 'a'));  // two blocks
  Save("B", "b");                                     // one block
  Available(blocks, entries);
  EXPECT_EQ(blocks, 7u);
  EXPECT_EQ(entries, 2u);

  // A write that does not fit the quota fails and replaces nothing; the file
  // being replaced does not count against its own new contents.
  NANDFileInfo info{};
  ASSERT_EQ(Open("A", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
  // "B" takes one block of the 10 and the old "A" is not counted, so exactly 9 blocks fit. The
  // single byte after them would need a tenth.
  EXPECT_EQ(Write(&info, std::string(9 * NAND_BLOCK_SIZE, 'x')), static_cast<int32_t>(9 * NAND_BLOCK_SIZE));
  EXPECT_EQ(Write(&info, "y"), NAND_RESULT_NO_SPACE);
  EXPECT_EQ(Close(&info), NAND_RESULT_NO_SPACE);
  EXPECT_EQ(ReadHost("A"), std::string(NAND_BLOCK_SIZE + 1, 'a'));

  ASSERT_EQ(Create("C"), NAND_RESULT_OK);
  ASSERT_EQ(Create("D"), NAND_RESULT_OK);
  // "C" and "D" were never written, but they count as entries all the same and fill the limit of
  // 4.
  EXPECT_EQ(Create("E"), NAND_RESULT_NO_ENTRIES);
  Available(blocks, entries);
  EXPECT_EQ(entries, 0u);

  // Never more than the cap, whatever the quota.
  HostNANDSetQuota(0xFFFFFFFFu);
  Available(blocks, entries);
  EXPECT_LE(blocks, NAND_MAX_FREE_BLOCKS);
  // The free space in bytes must stay below 2 GiB, so that it fits a signed 32-bit number.
  EXPECT_LT(static_cast<uint64_t>(blocks) * NAND_BLOCK_SIZE, 0x80000000ull);
}

// An injected result is used up by the next request of its kind, and the work itself is not done.
// Several for one kind are answered in the order they were given, after which requests work
// normally again.
TEST_F(NandHost, InjectedResultsAnswerInPlaceOfTheWork) {
  HostNANDInjectResult(HostNANDRequest::Create, NAND_RESULT_BROKEN);
  EXPECT_EQ(Create("X"), NAND_RESULT_BROKEN);
  EXPECT_TRUE(HostNames().empty());
  // This answers OK and not that the name exists, so the injected failure before it created
  // nothing.
  EXPECT_EQ(Create("X"), NAND_RESULT_OK);
  HostNANDInjectResult(HostNANDRequest::Delete, NAND_RESULT_NO_PERMISSION);
  HostNANDInjectResult(HostNANDRequest::Delete, NAND_RESULT_UNKNOWN);
  EXPECT_EQ(Delete("X"), NAND_RESULT_NO_PERMISSION);
  EXPECT_EQ(Delete("X"), NAND_RESULT_UNKNOWN);
  EXPECT_EQ(Delete("X"), NAND_RESULT_OK);
  EXPECT_EQ(Delete("X"), NAND_RESULT_NO_FILE);
  HostNANDInjectResult(HostNANDRequest::GetAvailableArea, NAND_RESULT_FATAL_HOST);
  uint32_t blocks = 0, entries = 0;
  EXPECT_EQ(Run([&](NANDCommandBlock* b) { return NANDGetAvailableAreaAsync(&blocks, &entries, Outcome::Callback, b); }),
            NAND_RESULT_FATAL_HOST);
  HostNANDInjectResult(HostNANDRequest::Open, NAND_RESULT_NO_FILE);
  // Clearing drops the result still waiting for an open, so the open below does its real work.
  HostNANDClearInjectedResults();
  ASSERT_EQ(Create("Y"), NAND_RESULT_OK);
  NANDFileInfo info{};
  EXPECT_EQ(Open("Y", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
  EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
}

TEST_F(NandHost, HeldRequestsWaitAndABusyBlockIsRefused) {
  EXPECT_FALSE(HostNANDBusy());
  HostNANDHoldCompletions(true);
  Outcome first;
  ASSERT_EQ(NANDCreateAsync("Held", 0x34, 0, Outcome::Callback, &first.block), NAND_RESULT_OK);
  EXPECT_TRUE(HostNANDBusy());
  // A block belongs to its request until that has completed, and using it again before then is
  // refused. The missing callback in the next call is reported ahead of the busy block.
  EXPECT_EQ(NANDCreateAsync("Other", 0x34, 0, Outcome::Callback, &first.block), NAND_RESULT_BUSY);
  EXPECT_EQ(NANDCreateAsync("Other", 0x34, 0, nullptr, &first.block), NAND_RESULT_INVALID);
  HostNANDWaitIdle();  // returns at once while held
  // While held the worker starts nothing; the pause only lets a worker that
  // does show it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(first.done.load());
  EXPECT_TRUE(HostNames().empty());
  EXPECT_TRUE(HostNANDBusy());
  // Letting go starts the waiting request, and only now does the wait below really wait for it.
  HostNANDHoldCompletions(false);
  HostNANDWaitIdle();
  EXPECT_FALSE(HostNANDBusy());
  EXPECT_TRUE(first.done.load());
  EXPECT_EQ(first.result.load(), NAND_RESULT_OK);
  EXPECT_EQ(List(), (std::vector<std::string>{"Held"}));
}

// Requests from several threads, each with its own block, run one at a time
// in the worker and each calls back once.
TEST_F(NandHost, ManyThreadsShareTheWorker) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  std::atomic<int> running{0};
  std::atomic<int> maxRunning{0};
  std::atomic<int> calls{0};
  struct Slot {
    NANDCommandBlock block{};
    std::atomic<bool> done{false};
  };
  // The callback has to be a plain function pointer and so cannot capture. These statics lead it
  // to the counters on this test's stack, which must outlive every callback.
  static std::atomic<int>* s_pRunning;
  static std::atomic<int>* s_pMax;
  static std::atomic<int>* s_pCalls;
  s_pRunning = &running;
  s_pMax = &maxRunning;
  s_pCalls = &calls;
  auto callback = [](int32_t, NANDCommandBlock* block) {
    int now = ++*s_pRunning;
    int seen = s_pMax->load();
    // This raises the maximum without a lock: a failed exchange reloads the value seen, and the
    // loop ends once that is no longer below the present number.
    while (now > seen && !s_pMax->compare_exchange_weak(seen, now)) {
    }
    ++*s_pCalls;
    --*s_pRunning;
    // This comes last because the waiting thread may reuse the block, or leave and destroy the
    // slot, as soon as it sees the flag.
    static_cast<Slot*>(block->userData)->done = true;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Slot slot;
      slot.block.userData = &slot;
      for (int i = 0; i < kRounds; ++i) {
        slot.done = false;
        // Each thread goes through three names of its own, so later rounds meet names that exist.
        // That result reaches the callback, which ignores it, while issuing the request still
        // answers OK.
        std::string name = "T" + std::to_string(t) + "_" + std::to_string(i % 3);
        ASSERT_EQ(NANDCreateAsync(name.c_str(), 0x34, 0, callback, &slot.block), NAND_RESULT_OK);
        while (!slot.done) std::this_thread::yield();
      }
    });
  }
  // The threads are joined before counting: 4 threads with 25 rounds make 100 calls, and 4 times 3
  // names make 12 files.
  for (auto& t : threads) t.join();
  HostNANDWaitIdle();
  EXPECT_EQ(calls.load(), kThreads * kRounds);
  EXPECT_EQ(maxRunning.load(), 1);
  EXPECT_EQ(List().size(), static_cast<size_t>(kThreads * 3));
}

TEST_F(NandHost, BannerInitialisationWritesOurSignatureAndBigEndianTexts) {
  NANDBanner banner;
  // The filler shows any byte that the call leaves unset.
  std::memset(&banner, 0xEE, sizeof(banner));
  const uint16_t title[] = {'O', 'r', 0x00E9, 0};
  NANDInitBanner(&banner, 0x01020304, title, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(banner.signature), 4), "OBNR");
  // The flags are stored with the highest byte first, so 0x01020304 begins with 1 and ends with 4.
  EXPECT_EQ(banner.flags[0], 1);
  EXPECT_EQ(banner.flags[3], 4);
  EXPECT_EQ(banner.iconSpeed[0] | banner.iconSpeed[1], 0);
  const uint8_t expected[] = {0, 'O', 0, 'r', 0x00, 0xE9, 0, 0};
  EXPECT_EQ(std::memcmp(banner.comment[0], expected, sizeof(expected)), 0);
  // A null text leaves its whole field zero.
  for (uint8_t b : banner.comment[1]) EXPECT_EQ(b, 0);
  for (uint8_t b : banner.reserved) EXPECT_EQ(b, 0);
  EXPECT_EQ(banner.iconTexture[7][NAND_BANNER_ICON_BYTES - 1], 0);

  // A title longer than 31 units is cut and still terminated.
  std::vector<uint16_t> longTitle(40, 'A');
  longTitle.push_back(0);
  NANDInitBanner(&banner, 0, longTitle.data(), longTitle.data());
  // The field holds 32 units of two bytes. Unit 30, the last one of the title, has its low byte at
  // 61, and bytes 62 and 63 are the terminator.
  EXPECT_EQ(banner.comment[1][61], 'A');
  EXPECT_EQ(banner.comment[1][62] | banner.comment[1][63], 0);
}

}  // namespace
