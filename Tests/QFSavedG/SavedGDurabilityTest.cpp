// A process killed while it saves never costs the save before it.
//
// The test starts this test program again as a child (the environment names
// the child's save folder); before any test runs, the child opens the save
// for writing, writes a new payload, reports on its standard output and
// waits, without closing, until the test kills it.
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

using SavedG = SavedGFixture;

TEST_F(SavedG, AWriterKilledBeforeItsCloseLeavesTheSaveBeforeIt) {
  Initialise();
  SaveFile("Orbian", "the good payload");
  const std::string Good = HostRead("Orbian");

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

  // Its temporary file is there on the host, but never listed.
  int Leftovers = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Leftovers += Entry.path().filename().string().find(".partial-") != std::string::npos;
  EXPECT_EQ(Leftovers, 1);
  ASSERT_EQ(QFSavedG_GetFiles(Device(), nullptr), 0u);
  tQFDLList* pList = reinterpret_cast<tQFDLList*>(Complete());
  int Listed = 0;
  for (tQFDLList* p = pList; p; p = p->GetNext()) {
    EXPECT_TRUE(std::strcmp(static_cast<const char*>(p->GetData()), "Orbian") == 0 ||
                std::strcmp(static_cast<const char*>(p->GetData()), "banner.bin") == 0)
        << static_cast<const char*>(p->GetData());
    ++Listed;
  }
  if (pList) pList->ReleaseList();
  EXPECT_EQ(Listed, 2);
  EXPECT_EQ(HostRead("Orbian"), Good);

  // The next start removes it, and the save loads.
  QFSavedG_ResetState();
  Initialise();
  Leftovers = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Leftovers += Entry.path().filename().string().find(".partial-") != std::string::npos;
  EXPECT_EQ(Leftovers, 0);
  _qfsgfile* pFile = Open("Orbian", FileMode_Read);
  ASSERT_NE(pFile, nullptr);
  char Payload[16] = {};
  ASSERT_EQ(QFSavedG_Read(pFile, Payload, sizeof(Payload)), 0u);
  EXPECT_EQ(Complete(), sizeof(Payload));
  EXPECT_EQ(std::string(Payload, sizeof(Payload)), "the good payload");
  Close(pFile);
}

}  // namespace
