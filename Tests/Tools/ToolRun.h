// Runs one of the built tools and keeps what it says.
//
//   const ToolRun Run = RunTool("texttable", "list " + Path);
//   EXPECT_EQ(Run.m_Status, 0);
//   EXPECT_NE(Run.m_Err.find("Warning"), std::string::npos);
#pragma once

#include <string>

struct ToolRun {
  int m_Status = -1;  // the exit status; -1 when the tool did not exit normally
  std::string m_Out;  // standard output
  std::string m_Err;  // standard error
};

// Runs build/tools/<Tool> with the arguments, written as for the shell.
ToolRun RunTool(const std::string& Tool, const std::string& Arguments);
