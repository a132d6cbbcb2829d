// The records of the sound definition file and of sound blocks.
//
//   tQFSnd_Type* pType = pQFF->FindType(QFSND_ID_MCS);     // null when its module is missing
//   tQFSnd_Variable* pVar = nullptr;
//   int32_t Slot = pType->m_pVars->FindVar("volscale", pVar);   // 2
//   tQFSnd_Effect* pEffect = pBlock->FindEffect("UI_CLICK");
//
// Both files are read whole and parsed into native records (the file layouts
// are in "QFSnd/QFSndFormat.h"): names and string values point into the kept
// image, every other field is read in the file's byte order.  A file that
// fails any check of its counts, offsets, tags or texts is refused whole.
#pragma once

#include <cstdint>

#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndFormat.h"

class tQFSnd_ModEffect;

// A variable's value: a float, or for a string variable (QFSND_VAR_STRING) a
// string (null for none).
struct tQFSnd_VarValue {
  union {
    float m_Frac;
    char* m_pString;
  };
  float GetFraction() const { return m_Frac; }
  void SetFraction(float Value) { m_Frac = Value; }
  char* GetString() const { return m_pString; }
  void SetString(char* pString) { m_pString = pString; }
};

struct tQFSnd_Variable {
  char* m_pName;
  uint32_t m_Flags;
  int32_t m_ID;
  tQFSnd_VarValue m_Value;

  bool IsOverride() const { return (m_Flags & QFSND_VAR_OVERRIDE) != 0; }
  int32_t GetOverrideSlot() const { return static_cast<int32_t>(m_Flags >> QFSND_VAR_SLOT_SHIFT); }
};

struct tQFSnd_Variables {
  uint32_t m_StrVARS;
  int32_t m_NumVars;
  tQFSnd_Variable* m_Vars;

  // The slot of the variable named pVarName (without regard to case; at most
  // 127 characters are compared): the count of earlier variables that are
  // not overrides.  −1 when there is none.
  int32_t FindVar(const char* pVarName, tQFSnd_Variable*& rpVar);
};

struct tQFSnd_Type {
  uint32_t m_StrTYPE;
  int32_t m_ID;
  tQFSnd_Module* m_pModule;  // the module registered under m_ID, or null
  tQFSnd_Variables* m_pVars;
};

struct tQFSnd_QFFHeader {
  uint32_t m_StrQFF0;
  int32_t m_Version;
  int32_t m_Padding;
  int32_t m_NumTypes;
  tQFSnd_Type* m_Types;
  unsigned char* m_pImage;  // the file as read: names and strings
  int32_t m_ImageSize;
  bool m_bByteReversed;  // the file was little-endian

  // The first type with that id, or null when that type has no module.
  tQFSnd_Type* FindType(int32_t ID);

  // Parses a file image (a claim, which the result keeps); binds each type to
  // pSnd's module of its id (none when pSnd is null).  Null, with the image
  // released and the reason reported, when the file fails a check.
  static tQFSnd_QFFHeader* Parse(unsigned char* pImage, int32_t Size, tQFSndI* pSnd);
  // Releases the records and the image (tools and tests: the manager keeps
  // its definition file for the whole run).
  static void Release(tQFSnd_QFFHeader* pQFF);
};

struct tQFSnd_Effect {
  tQFSnd_ModEffect* m_pModEffect;  // the module's loaded effect, null when not loaded
  char* m_pName;                   // null for an effect no look-up may find
  tQFSnd_Type* m_pType;
  tQFSnd_Variables* m_pVars;       // its own variables
  tQFSnd_IHandle* m_pCurHandle;    // the handle of its last Play
  int32_t m_TypeID;                // the type id the file names

  // Own variables first (slot = the type's count + own slot), then the type's.
  int32_t FindVar(const char* pName, tQFSnd_Variable*& rpVar);
  const char* GetName() const { return m_pName; }
  // The type's variable count (0 without a type).
  int32_t GetTypeVarCount() const;
};

// Walks a block's effects.
class tQFSnd_EffectIterator {
 public:
  virtual const char* GetName() = 0;
  virtual bool Next() = 0;
  virtual ~tQFSnd_EffectIterator() {}
};

class tQFSnd_IEffectIterator : public tQFSnd_EffectIterator {
 public:
  tQFSnd_IEffectIterator(tQFSnd_Effect* pFirst, tQFSnd_Effect* pLast) : m_pEffect(pFirst), m_pLastEffect(pLast) {}
  const char* GetName() override { return m_pEffect ? m_pEffect->m_pName : nullptr; }
  bool Next() override;
  tQFSnd_Effect* GetEffect() { return m_pEffect; }

  tQFSnd_Effect* m_pEffect;
  tQFSnd_Effect* m_pLastEffect;
};

// What game code keeps of a loaded block; deleting it unloads the block.
class tQFSnd_Block {
 public:
  virtual ~tQFSnd_Block() {}
};

class tQFSnd_EIDHeader : public tQFSnd_Block {
 public:
  // Deletion: releases every handle playing its effects, then the module
  // effects; unlinks the block and lets the modules collect garbage; frees
  // the image.
  ~tQFSnd_EIDHeader() override;
  // A new iterator (released with QFDelete), null for a block without effects.
  virtual tQFSnd_EffectIterator* GetEffectIterator();
  virtual tQFSnd_Effect* GetEffect(int32_t Effect);
  virtual int32_t GetNumEffects();
  virtual tQFSnd_EIDHeader* GetNext();

  // The block object lives at the start of its own claim.
  static void* operator new(size_t, void* pStart) noexcept { return pStart; }
  static void operator delete(void* p) noexcept;
  static void operator delete(void*, void*) noexcept {}

  tQFSnd_Effect* FindEffect(const char* pName);
  // pStr1 (a look-up) against an effect's name: the length matched, 0 for none.
  static uint32_t EffectIDCompare(const char* pStr1, const char* pStr2);
  tQFSnd_Effect* GetWeightedEffect(int32_t First, uint32_t StemLength);
  void AdjustWeightings(int32_t First, int32_t Count, int32_t Chosen, int32_t Unweighted);

  // Parses a block image (a claim, which the result keeps).  With pQFF each
  // effect is bound to its type (an effect without one, or with more
  // variables than a handle holds, keeps no name); without it (tools) the
  // effects keep their names and only their type ids.  Null, with the image
  // released and the reason reported, when the file fails a check.
  static tQFSnd_EIDHeader* Parse(unsigned char* pImage, int32_t Size, tQFSnd_QFFHeader* pQFF, bool bResolveTypes);
  // Frees a block that was never registered, without touching handles or modules.
  static void Discard(tQFSnd_EIDHeader* pEID);

  uint32_t m_Magic;
  int32_t m_Version;
  tQFSnd_EIDHeader* m_pNext;
  tQFSndI* m_pQFSndI;
  int32_t m_NumEffects;
  tQFSnd_Effect* m_Effects;
  unsigned char* m_pImage;
  int32_t m_ImageSize;
  bool m_bByteReversed;

 private:
  tQFSnd_EIDHeader() = default;
  friend struct tQFSndBlockBuilder;
};
