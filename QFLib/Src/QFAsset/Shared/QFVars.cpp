// Typed variable sets: set-up, lookup and typed access.
#include "QFAsset/QFVars.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "QFAsset/Shared/QFVarsInternal.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

using tVar = tQFVars::tVar;
using tValue = tQFVars::tValue;

// Both helpers stand in for null texts in the reports, because a null pointer given to %s is
// undefined.
const char* NameOf(const tVar& rVar) { return rVar.GetName() ? rVar.GetName() : "NULL"; }
const char* TextOf(const char* p) { return p ? p : "NULL"; }

// Folds only the letters A to Z, so the result does not depend on the locale. The zero byte takes
// part in the comparison, which ends the loop at the end of the shorter text.
bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

// Slot bytes before the value words for Words words: a whole number of
// 16-byte units, so that the value words keep the claim's alignment.
int32_t SlotBytes(int32_t Words) { return ((Words + 1) & ~1) * 8; }
// Rounds up to 8 bytes so that the variable records placed after the values start on an 8-byte
// boundary: 3 words take 16 bytes here, and 32 bytes in SlotBytes.
int32_t ValueBytes(int32_t Words) { return ((Words * 4) + 7) & ~7; }

}  // namespace

// Each row gives a type's length and alignment, both in 4-byte words, and is indexed by the type
// number, so the rows must keep the order of the type enumeration. A VECTOR3 takes 3 words but
// starts at a multiple of 4. The variable-size types have length 0 here because GetNumWords works
// theirs out from the count word.
const tQFVars::tTypeSize tQFVars::TypeSizes[tVar::TYPE_NUMOF] = {
    {0, 0},   // TYPE_INVALID
    {1, 1},   // TYPE_CONSTPSTRING
    {1, 1},   // TYPE_INTEGER
    {1, 1},   // TYPE_FLOAT
    {2, 2},   // TYPE_VECTOR2
    {3, 4},   // TYPE_VECTOR3
    {4, 4},   // TYPE_VECTOR4
    {4, 4},   // TYPE_MATRIX22
    {9, 4},   // TYPE_MATRIX33
    {12, 4},  // TYPE_MATRIX43
    {16, 4},  // TYPE_MATRIX44
    {0, 1},   // TYPE_DATA: a count word, then the words
    {0, 1},   // TYPE_INTEGERARRAY: a count word, then the integers
    {0, 1},   // TYPE_CONSTPSTRINGARRAY: a count word, then the texts
    {4, 1},   // TYPE_QF2DBOX
    {1, 1},   // TYPE_STRING
};

// The caller owns the copy and frees it with QFDeleteArray. Null comes back for a null text, for a
// text too long for a 32-bit length and when memory runs out.
char* QFVars_CopyString(const char* pText) {
  if (!pText) return nullptr;
  const size_t Length = std::strlen(pText);
  if (Length >= INT32_MAX) return nullptr;
  char* pCopy = new (XQMEM_NORMAL, __LINE__, "QFVars") char[Length + 1];
  if (pCopy) std::memcpy(pCopy, pText, Length + 1);
  return pCopy;
}

// ===========================================================================
// tQFVars::tVar
// ===========================================================================

int32_t tVar::GetNumWords(const tValue* pValues) const {
  // A variable-size value carries its element count in its first word, so its length can only be
  // read from the values: a count of 3 gives 4 words. Without values, or with a negative count,
  // the count word alone is reckoned.
  const int32_t Type = GetVarType();
  if (IsVariableSize(Type)) {
    const int32_t Count = pValues ? pValues[m_DataIndex].i : 0;
    return (Count > 0 ? Count : 0) + 1;
  }
  return TypeSizes[Type].m_Words;
}

// The checks every write makes before its type check: a read-only variable is
// reported (and still written); a breakpoint reports the value.
#define QFVARS_WRITE_CHECKS(BreakFormat, ...)                                                  \
  do {                                                                                         \
    QFASSERTL((m_Flags & FLAG_READONLY) == 0, ASSERT_FATAL, "Variable is read only");          \
    if (m_Flags & FLAG_BREAKPOINT) {                                                           \
      QFFAILF("7;WRITE to '%s' BREAKPOINT hit. " BreakFormat, NameOf(*this) __VA_OPT__(, ) __VA_ARGS__); \
    }                                                                                          \
  } while (0)

// A type check at the site that uses it: reports and leaves the function.
#define QFVARS_TYPE_CHECK(Ok, Text, Result) \
  do {                                      \
    if (!(Ok)) {                            \
      QFFAILL(ASSERT_FATAL, Text);          \
      return Result;                        \
    }                                       \
  } while (0)

// An element index check: reports and leaves the function.
#define QFVARS_INDEX_CHECK(pValues, Index, Result)              \
  do {                                                          \
    if ((Index) < 0 || (Index) >= (pValues)[m_DataIndex].i) {   \
      QFFAILL(ASSERT_FATAL, "Array index out of bounds");       \
      return Result;                                            \
    }                                                           \
  } while (0)

