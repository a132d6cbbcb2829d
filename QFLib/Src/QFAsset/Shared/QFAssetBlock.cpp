// The assets of one package load.
#include "QFAsset/QFAssetBlock.h"

#include <cstring>

#include "QFAsset/QFAsset.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

// Keeps an array of asset pointers in the order they were added, with m_ppCurAsset marking the end
// of the filled part and m_NumAssets the capacity. SetAssetBlock sizes the array, and AddAsset
// fills it, growing it by m_AutoGrow when that is positive. Release and SafeRelease walk the
// filled part backwards, let go of each non-null asset and then free the arrays. Freeing alone
// gives no references back, so a filled block has to be released before it is set up again or
// destroyed.
tQFAssetBlock::tQFAssetBlock()
    : m_NumAssets(0), m_pGroup(nullptr), m_pName(nullptr), m_ppAssets(nullptr), m_ppCurAsset(nullptr), m_AutoGrow(0) {}

tQFAssetBlock::~tQFAssetBlock() { FreeArrays(); }

// Clearing both array pointers together keeps the walks between them empty. Group and growth step
// are left alone, so SetAssetBlock can set them before calling this.
void tQFAssetBlock::FreeArrays() {
  if (m_ppAssets) tXQMem::Release(m_ppAssets);
  if (m_pName) tXQMem::Release(m_pName);
  m_ppAssets = m_ppCurAsset = nullptr;
  m_pName = nullptr;
  m_NumAssets = 0;
}

bool tQFAssetBlock::SetAssetBlock(int32_t NumAssets, tQFAssetGroup* pGroup, const char* pFileName, int32_t AutoGrow) {
  QFASSERTL(NumAssets >= 0, ASSERT_FATAL, "The first parameter to SetAssetBlock should be >= 0.");
  m_AutoGrow = AutoGrow;
  m_pGroup = pGroup;
  FreeArrays();
  if (pFileName) {
    const size_t Length = std::strlen(pFileName);
    // Rounds the length with its terminator up to a multiple of 4: "abc" needs 4 bytes and gets 4,
    // "abcd" needs 5 and gets 8.
    const size_t Rounded = (Length + 1 + 3) & ~size_t(3);
    QFASSERTF(Rounded < 512, "7;FileNameLength is invalid - %d chars long", static_cast<int32_t>(Rounded));
    if (Rounded <= INT32_MAX) {
      m_pName =
          static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Rounded), XQMEM_NORMAL, __LINE__, "QFAssetBlock"));
      if (m_pName) {
        std::memcpy(m_pName, pFileName, Length);
        // Writes the terminator and the padding in one go; for "abcd" that is four zero bytes.
        std::memset(m_pName + Length, 0, Rounded - Length);
      }
    }
  }
  // Zero assets is a valid request that leaves the block without an array; ResizeAssetBlock can
  // claim one later.
  if (NumAssets <= 0) return NumAssets == 0;
  // The byte count has to fit the int32_t passed to Claim. With 8-byte pointers the limit is
  // 268435455 entries.
  if (static_cast<size_t>(NumAssets) > INT32_MAX / sizeof(tQFAsset*)) return false;
  m_ppAssets = static_cast<tQFAsset**>(tXQMem::Claim(static_cast<int32_t>(NumAssets * sizeof(tQFAsset*)),
                                                     XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "QFAssetBlock"));
  if (!m_ppAssets) return false;
  m_ppCurAsset = m_ppAssets;
  m_NumAssets = NumAssets;
  return true;
}

bool tQFAssetBlock::ResizeAssetBlock(int32_t NumAssets) {
  QFASSERTL(NumAssets > 0, ASSERT_DEFAULT, "The first parameter to SetAssetBlock should be > 0.");
  if (NumAssets <= 0 || static_cast<size_t>(NumAssets) > INT32_MAX / sizeof(tQFAsset*)) return false;
  const int32_t Bytes = static_cast<int32_t>(NumAssets * sizeof(tQFAsset*));
  // Taken before the reallocation, since the fill position is a pointer into the old array and
  // must be rebuilt from the count.
  int32_t Filled = NumFilled();
  if (!m_ppAssets) {
    m_ppAssets =
        static_cast<tQFAsset**>(tXQMem::Claim(Bytes, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "QFAssetBlock"));
    m_ppCurAsset = m_ppAssets;
    m_NumAssets = m_ppAssets ? NumAssets : 0;
    return m_ppAssets != nullptr;
  }
  tQFAsset** ppNew = static_cast<tQFAsset**>(
      tXQMem::Realloc(m_ppAssets, Bytes, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "QFAssetBlock"));
  // On failure the members are untouched, so the block goes on with its old array and capacity.
  if (!ppNew) return false;
  // Growing from 4 to 6 slots with 3 filled clears slots 4 and 5 and puts the fill position at
  // index 3, so unused slots read as null.
  if (NumAssets > m_NumAssets)
    std::memset(ppNew + m_NumAssets, 0, static_cast<size_t>(NumAssets - m_NumAssets) * sizeof(tQFAsset*));
  if (Filled > NumAssets) Filled = NumAssets;
  m_ppAssets = ppNew;
  m_ppCurAsset = ppNew + Filled;
  m_NumAssets = NumAssets;
  return true;
}

