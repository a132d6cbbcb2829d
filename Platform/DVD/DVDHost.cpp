// The disc on the host: a read-only folder, plus a write folder for the files
// the program creates.
//
// Names are resolved one component at a time against cached folder indexes,
// so an open never scans a folder once that folder has been seen: the index
// maps each name, with A-Z folded to lower case, to the entry whose bytes sort
// first.  Entries are registered in one table whose position is the entry
// number the engine holds.  Everything shared (indexes, entries, injected
// states, the log) sits behind one lock; reads run outside it.
#include "Platform/DVD.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Platform/Settings.h"

namespace {

enum { TREE_DISC = 0, TREE_WRITE = 1, NUM_TREES = 2 };

struct FolderEntry {
  std::string name;
  bool isDir;
};

// One folder's entries in byte order of their names, and the case-folded look-up.
struct FolderIndex {
  std::vector<FolderEntry> entries;
  std::unordered_map<std::string, size_t> byFolded;
};

struct Tree {
  std::string root;      // as configured
  std::string rootReal;  // resolved; empty when the folder does not exist
  // Key: the path of the folder below the root in its real spelling ("" = root).
  std::unordered_map<std::string, std::shared_ptr<const FolderIndex>> folders;
};

struct EntryRecord {
  int tree;
  std::string rel;  // real spelling below the root
  bool isDir;
};

struct DirSnapshot {
  std::shared_ptr<const FolderIndex> index;
  int tree;
  std::string rel;
};

struct DiscState {
  std::mutex lock;
  bool folderChosen = false;
  Tree trees[NUM_TREES];
  std::vector<EntryRecord> entries;
  std::unordered_map<std::string, int32_t> entryByKey;
  std::deque<int32_t> requestStates;
  std::deque<int32_t> driveStates;
  // Reports of a disc that cannot be read (HostDVDSetUnreadable).
  uint32_t unreadableReports = 0;
  bool logging = false;
  std::vector<HostDVDLogEntry> log;
  // Lookup's components, kept between look-ups so that their list is not
  // made afresh for each (under the lock).
  std::vector<std::string> lookupParts;
};

DiscState& State() {
  static DiscState* s = new DiscState;  // never destroyed: other threads may read late at exit
  return *s;
}

std::string Fold(const std::string& s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a + "/" + b;
}

std::string HostPath(const Tree& t, const std::string& rel) { return rel.empty() ? t.root : t.root + "/" + rel; }

std::string RealPathOf(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return std::string();
  return buf;
}

bool InsideRoot(const Tree& t, const std::string& real) {
  if (t.rootReal.empty() || real.empty()) return false;
  if (real == t.rootReal) return true;
  if (t.rootReal == "/") return real[0] == '/';
  return real.size() > t.rootReal.size() && real.compare(0, t.rootReal.size(), t.rootReal) == 0 &&
         real[t.rootReal.size()] == '/';
}

void SetRoot(Tree& t, const std::string& root) {
  t.root = root;
  while (t.root.size() > 1 && t.root.back() == '/') t.root.pop_back();
  t.rootReal = root.empty() ? std::string() : RealPathOf(t.root);
  t.folders.clear();
}

void ChooseFolders(DiscState& s, const std::string& disc, const std::string& out) {
  SetRoot(s.trees[TREE_DISC], disc);
  SetRoot(s.trees[TREE_WRITE], out);
  s.entries.clear();
  s.entryByKey.clear();
  s.folderChosen = true;
}

void EnsureFolders(DiscState& s) {
  if (s.folderChosen) return;
  const HostConfig& c = HostGetConfig();
  ChooseFolders(s, c.disc, c.out);
}

// Reads a folder of a tree.  Symbolic links count only when they resolve inside
// the tree's root; anything that is neither a file nor a folder is left out.
std::shared_ptr<const FolderIndex> BuildIndex(const Tree& t, const std::string& rel) {
  auto index = std::make_shared<FolderIndex>();
  if (t.rootReal.empty()) return index;
  std::string folder = HostPath(t, rel);
  DIR* d = opendir(folder.c_str());
  if (!d) return index;
  int dfd = dirfd(d);
  while (struct dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      std::string full = folder + "/" + name;
      if (!InsideRoot(t, RealPathOf(full))) continue;
      if (stat(full.c_str(), &st) != 0) continue;
    }
    if (S_ISDIR(st.st_mode))
      index->entries.push_back({name, true});
    else if (S_ISREG(st.st_mode))
      index->entries.push_back({name, false});
  }
  closedir(d);
  std::sort(index->entries.begin(), index->entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  for (size_t i = 0; i < index->entries.size(); ++i) index->byFolded.emplace(Fold(index->entries[i].name), i);
  return index;
}

std::shared_ptr<const FolderIndex> Folder(Tree& t, const std::string& rel) {
  auto it = t.folders.find(rel);
  if (it != t.folders.end()) return it->second;
  auto index = BuildIndex(t, rel);
  t.folders.emplace(rel, index);
  return index;
}

// Splits a console name into its components; false when it holds "..".
bool Split(const char* path, std::vector<std::string>& parts) {
  parts.clear();
  const char* p = path;
  while (*p) {
    const char* start = p;
    while (*p && *p != '/') ++p;
    std::string part(start, static_cast<size_t>(p - start));
    if (*p == '/') ++p;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    parts.push_back(std::move(part));
  }
  return true;
}

// Finds a name in one tree: its real spelling below the root and whether it is a folder.
bool Resolve(Tree& t, const std::vector<std::string>& parts, std::string& rel, bool& isDir) {
  if (t.rootReal.empty()) return false;
  rel.clear();
  isDir = true;
  for (const std::string& part : parts) {
    if (!isDir) return false;
    auto index = Folder(t, rel);
    auto it = index->byFolded.find(Fold(part));
    if (it == index->byFolded.end()) return false;
    const FolderEntry& e = index->entries[it->second];
    rel = Join(rel, e.name);
    isDir = e.isDir;
  }
  return true;
}

int32_t Register(DiscState& s, int tree, const std::string& rel, bool isDir) {
  std::string key(1, static_cast<char>('0' + tree));
  key += rel;
  auto it = s.entryByKey.find(key);
  if (it != s.entryByKey.end()) return it->second;
  if (s.entries.size() >= static_cast<size_t>(INT32_MAX)) return -1;
  int32_t n = static_cast<int32_t>(s.entries.size());
  s.entries.push_back({tree, rel, isDir});
  s.entryByKey.emplace(std::move(key), n);
  return n;
}

struct Found {
  bool found = false;
  int tree = 0;
  std::string rel;
  bool isDir = false;
};

// Look-up order: the disc folder, then the write folder.  The caller holds the lock.
Found Lookup(DiscState& s, const char* path) {
  Found f;
  std::vector<std::string>& parts = s.lookupParts;
  EnsureFolders(s);
  if (!path || !Split(path, parts)) return f;
  for (int t = 0; t < NUM_TREES && !f.found; ++t) {
    f.found = Resolve(s.trees[t], parts, f.rel, f.isDir);
    f.tree = t;
  }
  return f;
}

void Log(DiscState& s, HostDVDLogEntry entry) {
  if (s.logging) s.log.push_back(std::move(entry));
}

// Makes a folder and its missing parents (the write folder's own path).
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    partial = path.substr(0, next);
    if (!partial.empty() && mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    pos = next + 1;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates a file below the write folder.  Names the index does not know are
// made afresh and never through an existing host entry (O_EXCL, O_NOFOLLOW):
// the index leaves out links that lead away from the folder, and a write
// must not follow one.  `stale` reports that the host folder held an entry the
// index did not.
FILE* CreateIn(Tree& t, const std::vector<std::string>& parts, bool append, bool& stale) {
  const int mode = append ? O_APPEND : 0;
  const char* streamMode = append ? "ab" : "wb";
  std::string rel;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    auto index = Folder(t, rel);
    auto it = index->byFolded.find(Fold(parts[i]));
    if (it != index->byFolded.end()) {
      const FolderEntry& e = index->entries[it->second];
      if (e.isDir == last) return nullptr;  // a folder where a file goes, or the reverse
      rel = Join(rel, e.name);
      if (last) {
        int fd = open(HostPath(t, rel).c_str(), O_WRONLY | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC);
        if (fd < 0) return nullptr;
        FILE* f = fdopen(fd, streamMode);
        if (!f) close(fd);
        return f;
      }
      continue;
    }
    std::string made = Join(rel, parts[i]);
    t.folders.erase(rel);  // the folder gains an entry
    if (!last) {
      if (mkdir(HostPath(t, made).c_str(), 0777) != 0) {
        stale = errno == EEXIST;
        return nullptr;
      }
      rel = made;
      continue;
    }
    int fd = open(HostPath(t, made).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | mode, 0666);
    if (fd < 0) {
      stale = errno == EEXIST;
      return nullptr;
    }
    FILE* f = fdopen(fd, streamMode);
    if (!f) close(fd);
    return f;
  }
  return nullptr;
}

}  // namespace

