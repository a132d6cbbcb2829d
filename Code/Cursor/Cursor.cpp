// The pointer half of the game's cursors: creation, the controller's reading,
// tilt, activity, the drag history, the sprites and their drawing.
#include "Cursor/Cursor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Audio/SoundManager.h"
#include "FE/FERenderImage.h"
#include "FE/FETransition.h"
#include "Main/LightsManager.h"
#include "Main/Main.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/QFModel.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenStartMenu.h"
#include "Slideshow/Slideshow.h"
#include "Util/Units.h"

static_assert(tCursor::CLAIM_FLAGS == static_cast<int32_t>(0x80000400u), "cursors are claimed normal, 16-byte aligned");

constinit tCursor* tCursor::s_pMainCursor = nullptr;
constinit bool tCursor::s_bEnableMultiUser = false;
#if ORBIAN_RELEASE_BUILD
constinit bool tCursor::m_ShowCursors = true;
constinit bool tCursor::m_EnableMotion = true;
#endif

namespace {

// Sprite name suffixes of the five teams (0: no team).
const char* const s_pTeamSuffix[5] = {"", "_red", "_blue", "_yellow", "_green"};
// A stick moved further than this wakes an inactive cursor.
constexpr float WAKE_STICK_OFFSET = 0.1f;
// Tilt: the remote held more upright than this (Y acceleration) keeps the
// last requested tilt; the tilt is asin(acceleration) / 6; it follows the
// request at 2 × the frame time.
constexpr float TILT_FREEZE_Y_ACCELERATION = 0.15f;
constexpr float TILT_SCALE = -0.166667f;
constexpr float TILT_FOLLOW = 2.0f;
// The caller bits that SetEnableTilt can name.
constexpr int32_t TILT_CALLER_BITS = 32;

float Limit(float v, float Low, float High) { return v < Low ? Low : (v > High ? High : v); }

void ReleaseBitmap(tQFBitmap*& rpBitmap) {
  if (rpBitmap) rpBitmap->DecRef();
  rpBitmap = nullptr;
}

bool PauseMenuOpen() { return tScreenGameOptions::IsPauseMenuOpen(); }

// The active profile allows tilt; no active profile counts as allowed.
bool ProfileAllowsTilt() {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  tProfile* pProfile = pSave ? pSave->GetActiveProfile() : nullptr;
  return !pProfile || pProfile->GetEnableTilt();
}

// The screen-event handlers "//func/Cursor_HightlightChange" and
// "//func/Cursor_OldHighlight" (arguments as the menu library raises the
// events: the screen, the reason or action, the control or the history's
// record, and a last argument; then the asset's user value, not used).
void* HighlightChangeEvent(tMLScreen*, int32_t Reason, void* pControl, void*, void*) {
  tMLBaseControl* pCtrl = static_cast<tMLBaseControl*>(pControl);
  if (tSoundManager* pSound = tSoundManager::GetIfCreated()) pSound->PlayAmbientHighlight(pCtrl);
  if (tCursor* pMain = tCursor::s_pMainCursor) pMain->ControlHighlightChange(pCtrl, Reason);
  return nullptr;
}

void* OldHighlightEvent(tMLScreen* pScreen, int32_t Action, void* pRecord, void* pLast, void*) {
  tMLOldHighlight::tEventRecord* pEvent = static_cast<tMLOldHighlight::tEventRecord*>(pRecord);
  void* pData = pEvent ? pEvent->m_pData : nullptr;
  tCursor* pMain = tCursor::s_pMainCursor;
  if (pLast || !pEvent || !pMain) return pData;
  return pMain->OldHighlightFn(Action, pData, pEvent->m_pControl, pEvent->m_pScreen ? pEvent->m_pScreen : pScreen,
                               pEvent->m_pParent);
}

}  // namespace

// --- The drag history ---

void tDragHistory::Add(const tDragPos& Pos) {
  m_Newest = (m_Newest + 1) % MAX_ENTRIES;
  if (m_Count < MAX_ENTRIES) ++m_Count;
  m_Entries[m_Newest] = Pos;
}

