// The console's light: the light asset as the pool creates it ('LGHT'),
// registered after the portable record so that it is the one found, with its
// shadow side.  A shadow-casting light keeps the box its shadow must cover
// (grown by the casters while they are processed), draws the casters from its
// own point of view into one of the screen's light buffers
// "//Vantrel/LightBuffer0" to "2", and keeps the matrix that maps world
// positions into that buffer for the receivers' lookups.
//
//   tWIILight* pSun = tWIILight::FromLight(pLight);      // null: not the console's
//   pSun->SetShadowExtents(Centre, Radius);              // per caster
//   qfcamera* pCam = pSun->BeginShadowRendering(0, nullptr, 32.0f, 15000.0f);
//   ... draw the casters with pCam (ink into the frame buffer) ...
//   pSun->EndShadowRendering();                          // copied into the buffer
//
// Main thread only.
#pragma once

#include <cstdint>

#include "QFLight/QFLight.h"

class tQFBitmap;

class tWIILight : public tQFLight {
 public:
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  // The console record (registering the portable one first).
  static tQFAsset::tType* GetAssetType();
  // The console light behind a light, by its asset type; null for any other
  // light (or null).
  static tWIILight* FromLight(tQFLight* pLight);
  static const tWIILight* FromLight(const tQFLight* pLight);

  // No light buffer, texture matrix slot 0, and the next sphere starts new
  // extents.
  explicit tWIILight(const char* pName);
  ~tWIILight() override;
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }

  // --- Extents ---
  // The next SetShadowExtents starts new extents.
  void ResetShadowExtents() { m_ResetExtents = 1; }
  // Grows the extents to hold the sphere (or starts them with it).
  void SetShadowExtents(const qfvector& rCentre, float Radius);
  void UpdateShadowExtents(const qfvector&, const qfvector&) {}
  const tQFScene_Extents& GetShadowExtents() const { return m_ShadowExtents; }

  // --- Rendering ---
  // Starts drawing into light buffer BufferIndex (0 to 2) and answers the
  // shadow camera to draw the casters with; null when nothing was begun (no
  // such buffer, an unknown light type, or a placement or extents that give
  // no camera: each reported, and the light then has no buffer this frame).
  qfcamera* BeginShadowRendering(int32_t BufferIndex, const tQFScene_Extents* pBox, float Near, float Far) override;
  // Rendering off; the buffer drawn is copied (SetRenderingMode with 255).
  void EndShadowRendering() override;
  // Places the shadow camera over the extents and makes the lookup matrix.
  // Null when the light's type or placement gives no camera.
  qfcamera* SetupShadowCamera(int32_t BufferIndex, float Near, float Far);
  using tQFLight::GetShadowUVMatrix;
  const msmatrix* GetShadowUVMatrix(int32_t) override { return &m_ShadowUVMatrix; }
  // The light buffer, while it is still the screen's buffer of the index it
  // was found under (null once the screen has made its buffers again).
  tQFBitmap* GetRenderTarget(int32_t Index = 0) const;
  void SetRenderTarget(int32_t Index, tQFBitmap* pBitmap);

 private:
  // The portable getters of the buffer and its register read these.
  friend class tQFLight;

  tQFBitmap* m_pRenderTarget;
  uint32_t m_uTextureMatrixReg;
  msmatrix m_ShadowUVMatrix;
  int32_t m_ResetExtents;
  tQFScene_Extents m_ShadowExtents;
  // The screen's buffer index m_pRenderTarget was found under.
  int32_t m_RenderTargetIndex;
};
