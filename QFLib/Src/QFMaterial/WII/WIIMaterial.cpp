// The console material: its type record, the effect chunk's load and bitmap
// updates, pass building when a load ends (built-in kinds or a shader
// script), and the operations that change or apply passes.
#include "QFMaterial/WIIMaterial.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "Platform/GX.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFMV/QFFMV.h"
#include "QFFile/QFFile.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIShader.h"
#include "QFMaths/QFTrig.h"
#include "QFScreen/MSScreenProjection.h"
#include "XQMem/XQMem.h"

namespace {

// Turns loaded effect chunks into the render passes of a console material and sends those passes
// to the graphics hardware. Load fills an effect's shader, bitmaps, blends and streams; EndLoad
// then indexes the effects, converts the colours and builds the passes, either from a shader
// script or by packing the effects into as few set-ups as the packing finds. The passes are tTEV
// objects in one block owned through m_WII, and the later setters edit them in place. ApplyPass
// and Render put them to use, and code that changes a pass behind the hardware mirror's back marks
// the mirror dirty.
const char* const kFile = "WIIMaterial";
const char* const kDefaultBitmap = "//Vantrel/Default";
const char* const kSpecularBitmap = "//Vantrel/specular";
constexpr char kShaderGroup[] = "//Vantrel";

// The model flag that asks for the material's diffuse colour on textured
// passes.
constexpr uint32_t kModelFlagMaterialDiffuse = 0x4000;
// Hardware limits the light-buffer lookups stay within.
constexpr int32_t kHardwareStages = 16;
constexpr int32_t kHardwareMaps = 8;
constexpr int32_t kHardwareTexGens = 8;
constexpr int32_t kMaxLightBuffers = 3;

class tEffectType : public tQFAsset::tChunk::tType {
 public:
  tEffectType() : tQFAsset::tChunk::tType(tQFMaterial::tEffect::TypeID, "Effect") {}
  tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
    return new (XQMEM_NORMAL, __LINE__, kFile) tWIIMaterial::tEffect(LocalID, rParent);
  }
};

// Being a function static, the record is constructed on first use, so it is ready when the
// material's type registers it during static initialisation, whatever the order of the
// initialisers.
tEffectType& EffectType() {
  static tEffectType s_Type;
  return s_Type;
}

// The pool knows materials from the start, before any package is read.
[[maybe_unused]] const bool s_bTypeRegistered = (tWIIMaterial::GetAssetType(), true);

// Red sits in the top byte: 0xFF8000C0 becomes red 255, green 128, blue 0, alpha 192.
GXColor ToGX(uint32_t Colour) {
  return GXColor{static_cast<uint8_t>(Colour >> 24), static_cast<uint8_t>(Colour >> 16),
                 static_cast<uint8_t>(Colour >> 8), static_cast<uint8_t>(Colour)};
}

// A float times a factor as a byte: NaN reads 0, the rest is clamped.
uint32_t ScaledByte(float Value, float Factor) {
  const float f = Value * Factor;
  // The negated test catches NaN together with zero and negative values. Both tests must come
  // before the cast, which C++ leaves undefined for values that do not fit. The cast cuts off the
  // fraction: 255 times 0.5 gives 127.
  if (!(f > 0.0f)) return 0;
  if (f >= 255.0f) return 255;
  return static_cast<uint32_t>(f);
}

tWIIShader* ShaderOf(const tQFMaterial::tEffect* pEffect) {
  return pEffect ? static_cast<tWIIShader*>(pEffect->GetShader()) : nullptr;
}

// The cached specular lookup bitmap, published once.
std::atomic<tWIIBitmap*> s_pSpecular{nullptr};

// Several threads may find the bitmap at once. The first to publish it wins; the others give back
// their own reference and use the winner's pointer. A failed lookup is not cached, so the next
// call tries again.
tWIIBitmap* SpecularBitmap() {
  tWIIBitmap* p = s_pSpecular.load(std::memory_order_acquire);
  if (p) return p;
  p = static_cast<tWIIBitmap*>(tQFBitmap::Find(kSpecularBitmap));
  if (!p) return nullptr;
  tWIIBitmap* pExpected = nullptr;
  if (!s_pSpecular.compare_exchange_strong(pExpected, p, std::memory_order_acq_rel)) {
    p->DecRef();
    return pExpected;
  }
  return p;
}

// A set-up as constructed: copying it is much cheaper than constructing one
// (which resets every stage).
const tTEV& FreshTEV() {
  static const tTEV s_Fresh;
  return s_Fresh;
}

// The passes of the material being built, on this thread: at most one per
// effect and one for the specular lookup.  The material claims its passes
// once their number is known.
struct tPassScratch {
  tTEV m_Pass[tQFMaterial::MAX_EFFECTS + 1];
  int32_t m_Fresh = 0;  // passes made fresh for the current build
  void Begin() { m_Fresh = 0; }
  // Pass Index, fresh when the build first reaches it.
  tTEV* Get(int32_t Index) {
    // Refreshes all passes up to Index that this build has not reached yet, and leaves those
    // already reached as they were built. After Begin, Get(0) refreshes pass 0, and a following
    // Get(2) refreshes passes 1 and 2.
    for (; m_Fresh <= Index; ++m_Fresh) m_Pass[m_Fresh] = FreshTEV();
    return &m_Pass[Index];
  }
};

tPassScratch& PassScratch() {
  // The array lives as long as the thread and is reused by its next build, so nothing may keep a
  // pointer into it once the passes are copied out.
  thread_local tPassScratch s_Scratch;
  return s_Scratch;
}

// Joins three strings as snprintf's "%s%s%s" would, cut to the buffer; by
// hand, since loading does it for every material and effect.
template <size_t N>
void JoinName(char (&rOut)[N], const char* pA, const char* pB, const char* pC) {
  size_t Used = 0;
  for (const char* p : {pA, pB, pC}) {
    // One byte is held back for the closing zero. With N = 8, the parts "ab", "/" and "cdefgh"
    // take 2, 1 and 4 characters and give "ab/cdef"; once the buffer is full, further parts add
    // nothing.
    const size_t Length = strnlen(p, N - 1 - Used);
    std::memcpy(rOut + Used, p, Length);
    Used += Length;
  }
  rOut[Used] = 0;
}

// Finds a shader named in a file: from the current group, then among the
// engine's shaders.
tQFShader* FindEffectShader(const char* pName) {
  if (tQFShader* p = tQFShader::Find(pName, false)) return p;
  // A name that starts with a slash is taken as a full path, so the engine's group is not put in
  // front of it.
  if (pName[0] == '/') return nullptr;
  char Path[tQFMaterial::MAX_NAME + 16];
  JoinName(Path, kShaderGroup, "/", pName);
  return tQFShader::Find(Path, false);
}

