// The content database made afresh for a test or a fuzz input: a loaded
// database ignores further loads, so each load starts from an empty one.
//
//   FreshContent_Reset();                               // empty
//   if (!FreshContent_Load(pData, Size)) return 0;      // package 1 of the bytes
//   ASSERT_TRUE(FreshContent_LoadText("series { series_id 1 }", Error)) << Error;
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DBPackFormat.h"

inline void FreshContent_Reset() {
  tDBPackage& rDB = tDBPackage::Get();
  rDB.~tDBPackage();
  new (&rDB) tDBPackage();
}

// The bytes loaded as package 1 into an empty database; false when they do
// not load.
inline bool FreshContent_Load(const uint8_t* pData, size_t Size) {
  FreshContent_Reset();
  return tDBPackage::Get().LoadFromBuffer(1, pData, static_cast<int32_t>(Size));
}

// The package text (as the content packer reads it) packed and loaded as
// package 1 into an empty database; false, with the packer's error in
// rError, when it does not pack or load.
inline bool FreshContent_LoadText(const std::string& Source, std::string& rError) {
  std::vector<uint8_t> Bytes;
  if (!DBPack_WriteText(Source, Bytes, rError)) return false;
  if (FreshContent_Load(Bytes.data(), Bytes.size())) return true;
  rError = "the packed content does not load";
  return false;
}