void tVar::SetInteger(tValue* pValues, int32_t Value) {
  QFVARS_WRITE_CHECKS("Writing '%d'", Value);
  // The empty last argument turns the macro's return into a plain one, as a void function needs.
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_INTEGER, "Expected 'Integer'", );
  pValues[m_DataIndex].i = Value;
}

void tVar::SetFloat(tValue* pValues, float Value) {
  QFVARS_WRITE_CHECKS("Writing '%f'", static_cast<double>(Value));
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_FLOAT, "Expected 'Float'", );
  pValues[m_DataIndex].f = Value;
}

void tVar::SetQF2DBox(tValue* pValues, const tQF2DBox* pValue) {
  QFVARS_WRITE_CHECKS("Writing 'tQF2DBox'");
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_QF2DBOX, "Expected 'tQF2DBox'", );
  // A null box leaves the stored value as it was. The type table reserves four words, so tQF2DBox
  // must not grow beyond 16 bytes.
  if (pValue) std::memcpy(&pValues[m_DataIndex], pValue, sizeof(tQF2DBox));
}

void tVar::SetMSMatrix(tValue* pValues, const msmatrix* pValue) {
  QFVARS_WRITE_CHECKS("Writing 'msmatrix'");
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_MATRIX44, "Expected 'msmatrix'", );
  if (pValue)
    for (int32_t i = 0; i < 16; ++i) pValues[m_DataIndex + i].f = (*pValue)[i];
}

// A TYPE_STRING variable owns a copy of the text, while a TYPE_CONSTPSTRING variable keeps the
// caller's pointer, whose text must therefore outlive its use here.
void tVar::SetString(tValue* pValues, const char* pValue) {
  QFVARS_WRITE_CHECKS("Writing '%s'", TextOf(pValue));
  const tType Type = GetVarType();
  QFVARS_TYPE_CHECK(Type == TYPE_CONSTPSTRING || Type == TYPE_STRING, "Expected 'String'", );
  const char*& rSlot = Slot(pValues, m_DataIndex);
  if (Type == TYPE_STRING) {
    char* pOld = const_cast<char*>(rSlot);
    // The copy is made before the old text is freed, so a variable may be set to its own current
    // text. If the copy fails, the variable ends up null.
    rSlot = QFVars_CopyString(pValue);
    QFDeleteArray(pOld);
  } else {
    rSlot = pValue;
  }
}

// Element Index lies one word further on than its number suggests, because the count word comes
// first: with the data index at 8, element 2 is word 11. The type check has to precede the index
// check, which reads that count word and would misread any other type's value as a count.
void tVar::SetInteger(tValue* pValues, int32_t Value, int32_t Index) {
  QFVARS_WRITE_CHECKS("Writing '%d'", Value);
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_INTEGERARRAY, "Expected 'Integer Array'", );
  QFVARS_INDEX_CHECK(pValues, Index, );
  pValues[m_DataIndex + 1 + Index].i = Value;
}

// Only the pointer is stored: string arrays do not own their texts, and FreeOwnedStrings passes
// them by.
void tVar::SetString(tValue* pValues, const char* pValue, int32_t Index) {
  QFVARS_WRITE_CHECKS("Writing '%s'", TextOf(pValue));
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_CONSTPSTRINGARRAY, "Expected 'String Array'", );
  QFVARS_INDEX_CHECK(pValues, Index, );
  Slot(pValues, m_DataIndex + 1 + Index) = pValue;
}

int32_t tVar::GetInteger(const tValue* pValues) const {
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_INTEGER, "Not an integer", 0);
  return pValues[m_DataIndex].i;
}

float tVar::GetFloat(const tValue* pValues) const {
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_FLOAT, "Not a float", 0.0f);
  return pValues[m_DataIndex].f;
}

// The pointer leads straight into the value block, so writing through it skips the read-only and
// breakpoint checks, and it dangles once InitVars or Clear releases the block.
tQF2DBox* tVar::GetQF2DBox(tValue* pValues) const {
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_QF2DBOX, "Not a tQF2DBox", nullptr);
  return reinterpret_cast<tQF2DBox*>(&pValues[m_DataIndex]);
}

void tVar::GetMSMatrix(msmatrix* pmMatrix, const tValue* pValues) const {
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_MATRIX44, "Not a mat44", );
  if (pmMatrix)
    for (int32_t i = 0; i < 16; ++i) (*pmMatrix)[i] = pValues[m_DataIndex + i].f;
}

// For a TYPE_STRING variable the text belongs to the set and is freed by the next SetString on it,
// and by ZeroVars, InitVars or Clear; a caller that needs it longer must copy it.
const char* tVar::GetString(const tValue* pValues) const {
  const tType Type = GetVarType();
  QFVARS_TYPE_CHECK(Type == TYPE_CONSTPSTRING || Type == TYPE_STRING, "Not a string", nullptr);
  return Slot(pValues, m_DataIndex);
}

