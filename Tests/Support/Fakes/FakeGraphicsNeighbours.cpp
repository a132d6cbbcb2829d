#include "Support/Fakes/FakeGraphicsNeighbours.h"

#include <algorithm>
#include <map>

#include "Platform/GXHost.h"
#include "QFAsset/QFAssetPool.h"
#include "QFLight/QFLight.h"
#include "XQMem/XQMem.h"

namespace {

struct tModelRecord {
  uint32_t m_Flags = 0;
  bool m_bHasStack = false;
  msmatrix m_Stack;
  bool m_bHasBound = false;
  tQFModel::tBounds m_Bounds;
  qfvector m_Centre{0.0f, 0.0f, 0.0f};
};

struct tMaterialRecord {
  uint32_t m_Flags = 0;
  uint32_t m_Specular = 0;
  float m_Shininess = 1.0f;
  std::vector<tTEV*> m_Passes;
};

// A bitmap whose header fields the fake may set.
class tFakeBitmap : public tWIIBitmap {
 public:
  explicit tFakeBitmap(const char* pName) : tWIIBitmap(pName) {}
  void SetSize(int32_t Width, int32_t Height, int32_t SpriteWidth, int32_t SpriteHeight, uint8_t BitmapType) {
    m_Width = static_cast<int16_t>(Width);
    m_Height = static_cast<int16_t>(Height);
    m_SpriteWidth = static_cast<int16_t>(SpriteWidth);
    m_SpriteHeight = static_cast<int16_t>(SpriteHeight);
    m_BitmapType = BitmapType;
  }
};

// The bitmap type record: fake bitmaps.
class tFakeBitmapType : public tQFAsset::tType {
 public:
  tFakeBitmapType() : tQFAsset::tType(tQFBitmap::TypeID, "Bitmap") {}
  tQFAsset* DoCreate(const char* pName) override {
    return new (XQMEM_NORMAL, __LINE__, "FakeBitmap") tFakeBitmap(pName);
  }
};

// A texture of a bitmap's own, in the console's layout.
struct tTexture {
  std::vector<uint8_t> m_Storage;  // over-sized so that the texels start 32-byte aligned
  GXTexObj m_TexObj;
};

struct tFakes {
  std::vector<tWIIBitmap*> m_Bitmaps;
  std::map<const tWIIBitmap*, tTexture> m_Textures;
  std::vector<tFakeBinding> m_Bindings;
  std::map<const void*, tModelRecord> m_Models;
  std::map<const void*, tMaterialRecord> m_Materials;
  std::vector<std::string> m_Events;
  // What a bitmap without a texture binds: 8×8 white I8 texels.
  alignas(32) uint8_t m_Texels[64];
  GXTexObj m_TexObj;
  bool m_bTexObj = false;

  tFakes() { Reset(); }
  void Reset() {
    m_Bindings.clear();
    m_Textures.clear();
    for (tWIIBitmap* p : m_Bitmaps) QFDelete(p);
    m_Bitmaps.clear();
    m_Models.clear();
    m_Materials.clear();
    m_Events.clear();
  }
};

tFakes& Fakes() {
  static tFakes s_Fakes;
  return s_Fakes;
}

const tModelRecord* FindModel(const void* p) {
  auto It = Fakes().m_Models.find(p);
  return It == Fakes().m_Models.end() ? nullptr : &It->second;
}

const tMaterialRecord* FindMaterial(const void* p) {
  auto It = Fakes().m_Materials.find(p);
  return It == Fakes().m_Materials.end() ? nullptr : &It->second;
}

tFakeBitmap* FindFakeBitmap(tWIIBitmap* pBitmap) {
  const std::vector<tWIIBitmap*>& All = Fakes().m_Bitmaps;
  return std::find(All.begin(), All.end(), pBitmap) != All.end() ? static_cast<tFakeBitmap*>(pBitmap) : nullptr;
}

}  // namespace

void FakeGraphics_Reset() { Fakes().Reset(); }

tQFAsset::tType* FakeGraphics_BitmapType() {
  static tFakeBitmapType s_Type;
  static const bool s_bRegistered = [] {
    tQFAssetPool::RegisterAssetType(s_Type);
    return true;
  }();
  (void)s_bRegistered;
  return &s_Type;
}

tWIIBitmap* FakeGraphics_NewBitmap(const char* pName, tQFAssetGroup* pGroup) {
  tWIIBitmap* pBitmap = static_cast<tWIIBitmap*>(FakeGraphics_BitmapType()->DoCreate(pName));
  if (!pBitmap) return nullptr;
  if (pGroup) pGroup->InsertAsset(*pBitmap);
  Fakes().m_Bitmaps.push_back(pBitmap);
  return pBitmap;
}

void FakeGraphics_SetBitmapSize(tWIIBitmap* pBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth,
                                int32_t SpriteHeight, uint8_t BitmapType) {
  if (tFakeBitmap* p = FindFakeBitmap(pBitmap)) p->SetSize(Width, Height, SpriteWidth, SpriteHeight, BitmapType);
}

