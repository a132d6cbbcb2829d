// The portable material: its record, the effect chunk's shared part, bitmap
// replacement, UV transforms, the constant slot, sorting, reference copies
// and the previews.
#include "QFMaterial/QFMaterial.h"

#include <cstdio>
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFMaterial/QFShader.h"
#include "XQMem/XQMem.h"

namespace {

// Keeps a material's colours, cull mode, alpha test, sort index, UV transforms and one shader
// constant, and, in effect chunks, the shader, bitmaps, blends and streams it draws with. Effects
// hold counted references to shaders and bitmaps, so code that swaps a slot must move the counts
// as well. StartLoad fills the record from a file of version 1 to 4. EndReference on the material
// copies the record, while EndReference on the effect copies one chunk into another. The rendering
// functions are empty here, and the previews write the state out as text lines through a callback.
const char* const kFile = "QFMaterial";

// Empty map slots are null, so callers can pass a slot's content without testing it first.
void DropBitmap(tQFBitmap* pBitmap) {
  if (pBitmap) pBitmap->DecRef();
}

}  // namespace

// ---------------------------------------------------------------------------
// The effect
// ---------------------------------------------------------------------------
tQFMaterial::tEffect::tEffect(int32_t UniqueID, tQFAsset& rParent) : tQFAsset::tChunk(UniqueID, rParent) {
  m_pShader = nullptr;
  for (int32_t i = 0; i < MAX_MAPS; ++i) {
    m_pBitmap[i] = nullptr;
    m_Blend[i] = tMaterialBlend{BLEND_NONE, 0.0f};
  }
  for (tMaterialStream& r : m_Stream) r = tMaterialStream{0, 0};
  // PreviewLines stops at the first type it has no case for, so an end mark in entry 0 makes a new
  // effect's stream list empty.
  m_Stream[0].m_StreamType = DATA_END;
}

tQFMaterial::tEffect::~tEffect() { Reset(); }

// Gives back the references to the shader and bitmaps but leaves blends and streams alone. The
// pointers are nulled because the destructor calls this again, and a stale pointer would be
// counted down twice.
void tQFMaterial::tEffect::Reset() {
  if (m_pShader) m_pShader->DecRef();
  m_pShader = nullptr;
  for (tQFBitmap*& p : m_pBitmap) {
    DropBitmap(p);
    p = nullptr;
  }
}

tQFBitmap* tQFMaterial::tEffect::GetBitmap(int32_t Map) const {
  // An index out of range gives null, the same answer as an empty slot. No reference is added, so
  // a caller who keeps the bitmap must count it.
  return Map >= 0 && Map < MAX_MAPS ? m_pBitmap[Map] : nullptr;
}

tQFMaterial::tEffect::tMaterialBlend* tQFMaterial::tEffect::GetBlend(int32_t Map) {
  // The result points into the effect's own array: writing through it changes the effect, and it
  // is valid no longer than the effect.
  return Map >= 0 && Map < MAX_MAPS ? &m_Blend[Map] : nullptr;
}

tQFMaterial::tEffect::tMaterialStream* tQFMaterial::tEffect::GetStream(int32_t Stream) {
  return Stream >= 0 && Stream < MAX_STREAMS ? &m_Stream[Stream] : nullptr;
}

void tQFMaterial::tEffect::SetShader(tQFShader* pShader) {
  if (m_pShader && m_pShader != pShader) m_pShader->DecRef();
  // No IncRef happens here: the effect takes over a reference the caller has already counted, as
  // EndReference does just before its call.
  m_pShader = pShader;
}

uint32_t tQFMaterial::tEffect::StartReference(tQFAsset&, tQFAsset&, uint32_t) { return REF_FULL; }

