// Files held in memory, served by a test-only QFFile_ReadAll while the file
// chain is not part of the build.
//
//   FakeFiles Files;                       // empty while it exists
//   Files.Put("QF.reg", "\"User\"=\"ui\"\r\n");
//   QFSys_ReadConfig(Count, nullptr);      // reads the text above
#pragma once

#include <string>

class FakeFiles {
 public:
  FakeFiles();
  ~FakeFiles();
  FakeFiles(const FakeFiles&) = delete;
  FakeFiles& operator=(const FakeFiles&) = delete;

  // A file of that name (compared without regard to case, '/' and '\\' the
  // same) with these bytes.
  void Put(const std::string& Name, const std::string& Bytes);
  void Remove(const std::string& Name);
};