bool FakeGraphics_SetBitmapTexture(tWIIBitmap* pBitmap, uint32_t Format, const uint8_t* pRGBA, int32_t Width,
                                   int32_t Height, int32_t SpriteWidth, int32_t SpriteHeight) {
  tFakeBitmap* pFake = FindFakeBitmap(pBitmap);
  if (!pFake || Width <= 0 || Height <= 0 || Width > 1024 || Height > 1024) return false;
  const uint16_t W = static_cast<uint16_t>(Width), H = static_cast<uint16_t>(Height);
  const uint32_t Bytes = GXGetTexBufferSize(W, H, Format, GX_FALSE, 0);
  tTexture& rTexture = Fakes().m_Textures[pBitmap];
  rTexture.m_Storage.assign(Bytes + 32, 0);
  uint8_t* pTexels = rTexture.m_Storage.data();
  pTexels += (32 - reinterpret_cast<uintptr_t>(pTexels) % 32) % 32;
  if (!HostGXEncodeTexture(Format, pRGBA, W, H, pTexels, Bytes)) {
    Fakes().m_Textures.erase(pBitmap);
    return false;
  }
  GXInitTexObj(&rTexture.m_TexObj, pTexels, W, H, static_cast<GXTexFmt>(Format), GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(&rTexture.m_TexObj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
  const bool bSprite = SpriteWidth > 0 && SpriteHeight > 0;
  pFake->SetSize(Width, Height, bSprite ? SpriteWidth : Width, bSprite ? SpriteHeight : Height,
                 bSprite ? tQFBitmap::BITMAP_SPRITE : tQFBitmap::BITMAP_NORMAL);
  return true;
}

const std::vector<tFakeBinding>& FakeGraphics_Bindings() { return Fakes().m_Bindings; }

void FakeGraphics_ClearBindings() { Fakes().m_Bindings.clear(); }

void FakeGraphics_SetModel(const tWIIModel* pModel, uint32_t Flags, const msmatrix* pStack, const qfvector* pCentre) {
  tModelRecord& r = Fakes().m_Models[static_cast<const tQFModel*>(pModel)];
  r.m_Flags = Flags;
  r.m_bHasStack = pStack != nullptr;
  if (pStack) r.m_Stack = *pStack;
  r.m_bHasBound = pCentre != nullptr;
  if (pCentre) r.m_Centre = *pCentre;
}

void FakeGraphics_SetMaterial(const tWIIMaterial* pMaterial, uint32_t Flags, uint32_t Specular, float Shininess) {
  tMaterialRecord& r = Fakes().m_Materials[static_cast<const tQFMaterial*>(pMaterial)];
  r.m_Flags = Flags;
  r.m_Specular = Specular;
  r.m_Shininess = Shininess;
}

void FakeGraphics_SetMaterialPasses(const tWIIMaterial* pMaterial, const std::vector<tTEV*>& Passes) {
  Fakes().m_Materials[static_cast<const tQFMaterial*>(pMaterial)].m_Passes = Passes;
}

const std::vector<std::string>& FakeGraphics_Events() { return Fakes().m_Events; }

void FakeGraphics_ClearEvents() { Fakes().m_Events.clear(); }

// ---------------------------------------------------------------------------
// The neighbours' members
// ---------------------------------------------------------------------------
tWIIBitmap::tWIIBitmap(const char* pName) : tQFBitmap(pName) {}

tQFAsset::tType* tWIIBitmap::GetType() const { return FakeGraphics_BitmapType(); }

void tWIIBitmap::UseTexture(GXTexMapID TexMap, GXTlut Tlut) {
  tFakes& f = Fakes();
  f.m_Bindings.push_back(tFakeBinding{this, TexMap, Tlut});
  auto It = f.m_Textures.find(this);
  if (It != f.m_Textures.end()) {
    GXLoadTexObj(&It->second.m_TexObj, TexMap);
    return;
  }
  if (!f.m_bTexObj) {
    for (uint8_t& b : f.m_Texels) b = 0xFF;
    GXInitTexObj(&f.m_TexObj, f.m_Texels, 8, 8, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    f.m_bTexObj = true;
  }
  GXLoadTexObj(&f.m_TexObj, TexMap);
}

void tWIIModel::Initialise() {}

bool tWIIModel::FlagIsSet(uint32_t Flag) const {
  const tModelRecord* r = FindModel(static_cast<const tQFModel*>(this));
  return r && (r->m_Flags & Flag) != 0;
}

msmatrix* tQFModel::GetMatrixStack() {
  auto It = Fakes().m_Models.find(this);
  return It != Fakes().m_Models.end() && It->second.m_bHasStack ? &It->second.m_Stack : nullptr;
}

tQFModel::tBounds* tQFModel::GetBound() {
  auto It = Fakes().m_Models.find(this);
  return It != Fakes().m_Models.end() && It->second.m_bHasBound ? &It->second.m_Bounds : nullptr;
}

const qfvector& tQFModel::tBounds::GetCentre() const {
  for (const auto& Entry : Fakes().m_Models)
    if (&Entry.second.m_Bounds == this) return Entry.second.m_Centre;
  static const qfvector s_Origin(0.0f, 0.0f, 0.0f);
  return s_Origin;
}

void tQFModel::StartScene() { Fakes().m_Events.push_back("StartScene"); }

void tQFModel::EndScene() { Fakes().m_Events.push_back("EndScene"); }

void tQFLight::ClearLights() { Fakes().m_Events.push_back("ClearLights"); }

uint32_t tQFMaterial::GetFlags() const {
  const tMaterialRecord* r = FindMaterial(this);
  return r ? r->m_Flags : 0;
}

uint32_t tQFMaterial::GetSpecular() const {
  const tMaterialRecord* r = FindMaterial(this);
  return r ? r->m_Specular : 0;
}

float tQFMaterial::GetShininess() const {
  const tMaterialRecord* r = FindMaterial(this);
  return r ? r->m_Shininess : 1.0f;
}

tTEV* tWIIMaterial::GetPass(int32_t Index) {
  const tMaterialRecord* r = FindMaterial(static_cast<const tQFMaterial*>(this));
  if (!r || Index < 0 || Index >= static_cast<int32_t>(r->m_Passes.size())) return nullptr;
  return r->m_Passes[static_cast<size_t>(Index)];
}

void tWIIMaterial::ApplyCullMode() { Fakes().m_Events.push_back("ApplyCullMode"); }
