// The menu library's frame: Update and Render, the screen events of the
// frame, the deferred change of screen, the menu world, the screen-space
// matrix and the logic operators of binding texts.
#include <cmath>
#include <cstring>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLVideo.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFLight/QFLight.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

static_assert(tMenuLib::RENDER_SINGLE_PASS == (tQFBinSort::START_SCENE | tQFBinSort::END_SCENE),
              "the single pass starts and ends the model scene");
static_assert(tMenuLib::RENDER_FIRST_AA_PASS == (tQFBinSort::START_SCENE | tQFBinSort::SORT),
              "the first half sorts and starts the scene");
static_assert(tMenuLib::RENDER_SECOND_AA_PASS == (tQFBinSort::END_SCENE | tQFBinSort::CLEAR),
              "the second half calls the same calls again, clears them and ends the scene");
static_assert(tMenuLib::RENDER_KEEP_LIGHTS == tQFBinSort::KEEP_LIGHTS, "the pass keeps the frame's lights");

namespace {

// The second anti-aliased pass is drawn half a pixel off and blended over
// the first at half alpha.
constexpr float AA_HALF_PIXEL = 0.5f;
constexpr uint32_t AA_BLEND_COLOUR = 0xFFFFFF7F;
constexpr uint32_t CLEAR_ALL = 15;

}  // namespace

// ---------------------------------------------------------------------------
// Update
// ---------------------------------------------------------------------------
void tMenuLib::Update(float fTimeStepMS) {
  tLock Lock;
  if (!m_bTimed) {
    m_bTimed = true;
    m_LastFrameTime = QFSys_GetTime();
  }
  const uint32_t Now = QFSys_GetTime();
  float Step;
  if (fTimeStepMS == MEASURE_TIMESTEP) {
    Step = static_cast<float>(static_cast<int32_t>(QFSys_TimeDiff(m_LastFrameTime, Now)));
  } else {
    Step = fTimeStepMS;
  }
  m_TimeStepMS = Step > MAX_TIMESTEP_MS ? MAX_TIMESTEP_MS : Step;

  if (m_pAnimateList) m_pAnimateList->Advance(m_TimeStepMS);
  m_LastFrameTime = Now;
  tMLVideo::ProcessPlayingVideos();
  FireEvent(EVENT_PREFRAME);
  DoGoTo();

  tMLScreen* pCurrent = tMLHistory::GetCurrentScreen();
  if (pCurrent) pCurrent->Process();
  // A screen's Process may change the stack: the loop reads it afresh.
  for (int32_t i = 0; i < m_NumScreens; ++i) {
    tMLScreen* pScreen = m_pScreens[i];
    if (pScreen != pCurrent && pScreen->GetRoot()) pScreen->UpdateTextAndPosition();
  }
  // Truncated toward zero to whole milliseconds.
  tMLBaseControl::StartFrame(static_cast<int32_t>(m_TimeStepMS));
  if (g_pLoadingManager) g_pLoadingManager->Update();
}

