// What the tools' command lines share: whole files in and out, and the help
// switch.
//
//   if (ToolCommon_Help(argc, argv, kUsage)) return 0;
//   std::string Source;
//   if (!ToolCommon_ReadFile(argv[1], Source)) { ...cannot read...; return 1; }
//   std::vector<uint8_t> Out = Build(Source);
//   if (!ToolCommon_WriteFile(argv[2], Out)) { ...cannot write...; return 1; }
//
// Each tool prints its own messages under its own name; these only answer
// whether the file was read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A whole file's bytes; false when it cannot be opened or read.
bool ToolCommon_ReadFile(const std::string& Path, std::string& rBytes);
// Writes the file anew (replacing what it held); false when it cannot be
// written whole.
bool ToolCommon_WriteFile(const std::string& Path, const void* pBytes, size_t Size);
bool ToolCommon_WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes);
bool ToolCommon_WriteFile(const std::string& Path, const std::string& Bytes);
// When the only argument is "--help" or "-h": prints the usage on standard
// output and answers true (every tool then exits 0; a wrong command line
// prints the usage on standard error instead, and fails).
bool ToolCommon_Help(int argc, char** argv, const char* pUsage);
// For a program that takes no options (a benchmark): -1 when there are none
// (run), else the exit status after the usage: 0 when asked for help, 2
// (the usage on standard error) for anything else.
int ToolCommon_NoOptions(int argc, char** argv, const char* pUsage);