bool tQFMaterial::tEffect::EndReference(tQFAsset&, uint32_t, tChunk* pRefChunk) {
  // A missing chunk or one of another type is not an error; there is simply nothing to copy. The
  // test must come before the cast below.
  if (!pRefChunk || pRefChunk->GetTypeID() != TypeID) return true;
  // The copy: the source's blends, streams, shader and bitmaps, each with a
  // reference of its own.
  tEffect* pTo = static_cast<tEffect*>(pRefChunk);
  if (pTo == this) return true;
  std::memcpy(pTo->m_Blend, m_Blend, sizeof(m_Blend));
  std::memcpy(pTo->m_Stream, m_Stream, sizeof(m_Stream));
  if (m_pShader) m_pShader->IncRef();
  pTo->SetShader(m_pShader);
  for (int32_t i = 0; i < MAX_MAPS; ++i) {
    // Counting up before dropping the target's old bitmap matters when both slots hold the same
    // one: its count could otherwise reach zero between the two steps.
    if (m_pBitmap[i]) m_pBitmap[i]->IncRef();
    DropBitmap(pTo->m_pBitmap[i]);
    pTo->m_pBitmap[i] = m_pBitmap[i];
  }
  return true;
}

namespace {

const char* BlendName(int32_t Type) {
  static const char* const s_Names[] = {"None", "Additive", "Subtractive", "Averaged",
                                        "Blended", "Lightmap", "Modulate add"};
  // The bound 7 must match the number of names in the table. Type 6 gives "Modulate add", while 7
  // or -1 gives the fallback text instead of reading outside the table.
  return Type >= 0 && Type < 7 ? s_Names[Type] : "I have no idea";
}

}  // namespace

void tQFMaterial::tEffect::PreviewLines(tPreviewLineFn pFn, void* pUser) {
  if (!pFn) return;
  char Line[640];
  // The same buffer is reused for each line, so a callback that keeps the text must copy it before
  // returning. Names too long for the buffer are cut off by snprintf.
  auto Emit = [&]() { pFn(Line, 0.0f, pUser); };
  std::snprintf(Line, sizeof(Line), "Shader name:\t%s", m_pShader ? m_pShader->GetName() : "None");
  Emit();
  int32_t Used = 0;
  for (int32_t i = 0; i < MAX_MAPS; ++i)
    if (m_pBitmap[i]) {
      std::snprintf(Line, sizeof(Line), "Map %d name:\t%s", i, m_pBitmap[i]->GetName());
      Emit();
      ++Used;
    }
  for (int32_t i = 0; i < Used; ++i) {
    std::snprintf(Line, sizeof(Line), "Blend %d type:\t%s", i, BlendName(m_Blend[i].m_BlendType));
    Emit();
    std::snprintf(Line, sizeof(Line), "Blend %d value:\t%.2f", i, static_cast<double>(m_Blend[i].m_BlendValue));
    Emit();
  }
  for (int32_t i = 0; i < MAX_STREAMS; ++i) {
    const int32_t Type = m_Stream[i].m_StreamType, ID = m_Stream[i].m_StreamID;
    switch (Type) {
      case DATA_POSXYZ: std::snprintf(Line, sizeof(Line), "Stream %d:\tDATA_POSXYZ", i); break;
      case DATA_UV: std::snprintf(Line, sizeof(Line), "Stream %d:\tDATA_UV (ID:%d)", i, ID); break;
      case DATA_RGBA: std::snprintf(Line, sizeof(Line), "Stream %d:\tDATA_RGBA (ID:%d)", i, ID); break;
      case DATA_NORMXYZ: std::snprintf(Line, sizeof(Line), "Stream %d:\tDATA_NORMXYZ (ID:%d)", i, ID); break;
      case DATA_BUMPMATRIX: std::snprintf(Line, sizeof(Line), "Stream %d:\tDATA_BUMPMAT (ID:%d)", i, ID); break;
      case DATA_TANXYZFLIP: std::snprintf(Line, sizeof(Line), "Stream %d:\tDATA_TANXYZFLIP (ID:%d)", i, ID); break;
      case DATA_NONE: std::snprintf(Line, sizeof(Line), "Stream %d:\tDATA_NONE", i); break;
      // An unlisted type, DATA_END among them, closes the stream list, so entries behind it are
      // not shown. DATA_NONE has its own case and does not end the list.
      default: return;
    }
    Emit();
  }
}

namespace {

// Walks preview lines and advances the y position by a line each; the text
// is drawn as debug text from (rX, rY) down.
template <class T>
void PreviewAdvance(T& rItem, float& rX, float& rY) {
  // Pos carries the addresses of the caller's coordinates, not copies, so the position reached
  // after the last line is what the caller of Preview gets back.
  tQFFontPreviewPos Pos{&rX, &rY};
  rItem.PreviewLines(QFFont_DrawPreviewLine, &Pos);
}

}  // namespace