void DVDInit() {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  EnsureFolders(s);
}

void DVDSetAutoFatalMessaging(BOOL) {}

int32_t DVDConvertPathToEntrynum(const char* path) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  Found f = Lookup(s, path);
  return f.found ? Register(s, f.tree, f.rel, f.isDir) : -1;
}

BOOL DVDFastOpen(int32_t entryNum, DVDFileInfo* fileInfo) {
  if (!fileInfo) return FALSE;
  fileInfo->m_HostFile = -1;
  DiscState& s = State();
  std::string path;
  {
    std::lock_guard<std::mutex> lk(s.lock);
    if (entryNum < 0 || static_cast<size_t>(entryNum) >= s.entries.size()) return FALSE;
    const EntryRecord& e = s.entries[static_cast<size_t>(entryNum)];
    if (e.isDir) return FALSE;
    path = HostPath(s.trees[e.tree], e.rel);
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat st;
  // A disc file's length is 32 bits: larger host files cannot be described.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(UINT32_MAX)) {
    close(fd);
    return FALSE;
  }
  std::memset(&fileInfo->cb, 0, sizeof(fileInfo->cb));
  fileInfo->startAddr = static_cast<uint32_t>(entryNum);
  fileInfo->length = static_cast<uint32_t>(st.st_size);
  fileInfo->m_HostFile = fd;
  fileInfo->callback = nullptr;
  std::lock_guard<std::mutex> lk(s.lock);
  Log(s, {HostDVDOp::Open, entryNum, 0, 0, 0, 0, path});
  return TRUE;
}

BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo) {
  int32_t entry = DVDConvertPathToEntrynum(path);
  if (entry < 0) {
    if (fileInfo) fileInfo->m_HostFile = -1;
    return FALSE;
  }
  return DVDFastOpen(entry, fileInfo);
}

BOOL DVDClose(DVDFileInfo* fileInfo) {
  if (!fileInfo || fileInfo->m_HostFile < 0) return FALSE;
  close(fileInfo->m_HostFile);
  fileInfo->m_HostFile = -1;
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  Log(s, {HostDVDOp::Close, static_cast<int32_t>(fileInfo->startAddr), 0, 0, 0, 0, std::string()});
  return TRUE;
}

BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, DVDCallback callback,
                      int32_t prio) {
  if (!fileInfo || fileInfo->m_HostFile < 0 || !addr || length < 0 || offset < 0) return FALSE;
  DVDCommandBlock& cb = fileInfo->cb;
  cb.priority = prio;
  cb.offset = static_cast<uint32_t>(offset);
  cb.length = static_cast<uint32_t>(length);
  fileInfo->callback = callback;
  size_t done = 0;
  bool failed = false;
  char* dest = static_cast<char*>(addr);
  while (done < static_cast<size_t>(length)) {
    ssize_t n = pread(fileInfo->m_HostFile, dest + done, static_cast<size_t>(length) - done,
                      static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  cb.transferredSize = static_cast<uint32_t>(done);
  cb.state = failed && done == 0 ? DVD_STATE_FATAL_ERROR : DVD_STATE_END;
  {
    DiscState& s = State();
    std::lock_guard<std::mutex> lk(s.lock);
    Log(s, {HostDVDOp::Read, static_cast<int32_t>(fileInfo->startAddr), cb.offset, cb.length, cb.transferredSize,
            prio, std::string()});
  }
  if (callback) callback(cb.state == DVD_STATE_END ? static_cast<int32_t>(done) : -1, fileInfo);
  return TRUE;
}

BOOL DVDSeekAsyncPrio(DVDFileInfo* fileInfo, int32_t offset, DVDCallback callback, int32_t prio) {
  if (!fileInfo || fileInfo->m_HostFile < 0 || offset < 0) return FALSE;
  DVDCommandBlock& cb = fileInfo->cb;
  cb.priority = prio;
  cb.offset = static_cast<uint32_t>(offset);
  cb.length = 0;
  cb.transferredSize = 0;
  cb.state = DVD_STATE_END;
  fileInfo->callback = callback;
  {
    DiscState& s = State();
    std::lock_guard<std::mutex> lk(s.lock);
    Log(s, {HostDVDOp::Seek, static_cast<int32_t>(fileInfo->startAddr), cb.offset, 0, 0, prio, std::string()});
  }
  if (callback) callback(0, fileInfo);
  return TRUE;
}

int32_t DVDReadPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, int32_t prio) {
  if (!DVDReadAsyncPrio(fileInfo, addr, length, offset, nullptr, prio)) return -1;
  return fileInfo->cb.state == DVD_STATE_END ? static_cast<int32_t>(fileInfo->cb.transferredSize) : -1;
}

int32_t DVDSeekPrio(DVDFileInfo* fileInfo, int32_t offset, int32_t prio) {
  return DVDSeekAsyncPrio(fileInfo, offset, nullptr, prio) ? 0 : -1;
}

namespace {
// The next injected state of a queue, else `real`.
int32_t NextState(std::deque<int32_t> DiscState::*queue, int32_t real) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  std::deque<int32_t>& q = s.*queue;
  if (q.empty()) return real;
  int32_t state = q.front();
  q.pop_front();
  return state;
}
}  // namespace

