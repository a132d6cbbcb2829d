// The sound definition file: types, their variables and the look-ups.
#include <cctype>
#include <cstring>
#include <new>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSndParse.h"
#include "XQMem/XQMem.h"

namespace {
// Reads the sound definition file into native types with their variables, and answers look-ups by
// type and by variable name. LoadQFF reads the image and passes it to Parse, which checks it in
// full with QFSnd_CheckVars before filling the records with QFSnd_ReadVars; sound blocks go
// through the same pair. Names and strings stay in the image, which must outlive the records. The
// variable look-ups also define the slot numbers by which handles store their values.
constexpr const char* FILE_NAME = "QFSndDefinition.cpp";

// Gives zero for equal strings, otherwise the difference at the first place they part. The casts
// are needed because toupper is undefined for negative char values.
int CompareNoCase(const char* pA, const char* pB) {
  for (;; ++pA, ++pB) {
    const int a = std::toupper(static_cast<unsigned char>(*pA));
    const int b = std::toupper(static_cast<unsigned char>(*pB));
    if (a != b || a == 0) return a - b;
  }
}
}  // namespace

// Checks a variable block before anything points into it. The count is written only on success and
// the reason only on failure, so callers can add the count or test the reason directly.
bool QFSnd_CheckVars(const tQFSndReader& r, uint32_t Offset, int32_t MaxVars, int32_t& rCount, const char*& pWhy) {
  using namespace QFSndFile;
  uint32_t Tag = 0, Count = 0;
  if (!r.Word(int64_t(Offset) + VARS_TAG, Tag) || !r.Word(int64_t(Offset) + VARS_COUNT, Count) ||
      !r.Fits(Offset, 1, VARS_HEADER)) {
    pWhy = "a variable block lies outside the file";
    return false;
  }
  if (Tag != QFSND_TAG_VARS) {
    pWhy = "a variable block does not say \"VARS\"";
    return false;
  }
  const int32_t Vars = static_cast<int32_t>(Count);
  // The upper limit differs by caller: types may not exceed a handle's slots, while effects pass
  // INT32_MAX and are bounded by the file size here.
  if (Vars < 0 || Vars > MaxVars || !r.Fits(int64_t(Offset) + VARS_HEADER, Vars, VAR_RECORD)) {
    pWhy = "a variable block's count is negative, too large or its records leave the file";
    return false;
  }
  for (int32_t i = 0; i < Vars; ++i) {
    // Offsets are widened to 64 bits so that a large one from the file cannot wrap round.
    const int64_t At = int64_t(Offset) + VARS_HEADER + int64_t(i) * VAR_RECORD;
    uint32_t Name = 0, Flags = 0, Value = 0;
    r.Word(At + VAR_NAME, Name);
    r.Word(At + VAR_FLAGS, Flags);
    r.Word(At + VAR_VALUE, Value);
    if (!r.Text(Name)) {
      pWhy = "a variable's name lies outside the file or does not end there";
      return false;
    }
    // A string value of 0 is allowed and stands for no string; QFSnd_ReadVars turns it into null.
    if ((Flags & QFSND_VAR_STRING) && Value != 0 && !r.Text(Value)) {
      pWhy = "a variable's string lies outside the file or does not end there";
      return false;
    }
  }
  rCount = Vars;
  return true;
}

// Fills one block and its part of the variable array. QFSnd_CheckVars must have accepted the same
// offset, since no bounds are tested here, and pArray needs room for the whole count.
void QFSnd_ReadVars(const tQFSndReader& r, unsigned char* pImage, uint32_t Offset, tQFSnd_Variables& rVars,
                    tQFSnd_Variable* pArray) {
  using namespace QFSndFile;
  uint32_t Tag = 0, Count = 0;
  r.Word(int64_t(Offset) + VARS_TAG, Tag);
  r.Word(int64_t(Offset) + VARS_COUNT, Count);
  rVars.m_StrVARS = Tag;
  rVars.m_NumVars = static_cast<int32_t>(Count);
  rVars.m_Vars = pArray;
  for (int32_t i = 0; i < rVars.m_NumVars; ++i) {
    const int64_t At = int64_t(Offset) + VARS_HEADER + int64_t(i) * VAR_RECORD;
    uint32_t Name = 0, Flags = 0, ID = 0, Value = 0;
    r.Word(At + VAR_NAME, Name);
    r.Word(At + VAR_FLAGS, Flags);
    r.Word(At + VAR_ID, ID);
    r.Word(At + VAR_VALUE, Value);
    tQFSnd_Variable& v = pArray[i];
    v.m_pName = reinterpret_cast<char*>(pImage + Name);
    // The override bit and slot are the loader's own.
    v.m_Flags = Flags & QFSND_VAR_FILE_MASK;
    v.m_ID = static_cast<int32_t>(ID);
    // A string value is an offset into the image and becomes a pointer; any other value is the bit
    // pattern of a float and is copied unchanged.
    if (v.m_Flags & QFSND_VAR_STRING)
      v.m_Value.m_pString = Value ? reinterpret_cast<char*>(pImage + Value) : nullptr;
    else
      std::memcpy(&v.m_Value.m_Frac, &Value, 4);
  }
}