void ChunkFailed(const char* pText) { tQFAssetErr::Set(pText); }

}  // namespace

// Matrix slot for each UV transform. SetTransformUV points generators at these slots and
// ApplyTextureMatrix loads them, so both must index the same table. GX_TEXMTX0 stays out of it
// because the specular lookup uses that one.
const uint32_t tWIIMaterial::s_TexMtxTable[5] = {GX_TEXMTX2, GX_TEXMTX3, GX_TEXMTX4, GX_TEXMTX5, GX_TEXMTX6};

// ---------------------------------------------------------------------------
// Type record
// ---------------------------------------------------------------------------
tWIIMaterial::tType::tType() : tQFAsset::tType(tQFMaterial::TypeID, "Material") {
  RegisterChunkType(&EffectType());
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tWIIMaterial::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, kFile) tWIIMaterial(pName);
}

tQFAsset::tType* tWIIMaterial::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

tQFAsset::tType* tWIIMaterial::GetType() const { return GetAssetType(); }

tQFAsset::tChunk::tType* tWIIMaterial::tEffect::GetType() const { return &EffectType(); }

// ---------------------------------------------------------------------------
// The effect
// ---------------------------------------------------------------------------
tWIIMaterial::tEffect::tEffect(int32_t UniqueID, tQFAsset& rParent)
    : tQFMaterial::tEffect(UniqueID, rParent), m_NumBitmaps(0) {}

// Reads the fields in the order in which tQFMaterial::AddEffect writes them: shader name, map
// count, map names, blends, streams, reserved words. Running out of data at any point sets an
// error text and returns false, with the fields read so far left filled in.
bool tWIIMaterial::tEffect::Load(tQFAssetFile& rFile, int32_t, int32_t Version) {
  Reset();
  m_NumBitmaps = 0;
  if (Version != 1) {
    QFFAILF("Unknown Effect chunk version %d", Version);
    ChunkFailed("Unknown Effect chunk version");
    return false;
  }
  char Name[MAX_NAME];
  if (!rFile.GetStringRounded(Name, sizeof(Name))) {
    ChunkFailed("Effect chunk ends in its shader name");
    return false;
  }
  // A shader that cannot be found does not fail the load; BuildPasses later leaves out an effect
  // without one.
  if (Name[0]) m_pShader = FindEffectShader(Name);

  int32_t NumMaps = 0;
  if (!rFile.Get32(&NumMaps)) {
    ChunkFailed("Effect chunk ends before its map count");
    return false;
  }
  if (NumMaps < 0) {
    QFFAILF("Number of maps in material (%d) is negative!", NumMaps);
    ChunkFailed("Effect chunk has a negative map count");
    return false;
  }
  if (NumMaps > MAX_MAPS) {
    QFFAILF("Number of maps in material (%d) greater than MAX_PASSES (%d)", NumMaps, MAX_MAPS);
    ChunkFailed("Effect chunk has too many maps");
    return false;
  }
  m_NumBitmaps = NumMaps;
  for (int32_t i = 0; i < NumMaps; ++i) {
    if (!rFile.GetStringRounded(Name, sizeof(Name))) {
      ChunkFailed("Effect chunk ends in a map name");
      return false;
    }
    // An empty name leaves its slot without a bitmap but still uses up the index, so map i keeps
    // matching blend i.
    if (!Name[0]) continue;
    tQFBitmap* pBitmap = tQFBitmap::Find(Name);
    // The order of attempts is an existing bitmap, then a movie stream for names containing
    // ".avi", then the default bitmap. The slot stays null only if the default is not found
    // either.
    if (!pBitmap && std::strstr(Name, ".avi")) pBitmap = tQFFMV::AddStream(Name);
    if (!pBitmap) pBitmap = tQFBitmap::Find(kDefaultBitmap);
    m_pBitmap[i] = pBitmap;
  }
  // The fixed tail is read in three reads rather than word by word: the
  // blends (type, value) × 8, the streams (type, id) × 16, eight reserved
  // words.
  uint32_t Words[2 * MAX_STREAMS];
  if (!rFile.Get32s(Words, 2 * MAX_MAPS)) {
    ChunkFailed("Effect chunk ends in its blends");
    return false;
  }
  for (int32_t i = 0; i < MAX_MAPS; ++i) {
    m_Blend[i].m_BlendType = static_cast<tBlend>(static_cast<int32_t>(Words[2 * i]));
    // The value is a float stored as a word, so its bits are copied rather than its number
    // converted.
    std::memcpy(&m_Blend[i].m_BlendValue, &Words[2 * i + 1], 4);
  }
  if (!rFile.Get32s(Words, 2 * MAX_STREAMS)) {
    ChunkFailed("Effect chunk ends in its streams");
    return false;
  }
  for (int32_t i = 0; i < MAX_STREAMS; ++i)
    m_Stream[i] = tMaterialStream{static_cast<int32_t>(Words[2 * i]), static_cast<int32_t>(Words[2 * i + 1])};
  if (!rFile.Get32s(Words, 8)) {
    ChunkFailed("Effect chunk ends in its reserved words");
    return false;
  }
  return true;
}

uint32_t tWIIMaterial::tEffect::StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) {
  return (Flags & 1) ? 3u : tQFMaterial::tEffect::StartReference(rInAsset, rFromAsset, Flags);
}

bool tWIIMaterial::tEffect::EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) {
  if (!tQFMaterial::tEffect::EndReference(rInAsset, Flags, pRefChunk)) return false;
  // The bitmap count is a member of this class, so it is handed to the referencing chunk here. The
  // type check guards the cast.
  if (pRefChunk && pRefChunk != this && pRefChunk->GetTypeID() == TypeID)
    static_cast<tEffect*>(pRefChunk)->m_NumBitmaps = m_NumBitmaps;
  return true;
}

void tWIIMaterial::tEffect::SetBitmap(int32_t Map, tQFBitmap* pBitmap) {
  if (Map < 0 || Map >= MAX_MAPS) return;
  // The new bitmap is referenced before the old one is let go; if both are the same object, the
  // other order could drop its last reference.
  if (pBitmap) pBitmap->IncRef();
  if (m_pBitmap[Map]) m_pBitmap[Map]->DecRef();
  m_pBitmap[Map] = pBitmap;
}

void tWIIMaterial::tEffect::SetBlend(int32_t Map, tBlend Type, float Value) {
  if (Map < 0 || Map >= MAX_MAPS) return;
  m_Blend[Map] = tMaterialBlend{Type, Value};
}