tDragPos tDragHistory::Get(int32_t n) const {
  if (n < 0 || n >= MAX_ENTRIES) {
    QFFAILF("6cursor;Drag history entry %d asked for: only 0 to 29 exist", static_cast<int>(n));
    return tDragPos();
  }
  return m_Entries[(m_Newest - n + MAX_ENTRIES) % MAX_ENTRIES];
}

// --- Creation and lookup ---

tCursor::tCursor()
    : m_nCursorLastActive(0),
      m_bIsCursorActive(false),
      m_bControllerConnected(false),
      m_bCursorIsOffScreen(true),
      m_bIsAHardwareCursor(false),
      m_bCursorMoved(false),
      m_bCursorMovedEnable(true),
      m_bCursorMovedAfterMoveCam(false),
      m_bCheckMouse(false),
      m_bEnableDragging(true),
      m_DragStartTime(0),
      // Unsigned: a construction time below 1000 wraps.
      m_DragReleaseTime(QFSys_GetTime() - 1000u),
      m_fScreenMetres(0.0f),
      m_bEnableTilt(true),
      m_EnableTiltFlags(0),
      m_fZoomInOut(0.0f),
      m_Buttons(0),
      m_ButtonsPressed(0),
      m_ButtonsReleased(0),
      m_PadButtons(0),
      m_PadButtonsReleased(0),
      m_pCursorWorldNode(nullptr),
      m_vWorldPos(0.0f, 0.0f, 0.0f, 0.0f),
      m_CursorType(tCursorType_GlowModel),
      m_bHideInactiveCursors(false),
      m_bRenderAllCursors(false),
      m_pCursorBitmap{},
      m_pCursorPosCallback(nullptr),
      m_Team(0),
      m_bReportedNoSprite(false),
#if !ORBIAN_RELEASE_BUILD
      m_vBoundMin(-1000.0f, -600.0f, 800.0f),
      m_vBoundMax(1000.0f, 1000.0f, 4000.0f),
#endif
      m_vCamDir(s_vDefaultCamDir),
      m_vCamDirTilted(s_vDefaultCamDir),
      m_FOV(0.0f),
      m_fCamHeight(4000.0f),
      m_bMovingCamToCursor(false),
      m_fPlaneInterpPos(0.0f),
      m_bEnableMotion(true),
      m_bEnableZoomInOut(true),
      m_bCamInterp(false),
      m_pSetExplicitScreenEnterPos(nullptr),
      m_bScreenEnterProtectPos(false),
      m_bNonScreenCameraMove(false),
      m_bNonScreenCameraMoveReturn(false),
      m_bNonScreenCameraMoveVideoFullScreen(false),
      m_bPendingCamMove(false),
      m_bPendingCamMoveEnable(false),
      m_bCamHeightLimitSet(false),
      m_bCamHeightInterp(false),
      m_fCamHeightInterpStart(0.0f),
      m_fCamHeightInterpEnd(0.0f),
      m_fCamHeightInterpTime(0.0f),
      m_pAnimTree(nullptr),
      m_pCameraAnim(nullptr),
      m_CameraAnimFrame(0.0f),
      m_pLastRestoredHighlight(nullptr) {
  m_CamPlaneM = *QFMatrix_GetUnity();
  m_CamPlaneInvM = *QFMatrix_GetUnity();
}

tCursor::~tCursor() {
  if (s_pMainCursor == this) s_pMainCursor = nullptr;
}

tCursor* tCursor::Claim() { return new (CLAIM_FLAGS, __LINE__, "Cursor.cpp") tCursor(); }

bool tCursor::IsScreenNamed(tMLScreen* pScreen, const char* pName) {
  const char* pA = pScreen ? pScreen->GetName() : nullptr;
  if (!pA || !pName) return false;
  for (; *pA && *pName; ++pA, ++pName)
    if (std::tolower(static_cast<unsigned char>(*pA)) != std::tolower(static_cast<unsigned char>(*pName))) return false;
  return *pA == *pName;
}

