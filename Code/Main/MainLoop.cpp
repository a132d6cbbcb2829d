// The main loop: one call of MainLoop is one frame.  It polls sound, measures
// the frame time, ticks the lights, the game systems and the menus, renders
// the shadow map, draws, optionally grabs the picture for a screen
// transition, and presents.  The steady state claims and releases nothing.
#include <cmath>
#include <cstring>

#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "Keyboard/KeyboardManager.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/BackgroundManager.h"
#include "Main/LayoutWatch.h"
#include "Main/LightsManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLVideo.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFBinSort/QFBinSort.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLight.h"
#include "QFModel/QFModel.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGameOptions.h"
#include "Slideshow/Slideshow.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {

constexpr float MENU_TIME_LIMIT = 3.4028235e38f;
// A zero frame step counts as one 60 Hz frame.
constexpr int32_t ZERO_STEP_FRAME_MS = 17;
constexpr float ZERO_STEP_FPS = 60.0f;
// The file cache keeps at least this much free; a development console's
// larger heap asks for more.
constexpr int32_t CACHE_FREE_BYTES = 0x500000;
constexpr int32_t CACHE_BLOCK_BYTES = 0x280000;
#if !ORBIAN_RELEASE_BUILD
constexpr int32_t CACHE_FREE_BYTES_DEVKIT = 0x4500000;
// A retail console's heap 0 is no larger.
constexpr int64_t RETAIL_HEAP_BYTES = 64 * 1024 * 1024;
#endif
// The autosave indicator's place in the menu framework's screen list.
constexpr int32_t AUTOSAVE_SCREEN_INDEX = 16;
// The shadow pass: the light is lowered this far below its asset's place,
// and looks 60% of the way from the camera's target towards it.
constexpr float SHADOW_LIGHT_DROP = 1500.0f;
constexpr float SHADOW_TARGET_PULL = 0.6f;
constexpr int32_t SHADOW_QUALITY_FULL = 3;
// The game's shadow pass: the volume its light buffer covers (the play area)
// and the shadow camera's planes.
const tQFScene_Extents SHADOW_BOX = {qfvector(-4600.0f, -4600.0f, -400.0f), qfvector(4600.0f, 4600.0f, 400.0f)};
constexpr float SHADOW_NEAR = 32.0f;
constexpr float SHADOW_FAR = 15000.0f;
// Screens below this index (the backgrounds) cast no shadows.
constexpr int32_t FIRST_SHADOW_SCREEN = 2;

uint32_t s_PrevFrameTime = 0;
bool s_bFrameTimeStarted = false;
uint32_t s_AutosaveShownTime = 0;

// Heap 0's total (free and used).
int64_t Heap0Total() {
  return static_cast<int64_t>(tXQMem::UsedMem(XQMEM_NORMAL, true)) + tXQMem::AmountFree(XQMEM_NORMAL, true);
}

}  // namespace

void tMain::MainLoop(bool bDraw) {
  if (tSoundManager* pSound = tSoundManager::GetIfCreated()) pSound->Poll();
  UpdateFrameTime();
  GetLightsManager()->Update();
  GameUpdates();
  tMenuLib::Get()->Update(MENU_TIME_LIMIT);
  tLayoutWatch::Frame();
  if (!bDraw) {
    QFScreen_ReadyWithoutDrawing();
    return;
  }
  RenderShadows();
  GameRenders();
  QFScreen_Ready();
}

void tMain::UpdateFrameTime() {
  const uint32_t Now = QFSys_GetTime();
  if (!s_bFrameTimeStarted) {
    s_PrevFrameTime = Now;
    s_bFrameTimeStarted = true;
  }
  uint32_t DT = QFSys_TimeDiff(s_PrevFrameTime, Now);
  if (DT > MAX_FRAME_MS) DT = MAX_FRAME_MS;
  if (DT == 0) {
    Units_SetFPS(ZERO_STEP_FPS);
    g_LastFrameTimeMS = ZERO_STEP_FRAME_MS;
  } else {
    Units_SetFPS(1000.0f / static_cast<float>(DT));
    g_LastFrameTimeMS = static_cast<int32_t>(DT);
  }
  s_PrevFrameTime = Now;
}