void tWIIMaterial::tEffect::SetStream(int32_t Index, int32_t ID, int32_t Type) {
  if (Index < 0 || Index >= MAX_STREAMS) return;
  // The arguments come with the ID first, but the structure holds the type first.
  m_Stream[Index] = tMaterialStream{Type, ID};
}

// Replaces the bitmap in this effect's slots and in all passes of the material, since a pass may
// hold textures of several effects. The slots are swapped without IncRef or DecRef. The result
// counts changed slots, not changed pass textures; a null material limits the change to the slots.
int32_t tWIIMaterial::tEffect::Update(tQFMaterial* pMaterial, tQFBitmap* pOld, tQFBitmap* pNew) {
  int32_t Changed = 0;
  for (int32_t i = 0; i < m_NumBitmaps && i < MAX_MAPS; ++i)
    if (m_pBitmap[i] == pOld) {
      m_pBitmap[i] = pNew;
      ++Changed;
    }
  tWIIMaterial* pWII = static_cast<tWIIMaterial*>(pMaterial);
  for (int32_t p = 0; pWII && p < pWII->m_WII.nTEVs; ++p) {
    tTEV& Tev = pWII->m_WII.pTEVs[p];
    for (int32_t t = 0; t < Tev.GetNumTextures(); ++t)
      if (Tev.GetTexture(t) == pOld) Tev.SetTexture(t, static_cast<tWIIBitmap*>(pNew));
  }
  return Changed;
}

// Replaces the bitmap of one map and, unlike the other overload, only the first pass texture that
// matches it. The displaced bitmap is returned and its reference count is not touched here; a bad
// index or an empty slot gives null.
tQFBitmap* tWIIMaterial::tEffect::Update(tQFMaterial* pMaterial, int32_t Map, tQFBitmap* pNew) {
  if (Map < 0 || Map >= MAX_MAPS || !m_pBitmap[Map]) return nullptr;
  tQFBitmap* pOld = m_pBitmap[Map];
  m_pBitmap[Map] = pNew;
  tWIIMaterial* pWII = static_cast<tWIIMaterial*>(pMaterial);
  for (int32_t p = 0; pWII && p < pWII->m_WII.nTEVs; ++p) {
    tTEV& Tev = pWII->m_WII.pTEVs[p];
    for (int32_t t = 0; t < Tev.GetNumTextures(); ++t)
      if (Tev.GetTexture(t) == pOld) {
        Tev.SetTexture(t, static_cast<tWIIBitmap*>(pNew));
        return pOld;
      }
  }
  QFFAIL("Couldn't find bitmap in TEV's");
  return nullptr;
}

bool tWIIMaterial::tEffect::AddToTEV(tTEV* pTEV, int32_t& rBaseTexCoord) {
  tWIIShader* pShader = ShaderOf(this);
  if (!pShader || !pTEV) return false;
  // All four resources are checked before the shader adds anything, so an effect that does not fit
  // leaves this set-up unchanged and BuildPasses can try it in the next one.
  if (pShader->GetNumStagesReqd() > pTEV->GetNumRemainingStages() ||
      pShader->GetNumIndirectStagesReqd() > pTEV->GetNumRemainingIndirectStages() ||
      pShader->GetNumTexturesReqd() > pTEV->GetNumRemainingTextures() ||
      pShader->GetNumTexGensReqd() > pTEV->GetNumRemainingTexGens())
    return false;
  return pShader->AddToTEV(pTEV, this, rBaseTexCoord);
}

// ---------------------------------------------------------------------------
// The material
// ---------------------------------------------------------------------------
tWIIMaterial::tWIIMaterial(const char* pName) : tQFMaterial(pName) {
  m_WII = tPasses{0, nullptr};
  for (tEffect*& p : m_pEffect) p = nullptr;
  m_LoadedBlendType = tEffect::BLEND_NONE;
  m_bOverrideAlpha = false;
}

tWIIMaterial::~tWIIMaterial() { ReleasePasses(); }

void tWIIMaterial::ReleasePasses() {
  if (m_WII.pTEVs) {
    // The passes were constructed in place in a raw block, so their destructors are called by hand
    // before the block is released. Resetting m_WII afterwards makes a second call harmless.
    for (int32_t i = 0; i < m_WII.nTEVs; ++i) m_WII.pTEVs[i].~tTEV();
    tXQMem::Release(m_WII.pTEVs);
  }
  m_WII = tPasses{0, nullptr};
}

// Replaces the passes with Count copies from pFrom, or fresh ones if it is null. The method leaves
// nTEVs at 0, and the caller must set it after success, since ReleasePasses destroys only that
// many. A count of zero or less succeeds without a block.
bool tWIIMaterial::ClaimPasses(int32_t Count, const tTEV* pFrom) {
  ReleasePasses();
  if (Count <= 0) return true;
  void* p = tXQMem::Claim(static_cast<int32_t>(sizeof(tTEV)) * Count, XQMEM_NORMAL, __LINE__, kFile);
  if (!p) {
    QFFAIL("Unable to allocate memory for material TEVs");
    return false;
  }
  m_WII.pTEVs = static_cast<tTEV*>(p);
  for (int32_t i = 0; i < Count; ++i) new (&m_WII.pTEVs[i]) tTEV(pFrom ? pFrom[i] : FreshTEV());
  return true;
}

void tWIIMaterial::Reset() {
  ReleasePasses();
  // These pointers only refer to chunks in the asset's chunk list, so they are dropped here and
  // not deleted.
  for (tEffect*& p : m_pEffect) p = nullptr;
  m_LoadedBlendType = tEffect::BLEND_NONE;
  m_bOverrideAlpha = false;
  tQFMaterial::Reset();
}

int32_t tWIIMaterial::DoGetSize() {
  return static_cast<int32_t>(sizeof(*this)) + m_WII.nTEVs * static_cast<int32_t>(sizeof(tTEV));
}

bool tWIIMaterial::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  return tQFMaterial::StartLoad(rFile, DataSize, Version);
}

tQFMaterial::tEffect* tWIIMaterial::GetEffect(int32_t Index) {
  return Index >= 0 && Index < m_NumEffects && Index < MAX_EFFECTS ? m_pEffect[Index] : nullptr;
}

