// Typed, named variables in one block of 32-bit value words.
//
//   static const tQFVars::tVarCreationItem s_Items[] = {
//       {tQFVars::tVar::TYPE_INTEGER, "Hi", QFAsset_FourCC("HI__"), 0},
//       {tQFVars::tVar::TYPE_VECTOR3, "Pos", QFAsset_FourCC("POS3"), 0},
//       {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
//   tQFVars Vars;
//   Vars.CreateVarsFromList(s_Items);
//   Vars.SetInteger(QFAsset_FourCC("HI__"), 5);
//   int32_t Hi = Vars.GetInteger(QFAsset_FourCC("HI__"));
//
// Variables are found by a 32-bit id (usually four characters) or by name
// (without regard to case).  A set may inherit the variables of a parent set
// (GetInheritedVars): the parent's value words come first in the block, and
// the parent's records index into this set's block as well.
//
// String values.  A value word is 32 bits wide, which holds no host pointer,
// so every value word i has a pointer-wide slot as well: the slots lie
// directly before the value words, slot i at ((const char**)pValues)[-1 - i].
// String-valued words (both string types, each string-array element) keep
// their text pointers there; the accessors below find them from the value
// block and the word index alone.
#pragma once

#include <cstdint>

#include "QFAsset/QFFourCC.h"
#include "QFMaths/QFMatrix.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFPreview.h"

class tQFAssetFile;

class tQFVars {
 public:
  class tVar {
   public:
    enum tType : int32_t {
      TYPE_INVALID = 0,
      TYPE_CONSTPSTRING = 1,
      TYPE_INTEGER = 2,
      TYPE_FLOAT = 3,
      TYPE_VECTOR2 = 4,
      TYPE_VECTOR3 = 5,
      TYPE_VECTOR4 = 6,
      TYPE_MATRIX22 = 7,
      TYPE_MATRIX33 = 8,
      TYPE_MATRIX43 = 9,
      TYPE_MATRIX44 = 10,
      TYPE_DATA = 11,
      TYPE_INTEGERARRAY = 12,
      TYPE_CONSTPSTRINGARRAY = 13,
      TYPE_QF2DBOX = 14,
      TYPE_STRING = 15,
      TYPE_NUMOF = 16,
    };
    // Bits of m_Flags.  The other bits belong to the users of the set.
    enum : uint16_t {
      FLAG_READONLY = 0x0004,
      FLAG_BREAKPOINT = 0x0100,
      TYPE_SHIFT = 12,
      TYPE_MASK = 0xF000,
    };

    // One value word.
    union tValue {
      float f;
      int32_t i;
      uint32_t u;
    };
    static_assert(sizeof(tValue) == 4, "value words are 32 bits");

    // The text slot of value word Index of the block pValues.
    static const char*& Slot(tValue* pValues, int32_t Index) {
      return reinterpret_cast<const char**>(pValues)[-1 - Index];
    }
    static const char* Slot(const tValue* pValues, int32_t Index) {
      return reinterpret_cast<const char* const*>(pValues)[-1 - Index];
    }

    // Setters: a read-only variable asserts and is still written; a write
    // breakpoint asserts with the value; a variable of another type asserts
    // and is not written.
    void SetInteger(tValue* pValues, int32_t Value);
    void SetFloat(tValue* pValues, float Value);
    void SetQF2DBox(tValue* pValues, const tQF2DBox* pValue);
    void SetMSMatrix(tValue* pValues, const msmatrix* pValue);
    // TYPE_CONSTPSTRING keeps the pointer; TYPE_STRING keeps its own copy
    // (the old copy is freed; null stores null).
    void SetString(tValue* pValues, const char* pValue);
    // Array elements: an index outside 0 .. count - 1 asserts and writes
    // nothing.
    void SetInteger(tValue* pValues, int32_t Value, int32_t Index);
    void SetString(tValue* pValues, const char* pValue, int32_t Index);