tCursor* GetUserCursor(int32_t User) { return static_cast<tCursor*>(tMenuLib::Get()->GetCursor(User)); }

void tCursor::SetUser(int32_t User) {
  m_User = User;
  if (User == 0) s_pMainCursor = this;
}

void tCursor::InitMenuLibEvents() {
  // Global handlers: the screen history raises event 12 only through the
  // global slot, and every screen's highlight change must reach the camera.
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE,
                            tMLScreenEventFunc::Create("//func/Cursor_HightlightChange", HighlightChangeEvent));
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT,
                            tMLScreenEventFunc::Create("//func/Cursor_OldHighlight", OldHighlightEvent));
}

void tCursor::InitCursorModel() {
  if (IsMainCursor()) {
    // A missing model or node leaves the 3D cursor out.
    tQFModel* pModel = m_pCursorWorldNode ? nullptr : tQFModel::Find("//Cursor/cursor");
    if (pModel) {
      char Name[128];
      std::snprintf(Name, sizeof(Name), "%s_%d", pModel->GetName(), static_cast<int>(m_User));
      m_pCursorWorldNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(Name);
      if (m_pCursorWorldNode) {
        // The node keeps the model, with the lookup's reference, as its
        // drawing interface for the rest of the run.  The model draws with
        // its first stack matrix, so the node keeps its world matrix there:
        // the position the pointer gives the node is where the model stands.
        m_pCursorWorldNode->SetQFWorldProcessAPI(pModel, true);
        m_pCursorWorldNode->SetFlags(m_pCursorWorldNode->GetFlags() | tQFWorldNode_Base::FLAG_LOCAL_SPACE);
        ResetCursorScale();
        GetLightsManager()->CreateLights(m_pCursorWorldNode);
        tMenuLib::Get()->AddNode(m_pCursorWorldNode);
      } else {
        pModel->DecRef();
      }
    }
#if !ORBIAN_RELEASE_BUILD
    if (!m_pCursorWorldNode) QFDebug_Printf("Cursor: no pointer model %s, the sprite alone is drawn\n", "//Cursor/cursor");
#endif
  }
  // Asking for the model gives the pointer sprite: from here on every cursor
  // draws its sprite, and the main cursor shows its model as well (when the
  // disc has one).
  SetCursorType(tCursorType_GlowModel);
  SetTeam(0);
}

void tCursor::ResetCursorScale() {
  if (m_pCursorWorldNode) m_pCursorWorldNode->GetLocator().SetScale(1.0f, -1.0f, -1.0f);
}

// --- Look ---

void tCursor::SetTeam(int32_t Team) {
  if (Team < 0 || Team > 4) {
    QFFAILF("6cursor;Cursor team %d does not exist (0 to 4)", static_cast<int>(Team));
    return;
  }
  for (int32_t i = tCursorType_Pointer; i < tCursorType_Max; ++i) ReleaseBitmap(m_pCursorBitmap[i]);
  m_Team = Team;
  m_bReportedNoSprite = false;
  FindMissingSprites();
}

void tCursor::SetUserCursorsToNoTeam() {
  for (int32_t User = 0; User < MAX_CURSORS; ++User)
    if (tCursor* pCursor = GetUserCursor(User)) pCursor->SetTeam(0);
}

void tCursor::SetCursorNumber() {
  ReleaseBitmap(m_pCursorBitmap[tCursorType_Number]);
  m_bReportedNoSprite = false;
  FindMissingSprites();
}

void tCursor::FindMissingSprites() {
  char Name[64];
  if (!m_pCursorBitmap[tCursorType_Pointer]) {
    std::snprintf(Name, sizeof(Name), "//gui/cursor/cursor%s", s_pTeamSuffix[m_Team]);
    m_pCursorBitmap[tCursorType_Pointer] = tQFBitmap::Find(Name);
  }
  if (!m_pCursorBitmap[tCursorType_HandOpen]) {
    std::snprintf(Name, sizeof(Name), "//gui/cursor/cursor%s_grab", s_pTeamSuffix[m_Team]);
    m_pCursorBitmap[tCursorType_HandOpen] = tQFBitmap::Find(Name);
  }
  // The user number only while a controller is bound to the cursor's user.
  const int32_t Controller = GetActiveUser();
  if (!m_pCursorBitmap[tCursorType_Number] && Controller >= 0) {
    std::snprintf(Name, sizeof(Name), "//gui/cursor/cursor_id%d", static_cast<int>(Controller + 1));
    m_pCursorBitmap[tCursorType_Number] = tQFBitmap::Find(Name);
  }
}

