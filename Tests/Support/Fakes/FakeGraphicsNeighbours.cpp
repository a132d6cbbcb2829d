#include "Support/Fakes/FakeGraphicsNeighbours.h"

#include <map>

#include "QFAsset/QFAssetPool.h"
#include "QFLight/QFLight.h"
#include "Support/TestBitmaps.h"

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

struct tFakes {
  std::map<const void*, tModelRecord> m_Models;
  std::map<const void*, tMaterialRecord> m_Materials;
  std::vector<std::string> m_Events;

  tFakes() { Reset(); }
  void Reset() {
    TestBitmap_ReleaseAll();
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

}  // namespace

void FakeGraphics_Reset() { Fakes().Reset(); }

tWIIBitmap* FakeGraphics_NewBitmap(const char* pName, tQFAssetGroup* pGroup) { return TestBitmap_New(pName, pGroup); }

void FakeGraphics_SetBitmapSize(tWIIBitmap* pBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth,
                                int32_t SpriteHeight, uint8_t BitmapType) {
  TestBitmap_SetSize(pBitmap, Width, Height, SpriteWidth, SpriteHeight, BitmapType);
}

bool FakeGraphics_SetBitmapTexture(tWIIBitmap* pBitmap, uint32_t Format, const uint8_t* pRGBA, int32_t Width,
                                   int32_t Height, int32_t SpriteWidth, int32_t SpriteHeight) {
  return TestBitmap_SetTexture(pBitmap, Format, pRGBA, Width, Height, SpriteWidth, SpriteHeight);
}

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
