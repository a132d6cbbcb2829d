/*
 * Passes bitmap requests on to the test bitmap helpers and gives a model a chosen set of lights.
 * The light rows are owned here, keyed by model, because the model is handed pointers to them. A
 * reset drops those rows together with the test bitmaps.
 */
#include "Support/Fakes/FakeGraphicsNeighbours.h"

#include <map>
#include <memory>

#include "QFAsset/QFAssetPool.h"
#include "QFLight/QFLight.h"
#include "Support/TestBitmaps.h"

namespace {

struct tFakes {
  // Adding a model to a std::map does not move the existing values, so the rows of one model keep
  // their address while another's are set.
  std::map<const void*, std::vector<tQFLight::tLightInfo>> m_ModelLights;

  tFakes() { Reset(); }
  void Reset() {
    TestBitmap_ReleaseAll();
    m_ModelLights.clear();
    tQFModel::SetShadowQuality(tQFModel::SHADOW_QUALITY_LOW);
  }
};

tFakes& Fakes() {
  static tFakes s_Fakes;
  return s_Fakes;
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

void FakeGraphics_SetModelLights(const tWIIModel* pModel, const std::vector<const tQFLight*>& Lights) {
  std::vector<tQFLight::tLightInfo>& rRows = Fakes().m_ModelLights[static_cast<const tQFModel*>(pModel)];
  rRows.clear();
  for (const tQFLight* pLight : Lights) rRows.push_back(tQFLight::tLightInfo{const_cast<tQFLight*>(pLight), 0.0f, 1.0f});
  // Pointers are taken only once the vector is full, because push_back may move its rows. With
  // three lights, three rows are stored but the first two are passed; with one light, the count is
  // 1 and the second pointer is null.
  tQFLight::tLightInfo* Rows[2] = {nullptr, nullptr};
  for (size_t i = 0; i < rRows.size() && i < 2; ++i) Rows[i] = &rRows[i];
  const_cast<tWIIModel*>(pModel)->SetLights(static_cast<int32_t>(rRows.size() < 2 ? rRows.size() : 2), Rows);
}

void FakeGraphics_SetShadowQuality(int32_t Quality) { tQFModel::SetShadowQuality(Quality); }