int32_t tVar::GetInteger(const tValue* pValues, int32_t Index) const {
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_INTEGERARRAY, "Not an integer array", 0);
  QFVARS_INDEX_CHECK(pValues, Index, 0);
  return pValues[m_DataIndex + 1 + Index].i;
}

const char* tVar::GetString(const tValue* pValues, int32_t Index) const {
  QFVARS_TYPE_CHECK(GetVarType() == TYPE_CONSTPSTRINGARRAY, "Not a string array", nullptr);
  QFVARS_INDEX_CHECK(pValues, Index, nullptr);
  return Slot(pValues, m_DataIndex + 1 + Index);
}

// ===========================================================================
// tQFVars: set-up
// ===========================================================================

tQFVars::tQFVars()
    : m_NumLocalVars(0),
      m_LocalVarSpace(0),
      m_pVars(nullptr),
      m_pValues(nullptr),
      m_pBlock(nullptr),
      m_pBlockParent(nullptr) {}

tQFVars::~tQFVars() { Clear(); }

// Passes the request up the chain of inherited sets; a set without a parent answers false.
bool tQFVars::BackwardsCompatibility(tQFAssetFile& File, int32_t Id) {
  tQFVars* pParent = GetInheritedVars();
  return pParent ? pParent->BackwardsCompatibility(File, Id) : false;
}

// The base set inherits nothing. A set that names a parent here gets that parent's variables in
// front of its own, in the same block.
tQFVars* tQFVars::GetInheritedVars() { return nullptr; }

// Walks the records with m_pBlockParent, the parent the block was laid out for, instead of asking
// GetInheritedVars again, since the answer may have changed since then. The slots are set to null
// so that a second call cannot free a text twice.
void tQFVars::FreeOwnedStrings() {
  if (!m_pValues) return;
  tValue* pValues = m_pValues;
  ForEachVar(m_pBlockParent, [pValues](tVar& rVar) {
    if (rVar.GetVarType() != tVar::TYPE_STRING) return;
    const char*& rSlot = tVar::Slot(pValues, rVar.GetDataIndex());
    QFDeleteArray(const_cast<char*>(rSlot));
    rSlot = nullptr;
  });
}

// The owned strings go first, because they are found through records and slots that lie inside the
// block. Zeroing the two counts makes the set take no space, so CreateVars can start afresh.
void tQFVars::Clear() {
  FreeOwnedStrings();
  if (m_pBlock) tXQMem::Release(m_pBlock);
  m_pBlock = nullptr;
  m_pValues = nullptr;
  m_pVars = nullptr;
  m_pBlockParent = nullptr;
  m_NumLocalVars = 0;
  m_LocalVarSpace = 0;
}

// Works with GetSpaceRequired as a recursion up the chain. With 5 words in the parent and 3 here,
// this answers 5, which is also the index of the first local word, and GetSpaceRequired answers 8.
int32_t tQFVars::ParentSpace() {
  tQFVars* pParent = GetInheritedVars();
  return pParent ? pParent->GetSpaceRequired() : 0;
}

int32_t tQFVars::GetSpaceRequired() { return m_LocalVarSpace + ParentSpace(); }

int32_t tQFVars::GetBlockSize() const { return m_pBlock ? tXQMem::GetSize(m_pBlock) : 0; }

// Copies the whole chain's values into pValues, the topmost ancestor first, and answers the
// position after this set's last word. Each level copies only its own words, at the same indices
// in both blocks. With 5 parent words and 3 local ones, First is 5, words 5 to 7 are copied and
// the result is pValues + 8.
tQFVars::tValue* tQFVars::CopyVars(tValue* pValues) {
  tQFVars* pParent = GetInheritedVars();
  tValue* pOut = pParent ? pParent->CopyVars(pValues) : pValues;
  const int32_t First = static_cast<int32_t>(pOut - pValues);
  // A set without values, or one copying into its own block, copies nothing, yet the result still
  // moves past its words so that the sets below it land in the right place.
  if (m_pValues && m_pValues != pValues) {
    for (int32_t i = 0; i < m_LocalVarSpace; ++i) {
      pValues[First + i] = m_pValues[First + i];
      // Pointers are copied as they are, so owned strings are shared after this call until
      // InitVars replaces them with copies.
      tVar::Slot(pValues, First + i) = tVar::Slot(m_pValues, First + i);
    }
  }
  return pOut + m_LocalVarSpace;
}