void tQFMaterial::tEffect::Preview(float& rX, float& rY) { PreviewAdvance(*this, rX, rY); }

// ---------------------------------------------------------------------------
// The material
// ---------------------------------------------------------------------------
tQFMaterial::tQFMaterial(const char* pName) : tQFAssetReferenceable(pName) {
  // Zeroing sets m_Type to 0, which marks the constant slot as empty, and leaves no pointer that
  // ClearConstData could take for an owned buffer.
  std::memset(&m_ConstData, 0, sizeof(m_ConstData));
  m_Ambient = 0;
  m_Diffuse = 0x90909090u;
  m_Specular = 0xE0E0E0E0u;
  m_Shininess = 1.0f;
  m_SpecularPower = 1.0f;
  m_CullMode = CULL_CW;
  m_NumEffects = 0;
  // -1 means no place in the sort order yet; Sort replaces it on its first call.
  m_SortIndex = -1;
  m_AlphaRef = 0;
  m_AlphaFunc = 5;
  m_Flags = 0;
  m_Transparent = 0;
  m_Hidden = false;
  m_pTransformUV = nullptr;
  m_TransformUVSize = 0;
}

tQFMaterial::~tQFMaterial() {
  // The UV array and the constant slot are the material's own memory. Shader and bitmap references
  // belong to the effect chunks, whose destructor drops them.
  tXQMem::Release(m_pTransformUV);
  m_pTransformUV = nullptr;
  ClearConstData();
}

tQFMaterial* tQFMaterial::Find(const char* pName) { return tQFAssetPool::Find<tQFMaterial>(pName); }

tQFMaterial* tQFMaterial::Create(const char* pName) { return tQFAssetPool::FindOrCreate<tQFMaterial>(pName); }

void tQFMaterial::Reset() {
  m_NumEffects = 0;
  tXQMem::Release(m_pTransformUV);
  m_pTransformUV = nullptr;
  m_TransformUVSize = 0;
}

bool tQFMaterial::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  int32_t Expected = 0;
  bool bOk = true;
  float Ignored[4];
  switch (Version) {
    case 1:
    case 2:
    case 3:
      // The sizes follow from the fields read, at four bytes a field. Version 1 has four values,
      // four ignored floats and the effect count: 9 * 4 = 36. Versions 2 and 3 add the cull mode,
      // which makes 40.
      Expected = Version == 1 ? 36 : 40;
      bOk = rFile.Get32(&m_Ambient) && rFile.Get32(&m_Diffuse) && rFile.Get32(&m_Specular) &&
            rFile.Get32(&m_Shininess) && rFile.Get32s(Ignored, 4);
      // Version 1 stores no cull mode, so m_CullMode keeps the value it had, CULL_CW on a new
      // material. Versions 1 to 3 likewise leave m_SpecularPower as it was.
      if (bOk && Version > 1) {
        int32_t Cull = 0;
        bOk = rFile.Get32(&Cull);
        m_CullMode = static_cast<tCullMode>(Cull);
      }
      bOk = bOk && rFile.Get32(&m_NumEffects);
      break;
    case 4: {
      // Seven fields of four bytes: three colours, shininess, specular power, cull mode and effect
      // count. The four ignored floats of the older versions are gone.
      Expected = 28;
      int32_t Cull = 0;
      bOk = rFile.Get32(&m_Ambient) && rFile.Get32(&m_Diffuse) && rFile.Get32(&m_Specular) &&
            rFile.Get32(&m_Shininess) && rFile.Get32(&m_SpecularPower) && rFile.Get32(&Cull) &&
            rFile.Get32(&m_NumEffects);
      m_CullMode = static_cast<tCullMode>(Cull);
      break;
    }
    default:
      // The layout is unknown, so the data is skipped whole by its stated size and nothing in it
      // is interpreted.
      rFile.Skip(DataSize);
      QFFAILF("Unknown version %d in material asset", Version);
      m_NumEffects = 0;
      return false;
  }
  if (!bOk) {
    // Failing paths set the count to 0, because a partly read or rejected number would otherwise
    // drive the loop over effects in ChangeBitmap.
    m_NumEffects = 0;
    return false;
  }
  QFASSERTF(DataSize == Expected, "Material asset size (%d) does not match expected size (%d)", DataSize, Expected);
  if (m_NumEffects > MAX_EFFECTS) {
    QFFAILF("More than %d shaders in material", MAX_EFFECTS);
    // The effect list has sixteen entries: the asset does not load.
    m_NumEffects = 0;
    return false;
  }
  // The count is signed, so a value such as -1 passes the upper limit test above and needs a test
  // of its own.
  if (m_NumEffects < 0) {
    QFFAILF("Negative number of shaders (%d) in material", m_NumEffects);
    m_NumEffects = 0;
    return false;
  }
  return true;
}

