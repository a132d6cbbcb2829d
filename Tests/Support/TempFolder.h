// A folder of files made for one test, removed with everything in it when the
// object goes away.
#pragma once

#include <cstddef>
#include <string>

// The contents of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& Path);

class TempFolder {
 public:
  explicit TempFolder(const char* tag = "orbian");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_Path; }
  // The host path of a name below the folder ('/' separators).
  std::string operator/(const std::string& rel) const { return m_Path + "/" + rel; }

  // Writes a file below the folder, making its parent folders.
  void Write(const std::string& rel, const std::string& contents) const;
  void WriteBytes(const std::string& rel, const void* data, size_t size) const;
  void MakeFolder(const std::string& rel) const;
  // The contents of a file below the folder; empty when it cannot be read.
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;

 private:
  std::string m_Path;
};
