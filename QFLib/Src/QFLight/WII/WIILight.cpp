// The console's light record.
#include "QFLight/WIILight.h"

#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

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

tWIILight::~tWIILight() {}