tTEV* tWIIMaterial::GetPass(int32_t Index) {
  return Index >= 0 && Index < m_WII.nTEVs ? &m_WII.pTEVs[Index] : nullptr;
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211. A second call would undo the first, so a
// loaded colour must go through it just once.
uint32_t tWIIMaterial::ConvertColour(uint32_t Colour, bool) {
  return (Colour >> 24) | ((Colour >> 8) & 0xFF00u) | ((Colour << 8) & 0xFF0000u) | (Colour << 24);
}

// ---------------------------------------------------------------------------
// Building the passes
// ---------------------------------------------------------------------------
bool tWIIMaterial::EndLoad(bool) {
  ReleasePasses();
  for (tEffect*& p : m_pEffect) p = nullptr;
  int32_t Found = 0;
  // Effects are numbered by their place in the chunk list, and chunks of other types are skipped.
  for (tChunk* p = GetChunks(); p && Found < m_NumEffects; p = p->Next())
    if (p->GetTypeID() == tEffect::TypeID) m_pEffect[Found++] = static_cast<tEffect*>(p);
  if (Found < m_NumEffects) {
    QFFAIL("Not enough shader chunks in material");
    // The effects that are there stay reachable; the material has no passes.
    m_NumEffects = Found;
    return false;
  }

  // The first blend of the first effect speaks for the whole material. This must be settled before
  // the passes are built, because BuildPasses reads m_Transparent to choose depth writing and
  // alpha testing.
  const tEffect::tMaterialBlend* pFirstBlend = m_NumEffects > 0 ? m_pEffect[0]->GetBlend(0) : nullptr;
  m_LoadedBlendType = pFirstBlend ? pFirstBlend->m_BlendType : tEffect::BLEND_NONE;
  if (m_LoadedBlendType != tEffect::BLEND_NONE) m_Transparent = 1;
  m_bOverrideAlpha = m_LoadedBlendType == tEffect::BLEND_BLENDED;

  ResetSort();
  m_Ambient = ConvertColour(m_Ambient, false);
  m_Diffuse = ConvertColour(m_Diffuse, false);
  m_Specular = ConvertColour(m_Specular, false);
  // Scales red, green and blue by the specular power and keeps alpha: 0x804020FF with a power of
  // 0.5 becomes 0x402010FF. The conversion above must come first, as it puts red in the top byte.
  // If all three end up zero, BuildPasses adds no specular lookup.
  const uint32_t Red = ScaledByte(static_cast<float>(m_Specular >> 24), m_SpecularPower);
  const uint32_t Green = ScaledByte(static_cast<float>((m_Specular >> 16) & 0xFF), m_SpecularPower);
  const uint32_t Blue = ScaledByte(static_cast<float>((m_Specular >> 8) & 0xFF), m_SpecularPower);
  m_Specular = (Red << 24) | (Green << 16) | (Blue << 8) | (m_Specular & 0xFF);

  // A material without effects has nothing to draw.
  if (m_NumEffects == 0) return true;

  const char* pName = GetName();
  const char* pDollar = std::strchr(pName, '$');
  bool bScripted = false;
  // In a name with a dollar sign the script is what follows the first one, so "rock$wet" uses
  // "wet". Without one, "rock" is scripted only if the file MShader/MSrock.tev exists.
  if (pDollar) {
    bScripted = BuildScriptedPasses(pDollar + 1);
  } else {
    char Path[MAX_NAME + 32];
    JoinName(Path, "MShader/MS", pName, ".tev");
    if (QFFile_Exists(Path)) bScripted = BuildScriptedPasses(pName);
  }
  // This also catches a scripted build that could not create its merged effect.
  if (!bScripted) BuildPasses();
  for (int32_t i = 0; i < m_WII.nTEVs; ++i) m_WII.pTEVs[i].SortTexCoordGens();
  return true;
}

// Replaces the material's effects with a single merged one and lets the scripted shader supply the
// passes through CopyTEVs. The only failure comes before any effect is touched, so EndLoad can
// still build ordinary passes from them.
bool tWIIMaterial::BuildScriptedPasses(const char* pScript) {
  // One effect takes every effect's maps and streams.
  tEffect* pMerged = static_cast<tEffect*>(CreateChunk(tEffect::TypeID, 1));
  if (!pMerged) return false;
  int32_t Slot = 0;
  bool bTooMany = false;
  int32_t NumStreams = 0;
  for (int32_t e = 0; e < m_NumEffects; ++e) {
    tEffect* pEffect = m_pEffect[e];
    for (int32_t m = 0; m < pEffect->GetNumMaps() && m < MAX_MAPS; ++m) {
      if (Slot >= MAX_MAPS) {
        bTooMany = true;
        break;
      }
      // SetBitmap takes a reference of its own, which the bitmap needs because the source effects
      // are deleted further down.
      pMerged->SetBitmap(Slot, pEffect->GetBitmap(m));
      const tEffect::tMaterialBlend* pBlend = pEffect->GetBlend(m);
      pMerged->SetBlend(Slot, pBlend->m_BlendType, pBlend->m_BlendValue);
      ++Slot;
    }
    for (int32_t s = 0; s < MAX_STREAMS; ++s) {
      const tEffect::tMaterialStream Stream = *pEffect->GetStream(s);
      if (Stream.m_StreamType == DATA_END) break;
      bool bKnown = false;
      // A stream that is already in the merged list is dropped, except for UV streams, which are
      // kept even when repeated. Two effects that both list the same non-UV stream and one UV
      // stream merge into three entries.
      if (Stream.m_StreamType != DATA_UV)
        for (int32_t k = 0; k < NumStreams; ++k) {
          const tEffect::tMaterialStream* p = pMerged->GetStream(k);
          bKnown = bKnown || (p->m_StreamType == Stream.m_StreamType && p->m_StreamID == Stream.m_StreamID);
        }
      if (bKnown || NumStreams >= MAX_STREAMS) continue;
      pMerged->SetStream(NumStreams++, Stream.m_StreamID, Stream.m_StreamType);
      // The list is closed again after each added stream; a completely full list has no end mark
      // and is bounded by MAX_STREAMS.
      if (NumStreams < MAX_STREAMS) pMerged->SetStream(NumStreams, 0, DATA_END);
    }
  }
  QFASSERTF(!bTooMany, "More than %d maps in the effects of material %s: the rest are left out", MAX_MAPS, GetName());
  for (int32_t m = Slot; m < MAX_MAPS; ++m) pMerged->SetBlend(m, tEffect::BLEND_NONE, 0.0f);
  pMerged->SetNumMaps(Slot);

  // This loop still needs the old effect count, so the count is set to 1 only after the old chunks
  // are gone.
  for (int32_t e = 0; e < m_NumEffects; ++e) {
    DeleteChunk(m_pEffect[e]);
    m_pEffect[e] = nullptr;
  }
  m_pEffect[0] = pMerged;
  m_NumEffects = 1;

  // The shader lives among the engine's shaders; this thread's group comes
  // back afterwards.
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  // The engine's shader group has to be current for the lookup, because the script's name carries
  // no path. The second argument of Find asks for a placeholder if the shader is not there yet.
  tQFAssetPool::CreateGroup(kShaderGroup, true);
  tQFShader* pShader = tQFShader::Find(pScript, true);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  pMerged->SetShader(pShader);
  if (pShader) static_cast<tWIIShader*>(pShader)->CopyTEVs(this);
  // True is returned even without a shader, so EndLoad does not go on to build ordinary passes
  // from the merged effect.
  return true;
}

// Packs the effects in order: an effect goes into the current pass if it fits, otherwise into a
// new one, and earlier passes are not tried again. If two effects fit together and a third does
// not, two passes result. The work is done in the thread's scratch passes, and only the number
// really used is copied into the material.
void tWIIMaterial::BuildPasses() {
  ReleasePasses();
  const int32_t Claimed = m_NumEffects + 1;
  tPassScratch& rScratch = PassScratch();
  rScratch.Begin();
  int32_t NumPasses = 0;
  int32_t BaseTexCoord = 0;
  bool bSpecular = false;
  for (int32_t e = 0; e < m_NumEffects; ++e) {
    tEffect* pEffect = m_pEffect[e];
    tWIIShader* pShader = ShaderOf(pEffect);
    // The first effect opens a pass even if its shader is missing, so a material whose effects all
    // lack shaders still ends up with one fresh pass.
    if (NumPasses < 1) NumPasses = 1;
    if (!pShader) {
      QFFAILF("Effect %d of material %s has no shader: it is left out", e, GetName());
      continue;
    }
    if (pShader->IsSpecular()) {
      QFASSERTF(!bSpecular, "Found multiple specular effects (%s)", GetName());
      bSpecular = true;
    }
    const int32_t Pass = NumPasses - 1;
    tTEV* pTEV = rScratch.Get(Pass);
    // Must be read before AddToTEV adds stages. An effect that finds this pass empty sets the
    // pass's blend, depth and alpha state, and effects added to the pass later share it.
    const bool bFirst = pTEV->GetNumStages() == 0;
    if (!pEffect->AddToTEV(pTEV, BaseTexCoord)) {
      if (Pass + 1 < Claimed) {
        ++NumPasses;
        tTEV* pNext = rScratch.Get(Pass + 1);
        if (!pEffect->AddToTEV(pNext, BaseTexCoord)) {
          QFFAIL("Couldn't add effect to TEV-block!");
          // The scratch already counts this pass as made fresh and would hand it out again as it
          // is, so whatever the failed attempt left in it has to be cleared. Lowering the count
          // lets the next effect try the earlier pass again.
          pNext->Reset();
          --NumPasses;
        }
      }
    }
    if (bFirst) {
      const tEffect::tMaterialBlend* pBlend = pEffect->GetBlend(0);
      SetBlendMode(pTEV, pBlend->m_BlendType);
      // Transparent materials are tested against the depth buffer but do not write to it, so they
      // do not hide what is drawn behind them later.
      pTEV->SetZMode(GX_TRUE, GX_LEQUAL, m_Transparent ? GX_FALSE : GX_TRUE);
      const tQFBitmap* pMap = pEffect->GetNumMaps() > 0 ? pEffect->GetBitmap(0) : nullptr;
      // An opaque material whose first bitmap has alpha is drawn as a cut-out: an alpha of 8 is
      // rejected, 9 passes. This has to follow SetBlendMode, which sets an alpha compare of its
      // own for BLEND_NONE.
      if (!m_Transparent && pMap && pMap->GetAlpha())
        pTEV->SetAlphaCompare(GX_GEQUAL, 9, GX_AOP_AND, GX_ALWAYS, 0);
      else
        pTEV->SetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    }
  }
  // The lookup is added only if no effect brings its own specular shader and the scaled colour is
  // not black. It goes into the last pass, or into an extra one when that pass has no stage left;
  // the one pass claimed beyond the effects is meant for this.
  if (!bSpecular && (m_Specular & 0xFFFFFF00u) && NumPasses > 0) {
    tTEV* pLast = rScratch.Get(NumPasses - 1);
    if (pLast->GetNumStages() >= tTEV::MAX_STAGES && NumPasses < Claimed) pLast = rScratch.Get(NumPasses++);
    AddSpecularTexLookup(pLast, GX_CC_CPREV, GX_TEVPREV);
  }
  // Passes the build never reached are fresh ones.
  if (NumPasses > 0) rScratch.Get(NumPasses - 1);
  // The count is set only after the copy succeeded, so a failed allocation leaves a material with
  // no passes instead of a count without a block.
  if (ClaimPasses(NumPasses, rScratch.m_Pass)) m_WII.nTEVs = NumPasses;
}

// Averaged, blended and light-map types share one mode. A type not listed leaves the pass as it
// was, and only BLEND_NONE also touches the alpha compare.
void tWIIMaterial::SetBlendMode(tTEV* pTEV, int32_t BlendType) {
  if (!pTEV) return;
  switch (BlendType) {
    case tEffect::BLEND_NONE:
      pTEV->SetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
      pTEV->SetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
      break;
    case tEffect::BLEND_ADDITIVE:
      pTEV->SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
      break;
    case tEffect::BLEND_SUBTRACTIVE:
      pTEV->SetBlendMode(GX_BM_SUBTRACT, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
      break;
    case tEffect::BLEND_AVERAGED:
    case tEffect::BLEND_BLENDED:
    case tEffect::BLEND_LIGHTMAP:
      pTEV->SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
      break;
    case tEffect::BLEND_MODULATEADD:
      pTEV->SetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_SRCALPHA, GX_LO_NOOP);
      break;
    default:
      break;
  }
}

void tWIIMaterial::SetBlendMode(int32_t BlendType) {
  // The member, the first effect's blend and the first pass are changed together so that they
  // agree. Depth writing and the alpha override keep what the load gave them.
  m_LoadedBlendType = BlendType;
  if (tQFMaterial::tEffect* pEffect = GetEffect(0)) pEffect->GetBlend(0)->m_BlendType = static_cast<tEffect::tBlend>(BlendType);
  SetBlendMode(GetPass(0), BlendType);
}

void tWIIMaterial::AddSpecularTexLookup(tTEV* pTEV, uint32_t ColourArg, uint32_t OutputReg) {
  if (!pTEV) return;
  tTEV::tStage* pStage = pTEV->AddStage();
  if (!pStage) return;
  // Must come before the generator is added, which reads the matrix back through GetSpecularMtxID.
  pTEV->SetSpecularShader(GX_TEXMTX0);
  tWIIBitmap* pSpecular = SpecularBitmap();
  QFASSERT(pSpecular != nullptr, "Failed to find specular texture");
  // Without the bitmap the stage is still added, but with no texture map.
  const GXTexMapID Map = pSpecular ? pTEV->AddTexture(pSpecular) : GX_TEXMAP_NULL;
  const GXTexCoordID Coord = pTEV->AddTexCoordGen(GX_TG_MTX2x4, GX_TG_NRM, pTEV->GetSpecularMtxID(), GX_FALSE,
                                                  GX_PTIDENTITY);
  pStage->SetTevOrder(Coord, Map, GX_COLOR1A1);
  // The stage computes rasterised colour times texture plus ColourArg, so the highlight is added
  // on top of the earlier result. The alpha stage passes the previous alpha through.
  pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_RASC, GX_CC_TEXC, static_cast<GXTevColorArg>(ColourArg));
  pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, static_cast<GXTevRegID>(OutputReg));
  pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, static_cast<GXTevRegID>(OutputReg));
}

