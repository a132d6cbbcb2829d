/*
 * Gives a test its own directory under the system's temporary folder and resolves names against it
 * through operator/. The constructor creates it and the destructor removes the whole tree. Failed
 * writes throw, while failed reads give an empty string.
 */
#include "Support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
  // real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_Path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_Path, ec);
}

void TempFolder::MakeFolder(const std::string& rel) const {
  std::filesystem::create_directories(*this / rel);
}

void TempFolder::WriteBytes(const std::string& rel, const void* data, size_t size) const {
  std::filesystem::path p(*this / rel);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A failed open also leaves the stream in error, so this one check covers both.
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

void TempFolder::Write(const std::string& rel, const std::string& contents) const {
  WriteBytes(rel, contents.data(), contents.size());
}

std::string ReadHostFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string TempFolder::Read(const std::string& rel) const { return ReadHostFile(*this / rel); }

bool TempFolder::Exists(const std::string& rel) const {
  struct stat st;
  // Folders count as existing too.
  return stat((*this / rel).c_str(), &st) == 0;
}
