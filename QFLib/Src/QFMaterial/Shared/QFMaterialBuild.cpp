// Materials built in memory: the builder writes the bytes of a package that
// holds one 'MTRL' asset with its 'EFCT' chunks, then loads them through a
// memory path, so a built material is loaded and gets its passes exactly as
// one from a file.
//
// Misuse (no build, a second build, more effects than claimed) is refused in
// both builds; a write that would pass the block's end grows the block first.
#include <cstring>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFMaterial/QFMaterial.h"
#include "XQMem/XQMem.h"

namespace {

// Writes an asset package into one memory block, mostly as big-endian words, and hands it to the
// asset loader as if it were a file. The shared s_Build carries the block, the write position and
// the owning material from ClaimData through the AddEffect calls to Process, which fills in the
// postponed fields, loads the package and frees the block. Positions are kept as offsets, because
// growing the block may move it. One build can be open at a time, whichever material it belongs
// to.
const char* const kFile = "QFMaterialBuild";

struct tBuild {
  tQFMaterial* pMaterial = nullptr;
  uint8_t* pStart = nullptr;
  int32_t Size = 0;
  int32_t Pos = 0;
  int32_t ChunkBytesPos = 0;
  int32_t RecordPos = 0;
  int32_t NumEffects = 0;
  int32_t Claimed = 0;
  bool bOverrun = false;
};
tBuild s_Build;
tQFMaterial::tBuildObserver s_pObserver = nullptr;

// Makes room for Bytes more bytes; false when the block cannot grow.
bool Room(int32_t Bytes) {
  if (s_Build.Pos + Bytes <= s_Build.Size) return true;
  // The flag is raised even when growing works, so the asserts in AddEffect and Process report
  // that the first estimate was too small. With 680 bytes claimed and 684 needed, 684 + 511 = 1195
  // is rounded down to a new size of 1024.
  s_Build.bOverrun = true;
  const int32_t NewSize = (s_Build.Pos + Bytes + 511) & ~511;
  void* p = tXQMem::Realloc(s_Build.pStart, NewSize, XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile);
  if (!p) return false;
  s_Build.pStart = static_cast<uint8_t*>(p);
  std::memset(s_Build.pStart + s_Build.Size, 0, static_cast<size_t>(NewSize - s_Build.Size));
  s_Build.Size = NewSize;
  return true;
}

// Makes no room check of its own: the caller must know that four bytes fit at Pos.
void PutWordAt(int32_t Pos, uint32_t Word) {
  uint8_t* p = s_Build.pStart + Pos;
  p[0] = static_cast<uint8_t>(Word >> 24);
  p[1] = static_cast<uint8_t>(Word >> 16);
  p[2] = static_cast<uint8_t>(Word >> 8);
  p[3] = static_cast<uint8_t>(Word);
}

void PutWord(uint32_t Word) {
  if (!Room(4)) return;
  PutWordAt(s_Build.Pos, Word);
  s_Build.Pos += 4;
}

void PutFloat(float Value) {
  uint32_t Word;
  std::memcpy(&Word, &Value, 4);
  PutWord(Word);
}

void PutName(const char* pName) {
  const int32_t Length = pName ? static_cast<int32_t>(std::strlen(pName)) : 0;
  // The rounding leaves room for at least one closing zero: a length of 3 takes 4 bytes, a length
  // of 4 takes 8, and a null name takes 4 zero bytes.
  const int32_t Rounded = (Length + 4) & ~3;
  if (!Room(Rounded)) return;
  uint8_t* pEnd = tQFMaterial::CopyName(s_Build.pStart + s_Build.Pos, pName, s_Build.pStart + s_Build.Size);
  s_Build.Pos = static_cast<int32_t>(pEnd - s_Build.pStart);
}

// The checks every step of a build makes.
bool Building(const tQFMaterial* pMaterial) {
  if (!s_Build.pStart || s_Build.pMaterial != pMaterial) {
    QFFAIL("Must call tQFMaterial::ClaimData first");
    return false;
  }
  return true;
}

}  // namespace

uint8_t* tQFMaterial::CopyName(uint8_t* pDest, const char* pSource, const uint8_t* pEnd) {
  if (!pDest) return pDest;
  const size_t Length = pSource ? std::strlen(pSource) : 0;
  const size_t Rounded = (Length + 4) & ~static_cast<size_t>(3);
  for (size_t i = 0; i < Rounded && pDest < pEnd; ++i) *pDest++ = i < Length ? static_cast<uint8_t>(pSource[i]) : 0;
  return pDest;
}

void tQFMaterial::SetBuildObserver(tBuildObserver pObserver) { s_pObserver = pObserver; }

void tQFMaterial::ClaimData(int32_t NumEffects) {
  if (NumEffects > MAX_EFFECTS || NumEffects < 0) {
    QFFAILF("Maximum number of effects is %d", MAX_EFFECTS);
    return;
  }
  if (s_Build.pStart) {
    QFFAIL("Can only create one material at a time");
    return;
  }
  // The header words and the record take 32 + 28 = 60 bytes of the 168, which leaves 108 for the
  // material's name. An effect's fixed words take 244 of its 512 bytes, which leaves 268 for the
  // shader and map names.
  const int32_t Size = NumEffects * 512 + 168;
  uint8_t* p = static_cast<uint8_t*>(
      tXQMem::Claim(Size, XQMEM_NORMAL | XQMEM_TOP_DOWN | XQMEM_ZERO_FILL | XQMem_Align(16), __LINE__, kFile));
  if (!p) return;
  s_Build = tBuild{};
  s_Build.pMaterial = this;
  s_Build.pStart = p;
  s_Build.Size = Size;
  s_Build.Claimed = NumEffects;
  m_NumEffects = NumEffects;

  PutWord(QFAsset_FourCC("QFAS"));
  PutWord(QFAsset_FourCC("SETF"));
  PutWord(1);
  PutWord(1);
  PutWord(TypeID);
  PutWord(4);
  PutWord(28);
  s_Build.ChunkBytesPos = s_Build.Pos;
  PutWord(0);
  PutName(GetName());
  // The record's place is only reserved here; Process writes it, so fields set on the material
  // between the two calls still reach the package.
  s_Build.RecordPos = s_Build.Pos;
  if (Room(28)) s_Build.Pos += 28;
}

