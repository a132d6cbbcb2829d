/*
 * Runs a program of the tools folder through the shell, catching its two output streams in
 * temporary files, and returns both texts with the exit status.
 */
#include "ToolRun.h"

#include <sys/wait.h>

#include <cstdlib>

#include "Support/TempFolder.h"
#include "TestPaths.h"

ToolRun RunTool(const std::string& Tool, const std::string& Arguments) {
  TempFolder Streams("orbian-toolrun");
  const std::string Command = std::string(ORBIAN_TEST_TOOLS_DIR) + "/" + Tool + " " + Arguments + " >" +
                              (Streams / "out") + " 2>" + (Streams / "err");
  ToolRun Run;
  const int Status = std::system(Command.c_str());
  // -1 marks a command that could not be run or did not exit normally.
  Run.m_Status = Status != -1 && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Run.m_Out = Streams.Read("out");
  Run.m_Err = Streams.Read("err");
  return Run;
}
