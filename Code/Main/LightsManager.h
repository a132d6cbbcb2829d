// The lighting of the menu scenes: a fill light that casts the shadows, a
// back light, the global ambient colour, colour blends between the home and
// globe colour sets, and one optional custom light that quiz and puzzle
// scenes add.
//
//   GetLightsManager()->CreateLights(pCursorNode);   // the fill and back lights hang in the node list
//   GetLightsManager()->ChangeAmbientLightColour(tLightsManager::GetGlobeAmbientColour());
//   for (;;) GetLightsManager()->Update();           // once a frame: blends step, colours reach the lights
//   GetLightsManager()->AddCustomLight("//cursor/light_top", false, false, false);
//   GetLightsManager()->RemoveCustomLight();
//
// Lights are light assets ('LGHT') found by name; each hangs in the world
// through the world-list node ('WLST') of the same name, which takes the
// light as its object and the light's matrix as its locator.  A light that is
// not loaded is reported and left out.  A blend moves a colour to its new
// value in 1000 / refresh-rate updates (17 at 60 Hz).  Main thread only.
#pragma once

#include <cstdint>

#include "QFLight/QFLight.h"
#include "XQMem/XQMem.h"

class tQFWorldNode_List;

class tLightsManager {
 public:
  // Only the Destroy function deletes it (the singleton goes with it).
  ~tLightsManager();
  typedef tQFLight::tColour tColour;
  // Where the custom light's node joins the world.
  enum CustomListAttachd : int32_t { ATTACHED_TO_CAMERA = 0, ATTACHED_TO_CURSOR = 1, ATTACHED_TO_NOTHING = 2 };

  // The manager's claim: Normal memory, 16-byte aligned.
  static constexpr int32_t CLAIM_FLAGS = XQMEM_NORMAL | XQMem_Align(16);
  static constexpr const char* FILL_LIGHT = "//Cursor/light_fill";
  static constexpr const char* BACK_LIGHT = "//Cursor/light_back";
  // Node flags of a light hung in the cursor's node list: placed under it.
  static constexpr uint32_t LIGHT_NODE_FLAGS = 16;
  // Shadow parameters of a light that casts shadows.
  static constexpr int32_t SHADOW_CASCADES = 1;
  static constexpr int32_t SHADOW_SIZE = 1024;
  // Where a custom light attached to the camera sits (aimed at the origin).
  static constexpr float CAMERA_LIGHT_Z = -2000.0f;

  // Deletes the manager (the tests' fresh start): its nodes leave their
  // lists and its references go.
  static void DestroyLightsManager();

  // Hangs the fill and back lights in the cursor's node list (InitLights).
  void CreateLights(tQFWorldNode_List* pCursorNode);
  void InitLights(tQFWorldNode_List* pNodeList);
  // Once a frame: steps the blends and gives each light its colour and the
  // engine the ambient colour.
  void Update();
  // Adds the light of that name as the custom light: attached to the camera,
  // to nothing (both join the menu framework's world) or, with both false,
  // to the cursor's node list.  One that casts shadows takes them over from
  // the fill light.
  void AddCustomLight(const char* pName, bool bAttachToCamera, bool bAttachToNothing, bool bCastsShadow);
  // Takes the custom light out again; the fill light casts the shadows.
  void RemoveCustomLight();
  // A custom light attached to the camera sits at (0, 0, -2000) aimed at the
  // origin.
  void UpdateCustomLightWithCamera();

  // Start a blend towards the colour.
  void ChangeAmbientLightColour(const tColour& rColour);
  void ChangeFillLightColour(const tColour& rColour);
  // The colour sets.
  static const tColour& GetHomeAmbientColour();
  static const tColour& GetGlobeAmbientColour();
  static const tColour& GetHomeFillColour();
  static const tColour& GetGlobeFillColour();
  static const tColour& GetBackColour();

  // The custom light when there is one and it casts shadows, else the fill
  // light (null when it is missing).
  tQFLight* GetShadowCastingLight();
  tQFWorldNode_List* GetFillLightNode() { return m_pFillLightNode; }
  tQFLight* GetFillLight() const { return m_pFillLight; }
  tQFLight* GetBackLight() const { return m_pBackLight; }
  tQFLight* GetCustomLight() const { return m_pCustomLight; }
  tQFWorldNode_List* GetBackLightNode() const { return m_pBackLightNode; }
  tQFWorldNode_List* GetCustomLightNode() const { return m_pCustomLightNode; }
  CustomListAttachd GetCustomLightAttachedTo() const { return m_CustomLightAttachedTo; }

  static void SetLightColour(tQFLight* pLight, const tColour& rColour);
  // One × (1 − Percentage) + Two × Percentage.
  static float Interpolate(float One, float Two, float Percentage);
  // The engine's ambient word 0xRRGGBB00 of a colour: each channel × 255,
  // truncated (clamped to 0..255 first, NaN as 0).
  static uint32_t AmbientWord(const tColour& rColour);

 private:
  friend tLightsManager* GetLightsManager();
  tLightsManager();
  tLightsManager(const tLightsManager&) = delete;
  tLightsManager& operator=(const tLightsManager&) = delete;

  // The light and its node of that name (references kept), the light
  // casting shadows as asked; false, after a report, when the light is missing.
  static bool FindLight(const char* pName, bool bCastsShadow, tQFLight*& rpLight, tQFWorldNode_List*& rpNode);
  // One update of a colour: its blend steps when set; answers the colour the
  // light gets now.
  static tColour StepBlend(tColour& rCurrent, const tColour& rNew, bool& rbBlend, float& rPercent);

  // Custom light.
  tQFLight* m_pCustomLight;
  tQFWorldNode_List* m_pCustomLightNode;
  tColour m_NewCustomLight;
  tColour m_CustomLight;
  bool m_BlendCustomLight;
  float m_PercentCustomBlend;
  bool m_bCustomAttachedTocamera;
  // Fill light.
  tQFLight* m_pFillLight;
  tQFWorldNode_List* m_pFillLightNode;
  tColour m_NewFillLight;
  tColour m_FillLight;
  bool m_BlendFillLight;
  float m_PercentFillBlend;
  // Back light.
  tQFLight* m_pBackLight;
  tQFWorldNode_List* m_pBackLightNode;
  tColour m_NewBackLight;
  tColour m_BackLight;
  bool m_BlendBackLight;
  float m_PercentBackBlend;
  // Ambient.
  tColour m_NewAmbientLight;
  tColour m_AmbientLight;
  bool m_BlendAmbientLight;
  float m_PercentAmbientBlend;

  CustomListAttachd m_CustomLightAttachedTo;
  tQFWorldNode_List* m_pCursorNode;
  bool m_bCustomLightCastsShadow;
};

// The lights manager, created on first use (null only when its claim fails).
tLightsManager* GetLightsManager();
