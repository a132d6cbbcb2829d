// Sound blocks: loading, look-up with the weighted choice among variants, and
// deletion.
#include <cstring>
#include <new>

#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSndParse.h"
#include "XQMem/XQMem.h"

namespace {
// Turns the image of an effect file into native records, hands the effects to their modules and
// later picks effects by name. Loading runs from tQFSndI::LoadSoundBlock through Parse, which
// checks the image, to Build, which creates the records; the modules then load each effect of a
// known type and the block is registered. The records keep pointers into the image, so the image
// must live as long as the block. The definition file has to be read first, because effects
// resolve their types against it. FindEffect changes the weights as it draws, so look-ups with a
// wildcard alter the block.
constexpr const char* FILE_NAME = "QFSndBlock.cpp";
constexpr int32_t NAME_BUFFER = 256;

inline char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The "WEIGHTING" variable of an effect (its own, else its type's), or null.
tQFSnd_Variable* Weighting(tQFSnd_Effect& rEffect) {
  // FindVar leaves its output alone when nothing is found, so its index decides whether the
  // pointer is returned.
  tQFSnd_Variable* pVar = nullptr;
  return rEffect.FindVar("WEIGHTING", pVar) >= 0 ? pVar : nullptr;
}

// The file-read listener of a loading block.
int32_t UpdateLoadingProgress(void* pSystemData, void* pUserData) {
  tQFSnd_Progress* pProgress = static_cast<tQFSnd_Progress*>(pUserData);
  // The callback's data pointer is not an address here: its value is the percentage itself.
  pProgress->m_PercentOfFile = static_cast<int32_t>(reinterpret_cast<intptr_t>(pSystemData));
  g_QFCB_SoundLoadingProgress.CallFns(pProgress);
  return 0;
}
}  // namespace

// Builds the native records of a checked block.
struct tQFSndBlockBuilder {
  static tQFSnd_EIDHeader* Build(const tQFSndReader& r, unsigned char* pImage, int32_t NumEffects, int32_t TotalVars,
                                 tQFSnd_QFFHeader* pQFF, bool bResolve);
};

tQFSnd_EIDHeader* tQFSndBlockBuilder::Build(const tQFSndReader& r, unsigned char* pImage, int32_t NumEffects,
                                             int32_t TotalVars, tQFSnd_QFFHeader* pQFF, bool bResolve) {
  using namespace QFSndFile;
  // The claim is laid out as header, effects, one variable block per effect, then the variables of
  // all effects in one run. TotalVars must therefore be the sum of the counts that Parse checked.
  const size_t Bytes = sizeof(tQFSnd_EIDHeader) + size_t(NumEffects) * (sizeof(tQFSnd_Effect) + sizeof(tQFSnd_Variables)) +
                       size_t(TotalVars) * sizeof(tQFSnd_Variable);
  // The zero fill matters: fields that are not assigned below, such as m_pType when types are not
  // resolved, start as null.
  unsigned char* pClaim = static_cast<unsigned char*>(
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16), __LINE__, FILE_NAME));
  // The image stays with the caller on this path; Parse releases it.
  if (!pClaim) return nullptr;
  tQFSnd_EIDHeader* pEID = new (pClaim) tQFSnd_EIDHeader();
  tQFSnd_Effect* pEffects = reinterpret_cast<tQFSnd_Effect*>(pClaim + sizeof(tQFSnd_EIDHeader));
  tQFSnd_Variables* pBlocks = reinterpret_cast<tQFSnd_Variables*>(pEffects + NumEffects);
  tQFSnd_Variable* pVars = reinterpret_cast<tQFSnd_Variable*>(pBlocks + NumEffects);
  uint32_t Version = 0;
  r.Word(EID_VERSION, Version);
  pEID->m_Magic = QFSND_MAGIC_EID;
  pEID->m_Version = static_cast<int32_t>(Version);
  pEID->m_pNext = nullptr;
  pEID->m_pQFSndI = nullptr;
  pEID->m_NumEffects = NumEffects;
  pEID->m_Effects = pEffects;
  pEID->m_pImage = pImage;
  pEID->m_ImageSize = r.m_Size;
  pEID->m_bByteReversed = r.m_bLittle;
  // Reads here ignore the result of Word, because Parse has already checked that each record, name
  // and variable block lies inside the image.
  for (int32_t e = 0; e < NumEffects; ++e) {
    tQFSnd_Effect& Effect = pEffects[e];
    const int64_t At = EID_HEADER + int64_t(e) * EFFECT_RECORD;
    uint32_t Name = 0, Type = 0, Vars = 0;
    r.Word(At + EFFECT_NAME, Name);
    r.Word(At + EFFECT_TYPE, Type);
    r.Word(At + EFFECT_VARS, Vars);
    Effect.m_pModEffect = nullptr;
    Effect.m_pCurHandle = nullptr;
    Effect.m_pName = reinterpret_cast<char*>(pImage + Name);
    Effect.m_TypeID = static_cast<int32_t>(Type);
    Effect.m_pVars = &pBlocks[e];
    // Each effect takes the next stretch of the shared variable array. With counts of 2 and 3, the
    // first effect uses variables 0 and 1 and the second uses 2 to 4.
    QFSnd_ReadVars(r, pImage, Vars, pBlocks[e], pVars);
    pVars += pBlocks[e].m_NumVars;
    if (!bResolve) continue;
    // FindType also gives null for a type without a module, so a non-null m_pType guarantees a
    // module that LoadSoundBlock can call.
    Effect.m_pType = pQFF ? pQFF->FindType(Effect.m_TypeID) : nullptr;
    if (!Effect.m_pType) {
      QFASSERTF(false, "Sound effect %s has an unknown type (0x%08X) or its module is missing", Effect.m_pName, Type);
      // Without a name the effect is skipped by FindEffect and ends any run of variants that
      // reaches it. It keeps its place in the array, so the indices of the others do not move.
      Effect.m_pName = nullptr;
      continue;
    }
    // Own variables that name a type variable override its slot.
    int32_t OwnSlots = 0;
    for (int32_t i = 0; i < pBlocks[e].m_NumVars; ++i) {
      tQFSnd_Variable& v = pBlocks[e].m_Vars[i];
      tQFSnd_Variable* pTypeVar = nullptr;
      // Type variables carry no override flag, so the number returned is the plain index into the
      // type's variables, which is also the handle's slot.
      const int32_t Slot = Effect.m_pType->m_pVars->FindVar(v.m_pName, pTypeVar);
      if (Slot >= 0)
        v.m_Flags |= QFSND_VAR_OVERRIDE | (static_cast<uint32_t>(Slot) << QFSND_VAR_SLOT_SHIFT);
      else
        ++OwnSlots;
    }
    // A handle holds 31 values: an effect that needs more is never found.
    if (Effect.GetTypeVarCount() + OwnSlots > QFSND_MAX_SLOTS) {
      QFASSERTF(false, "Sound effect %s has more variables than a handle holds", Effect.m_pName);
      Effect.m_pName = nullptr;
      Effect.m_pType = nullptr;  // like an effect of unknown type: never loaded
    }
  }
  return pEID;
}

