/*
 * Sets up the drawing objects: the constructor gives each renderer its number, and Initialise uses
 * that number to name two root nodes, then prepares the pad, camera, fade and frame-time buffer.
 * Initialise must run before the root nodes are used, since they are null until then. tTestRender
 * adds its own asset group after the base set-up.
 */
#include "Render/Render.h"

#include <cstdio>

#include "Overlay/Overlay.h"
#include "QFAsset/QFAssetPool.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

int32_t tRender::m_NewUniqueID = 0;

tRender::tRender() : m_UniqueID(m_NewUniqueID++), m_ViewMatrix(*QFMatrix_GetUnity()) {
  QFCamera_Initialise(&m_Camera);
}

tRender::~tRender() {
  tOverlay::Release(m_pFadeOverlay);
  m_pFadeOverlay = nullptr;
  delete[] m_FrameTimeSample.m_pSamples;
  if (m_pRootNode) m_pRootNode->Release();
  if (m_pShadowRootNode) m_pShadowRootNode->Release();
}

bool tRender::Initialise(int32_t ID) {
  (void)ID;
  char Name[32];
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  // The nodes are made in the root group, and the caller's current group is put back afterwards.
  // Each is made only while its pointer is null, so a second call keeps the existing ones.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  std::snprintf(Name, sizeof(Name), "me_root%02d", m_UniqueID);
  if (!m_pRootNode) m_pRootNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(Name);
  std::snprintf(Name, sizeof(Name), "me_shadowroot%02d", m_UniqueID);
  if (!m_pShadowRootNode) m_pShadowRootNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(Name);
  tQFAssetPool::SetGroup(pKeep);

  m_Input.SetUser(0);
  m_Input.m_bExcludeFromReplay = true;

  // Engine-wide for the rest of the run.
  tQFModel::SetLODDistance(LOD_DISTANCE);
  tQFModel::SetRenderShadows(true);

  m_Camera.Location.Set(4250.0f, 0.0f, 2500.0f, 0.0f);
  m_Camera.Target.Set(0.0f, 0.0f, 100.0f, 0.0f);
  QFCamera_SetFovf(&m_Camera, tTestRender::CAMERA_FOV);

  if (!m_pFadeOverlay) m_pFadeOverlay = tOverlay::Load(FADE_OVERLAY);
  m_fFadeValue = 1.0f;
  m_bAutoFadeIn = true;
  m_fFadeTime = 500.0f;
  m_colFade = 255;
  if (!m_FrameTimeSample.m_pSamples) {
    m_FrameTimeSample.m_nMaxSamples = FRAME_TIME_SAMPLES;
    m_FrameTimeSample.m_pSamples = new float[FRAME_TIME_SAMPLES]();
  }
  // A missing fade overlay does not count as a failure; only the roots do.
  return m_pRootNode != nullptr && m_pShadowRootNode != nullptr;
}

tTestRender::tTestRender() {
  m_ExactCam.m_CamPos = pvector(4250.0f, 0.0f, 2500.0f);
  m_ExactCam.m_CamTarget = pvector(0.0f, 0.0f, 100.0f);
  m_ExactCam.m_Fov = CAMERA_FOV;
}

bool tTestRender::Initialise(int32_t ID, const char* pName) {
  (void)pName;
  const bool bOk = tRender::Initialise(ID);
  LoadResources();
  return bOk;
}

void tTestRender::LoadResources() {
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("TestRender", true);
}