void tMain::GameUpdates() {
  tQuizEngine::Instance()->Update();
  g_JigsawVideoManager.UpdateReleaseVideo();
  tDBPackage::Get().GetProgression().UpdatePlayTime();
  const bool bPaused = tScreenGameOptions::IsPauseMenuOpen();
  if (!bPaused) {
    tMascot* pMascot = tMascot::GetMascot();
    pMascot->UpdateAnimation(nullptr);
    pMascot->Update();
  }
  if (tBackgroundManager* pBackgrounds = tBackgroundManager::GetBackgroundManager())
    pBackgrounds->Poll(g_LastFrameTimeMS);
  tSlideshow::Update(static_cast<float>(g_LastFrameTimeMS));
  int32_t FreeBytes = CACHE_FREE_BYTES;
#if !ORBIAN_RELEASE_BUILD
  if (Heap0Total() > RETAIL_HEAP_BYTES) FreeBytes = CACHE_FREE_BYTES_DEVKIT;
#endif
  if (g_pLoadingManager) g_pLoadingManager->FileCacheReleaseFiles(FreeBytes, CACHE_BLOCK_BYTES, 0);
  PollBusyStatus();
  GetSaveData()->Poll();
  tMLVideo::PauseAll(bPaused);
}

namespace {

// The cursors, drawn over everything but, in the release build, after the
// grab, so that a grabbed picture never shows them.
void DrawCursors(tCursor* const* ppCursors) {
  if (ppCursors[0]) ppCursors[0]->DrawDebugCursor(0.0f);
  for (int32_t i = 0; i < tMain::MAX_CURSORS; ++i)
    if (ppCursors[i]) ppCursors[i]->RenderCursor2D();
}

}  // namespace

void tMain::GameRenders() {
  const bool bGrab = m_bGrabScreen;
  if (bGrab && m_PostProcessRenderBuffer) QFScreen_SetRenderBuffer(m_PostProcessRenderBuffer, true, nullptr, 0);

  // The menus' draw skins no model a second time in the frame: what the
  // shadow pass skinned is drawn.  A skinned model that the shadow pass did
  // not process (the frog: at the full shadow quality no model has a shadow
  // model, so that pass skips them all) is still skinned by its first
  // processing of the frame here.
  tQFModel::EnableReskinning(false);
  tMenuLib::Get()->Render(false);
  tQFModel::EnableReskinning(true);

#if ORBIAN_RELEASE_BUILD
  if (!tKeyboardManager::Get()->IsClosed()) tKeyboardManager::Get()->ProcessKeyboard();
  tSlideshow::Render();
#else
  // The development build draws the cursors and the slideshow before the
  // grab: there the grabbed picture holds them.
  if (!tKeyboardManager::Get()->IsClosed()) tKeyboardManager::Get()->ProcessKeyboard();
  DrawCursors(m_pCursors);
  tSlideshow::Render();
#endif

  if (bGrab) {
    const msmatrix* p3D = QF2D_Get3D();
    QF2D_Set3D(nullptr);
    QFScreen_RenderBufferReady();
    QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
    if (tQFBitmap* pBitmap = m_PostProcessRenderBuffer) {
      QF2D_SpritePlot(pBitmap, 320.0f - static_cast<float>(pBitmap->GetWidth()) / 2.0f,
                      240.0f - static_cast<float>(pBitmap->GetHeight()) / 2.0f, QF2D_PLOTMODULATE, 0xFFFFFFFF);
    }
    QF2D_Set3D(p3D);
    m_bGrabScreen = false;
    QFScreen_WaitFinishedDrawing();
  }

#if ORBIAN_RELEASE_BUILD
  DrawCursors(m_pCursors);
#endif
  RenderDebugInfo();
}

