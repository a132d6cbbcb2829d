#include "Support/Fakes/FakeGraphicsNeighbours.h"

#include <map>

#include "QFAsset/QFAssetPool.h"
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
};

// The bitmap type record: bitmaps that bind a small white texture.
class tFakeBitmapType : public tQFAsset::tType {
 public:
  tFakeBitmapType() : tQFAsset::tType(tQFBitmap::TypeID, "Bitmap") {}
  tQFAsset* DoCreate(const char* pName) override {
    return new (XQMEM_NORMAL, __LINE__, "FakeBitmap") tWIIBitmap(pName);
  }
};

struct tFakes {
  qfcamera m_Camera;
  std::vector<tWIIBitmap*> m_Bitmaps;
  std::vector<tFakeBinding> m_Bindings;
  std::map<const void*, tModelRecord> m_Models;
  std::map<const void*, tMaterialRecord> m_Materials;
  // What every fake bitmap binds: 8×8 white I8 texels.
  alignas(32) uint8_t m_Texels[64];
  GXTexObj m_TexObj;
  bool m_bTexObj = false;

  tFakes() { Reset(); }
  void Reset() {
    m_Camera.MSCamera.ViewMatrix = *QFMatrix_GetUnity();
    m_Camera.MSCamera.ProjMatrix = *QFMatrix_GetUnity();
    m_Camera.MSCamera.CullViewMatrix = *QFMatrix_GetUnity();
    m_Camera.MSCamera.CullProjMatrix = *QFMatrix_GetUnity();
    m_Bindings.clear();
    for (tWIIBitmap* p : m_Bitmaps) QFDelete(p);
    m_Bitmaps.clear();
    m_Models.clear();
    m_Materials.clear();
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

void FakeGraphics_SetCameraView(const msmatrix& rView) { Fakes().m_Camera.MSCamera.ViewMatrix = rView; }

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

// ---------------------------------------------------------------------------
// The neighbours' members
// ---------------------------------------------------------------------------
qfcamera* QFCamera_GetCurrent() { return &Fakes().m_Camera; }

tWIIBitmap::tWIIBitmap(const char* pName) : tQFBitmap(pName) {}

tQFAsset::tType* tWIIBitmap::GetType() const { return FakeGraphics_BitmapType(); }

void tWIIBitmap::UseTexture(GXTexMapID TexMap, GXTlut Tlut) {
  tFakes& f = Fakes();
  f.m_Bindings.push_back(tFakeBinding{this, TexMap, Tlut});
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