// Builds the block in three parts: pointer slots, value words, then ExtraSpace bytes, which
// CreateVars uses for its records. The local word count must be set beforehand, as the size
// depends on it. m_pVars is left null; only CreateVars points it into the new block.
bool tQFVars::InitVars(int32_t ExtraSpace) {
  // This has to run before m_pBlockParent is replaced below, as the old block's strings are found
  // through the old parent.
  FreeOwnedStrings();
  if (m_pBlock) tXQMem::Release(m_pBlock);
  m_pBlock = nullptr;
  m_pValues = nullptr;
  m_pVars = nullptr;
  tQFVars* pParent = GetInheritedVars();
  m_pBlockParent = pParent;
  const int32_t Words = GetSpaceRequired();
  if (ExtraSpace < 0 || Words < 0) return false;
  // An empty set succeeds without a block; m_pValues stays null, and access by ID or name then
  // reports a missing variable.
  if (Words * 4 + static_cast<int64_t>(ExtraSpace) == 0) return true;
  // Summed in 64 bits so that an oversized request is refused instead of wrapping. For 5 words,
  // the slots take 48 bytes and the values 24, before ExtraSpace.
  const int64_t Bytes = static_cast<int64_t>(SlotBytes(Words)) + ValueBytes(Words) + ExtraSpace;
  if (Bytes > INT32_MAX) return false;
  // The zero fill gives the values their starting state, and the 16-byte alignment puts values
  // aligned to four words on 16-byte boundaries.
  m_pBlock =
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16), __LINE__, "QFVars");
  if (!m_pBlock) return false;
  m_pValues = reinterpret_cast<tValue*>(static_cast<uint8_t*>(m_pBlock) + SlotBytes(Words));
  if (pParent) {
    pParent->CopyVars(m_pValues);
    // Inherited owned strings get copies of their own: this block frees them.
    tValue* pValues = m_pValues;
    pParent->ForEachVar(pParent->GetInheritedVars(), [pValues](tVar& rVar) {
      if (rVar.GetVarType() != tVar::TYPE_STRING) return;
      const char*& rSlot = tVar::Slot(pValues, rVar.GetDataIndex());
      rSlot = QFVars_CopyString(rSlot);
    });
  }
  return true;
}

// Lays out NumVars empty records and Bytes of value space, rounded up to whole words (10 bytes
// give 3). Any earlier contents are dropped first, even if the arguments are then refused. Counts,
// space and data indices are kept in 16 bits, hence the INT16_MAX limits.
bool tQFVars::CreateVars(int32_t NumVars, int32_t Bytes) {
  Clear();
  const int32_t Words = (Bytes + 3) / 4;
  if (NumVars < 0 || NumVars > INT16_MAX || Bytes < 0 || Words > INT16_MAX) return false;
  const int32_t Parent = ParentSpace();
  // Data indices count from the start of the inherited values, so the parent's words and the local
  // ones must fit the 16-bit range together.
  if (Parent + Words > INT16_MAX) return false;
  m_NumLocalVars = static_cast<int16_t>(NumVars);
  m_LocalVarSpace = static_cast<int16_t>(Words);
  if (!InitVars(NumVars * static_cast<int32_t>(sizeof(tVar)))) {
    // Without a block the set must not claim space, or the offsets of sets that inherit from it
    // would include words that do not exist.
    m_NumLocalVars = 0;
    m_LocalVarSpace = 0;
    return false;
  }
  if (NumVars > 0) {
    m_pVars = reinterpret_cast<tVar*>(reinterpret_cast<uint8_t*>(m_pValues) + ValueBytes(GetSpaceRequired()));
    for (int32_t i = 0; i < NumVars; ++i) {
      m_pVars[i].m_pName = nullptr;
      m_pVars[i].m_ID = 0;
      m_pVars[i].m_Flags = 0;
      // Flags of 0 give a record no length, so all of them start together at the first local word;
      // CreateVar pushes the later ones along as it fills them in.
      m_pVars[i].m_DataIndex = static_cast<int16_t>(Parent);
    }
  }
  return true;
}

namespace {

// Bytes a creation list needs from word Start on, each item aligned to its
// type's alignment; Size(i) gives a variable-size item's element count.
template <class T, class S>
int64_t ListBytes(const T* pItems, int32_t Start, int32_t& rCount, S Size) {
  // Counting starts at the real position, not at 0, so that the padding matches what CreateVar
  // will insert. For a VECTOR3 after 5 inherited words, Pos goes from 20 to 32 and ends at 44,
  // which makes 24 bytes: 3 words of padding and 3 of value.
  int64_t Pos = static_cast<int64_t>(Start) * 4;
  rCount = 0;
  // An entry without a name ends the list, and a null list counts as empty.
  for (const T* p = pItems; p && p->pName; ++p, ++rCount) {
    // An unknown type adds no bytes here; CreateVar refuses it later.
    const int32_t Type = (p->Type >= 0 && p->Type < tVar::TYPE_NUMOF) ? p->Type : 0;
    const int32_t Align = tQFVars::TypeSizes[Type].m_Alignment * 4;
    if (Align > 0) Pos = (Pos + Align - 1) / Align * Align;
    if (tQFVars::IsVariableSize(Type))
      Pos += static_cast<int64_t>(Size(*p)) * 4 + 4;
    else
      Pos += tQFVars::TypeSizes[Type].m_Words * 4;
  }
  return Pos - static_cast<int64_t>(Start) * 4;
}

}  // namespace