bool tQFMaterial::EndLoad(bool) { return true; }

uint32_t tQFMaterial::ConvertColour(uint32_t Colour, bool) { return Colour; }

void tQFMaterial::SetMShaderConstant(int32_t Unit, int32_t ID, const void* pValues, int32_t Type, int32_t Size,
                                     bool bStatic, int32_t EffectNum) {
  SetConstantData(Unit, ID, pValues, Type, Size, bStatic, EffectNum);
}

// From here to ConvertReflectionToDiffuse the functions do nothing or return 0 or null.
// ChangeBitmap copes with a null effect by stepping over it or returning false.
uint32_t tQFMaterial::GetSamplerHandle(const char*) { return 0; }
void tQFMaterial::ApplySamplers() {}
tQFMaterial::tEffect* tQFMaterial::GetEffect(int32_t) { return nullptr; }
void tQFMaterial::PrimeForRendering() {}
void tQFMaterial::Render(float, float, float, float) {}
void tQFMaterial::ReleaseRendering() {}
void tQFMaterial::SetBlendMode(int32_t) {}
void tQFMaterial::ConvertReflectionToDiffuse(int32_t) {}

void tQFMaterial::SetAlphaTest(uint32_t Ref, uint32_t Func) {
  m_AlphaRef = Ref;
  m_AlphaFunc = Func;
}

void tQFMaterial::Sort(int16_t& rCounter, int16_t&, int16_t& rIndex, int16_t& rSubIndex) {
  // The first call takes the next number and later calls repeat it. With rCounter at 5 the
  // material gets index 5 and the counter goes to 6; a second call gives 5 again and leaves the
  // counter alone.
  if (m_SortIndex == -1) m_SortIndex = rCounter++;
  rIndex = m_SortIndex;
  rSubIndex = 0;
}

// ---------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------
bool tQFMaterial::ChangeBitmap(tQFBitmap* pOld, tQFBitmap* pNew) {
  bool bChanged = false;
  for (int32_t e = 0; e < m_NumEffects; ++e) {
    tEffect* pEffect = GetEffect(e);
    if (!pEffect) continue;
    const int32_t NumMaps = pEffect->GetNumMaps();
    for (int32_t m = 0; m < NumMaps && m < MAX_MAPS; ++m) {
      if (pEffect->GetBitmap(m) != pOld) continue;
      // Update is given the two bitmaps, not a slot, and returns how many places it changed. It is
      // called once per effect, at the first map that holds pOld, hence the break below.
      const int32_t Changed = pEffect->Update(this, pOld, pNew);
      // The references follow the number of changes: if Update returns 2, pOld loses two
      // references and pNew gains two. A null pNew just empties the places.
      for (int32_t i = 0; i < Changed; ++i) {
        DropBitmap(pOld);
        if (pNew) pNew->IncRef();
      }
      bChanged = bChanged || Changed > 0;
      break;
    }
  }
  return bChanged;
}

