// The internal memory on the host: a save folder served by one worker thread.
//
// Requests wait in one queue and run one at a time on the worker, which calls
// their callbacks; nothing of the host's file system is touched on the
// caller's thread except by the synchronous close.  All host I/O (the
// worker's and the synchronous close's) runs under one lock, so a handle is
// never used by two threads at once; the queue, the handles table and the
// test settings sit behind another, which is never held while I/O or a
// callback runs.
//
// Every name is looked up relative to the folder's descriptor with
// O_NOFOLLOW, so neither a name nor a symbolic link in the folder can lead
// outside it.
//
// A created file stays a name that the layer holds until its first write
// is closed: the host folder gains the file only whole, by the rename of
// that close, so a process killed between the two leaves no file rather than
// an empty one (which the game would take for a damaged saved game).
#include "Platform/NAND.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/HostReport.h"
#include "Platform/Settings.h"

namespace {

// What NANDGetCurrentDir answers.
constexpr const char kCurrentDir[] = "/orbian/data";
// A temporary file is "<name>.partial-<process>-<sequence>": always longer
// than a valid name, so it can never be mistaken for one.
constexpr const char kTempMarker[] = ".partial-";

struct Handle {
  int fd = -1;
  uint8_t access = 0;
  std::string name;      // the file
  std::string tempName;  // writing: the temporary file
  uint64_t position = 0;
  int32_t failure = 0;   // writing: the error that failed the handle, 0 while sound
};

struct Injection {
  int32_t result;
  uint32_t partialBytes;
};

struct Request {
  HostNANDRequest kind;
  NANDCallback cb;
  NANDCommandBlock* block;
  std::string name;
  NANDFileInfo* info = nullptr;
  void* buffer = nullptr;
  const void* source = nullptr;
  uint32_t length = 0;
  int32_t offset = 0;
  int32_t origin = 0;
  uint8_t access = 0;
  uint32_t* out1 = nullptr;
  uint32_t* out2 = nullptr;
};

struct NandState {
  // Queue, handles and settings.
  std::mutex lock;
  std::condition_variable workCv;
  std::condition_variable idleCv;
  std::deque<Request> queue;
  std::set<NANDCommandBlock*> busyBlocks;
  bool running = false;
  bool hold = false;
  bool workerStarted = false;
  std::string folderOverride;
  uint32_t quota = HOST_NAND_DEFAULT_QUOTA_BLOCKS;
  uint32_t entryLimit = HOST_NAND_DEFAULT_ENTRY_LIMIT;
  std::deque<Injection> injections[static_cast<int>(HostNANDRequest::Count)];
  std::map<int32_t, Handle> handles;
  int32_t nextHandle = 1;

  // Host I/O: the folder and everything done in it.
  std::mutex ioLock;
  std::string folder;
  int dirFd = -1;
  uint32_t tempSequence = 0;
  // Created files that the host folder does not hold yet (see the top).
  std::set<std::string> created;
};

NandState& State() {
  static NandState* s = new NandState;  // never destroyed: the worker may outlive static destruction
  return *s;
}

int32_t FromErrno(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT:
      return NAND_RESULT_NO_SPACE;
    case ENOENT:
      return NAND_RESULT_NO_FILE;
    case EEXIST:
      return NAND_RESULT_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
      return NAND_RESULT_NO_PERMISSION;
    case EIO:
      return NAND_RESULT_IO_ERROR;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EISDIR:
    case ENOTDIR:
      return NAND_RESULT_INVALID;
    default:
      return NAND_RESULT_HOST_FAILURE;
  }
}