    // Getters: a variable of another type (or an index outside the array)
    // asserts and reads 0 or null.
    int32_t GetInteger(const tValue* pValues) const;
    float GetFloat(const tValue* pValues) const;
    // The box inside the block.
    tQF2DBox* GetQF2DBox(tValue* pValues) const;
    // Copies the matrix into *pmMatrix.
    void GetMSMatrix(msmatrix* pmMatrix, const tValue* pValues) const;
    const char* GetString(const tValue* pValues) const;
    int32_t GetInteger(const tValue* pValues, int32_t Index) const;
    const char* GetString(const tValue* pValues, int32_t Index) const;

    tType GetVarType() const { return static_cast<tType>(m_Flags >> TYPE_SHIFT); }
    tType GetType() const { return GetVarType(); }
    const char* GetName() const { return m_pName; }
    int32_t GetID() const { return m_ID; }
    uint16_t GetFlags() const { return m_Flags; }
    void SetFlags(uint16_t Flags) { m_Flags = Flags; }
    int32_t GetDataIndex() const { return m_DataIndex; }
    // Value words the variable takes (a variable-size value: its count word
    // and its elements).
    int32_t GetNumWords(const tValue* pValues) const;

    // Reads the value of a variable of this record's type from a package's
    // variable block into pValues at the record's data index, in the file's
    // byte order.  The value must end at or before word EndWord.  A
    // variable-size value's count word is read first; with MaxCount zero or
    // above, a count above it fails.  String-valued words hold offsets into
    // the block's string data.  Answers the words read, 0 on failure.
    int32_t LoadValue(tQFAssetFile& File, tValue* pValues, int32_t EndWord, int32_t MaxCount = -1) const;

   private:
    friend class tQFVars;
    // The breakpoint and read-only checks of a write, then the type check.
    bool CheckWrite(tType Expected, tType Expected2, const char* pExpected) const;

    const char* m_pName;
    int32_t m_ID;
    int16_t m_DataIndex;
    uint16_t m_Flags;
  };
  using tValue = tVar::tValue;

  // A creation list ends with an item whose pName is null.
  struct tVarCreationItem {
    int32_t Type;
    const char* pName;
    uint32_t ID;
    uint16_t Flags;
  };
  struct tVarCreationItemVariableSize {
    int32_t Type;
    const char* pName;
    uint32_t ID;
    uint16_t Flags;
    uint16_t Size;  // elements of a variable-size type
  };

  // Words and alignment (in words) of every type; a variable-size type has 0
  // words here and takes a count word and its elements.
  struct tTypeSize {
    int32_t m_Words;
    int32_t m_Alignment;
  };
  static const tTypeSize TypeSizes[tVar::TYPE_NUMOF];
  static bool IsVariableSize(int32_t Type) {
    return Type == tVar::TYPE_DATA || Type == tVar::TYPE_INTEGERARRAY || Type == tVar::TYPE_CONSTPSTRINGARRAY;
  }

  tQFVars();
  tQFVars(const tQFVars&) = delete;
  tQFVars& operator=(const tQFVars&) = delete;

  // Takes the value of an inherited variable that the parent no longer
  // defines from the file; the base asks the parent set (false without one).
  virtual bool BackwardsCompatibility(tQFAssetFile& File, int32_t Id);
  // The parent set (null: none).
  virtual tQFVars* GetInheritedVars();
  // Frees the owned string copies, then the block.
  virtual ~tQFVars();

