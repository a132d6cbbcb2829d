// Loading variable sets from package records.
//
// A variable block (version 2), in the file's byte order:
//   16-bit number of local variables, 16-bit value words of the locals,
//   32-bit string data size in bytes, then the inherited values: an id (the
//   first, or 0xFFFFFFFF for none), its value words, the next id, ... ended by
//   0xFFFFFFFF; then per local variable its name offset, id and flags word
//   (type in bits 12-15) followed by its value words; then the string data.
// Names and string values are offsets into the string data.  Values of
// variable size start with their element count.
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFVars.h"
#include "QFAsset/Shared/QFVarsInternal.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t kNoMoreIds = 0xFFFFFFFFu;
constexpr int32_t kLocalHeaderBytes = 12;  // name offset, id, flags

using tVar = tQFVars::tVar;
using tValue = tQFVars::tValue;

bool IsStringType(int32_t Type) {
  return Type == tVar::TYPE_CONSTPSTRING || Type == tVar::TYPE_STRING || Type == tVar::TYPE_CONSTPSTRINGARRAY;
}

// True when a text starts at Offset inside the string data and ends with a
// zero byte inside it.
bool ValidOffset(const char* pStrings, uint32_t Size, uint32_t Offset) {
  return Offset < Size && std::memchr(pStrings + Offset, 0, Size - Offset) != nullptr;
}

// Narrows the file's read window for the call and restores it afterwards.
class tWindow {
 public:
  tWindow(tQFAssetFile& rFile, int32_t End) : m_rFile(rFile) {
    m_Previous = rFile.GetReadLimit();
    rFile.SetReadLimit(End < m_Previous ? End : m_Previous);
  }
  ~tWindow() { m_rFile.SetReadLimit(m_Previous); }
  int32_t Left() const {
    const int32_t Limit = m_rFile.GetReadLimit() < m_rFile.GetSize() ? m_rFile.GetReadLimit() : m_rFile.GetSize();
    return Limit - m_rFile.GetCurrentPtr();
  }

 private:
  tQFAssetFile& m_rFile;
  int32_t m_Previous;
};

}  // namespace

int32_t tVar::LoadValue(tQFAssetFile& File, tValue* pValues, int32_t EndWord, int32_t MaxCount) const {
  const int32_t Type = GetVarType();
  const int32_t Index = m_DataIndex;
  if (Type == TYPE_INVALID || Index < 0 || !pValues) return 0;
  if (tQFVars::IsVariableSize(Type)) {
    uint32_t Count;
    if (!File.Get32(&Count)) return 0;
    // The elements must land inside the value words, and a count may not
    // grow a value whose space is fixed.
    if (static_cast<int64_t>(Index) + 1 + Count > EndWord) return 0;
    if (MaxCount >= 0 && Count > static_cast<uint32_t>(MaxCount)) return 0;
    if (!File.Get32s(&pValues[Index + 1].u, static_cast<int32_t>(Count))) return 0;
    pValues[Index].i = static_cast<int32_t>(Count);
    return static_cast<int32_t>(Count) + 1;
  }
  const int32_t Words = tQFVars::TypeSizes[Type].m_Words;
  if (Index + Words > EndWord) return 0;
  if (Type == TYPE_MATRIX44) {
    // Stored in the engine's row-major layout; kept in the platform's.
    qfmatrix Stored;
    if (!File.Get32s(&Stored.M00, 16)) return 0;
    msmatrix Platform;
    QFMatrix_QFToMS(&Platform, &Stored);
    for (int32_t i = 0; i < 16; ++i) pValues[Index + i].f = Platform[i];
    return Words;
  }
  if (!File.Get32s(&pValues[Index].u, Words)) return 0;
  return Words;
}

bool tQFVars::ResolveStrings(tVar& rVar, const char* pStrings, uint32_t StringSize) {
  const int32_t Type = rVar.GetVarType();
  if (!IsStringType(Type)) return true;
  int32_t First = rVar.m_DataIndex;
  int32_t Count = 1;
  if (Type == tVar::TYPE_CONSTPSTRINGARRAY) {
    Count = m_pValues[First].i;
    ++First;
  }
  for (int32_t i = 0; i < Count; ++i) {
    const uint32_t Offset = m_pValues[First + i].u;
    if (!ValidOffset(pStrings, StringSize, Offset)) return false;
    const char*& rSlot = tVar::Slot(m_pValues, First + i);
    if (Type == tVar::TYPE_STRING) {
      // A loaded string gets a copy of its own, which the set frees.
      char* pOld = const_cast<char*>(rSlot);
      rSlot = QFVars_CopyString(pStrings + Offset);
      QFDeleteArray(pOld);
    } else {
      rSlot = pStrings + Offset;
    }
  }
  return true;
}

