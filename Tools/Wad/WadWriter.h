// The archive writer of the tools (the program itself only reads archives).
//
//   wad::Folder Root;
//   Root.Add("Text/FrontEnd/EnGB.dat", Bytes);            // or wad::ScanFolder(HostFolder, Root, Error)
//   wad::Options Options;                                 // big-endian, version 0x101, compression auto
//   if (!wad::WriteArchive(Root, Options, "orbian.wad", nullptr, Error)) ...
//
// Archive layout (every number in the archive's byte order after the first
// eight bytes, which give that order; the words of QFFile/WadFormat.h):
//
//   "ZWAD" 00 1A EA 61        little-endian archive (WAD_MAGIC)
//   "DAWZ" 61 EA 1A 00        big-endian archive (each word reversed)
//   version                   signed 32-bit: 0x100 has 32-bit data offsets, 0x101 64-bit
//   root folder record        folder count F, file count N (signed 32-bit),
//                             F names, N file entries, then the F folders'
//                             own records, depth first
//   entry data
//
// A file entry is its size, its stored size (signed 32-bit each), its data
// offset (32 or 64 bits), a 32-bit compression word (0 stored, otherwise GT)
// and its name; names are zero-terminated, at most 1,023 characters.
//
// The writer puts folder names and files in byte order of their names and the
// entry data in the order of the table, so that reading the entries in table
// order only ever moves forward through the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QFFile/WadFormat.h"

namespace wad {

enum class ByteOrder { Big, Little };
enum class Compression { None, All, Auto };

struct File {
  std::string m_Name;
  std::vector<uint8_t> m_Data;  // the contents, unless m_HostPath is set
  std::string m_HostPath;       // a host file to read the contents from
};

struct Folder {
  std::string m_Name;
  std::vector<Folder> m_Folders;
  std::vector<File> m_Files;

  // Adds a file by its path ('/' or '\\' between components), making the
  // folders on the way.
  void Add(const std::string& Path, std::vector<uint8_t> Data);
  void Add(const std::string& Path, const std::string& Text) { Add(Path, std::vector<uint8_t>(Text.begin(), Text.end())); }
  Folder& MakeFolder(const std::string& Path);
};

struct Options {
  ByteOrder m_Order = ByteOrder::Big;
  int32_t m_Version = WAD_VERSION_64BIT_OFFSETS;
  Compression m_Compress = Compression::Auto;
  // Compression runs on this many threads (0: one per processor).
  uint32_t m_Threads = 0;
};

// Where the writer put one entry.
struct EntryLayout {
  std::string m_Path;       // '/' between components
  int64_t m_RecordOffset;   // of its file entry in the table
  int64_t m_DataOffset;
  int64_t m_Size;           // unpacked
  int64_t m_StoredSize;     // as stored
  bool m_bCompressed;
};

struct Layout {
  std::vector<EntryLayout> m_Entries;  // in table order
  int64_t m_TableEnd = 0;              // first byte after the table
  int64_t m_ArchiveSize = 0;
};

// Reads a host folder's tree (regular files; symbolic links are followed).
bool ScanFolder(const std::string& HostPath, Folder& Root, std::string& Error);

// Writes an archive into memory or a host file (written under a temporary
// name and renamed when complete).  False, with the reason in Error, when a
// name is empty, holds a separator or is longer than WAD_MAX_NAME, when two names
// of one folder differ only in the case of A-Z, when an entry is 2 GiB or
// more, or when version 0x100 would need an offset beyond 32 bits.
bool BuildArchive(const Folder& Root, const Options& Options, std::vector<uint8_t>& Out, Layout* pLayout,
                  std::string& Error);
bool WriteArchive(const Folder& Root, const Options& Options, const std::string& Path, Layout* pLayout,
                  std::string& Error);

}  // namespace wad