void tCursor::SetCursorType(tCursorType Type) {
  if (Type < tCursorType_GlowModel || Type >= tCursorType_Max) {
    QFFAILF("6cursor;Cursor type %d does not exist (0 to 3)", static_cast<int>(Type));
    return;
  }
  m_CursorType = Type == tCursorType_GlowModel ? tCursorType_Pointer : Type;
}

void tCursor::DrawDebugCursor(float) {}

void tCursor::RenderCursor2D() {
  // Nothing to draw: the glow model draws itself, or the controller is gone.
  if (m_CursorType == tCursorType_GlowModel || !m_bControllerConnected) return;
  if (m_bIsAHardwareCursor && m_bCursorIsOffScreen) return;
  // Another user's cursor shows only where the main cursor lets it.
  const tCursor* pMain = s_pMainCursor;
  if (!IsMainCursor()) {
    if (!pMain || !(pMain->m_bIsAHardwareCursor || pMain->m_bRenderAllCursors)) return;
    if (pMain->m_bHideInactiveCursors && !m_bIsCursorActive) return;
    if (pMain->m_bNonScreenCameraMove && !tQuizEngine::Instance()->isQuizRunning()) return;
  }
  // Nothing over a full-screen movie, attract mode, slideshow or the gallery's selection.
  if (pMain && pMain->m_bNonScreenCameraMoveVideoFullScreen && pMain->m_bNonScreenCameraMove) return;
  if (tScreenStartMenu::PlayingAttractMode() || tSlideshow::IsOn() || tQuizEngine::Instance()->IsEnginePlayingMovie() ||
      tScreenGallery::IsInSelectionMode())
    return;
#if ORBIAN_RELEASE_BUILD
  if ((tFERenderImage::IsAnyImageFullScreen() || !m_ShowCursors) && !PauseMenuOpen()) return;
#else
  if (tFERenderImage::IsAnyImageFullScreen()) return;
#endif
  // A sprite that SetTeam did not find (its package had not loaded yet, or
  // had left the cache) is looked up again, so the look follows the loads.
  if (!m_pCursorBitmap[m_CursorType]) FindMissingSprites();
  tQFBitmap* pSprite = m_pCursorBitmap[m_CursorType];
  if (!pSprite) {
    if (!m_bReportedNoSprite) QFFAIL("no mouse cursor texture");
    m_bReportedNoSprite = true;
    return;
  }
  m_bReportedNoSprite = false;
  // The sprite's own size, centred on the pointer; the number on top.
  const float HalfW = static_cast<float>(pSprite->GetWidth()) * 0.5f;
  const float HalfH = static_cast<float>(pSprite->GetHeight()) * 0.5f;
  tQF2DBoxColUV Box = {};
  Box.Set(m_vPos.X - HalfW, m_vPos.Y - HalfH, m_vPos.X + HalfW, m_vPos.Y + HalfH);
  Box.TopLeft.U = 0.0f;
  Box.TopLeft.V = 0.0f;
  Box.BotRight.U = 1.0f;
  Box.BotRight.V = 1.0f;
  for (uint32_t& rColour : Box.m_Colour) rColour = 0xFFFFFFFFu;
  pSprite->PlotScaled(&Box, tQFBitmap::PLOTMODULATEALPHA);
  if (tQFBitmap* pNumber = m_pCursorBitmap[tCursorType_Number]) pNumber->PlotScaled(&Box, tQFBitmap::PLOTMODULATEALPHA);
}

// --- The interface's operations ---

void tCursor::SetPosition(float X, float Y) {
  m_vPos = pvector2d(X, Y);
  Clamp();
}

