// Whole files in and out for the format tools.
#include "ToolCommon.h"

#include <cstdio>
#include <cstring>
#include <fstream>

bool ToolCommon_ReadFile(const std::string& Path, std::string& rBytes) {
  // A folder opens as a file does and fails at its first read (a stream
  // iterator would throw there): every read is checked.
  std::FILE* pFile = std::fopen(Path.c_str(), "rb");
  if (!pFile) return false;
  rBytes.clear();
  char Chunk[65536];
  size_t Count;
  while ((Count = std::fread(Chunk, 1, sizeof(Chunk), pFile)) > 0) rBytes.append(Chunk, Count);
  const bool bRead = !std::ferror(pFile);
  std::fclose(pFile);
  return bRead;
}

bool ToolCommon_WriteFile(const std::string& Path, const void* pBytes, size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(static_cast<const char*>(pBytes), static_cast<std::streamsize>(Size));
  return static_cast<bool>(Out);
}

bool ToolCommon_WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  return ToolCommon_WriteFile(Path, Bytes.data(), Bytes.size());
}

bool ToolCommon_WriteFile(const std::string& Path, const std::string& Bytes) {
  return ToolCommon_WriteFile(Path, Bytes.data(), Bytes.size());
}

bool ToolCommon_Help(int argc, char** argv, const char* pUsage) {
  if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return false;
  std::fputs(pUsage, stdout);
  return true;
}

int ToolCommon_NoOptions(int argc, char** argv, const char* pUsage) {
  if (argc <= 1) return -1;
  if (ToolCommon_Help(argc, argv, pUsage)) return 0;
  std::fputs(pUsage, stderr);
  return 2;
}
