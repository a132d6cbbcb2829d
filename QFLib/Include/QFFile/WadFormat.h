// The archive format's fixed words, one definition for the engine's reader
// (tWadFileSystem) and the tools' writer (wad::BuildArchive).  It includes
// nothing, so that the writer can take it without the engine.
//
//   Table.Number(WAD_MAGIC[0], 4);   // the writer: the magic in the archive's own order
//   const bool bWide = m_Version >= WAD_VERSION_64BIT_OFFSETS;
//
// The layout itself is described in QFFile/WadFileSystem.h.
#pragma once

#include <cstddef>
#include <cstdint>

// An archive starts with these two words in its own byte order, which is how
// a reader learns the order of every later number: the bytes are "ZWAD" 00 1A
// EA 61 in a little-endian archive and "DAWZ" 61 EA 1A 00 in a big-endian one.
inline constexpr uint32_t WAD_MAGIC[2] = {0x4441575Au, 0x61EA1A00u};

// The magic and the signed 32-bit version; the root folder record follows.
constexpr int32_t WAD_HEADER_SIZE = 12;

// Versions: data offsets in file entries are 32-bit below 0x101 and 64-bit
// from it.
constexpr int32_t WAD_VERSION_32BIT_OFFSETS = 0x100;
constexpr int32_t WAD_VERSION_64BIT_OFFSETS = 0x101;

// Longest folder or file name, in bytes before its terminating zero.
constexpr size_t WAD_MAX_NAME = 1023;
