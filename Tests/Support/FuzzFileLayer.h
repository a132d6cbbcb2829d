// The file layer for a fuzz target, with reports and debug prints silenced.
//
//   struct tFixture {
//     TempFolder m_Root{"orbian-fuzz-x"};
//     tFixture() { FuzzFileLayer_Start(m_Root); }
//   };
#pragma once

#include <cstddef>
#include <cstdint>

#include "QFFile/QFFile.h"
#include "Support/TempFolder.h"

// Silences reports and prints, makes an empty disc folder and an output
// folder under Root and starts the file layer over them.
void FuzzFileLayer_Start(const TempFolder& Root);

// A copy of the input in a claim of exactly its size (one byte for none), so
// that a read past its end is seen, and the memory path that names it.
// Release the copy with tXQMem::Release.
void* FuzzFileLayer_Copy(const uint8_t* pData, size_t Size, char (&Path)[QFFILE_MEMPATH_LENGTH]);

class tQFAssetBlock;
// Loads the input as an asset package into the current group (into pBlock
// when given) and finalises what it made; answers the input's copy, which the
// caller releases with tXQMem::Release once done with the assets.
void* FuzzFileLayer_LoadPackage(const uint8_t* pData, size_t Size, tQFAssetBlock* pBlock);