// Returns the number of variables before the match that are not overrides, or -1. For a plain
// variable this is its place among the slots the block adds: after one override, the next variable
// gets 0. For an override the number is not its slot, so callers must use GetOverrideSlot.
int32_t tQFSnd_Variables::FindVar(const char* pVarName, tQFSnd_Variable*& rpVar) {
  if (!pVarName) return -1;
  char Upper[128];
  int32_t n = 0;
  for (; n < 127 && pVarName[n]; ++n) {
    const char c = pVarName[n];
    Upper[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  Upper[n] = 0;
  int32_t Slot = 0;
  for (int32_t i = 0; i < m_NumVars; ++i) {
    tQFSnd_Variable& v = m_Vars[i];
    if (v.m_pName && CompareNoCase(v.m_pName, Upper) == 0) {
      rpVar = &v;
      return Slot;
    }
    // Overrides live in a slot of the type and take none here. Initialise and PassVarsToModule in
    // the handle count the same way, and the three must agree.
    if (!v.IsOverride()) ++Slot;
  }
  return -1;
}

// Treats a type without a module as not found, and does not look further for the same ID.
tQFSnd_Type* tQFSnd_QFFHeader::FindType(int32_t ID) {
  for (int32_t i = 0; i < m_NumTypes; ++i)
    if (m_Types[i].m_ID == ID) return m_Types[i].m_pModule ? &m_Types[i] : nullptr;
  return nullptr;
}

// Owns the image from the start: a refusal releases it, and success stores it in the header for
// Release to free. Checking first also yields the number of variables that the single claim must
// hold.
tQFSnd_QFFHeader* tQFSnd_QFFHeader::Parse(unsigned char* pImage, int32_t Size, tQFSndI* pSnd) {
  using namespace QFSndFile;
  const char* pWhy = nullptr;
  const int32_t Order = pImage ? QFSnd_MagicOrder(pImage, Size, QFSND_MAGIC_QFF) : -1;
  tQFSndReader r{pImage, Size, Order == 1};
  uint32_t Version = 0, Padding = 0, NumTypes = 0;
  int32_t TotalVars = 0;
  if (!pImage || Size < QFF_HEADER) {
    pWhy = "it is shorter than its 16-byte header";
  } else if (Order < 0) {
    pWhy = "its magic is not \"QFF\" in either byte order";
  } else {
    r.Word(QFF_VERSION, Version);
    r.Word(QFF_PADDING, Padding);
    r.Word(QFF_NUMTYPES, NumTypes);
    // The loop below reads each type record without another bounds check, so this test has to come
    // first.
    if (!r.Fits(QFF_HEADER, static_cast<int32_t>(NumTypes), TYPE_RECORD)) pWhy = "its type count is negative or its type records leave the file";
    for (int32_t t = 0; !pWhy && t < static_cast<int32_t>(NumTypes); ++t) {
      uint32_t Tag = 0, Vars = 0;
      r.Word(QFF_HEADER + int64_t(t) * TYPE_RECORD + TYPE_TAG, Tag);
      r.Word(QFF_HEADER + int64_t(t) * TYPE_RECORD + TYPE_VARS, Vars);
      int32_t Count = 0;
      if (Tag != QFSND_TAG_TYPE)
        pWhy = "a type record does not say \"TYPE\"";
      else if (QFSnd_CheckVars(r, Vars, QFSND_MAX_SLOTS, Count, pWhy))
        TotalVars += Count;
    }
  }
  if (pWhy) {
    QFFAILF("Sound definition file refused: %s", pWhy);
    if (pImage) tXQMem::Release(pImage);
    return nullptr;
  }
  // Another version only raises the assertion; parsing goes on.
  QFASSERTF(static_cast<int32_t>(Version) == QFSND_VERSION, "Invalid QFF version (%d)", static_cast<int32_t>(Version));

  // One claim holds the header, the types, their blocks and their variables.
  const int32_t Types = static_cast<int32_t>(NumTypes);
  const size_t Bytes = sizeof(tQFSnd_QFFHeader) + size_t(Types) * (sizeof(tQFSnd_Type) + sizeof(tQFSnd_Variables)) +
                       size_t(TotalVars) * sizeof(tQFSnd_Variable);
  unsigned char* pClaim = static_cast<unsigned char*>(
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16), __LINE__, FILE_NAME));
  if (!pClaim) {
    QFFAIL("Sound definition file refused: no memory for its records");
    tXQMem::Release(pImage);
    return nullptr;
  }
  tQFSnd_QFFHeader* pQFF = new (pClaim) tQFSnd_QFFHeader();
  tQFSnd_Type* pTypes = reinterpret_cast<tQFSnd_Type*>(pClaim + sizeof(tQFSnd_QFFHeader));
  tQFSnd_Variables* pBlocks = reinterpret_cast<tQFSnd_Variables*>(pTypes + Types);
  tQFSnd_Variable* pVars = reinterpret_cast<tQFSnd_Variable*>(pBlocks + Types);
  pQFF->m_StrQFF0 = QFSND_MAGIC_QFF;
  pQFF->m_Version = static_cast<int32_t>(Version);
  pQFF->m_Padding = static_cast<int32_t>(Padding);
  pQFF->m_NumTypes = Types;
  pQFF->m_Types = pTypes;
  pQFF->m_pImage = pImage;
  pQFF->m_ImageSize = Size;
  pQFF->m_bByteReversed = r.m_bLittle;
  static const char* const s_FirstVars[5] = {"VOL", "VOLCHAN", "VOLSCALE", "MINDIST", "MAXDIST"};
  for (int32_t t = 0; t < Types; ++t) {
    tQFSnd_Type& Type = pTypes[t];
    uint32_t Tag = 0, ID = 0, Vars = 0;
    const int64_t At = QFF_HEADER + int64_t(t) * TYPE_RECORD;
    r.Word(At + TYPE_TAG, Tag);
    r.Word(At + TYPE_ID, ID);
    r.Word(At + TYPE_VARS, Vars);
    Type.m_StrTYPE = Tag;
    Type.m_ID = static_cast<int32_t>(ID);
    // The module is looked up now, so it has to be known to pSnd before the definition file is
    // read; otherwise the type keeps a null module and FindType hides it.
    Type.m_pModule = pSnd ? pSnd->FindModule(Type.m_ID) : nullptr;
    Type.m_pVars = &pBlocks[t];
    QFSnd_ReadVars(r, pImage, Vars, pBlocks[t], pVars);
    // The next type's variables start right after this one's, which works because TotalVars was
    // summed over the same counts.
    pVars += pBlocks[t].m_NumVars;
    // Handles reach these five by fixed slot, not by name, so their order in the file matters.
    // Checking the count first keeps the loop from reading variables that do not exist. A mismatch
    // is asserted but the type is kept.
    bool bFirstFive = pBlocks[t].m_NumVars >= 5;
    for (int32_t i = 0; bFirstFive && i < 5; ++i)
      bFirstFive = std::strcmp(pBlocks[t].m_Vars[i].m_pName, s_FirstVars[i]) == 0;
    QFASSERTF(bFirstFive, "Sound type 0x%08X does not begin with VOL, VOLCHAN, VOLSCALE, MINDIST and MAXDIST",
              static_cast<uint32_t>(Type.m_ID));
  }
  return pQFF;
}