// Takes ownership of the image in every case: on success the block holds it, on refusal it is
// released here. Everything is checked before anything is claimed, and the first reason found is
// kept for the message.
tQFSnd_EIDHeader* tQFSnd_EIDHeader::Parse(unsigned char* pImage, int32_t Size, tQFSnd_QFFHeader* pQFF,
                                          bool bResolveTypes) {
  using namespace QFSndFile;
  const char* pWhy = nullptr;
  // A negative order means that the magic was not recognised; 1 makes the reader treat the words
  // as little-endian.
  const int32_t Order = pImage ? QFSnd_MagicOrder(pImage, Size, QFSND_MAGIC_EID) : -1;
  tQFSndReader r{pImage, Size, Order == 1};
  uint32_t NumEffects = 0;
  int32_t TotalVars = 0;
  if (Order < 0) {
    pWhy = "its magic is not \"EID\" in either byte order";
  } else if (Size < EID_HEADER) {
    pWhy = "it is shorter than its 20-byte header";
  } else {
    r.Word(EID_NUMEFFECTS, NumEffects);
    // This must come before the loop, which reads the records without checking their bounds again.
    if (!r.Fits(EID_HEADER, static_cast<int32_t>(NumEffects), EFFECT_RECORD))
      pWhy = "its effect count is negative or its effect records leave the file";
    for (int32_t e = 0; !pWhy && e < static_cast<int32_t>(NumEffects); ++e) {
      uint32_t Name = 0, Vars = 0;
      r.Word(EID_HEADER + int64_t(e) * EFFECT_RECORD + EFFECT_NAME, Name);
      r.Word(EID_HEADER + int64_t(e) * EFFECT_RECORD + EFFECT_VARS, Vars);
      int32_t Count = 0;
      // The name must end inside the image, since Build only points at it and later code reads it
      // as a C string.
      if (!r.Text(Name))
        pWhy = "an effect's name lies outside the file or does not end there";
      else if (QFSnd_CheckVars(r, Vars, INT32_MAX, Count, pWhy))
        TotalVars += Count;
    }
  }
  if (!pWhy) {
    tQFSnd_EIDHeader* pEID = tQFSndBlockBuilder::Build(r, pImage, static_cast<int32_t>(NumEffects), TotalVars, pQFF,
                                                        bResolveTypes);
    if (pEID) {
      // A different version is reported but the block is still used.
      QFASSERTF(pEID->m_Version == QFSND_VERSION, "Invalid EID version (%d)", pEID->m_Version);
      return pEID;
    }
    pWhy = "no memory for its records";
  }
  QFFAILF("Sound block refused: %s", pWhy);
  if (pImage) tXQMem::Release(pImage);
  return nullptr;
}