void tMain::RenderShadows() {
  tLightsManager* pLights = GetLightsManager();
  tQFLight* pLight = pLights->GetShadowCastingLight();
  if (!pLight) return;

  qfvector Target = tMenuLib::Get()->GetCamera()->Target;
  pLight->GetPosition(&m_vShadowLightPos);
  Target.X += SHADOW_TARGET_PULL * (m_vShadowLightPos.X - Target.X);
  Target.Y += SHADOW_TARGET_PULL * (m_vShadowLightPos.Y - Target.Y);

  m_vShadowLightPos.Z -= SHADOW_LIGHT_DROP;
  const qfvector Delta(Target.X - m_vShadowLightPos.X, Target.Y - m_vShadowLightPos.Y,
                       Target.Z - m_vShadowLightPos.Z);
  const float Length = std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y + Delta.Z * Delta.Z);
  // Target and light at one place: the previous direction stays (no zero
  // vector is normalised).
  if (Length > 0.0f && std::isfinite(Length))
    m_vShadowLightDir = qfvector(Delta.X / Length, Delta.Y / Length, Delta.Z / Length);
  pLight->SetDirection(m_vShadowLightDir);

  if (tQFWorldNode_List* pFill = pLights->GetFillLightNode()) {
    msmatrix* pMatrix = pFill->GetLocator().GetMatrix();
    pMatrix->mat.m02 = m_vShadowLightDir.X;
    pMatrix->mat.m12 = -m_vShadowLightDir.Y;
    pMatrix->mat.m22 = -m_vShadowLightDir.Z;
  }

  tMenuLib* pLib = tMenuLib::Get();
  if (tQFModel::GetShadowQuality() != SHADOW_QUALITY_FULL || !tMLHistory::GetCurrentScreen()) return;
  pLight->SetPosition(m_vShadowLightPos);
  qfcamera* pShadowCamera = pLight->BeginShadowRendering(0, &SHADOW_BOX, SHADOW_NEAR, SHADOW_FAR);
  if (pShadowCamera) {
    for (int32_t i = FIRST_SHADOW_SCREEN; i < pLib->GetNumScreens(); ++i) {
      tMLScreen* pScreen = pLib->GetScreen(i);
      if (!pScreen || strcmp(pScreen->GetName(), "score_widgets") == 0) continue;
      for (tQFWorldNode_Base* pNode = pScreen->GetShadows(); pNode; pNode = pNode->GetNext())
        pNode->ProcessWorld(pShadowCamera, true);
    }
    tQFBinSort::SortMeshList(0);
  }
  pLight->EndShadowRendering();
  m_vShadowLightPos.Z += SHADOW_LIGHT_DROP;
  pLight->SetPosition(m_vShadowLightPos);
}

void tMain::PollBusyStatus() {
  tMLScreen* pScreen = tMLScreen::Find("//Menulib/Main/autosave", false);
  if (!pScreen) return;
  tMenuLib* pLib = tMenuLib::Get();
  const int32_t Index = pLib->GetScreenIndex(pScreen);
  if (GetSaveData()->Busy()) {
    if (Index < 0) {
      pLib->InsertScreen(pScreen, AUTOSAVE_SCREEN_INDEX, false);
      s_AutosaveShownTime = QFSys_GetTime();
    }
  } else if (Index >= 0 && s_AutosaveShownTime != 0 &&
             QFSys_TimeDiff(s_AutosaveShownTime, QFSys_GetTime()) > AUTOSAVE_MIN_MS) {
    pLib->RemoveScreen(Index, nullptr);
  }
  pScreen->DecRef();
}

void tMain::GetGrabScreenAssetPath(char* pBuffer, int32_t Size) const {
  if (!pBuffer || Size <= 0) return;
  pBuffer[0] = '\0';
  if (m_PostProcessRenderBuffer) m_PostProcessRenderBuffer->GetPath(pBuffer, Size, nullptr);
}

void tMain::EnableMultiUserInput(bool bEnable) {
  tMenuLib* pLib = tMenuLib::Get();
  const int32_t Owner = m_MenuLibUserThatOwnsTheProfile;
  // Masks exist only for users 0 to 31.
  auto Bit = [](int32_t User) -> uint32_t { return User >= 0 && User < 32 ? 1u << User : 0u; };
  pLib->SetAllowedUserMask(0, Bit(Owner));
  pLib->SetCurrentUser(0, Owner);
  if (bEnable) {
    tCursor::SetMultiUserInput(true);
    int32_t MenuUser = 1;
    for (int32_t User = 0; User < tMenuLib::MAXUSERS && MenuUser < tMenuLib::MAXUSERS; ++User) {
      if (User == Owner) continue;
      pLib->SetCurrentUser(MenuUser, User);
      pLib->SetAllowedUserMask(MenuUser, Bit(User));
      ++MenuUser;
    }
  } else {
    tCursor::SetUserCursorsToNoTeam();
    tCursor::SetMultiUserInput(false);
    for (int32_t MenuUser = 1; MenuUser < tMenuLib::MAXUSERS; ++MenuUser) pLib->SetAllowedUserMask(MenuUser, 0);
    pLib->SetInsertionUserMask(1);
  }
}

void tMain::ResetCursorInactivity() {
  for (tCursor* pCursor : m_pCursors)
    if (pCursor) pCursor->ResetCursorActivity();
}

void tMain::RenderDebugInfo() {
  tScreenEpisode::RenderDebugInfo();
#if !ORBIAN_RELEASE_BUILD
  const int64_t Total = Heap0Total();
  QFASSERT(!(Total > RETAIL_HEAP_BYTES && tXQMem::AmountFree(XQMEM_NORMAL, true) <= RETAIL_HEAP_BYTES),
           "6;DevKit is using more than 64MB - this will not work on a retail Wii");
#endif
}