void tCursor::Clamp() {
  m_vPos.X = Limit(m_vPos.X, m_BoundMinX, m_BoundMaxX);
  m_vPos.Y = Limit(m_vPos.Y, m_BoundMinY, m_BoundMaxY);
}

void tCursor::GetPosition(float& X, float& Y) const {
  X = m_vPos.X;
  Y = m_vPos.Y;
}

void tCursor::GetPosition3DLine(qfvector& Start, qfvector& End, const qfcamera*) const {
  Start = m_vLineStart;
  End = m_vLineEnd;
}

int32_t tCursor::GetActiveUser() const { return tMenuLib::GetCurrentUser(m_User); }

// --- Activity and tilt ---

void tCursor::KeepCursorActive() {
  m_bIsCursorActive = true;
  m_nCursorLastActive = QFSys_GetTime();
}

void tCursor::SetEnableTilt(int32_t CallerIndex, bool bEnable) {
  // Modulo 64 as a value from 0 to 63, negative indices included.
  const int32_t Bit = ((CallerIndex % 64) + 64) % 64;
  if (Bit < TILT_CALLER_BITS) {
    m_EnableTiltFlags &= ~(1u << Bit);
    if (!bEnable) m_EnableTiltFlags |= 1u << Bit;
  }
  m_bEnableTilt = m_EnableTiltFlags == 0;
}

void tCursor::UpdateNoTilt() {
  m_vCamDirTilted = m_vCamDir;
  m_vInputTilt = pvector2d();
  m_vCurTilt = pvector2d();
}

void tCursor::UpdateTilt(const tQFInput::tReadData& rRead) {
  // No tilt while it is off, the profile forbids it, or the camera flies.
  const tCursor* pMain = s_pMainCursor ? s_pMainCursor : this;
  if (!m_bEnableTilt || !ProfileAllowsTilt() || pMain->m_bNonScreenCameraMove || tMain::GetEditing()) {
    UpdateNoTilt();
    return;
  }
  // The camera's side and up axes.
  pvector vSide = m_vCamDir ^ pvector_y;
  vSide.Normalise();
  pvector vUp = m_vCamDir ^ vSide;
  vUp.Normalise();
  // The controller's tilt, unless it is held upright.
  const float a = Limit(rRead.m_XAcceleration, -1.0f, 1.0f);
  const float b = Limit(-rRead.m_ZAcceleration, -1.0f, 1.0f);
  if (rRead.m_YAcceleration < TILT_FREEZE_Y_ACCELERATION)
    m_vInputTilt = pvector2d(TILT_SCALE * std::asin(-a), TILT_SCALE * std::asin(-b));
  // The current tilt follows the input.
  m_vCurTilt += (m_vInputTilt - m_vCurTilt) * (TILT_FOLLOW * g_fInvFrameTime);
  // The tilted camera direction.
  m_vCamDirTilted = m_vCamDir;
  m_vCamDirTilted.Rotate(vUp, m_vCurTilt.X);
  m_vCamDirTilted.Rotate(vSide, m_vCurTilt.Y);
}

// --- The controller ---

