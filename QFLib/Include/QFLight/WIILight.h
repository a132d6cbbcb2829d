// The console's light: the light asset as the pool creates it ('LGHT'),
// registered after the portable record so that it is the one found.  Its
// shadow buffers come later; until then it renders no shadows.
#pragma once

#include "QFLight/QFLight.h"

class tWIILight : public tQFLight {
 public:
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  // The console record (registering the portable one first).
  static tQFAsset::tType* GetAssetType();

  explicit tWIILight(const char* pName) : tQFLight(pName) {}
  ~tWIILight() override;
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }

  qfcamera* BeginShadowRendering() override { return nullptr; }
  void EndShadowRendering() override {}
  void GetShadowUVMatrix(msmatrix*) override {}
};
