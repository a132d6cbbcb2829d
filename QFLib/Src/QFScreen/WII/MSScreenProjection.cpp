// The console display's projection state: the output aspect, the 2D and 3D
// projections with their cache, and the hardware cull mode.
#include "Platform/GX.h"
#include "Platform/Settings.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/WIIScreen.h"

tWIIScreen g_WIIScreen = {};

namespace {

enum tProjectionMode : int32_t { PROJECTION_UNKNOWN = 0, PROJECTION_2D = 1, PROJECTION_3D = 2 };

// The 640 units of 2D space fill the middle three quarters of a 16:9
// picture: the projection spans a sixth of the frame buffer more on each side.
constexpr float SQUASH_LEFT = -0.1666667f;
constexpr float SQUASH_RIGHT = 1.1666667f;

struct tProjectionState {
  bool m_bWidescreenRead = false;
  bool m_bWidescreen = false;
  bool m_bSquashEnabled = true;
  tProjectionMode m_Mode = PROJECTION_UNKNOWN;
  bool m_bSquash2D = false;  // the squash the cached 2D matrices were built for
  bool m_b2DValid = false;
  Mtx44 m_Projection2D = {};
  Mtx m_View2D = {};
  int32_t m_CullMode = -1;  // none set yet: the first call sends
};

// Constant-initialised, so that nothing depends on the order of static
// initialisation.
constinit tProjectionState s_State;

// The frame buffer's size from the render mode; the screen record's while no
// render mode is chosen yet.
void FrameBufferSize(float& rWidth, float& rHeight) {
  if (const GXRenderModeObj* pMode = g_WIIScreen.pRenderMode) {
    rWidth = pMode->fbWidth;
    rHeight = pMode->efbHeight;
  } else {
    rWidth = static_cast<float>(__QFScreen.Width);
    rHeight = static_cast<float>(__QFScreen.Height);
  }
}

void Build2DMatrices(bool bSquash) {
  float Left = 0.0f, Right = 0.0f, Bottom = 0.0f;
  if (const tQFBitmap* pTarget = g_WIIScreen.pRenderBuffer) {
    Right = pTarget->GetWidth();
    Bottom = pTarget->GetHeight();
  } else {
    float Width = 0.0f;
    FrameBufferSize(Width, Bottom);
    Left = bSquash ? Width * SQUASH_LEFT : 0.0f;
    Right = bSquash ? Width * SQUASH_RIGHT : Width;
  }
  C_MTXOrtho(s_State.m_Projection2D, 0.0f, Bottom, Left, Right, 0.0f, 1.0f);
  PSMTXIdentity(s_State.m_View2D);
  s_State.m_bSquash2D = bSquash;
  s_State.m_b2DValid = true;
}

}  // namespace

bool MSScreen_IsWideScreen() {
  if (!s_State.m_bWidescreenRead) MSScreen_ReadAspectSetting();
  return s_State.m_bWidescreen;
}

void MSScreen_ReadAspectSetting() {
  s_State.m_bWidescreen = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
  s_State.m_bWidescreenRead = true;
}

void MSScreen_EnableWideScreenSquash(bool bEnable) { s_State.m_bSquashEnabled = bEnable; }

bool MSScreen_GetWideScreenSquashEnabled() { return s_State.m_bSquashEnabled; }

void MSScreen_Set2D(bool WideScreenSquash, bool DisableFog) {
  const bool bSquash = WideScreenSquash && MSScreen_IsWideScreen() && s_State.m_bSquashEnabled;
  if (s_State.m_Mode != PROJECTION_2D || s_State.m_bSquash2D != bSquash) {
    if (!s_State.m_b2DValid || s_State.m_bSquash2D != bSquash) Build2DMatrices(bSquash);
    GXSetProjection(s_State.m_Projection2D, GX_ORTHOGRAPHIC);
    GXLoadPosMtxImm(s_State.m_View2D, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    const qfcamera* pCamera = QFCamera_GetCurrent();
    QFCamera_ActivateFog(pCamera, !DisableFog && pCamera->Fog != 0);
    s_State.m_Mode = PROJECTION_2D;
  }
  MSScreen_SetCullMode(GX_CULL_NONE);
}

void MSScreen_Set3D() {
  qfcamera* pCamera = QFCamera_GetCurrent();
  if (s_State.m_Mode != PROJECTION_3D) {
    GXSetProjection(pCamera->MSCamera.ProjMatrix.m44, GX_PERSPECTIVE);
    s_State.m_Mode = PROJECTION_3D;
  }
  QFCamera_ActivateFog(pCamera, pCamera->Fog != 0);
}

void MSScreen_SetDirty() {
  s_State.m_Mode = PROJECTION_UNKNOWN;
  s_State.m_b2DValid = false;
}

void MSScreen_SetCullMode(GXCullMode Mode) {
  if (s_State.m_CullMode == static_cast<int32_t>(Mode)) return;
  GXSetCullMode(Mode);
  s_State.m_CullMode = static_cast<int32_t>(Mode);
}

void MSScreen_ResetProjectionState() {
  const bool bWidescreenRead = s_State.m_bWidescreenRead;
  const bool bWidescreen = s_State.m_bWidescreen;
  s_State = tProjectionState();
  s_State.m_bWidescreenRead = bWidescreenRead;
  s_State.m_bWidescreen = bWidescreen;
}