void tCursor::UpdateInput() {
  // The previous position is kept for the move test.
  m_vPrevPos = m_vPos;
  // The user's input read, and whether its controller is on screen.
  bool bConnected = false;
  const int32_t Port = tMenuLib::GetCurrentUser(m_User);
  tQFInput::tUser* pUser = Port >= 0 ? tQFInput::Get()->GetUser(Port) : nullptr;
  if (!pUser) {
    m_bCursorIsOffScreen = true;
    m_bIsAHardwareCursor = false;
  } else {
    m_MouseReadData = *pUser->ReadInput();
    m_bIsAHardwareCursor = m_MouseReadData.IsHardwarePointer();
    m_bCursorIsOffScreen = false;
    if (!pUser->IsInputConnected()) {
      m_bCursorIsOffScreen = true;
    } else {
      bConnected = true;
      if (m_bIsAHardwareCursor && !m_MouseReadData.m_ValidCursorRead) m_bCursorIsOffScreen = true;
    }
  }
  // Other users' cursors read nothing unless several users play.
  if (!IsMainCursor() && !s_bEnableMultiUser) bConnected = false;
  // Connection changes.
  if (bConnected && !m_bControllerConnected)
    ControllerConnected();
  else if (!bConnected && m_bControllerConnected)
    ControllerDisconnected();
  m_bControllerConnected = bConnected;
  if (!bConnected) return;
  // Zoom input: the jigsaw's camera, and the gallery strips' flight into a
  // picture frame on the gallery and episode screens (the strips' zoom
  // gesture reads it; without it no frame could ever be zoomed into).
  const uint32_t Held = m_MouseReadData.m_Pressed;
  m_fZoomInOut = 0.0f;
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  if (IsScreenNamed(pScreen, "jigsaw") || IsScreenNamed(pScreen, "gallery") || IsScreenNamed(pScreen, "episode")) {
    if (Held & BUTTON_ZOOM_IN) m_fZoomInOut += 1.0f;
    if (Held & BUTTON_ZOOM_OUT) m_fZoomInOut -= 1.0f;
  }
  // Button edges.
  m_ButtonsPressed = Held & ~m_Buttons;
  m_ButtonsReleased = m_Buttons & ~Held;
  m_Buttons = Held;
  m_PadButtonsReleased = m_PadButtons & ~Held;
  m_PadButtons = Held;
  // The pointer's position.
  if (m_MouseReadData.m_ValidCursorRead) {
    m_MouseX = m_MouseReadData.m_XCursor;
    m_MouseY = m_MouseReadData.m_YCursor;
    m_vPos = pvector2d(m_MouseX, m_MouseY);
  }
  // Another user's cursor goes inactive when idle or left, and active on a press.
  if (!IsMainCursor() && s_pMainCursor && s_pMainCursor->m_bHideInactiveCursors && tMenuLib::IsUser(m_User)) {
    tMenuLib* pLib = tMenuLib::Get();
    const uint32_t UserBit = 1u << m_User;
    const uint32_t Now = QFSys_GetTime();
    if (m_bIsCursorActive) {
      if ((m_ButtonsReleased & BUTTON_LEAVE) || QFSys_TimeDiff(m_nCursorLastActive, Now) > INACTIVE_AFTER_MS) {
        m_bIsCursorActive = false;
        pLib->SetInsertionUserMask(pLib->GetInsertionUserMask() & ~UserBit);
      }
    } else {
      const tQFInput::tReadData& r = m_MouseReadData;
      const bool bStick = std::fabs(r.m_XOffset) > WAKE_STICK_OFFSET || std::fabs(r.m_YOffset) > WAKE_STICK_OFFSET ||
                          std::fabs(r.m_XOffset2) > WAKE_STICK_OFFSET || std::fabs(r.m_YOffset2) > WAKE_STICK_OFFSET;
      if (bStick || m_ButtonsReleased) {
        m_bIsCursorActive = true;
        SetCursorNumber();
        m_nCursorLastActive = Now;
        pLib->SetInsertionUserMask(pLib->GetInsertionUserMask() | UserBit);
      }
    }
  }
  // Tilt.
  UpdateTilt(m_MouseReadData);
}

void tCursor::ControllerConnected() {
  const tCursor* pMain = s_pMainCursor;
  if (IsMainCursor() || !pMain) return;
  const float Offset = 10.0f * pMain->m_fScreenMetres;
  m_vPlanePos = pMain->m_vPlanePos + pvector2d(Offset, Offset);
  CalcScreenPosFromPlanePos();
}

void tCursor::ControllerDisconnected() {
  m_vPadStick = pvector2d();
  m_fZoomInOut = 0.0f;
  m_Buttons = m_ButtonsPressed = m_ButtonsReleased = m_PadButtons = m_PadButtonsReleased = 0;
}

// --- The frame ---