// Drops a block that was never registered. Clearing the owner and the effect count first makes the
// destructor skip handles, module effects and registration, so the caller must have released any
// module effects itself.
void tQFSnd_EIDHeader::Discard(tQFSnd_EIDHeader* pEID) {
  if (!pEID) return;
  if (pEID->m_pImage) tXQMem::Release(pEID->m_pImage);
  pEID->m_pImage = nullptr;
  pEID->m_pQFSndI = nullptr;
  pEID->m_NumEffects = 0;
  delete pEID;
}

// The records were claimed as one piece with the header at its start, so releasing the header's
// address frees the effects and variables too.
void tQFSnd_EIDHeader::operator delete(void* p) noexcept { tXQMem::Release(p); }

// The order matters: handles go before the module effects they play, and the image goes last
// because the effect names point into it.
tQFSnd_EIDHeader::~tQFSnd_EIDHeader() {
  // Both ends of the range are included, so an empty block must not get here: its last index would
  // be -1.
  if (m_pQFSndI && m_NumEffects > 0) m_pQFSndI->ReleaseAllHandlesUsingEffectRange(&m_Effects[0], &m_Effects[m_NumEffects - 1]);
  for (int32_t e = 0; e < m_NumEffects; ++e)
    if (m_Effects[e].m_pModEffect) {
      m_Effects[e].m_pModEffect->Release();
      m_Effects[e].m_pModEffect = nullptr;
    }
  if (m_pQFSndI) {
    m_pQFSndI->UnregisterEID(this);
    m_pQFSndI->CollectGarbage();
  }
  if (m_pImage) tXQMem::Release(m_pImage);
}

// Each call allocates a new iterator; an empty block gives null instead.
tQFSnd_EffectIterator* tQFSnd_EIDHeader::GetEffectIterator() {
  if (m_NumEffects <= 0) return nullptr;
  return new (XQMEM_NORMAL, __LINE__, FILE_NAME) tQFSnd_IEffectIterator(&m_Effects[0], &m_Effects[m_NumEffects - 1]);
}

tQFSnd_Effect* tQFSnd_EIDHeader::GetEffect(int32_t Effect) {
  return Effect >= 0 && Effect < m_NumEffects ? &m_Effects[Effect] : nullptr;
}

int32_t tQFSnd_EIDHeader::GetNumEffects() { return m_NumEffects; }
tQFSnd_EIDHeader* tQFSnd_EIDHeader::GetNext() { return m_pNext; }

