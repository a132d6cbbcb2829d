// What the format tools' command lines share: whole files in and out, and
// the help switch.
//
//   if (ToolCommon_AskedForHelp(argc, argv)) { std::fputs(kUsage, stdout); return 0; }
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
// True when the only argument is "--help" or "-h".
bool ToolCommon_AskedForHelp(int argc, char** argv);