void tCursor::Poll() {
  // No user, nothing to poll.
  if (m_User < 0) return;
  m_bCursorMoved = false;
  UpdateInput();
  // The main cursor's camera; a camera flight ends the poll.
  bool bCamMoved = false;
  if (IsMainCursor() && PollCamera(bCamMoved)) return;
  // The 3D line under the pointer when it is held or moved.
  const bool bHeld = (m_Buttons & BUTTON_POINTER) || (tMain::GetEditing() && (m_Buttons & BUTTON_EDIT_POINTER));
  const bool bMouseMoved = m_MouseX != m_vPrevMouse.X || m_MouseY != m_vPrevMouse.Y;
  if (bHeld || (bMouseMoved && !bCamMoved)) m_bCheckMouse = true;
  if (m_bCheckMouse && !m_bCursorIsOffScreen) {
    m_DragHistory.Clear();
    Calc3DLineFromScreenPos();
    if (m_vPos.X != m_vPrevPos.X || m_vPos.Y != m_vPrevPos.Y) m_bCursorMoved = true;
  }
  // The select button counts again.
  tMLScreen::SetIgnoreSelectButton(false);
  // The world position and the transition.
  m_vPrevMouse = pvector2d(m_MouseX, m_MouseY);
  Update3DCursorPos();
  m_bCursorMovedAfterMoveCam = false;
  if (IsMainCursor()) g_FETransition.Update();
}

void tCursor::Update3DCursorPos() {
  if (!m_pCursorWorldNode) return;
  // The pointer's screen position, or in the release build the highlighted control's.
  tMLCursorInfo Info;
  Info.InitCursor(this);
  float x = Info.GetX(), y = Info.GetY();
#if ORBIAN_RELEASE_BUILD
  // Off screen: the plane point; a highlighted control that is not inside
  // a 3D control: its centre.  Then each axis eases towards its target.
  if (m_bCursorIsOffScreen) {
    x = m_vPlanePos.X;
    y = m_vPlanePos.Y;
  }
  if (tMLScreen* pScreen = tMLHistory::GetCurrentScreen()) {
    if (tMLBaseControl* pCtrl = pScreen->GetHighlighted(m_User < 0 ? 0 : m_User)) {
      bool bInside3D = false;
      for (tMLBaseControl* p = pCtrl->GetParent(); p && !bInside3D; p = p->GetParent())
        bInside3D = p->GetCtrlType() == tMLBaseControl::CONTROL3;
      if (!bInside3D) {
        float cx = static_cast<float>(pCtrl->GetScreenX()) + 0.5f * pCtrl->GetCurrentWidth();
        float cy = static_cast<float>(pCtrl->GetScreenY()) + 0.5f * pCtrl->GetCurrentHeight();
        if (const tMLStyle* pStyle = pCtrl->GetStyle()) {
          cx += pStyle->GetMarginLeft();
          cy += pStyle->GetMarginTop();
        }
        tMLBaseControl* pParent = pCtrl->GetParent();
        // The parent's scroll offsets move its content.
        if (pParent && pParent->GetCtrlType() != tMLBaseControl::CONTROL3) {
          cx -= pParent->GetHScrollOffset();
          cy -= pParent->GetVScrollOffset();
        }
        x = cx;
        y = cy;
      }
    }
  }
  static float s_EaseX = 0.0f, s_EaseY = 0.0f, s_VelX = 0.0f, s_VelY = 0.0f;
  float Accel = 0.03f;
  tMLAnim2DVec::EaseTo(g_fInvFrameTime * 1000.0f, Accel, x, s_EaseX, s_VelX);
  Accel = 0.03f;
  tMLAnim2DVec::EaseTo(g_fInvFrameTime * 1000.0f, Accel, y, s_EaseY, s_VelY);
  x = s_EaseX;
  y = s_EaseY;
#endif
  // The world position.
  m_vWorldPos = qfvector(x, y, 0.0f, 0.0f);
  if (m_pCursorPosCallback)
    m_pCursorPosCallback(m_pCursorWorldNode->GetLocator(), m_vWorldPos);
  else
    m_pCursorWorldNode->GetLocator().SetPosition(m_vWorldPos);
}