  // --- Set-up ---
  // NumVars records and (Bytes + 3) / 4 value words of this set's own;
  // every record starts empty with its value just after the parent's words.
  bool CreateVars(int32_t NumVars, int32_t Bytes);
  // Claims the block for the current space plus ExtraSpace bytes after the
  // value words and copies the parent's values to its front.
  bool InitVars(int32_t ExtraSpace);
  bool CreateVarsFromList(const tVarCreationItem* pItems);
  bool CreateVarsFromList(const tVarCreationItemVariableSize* pItems);
  // Defines record Index.  pValue, when given, is the initial value: the
  // type's words (for a variable-size type NewSize elements), or for the
  // string types the text pointers.  Null when the index is out of range or
  // the value would not fit the value space (nothing is changed then).
  tVar* CreateVar(int32_t Index, int32_t Type, const char* pName, int32_t ID, uint16_t Flags,
                  const void* pValue = nullptr, int32_t NewSize = 0);
  // Every value zero (owned string copies are freed).
  void ZeroVars();

  // --- Lookup ---
  // The parent's variables first, then this set's in index order.
  tVar* FindVar(int32_t ID);
  tVar* FindVar(const char* pVarName);
  int32_t GetNumVars() const { return m_NumLocalVars; }
  tVar* GetVar(int32_t Index);
  tValue* GetValues() const { return m_pValues; }
  int32_t GetLocalVarSpace() const { return m_LocalVarSpace; }
  // Value words of this set and all its parents.
  int32_t GetSpaceRequired();
  // Copies the parent's words (recursively), then this set's, with their
  // text slots, into pValues; answers the word after them.
  tValue* CopyVars(tValue* pValues);
  // Bytes of the block's claim (0 without one).
  int32_t GetBlockSize() const;

  // --- Access by id (missing ids assert; setters then do nothing, getters
  // answer 0 or null) ---
  void SetInteger(int32_t ID, int32_t Value);
  void SetFloat(int32_t ID, float Value);
  void SetQF2DBox(int32_t ID, const tQF2DBox* pValue);
  void SetMSMatrix(int32_t ID, const msmatrix* pValue);
  void SetString(int32_t ID, const char* pValue);
  void SetInteger(int32_t ID, int32_t Value, int32_t Index);
  void SetString(int32_t ID, const char* pValue, int32_t Index);
  int32_t GetInteger(int32_t ID);
  int32_t GetInteger(int32_t ID, int32_t Index);
  const char* GetString(int32_t ID);
  float GetFloat(int32_t ID);
  bool GetMSMatrix(int32_t ID, msmatrix* pmMatrix);
  int32_t GetInteger(const char* pVarName);

  // --- Loading ---
  // Reads a variable block (version 2) from a package record whose asset
  // data the file's read window holds; false on any other version or on
  // malformed data.
  bool LoadVars(tQFAssetFile& File, int32_t DataSize, int32_t Version);

  // Lines of a preview of the variables: the count, then each variable's
  // label and value.  Gap is the space before the line (4 after the first).
  void PreviewLines(tPreviewLineFn pFn, void* pUser);

 protected:
  // Frees owned strings and the block and forgets the records.
  void Clear();

 private:
  int32_t ParentSpace();
  // Calls Fn on every record of the parents (outermost first), then on this
  // set's own.
  template <class F>
  void ForEachVar(tQFVars* pParent, F Fn) {
    if (pParent) pParent->ForEachVar(pParent->GetInheritedVars(), Fn);
    if (m_pVars)
      for (int32_t i = 0; i < m_NumLocalVars; ++i) Fn(m_pVars[i]);
  }
  void FreeOwnedStrings();
  // Fixes the string-valued words of a loaded record: offsets into the
  // string data become text pointers.  False for an offset outside it.
  bool ResolveStrings(tVar& rVar, const char* pStrings, uint32_t StringSize);

  int16_t m_NumLocalVars;
  int16_t m_LocalVarSpace;
  tVar* m_pVars;
  tValue* m_pValues;
  void* m_pBlock;  // the claim; the text slots come first
  // The parent whose values the block was built with (its records index
  // into the front of the block); kept so that the destructor, which cannot
  // ask GetInheritedVars, finds the inherited strings the block owns.
  tQFVars* m_pBlockParent;
};
