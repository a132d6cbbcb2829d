// The reader of graph, node and state records: reads inside the record's
// bytes only, checks counts and fixed names, and reads floats that are not
// finite as 0.  A damaged record is reported naming the asset.
#pragma once

#include <cmath>
#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetFile.h"
#include "XQMem/XQMem.h"

class tQFGraphRecord {
 public:
  // The record of rAsset whose DataSize bytes start at the file's position.
  tQFGraphRecord(tQFAssetFile& rFile, int32_t DataSize, const tQFAsset& rAsset)
      : m_rFile(rFile), m_End(rFile.GetCurrentPtr() + (DataSize > 0 ? DataSize : 0)), m_rAsset(rAsset) {}

  int32_t Left() const {
    const int32_t n = m_End - m_rFile.GetCurrentPtr();
    return n > 0 ? n : 0;
  }
  bool S32(int32_t& rValue, const char* pWhat);
  bool F32(float& rValue, const char* pWhat);
  bool Skip(int32_t Bytes, const char* pWhat);
  // A 32-bit flag word: non-zero is true.
  bool Flag(bool& rValue, const char* pWhat);
  // 32 bytes holding a name and its zero byte.
  bool Name(char* pName32, const char* pWhat);
  // A count of entries of EntryBytes each that fits what is left.
  bool Count(int32_t& rCount, int32_t EntryBytes, const char* pWhat);
  // Reports the damage ("Graph asset '%s' is damaged: %s") and answers false.
  bool Damaged(const char* pWhat) const;

 private:
  tQFAssetFile& m_rFile;
  int32_t m_End;
  const tQFAsset& m_rAsset;
};

// A float of a record that is not finite reads as 0.
inline float QFGraph_Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The claim flag word of the graph arrays (16-byte alignment).
constexpr int32_t kQFGraphArrayFlags = 0x400;

// The type record of one graph or node class.
template <class T>
class tQFGraphType : public tQFAsset::tType {
 public:
  explicit tQFGraphType(const char* pName) : tQFAsset::tType(T::TypeID, pName) {}
  tQFAsset* DoCreate(const char* pName) override { return new (XQMEM_NORMAL, __LINE__, "QFAnimBlender") T(pName); }
};
