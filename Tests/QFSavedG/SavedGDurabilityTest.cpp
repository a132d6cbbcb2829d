// A process killed while it saves never costs the save before it, and a
// first save killed leaves no saved game at all rather than an empty one.
//
// The test starts this test program again as a child (the environment names
// the child's save folder); before any test runs, the child opens the save
// for writing (creating it when there is none), writes a new payload,
// reports on its standard output and waits, without closing (the close is
// where the written file replaces the old one), until the test kills it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QFList/QFDLList.h"
#include "SavedGTestSupport.h"
#include "Support/ChildProcess.h"
#include "Support/WaitFor.h"

namespace {

constexpr const char* CHILD_FOLDER_VARIABLE = "ORBIAN_SAVEDG_KILLED_WRITER";

uintptr_t ChildComplete() {
  uintptr_t Result = 0;
  for (int i = 0; i < 100000; ++i) {
    if (QFSavedG_Sync(true, &Result)) return Result;
    HostNANDWaitIdle();
  }
  _exit(3);
}

// The child's whole run.
[[noreturn]] void RunKilledWriter(const char* pFolder) {
  HostNANDSetFolder(pFolder);
  QFSavedG_Initialise("Orbian");
  QFSavedG_GetDevice(0);
  _qfsgdevice* pDevice = reinterpret_cast<_qfsgdevice*>(ChildComplete());
  QFSavedG_OpenFile(pDevice, "Orbian", FileMode_Write, "Orbian");
  _qfsgfile* pFile = reinterpret_cast<_qfsgfile*>(ChildComplete());
  if (!pFile) _exit(4);
  static const char s_Payload[] = "the new payload that never arrives";
  QFSavedG_Write(pFile, s_Payload, sizeof(s_Payload));
  if (ChildComplete() != sizeof(s_Payload)) _exit(5);
  const char Ready = 'W';
  if (write(STDOUT_FILENO, &Ready, 1) != 1) _exit(6);
  for (;;) pause();
}

// Runs before main in the child only.
[[maybe_unused]] const bool s_bChild = [] {
  if (const char* pFolder = std::getenv(CHILD_FOLDER_VARIABLE)) RunKilledWriter(pFolder);
  return false;
}();

class SavedGKilledWriter : public SavedGFixture {
 protected:
  // Runs the child writer on the layer's folder and kills it after its
  // write: its temporary file is the one file it leaves.
  void KillAWriterAfterItsWrite() {
    // The child: this program again, with the folder in its environment.
    const std::string Folder = HostNANDGetFolder();
    int ReadFd = -1;
    const pid_t Child =
        ChildProcess_Start(std::string(CHILD_FOLDER_VARIABLE) + "=" + Folder, "savedg-child", &ReadFd);
    ASSERT_GE(Child, 0);
    pollfd Ready = {ReadFd, POLLIN, 0};
    char Byte = 0;
    // The limit only ends a hang of the child (see WaitFor).
    const int LimitMs = static_cast<int>(std::chrono::milliseconds(kWaitForLimit).count());
    const bool bWritten = poll(&Ready, 1, LimitMs) == 1 && read(ReadFd, &Byte, 1) == 1 && Byte == 'W';
    kill(Child, SIGKILL);
    int Status = 0;
    waitpid(Child, &Status, 0);
    close(ReadFd);
    ASSERT_TRUE(bWritten) << "the child did not write";
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
    EXPECT_EQ(Leftovers(), 1);
  }

  // Temporary files in the layer's folder on the host.
  int Leftovers() const {
    int Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(HostNANDGetFolder()))
      Count += Entry.path().filename().string().find(".partial-") != std::string::npos;
    return Count;
  }

  // The names the layer lists.
  std::vector<std::string> Listed() {
    EXPECT_EQ(QFSavedG_GetFiles(Device(), nullptr), 0u);
    tQFDLList* pList = reinterpret_cast<tQFDLList*>(Complete());
    std::vector<std::string> Names;
    for (tQFDLList* p = pList; p; p = p->GetNext()) Names.emplace_back(static_cast<const char*>(p->GetData()));
    if (pList) pList->ReleaseList();
    return Names;
  }

  // The next start: the layer again, which removes the temporary file.
  void StartAgain() {
    QFSavedG_ResetState();
    Initialise();
    EXPECT_EQ(Leftovers(), 0);
  }
};

TEST_F(SavedGKilledWriter, AWriterKilledBeforeItsCloseLeavesTheSaveBeforeIt) {
  Initialise();
  SaveFile("Orbian", "the good payload");
  const std::string Good = HostRead("Orbian");
  KillAWriterAfterItsWrite();

  // Its temporary file is there on the host, but never listed.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Orbian", "banner.bin"}));
  EXPECT_EQ(HostRead("Orbian"), Good);

  // The next start removes it, and the save loads.
  StartAgain();
  _qfsgfile* pFile = Open("Orbian", FileMode_Read);
  ASSERT_NE(pFile, nullptr);
  char Payload[16] = {};
  ASSERT_EQ(QFSavedG_Read(pFile, Payload, sizeof(Payload)), 0u);
  EXPECT_EQ(Complete(), sizeof(Payload));
  EXPECT_EQ(std::string(Payload, sizeof(Payload)), "the good payload");
  Close(pFile);
}

// The very first save, killed between its write and the close that renames
// it: no "Orbian" at all, so the next start finds no saved game (not an
// empty, damaged one); written to its end, it is whole.
TEST_F(SavedGKilledWriter, AFirstSaveKilledBeforeItsCloseLeavesNoFile) {
  Initialise();
  KillAWriterAfterItsWrite();
  EXPECT_FALSE(HostExists("Orbian"));
  EXPECT_TRUE(Listed().empty());

  StartAgain();
  EXPECT_EQ(Open("Orbian", FileMode_Read), nullptr);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoFile);
  EXPECT_FALSE(HostExists("Orbian"));

  SaveFile("Orbian", "the first payload");
  EXPECT_EQ(HostRead("Orbian").substr(QFSAVEDG_DESCRIPTION_SIZE), "the first payload");
}

}  // namespace
