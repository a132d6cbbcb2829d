// Writing archives: the table, compression of the entries and their data.
#include "WadWriter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "Platform/ByteOrder.h"
#include "GTCompressor.h"

namespace wad {

namespace {

// Turns a tree of folders and files into archive bytes. Build checks and sorts the tree, flattens
// it into a list of entries, loads and compresses these on several threads, assigns data offsets,
// then emits the table followed by the data. Compression has to finish before the table is
// written, because each offset depends on the stored sizes before it. The table and the entry list
// are matched purely by position, so every walk over the tree must visit files and folders in the
// same order. Memory and file output share this path through a small sink interface, and a host
// scan or added paths supply the tree.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Empty components vanish, so "/a//b/" gives "a" and "b", while "" and "/" give no parts at all.
std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> Parts;
  std::string Part;
  for (char c : Path) {
    if (IsSeparator(c)) {
      if (!Part.empty()) Parts.push_back(Part);
      Part.clear();
    } else {
      Part += c;
    }
  }
  if (!Part.empty()) Parts.push_back(Part);
  return Parts;
}

// Names are looked up folding only A-Z.
std::string FoldAZ(const std::string& Name) {
  std::string Folded = Name;
  // Works on single bytes without the locale, so other bytes, such as those of UTF-8 letters, stay
  // as they are.
  for (char& c : Folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Folded;
}

bool ReadHostFile(const std::string& Path, std::vector<uint8_t>& Data, std::string& Error) {
  FILE* f = std::fopen(Path.c_str(), "rb");
  if (!f) {
    Error = "cannot read " + Path;
    return false;
  }
  Data.clear();
  uint8_t Buffer[1 << 16];
  size_t n;
  while ((n = std::fread(Buffer, 1, sizeof(Buffer), f)) > 0) {
    Data.insert(Data.end(), Buffer, Buffer + n);
    // Stops soon after the 2 GiB limit instead of loading the whole file. Data is then still over
    // the limit, which is how Prepare recognises and refuses it.
    if (Data.size() > 0x7FFFFFFFu) break;
  }
  const bool bError = std::ferror(f) != 0;
  std::fclose(f);
  if (bError) {
    Error = "cannot read " + Path;
    return false;
  }
  return true;
}

// The tree in table order: names sorted by their bytes, each folder's files
// before its subfolders' records.
struct tSorted {
  // This and the file pointers below borrow from the caller's tree, which must stay unchanged
  // while the archive is built.
  const Folder* m_pFolder;
  std::vector<const File*> m_Files;
  std::vector<tSorted> m_Folders;
};

bool CheckName(const std::string& Name, const std::string& Where, std::string& Error) {
  if (Name.empty()) {
    Error = "an empty name in " + Where;
    return false;
  }
  if (Name.size() > WAD_MAX_NAME) {
    Error = "the name " + Name.substr(0, 40) + "... in " + Where + " is longer than 1023 characters";
    return false;
  }
  // A zero byte would end the stored name early, as names are zero-terminated in the table.
  for (char c : Name) {
    if (IsSeparator(c) || c == 0) {
      Error = "the name '" + Name + "' in " + Where + " holds a separator";
      return false;
    }
  }
  return true;
}

// Sorts pointers, so the source tree is neither copied nor reordered. Path serves only the error
// messages.
bool Sort(const Folder& Source, const std::string& Path, tSorted& Out, std::string& Error) {
  Out.m_pFolder = &Source;
  std::vector<const Folder*> Folders;
  for (const Folder& f : Source.m_Folders) Folders.push_back(&f);
  for (const File& f : Source.m_Files) Out.m_Files.push_back(&f);
  std::sort(Folders.begin(), Folders.end(), [](const Folder* a, const Folder* b) { return a->m_Name < b->m_Name; });
  std::sort(Out.m_Files.begin(), Out.m_Files.end(), [](const File* a, const File* b) { return a->m_Name < b->m_Name; });
  const std::string Where = Path.empty() ? std::string("the root") : Path;
  for (size_t i = 0; i < Folders.size(); ++i) {
    if (!CheckName(Folders[i]->m_Name, Where, Error)) return false;
    if (i > 0 && FoldAZ(Folders[i - 1]->m_Name) == FoldAZ(Folders[i]->m_Name)) {
      Error = "the folders '" + Folders[i - 1]->m_Name + "' and '" + Folders[i]->m_Name + "' in " + Where +
              " differ only in case";
      return false;
    }
  }
  for (size_t i = 0; i < Out.m_Files.size(); ++i) {
    if (!CheckName(Out.m_Files[i]->m_Name, Where, Error)) return false;
    if (i > 0 && FoldAZ(Out.m_Files[i - 1]->m_Name) == FoldAZ(Out.m_Files[i]->m_Name)) {
      Error = "the files '" + Out.m_Files[i - 1]->m_Name + "' and '" + Out.m_Files[i]->m_Name + "' in " + Where +
              " differ only in case";
      return false;
    }
  }
  // The vector gets its final size before the recursion, so each call fills its own element in
  // place and index i means the same folder in both lists.
  Out.m_Folders.resize(Folders.size());
  for (size_t i = 0; i < Folders.size(); ++i) {
    const std::string Sub = Path.empty() ? Folders[i]->m_Name : Path + "/" + Folders[i]->m_Name;
    if (!Sort(*Folders[i], Sub, Out.m_Folders[i], Error)) return false;
  }
  return true;
}

// Carries one file through the whole build: Prepare sets the size and packed form, Build the data
// offset, and WriteRecord the record offset.
struct tEntry {
  const File* m_pFile;
  std::string m_Path;
  int64_t m_Size = 0;
  bool m_bCompressed = false;
  std::vector<uint8_t> m_Packed;  // the stored form of a compressed entry
  int64_t m_RecordOffset = 0;
  int64_t m_DataOffset = 0;
  // Each entry has its own error text, so worker threads never write to a shared string.
  std::string m_Error;
  // For 1,000 bytes packed into 600 this is 600; for a plain entry it equals m_Size.
  int64_t StoredSize() const { return m_bCompressed ? static_cast<int64_t>(m_Packed.size()) : m_Size; }
};

// Must visit entries exactly as WriteRecord does, a folder's files first and then its subfolders
// in depth, because that function pairs them by a running index.
void Flatten(const tSorted& Folder, const std::string& Path, std::vector<tEntry>& Entries) {
  for (const File* f : Folder.m_Files) {
    tEntry e;
    e.m_pFile = f;
    e.m_Path = Path.empty() ? f->m_Name : Path + "/" + f->m_Name;
    Entries.push_back(std::move(e));
  }
  for (const tSorted& Sub : Folder.m_Folders)
    Flatten(Sub, Path.empty() ? Sub.m_pFolder->m_Name : Path + "/" + Sub.m_pFolder->m_Name, Entries);
}

// Data held in memory is pointed to without a copy, and a host file is loaded into Storage. The
// result is therefore valid only as long as both Entry and Storage are.
bool Contents(const tEntry& Entry, std::vector<uint8_t>& Storage, const std::vector<uint8_t>*& pData,
              std::string& Error) {
  if (Entry.m_pFile->m_HostPath.empty()) {
    pData = &Entry.m_pFile->m_Data;
    return true;
  }
  if (!ReadHostFile(Entry.m_pFile->m_HostPath, Storage, Error)) return false;
  pData = &Storage;
  return true;
}

// Runs on several threads at once and changes only its own entry. A failure is left in m_Error for
// Build to collect after the threads end.
void Prepare(tEntry& Entry, Compression Mode) {
  std::vector<uint8_t> Storage;
  const std::vector<uint8_t>* pData = nullptr;
  if (!Contents(Entry, Storage, pData, Entry.m_Error)) return;
  // Sizes are stored as signed 32-bit numbers, so 2,147,483,647 bytes is the largest that fits.
  if (pData->size() > 0x7FFFFFFFu) {
    Entry.m_Error = Entry.m_Path + " is 2 GiB or larger";
    return;
  }
  Entry.m_Size = static_cast<int64_t>(pData->size());
  // A plain entry keeps only its size. Bytes loaded from a host file are dropped here and read
  // again when the data is written, which avoids holding all the plain files in memory.
  if (Mode == Compression::None) return;
  std::vector<uint8_t> Packed = GTCompress(pData->data(), pData->size());
  // Auto packs only for a real gain: 100 bytes that pack to 100 stay plain. All keeps the packed
  // form even when it is larger, which is why its size is checked separately.
  if (Mode == Compression::All || Packed.size() < pData->size()) {
    if (Packed.size() > 0x7FFFFFFFu) {
      Entry.m_Error = Entry.m_Path + " does not pack below 2 GiB";
      return;
    }
    Entry.m_bCompressed = true;
    Entry.m_Packed = std::move(Packed);
  }
}

// Lets Build write in sequence without knowing the target. A false return ends the build.
class tSink {
 public:
  virtual ~tSink() = default;
  virtual bool Write(const void* p, size_t n) = 0;
};

class tVectorSink : public tSink {
 public:
  explicit tVectorSink(std::vector<uint8_t>& Out) : m_Out(Out) {}
  bool Write(const void* p, size_t n) override {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_Out.insert(m_Out.end(), b, b + n);
    return true;
  }

 private:
  std::vector<uint8_t>& m_Out;
};

// Borrows the stream; WriteArchive opens and closes it.
class tFileSink : public tSink {
 public:
  explicit tFileSink(FILE* f) : m_f(f) {}
  bool Write(const void* p, size_t n) override { return n == 0 || std::fwrite(p, 1, n, m_f) == n; }

 private:
  FILE* m_f;
};

// Collects the table in memory, so the current size doubles as the archive offset of the next
// field.
class tTableWriter {
 public:
  tTableWriter(bool bLittle, bool bWideOffsets) : m_bLittle(bLittle), m_bWide(bWideOffsets) {}
  // A 4-byte or 8-byte field in the archive's order.
  void Number(uint64_t Value, int Bytes) {
    uint8_t Field[8];
    // Any width other than 8 writes four bytes and keeps only the low 32 bits, so callers must
    // have checked the range. 0x101 becomes 00 00 01 01 in big-endian order and 01 01 00 00 in
    // little-endian.
    if (Bytes == 8)
      ByteOrder_Store64(Field, Value, m_bLittle);
    else
      ByteOrder_Store32(Field, static_cast<uint32_t>(Value), m_bLittle);
    m_Bytes.insert(m_Bytes.end(), Field, Field + (Bytes == 8 ? 8 : 4));
  }
  void Name(const std::string& Name) {
    m_Bytes.insert(m_Bytes.end(), Name.begin(), Name.end());
    m_Bytes.push_back(0);
  }
  // The magic and version pass through this writer too, so the size counts from the start of the
  // archive and not from the root record.
  int64_t Size() const { return static_cast<int64_t>(m_Bytes.size()); }
  int OffsetBytes() const { return m_bWide ? 8 : 4; }
  std::vector<uint8_t> m_Bytes;

 private:
  bool m_bLittle;
  bool m_bWide;
};

// Writes one folder record; entries take their data offsets from Next.
void WriteRecord(const tSorted& Folder, tTableWriter& Table, std::vector<tEntry>& Entries, size_t& Index) {
  Table.Number(static_cast<uint32_t>(Folder.m_Folders.size()), 4);
  Table.Number(static_cast<uint32_t>(Folder.m_Files.size()), 4);
  // The subfolder names stand together ahead of the files, while their records follow after them
  // in the same order.
  for (const tSorted& Sub : Folder.m_Folders) Table.Name(Sub.m_pFolder->m_Name);
  for (size_t i = 0; i < Folder.m_Files.size(); ++i) {
    tEntry& e = Entries[Index++];
    // Taken before the fields are appended, so it points at the first byte of this file's entry.
    e.m_RecordOffset = Table.Size();
    Table.Number(static_cast<uint64_t>(e.m_Size), 4);
    Table.Number(static_cast<uint64_t>(e.StoredSize()), 4);
    Table.Number(static_cast<uint64_t>(e.m_DataOffset), Table.OffsetBytes());
    Table.Number(e.m_bCompressed ? 1 : 0, 4);
    Table.Name(e.m_pFile->m_Name);
  }
  for (const tSorted& Sub : Folder.m_Folders) WriteRecord(Sub, Table, Entries, Index);
}

// Predicts what WriteRecord will emit, including all subfolders, and must change together with it.
// The 8 is the two counts and the 12 is the size, stored size and compression word. A folder
// holding only "a.dat" with 8-byte offsets takes 8 + 12 + 8 + 5 + 1 = 34 bytes.
int64_t RecordSize(const tSorted& Folder, int OffsetBytes) {
  int64_t Size = 8;
  for (const tSorted& Sub : Folder.m_Folders) Size += static_cast<int64_t>(Sub.m_pFolder->m_Name.size()) + 1;
  for (const File* f : Folder.m_Files) Size += 12 + OffsetBytes + static_cast<int64_t>(f->m_Name.size()) + 1;
  for (const tSorted& Sub : Folder.m_Folders) Size += RecordSize(Sub, OffsetBytes);
  return Size;
}

// On failure the sink may already have received part of the archive, and pLayout is left
// untouched.
bool Build(const Folder& Root, const Options& Opts, tSink& Sink, Layout* pLayout, std::string& Error) {
  tSorted Sorted;
  if (!Sort(Root, "", Sorted, Error)) return false;
  std::vector<tEntry> Entries;
  Flatten(Sorted, "", Entries);

  // Compression, spread over threads; each entry is independent.
  uint32_t Threads = Opts.m_Threads ? Opts.m_Threads : std::max(1u, std::thread::hardware_concurrency());
  // More threads than entries would be idle: 8 threads for 3 entries become 3. An empty tree still
  // gives 1.
  Threads = static_cast<uint32_t>(std::min<size_t>(Threads, std::max<size_t>(1, Entries.size())));
  std::atomic<size_t> NextEntry{0};
  auto Work = [&]() {
    // fetch_add hands each index to exactly one thread, so entries need no lock.
    for (size_t i; (i = NextEntry.fetch_add(1)) < Entries.size();) Prepare(Entries[i], Opts.m_Compress);
  };
  std::vector<std::thread> Workers;
  // Counting starts at 1 because the calling thread does a share of the work itself.
  for (uint32_t t = 1; t < Threads; ++t) Workers.emplace_back(Work);
  Work();
  for (std::thread& t : Workers) t.join();
  // Checked in table order after all threads have joined, so with several failures the one
  // reported doesn't depend on timing.
  for (const tEntry& e : Entries) {
    if (!e.m_Error.empty()) {
      Error = e.m_Error;
      return false;
    }
  }

  const bool bWide = Opts.m_Version >= WAD_VERSION_64BIT_OFFSETS;
  tTableWriter Table(Opts.m_Order == ByteOrder::Little, bWide);
  // The table's length depends on names and offset width but not on offset values, so it can be
  // computed before any offset is known.
  const int64_t TableEnd = WAD_HEADER_SIZE + RecordSize(Sorted, Table.OffsetBytes());
  int64_t Offset = TableEnd;
  for (tEntry& e : Entries) {
    e.m_DataOffset = Offset;
    // Tests where an entry starts, not where it ends, since only the start is stored in the 32-bit
    // field.
    if (!bWide && Offset > 0x7FFFFFFF) {
      Error = "version " + std::to_string(Opts.m_Version) + " cannot hold the offset of " + e.m_Path +
              " (use version 0x101)";
      return false;
    }
    // Data is packed without gaps: with a table end of 50 and stored sizes 100 and 20, the offsets
    // are 50 and 150 and the archive ends at 170. An empty entry shares its offset with the next
    // one.
    Offset += e.StoredSize();
  }

  // The magic words go through the same byte order as the other numbers, which is what lets a
  // reader detect that order.
  Table.Number(WAD_MAGIC[0], 4);
  Table.Number(WAD_MAGIC[1], 4);
  Table.Number(static_cast<uint32_t>(Opts.m_Version), 4);
  size_t Index = 0;
  WriteRecord(Sorted, Table, Entries, Index);
  // The offsets already in the table assume the predicted length, so any mismatch would shift
  // every entry's data.
  if (Table.Size() != TableEnd) {
    Error = "internal error: table size";
    return false;
  }
  if (!Sink.Write(Table.m_Bytes.data(), Table.m_Bytes.size())) {
    Error = "write failed";
    return false;
  }

  for (tEntry& e : Entries) {
    if (e.m_bCompressed) {
      if (!Sink.Write(e.m_Packed.data(), e.m_Packed.size())) {
        Error = "write failed";
        return false;
      }
      continue;
    }
    // Declared inside the loop, so only one reloaded host file is in memory at a time.
    std::vector<uint8_t> Storage;
    const std::vector<uint8_t>* pData = nullptr;
    if (!Contents(e, Storage, pData, Error)) return false;
    // The table with this size and the later offsets has already been written, so a file of
    // another length can no longer be accepted.
    if (static_cast<int64_t>(pData->size()) != e.m_Size) {
      Error = e.m_Path + " changed while the archive was written";
      return false;
    }
    if (!Sink.Write(pData->data(), pData->size())) {
      Error = "write failed";
      return false;
    }
  }

  if (pLayout) {
    pLayout->m_Entries.clear();
    for (const tEntry& e : Entries)
      pLayout->m_Entries.push_back({e.m_Path, e.m_RecordOffset, e.m_DataOffset, e.m_Size, e.StoredSize(),
                                    e.m_bCompressed});
    pLayout->m_TableEnd = TableEnd;
    // After the loop above, Offset is one past the last stored byte.
    pLayout->m_ArchiveSize = Offset;
  }
  return true;
}

bool ScanInto(const std::string& HostPath, Folder& Into, std::string& Error) {
  DIR* d = opendir(HostPath.c_str());
  if (!d) {
    Error = "cannot list " + HostPath;
    return false;
  }
  std::vector<std::string> Names;
  while (dirent* e = readdir(d)) {
    // Following "." or ".." would make the recursion revisit the same folders without end.
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    Names.push_back(e->d_name);
  }
  // All names are gathered and the directory closed before descending, so deep trees don't hold
  // one open handle per level.
  closedir(d);
  for (const std::string& Name : Names) {
    const std::string Path = HostPath + "/" + Name;
    struct stat st;
    // stat follows links, so a dangling link fails here and is skipped, as is a file removed since
    // the listing.
    if (stat(Path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Folder Sub;
      Sub.m_Name = Name;
      if (!ScanInto(Path, Sub, Error)) return false;
      Into.m_Folders.push_back(std::move(Sub));
    } else if (S_ISREG(st.st_mode)) {
      File f;
      f.m_Name = Name;
      // Only the path is kept; the contents are read during the build.
      f.m_HostPath = Path;
      Into.m_Files.push_back(std::move(f));
    }
  }
  return true;
}

}  // namespace

// Existing folders are reused on an exact match, including case. The returned reference points
// into a vector, so adding another folder beside it may invalidate it.
Folder& Folder::MakeFolder(const std::string& Path) {
  Folder* pAt = this;
  for (const std::string& Part : SplitPath(Path)) {
    Folder* pNext = nullptr;
    for (Folder& f : pAt->m_Folders)
      if (f.m_Name == Part) pNext = &f;
    if (!pNext) {
      pAt->m_Folders.push_back(Folder{Part, {}, {}});
      // Taken after push_back, which may have moved the elements.
      pNext = &pAt->m_Folders.back();
    }
    pAt = pNext;
  }
  return *pAt;
}

// A path without components adds nothing. Adding the same path twice keeps both files, and the
// build then refuses them as duplicates.
void Folder::Add(const std::string& Path, std::vector<uint8_t> Data) {
  std::vector<std::string> Parts = SplitPath(Path);
  if (Parts.empty()) return;
  std::string Name = Parts.back();
  Parts.pop_back();
  Folder* pAt = this;
  for (const std::string& Part : Parts) pAt = &pAt->MakeFolder(Part);
  pAt->m_Files.push_back(File{Name, std::move(Data), {}});
}

bool ScanFolder(const std::string& HostPath, Folder& Root, std::string& Error) {
  Root = Folder{};
  return ScanInto(HostPath, Root, Error);
}

bool BuildArchive(const Folder& Root, const Options& Opts, std::vector<uint8_t>& Out, Layout* pLayout,
                  std::string& Error) {
  Out.clear();
  tVectorSink Sink(Out);
  return Build(Root, Opts, Sink, pLayout, Error);
}

bool WriteArchive(const Folder& Root, const Options& Opts, const std::string& Path, Layout* pLayout,
                  std::string& Error) {
  // The temporary file sits beside the target, so the rename stays within one directory, and an
  // existing archive isn't touched until the new one is complete.
  const std::string Temp = Path + ".partial";
  FILE* f = std::fopen(Temp.c_str(), "wb");
  if (!f) {
    Error = "cannot create " + Temp;
    return false;
  }
  tFileSink Sink(f);
  bool bOk = Build(Root, Opts, Sink, pLayout, Error);
  // Buffered bytes may first reach the disk in fclose, so its failure counts as a write failure.
  // It runs even after a failed build, whose own error text is then kept.
  if (std::fclose(f) != 0 && bOk) {
    Error = "cannot write " + Temp;
    bOk = false;
  }
  if (bOk && std::rename(Temp.c_str(), Path.c_str()) != 0) {
    Error = "cannot rename " + Temp + " to " + Path;
    bOk = false;
  }
  if (!bOk) std::remove(Temp.c_str());
  return bOk;
}

}  // namespace wad