// Sizes the whole list first, then creates the variables in list order. Items of this form carry
// no element count, so a variable-size type is reported and reckoned with zero elements, which
// leaves only its count word.
bool tQFVars::CreateVarsFromList(const tVarCreationItem* pItems) {
  int32_t Count = 0;
  const int64_t Bytes = ListBytes(pItems, ParentSpace(), Count, [](const tVarCreationItem& rItem) {
    QFASSERTL(!IsVariableSize(rItem.Type), ASSERT_DEFAULT,
              "tQFVars::CreateVarsFromList\nCant handle negative sized variables");
    return 0;
  });
  if (Bytes > INT32_MAX || !CreateVars(Count, static_cast<int32_t>(Bytes))) return false;
  bool bOk = true;
  // A failed item does not end the loop: the remaining ones are still created, so false may mean a
  // partly filled set.
  for (int32_t i = 0; i < Count; ++i)
    bOk &= CreateVar(i, pItems[i].Type, pItems[i].pName, static_cast<int32_t>(pItems[i].ID), pItems[i].Flags) != nullptr;
  return bOk;
}

// Works as the form above does, except that each item's Size gives the element count, both for the
// space reckoned and for the variable made.
bool tQFVars::CreateVarsFromList(const tVarCreationItemVariableSize* pItems) {
  int32_t Count = 0;
  const int64_t Bytes = ListBytes(pItems, ParentSpace(), Count,
                                  [](const tVarCreationItemVariableSize& rItem) { return int32_t(rItem.Size); });
  if (Bytes > INT32_MAX || !CreateVars(Count, static_cast<int32_t>(Bytes))) return false;
  bool bOk = true;
  for (int32_t i = 0; i < Count; ++i)
    bOk &= CreateVar(i, pItems[i].Type, pItems[i].pName, static_cast<int32_t>(pItems[i].ID), pItems[i].Flags, nullptr,
                     pItems[i].Size) != nullptr;
  return bOk;
}