// ---------------------------------------------------------------------------
// Applying a pass
// ---------------------------------------------------------------------------
namespace {

GXCullMode ToGXCull(tQFMaterial::tCullMode Mode) {
  return Mode == tQFMaterial::CULL_CW    ? GX_CULL_FRONT
         : Mode == tQFMaterial::CULL_CCW ? GX_CULL_BACK
                                         : GX_CULL_NONE;
}

// The light-buffer lookups of a shadowed draw, after the set-up's own
// stages.  Apart from ApplyPass so that a draw without them pays nothing.
[[gnu::noinline]] void AddLightBuffers(const tTEV& Tev, const tWIIMaterialDraw& rDraw, const tWIIMaterial& rMaterial) {
  int32_t Added = 0;
  bool bLeftOut = false;
  for (int32_t i = 0; i < rDraw.m_NumLights && Added < kMaxLightBuffers; ++i) {
    const tQFLight* pLight = rDraw.m_pLights[i];
    tWIIBitmap* pBuffer = pLight ? pLight->GetLightBuffer() : nullptr;
    if (!pBuffer) continue;
    // Lights without occluders are passed over unless the highest shadow quality is asked for.
    // Added does not grow for a light that is passed over, so it uses up no slot.
    if (pLight->GetOccluderCount() <= 0 && !rDraw.m_bHighestShadowQuality) continue;
    // Lookups take the slots right behind the set-up's own: with 2 textures in the set-up, the
    // first light uses map 2 and the second map 3. The first slot beyond a hardware limit ends the
    // loop.
    const int32_t Map = Tev.GetNumTextures() + Added;
    const int32_t Coord = Tev.GetNumTexGens() + Added;
    const int32_t Stage = Tev.GetNumStages() + Added;
    if (Map >= kHardwareMaps || Coord >= kHardwareTexGens || Stage >= kHardwareStages) {
      bLeftOut = true;
      break;
    }
    pBuffer->UseTexture(static_cast<GXTexMapID>(Map), GX_TLUT0);
    GXSetNumTexGens(static_cast<uint8_t>(Coord + 1));
    GXSetTexCoordGen2(static_cast<GXTexCoordID>(Coord), GX_TG_MTX3x4, GX_TG_POS, pLight->GetLightBufferTexMtx(),
                      GX_FALSE, GX_PTIDENTITY);
    const GXTevStageID StageID = static_cast<GXTevStageID>(Stage);
    GXSetNumTevStages(static_cast<uint8_t>(Stage + 1));
    GXSetTevDirect(StageID);
    GXSetTevSwapMode(StageID, GX_TEV_SWAP0, GX_TEV_SWAP0);
    GXSetTevOrder(StageID, static_cast<GXTexCoordID>(Coord), static_cast<GXTexMapID>(Map), GX_COLOR_NULL);
    // The texture blends between the two other inputs: black texels keep the previous colour,
    // white ones replace it with the rasterised input. Alpha is passed through unchanged.
    GXSetTevColorIn(StageID, GX_CC_CPREV, GX_CC_RASC, GX_CC_TEXC, GX_CC_ZERO);
    GXSetTevAlphaIn(StageID, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevColorOp(StageID, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(StageID, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    ++Added;
  }
  QFASSERTF(!bLeftOut, "Light buffers of material %s left out: the pass has no room for them", rMaterial.GetName());
  // The pipeline now holds more than the set-up's mirror knows.
  if (Added > 0) tTEV::SetDirty();
}

}  // namespace

// Inline here: ApplyPass computes it for every pass it applies.
inline uint32_t tWIIMaterial::DiffuseColour(const tWIIMaterialDraw* pDraw, bool bAlpha) const {
  const tWIIShader* pShader = m_NumEffects > 0 ? ShaderOf(m_pEffect[0]) : nullptr;
  const bool bUntextured = pShader && pShader->IsUntextured();
  // Textured passes start from white so that the material's colour does not tint them, unless the
  // model's flag asks for it.
  uint32_t Colour = bUntextured || (pDraw && (pDraw->m_ModelFlags & kModelFlagMaterialDiffuse)) ? m_Diffuse : 0xFFFFFFFFu;
  if (bAlpha && m_bOverrideAlpha && m_NumEffects > 0) {
    // The blend value is read on each call, so a change through SetBlend shows without rebuilding
    // the passes. White with a value of 0.5 becomes 0xFFFFFF7F, as 127.5 is cut to 127.
    const float Value = m_pEffect[0]->GetBlend(0)->m_BlendValue;
    Colour = (Colour & 0xFFFFFF00u) | ScaledByte(static_cast<float>(Colour & 0xFF), Value);
  }
  return Colour;
}

uint32_t tWIIMaterial::GetDiffuseColour(const tTEV*, const tWIIMaterialDraw* pDraw, bool bAlpha) const {
  return DiffuseColour(pDraw, bAlpha);
}

void tWIIMaterial::ApplyCullMode() { MSScreen_SetCullMode(ToGXCull(m_CullMode)); }

void tWIIMaterial::ApplyPass(int32_t Pass, uint32_t BiasZ, const tWIIMaterialDraw* pDraw, const msmatrix* pMatrix,
                             bool bShadows) {
  // Cast to unsigned, a negative index becomes a very large one, so a single comparison rejects
  // both ends of the range.
  if (static_cast<uint32_t>(Pass) >= static_cast<uint32_t>(m_WII.nTEVs)) {
    QFFAIL("iPass >= 0 && iPass < m_WII.nTEVs");
    return;
  }
  tTEV& Tev = m_WII.pTEVs[Pass];
  tWIIModel* pModel = pDraw ? pDraw->m_pModel : nullptr;
  if (bShadows && BiasZ == 0 && pDraw) [[unlikely]] {
    Tev.Apply(BiasZ, pModel, this, pMatrix);
    // Must follow Apply, since the lookups occupy the stages, maps and generators directly behind
    // those the set-up has just loaded.
    AddLightBuffers(Tev, *pDraw, *this);
  } else {
    // Only the material and the model are needed after the set-up's apply.
    Tev.Apply(BiasZ, pModel, this, pMatrix);
  }

  tTEV::SetPassChanColours(DiffuseColour(pDraw, true), 0xFFFFFFFFu, m_Specular);
  MSScreen_SetCullMode(ToGXCull(m_CullMode));
  if ((m_Flags & FLAG_TRANSFORMUV) && m_pTransformUV) ApplyTextureMatrix();
}

void tWIIMaterial::ApplyTextureMatrix() {
  if (!m_pTransformUV) return;
  if (!gQFTrig.pSinTable) QFTrig_Initialise();
  // Transforms beyond the limit are not loaded; SetTransformUV assigns no matrix to such an index
  // either.
  const int32_t Count = m_TransformUVSize < MAX_UV_TRANSFORMS ? m_TransformUVSize : MAX_UV_TRANSFORMS;
  for (int32_t i = 0; i < Count; ++i) {
    const tTransformUV& r = m_pTransformUV[i];
    Mtx m;
    PSMTXIdentity(m);
    if (r.TransformRotation != 0) {
      const float s = QFTrig_Sin(r.TransformRotation), c = QFTrig_Cos(r.TransformRotation);
      m[0][0] = c;
      m[0][1] = -s;
      m[1][0] = s;
      m[1][1] = c;
    }
    if (r.TransformScale[0] != 1.0f || r.TransformScale[1] != 1.0f)
      for (int32_t k = 0; k < 4; ++k) {
        // Scaling comes after the rotation and before the translation, so the offset itself is not
        // scaled: with scale 2 and offset 0.5, a coordinate of 0.25 becomes 1.0.
        m[0][k] *= r.TransformScale[0];
        m[1][k] *= r.TransformScale[1];
      }
    m[0][3] += r.TransformTranslation[0];
    m[1][3] += r.TransformTranslation[1];
    GXLoadTexMtxImm(m, s_TexMtxTable[i], GX_MTX2x4);
  }
}

bool tWIIMaterial::SetTransformUV(bool bEnable, tQFBitmap** ppBitmaps, int32_t Count) {
  if (!tQFMaterial::SetTransformUV(bEnable, ppBitmaps, Count)) return false;
  QFASSERTL(!bEnable || m_TransformUVSize <= MAX_UV_TRANSFORMS, ASSERT_IMPORTANT, "Too many UV Transforms for Wii");
  for (int32_t p = 0; p < m_WII.nTEVs; ++p) {
    tTEV& Tev = m_WII.pTEVs[p];
    for (int32_t s = 0; s < Tev.GetNumStages(); ++s) {
      tTEV::tStage* pStage = Tev.GetStage(s);
      const uint32_t Coord = pStage->GetTexCoordID(), Map = pStage->GetTexMapID();
      // The unsigned comparison skips stages without a generator or texture, because the
      // hardware's null IDs are larger than any real count.
      if (Coord >= static_cast<uint32_t>(Tev.GetNumTexGens()) || Map >= static_cast<uint32_t>(Tev.GetNumTextures()))
        continue;
      int32_t Index = 0;
      // Without a bitmap list, all textured stages use transform 0. With one, a stage takes the
      // position of its texture in the list, and stages whose texture is not listed are left
      // alone.
      if (ppBitmaps) {
        Index = -1;
        for (int32_t i = 0; i < Count; ++i)
          if (static_cast<tQFBitmap*>(Tev.GetTexture(static_cast<int32_t>(Map))) == ppBitmaps[i]) {
            Index = i;
            break;
          }
        if (Index < 0) continue;
      }
      tTEV::tTexGen* pGen = Tev.GetTexGen(static_cast<int32_t>(Coord));
      if (!pGen) continue;
      if (bEnable) {
        // Only generators still on the identity matrix are moved, so specular and reflection
        // generators keep their own. Switching off likewise resets only matrices from GX_TEXMTX2
        // up, which spares the specular lookup's GX_TEXMTX0.
        if (Index < MAX_UV_TRANSFORMS && pGen->GetMtxID() == GX_IDENTITY) pGen->SetMtxID(s_TexMtxTable[Index]);
      } else if (pGen->GetMtxID() >= GX_TEXMTX2 && pGen->GetMtxID() <= GX_TEXMTX9) {
        pGen->SetMtxID(GX_IDENTITY);
      }
    }
  }
  tTEV::SetDirty();
  return true;
}

void tWIIMaterial::SetAlphaTest(uint32_t Ref, uint32_t Func) {
  // Indexed by Func from 1 to 8; the range check keeps entry 0 from being used. A Func of 7 with a
  // Ref of 128 lets alpha values of 128 and above pass.
  static const GXCompare s_Compare[9] = {GX_NEVER, GX_NEVER, GX_LESS, GX_EQUAL, GX_LEQUAL,
                                         GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS};
  if (Func < 1 || Func > 8) {
    QFFAILF("Unexpected AlphaFunc (%d)", static_cast<int32_t>(Func));
    return;
  }
  tQFMaterial::SetAlphaTest(Ref, Func);
  // Never and always do not depend on the reference, so it is set to 0 for them; otherwise only
  // the low byte of Ref is used.
  const uint8_t Reference = (Func == 1 || Func == 8) ? 0 : static_cast<uint8_t>(Ref);
  if (tTEV* pPass = GetPass(0)) pPass->SetAlphaCompare(s_Compare[Func], Reference, GX_AOP_AND, GX_ALWAYS, 0);
}

void tWIIMaterial::SetMShaderConstant(int32_t Unit, int32_t ID, const void* pValues, int32_t Type, int32_t Size,
                                      bool, int32_t EffectNum) {
  if (Unit != 1) {
    QFFAIL("WII hardware does not support vertex shaders");
    return;
  }
  if (!pValues) {
    QFFAIL("pValues cannot be NULL");
    return;
  }
  // The size selects the kind of constant: 1 is a constant colour, 8 and 12 are the floats of a
  // 2x4 or 3x4 texture matrix.
  if (Size != 1 && Size != 8 && Size != 12) {
    QFFAIL("Size does not match supported inputs");
    return;
  }
  tTEV* pPass = GetPass(EffectNum);
  if (!pPass) {
    QFFAIL("Invalid effect index");
    return;
  }
  if (Size == 1) {
    GXColor Colour;
    if (Type == 1) {
      float Value;
      std::memcpy(&Value, pValues, 4);
      // Written as a negated range test so that NaN is refused too. An accepted value fills all
      // four channels: 0.5 becomes 127 in each.
      if (!(Value >= 0.0f && Value <= 1.0f)) {
        QFFAIL("float multiplers must be in the range of 0-1 on Wii");
        return;
      }
      const uint8_t Byte = static_cast<uint8_t>(ScaledByte(Value, 255.0f));
      Colour = GXColor{Byte, Byte, Byte, Byte};
    } else {
      if (Type != 2) {
        QFFAIL("Unsupported type - Konstants must have integer values");
        return;
      }
      uint32_t Word;
      std::memcpy(&Word, pValues, 4);
      Colour = ToGX(Word);
    }
    pPass->SetKonstant32(Colour, static_cast<GXTevKColorSel>(ID));
    tTEV::SetDirty();
    return;
  }
  if (Type != 1) {
    QFFAIL("Unsupported type - Matrices must have floating point values");
    return;
  }
  msmatrix Matrix;
  std::memset(&Matrix, 0, sizeof(Matrix));
  // Copies 32 or 48 bytes; the rest of the matrix stays zero from the memset.
  std::memcpy(Matrix.m, pValues, static_cast<size_t>(Size) * 4);
  // The matrix goes through a static call and is not stored in pPass, which here only had to
  // exist.
  tTEV::SetTextureMtx(static_cast<uint32_t>(ID), Size == 8 ? GX_MTX2x4 : GX_MTX3x4, &Matrix);
}

void tWIIMaterial::ConvertReflectionToDiffuse(int32_t) {
  tTEV* pPass = GetPass(0);
  // The identity matrix means that the pass has no reflection set up; the search is then skipped
  // and the failure is reported.
  const uint32_t Reflection = pPass ? pPass->GetReflectionMtxID() : GX_IDENTITY;
  for (int32_t s = 0; pPass && Reflection != GX_IDENTITY && s < pPass->GetNumStages(); ++s) {
    tTEV::tStage* pStage = pPass->GetStage(s);
    const uint32_t Coord = pStage->GetTexCoordID();
    if (Coord >= static_cast<uint32_t>(pPass->GetNumTexGens())) continue;
    tTEV::tTexGen* pGen = pPass->GetTexGen(static_cast<int32_t>(Coord));
    if (!pGen || pGen->GetMtxID() != Reflection) continue;
    // Clears the pass's reflection matrix, then turns the generator into a plain copy of the first
    // texture coordinate and lets the stage use the diffuse channel. Only the first matching stage
    // is converted.
    pPass->SetReflectionShader(GX_IDENTITY);
    pGen->SetParams(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    pStage->SetTevOrder(pStage->GetTexCoordID(), pStage->GetTexMapID(), GX_COLOR0A0);
    tTEV::SetDirty();
    return;
  }
  QFFAILF("Failed to find reflection stage specified in XML (Material: %s)", GetName());
}

// Draws the material on a 2D rectangle, once per pass, with no model or matrix. Lighting is off,
// so the colour comes from the channel register set before each pass.
void tWIIMaterial::Render(float X, float Y, float Width, float Height) {
  MSScreen_Set2D(true, true);
  tWIILightManager::Get()->DisableLights(GX_SRC_REG);
  ApplyCullMode();
  // The descriptors are cleared so that a vertex consists only of the position and one texture
  // coordinate. The calls between GXBegin and GXEnd must send exactly these, in this order, for
  // all 4 vertices.
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  // Generators moved to a UV transform's matrix read it here too.
  if ((m_Flags & FLAG_TRANSFORMUV) && m_pTransformUV) ApplyTextureMatrix();
  for (int32_t p = 0; p < m_WII.nTEVs; ++p) {
    tTEV& Tev = m_WII.pTEVs[p];
    tTEV::SetChanMatColor(GX_COLOR0A0, ToGX(DiffuseColour(nullptr, true)));
    Tev.Apply(0, nullptr, this, nullptr);
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
    GXPosition2f32(X, Y);
    GXTexCoord2f32(0.0f, 0.0f);
    GXPosition2f32(X + Width, Y);
    GXTexCoord2f32(1.0f, 0.0f);
    GXPosition2f32(X, Y + Height);
    GXTexCoord2f32(0.0f, 1.0f);
    GXPosition2f32(X + Width, Y + Height);
    GXTexCoord2f32(1.0f, 1.0f);
    GXEnd();
  }
}

// ---------------------------------------------------------------------------
// Reference copies
// ---------------------------------------------------------------------------
bool tWIIMaterial::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFMaterial::StartReference(rFromAsset, Flags)) return false;
  m_Flags = static_cast<const tWIIMaterial&>(rFromAsset).m_Flags;
  return true;
}

bool tWIIMaterial::EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) {
  if (!tQFMaterial::EndReference(rFromAsset, Flags, ErrorOccured)) return false;
  const tWIIMaterial& rFrom = static_cast<const tWIIMaterial&>(rFromAsset);
  // The passes are copied, not shared, so later changes to one material's passes do not reach the
  // other. ClaimPasses has already constructed them, which is why the loop below can assign.
  if (!ClaimPasses(rFrom.m_WII.nTEVs)) return false;
  m_WII.nTEVs = rFrom.m_WII.nTEVs;
  for (int32_t i = 0; i < m_WII.nTEVs; ++i) m_WII.pTEVs[i] = rFrom.m_WII.pTEVs[i];
  m_LoadedBlendType = rFrom.m_LoadedBlendType;
  m_bOverrideAlpha = rFrom.m_bOverrideAlpha;
  // The pointers must lead to this material's own chunks and not to those of the source, so they
  // are collected anew. The effect count is lowered if fewer chunks are here than it says.
  for (tEffect*& p : m_pEffect) p = nullptr;
  int32_t Found = 0;
  for (tChunk* p = GetChunks(); p && Found < MAX_EFFECTS; p = p->Next())
    if (p->GetTypeID() == tEffect::TypeID) m_pEffect[Found++] = static_cast<tEffect*>(p);
  if (m_NumEffects > Found) m_NumEffects = Found;
  return true;
}