bool tQFMaterial::ChangeBitmap(int32_t Effect, int32_t Map, tQFBitmap* pNew) {
  tEffect* pEffect = Effect >= 0 && Effect < m_NumEffects ? GetEffect(Effect) : nullptr;
  if (!pEffect || Map < 0 || Map >= MAX_MAPS) return false;
  tQFBitmap* pOld = pEffect->GetBitmap(Map);
  // An empty slot is refused, so this call can replace or clear a bitmap but cannot fill a map
  // that had none.
  if (!pOld) return false;
  tQFBitmap* pReplaced = pEffect->Update(this, Map, pNew);
  // The slot has changed whether or not a pass held the old bitmap: the
  // references move with it.
  if (pEffect->GetBitmap(Map) == pNew && pOld != pNew) {
    DropBitmap(pOld);
    if (pNew) pNew->IncRef();
  }
  // Reports what Update returned, not whether the slot changed: false can come back although the
  // references have moved.
  return pReplaced != nullptr;
}

// ---------------------------------------------------------------------------
// UV transforms
// ---------------------------------------------------------------------------
bool tQFMaterial::SetTransformUV(bool bEnable, tQFBitmap** ppBitmaps, int32_t Count) {
  bool bChanged = false;
  if (!bEnable) {
    // The return value tells whether anything differs from before, so switching off a transform
    // that is already off gives false.
    if (m_Flags & FLAG_TRANSFORMUV) bChanged = true;
    m_Flags = static_cast<int16_t>(m_Flags & ~FLAG_TRANSFORMUV);
    tXQMem::Release(m_pTransformUV);
    m_pTransformUV = nullptr;
    m_TransformUVSize = 0;
    return bChanged;
  }
  if (Count < 1) Count = 1;
  if (!(m_Flags & FLAG_TRANSFORMUV)) bChanged = true;
  m_Flags = static_cast<int16_t>(m_Flags | FLAG_TRANSFORMUV);
  // A new count means a new array: it is zero filled, so rotation, translation and scale set
  // earlier are lost and SetTransformUVParam has to be called again. With the same count they
  // survive.
  if (!m_pTransformUV || m_TransformUVSize != Count) {
    tXQMem::Release(m_pTransformUV);
    m_pTransformUV = static_cast<tTransformUV*>(
        tXQMem::Claim(static_cast<int32_t>(sizeof(tTransformUV)) * Count, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, kFile));
    // If the claim fails the size becomes 0 while the flag stays set; GetTransformUV then returns
    // null, so its callers must test the result.
    m_TransformUVSize = m_pTransformUV ? Count : 0;
    bChanged = true;
    if (!m_pTransformUV) return bChanged;
  }
  if (!ppBitmaps) {
    QFASSERT(Count == 1, "NumBitmaps should be 1 when no bitmap array is passed in");
    if (m_pTransformUV[0].pBitmap) bChanged = true;
    m_pTransformUV[0].pBitmap = nullptr;
  } else {
    // ppBitmaps must hold at least Count entries. The pointers are stored without a reference and
    // serve SetTransformUVParam as keys to compare with.
    for (int32_t i = 0; i < m_TransformUVSize; ++i) {
      if (m_pTransformUV[i].pBitmap != ppBitmaps[i]) bChanged = true;
      m_pTransformUV[i].pBitmap = ppBitmaps[i];
    }
  }
  return bChanged;
}

void tQFMaterial::SetTransformUVParam(int32_t Rotation, float TU, float TV, float SU, float SV, tQFBitmap* pBitmap) {
  if (!m_pTransformUV) return;
  for (int32_t i = 0; i < m_TransformUVSize; ++i) {
    tTransformUV& r = m_pTransformUV[i];
    // An entry is passed over only when both sides name a bitmap and the two differ. A null
    // pBitmap therefore sets all entries, and an entry without a bitmap accepts the values meant
    // for any bitmap.
    if (pBitmap && r.pBitmap && r.pBitmap != pBitmap) continue;
    // The mask keeps the angle in 0 to 4095 and wraps it: 4196 becomes 100 and -1 becomes 4095.
    r.TransformRotation = Rotation & 0xFFF;
    r.TransformTranslation[0] = TU;
    r.TransformTranslation[1] = TV;
    r.TransformScale[0] = SU;
    r.TransformScale[1] = SV;
  }
}

tQFMaterial::tTransformUV* tQFMaterial::GetTransformUV() const {
  return (m_Flags & FLAG_TRANSFORMUV) ? m_pTransformUV : nullptr;
}