// Fills in record Index and places its value after that of the record before it, so records should
// be created in rising order. The space itself comes from CreateVars and does not grow here. For
// array and data types, NewSize is the number of elements without the count word.
tQFVars::tVar* tQFVars::CreateVar(int32_t Index, int32_t Type, const char* pName, int32_t ID, uint16_t Flags,
                                  const void* pValue, int32_t NewSize) {
  QFASSERTL(Index >= 0 && Index < m_NumLocalVars, ASSERT_FATAL, "8^;Index out of range");
  if (Index < 0 || Index >= m_NumLocalVars || !m_pVars) return nullptr;
  if (Type < 0 || Type >= tVar::TYPE_NUMOF) {
    QFFAILL(ASSERT_FATAL, "8^;Unknown variable type");
    return nullptr;
  }
  QFASSERTL(ID != 0, ASSERT_DEFAULT, "8^;Asset ID of zero is not recommended (duplicate variable assertion may be erroneous)");
#if !ORBIAN_RELEASE_BUILD
  // Both searches include the inherited sets, and run before the record gets its new ID and name.
  // A duplicate is only reported; the variable is still created.
  if (FindVar(ID)) QFFAILF("8^;Duplicate variable ID found named %s", TextOf(pName));
  if (pName && FindVar(pName)) QFFAILF("8^;Duplicate variable Name found named %s", TextOf(pName));
#endif

  tVar& rVar = m_pVars[Index];
  // Where the value goes: after the previous record's value, aligned.
  int32_t Pos = rVar.m_DataIndex;
  // A previous value of one word at index 5 ends at 6, and an alignment of 4 then moves this one
  // to 8. The previous length may come from its count word, so that value must already be in
  // place.
  if (Index > 0) Pos = m_pVars[Index - 1].m_DataIndex + m_pVars[Index - 1].GetNumWords(m_pValues);
  const int32_t Align = TypeSizes[Type].m_Alignment;
  if (Align > 1) Pos = (Pos + Align - 1) / Align * Align;
  if (NewSize < 0) NewSize = 0;
  const int64_t Words = IsVariableSize(Type) ? static_cast<int64_t>(NewSize) + 1 : TypeSizes[Type].m_Words;
  const int64_t NewEnd = Pos + Words;
  const int64_t OldEnd = rVar.m_DataIndex + rVar.GetNumWords(m_pValues);
  // The distance by which this value's end moves. For a VECTOR3 as the first variable after 5
  // inherited words, Pos is 8, NewEnd 11 and OldEnd 5, so Shift is 6.
  const int64_t Shift = NewEnd - OldEnd;
  int64_t LastEnd = NewEnd;
  if (Index < m_NumLocalVars - 1) {
    const tVar& rLast = m_pVars[m_NumLocalVars - 1];
    // The later records will move by Shift as well, so the end of the last one is tested along
    // with this one's.
    LastEnd = rLast.m_DataIndex + Shift + rLast.GetNumWords(m_pValues);
  }
  // Checked before anything changes: a value that does not fit creates
  // nothing.
  const int64_t Space = GetSpaceRequired();
  if (NewEnd > Space || LastEnd > Space) {
    QFFAILL(ASSERT_FATAL, "Memory overflow in variable storage");
    return nullptr;
  }

  // When a record is made again, its old text must be freed while the record still holds the old
  // type and index.
  if (rVar.GetVarType() == tVar::TYPE_STRING) {
    const char*& rSlot = tVar::Slot(m_pValues, rVar.m_DataIndex);
    QFDeleteArray(const_cast<char*>(rSlot));
    rSlot = nullptr;
  }
  rVar.m_pName = pName;
  rVar.m_ID = ID;
  // Type bits in the caller's Flags are masked out, so the Type argument alone decides the type.
  rVar.m_Flags = static_cast<uint16_t>((Flags & ~tVar::TYPE_MASK) | (Type << tVar::TYPE_SHIFT));
  rVar.m_DataIndex = static_cast<int16_t>(Pos);
  for (int32_t i = 0; i < Words; ++i) {
    m_pValues[Pos + i].u = 0;
    tVar::Slot(m_pValues, Pos + i) = nullptr;
  }
  if (IsVariableSize(Type)) m_pValues[Pos].i = NewSize;
  // Records still to be created follow this value's end: in the example above they go from 5 to
  // 11.
  for (int32_t j = Index + 1; j < m_NumLocalVars; ++j)
    m_pVars[j].m_DataIndex = static_cast<int16_t>(m_pVars[j].m_DataIndex + Shift);

  // What pValue points to depends on the type: a text pointer for the two string types, an array
  // of text pointers, the bare elements without a count word for data and integer arrays, or the
  // value itself. A null pointer leaves the zeros written above.
  if (pValue) {
    switch (Type) {
      case tVar::TYPE_CONSTPSTRING:
        tVar::Slot(m_pValues, Pos) = *static_cast<const char* const*>(pValue);
        break;
      // Unlike the constant string above, this takes a copy, which FreeOwnedStrings later frees.
      case tVar::TYPE_STRING:
        tVar::Slot(m_pValues, Pos) = QFVars_CopyString(*static_cast<const char* const*>(pValue));
        break;
      case tVar::TYPE_CONSTPSTRINGARRAY:
        for (int32_t i = 0; i < NewSize; ++i)
          tVar::Slot(m_pValues, Pos + 1 + i) = static_cast<const char* const*>(pValue)[i];
        break;
      case tVar::TYPE_DATA:
      case tVar::TYPE_INTEGERARRAY:
        std::memcpy(&m_pValues[Pos + 1], pValue, static_cast<size_t>(NewSize) * 4);
        break;
      default:
        std::memcpy(&m_pValues[Pos], pValue, static_cast<size_t>(Words) * 4);
        break;
    }
  }
  return &rVar;
}

// Clears the inherited words of this block too; the parent's own block keeps its values. The owned
// strings are freed first, since clearing the slots would lose the only pointers to them.
void tQFVars::ZeroVars() {
  FreeOwnedStrings();
  const int32_t Words = GetSpaceRequired();
  if (!m_pValues || Words <= 0) return;
  std::memset(m_pValues, 0, static_cast<size_t>(Words) * 4);
  for (int32_t i = 0; i < Words; ++i) tVar::Slot(m_pValues, i) = nullptr;
}

// ===========================================================================
// Lookup and access by id
// ===========================================================================

tQFVars::tVar* tQFVars::FindVar(int32_t ID) {
  // Inherited sets are searched first, so an ancestor's variable hides a local one with the same
  // ID. The record found may belong to an ancestor, but its data index holds for this block too,
  // because inherited words come first in both.
  if (tQFVars* pParent = GetInheritedVars())
    if (tVar* pVar = pParent->FindVar(ID)) return pVar;
  if (m_pVars)
    for (int32_t i = 0; i < m_NumLocalVars; ++i)
      if (m_pVars[i].m_ID == ID) return &m_pVars[i];
  return nullptr;
}

// Searches in the same order as the look-up by ID, ignoring ASCII case and passing over records
// without a name.
tQFVars::tVar* tQFVars::FindVar(const char* pVarName) {
  if (!pVarName) return nullptr;
  if (tQFVars* pParent = GetInheritedVars())
    if (tVar* pVar = pParent->FindVar(pVarName)) return pVar;
  if (m_pVars)
    for (int32_t i = 0; i < m_NumLocalVars; ++i)
      if (m_pVars[i].m_pName && EqualNoCase(m_pVars[i].m_pName, pVarName)) return &m_pVars[i];
  return nullptr;
}