void tQFMaterial::AddEffect(const char* pShaderName, int32_t NumMaps, const char* const* ppMapNames,
                            const int32_t* pStreams, const tBlendPair* pBlends) {
  if (!Building(this)) return;
  if (s_Build.NumEffects >= s_Build.Claimed) {
    QFFAILF("Maximum number of effects (%d) exceeded", s_Build.Claimed);
    return;
  }
  PutWord(tEffect::TypeID);
  PutWord(1);
  PutWord(static_cast<uint32_t>(s_Build.NumEffects + 1));
  // The chunk's byte count is not known until its names are written, so a zero holds the place and
  // is patched at the end. The count starts after this word.
  const int32_t CountPos = s_Build.Pos;
  PutWord(0);
  const int32_t DataStart = s_Build.Pos;
  PutName(pShaderName);
  PutWord(static_cast<uint32_t>(NumMaps));
  for (int32_t i = 0; i < NumMaps && ppMapNames; ++i) PutName(ppMapNames[i]);

  bool bBlendsLeft = pBlends != nullptr;
  for (int32_t i = 0; i < MAX_MAPS; ++i) {
    if (bBlendsLeft) {
      // Values are in 256ths, so 128 is stored as 0.5. A pair of two zeros ends the caller's
      // array, which is not read beyond it; the remaining slots are written as zeros because the
      // loader expects all of them.
      const tBlendPair Pair = pBlends[i];
      PutWord(static_cast<uint32_t>(Pair.m_Type));
      PutFloat(static_cast<float>(Pair.m_Value) / 256.0f);
      if (Pair.m_Type == 0 && Pair.m_Value == 0) bBlendsLeft = false;
    } else {
      PutWord(0);
      PutFloat(0.0f);
    }
  }

  bool bStreamsLeft = pStreams != nullptr;
  int32_t Seen[7] = {};
  for (int32_t i = 0; i < MAX_STREAMS; ++i) {
    if (!bStreamsLeft) {
      PutWord(0);
      PutWord(0);
      continue;
    }
    const int32_t Type = pStreams[i];
    // A type out of range ends the list just as DATA_END does, which also keeps the index into
    // Seen between 0 and 6.
    if (Type == DATA_END || Type < 0 || Type > 6) {
      QFASSERTF(Type == DATA_END, "Stream type (%d) out of range", Type);
      PutWord(static_cast<uint32_t>(DATA_END));
      PutWord(0);
      bStreamsLeft = false;
      continue;
    }
    PutWord(static_cast<uint32_t>(Type));
    // The second word numbers streams of the same type: types 2, 5, 2 get the numbers 0, 0, 1.
    PutWord(static_cast<uint32_t>(Seen[Type]++));
  }
  for (int32_t i = 0; i < 8; ++i) PutFloat(0.0f);
  if (s_Build.Pos <= s_Build.Size && CountPos + 4 <= s_Build.Size)
    PutWordAt(CountPos, static_cast<uint32_t>(s_Build.Pos - DataStart));
  ++s_Build.NumEffects;
  QFASSERT(!s_Build.bOverrun, "Buffer overrun when creating material");
}

void tQFMaterial::Process() {
  if (!Building(this)) return;
  QFASSERT(!s_Build.bOverrun, "Buffer overrun when creating material");
  QFASSERTF(s_Build.NumEffects <= s_Build.Claimed, "Maximum number of effects (%d) exceeded", s_Build.Claimed);
  // The record, from the fields as they are now.
  const int32_t End = s_Build.Pos;
  s_Build.Pos = s_Build.RecordPos;
  PutWord(m_Ambient);
  PutWord(m_Diffuse);
  PutWord(m_Specular);
  PutFloat(m_Shininess);
  PutFloat(m_SpecularPower);
  PutWord(static_cast<uint32_t>(m_CullMode));
  PutWord(static_cast<uint32_t>(s_Build.Claimed));
  s_Build.Pos = End;
  // Counts the bytes behind the record, which are the effect chunks with their headers.
  PutWordAt(s_Build.ChunkBytesPos, static_cast<uint32_t>(End - (s_Build.RecordPos + 28)));

  // The observer sees the finished bytes before the load; the block is released below, so it must
  // not keep the pointer.
  if (s_pObserver) s_pObserver(s_Build.pStart, End);
  m_NumEffects = 0;
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(s_Build.pStart, End, Path);
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  // The load runs in the material's own group if it has one, and the group that was current before
  // is put back afterwards.
  if (GetGroup()) tQFAssetPool::SetGroup(GetGroup());
  tQFAssetPool::Load(Path, nullptr, true);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);

  tXQMem::Release(s_Build.pStart);
  // Clearing the start pointer is what lets the next ClaimData begin.
  s_Build = tBuild{};
}
