// The portable shader asset: lookup by name; a shader has nothing to finish
// after loading.
#include "QFMaterial/QFShader.h"

#include "QFAsset/QFAssetPool.h"

tQFShader::~tQFShader() = default;

tQFShader* tQFShader::Find(const char* pName, bool bCreatePlaceHolder) {
  if (!pName) return nullptr;
  return static_cast<tQFShader*>(tQFAssetPool::Find(pName, TypeID, bCreatePlaceHolder));
}

bool tQFShader::EndLoad(bool) { return true; }