// Index counts the local variables only; inherited ones are not reached this way.
tQFVars::tVar* tQFVars::GetVar(int32_t Index) {
  if (!m_pVars || Index < 0 || Index >= m_NumLocalVars) return nullptr;
  return &m_pVars[Index];
}

namespace {

// A missing variable (or a set without values) reports and leaves.
#define QFVARS_FIND_FOR_SET(pVar, ID)                        \
  tVar* pVar = m_pValues ? FindVar(ID) : nullptr;            \
  if (!pVar) {                                               \
    QFFAILL(ASSERT_FATAL, "Variable does not exist");        \
    return;                                                  \
  }

// Expands to a declaration and a return, so it must stand directly in a function body, and Result
// must suit that function's return type.
#define QFVARS_FIND_FOR_GET(pVar, ID, Result)                \
  tVar* pVar = m_pValues ? FindVar(ID) : nullptr;            \
  if (!pVar) {                                               \
    QFFAILF("9;Variable %08x does not exist", static_cast<uint32_t>(ID)); \
    return Result;                                           \
  }

// A text pointer that cannot be one of the program's is replaced.
const char* CheckedText(const char* pValue) {
  // Null passes unchanged, as it is a valid value for a string. The replacement is a literal, so a
  // variable that keeps only the pointer can hold it for good.
  if (pValue && !tXQMem::CheckAddress(pValue)) {
    QFFAILF("tQFVars::SetString-> Caught invalid address %08" PRIXPTR, reinterpret_cast<uintptr_t>(pValue));
    return "ADDRESS_ERROR";
  }
  return pValue;
}

}  // namespace

// The record may come from an ancestor, but the value goes into this set's own block, so setting
// an inherited variable leaves the ancestor's value alone. The other setters by ID work the same
// way.
void tQFVars::SetInteger(int32_t ID, int32_t Value) {
  QFVARS_FIND_FOR_SET(pVar, ID);
  pVar->SetInteger(m_pValues, Value);
}

void tQFVars::SetFloat(int32_t ID, float Value) {
  QFVARS_FIND_FOR_SET(pVar, ID);
  pVar->SetFloat(m_pValues, Value);
}

void tQFVars::SetQF2DBox(int32_t ID, const tQF2DBox* pValue) {
  QFVARS_FIND_FOR_SET(pVar, ID);
  pVar->SetQF2DBox(m_pValues, pValue);
}

void tQFVars::SetMSMatrix(int32_t ID, const msmatrix* pValue) {
  QFVARS_FIND_FOR_SET(pVar, ID);
  pVar->SetMSMatrix(m_pValues, pValue);
}

void tQFVars::SetString(int32_t ID, const char* pValue) {
  // Checked before the variable is written, because tVar::SetString may read the text to copy it.
  pValue = CheckedText(pValue);
  QFVARS_FIND_FOR_SET(pVar, ID);
  pVar->SetString(m_pValues, pValue);
}

void tQFVars::SetInteger(int32_t ID, int32_t Value, int32_t Index) {
  QFVARS_FIND_FOR_SET(pVar, ID);
  pVar->SetInteger(m_pValues, Value, Index);
}

void tQFVars::SetString(int32_t ID, const char* pValue, int32_t Index) {
  pValue = CheckedText(pValue);
  QFVARS_FIND_FOR_SET(pVar, ID);
  pVar->SetString(m_pValues, pValue, Index);
}

int32_t tQFVars::GetInteger(int32_t ID) {
  QFVARS_FIND_FOR_GET(pVar, ID, 0);
  return pVar->GetInteger(m_pValues);
}

int32_t tQFVars::GetInteger(int32_t ID, int32_t Index) {
  QFVARS_FIND_FOR_GET(pVar, ID, 0);
  return pVar->GetInteger(m_pValues, Index);
}

const char* tQFVars::GetString(int32_t ID) {
  QFVARS_FIND_FOR_GET(pVar, ID, nullptr);
  return pVar->GetString(m_pValues);
}

float tQFVars::GetFloat(int32_t ID) {
  QFVARS_FIND_FOR_GET(pVar, ID, 0.0f);
  return pVar->GetFloat(m_pValues);
}

// False means that the variable is missing or of another type, and pmMatrix is then left
// untouched.
bool tQFVars::GetMSMatrix(int32_t ID, msmatrix* pmMatrix) {
  QFVARS_FIND_FOR_GET(pVar, ID, false);
  if (pVar->GetVarType() != tVar::TYPE_MATRIX44) {
    pVar->GetMSMatrix(pmMatrix, m_pValues);  // reports the type
    return false;
  }
  pVar->GetMSMatrix(pmMatrix, m_pValues);
  return true;
}