void tMenuLib::FireEvent(tEvents Event) {
  for (int32_t i = 0; i < m_NumScreens; ++i) {
    tMLScreen* pScreen = m_pScreens[i];
    if (tMLScreenEventFunc* pFunc = pScreen->GetScreenEvent(Event)) pFunc->Call(pScreen, 0, nullptr, nullptr);
  }
  if (tMLScreenEventFunc* pGlobal = tMLScreen::GetGlobalEvent(Event)) pGlobal->Call(nullptr, 0, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Render
// ---------------------------------------------------------------------------
void tMenuLib::Render(bool) {
  tLock Lock;
  ProcessWorld();
  tQFBitmap* pTarget = QFScreen_GetPostProcessRT();
  if (!pTarget) {
    DoRender(false, RENDER_SINGLE_PASS);
    return;
  }
  DoRender(false, RENDER_FIRST_AA_PASS);
  // The second pass must not advance fades.
  m_TimeStepMS = 0.0f;
  tMLBaseControl::StartFrame(0);
  MSScreen_CaptureFrameBuffer(pTarget, false, false, false);
  QF2D_Clear(QFScreen_GetColour(), CLEAR_ALL);
  MSScreen_SetViewportOrigin(AA_HALF_PIXEL, AA_HALF_PIXEL);
  MSScreen_RenderBufferChanged();
  DoRender(false, RENDER_SECOND_AA_PASS);
  // The captured frame is already in screen space: on a wide screen it is
  // laid over the second pass unsquashed, or the two passes would not meet.
  const bool bSquash = MSScreen_GetWideScreenSquashEnabled();
  MSScreen_EnableWideScreenSquash(false);
  QF2D_SpritePlot(pTarget, 0.0f, 0.0f, QF2D_PLOTMODULATEALPHA, AA_BLEND_COLOUR);
  MSScreen_EnableWideScreenSquash(bSquash);
  MSScreen_SetViewportOrigin(0.0f, 0.0f);
  MSScreen_RenderBufferChanged();
}

void tMenuLib::ProcessWorld() {
  for (int32_t i = 0; i < m_NumScreens; ++i) {
    tMLScreen* pScreen = m_pScreens[i];
    if (pScreen->GetRoot()) pScreen->CallEvent(EVENT_PRERENDER, 0, nullptr, nullptr);
  }
  QFCamera_SetCurrent(nullptr, &m_Camera);
  if (!m_pWorldRoot) return;
  m_pWorldRoot->SetDirty();
  if (m_pWorldLightList) m_pWorldLightList->Process(&m_Camera);
  m_pWorldRoot->ProcessWorld(&m_Camera, false);
}

// One open screen's 2D: the current screen of the history draws itself
// fully, any other its control tree and its post-render.
void tMenuLib::DrawScreen2D(tMLScreen* pScreen, const tMLScreen* pCurrent) {
  tMLBaseControl* pRoot = pScreen->GetRoot();
  QF2D_Set3D(nullptr);
  pScreen->CallEvent(EVENT_PRERENDER2D, 0, nullptr, nullptr);
  if (pScreen->GetDefCameraDist() != 0.0f) QF2D_Set3D(pScreen->GetMatrix());
  QF2D_SetOrigin(tMLScreen::m_sDefaultOrigin.X, tMLScreen::m_sDefaultOrigin.Y);
  if (pScreen == pCurrent) {
    pScreen->Render(false, true, false);
  } else {
    pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
    pScreen->PostRender();
  }
}

// The backdrops' 2D is drawn first, then the world's queued calls, then
// every other screen's 2D in stack order.  2D tests depth but never writes
// it: a backdrop drawn after the world would stay behind the opaque models
// only, and paint over the blended ones (a faded model writes no depth), so
// what lies behind the whole world is drawn before it.
void tMenuLib::DoRender(bool ScreenReady, uint32_t SortBinFlags) {
  const tQF2DCoord Origin = *QF2D_GetOrigin();
  QFCamera_SetCurrent(nullptr, &m_Camera);
  tMLScreen* pCurrent = tMLHistory::GetCurrentScreen();
  bool bBackdrops = false;
  for (int32_t i = 0; i < m_NumScreens; ++i) {
    tMLScreen* pScreen = m_pScreens[i];
    if (!pScreen->GetRoot() || !pScreen->IsBackdrop()) continue;
    DrawScreen2D(pScreen, pCurrent);
    bBackdrops = true;
  }
  if (bBackdrops) {
    QF2D_SetClipZone(nullptr);
    QF2D_Set3D(nullptr);
  }
  tQFBinSort::SortMeshList(SortBinFlags | RENDER_KEEP_LIGHTS);

  for (int32_t i = 0; i < m_NumScreens; ++i) {
    tMLScreen* pScreen = m_pScreens[i];
    if (pScreen->GetRoot() && !pScreen->IsBackdrop()) DrawScreen2D(pScreen, pCurrent);
  }
  QF2D_SetClipZone(nullptr);
  QF2D_Set3D(nullptr);
  if (SortBinFlags & RENDER_CLEAR_LIGHTS) tQFLight::ClearLights();
  if (ScreenReady) QFScreen_Ready();
  QF2D_SetOrigin(Origin.X, Origin.Y);
}

msmatrix* tMenuLib::GetScreenSpaceMatrix(float Dist) {
  static msmatrix s_Matrix;
  const qfcamera* pCamera = QFCamera_GetCurrent();
  const float HalfFov = 0.5f * pCamera->GetFovf();
  const float Cot = std::cos(HalfFov) / std::sin(HalfFov);
  const float ScaleX = 2.0f * Dist / ((Cot / pCamera->AspectRatio) * m_VirtualWidth);
  const bool bWide = QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_NOTSUPPORTED);
  const float Aspect = bWide ? 16.0f / 9.0f : 4.0f / 3.0f;
  const float ScaleY = 2.0f * Dist * Aspect / (Cot * m_VirtualWidth);

  msmatrix Inverse = *QFMatrix_GetUnity();
  QFMatrix_Invert(&Inverse, &pCamera->MSCamera.ViewMatrix);
  msmatrix Translate = *QFMatrix_GetUnity();
  QFMatrix_CreateIT(&Translate, 0.0f, 0.0f, -Dist);
  msmatrix Scale = *QFMatrix_GetUnity();
  QFMatrix_CreateIS(&Scale, ScaleX, -ScaleY, -1.0f);
  s_Matrix = *QFMatrix_GetUnity();
  QFMatrix_Multiply(&s_Matrix, &Inverse, &Translate);
  QFMatrix_Multiply(&s_Matrix, &s_Matrix, &Scale);
  return &s_Matrix;
}

// ---------------------------------------------------------------------------
// The menu world
// ---------------------------------------------------------------------------
void tMenuLib::AddNode(tQFWorldNode_List* pNode) {
  if (m_pWorldRoot && pNode) m_pWorldRoot->AddChildAtEnd(pNode);
}

void tMenuLib::RemoveNode(tQFWorldNode_List* pNode) {
  if (m_pWorldRoot && pNode) m_pWorldRoot->RemoveChild(pNode);
}

void tMenuLib::RefreshLightList() {
  if (m_pWorldLightList) {
    QFDelete(m_pWorldLightList);
    m_pWorldLightList = nullptr;
  }
  if (m_pWorldRoot)
    m_pWorldLightList = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_LightList(m_pWorldRoot);
}

// ---------------------------------------------------------------------------
// The deferred change of screen
// ---------------------------------------------------------------------------
void tMenuLib::GoTo(tMLScreen* pScreen, int32_t Data1, bool KeepCurScreenOpen) {
  tLock Lock;
  m_pGoToScreen = pScreen;
  m_Data1 = Data1;
  m_sKeepCurScreenOpen = KeepCurScreenOpen;
}

void tMenuLib::GoTo(const char* pName, int32_t Data1, bool KeepCurScreenOpen) {
  tLock Lock;
  tMLScreen* pScreen = tMLScreen::Find(pName, false);
  if (!pScreen) return;
  // Screens live for the whole run: the lookup's reference is not kept.
  pScreen->DecRef();
  GoTo(pScreen, Data1, KeepCurScreenOpen);
}

void tMenuLib::DoGoTo() {
  tLock Lock;
  tMLScreen* pTarget = m_pGoToScreen;
  if (!pTarget) return;
  const int32_t Data1 = m_Data1;
  m_pGoToScreen = nullptr;
  m_Data1 = 0;
  tMLHistory::SetOpenAsSubScreen(m_sKeepCurScreenOpen);
  tMLHistory::GoTo(pTarget, Data1, nullptr, false);
}

// ---------------------------------------------------------------------------
// Logic operators
// ---------------------------------------------------------------------------
namespace {

// Whether the text starts with the first four characters of pWord, in any
// case; reading stops at the text's terminator.
bool StartsWithWord(const char* pText, const char* pWord) {
  for (int32_t i = 0; i < 4; ++i) {
    char c = pText[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != pWord[i]) return false;  // the terminator differs from every letter
  }
  return true;
}

struct tLogicToken {
  const char* m_pText;
  tMenuLib::tLogic m_Logic;
};

// Two-character forms before the one-character form of the same first
// character.
constexpr tLogicToken s_LogicTokens[] = {
    {"!=", tMenuLib::LOGIC_NE},    {"!#", tMenuLib::LOGIC_NAND}, {"!|", tMenuLib::LOGIC_NOR},
    {"!~", tMenuLib::LOGIC_NSHIFT}, {"!", tMenuLib::LOGIC_NOT},   {"=^", tMenuLib::LOGIC_EQROW},
    {"==", tMenuLib::LOGIC_EQ},    {"=", tMenuLib::LOGIC_EQ},    {">=", tMenuLib::LOGIC_GE},
    {">", tMenuLib::LOGIC_GT},     {"(=", tMenuLib::LOGIC_LE},   {"(>", tMenuLib::LOGIC_NE},
    {"(", tMenuLib::LOGIC_LT},     {"#", tMenuLib::LOGIC_AND},   {"|", tMenuLib::LOGIC_OR},
    {"~", tMenuLib::LOGIC_SHIFT},  {"*", tMenuLib::LOGIC_TRUE},
};

}  // namespace

tMenuLib::tLogic tMenuLib::ParseLogic(const char** ppString) {
  // A binding without an operator text compares for equality.
  if (!ppString || !*ppString) return LOGIC_EQ;
  const char* pText = *ppString;
  if (StartsWithWord(pText, "true")) return LOGIC_EQ;
  if (StartsWithWord(pText, "fals")) return LOGIC_NE;
  for (const tLogicToken& rToken : s_LogicTokens) {
    const size_t Length = std::strlen(rToken.m_pText);
    // strncmp stops at the text's terminator, which no token holds.
    if (std::strncmp(pText, rToken.m_pText, Length) == 0) {
      *ppString = pText + Length;
      return rToken.m_Logic;
    }
  }
  return LOGIC_NORMAL;
}