bool tQFVars::LoadVars(tQFAssetFile& File, int32_t DataSize, int32_t Version) {
  Clear();
  if (Version != 2) return false;
  if (DataSize < 0) return false;
  const int32_t Start = File.GetCurrentPtr();
  tWindow Window(File, DataSize <= INT32_MAX - Start ? Start + DataSize : INT32_MAX);

  uint16_t NumLocal = 0, LocalSpace = 0;
  uint32_t StringSize = 0, Id = 0;
  if (!File.Get16(&NumLocal) || !File.Get16(&LocalSpace) || !File.Get32(&StringSize) || !File.Get32(&Id))
    return false;
  // Every count is checked against the bytes the record holds before
  // anything is claimed: each local variable takes at least its 12-byte
  // header, every local value word lies in the file, and the string data
  // follows them.
  const int32_t Parent = ParentSpace();
  const int64_t Left = Window.Left();
  const int64_t Needed = int64_t(NumLocal) * kLocalHeaderBytes + int64_t(LocalSpace) * 4 + StringSize;
  if (NumLocal > INT16_MAX || LocalSpace > INT16_MAX || Parent + LocalSpace > INT16_MAX || Needed > Left) return false;

  m_NumLocalVars = static_cast<int16_t>(NumLocal);
  m_LocalVarSpace = static_cast<int16_t>(LocalSpace);
  const int64_t Extra = int64_t(NumLocal) * int32_t(sizeof(tVar)) + StringSize + 1;
  if (Extra > INT32_MAX || !InitVars(static_cast<int32_t>(Extra))) {
    m_NumLocalVars = 0;
    m_LocalVarSpace = 0;
    return false;
  }
  const int32_t Words = Parent + LocalSpace;
  uint8_t* pAfterValues = reinterpret_cast<uint8_t*>(m_pValues) + ((Words * 4 + 7) & ~7);
  m_pVars = NumLocal ? reinterpret_cast<tVar*>(pAfterValues) : nullptr;
  char* pStrings = reinterpret_cast<char*>(pAfterValues + NumLocal * sizeof(tVar));
  for (int32_t i = 0; i < NumLocal; ++i) m_pVars[i].m_DataIndex = static_cast<int16_t>(Parent);

  // Inherited values land at their parent variable's place; the first word
  // of each value loaded from the file is marked so that its strings are
  // resolved once the string data is in.
  uint8_t* pLoaded = nullptr;
  tQFVars* pParent = GetInheritedVars();
  bool bOk = true;
  while (bOk && Id != kNoMoreIds) {
    if (!pParent) {
      QFFAILL(ASSERT_DEFAULT,
              "Attempted to load variable asset that contains inherited variables when asset does not inherit any "
              "variables");
      bOk = false;
      break;
    }
    tVar* pVar = pParent->FindVar(static_cast<int32_t>(Id));
    if (!pVar) {
      if (!BackwardsCompatibility(File, static_cast<int32_t>(Id))) {
        QFFAILL(ASSERT_DEFAULT, "Value found for an inherited parameter which no longer exists");
        bOk = false;
        break;
      }
    } else {
      const int32_t Index = pVar->m_DataIndex;
      const bool bVariable = IsVariableSize(pVar->GetVarType());
      const int32_t Space = pVar->GetNumWords(m_pValues);
      const int32_t MaxCount = bVariable ? Space - 1 : -1;
      if (Index < 0 || Index + Space > Parent || pVar->LoadValue(File, m_pValues, Index + Space, MaxCount) == 0) {
        bOk = false;
        break;
      }
      if (IsStringType(pVar->GetVarType())) {
        if (!pLoaded) {
          pLoaded =
              static_cast<uint8_t*>(tXQMem::Claim(Parent / 8 + 1, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "QFVars"));
          if (!pLoaded) {
            bOk = false;
            break;
          }
        }
        pLoaded[Index / 8] = static_cast<uint8_t>(pLoaded[Index / 8] | (1u << (Index & 7)));
      }
    }
    if (!File.Get32(&Id)) bOk = false;
  }

  // Local variables, each value at the next free word.
  int32_t Pos = Parent;
  for (int32_t i = 0; bOk && i < NumLocal; ++i) {
    uint32_t NameOffset, VarId, Flags;
    if (!File.Get32(&NameOffset) || !File.Get32(&VarId) || !File.Get32(&Flags)) {
      bOk = false;
      break;
    }
    tVar& rVar = m_pVars[i];
    rVar.m_ID = static_cast<int32_t>(VarId);
    rVar.m_Flags = static_cast<uint16_t>(Flags);
    rVar.m_DataIndex = static_cast<int16_t>(Pos);
    // The name offset waits in the name pointer until the string data is in.
    rVar.m_pName = reinterpret_cast<const char*>(static_cast<uintptr_t>(NameOffset));
    const int32_t Read = rVar.GetVarType() == tVar::TYPE_INVALID ? 0 : rVar.LoadValue(File, m_pValues, Words);
    if (Read == 0) {
      bOk = false;
      break;
    }
    Pos += Read;
  }

  if (bOk && !File.Get8s(pStrings, static_cast<int32_t>(StringSize))) bOk = false;
  pStrings[StringSize] = 0;  // whatever the data holds

  // Names and strings: every offset must name a text that ends inside the
  // string data.
  int32_t Named = 0;
  for (; bOk && Named < NumLocal; ++Named) {
    tVar& rVar = m_pVars[Named];
    const uint32_t Offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rVar.m_pName));
    if (!ValidOffset(pStrings, StringSize, Offset)) {
      bOk = false;
      break;
    }
    rVar.m_pName = pStrings + Offset;
  }
  // A failed load leaves no offset posing as a name.
  for (int32_t i = Named; i < NumLocal; ++i) m_pVars[i].m_pName = nullptr;
  if (bOk && pLoaded) {
    pParent->ForEachVar(pParent->GetInheritedVars(), [&](tVar& rVar) {
      const int32_t Index = rVar.m_DataIndex;
      if (bOk && Index >= 0 && Index < Parent && (pLoaded[Index / 8] & (1u << (Index & 7))))
        bOk = ResolveStrings(rVar, pStrings, StringSize);
    });
  }
  for (int32_t i = 0; bOk && i < NumLocal; ++i) bOk = ResolveStrings(m_pVars[i], pStrings, StringSize);
  if (pLoaded) tXQMem::Release(pLoaded);
  return bOk;
}