bool tQFAssetBlock::AddAsset(tQFAsset* pAsset) {
  // Growth happens only when the block is full, and the last test keeps the new capacity from
  // overflowing. A full block of 10 with a step of 5 grows to 15. The result is not needed here,
  // because the next check sees whether there is room.
  if (NumFilled() >= m_NumAssets && m_AutoGrow > 0 && m_NumAssets <= INT32_MAX - m_AutoGrow)
    ResizeAssetBlock(m_NumAssets + m_AutoGrow);
  if (NumFilled() >= m_NumAssets) {
    QFASSERTL(false, ASSERT_FATAL, "Added too many assets into block");
    // The block's capacity is a hard limit: the reference that came with the
    // asset goes back instead of being kept by nobody.
    if (pAsset) pAsset->DecRef();
    return false;
  }
  *m_ppCurAsset++ = pAsset;
  return true;
}

// The bound is the capacity, not the filled count, so an index in the unfilled part yields null.
tQFAsset* tQFAssetBlock::GetAsset(int32_t Index) const {
  QFASSERTL(Index >= 0 && Index < m_NumAssets, ASSERT_DEFAULT, "Index out of range");
  if (Index < 0 || Index >= m_NumAssets) return nullptr;
  return m_ppAssets[Index];
}

void tQFAssetBlock::Release() {
  for (tQFAsset** pp = m_ppCurAsset; pp != m_ppAssets;) {
    tQFAsset* pAsset = *--pp;
    if (pAsset) pAsset->Release();
  }
  FreeArrays();
}

void tQFAssetBlock::SafeRelease() {
  for (tQFAsset** pp = m_ppCurAsset; pp != m_ppAssets;) {
    tQFAsset* pAsset = *--pp;
    if (pAsset) pAsset->SafeRelease();
  }
  FreeArrays();
}

void tQFAssetBlock::Move(tQFAssetBlock& rDest) {
  const int32_t Filled = NumFilled();
  // Summed in 64 bits so that two large counts cannot wrap. The destination is then enlarged once
  // rather than step by step in AddAsset.
  const int64_t Needed = static_cast<int64_t>(rDest.NumFilled()) + Filled;
  if (rDest.m_NumAssets < Needed && Needed <= INT32_MAX) rDest.ResizeAssetBlock(static_cast<int32_t>(Needed));
  for (int32_t i = 0; i < Filled; ++i) rDest.AddAsset(m_ppAssets[i]);
}

// ID 0 counts assets of every type; null entries are not counted.
int32_t tQFAssetBlock::GetNumAssetsInBlock(uint32_t ID) const {
  int32_t Count = 0;
  for (tQFAsset** pp = m_ppAssets; pp != m_ppCurAsset; ++pp)
    if (*pp && (ID == 0 || (*pp)->GetTypeID() == ID)) ++Count;
  return Count;
}

bool tQFAssetBlock::AreAssetsReferenced(uint32_t AssetTypeID, bool bDebugOutput) const {
  bool bFound = false;
  for (tQFAsset** pp = m_ppAssets; pp != m_ppCurAsset; ++pp) {
    tQFAsset* pAsset = *pp;
    // One reference is the block's own, so only a count above 1 shows another holder.
    if (!pAsset || pAsset->GetReferenceCount() <= 1) continue;
    // Here 0xFFFFFFFF stands for all types, unlike GetNumAssetsInBlock, where 0 does.
    if (AssetTypeID != 0xFFFFFFFFu && pAsset->GetTypeID() != AssetTypeID) continue;
    bFound = true;
    // Without output the first hit settles the answer; with it the walk goes on to print each one.
    if (!bDebugOutput) break;
    char Path[256];
    pAsset->GetPath(Path, sizeof(Path));
    QFDebug_Printf("Referenced asset in asset block %08llx: %s (%s) refc:%d\n",
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), Path,
                   pAsset->GetType()->GetName(), pAsset->GetReferenceCount());
  }
  return bFound;
}

// A null entry makes the block invalid, while an empty block passes.
bool tQFAssetBlock::AreAssetsAllValid() const {
  for (tQFAsset** pp = m_ppAssets; pp != m_ppCurAsset; ++pp)
    if (!*pp || !(*pp)->IsValid()) return false;
  return true;
}
