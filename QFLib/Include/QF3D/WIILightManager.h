// The hardware light manager: loads up to four chosen lights into the
// console's hardware lights and sets the colour channels up for lit or unlit
// drawing.  Consecutive draws with the same lights and colour sources send
// nothing.
//
//   tWIILightManager* pLights = tWIILightManager::Get();
//   pLights->Reset();                     // usually through tQFLight::SetLights
//   pLights->AddLight(pSun);
//   pLights->Apply(GX_SRC_REG, GX_SRC_REG, &ObjectPos);   // lit mesh
//   ...
//   pLights->DisableLights(GX_SRC_VTX);   // 2D, fonts, particles
//
// Code that drives the lighting hardware itself calls SetDirty afterwards.
// Main thread only.
#pragma once

#include <cstdint>

#include "Platform/GX.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

class tQFLight;

class tWIILightManager {
 public:
  enum { MAX_LIGHTS = 4 };

  // One hardware light slot.
  class tLight {
   public:
    tLight() { Reset(); }
    void Reset();
    // Builds the light object in view space and loads it into hardware light
    // GX_LIGHT0 << LightTableIndex.  pObjPos (world) aims positional lights.
    void Apply(const msmatrix* pView, const msmatrix* pViewIT, int32_t LightTableIndex, const qfvector* pObjPos);

    tQFLight* m_pQFLight;
    float m_Position[3];   // world
    float m_Direction[3];  // world
    GXColor m_Diffuse;
    float m_AttCutOffAngle;  // degrees
    GXSpotFn m_AttSpotFn;
    float m_K0, m_K1, m_K2;  // distance attenuation
    GXLightObj m_LightObj;
  };

  // The manager; built on first use.
  static tWIILightManager* Get();
  // The hardware lights must be loaded again at the next Apply.
  static void SetDirty();

  tWIILightManager();

  // Forgets the chosen lights: dirty, unlit, both material sources from the
  // register, no first specular light.
  void Reset();
  // Fills the next slot from a light; a fifth light or one of an unknown
  // type is reported and not counted.
  void AddLight(tQFLight* pQFLight);
  // Sets the channels up for lighting with the added lights; pObjPos is the
  // lit object's world position.
  void Apply(GXColorSrc MaterialSourceDiffuse, GXColorSrc MaterialSourceSpecular, const qfvector* pObjPos);
  // Sets one unlit channel whose material colour comes from the given source.
  void DisableLights(GXColorSrc MaterialSourceDiffuse);
  // The first added light with a non-black specular colour, or null.
  tQFLight* GetFirstSpecularLight() const { return m_pFirstSpecularLight; }

  // The lights' global ambient colour and its multiplier, which Apply sends
  // (tQFLight::SetGlobalAmbient and SetGlobalMultiplier, in the hardware's
  // colour form).
  static void SetAmbient(const GXColor& rAmbient);
  static GXColor GetAmbient();
  static void SetMultiplier(float Multiplier);
  static float GetMultiplier();

  int32_t GetNumLights() const { return m_NumLights; }
  const tLight* GetLight(int32_t i) const { return i >= 0 && i < m_NumLights ? &m_Lights[i] : nullptr; }
  uint32_t GetLightMask() const { return m_LightMask1; }
  bool IsDirty() const { return m_bDirty; }
  bool IsEnabled() const { return m_bEnabled; }

  // A light colour as the hardware takes it: 255 × each of red, green and
  // blue, truncated and kept within 0..255 (NaN gives 0); alpha 255.
  static GXColor ConvertColour(float Red, float Green, float Blue);

 private:
  bool m_bDirty;
  bool m_bEnabled;
  GXColorSrc m_MaterialSourceDiffuse;
  GXColorSrc m_MaterialSourceSpecular;
  uint32_t m_LightMask1;
  uint32_t m_LightMask2;
  int32_t m_NumLights;
  tLight m_Lights[MAX_LIGHTS];
  tQFLight* m_pFirstSpecularLight;
};