int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block) {
  return NextState(&DiscState::requestStates, block ? block->state : DVD_STATE_END);
}

uint32_t DVDGetTransferredSize(const DVDFileInfo* fileInfo) { return fileInfo ? fileInfo->cb.transferredSize : 0; }

int32_t DVDGetDriveStatus() {
  DiscState& s = State();
  int32_t real = DVD_STATE_END;
  {
    std::lock_guard<std::mutex> lk(s.lock);
    if (s.unreadableReports > 0) real = DVD_STATE_RETRY;
  }
  return NextState(&DiscState::driveStates, real);
}

BOOL DVDOpenDir(const char* path, DVDDir* dir) {
  if (!dir) return FALSE;
  dir->m_pHost = nullptr;
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  Found f = Lookup(s, path);
  if (!f.found || !f.isDir) return FALSE;
  auto* snap = new DirSnapshot{Folder(s.trees[f.tree], f.rel), f.tree, f.rel};
  int32_t entry = Register(s, f.tree, f.rel, true);
  dir->entryNum = static_cast<uint32_t>(entry);
  dir->location = 0;
  dir->m_pHost = snap;
  return TRUE;
}

BOOL DVDReadDir(DVDDir* dir, DVDDirEntry* entry) {
  if (!dir || !dir->m_pHost || !entry) return FALSE;
  auto* snap = static_cast<DirSnapshot*>(dir->m_pHost);
  if (dir->location >= snap->index->entries.size()) return FALSE;
  const FolderEntry& e = snap->index->entries[dir->location++];
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  entry->entryNum = static_cast<uint32_t>(Register(s, snap->tree, Join(snap->rel, e.name), e.isDir));
  entry->isDir = e.isDir ? TRUE : FALSE;
  entry->name = e.name.c_str();
  return TRUE;
}

BOOL DVDCloseDir(DVDDir* dir) {
  if (!dir || !dir->m_pHost) return FALSE;
  delete static_cast<DirSnapshot*>(dir->m_pHost);
  dir->m_pHost = nullptr;
  return TRUE;
}

void HostDVDSetFolders(const std::string& disc, const std::string& out) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  ChooseFolders(s, disc, out);
}

namespace {
FILE* OpenForWriting(const char* path, bool append) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  EnsureFolders(s);
  std::vector<std::string> parts;
  if (!path || !Split(path, parts) || parts.empty()) return nullptr;
  Tree& t = s.trees[TREE_WRITE];
  if (t.root.empty()) return nullptr;
  if (t.rootReal.empty()) {
    if (!MakeFolders(t.root)) return nullptr;
    t.rootReal = RealPathOf(t.root);
    if (t.rootReal.empty()) return nullptr;
  }
  // A second attempt follows when the folder changed behind a cached index.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool stale = false;
    FILE* f = CreateIn(t, parts, append, stale);
    if (f || !stale) return f;
    t.folders.clear();
  }
  return nullptr;
}
}  // namespace

FILE* HostDVDCreateFile(const char* path) { return OpenForWriting(path, false); }

FILE* HostDVDAppendFile(const char* path) { return OpenForWriting(path, true); }

void HostDVDInjectRequestStates(const std::vector<int32_t>& states) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  s.requestStates.insert(s.requestStates.end(), states.begin(), states.end());
}

void HostDVDInjectDriveStates(const std::vector<int32_t>& states) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  s.driveStates.insert(s.driveStates.end(), states.begin(), states.end());
}

void HostDVDClearInjectedStates() {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  s.requestStates.clear();
  s.driveStates.clear();
  if (s.unreadableReports > 0) HostOSClearFailureStatus();
  s.unreadableReports = 0;
}

void HostDVDSetUnreadable(const char* what) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  if (s.unreadableReports++ > 0) return;
  HostOSSetFailureStatus(HOST_DVD_UNREADABLE_STATUS);
  std::fprintf(stderr, "Disc error: the disc cannot be read: %s\n", what && *what ? what : "(no reason given)");
  std::fflush(stderr);
}

uint32_t HostDVDUnreadableReports() {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  return s.unreadableReports;
}

void HostDVDSetLogging(bool enable) {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  s.logging = enable;
}

std::vector<HostDVDLogEntry> HostDVDGetLog() {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  return s.log;
}

void HostDVDClearLog() {
  DiscState& s = State();
  std::lock_guard<std::mutex> lk(s.lock);
  s.log.clear();
}