// Does its own look-up because the macro's report prints the ID as a number, whereas this one
// names the variable.
int32_t tQFVars::GetInteger(const char* pVarName) {
  tVar* pVar = m_pValues ? FindVar(pVarName) : nullptr;
  if (!pVar) {
    QFFAILF("9;Variable \"%s\" does not exist", TextOf(pVarName));
    return 0;
  }
  return pVar->GetInteger(m_pValues);
}

// ===========================================================================
// Preview
// ===========================================================================

void tQFVars::PreviewLines(tPreviewLineFn pFn, void* pUser) {
  if (!pFn) return;
  int32_t Count = 0;
  // A separate pass does the counting, because the total is shown in the first line, before any
  // variable.
  ForEachVar(GetInheritedVars(), [&Count](tVar&) { ++Count; });
  char Line[320];
  std::snprintf(Line, sizeof(Line), "Num variables:\t%d", Count);
  pFn(Line, 0.0f, pUser);
  float Gap = 4.0f;  // after the first line
  tValue* pValues = m_pValues;
  ForEachVar(GetInheritedVars(), [&](tVar& rVar) {
    if (!pValues) return;
    char Label[64];
    char Id[5];
    for (int32_t i = 0; i < 4; ++i) {
      // Takes the ID's bytes from the highest down, with shifts of 24, 16, 8 and 0, and shows a
      // dash for any that is not a visible ASCII character: 0x41424300 gives "ABC-".
      const uint8_t c = static_cast<uint8_t>(static_cast<uint32_t>(rVar.GetID()) >> (24 - 8 * i));
      Id[i] = (c <= 0x20 || c >= 0x7F) ? '-' : static_cast<char>(c);
    }
    Id[4] = 0;
    // The name is cut at 40 characters, so the label needs at most 45 and fits its buffer; with a
    // text cut at 200, a string line stays within Line as well.
    std::snprintf(Label, sizeof(Label), "%c%c%c%c\t%.40s", Id[0], Id[1], Id[2], Id[3], NameOf(rVar));
    const tValue* v = pValues + rVar.GetDataIndex();
    auto Emit = [&](const char* pText) {
      // The gap is passed with the first line after the heading only; each later line gets 0.
      pFn(pText, Gap, pUser);
      Gap = 0.0f;
    };
    switch (rVar.GetVarType()) {
      case tVar::TYPE_CONSTPSTRING:
      case tVar::TYPE_STRING:
        std::snprintf(Line, sizeof(Line), "%s\tString:\t%.200s", Label,
                      TextOf(tVar::Slot(pValues, rVar.GetDataIndex())));
        Emit(Line);
        break;
      case tVar::TYPE_INTEGER:
        std::snprintf(Line, sizeof(Line), "%s\tInteger:\t%d", Label, v[0].i);
        Emit(Line);
        break;
      case tVar::TYPE_FLOAT:
        std::snprintf(Line, sizeof(Line), "%s\tqffrac:\t\t%.3f", Label, static_cast<double>(v[0].f));
        Emit(Line);
        break;
      case tVar::TYPE_VECTOR2:
        Emit(Label);
        std::snprintf(Line, sizeof(Line), "\tVector2:\t(%.2f, %.2f)", double(v[0].f), double(v[1].f));
        Emit(Line);
        break;
      case tVar::TYPE_VECTOR3:
        Emit(Label);
        std::snprintf(Line, sizeof(Line), "\tVector3:\t(%.2f, %.2f, %.2f)", double(v[0].f), double(v[1].f),
                      double(v[2].f));
        Emit(Line);
        break;
      case tVar::TYPE_VECTOR4:
        Emit(Label);
        std::snprintf(Line, sizeof(Line), "\tVector4:\t(%.2f, %.2f, %.2f, %.2f)", double(v[0].f), double(v[1].f),
                      double(v[2].f), double(v[3].f));
        Emit(Line);
        break;
      case tVar::TYPE_MATRIX22:
        std::snprintf(Line, sizeof(Line), "%s\tMatrix22:", Label);
        Emit(Line);
        break;
      case tVar::TYPE_MATRIX33:
        std::snprintf(Line, sizeof(Line), "%s\tMatrix33:", Label);
        Emit(Line);
        break;
      case tVar::TYPE_MATRIX43:
        std::snprintf(Line, sizeof(Line), "%s\tMatrix43:", Label);
        Emit(Line);
        break;
      case tVar::TYPE_MATRIX44:
        Emit(Label);
        Emit("\tMatrix44:\t[  ");
        break;
      case tVar::TYPE_DATA:
        std::snprintf(Line, sizeof(Line), "%s\tData:", Label);
        Emit(Line);
        break;
      // Types without a case of their own, such as the integer and string arrays and the box, show
      // just their label.
      default:
        Emit(Label);
        break;
    }
  });
}
