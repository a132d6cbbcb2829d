// The renderer object of the slide puzzle: two root world nodes under which
// every tModel hangs its nodes, the camera record, the fade overlay and two
// pad entities.  Initialising it switches two engine-wide drawing settings
// for the rest of the run: shadow rendering on and the level-of-detail
// scale to 100.
//
//   tTestRender* pRender = new tTestRender;
//   pRender->Initialise(0, "stadium_10");   // roots "me_root00", "me_shadowroot00"
//   Piece.CreateNodes(pRender->GetRootNode(), pRender->GetShadowRootNode(), nullptr);
//
// Created once (on the loading thread during start-up, before the main loop
// draws any model) and kept for the run; afterwards only the main thread
// touches it.
#pragma once

#include <cstdint>

#include "QFCamera/QFCamera.h"
#include "QFMaths/QFMatrix.h"
#include "Render/Entity.h"
#include "Util/ValueTypes.h"

class tOverlay;
class tQFLight;
class tQFWorldNode_Base;
class tQFWorldNode_List;

class tRender {
 public:
  // The level-of-detail distance (kept by the engine as a scale of 100).
  static constexpr float LOD_DISTANCE = 10000.0f;
  static constexpr int32_t FRAME_TIME_SAMPLES = 120;
  static constexpr const char* FADE_OVERLAY = "GUI/Overlays/transition_fade.dat";

  struct tBloom {
    void* m_pBrightPassBlur = nullptr;
    void* m_pLuminanceCalculation = nullptr;
    bool m_Enabled = false;
  };
  struct tSample {
    int32_t m_nMaxSamples = 0, m_nIndex = 0, m_nCount = 0, m_nFirst = 0, m_nLast = 0;
    float* m_pSamples = nullptr;
    float m_Average = 0.0f, m_Max = 0.0f, m_Min = 0.0f, m_Avg = 0.0f;
    void* m_Memory = nullptr;
  };

  tRender();
  virtual ~tRender();
  tRender(const tRender&) = delete;
  tRender& operator=(const tRender&) = delete;

  bool Initialise(int32_t ID);
  tQFWorldNode_List* GetRootNode() const { return m_pRootNode; }
  tQFWorldNode_List* GetShadowRootNode() const { return m_pShadowRootNode; }
  tOverlay* GetFadeOverlay() const { return m_pFadeOverlay; }
  const qfcamera& GetCamera() const { return m_Camera; }
  int32_t GetUniqueID() const { return m_UniqueID; }

  static int32_t m_NewUniqueID;

 protected:
  int32_t m_UniqueID;
  tOverlay* m_pFadeOverlay = nullptr;
  bool m_bAutoFadeIn = true;
  float m_fFadeValue = 1.0f;
  float m_fFadeTime = 500.0f;
  msmatrix m_ViewMatrix;
  qfcamera m_Camera;
  pvector m_vCamOffset;
  tQFWorldNode_List* m_pRootNode = nullptr;
  tQFWorldNode_List* m_pShadowRootNode = nullptr;
  tQFWorldNode_List* m_pLightNode = nullptr;
  tInput m_Input;
  tQFLight* m_pLight = nullptr;
  tBloom m_Bloom;
  float m_fFrameTime = 0.0f;
  tSample m_FrameTimeSample;
  uint32_t m_colFade = 255;
};

class tTestRender : public tRender {
 public:
  enum tCameraMode : int32_t { CAMERA_NORMAL = 0, CAMERA_EXACT = 1, CAMERA_OFFSET = 2 };
  struct tCameraPos {
    pvector m_CamPos, m_CamTarget, m_vLastOffset;
    float m_Fov = 0.0f;
  };
  struct tModelAssets {
    void* m_pTextures = nullptr;
    void* m_pModels = nullptr;
  };

  // The record's camera: position, target and field of view (20 degrees).
  static constexpr float CAMERA_FOV = 0.349066f;

  tTestRender();
  // pName is not used.
  bool Initialise(int32_t ID, const char* pName);
  // Makes the asset group "//TestRender" and leaves it current.
  virtual void LoadResources();
  const tCameraPos& GetCameraRecord() const { return m_ExactCam; }

 private:
  tInput m_DebugInput;
  tModelAssets m_Assets;
  bool m_bDebugCam = false;
  tCameraPos m_ExactCam;
  tCameraMode m_CamMode = CAMERA_NORMAL;
};
