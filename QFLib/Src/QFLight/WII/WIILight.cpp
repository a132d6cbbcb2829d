// The console's light record.
#include "QFLight/WIILight.h"

#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

// Supplies the console's own record for light assets and tells it apart from the portable one. Its
// type registers under the same TypeID, after the portable type, so the pool's search meets it
// first and creates a tWIILight through DoCreate.
tWIILight::tType::tType() : tQFAsset::tType(tQFLight::TypeID, "Light") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tWIILight::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "WIILight") tWIILight(pName);
}

tQFAsset::tType* tWIILight::GetAssetType() {
  // The portable record goes in first, so the pool (newest first) finds
  // this one.
  tQFLight::GetAssetType();
  static tType s_Type;
  return &s_Type;
}

tWIILight* tWIILight::FromLight(tQFLight* pLight) {
  // Compares type pointers, which works because GetAssetType returns one static object; a match
  // makes the downcast valid.
  return pLight && pLight->GetType() == GetAssetType() ? static_cast<tWIILight*>(pLight) : nullptr;
}

const tWIILight* tWIILight::FromLight(const tQFLight* pLight) {
  return pLight && pLight->GetType() == GetAssetType() ? static_cast<const tWIILight*>(pLight) : nullptr;
}

tWIILight::tWIILight(const char* pName)
    : tQFLight(pName),
      m_pRenderTarget(nullptr),
      m_uTextureMatrixReg(0),
      m_ResetExtents(1),
      m_ShadowExtents{qfvector(0.0f, 0.0f, 0.0f, 0.0f), qfvector(0.0f, 0.0f, 0.0f, 0.0f)},
      m_RenderTargetIndex(0) {
  // A placeholder until SetupShadowCamera stores the real lookup matrix.
  m_ShadowUVMatrix = *QFMatrix_GetUnity();
}

tWIILight::~tWIILight() {}
