// Runs a program of build/tools with arguments and answers what it printed
// (standard output and error together).
//
//   EXPECT_EQ(RunTool("sndtool", "list " + Path), Expected);
#pragma once

#include <cstdio>
#include <string>

inline std::string RunTool(const char* pTool, const std::string& Arguments) {
  const std::string Command = std::string(ORBIAN_TEST_TOOLS_DIR) + "/" + pTool + " " + Arguments + " 2>&1";
  std::string Output;
  if (FILE* f = popen(Command.c_str(), "r")) {
    char Buffer[256];
    size_t n;
    while ((n = fread(Buffer, 1, sizeof(Buffer), f)) > 0) Output.append(Buffer, n);
    pclose(f);
  }
  return Output;
}