bool tQFSnd_IEffectIterator::Next() {
  // The last effect is part of the range, so the step is refused while standing on it and the
  // pointer does not leave the array.
  if (!m_pEffect || m_pEffect == m_pLastEffect) return false;
  ++m_pEffect;
  return true;
}

// Returns how many characters matched, with 0 for no match. A '#' in the first string accepts any
// rest: "STEP#" against "Step1" gives 4, while "STEP" against "Step1" gives 0 because the second
// string goes on. Two empty strings, or a '#' in first place, also give 0.
uint32_t tQFSnd_EIDHeader::EffectIDCompare(const char* pStr1, const char* pStr2) {
  if (!pStr1 || !pStr2) return 0;
  for (uint32_t n = 0;; ++n) {
    const char c = pStr1[n];
    if (c == '#') return n;
    if (c == 0) return pStr2[n] == 0 ? n : 0;
    if (Fold(c) != Fold(pStr2[n])) return 0;
  }
}

// The first effect that matches decides the result. Later variants are considered only through the
// weighted draw that starts at it.
tQFSnd_Effect* tQFSnd_EIDHeader::FindEffect(const char* pName) {
  for (int32_t e = 0; e < m_NumEffects; ++e) {
    tQFSnd_Effect& Effect = m_Effects[e];
    if (!Effect.m_pModEffect || !Effect.m_pName) continue;
    const uint32_t Matched = EffectIDCompare(pName, Effect.m_pName);
    if (Matched == 0) continue;
    // The whole stored name was matched, so there is nothing to choose. "STEP#" returns an effect
    // called "STEP" at once, but goes to the draw when it meets "STEP1".
    if (Matched >= std::strlen(Effect.m_pName)) return &Effect;
    return GetWeightedEffect(e, Matched);
  }
  return nullptr;
}

// Picks one effect from the run that starts at First and shares its stem. An effect without a
// weight counts as 1, so weights of 2, none and 1 add up to 4; a draw of 2.5 falls in the range
// from 2 up to 3 and picks the second.
tQFSnd_Effect* tQFSnd_EIDHeader::GetWeightedEffect(int32_t First, uint32_t StemLength) {
  const char* pStem = m_Effects[First].m_pName;
  int32_t Count = 0, Unweighted = 0;
  float Total = 0.0f;
  for (int32_t e = First; e < m_NumEffects; ++e) {
    const char* pName = m_Effects[e].m_pName;
    // Only neighbours belong to the run, so variants must stand together in the file. Unlike
    // EffectIDCompare, this comparison is case-sensitive.
    if (!pName || std::strncmp(pName, pStem, StemLength) != 0) break;
    if (tQFSnd_Variable* pWeight = Weighting(m_Effects[e]))
      Total += pWeight->m_Value.m_Frac;
    else
      ++Unweighted;
    ++Count;
  }
  Total += static_cast<float>(Unweighted);
  const float Draw = QFAlgebra_RndF(Total);
  // The last variant is the fallback when no interval contains the draw, for example when rounding
  // or a draw equal to the total puts it past the final sum.
  int32_t Chosen = First + Count - 1;
  float Sum = 0.0f;
  for (int32_t e = First; e < First + Count; ++e) {
    tQFSnd_Variable* pWeight = Weighting(m_Effects[e]);
    const float Weight = pWeight ? pWeight->m_Value.m_Frac : 1.0f;
    if (Draw >= Sum && Draw < Sum + Weight) {
      Chosen = e;
      break;
    }
    Sum += Weight;
  }
  AdjustWeightings(First, Count, Chosen, Unweighted);
  return &m_Effects[Chosen];
}

// Makes an immediate repeat less likely while keeping the run's total. With weights 4, 1 and 1 and
// the first chosen, it drops to 2 and the others gain 1 each, giving 2, 2 and 2. Variants without
// a weight neither give nor receive.
void tQFSnd_EIDHeader::AdjustWeightings(int32_t First, int32_t Count, int32_t Chosen, int32_t Unweighted) {
  tQFSnd_Variable* pChosen = Weighting(m_Effects[Chosen]);
  if (!pChosen) return;
  // The other weighted variants share the half taken; when there are none,
  // halving the only weight would just shrink the run's total.
  const int32_t Others = Count - 1 - Unweighted;
  if (Others <= 0) return;
  const float Half = pChosen->m_Value.m_Frac * 0.5f;
  pChosen->m_Value.m_Frac = Half;
  const float Share = Half / static_cast<float>(Others);
  for (int32_t e = First; e < First + Count; ++e) {
    if (e == Chosen) continue;
    if (tQFSnd_Variable* pWeight = Weighting(m_Effects[e])) pWeight->m_Value.m_Frac += Share;
  }
}