// ---------------------------------------------------------------------------
// The constant slot
// ---------------------------------------------------------------------------
namespace {

void* CopyValues(const void* pValues, int32_t Size) {
  // Size counts values of four bytes, so 3 claims 12 bytes. The caller owns the block and must
  // release it; null comes back if the claim fails.
  void* p = tXQMem::Claim(Size * 4, XQMEM_NORMAL, __LINE__, kFile);
  if (p && pValues) std::memcpy(p, pValues, static_cast<size_t>(Size) * 4);
  return p;
}

}  // namespace

void tQFMaterial::SetConstantData(int32_t Unit, int32_t ID, const void* pValues, int32_t Type, int32_t Size,
                                  bool bStatic, int32_t EffectNum) {
  tConstantData& c = m_ConstData;
  // m_Size is stored in eight bits, so larger sizes cannot be kept. Such a size becomes 0, which
  // empties a matching slot further down instead of storing a cut-off length.
  if (Size < 0 || Size > 255) Size = 0;
  const bool bSame = c.m_Unit == Unit && c.m_ID == ID && c.m_EffectNum == EffectNum;
  // There is a single slot. While it is in use, only a call with the same unit, ID and effect may
  // change it; another is reported and dropped, and the old constant stays.
  if (c.m_Type != 0 && !bSame) {
    QFFAIL("Too much constant data has been set for this material");
    return;
  }
  // Same size and same kind of ownership: a static constant just gets the new pointer, and an
  // owned one is overwritten in place, which saves a release and a claim.
  if (c.m_Type != 0 && (c.m_bStatic != 0) == bStatic && c.m_Size == Size && Type != 0 && pValues) {
    if (bStatic)
      c.m_pConstVal = const_cast<void*>(pValues);
    else if (c.m_pConstVal)
      std::memcpy(c.m_pConstVal, pValues, static_cast<size_t>(Size) * 4);
    c.m_Type = static_cast<int8_t>(Type);
    return;
  }
  // A static pointer belongs to the caller and must not be released. This has to run before
  // m_bStatic is overwritten below, since the flag describes the old buffer.
  if (c.m_pConstVal && !c.m_bStatic) tXQMem::Release(c.m_pConstVal);
  c.m_pConstVal = nullptr;
  c.m_Unit = static_cast<int8_t>(Unit);
  c.m_ID = static_cast<int16_t>(ID);
  c.m_EffectNum = static_cast<int16_t>(EffectNum);
  c.m_Size = static_cast<uint8_t>(Size);
  c.m_bStatic = bStatic ? 1 : 0;
  c.m_Type = static_cast<int8_t>(Type);
  // Type 0 marks the slot as free, so setting a constant with no size, type or values removes it,
  // and the next call may use a different unit or ID.
  if (Size == 0 || Type == 0 || !pValues) {
    c.m_Type = 0;
    return;
  }
  // Static values are kept by pointer, so they must outlive their use by the material; others are
  // copied and may go away after the call.
  c.m_pConstVal = bStatic ? const_cast<void*>(pValues) : CopyValues(pValues, Size);
}

void tQFMaterial::ClearConstData() {
  if (m_ConstData.m_pConstVal && !m_ConstData.m_bStatic) tXQMem::Release(m_ConstData.m_pConstVal);
  std::memset(&m_ConstData, 0, sizeof(m_ConstData));
}

// ---------------------------------------------------------------------------
// Reference copies
// ---------------------------------------------------------------------------
bool tQFMaterial::StartReference(tQFAsset& rFromAsset, uint32_t) { return rFromAsset.GetTypeID() == TypeID; }

bool tQFMaterial::EndReference(tQFAsset& rFromAsset, uint32_t, bool ErrorOccured) {
  // The type is checked before the cast, and on failure this material is left unchanged.
  if (ErrorOccured || rFromAsset.GetTypeID() != TypeID) return false;
  CopyFields(static_cast<const tQFMaterial&>(rFromAsset));
  return true;
}