// Two pieces of memory go back: the image, and the claim that holds the header, types and
// variables together.
void tQFSnd_QFFHeader::Release(tQFSnd_QFFHeader* pQFF) {
  if (!pQFF) return;
  if (pQFF->m_pImage) tXQMem::Release(pQFF->m_pImage);
  tXQMem::Release(pQFF);
}

tQFSnd_QFFHeader* tQFSndI::LoadQFF(const char* pFile) {
  void* pImage = nullptr;
  // A null name is given size 0 and so takes the same failure path as a file that cannot be read.
  const int32_t Size = pFile ? QFFile_ReadAll(pFile, XQMEM_NORMAL | XQMEM_ZERO_FILL, &pImage, 0) : 0;
  if (Size <= 0 || !pImage) {
    QFASSERTF(false, "Failed to load the sound definition file %s", pFile ? pFile : "(null)");
    if (pImage) tXQMem::Release(pImage);
    return nullptr;
  }
  return tQFSnd_QFFHeader::Parse(static_cast<unsigned char*>(pImage), Size, this);
}

// Gives 0 for an effect without a resolved type, which then numbers its own variables from 0.
int32_t tQFSnd_Effect::GetTypeVarCount() const { return m_pType && m_pType->m_pVars ? m_pType->m_pVars->m_NumVars : 0; }

// Looks at the effect's own variables first, so an override hides the type variable of the same
// name. Own results are shifted past the type's slots: with 8 type variables, the first variable
// of the effect's own is 8. When the result is an override, the index must not be used as a slot.
int32_t tQFSnd_Effect::FindVar(const char* pName, tQFSnd_Variable*& rpVar) {
  if (m_pVars) {
    const int32_t Own = m_pVars->FindVar(pName, rpVar);
    if (Own >= 0) return GetTypeVarCount() + Own;
  }
  if (m_pType && m_pType->m_pVars) return m_pType->m_pVars->FindVar(pName, rpVar);
  return -1;
}
