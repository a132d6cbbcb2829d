// Test-only whole-file reads from memory.  The file chain's own QFFile_ReadAll
// replaces this one: once the chain's header exists, this file defines
// nothing, so exactly one definition is linked.
#include "Support/FakeFiles.h"

#if !__has_include("QFFile/FileSystem.h")

#include <cstring>
#include <map>
#include <mutex>

#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {
std::mutex s_Mutex;
std::map<std::string, std::string>& Files() {
  static std::map<std::string, std::string> s_Files;
  return s_Files;
}
std::string Key(const std::string& Name) {
  std::string k;
  for (char c : Name) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    k.push_back(c);
  }
  return k;
}
}  // namespace

FakeFiles::FakeFiles() {
  std::lock_guard<std::mutex> lock(s_Mutex);
  Files().clear();
}
FakeFiles::~FakeFiles() {
  std::lock_guard<std::mutex> lock(s_Mutex);
  Files().clear();
}
void FakeFiles::Put(const std::string& Name, const std::string& Bytes) {
  std::lock_guard<std::mutex> lock(s_Mutex);
  Files()[Key(Name)] = Bytes;
}
void FakeFiles::Remove(const std::string& Name) {
  std::lock_guard<std::mutex> lock(s_Mutex);
  Files().erase(Key(Name));
}

// As the file chain's whole-file read: a claim of the size plus ExtraSpace
// (MemType 0: the caller's buffer), the spare bytes zeroed; 0 and a null
// buffer when there is no such file.
int32_t QFFile_ReadAll(const char* pFilename, int32_t MemType, void** ppAddress, int32_t ExtraSpace) {
  std::string data;
  {
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto it = Files().find(Key(pFilename ? pFilename : ""));
    if (it == Files().end()) {
      if (MemType != 0) *ppAddress = nullptr;
      return 0;
    }
    data = it->second;
  }
  const int32_t size = static_cast<int32_t>(data.size());
  if (MemType != 0) *ppAddress = tXQMem::Claim(size + ExtraSpace, MemType, __LINE__, "FakeFiles");
  if (*ppAddress == nullptr) return 0;
  std::memcpy(*ppAddress, data.data(), data.size());
  std::memset(static_cast<char*>(*ppAddress) + size, 0, ExtraSpace > 0 ? ExtraSpace : 0);
  return size;
}

#else

FakeFiles::FakeFiles() {}
FakeFiles::~FakeFiles() {}
void FakeFiles::Put(const std::string&, const std::string&) {}
void FakeFiles::Remove(const std::string&) {}

#endif