void tQFMaterial::CopyFields(const tQFMaterial& rFrom) {
  m_Ambient = rFrom.m_Ambient;
  m_Diffuse = rFrom.m_Diffuse;
  m_Specular = rFrom.m_Specular;
  m_Shininess = rFrom.m_Shininess;
  m_SpecularPower = rFrom.m_SpecularPower;
  m_CullMode = rFrom.m_CullMode;
  m_NumEffects = rFrom.m_NumEffects;
  m_SortIndex = rFrom.m_SortIndex;
  m_Flags = rFrom.m_Flags;
  m_Transparent = rFrom.m_Transparent;
  m_AlphaRef = rFrom.m_AlphaRef;
  m_AlphaFunc = rFrom.m_AlphaFunc;
  // An owned buffer must be released before the struct copy below overwrites the pointer to it.
  ClearConstData();
  m_ConstData = rFrom.m_ConstData;
  // The struct copy leaves both materials pointing at one buffer. An owned one is duplicated so
  // that the two destructors do not release the same memory; a static one may stay shared.
  if (m_ConstData.m_pConstVal && !m_ConstData.m_bStatic)
    m_ConstData.m_pConstVal = CopyValues(rFrom.m_ConstData.m_pConstVal, m_ConstData.m_Size);
}

// ---------------------------------------------------------------------------
// Preview
// ---------------------------------------------------------------------------
void tQFMaterial::PreviewLines(tPreviewLineFn pFn, void* pUser) {
  if (!pFn) return;
  char Line[640];
  auto Emit = [&]() { pFn(Line, 0.0f, pUser); };
  std::snprintf(Line, sizeof(Line), "Num Effects:\t\t%d", m_NumEffects);
  Emit();
  std::snprintf(Line, sizeof(Line), "Ambient col:\t\t0x%08x", m_Ambient);
  Emit();
  std::snprintf(Line, sizeof(Line), "Diffuse col:\t\t0x%08x", m_Diffuse);
  Emit();
  std::snprintf(Line, sizeof(Line), "Specular col:\t\t0x%08x", m_Specular);
  Emit();
  std::snprintf(Line, sizeof(Line), "Shininess:\t\t\t%.1f", static_cast<double>(m_Shininess));
  Emit();
  std::snprintf(Line, sizeof(Line), "Specular Power:\t%.1f", static_cast<double>(m_SpecularPower));
  Emit();
  std::snprintf(Line, sizeof(Line), "Sort Index:\t\t%d", m_SortIndex);
  Emit();
  // Any value other than CULL_NONE and CULL_CW is shown as counter-clockwise, including an
  // unexpected number read from a file.
  std::snprintf(Line, sizeof(Line), "%s",
                m_CullMode == CULL_NONE ? "Cull mode:\tNone"
                : m_CullMode == CULL_CW ? "Cull mode:\tClockwise"
                                        : "Cull mode:\tCounter-clockwise");
  Emit();
  int32_t e = 0;
  // Walks the chunks themselves instead of calling GetEffect, which returns null here. The effects
  // listed are thus the chunks present, whatever m_NumEffects says.
  for (tChunk* p = GetChunks(); p; p = p->Next()) {
    if (p->GetTypeID() != tEffect::TypeID) continue;
    tEffect* pEffect = static_cast<tEffect*>(p);
    std::snprintf(Line, sizeof(Line), "Effect %d:", e++);
    Emit();
    std::snprintf(Line, sizeof(Line), "\tShader '%s'", pEffect->GetShader() ? pEffect->GetShader()->GetName() : "None");
    Emit();
    for (int32_t m = 0; m < MAX_MAPS; ++m)
      if (tQFBitmap* pBitmap = pEffect->GetBitmap(m)) {
        std::snprintf(Line, sizeof(Line), "\tMap %d '%s'", m, pBitmap->GetName());
        Emit();
      }
  }
}

void tQFMaterial::Preview(float& rX, float& rY) { PreviewAdvance(*this, rX, rY); }

namespace {
// The preview picture held for the browser's material pane.
tQFBitmap* s_pPreviewBitmap = nullptr;
}  // namespace

void tQFMaterial::CreatePreview() {}

void tQFMaterial::PlotPreview(float, float) {}

void tQFMaterial::ReleasePreview() {
  if (s_pPreviewBitmap) s_pPreviewBitmap->Release();
  // Cleared so that a second call does not release the same picture again.
  s_pPreviewBitmap = nullptr;
}