bool ValidName(const char* name) {
  if (!name) return false;
  const size_t n = strnlen(name, NAND_MAX_NAME + 1);
  if (n == 0 || n > NAND_MAX_NAME) return false;
  if (std::strchr(name, '/')) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool IsTempName(const std::string& name) {
  return name.size() > NAND_MAX_NAME && name.find(kTempMarker) != std::string::npos;
}

uint64_t BlocksOf(uint64_t bytes) { return (bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE; }

struct FolderEntry {
  std::string name;
  uint64_t size;
  bool listed;  // a valid name (temporary files and foreign names are not)
};

// The regular files of the folder (symbolic links and folders are skipped).
std::vector<FolderEntry> ScanFolder(int dirFd) {
  std::vector<FolderEntry> out;
  if (dirFd < 0) return out;
  int fd = dup(dirFd);
  if (fd < 0) return out;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return out;
  }
  rewinddir(d);
  while (struct dirent* e = readdir(d)) {
    struct stat st;
    if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name(e->d_name);
    out.push_back({name, static_cast<uint64_t>(st.st_size), ValidName(e->d_name) && !IsTempName(name)});
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

// The files as the console sees them: the folder's, and the created files
// that it does not hold yet (empty), in name order.
std::vector<FolderEntry> ConsoleFiles(const NandState& s) {
  std::vector<FolderEntry> out = ScanFolder(s.dirFd);
  const size_t onHost = out.size();
  for (const std::string& name : s.created) {
    const auto end = out.begin() + static_cast<std::ptrdiff_t>(onHost);
    if (std::find_if(out.begin(), end, [&](const FolderEntry& f) { return f.name == name; }) == end)
      out.push_back({name, 0, true});
  }
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

uint32_t ListedCount(const std::vector<FolderEntry>& files) {
  return static_cast<uint32_t>(std::count_if(files.begin(), files.end(), [](const FolderEntry& f) { return f.listed; }));
}

// Blocks taken by every file but the two named (a file being replaced and its
// temporary file).
uint64_t UsedBlocks(const std::vector<FolderEntry>& files, const std::string& skip1, const std::string& skip2) {
  uint64_t used = 0;
  for (const FolderEntry& f : files)
    if (f.name != skip1 && f.name != skip2) used += BlocksOf(f.size);
  return used;
}

void SyncFolder(NandState& s) {
  if (s.dirFd >= 0) fsync(s.dirFd);
}

const char* ResultText(int32_t result) {
  switch (result) {
    case NAND_RESULT_NO_PERMISSION:
      return "permission denied";
    case NAND_RESULT_NO_SPACE:
      return "no space left";
    case NAND_RESULT_IO_ERROR:
      return "input/output error";
    case NAND_RESULT_INVALID:
      return "not a file that can be written";
    case NAND_RESULT_NO_FILE:
      return "no such file";
    default:
      return "host error";
  }
}

// Says on standard error, once for each write that fails, that a file could
// not be written: the game shows its own dialog, which cannot say why.
void ReportWriteFailure(const NandState& s, const std::string& name, int32_t result) {
  HostReport("NAND: \"%s\" could not be written in %s (%s)", name.c_str(), s.folder.c_str(), ResultText(result));
}

// A writing handle fails: the first failure is reported.
void FailHandle(const NandState& s, Handle& h, int32_t result) {
  if (!h.failure) ReportWriteFailure(s, h.name, result);
  h.failure = result;
}

// Removes the temporary files a killed process left behind.
void RemoveLeftovers(NandState& s) {
  for (const FolderEntry& f : ScanFolder(s.dirFd))
    if (IsTempName(f.name)) unlinkat(s.dirFd, f.name.c_str(), 0);
}

bool TakeInjection(NandState& s, HostNANDRequest kind, Injection& out) {
  std::lock_guard<std::mutex> g(s.lock);
  auto& q = s.injections[static_cast<int>(kind)];
  if (q.empty()) return false;
  out = q.front();
  q.pop_front();
  return true;
}

// The handle a record names, or null.  Called with s.lock held.
Handle* FindHandle(NandState& s, const NANDFileInfo* info) {
  if (!info || info->m_HostHandle <= 0) return nullptr;
  auto it = s.handles.find(info->m_HostHandle);
  return it == s.handles.end() ? nullptr : &it->second;
}

// Takes a handle out of the table (the caller then owns it).
bool ExtractHandle(NandState& s, NANDFileInfo* info, Handle& out) {
  std::lock_guard<std::mutex> g(s.lock);
  Handle* h = FindHandle(s, info);
  if (!h) return false;
  out = *h;
  s.handles.erase(info->m_HostHandle);
  return true;
}

// Closing, with s.ioLock held: a written file replaces the old one unless the
// handle failed or `forced` is a failure.
int32_t FinishClose(NandState& s, Handle& h, int32_t forced) {
  if (h.access != NAND_ACCESS_WRITE) {
    close(h.fd);
    return forced < 0 ? forced : NAND_RESULT_OK;
  }
  int32_t result = h.failure ? h.failure : forced < 0 ? forced : NAND_RESULT_OK;
  if (result == NAND_RESULT_OK && fsync(h.fd) != 0) result = FromErrno(errno);
  if (close(h.fd) != 0 && result == NAND_RESULT_OK) result = FromErrno(errno);
  if (result == NAND_RESULT_OK && renameat(s.dirFd, h.tempName.c_str(), s.dirFd, h.name.c_str()) != 0)
    result = FromErrno(errno);
  if (result != NAND_RESULT_OK) {
    if (!h.failure) ReportWriteFailure(s, h.name, result);
    unlinkat(s.dirFd, h.tempName.c_str(), 0);
  } else {
    s.created.erase(h.name);
  }
  SyncFolder(s);
  return result;
}

// ---------------------------------------------------------------------------
// The requests, run on the worker with s.ioLock held.
// ---------------------------------------------------------------------------
int32_t DoCreate(NandState& s, const Request& r) {
  if (!ValidName(r.name.c_str())) return NAND_RESULT_INVALID;
  Injection inj;
  if (TakeInjection(s, r.kind, inj)) return inj.result;
  struct stat st;
  if (s.created.count(r.name) || fstatat(s.dirFd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return NAND_RESULT_EXISTS;
  uint32_t limit;
  {
    std::lock_guard<std::mutex> g(s.lock);
    limit = s.entryLimit;
  }
  if (ListedCount(ConsoleFiles(s)) >= limit) return NAND_RESULT_NO_ENTRIES;
  s.created.insert(r.name);
  return NAND_RESULT_OK;
}

// A created file that is opened for reading before anything was written to
// it becomes an empty file of the folder.
int32_t MakeCreatedFile(NandState& s, const std::string& name) {
  int fd = openat(s.dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return FromErrno(errno);
  int32_t result = fsync(fd) == 0 ? NAND_RESULT_OK : FromErrno(errno);
  close(fd);
  SyncFolder(s);
  if (result == NAND_RESULT_OK) s.created.erase(name);
  return result;
}

int32_t DoOpen(NandState& s, const Request& r) {
  if (!ValidName(r.name.c_str()) || !r.info) return NAND_RESULT_INVALID;
  if (r.access != NAND_ACCESS_READ && r.access != NAND_ACCESS_WRITE) return NAND_RESULT_INVALID;
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (FindHandle(s, r.info)) return NAND_RESULT_INVALID;  // the record still holds an open file
  }
  Injection inj;
  if (TakeInjection(s, r.kind, inj) && inj.result < 0) return inj.result;
  struct stat st;
  if (fstatat(s.dirFd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const int32_t missing = FromErrno(errno);
    if (!s.created.count(r.name)) return missing;
    if (r.access == NAND_ACCESS_READ) {
      const int32_t made = MakeCreatedFile(s, r.name);
      if (made != NAND_RESULT_OK) return made;
    }
  } else if (!S_ISREG(st.st_mode)) {
    return NAND_RESULT_INVALID;
  }
  Handle h;
  h.access = r.access;
  h.name = r.name;
  if (r.access == NAND_ACCESS_READ) {
    h.fd = openat(s.dirFd, r.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (h.fd < 0) return FromErrno(errno);
  } else {
    h.tempName = r.name + kTempMarker + std::to_string(getpid()) + "-" + std::to_string(++s.tempSequence);
    h.fd = openat(s.dirFd, h.tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (h.fd < 0) {
      const int32_t result = FromErrno(errno);
      ReportWriteFailure(s, r.name, result);
      return result;
    }
  }
  std::lock_guard<std::mutex> g(s.lock);
  const int32_t id = s.nextHandle++;
  if (s.nextHandle <= 0) s.nextHandle = 1;
  s.handles[id] = h;
  r.info->m_HostHandle = id;
  r.info->accessType = r.access;
  return NAND_RESULT_OK;
}

// Copies the handle out (its position and failure change only on this thread).
bool GetHandle(NandState& s, const NANDFileInfo* info, Handle& out) {
  std::lock_guard<std::mutex> g(s.lock);
  Handle* h = FindHandle(s, info);
  if (!h) return false;
  out = *h;
  return true;
}

void PutHandle(NandState& s, const NANDFileInfo* info, const Handle& h) {
  std::lock_guard<std::mutex> g(s.lock);
  if (Handle* p = FindHandle(s, info)) *p = h;
}

int32_t DoRead(NandState& s, const Request& r) {
  Handle h;
  if (!GetHandle(s, r.info, h) || h.access != NAND_ACCESS_READ || (!r.buffer && r.length)) return NAND_RESULT_INVALID;
  if (r.length > INT32_MAX) return NAND_RESULT_INVALID;
  uint32_t want = r.length;
  Injection inj;
  if (TakeInjection(s, r.kind, inj)) {
    if (inj.result < 0) return inj.result;
    want = std::min(want, static_cast<uint32_t>(inj.result));
  }
  uint32_t done = 0;
  while (done < want) {
    ssize_t n = pread(h.fd, static_cast<char*>(r.buffer) + done, want - done, static_cast<off_t>(h.position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  h.position += done;
  PutHandle(s, r.info, h);
  return static_cast<int32_t>(done);
}

// Writes into a write handle's temporary file at its position; false with
// `error` set when the host fails.
bool WriteAll(const Handle& h, const void* src, uint32_t length, uint32_t& done, int32_t& error) {
  done = 0;
  while (done < length) {
    ssize_t n = pwrite(h.fd, static_cast<const char*>(src) + done, length - done, static_cast<off_t>(h.position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = FromErrno(errno);
      return false;
    }
    if (n == 0) {
      error = NAND_RESULT_NO_SPACE;
      return false;
    }
    done += static_cast<uint32_t>(n);
  }
  return true;
}

int32_t DoWrite(NandState& s, const Request& r) {
  Handle h;
  if (!GetHandle(s, r.info, h) || h.access != NAND_ACCESS_WRITE || (!r.source && r.length)) return NAND_RESULT_INVALID;
  if (r.length > INT32_MAX) return NAND_RESULT_INVALID;
  if (h.failure) return h.failure;
  uint32_t want = r.length;
  Injection inj;
  const bool injected = TakeInjection(s, r.kind, inj);
  if (injected && inj.result < 0) {
    // A failure part-way through: some bytes reach the temporary file first.
    uint32_t done = 0;
    int32_t error = 0;
    WriteAll(h, r.source, std::min(inj.partialBytes, r.length), done, error);
    h.position += done;
    FailHandle(s, h, inj.result);
    PutHandle(s, r.info, h);
    return inj.result;
  }
  if (injected) want = std::min(want, static_cast<uint32_t>(inj.result));
  // The folder's quota: the file being replaced does not count, its new
  // contents do.
  struct stat st;
  uint64_t length = fstat(h.fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  length = std::max<uint64_t>(length, h.position + want);
  uint32_t quota;
  {
    std::lock_guard<std::mutex> g(s.lock);
    quota = s.quota;
  }
  if (UsedBlocks(ScanFolder(s.dirFd), h.name, h.tempName) + BlocksOf(length) > quota) {
    FailHandle(s, h, NAND_RESULT_NO_SPACE);
    PutHandle(s, r.info, h);
    return NAND_RESULT_NO_SPACE;
  }
  uint32_t done = 0;
  int32_t error = 0;
  const bool ok = WriteAll(h, r.source, want, done, error);
  h.position += done;
  if (!ok)
    FailHandle(s, h, error);
  else if (done < r.length)
    FailHandle(s, h, NAND_RESULT_IO_ERROR);  // cut short: the file must not be replaced by part of it
  PutHandle(s, r.info, h);
  return ok ? static_cast<int32_t>(done) : error;
}

int32_t DoSeek(NandState& s, const Request& r) {
  Handle h;
  if (!GetHandle(s, r.info, h)) return NAND_RESULT_INVALID;
  Injection inj;
  int32_t result;
  if (TakeInjection(s, r.kind, inj) && inj.result < 0) {
    result = inj.result;
  } else {
    int64_t base = 0;
    struct stat st;
    if (r.origin == NAND_SEEK_CURRENT) {
      base = static_cast<int64_t>(h.position);
    } else if (r.origin == NAND_SEEK_END) {
      base = fstat(h.fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    } else if (r.origin != NAND_SEEK_START) {
      base = -1;
    }
    const int64_t target = base + r.offset;
    if (base < 0 || target < 0 || target > INT32_MAX) {
      result = NAND_RESULT_INVALID;
    } else {
      h.position = static_cast<uint64_t>(target);
      result = static_cast<int32_t>(target);
    }
  }
  if (result < 0 && h.access == NAND_ACCESS_WRITE && !h.failure) FailHandle(s, h, result);
  PutHandle(s, r.info, h);
  return result;
}

int32_t DoTellOrLength(NandState& s, const Request& r) {
  Handle h;
  if (!GetHandle(s, r.info, h) || !r.out1) return NAND_RESULT_INVALID;
  Injection inj;
  if (TakeInjection(s, r.kind, inj) && inj.result < 0) return inj.result;
  if (r.kind == HostNANDRequest::Tell) {
    *r.out1 = static_cast<uint32_t>(h.position);
    return NAND_RESULT_OK;
  }
  struct stat st;
  if (fstat(h.fd, &st) != 0) return FromErrno(errno);
  *r.out1 = static_cast<uint32_t>(st.st_size);
  return NAND_RESULT_OK;
}

// The close of a record, asynchronous or not, with s.ioLock held.
int32_t CloseRecord(NandState& s, NANDFileInfo* info) {
  Handle h;
  if (!ExtractHandle(s, info, h)) return NAND_RESULT_INVALID;
  Injection inj;
  const int32_t forced = TakeInjection(s, HostNANDRequest::Close, inj) ? inj.result : 0;
  const int32_t result = FinishClose(s, h, forced);
  info->m_HostHandle = 0;
  return result;
}

int32_t DoDelete(NandState& s, const Request& r) {
  if (!ValidName(r.name.c_str())) return NAND_RESULT_INVALID;
  Injection inj;
  if (TakeInjection(s, r.kind, inj)) return inj.result;
  struct stat st;
  if (fstatat(s.dirFd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return s.created.erase(r.name) ? NAND_RESULT_OK : FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return NAND_RESULT_INVALID;
  if (unlinkat(s.dirFd, r.name.c_str(), 0) != 0) return FromErrno(errno);
  s.created.erase(r.name);
  SyncFolder(s);
  return NAND_RESULT_OK;
}

int32_t DoReadDir(NandState& s, const Request& r) {
  if (!r.out1 || (r.name != kCurrentDir && r.name != ".")) return NAND_RESULT_INVALID;
  Injection inj;
  if (TakeInjection(s, r.kind, inj) && inj.result < 0) return inj.result;
  std::vector<std::string> names;
  for (const FolderEntry& f : ConsoleFiles(s))
    if (f.listed) names.push_back(f.name);
  if (!r.buffer) {
    *r.out1 = static_cast<uint32_t>(names.size());
    return NAND_RESULT_OK;
  }
  const uint32_t n = std::min<uint32_t>(*r.out1, static_cast<uint32_t>(names.size()));
  char* p = static_cast<char*>(r.buffer);
  for (uint32_t i = 0; i < n; ++i) {
    std::memcpy(p, names[i].c_str(), names[i].size() + 1);
    p += names[i].size() + 1;
  }
  *r.out1 = n;
  return NAND_RESULT_OK;
}

int32_t DoAvailableArea(NandState& s, const Request& r) {
  if (!r.out1 || !r.out2) return NAND_RESULT_INVALID;
  Injection inj;
  if (TakeInjection(s, r.kind, inj) && inj.result < 0) return inj.result;
  uint32_t quota, limit;
  {
    std::lock_guard<std::mutex> g(s.lock);
    quota = s.quota;
    limit = s.entryLimit;
  }
  const std::vector<FolderEntry> files = ConsoleFiles(s);
  const uint64_t used = UsedBlocks(files, std::string(), std::string());
  uint64_t freeBlocks = quota > used ? quota - used : 0;
  struct statvfs vfs;
  if (fstatvfs(s.dirFd, &vfs) == 0)
    freeBlocks = std::min<uint64_t>(freeBlocks, static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize / NAND_BLOCK_SIZE);
  freeBlocks = std::min<uint64_t>(freeBlocks, NAND_MAX_FREE_BLOCKS);
  const uint32_t present = ListedCount(files);
  *r.out1 = static_cast<uint32_t>(freeBlocks);
  *r.out2 = limit > present ? limit - present : 0;
  return NAND_RESULT_OK;
}

int32_t Execute(NandState& s, const Request& r) {
  std::lock_guard<std::mutex> io(s.ioLock);
  if (s.dirFd < 0) return NAND_RESULT_FATAL;  // NANDInit has not run
  switch (r.kind) {
    case HostNANDRequest::Create:
      return DoCreate(s, r);
    case HostNANDRequest::Open:
      return DoOpen(s, r);
    case HostNANDRequest::Read:
      return DoRead(s, r);
    case HostNANDRequest::Write:
      return DoWrite(s, r);
    case HostNANDRequest::Seek:
      return DoSeek(s, r);
    case HostNANDRequest::Tell:
    case HostNANDRequest::GetLength:
      return DoTellOrLength(s, r);
    case HostNANDRequest::Close:
      return CloseRecord(s, r.info);
    case HostNANDRequest::Delete:
      return DoDelete(s, r);
    case HostNANDRequest::ReadDir:
      return DoReadDir(s, r);
    case HostNANDRequest::GetAvailableArea:
      return DoAvailableArea(s, r);
    case HostNANDRequest::Count:
      break;
  }
  return NAND_RESULT_INVALID;
}

void WorkerLoop() {
  NandState& s = State();
  std::unique_lock<std::mutex> g(s.lock);
  for (;;) {
    s.workCv.wait(g, [&] { return !s.hold && !s.queue.empty(); });
    Request r = std::move(s.queue.front());
    s.queue.pop_front();
    s.running = true;
    g.unlock();
    const int32_t result = Execute(s, r);
    g.lock();
    // The block is free before its callback runs, so the callback may issue
    // the next request on it.
    s.busyBlocks.erase(r.block);
    g.unlock();
    r.cb(result, r.block);
    g.lock();
    s.running = false;
    s.idleCv.notify_all();
  }
}

int32_t Issue(Request&& r) {
  if (!r.cb || !r.block) return NAND_RESULT_INVALID;
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.busyBlocks.count(r.block)) return NAND_RESULT_BUSY;
  s.busyBlocks.insert(r.block);
  s.queue.push_back(std::move(r));
  if (!s.workerStarted) {
    s.workerStarted = true;
    std::thread(WorkerLoop).detach();
  }
  s.workCv.notify_one();
  return NAND_RESULT_OK;
}

Request Make(HostNANDRequest kind, NANDCallback cb, NANDCommandBlock* block) {
  Request r;
  r.kind = kind;
  r.cb = cb;
  r.block = block;
  return r;
}

std::string NameOf(const char* name) {
  // Anything longer than a name is refused later; keep one byte more than a
  // name so that the check sees it.
  return name ? std::string(name, strnlen(name, NAND_MAX_NAME + 1)) : std::string();
}

}  // namespace

int32_t NANDInit() {
  NandState& s = State();
  std::string folder;
  {
    std::lock_guard<std::mutex> g(s.lock);
    folder = s.folderOverride.empty() ? HostGetConfig().save : s.folderOverride;
  }
  std::lock_guard<std::mutex> io(s.ioLock);
  if (s.dirFd >= 0) {
    close(s.dirFd);
    s.dirFd = -1;
  }
  s.folder = folder;
  s.created.clear();
  if (folder.empty()) return NAND_RESULT_FATAL;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  s.dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.dirFd < 0) return FromErrno(errno);
  RemoveLeftovers(s);
  return NAND_RESULT_OK;
}

int32_t NANDGetCurrentDir(char path[NAND_MAX_PATH]) {
  if (!path) return NAND_RESULT_INVALID;
  static_assert(sizeof(kCurrentDir) <= NAND_MAX_PATH, "directory text fits the caller's field");
  std::memcpy(path, kCurrentDir, sizeof(kCurrentDir));
  return NAND_RESULT_OK;
}

void NANDInitBanner(NANDBanner* banner, uint32_t flags, const uint16_t* title, const uint16_t* subtitle) {
  if (!banner) return;
  std::memset(banner, 0, sizeof(*banner));
  ByteOrder_StoreBE32(banner->signature, NAND_BANNER_SIGNATURE);
  ByteOrder_StoreBE32(banner->flags, flags);
  const uint16_t* texts[2] = {title, subtitle};
  for (int t = 0; t < 2; ++t) {
    if (!texts[t]) continue;
    for (uint32_t i = 0; i + 1 < NAND_BANNER_TITLE_UNITS && texts[t][i]; ++i)
      ByteOrder_StoreBE16(&banner->comment[t][i * 2], texts[t][i]);
  }
}

bool NANDIsFileOpen(const NANDFileInfo* info) {
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return FindHandle(s, info) != nullptr;
}

int32_t NANDCreateAsync(const char* name, uint8_t, uint8_t, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Create, cb, block);
  r.name = NameOf(name);
  return Issue(std::move(r));
}

int32_t NANDOpenAsync(const char* name, NANDFileInfo* info, uint8_t access, NANDCallback cb,
                      NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Open, cb, block);
  r.name = NameOf(name);
  r.info = info;
  r.access = access;
  return Issue(std::move(r));
}

int32_t NANDReadAsync(NANDFileInfo* info, void* buffer, uint32_t length, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Read, cb, block);
  r.info = info;
  r.buffer = buffer;
  r.length = length;
  return Issue(std::move(r));
}

int32_t NANDWriteAsync(NANDFileInfo* info, const void* buffer, uint32_t length, NANDCallback cb,
                       NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Write, cb, block);
  r.info = info;
  r.source = buffer;
  r.length = length;
  return Issue(std::move(r));
}

int32_t NANDSeekAsync(NANDFileInfo* info, int32_t offset, int32_t origin, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Seek, cb, block);
  r.info = info;
  r.offset = offset;
  r.origin = origin;
  return Issue(std::move(r));
}

int32_t NANDTellAsync(NANDFileInfo* info, uint32_t* position, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Tell, cb, block);
  r.info = info;
  r.out1 = position;
  return Issue(std::move(r));
}

int32_t NANDGetLengthAsync(NANDFileInfo* info, uint32_t* length, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::GetLength, cb, block);
  r.info = info;
  r.out1 = length;
  return Issue(std::move(r));
}

int32_t NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Close, cb, block);
  r.info = info;
  return Issue(std::move(r));
}

int32_t NANDClose(NANDFileInfo* info) {
  NandState& s = State();
  std::lock_guard<std::mutex> io(s.ioLock);
  return CloseRecord(s, info);
}

int32_t NANDDeleteAsync(const char* name, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::Delete, cb, block);
  r.name = NameOf(name);
  return Issue(std::move(r));
}

int32_t NANDReadDirAsync(const char* path, char* buffer, uint32_t* count, NANDCallback cb, NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::ReadDir, cb, block);
  r.name = path ? std::string(path, strnlen(path, NAND_MAX_PATH)) : std::string();
  r.buffer = buffer;
  r.out1 = count;
  return Issue(std::move(r));
}

int32_t NANDGetAvailableAreaAsync(uint32_t* freeBlocks, uint32_t* freeEntries, NANDCallback cb,
                                  NANDCommandBlock* block) {
  Request r = Make(HostNANDRequest::GetAvailableArea, cb, block);
  r.out1 = freeBlocks;
  r.out2 = freeEntries;
  return Issue(std::move(r));
}

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
void HostNANDSetFolder(const std::string& folder) {
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.folderOverride = folder;
}

std::string HostNANDGetFolder() {
  NandState& s = State();
  std::lock_guard<std::mutex> io(s.ioLock);
  return s.folder;
}

void HostNANDSetQuota(uint32_t blocks) {
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.quota = blocks;
}

void HostNANDSetEntryLimit(uint32_t entries) {
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.entryLimit = entries;
}

void HostNANDInjectResult(HostNANDRequest kind, int32_t result, uint32_t partialBytes) {
  if (kind == HostNANDRequest::Count) return;
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.injections[static_cast<int>(kind)].push_back({result, partialBytes});
}

void HostNANDClearInjectedResults() {
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  for (auto& q : s.injections) q.clear();
}

void HostNANDHoldCompletions(bool hold) {
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.hold = hold;
  s.workCv.notify_all();
  s.idleCv.notify_all();
}

void HostNANDWaitIdle() {
  NandState& s = State();
  std::unique_lock<std::mutex> g(s.lock);
  s.idleCv.wait(g, [&] { return s.hold || (s.queue.empty() && !s.running); });
}

bool HostNANDBusy() {
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return !s.queue.empty() || s.running;
}

void HostNANDReset() {
  HostNANDHoldCompletions(false);
  HostNANDWaitIdle();
  NandState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.quota = HOST_NAND_DEFAULT_QUOTA_BLOCKS;
  s.entryLimit = HOST_NAND_DEFAULT_ENTRY_LIMIT;
  for (auto& q : s.injections) q.clear();
  s.folderOverride.clear();
}