tQFSnd_Block* tQFSndI::LoadSoundBlock(const char* pFile) {
  // The extension is added in a 256-byte buffer: a longer name is refused.
  if (!pFile || std::strlen(pFile) + 5 > NAME_BUFFER) {
    QFFAILF("Sound block name too long or missing: %.64s", pFile ? pFile : "(null)");
    return nullptr;
  }
  if (!m_bQFFRead) {
    QFFAILL(ASSERT_FATAL, "Sound block loaded before the sound definition file");
    return nullptr;
  }
  char Name[NAME_BUFFER];
  QFFile_AddExtension(pFile, "EID", Name);
  void* pImage = nullptr;
  const int32_t Size = QFFile_ReadAll(Name, XQMEM_NORMAL | XQMEM_ZERO_FILL, &pImage, 0);
  if (Size <= 0 || !pImage) {
    if (pImage) tXQMem::Release(pImage);
    return nullptr;
  }
  // The image now belongs to Parse, so there is nothing to release here when it fails.
  tQFSnd_EIDHeader* pEID = tQFSnd_EIDHeader::Parse(static_cast<unsigned char*>(pImage), Size, m_pQFF, true);
  if (!pEID) return nullptr;

  m_Progress = tQFSnd_Progress{};
  // The number of files is totalled before any loading, so that listeners have a full count from
  // the first report.
  for (int32_t e = 0; e < pEID->m_NumEffects; ++e) {
    tQFSnd_Effect& Effect = pEID->m_Effects[e];
    if (Effect.m_pType) m_Progress.m_NumFiles += Effect.m_pType->m_pModule->EstimateLoad(&Effect);
  }
  for (int32_t e = 0; e < pEID->m_NumEffects; ++e)
    if (pEID->m_Effects[e].m_pType) pEID->m_Effects[e].m_pType->m_pModule->EndEstimateLoad();
  // The listener gets a pointer to m_Progress, and both ways out below remove it again with the
  // same pair of arguments.
  g_QFCB_FileReadProgress.AddFn(UpdateLoadingProgress, &m_Progress);
  for (int32_t e = 0; e < pEID->m_NumEffects; ++e) {
    tQFSnd_Effect& Effect = pEID->m_Effects[e];
    if (Effect.m_pType) {
      tQFSnd_Module* pModule = Effect.m_pType->m_pModule;
      Effect.m_pModEffect = pModule->Load(&Effect, Name, e);
      // One failed effect gives up the whole block. Effects of unknown type do not count as
      // failures; they were skipped above.
      if (!Effect.m_pModEffect) {
        // Abandoned: what the modules loaded goes back before the memory does.
        for (int32_t Loaded = 0; Loaded < e; ++Loaded) {
          tQFSnd_Effect& Done = pEID->m_Effects[Loaded];
          if (Done.m_pModEffect) Done.m_pModEffect->Release();
          Done.m_pModEffect = nullptr;
        }
        g_QFCB_FileReadProgress.RemoveFn(UpdateLoadingProgress, &m_Progress);
        // Discard is enough here because the block has neither an owner nor a registration yet.
        tQFSnd_EIDHeader::Discard(pEID);
        return nullptr;
      }
      m_Progress.m_FileIndex += pModule->EstimateLoad(nullptr);
    }
    g_QFCB_SoundLoadingProgress.CallFns(&m_Progress);
  }
  g_QFCB_FileReadProgress.RemoveFn(UpdateLoadingProgress, &m_Progress);
  // The owner is set only once everything is loaded; from here on the destructor releases handles
  // and unregisters the block.
  pEID->m_pQFSndI = this;
  RegisterEID(pEID);
  CollectGarbage();
  return pEID;
}
