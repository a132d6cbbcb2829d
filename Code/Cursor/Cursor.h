// The game's pointer cursors: one per menu user, and the menu camera that the
// main cursor (menu user 0's) drives over the current screen's camera plane.
//
//   tCursor* pCursor = tCursor::Claim();            // at start-up, four of them
//   pCursor->SetUser(0);                            // user 0: the main cursor
//   tCursor::InitMenuLibEvents();                   // highlight and history handlers
//   tMenuLib::Get()->Initialise(pCursor, true);     // the menus poll it every frame
//   ...
//   pCursor->InitCursorModel();                     // when the first screen shows
//   GetUserCursor(0)->ScreenEnterDefaultPos(pScreen);
//   GetUserCursor(0)->BeginNonScreenCameraMove(vCamPos, vTarget, 1.5f, 0.644272f);
//   for (int i = 0; i < 4; ++i) GetUserCursor(i)->RenderCursor2D();   // after the frame's drawing
//
// A cursor reads its menu user's controller in Poll (the menu framework calls
// it once a frame): the pointer's place and 3D ray, the held, pressed and
// released buttons, the jigsaw's zoom buttons and the remote's tilt.  The
// camera half works on the main cursor only: each 3D screen's world node
// matrix is a camera plane; the camera looks at a point of that plane
// (m_vPlanePos, plane units) along m_vCamDir from m_fCamHeight away.  The
// pointer, the zoom and the highlighted 3D control move that point; screen
// changes fly to a screen's default or remembered view; game code flies the
// camera away from the plane and back, or plays a camera animation.
//
// Outside input: a screen's camera settings come from its description file.
// A value that is not finite is not used (the cursor keeps what it had), and
// bounds given the wrong way round are applied upper bound first, then lower,
// so the plane point and the height never leave both.
//
// Main thread only.  The four cursors live for the whole run; nothing here
// claims memory in a steady frame (only the per-screen camera records of the
// menu history are claimed, when a screen is left).
#pragma once

#include <cstdint>

#include "QFCursor/QFCursor.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFMatrix.h"
#include "Util/ValueTypes.h"
#include "XQMem/XQMem.h"

class tMLBaseControl;
class tMLScreen;
class tQFAnim;
class tQFAnimTree;
class tQFBitmap;
class tQFLocator;
class tQFWorldNode_List;
struct qfcamera;

// One remembered pointer position of a drag, with its time in milliseconds.
struct tDragPos {
  pvector2d m_vPos;
  uint32_t m_Time = 0;
};

// The last 30 pointer positions of a drag (the globe fills it): a ring whose
// newest entry is m_Newest.
class tDragHistory {
 public:
  static constexpr int32_t MAX_ENTRIES = 30;

  void Add(const tDragPos& Pos);
  // The n-th newest entry (0: the newest); n outside 0 ... 29 is reported and
  // answers a zero entry.
  tDragPos Get(int32_t n) const;
  int32_t GetCount() const { return m_Count; }
  void Clear() {
    m_Newest = 0;
    m_Count = 0;
  }

  tDragPos m_Entries[MAX_ENTRIES];
  int32_t m_Newest = 0;
  int32_t m_Count = 0;
};

class tCursor : public tQFCursorBase {
 public:
  enum tCursorType : int32_t {
    tCursorType_GlowModel = 0,  // the 3D model; no sprite
    tCursorType_Pointer = 1,
    tCursorType_HandOpen = 2,
    tCursorType_Number = 3,
    tCursorType_Max = 4,
  };

  // A camera pose: m_qRot turns the x axis (1, 0, 0) into the look direction.
  struct tCamPos {
    pvector m_vPos;
    pquat m_qRot{1.0f, 0.0f, 0.0f, 0.0f};
    float m_FOV = 0.0f;  // radians, the 16:9 value
  };
  // A camera move from m_Start to m_End; m_fTime runs from 0 to 1.
  struct tCamInterp {
    float m_fTime = 0.0f;
    float m_fInvDuration = DEFAULT_INV_DURATION;  // 1 / seconds
    pvector m_vEndTarget;
    tCamPos m_Start;
    tCamPos m_End;
  };
  // A screen-enter move waiting for the next poll.
  struct tPendingCamMove {
    pvector2d m_vPlanePos;
    float m_fCamHeight = 0.0f;
    float m_FOV = 0.0f;
    pvector m_vCamDir;
  };
  // The signature of a position callback: it receives the 3D model node's
  // locator and the position the cursor would give it.
  typedef void (*tCursorPosCallback)(tQFLocator& rLocator, const qfvector& vPos);

  // --- Constants ---
  static constexpr int32_t MAX_CURSORS = 4;
  // The claim flag word of the cursors and their camera records: normal
  // memory, 16-byte aligned (0x80000400).
  static constexpr int32_t CLAIM_FLAGS = XQMEM_NORMAL | XQMem_Align(16);
  // 1 / seconds of a move whose duration is given as 0 (a move of 1/1.4 s).
  static constexpr float DEFAULT_INV_DURATION = 1.4f;
  // The field of view of screen moves, radians.
  static constexpr float DEFAULT_FOV = 0.644272f;
  // Buttons the cursor reads (tQFInput::tAction bits).
  static constexpr uint32_t BUTTON_POINTER = 0x10;       // the pointer's main button (skips a camera animation)
  static constexpr uint32_t BUTTON_EDIT_POINTER = 0x20;  // counts as the pointer's button in editing mode
  static constexpr uint32_t BUTTON_ZOOM_IN = 0x1000;
  static constexpr uint32_t BUTTON_ZOOM_OUT = 0x2000;
  static constexpr uint32_t BUTTON_LEAVE = 0x800000;  // its release makes an extra player's cursor inactive
  // An extra player's cursor idle longer than this becomes inactive.
  static constexpr uint32_t INACTIVE_AFTER_MS = 60000;

  tCursor();
  ~tCursor() override;
  tCursor(const tCursor&) = delete;
  tCursor& operator=(const tCursor&) = delete;

  // --- Creation and lookup ---
  // A new cursor from the memory manager (CLAIM_FLAGS); null when the claim
  // fails.
  static tCursor* Claim();
  // Makes cursor n the main one when n is 0.
  void SetUser(int32_t User) override;
  bool IsMainCursor() const { return m_User == 0; }
  // Installs "//func/Cursor_HightlightChange" and "//func/Cursor_OldHighlight"
  // as the menu library's global handlers of events 11 and 12.
  static void InitMenuLibEvents();
  // The main cursor's 3D model node, then every cursor's sprites (team 0).
  void InitCursorModel();
  // The model node's locator scale becomes (1, -1, -1).
  void ResetCursorScale();

  // --- Look ---
  // Team 0 (no colour) to 4; another value is reported and changes nothing.
  void SetTeam(int32_t Team);
  static void SetUserCursorsToNoTeam();
  // Refreshes the user-number sprite from the bound controller.
  void SetCursorNumber();
  // A request for tCursorType_GlowModel stores tCursorType_Pointer; a value
  // outside 0 ... 3 is reported and changes nothing.
  void SetCursorType(tCursorType Type);
  tCursorType GetCursorType() const { return m_CursorType; }
  // Draws the 2D pointer (and the user number over it).  A sprite still
  // missing is looked up again first; one that is not loaded is reported
  // once for the present look ("no mouse cursor texture") and not drawn.
  void RenderCursor2D();
  // The main loop's debug drawing of the cursor: nothing to draw.
  void DrawDebugCursor(float fUnused);

  // --- The interface's operations ---
  // The inputs, bounds, speed, buttons and mouse emulation are the ones every
  // cursor shares (tQFCursorBase); CopyMouseData and GetMouseClearButtons
  // keep the interface's own.
  void SetPosition(float X, float Y) override;
  void GetPosition(float& X, float& Y) const override;
  // The cursor's own ray (the camera argument takes no part).
  void GetPosition3DLine(qfvector& Start, qfvector& End, const qfcamera* pCamera) const override;
  void Poll() override;
  bool HasMoved() const override { return m_bCursorMoved && m_bCursorMovedEnable; }

  // --- Accessors ---
  void GetCursorPosition(pvector2d& rPos) const { rPos = m_vPos; }
  pvector Get3DCursorPos() const { return pvector(m_vWorldPos); }
  bool IsCursorOffScreen() const { return m_bCursorIsOffScreen; }
  uint32_t GetButtonStates() const { return m_Buttons; }
  uint32_t GetButtonsReleased() const { return m_ButtonsReleased; }
  const pvector2d& GetStick() const { return m_vPadStick; }
  float GetZoomInOut() const { return m_fZoomInOut; }
  // The input user bound to this cursor's menu user (-1: none).
  int32_t GetActiveUser() const;
  void SetEnableHasMoved(bool bEnable) { m_bCursorMovedEnable = bEnable; }
  void SetEnableDragging(bool bEnable) { m_bEnableDragging = bEnable; }
  void SetHideInactiveCursors(bool bHide) { m_bHideInactiveCursors = bHide; }
  void SetRenderAllCursors(bool bRender) { m_bRenderAllCursors = bRender; }
  static void SetMultiUserInput(bool bEnable) { s_bEnableMultiUser = bEnable; }
  tDragHistory& GetDragHistory() { return m_DragHistory; }
  void SetCursorPosCallback(tCursorPosCallback pFn) { m_pCursorPosCallback = pFn; }

  // --- Activity ---
  void KeepCursorActive();
  void ResetCursorActivity() { m_bIsCursorActive = false; }
  // Caller n (taken modulo 64, 0 to 63) vetoes tilt while bEnable is false;
  // only 0 to 31 name a bit, so 32 to 63 change no flag.
  void SetEnableTilt(int32_t CallerIndex, bool bEnable);
  void UpdateNoTilt();

  // --- Camera plane and bounds (the main cursor) ---
  void SetCamPlaneFromScreen(tMLScreen* pScreen);
  void SetCamPlaneFromCurrentScreen();
  void SetCameraBoundsFromScreen(tMLScreen* pScreen);
  void SetCameraBounds(const pvector& vMin, const pvector& vMax);
  bool ClampPlanePos();
  void ClampCameraHeight();
  void SetCameraHeightBounds2(bool bSet, float fHeightMin);
  bool IsFullyZoomedIn() const;
  void SetCameraHeight(float fHeight);
  void SetCameraHeightOnly(float fHeight) { m_fCamHeight = fHeight; }
  void SetCameraPosition(const pvector2d& vPlanePos) { m_vPlanePos = vPlanePos; }
  const pvector2d& GetCameraPosition() const { return m_vPlanePos; }
  float GetCameraHeight() const { return m_fCamHeight; }
  // The untilted camera position.
  const pvector& GetCameraDirection() const { return m_vCamCursorWorldPos; }
  static const pvector& GetDefaultCamDir() { return s_vDefaultCamDir; }
  const tCamInterp& GetCamInterp() const { return m_CamInterp; }
  float GetCameraInterpTime() const { return m_CamInterp.m_fTime; }
  bool GetCameraMoveInProgress() const { return m_bCamInterp; }
  float GetCameraMoveEndCamHeight() const { return m_PendingCamMove.m_fCamHeight; }
  const msmatrix* GetPosOnCameraPlaneMatrix() const { return &m_CamPlaneM; }
  void SetPendingCameraMove(bool bPending) { m_bPendingCamMove = bPending; }
  bool GetPendingCameraMove() const { return m_bPendingCamMove; }
  void SetNonScreenCameraMoveToViewVideoFullScreen(bool bVideo) { m_bNonScreenCameraMoveVideoFullScreen = bVideo; }
  void SetEnableMotion(bool bEnable) { SetEnableMotion(bEnable, bEnable); }
  void SetEnableMotion(bool bMotion, bool bZoom) {
    m_bEnableMotion = bMotion;
    m_bEnableZoomInOut = bZoom;
  }
  bool CameraAnimationFinished() const { return m_pCameraAnim == nullptr; }
  bool IsDebugCamera() const { return false; }
  // (0, -sin a, cos a) for fAngleDeg degrees.
  static void GetCamDirFromAngle(pvector* pvDir, float fAngleDeg);
  void GetScreenDefaultPos(tMLScreen* pScreen, pvector2d& rPlanePos, pvector& rCamDir, float& rCamHeight);
  // Where the line meets the camera plane (plane units, and the world point
  // when pvWorldPos is given); false for a line parallel to the plane.
  bool GetPosOnCameraPlane(pvector2d* pvPos, pvector* pvWorldPos, const pvector& vLinePos, const pvector& vLineDir) const;
  // The camera's field of view as the cursor keeps it (the 16:9 value), and
  // the camera's own from such a value.
  static float GetFOV(const qfcamera* pCamera);
  static void SetFOV(qfcamera* pCamera, float FOV);
  float GetTransitionPoint() const;
  bool IsCameraMoveComplete() const;

  // --- Camera moves (the main cursor) ---
  void MoveCameraTo(const pvector& vCamPos, const pvector& vCamTarget, float FOV, float fDurationSeconds);
  void BeginCameraMoveOnPlane(const pvector2d& vNewPos);
  void BeginNonScreenCameraMove(const pvector& vCamPos, const pvector& vCamTarget, float fDurationSeconds, float fov);
  // The target is the current plane point (vPlanePos takes no part).
  void BeginNonScreenCameraMove(const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight,
                                float fDurationSeconds);
  void BeginNonScreenCameraReturn(float fDurationSeconds);
  void BeginNonScreenCameraReturn(const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight,
                                  float fDurationSeconds);
  void BeginNonScreenCameraReturnToDefault(tMLScreen* pScreen, float fDurationSeconds);
  void EndNonScreenCameraMove();
  void EndCameraInterpMove() { EndNonScreenCameraMove(); }
  void MoveCameraComplete(const pvector& vCamPos, const pvector& vCamTarget);
  void MoveCameraCompleteCommon();
  void SetCameraAnimation(tQFAnim* pCamAnim, bool bNonScreenCameraMove);
  void StopAnimations();

  // --- Screen changes ---
  void ScreenEnter(tMLScreen* pScreen);
  void ScreenEnter(tMLScreen* pScreen, const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight, float FOV);
  void ScreenEnterNoMove(tMLScreen* pScreen, const pvector& vCamPos, const pvector& vCamTarget, float FOV);
  void ScreenEnterDefaultPos(tMLScreen* pScreen);
  void MoveCameraToDefault(tMLScreen* pScreen);
  void DoScreenEnter(const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight, float FOV);
  void MoveCameraToDefaultNow();
  void ScreenLeave() {}

  // --- Centring a control in view ---
  // The plane y at which a camera at height R, looking down at θ degrees
  // (R the third and θ the fourth value of m_vDebugTilt), shows the
  // control's top and bottom evenly about the centre of view.  The control's
  // y is lowered by its parent's vertical offset unless the parent is of
  // kind 1.  A height R of 0 or less, or an angle outside (0, 90), takes the
  // screen's default camera distance and angle instead.  Settings without a
  // real, finite answer are reported and give the screen's default camera y.
  float GetPlaneYPosToCentreInView(tMLScreen* pScreen, tMLBaseControl* pCtrl);
  // The centred plane y of a control at y Y0 of height H for a camera at
  // height R and angle fAngleDeg: false, *pY untouched, without a real,
  // finite answer.
  static bool SolvePlaneYToCentre(float Y0, float H, float R, float fAngleDeg, float* pY);
  // The camera height and angle that centring uses: m_vDebugTilt's when
  // they are usable, else the screen's defaults.
  void GetCentringCamera(const tMLScreen* pScreen, float* pR, float* pAngleDeg) const;

  // Debug camera settings, zero until something sets them: the centring
  // above reads [2] (camera height) and [3] (angle in degrees) of the first
  // and [0] (plane x) of the second.
  float m_vDebugTilt[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_vDebugTilt2[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  // --- Event work of the main cursor ---
  void ControlHighlightChange(tMLBaseControl* pCtrl, int32_t HighlightChangeReason);
  // The camera memory of the screen history: answers the record the history
  // keeps (the block given, a new one for action 0, null after action 3).
  void* OldHighlightFn(int32_t OldHighlightAction, void* pData, tMLBaseControl* pCtrl, tMLScreen* pScreen,
                       tMLBaseControl* pParent);

  // --- Camera steps ---
  void UpdateCamera();
  void UpdateCamera(const pvector& vCamPos, const pvector& vCamTarget, float FOV);
  bool InterpCameraPos();
  void AnimateCameraPos(bool bSkip);
  void CalcMovementSpeed(pvector2d& rSpeed);
  void Calc3DLineFromScreenPos();
  void Calc3DLineFromCameraPos(const pvector& vOrigin, const pvector& vDir);
  void CalcScreenPosFromPlanePos();

  // --- Members, in their order ---
  // m_User (the menu user, 0 to 3; negative disables polling), the steering
  // inputs, the bounds, the speed and the mouse state are tQFCursorBase's.
  pvector2d m_vOldMouse, m_vPrevMouse;
  pvector2d m_vPos, m_vPrevPos;
  pvector m_vLineStart, m_vLineEnd;
  uint32_t m_nCursorLastActive;
  bool m_bIsCursorActive;
  bool m_bControllerConnected;
  bool m_bCursorIsOffScreen;
  bool m_bIsAHardwareCursor;
  bool m_bCursorMoved;
  bool m_bCursorMovedEnable;
  bool m_bCursorMovedAfterMoveCam;
  bool m_bCheckMouse;
  bool m_bEnableDragging;
  uint32_t m_DragStartTime, m_DragReleaseTime;
  float m_fScreenMetres;
  tDragHistory m_DragHistory;
  pvector2d m_vInputTilt, m_vCurTilt;
  bool m_bEnableTilt;
  uint32_t m_EnableTiltFlags;
  pvector2d m_vPadStick;
  float m_fZoomInOut;
  uint32_t m_Buttons, m_ButtonsPressed, m_ButtonsReleased, m_PadButtons, m_PadButtonsReleased;
  tQFWorldNode_List* m_pCursorWorldNode;
  qfvector m_vWorldPos;
  tCursorType m_CursorType;
  bool m_bHideInactiveCursors, m_bRenderAllCursors;
  tQFBitmap* m_pCursorBitmap[tCursorType_Max];
  tCursorPosCallback m_pCursorPosCallback;
  // The team whose sprites SetTeam asked for (0 to 4), so that sprites not
  // loaded then are looked up again when the cursor is drawn.
  int32_t m_Team;
  // "no mouse cursor texture" was reported for the present look: a missing
  // sprite is reported once, not every frame, until a new look is asked for
  // or the sprite is found.
  bool m_bReportedNoSprite;

  // The camera members.
#if ORBIAN_RELEASE_BUILD
  static pvector m_vBoundMin, m_vBoundMax;
#else
  pvector m_vBoundMin, m_vBoundMax;
#endif
  pvector2d m_vPlanePos, m_vPlaneVel;
  msmatrix m_CamPlaneM, m_CamPlaneInvM;
  pvector m_vCamDir, m_vCamDirTilted;
  pvector m_vCamCursorWorldPos;
  float m_FOV, m_fCamHeight;
  bool m_bMovingCamToCursor;
  pvector2d m_vPlanePosStart, m_vPlanePosEnd;
  float m_fPlaneInterpPos;
  bool m_bEnableMotion, m_bEnableZoomInOut;
  bool m_bCamInterp;
  tCamInterp m_CamInterp;
  tMLScreen* m_pSetExplicitScreenEnterPos;
  bool m_bScreenEnterProtectPos;
  bool m_bNonScreenCameraMove, m_bNonScreenCameraMoveReturn, m_bNonScreenCameraMoveVideoFullScreen;
  bool m_bPendingCamMove, m_bPendingCamMoveEnable;
  tPendingCamMove m_PendingCamMove;
  bool m_bCamHeightLimitSet, m_bCamHeightInterp;
  float m_fCamHeightInterpStart, m_fCamHeightInterpEnd, m_fCamHeightInterpTime;
  tQFAnimTree* m_pAnimTree;
  tQFAnim* m_pCameraAnim;
  float m_CameraAnimFrame;
  // The camera record restored last (a record is restored once in a row).
  const void* m_pLastRestoredHighlight;

  // --- Class-wide ---
  static tCursor* s_pMainCursor;
  static bool s_bEnableMultiUser;
  static const pvector s_vDefaultCamDir;
#if ORBIAN_RELEASE_BUILD
  // Switched by the jigsaw screens: false hides the 2D cursors (but while the
  // pause menu is open) and stops camera motion.
  static bool m_ShowCursors;
  static bool m_EnableMotion;
  // The plane point and tilted direction frozen while several players share
  // the camera.
  static pvector2d m_vMultiUserPlanePos;
  static pvector m_vMultiUserCamDirTilted;
  static bool m_bMultiUserPlanePosSet;
#endif

 private:
  void UpdateInput();
  void UpdateTilt(const tQFInput::tReadData& rRead);
  void ControllerConnected();
  void ControllerDisconnected();
  void Clamp();
  void Update3DCursorPos();
  // Looks up each of the sprites [1] to [3] that is still missing (its
  // package may have loaded since SetTeam); found ones take a reference.
  void FindMissingSprites();
  // The camera steps of a poll; true when the poll ends there (a move ran).
  bool PollCamera(bool& rbCamMoved);
  void BeginScreenEnterCameraMove();
  void InterpCameraPosOnPlane();
  // The plane point (x, y, 0) in the world.
  pvector PlaneToWorld(const pvector2d& vPlanePos) const;
  // Several players share the camera (release build; false otherwise).
  bool SharingCamera() const;
  float SharedZoom() const;
  // The screen's name is pName, whatever the case.
  static bool IsScreenNamed(tMLScreen* pScreen, const char* pName);
};

// The camera record the menu history keeps per screen (game data of its
// remembered-highlight record).  A plain record that owns nothing
// (m_pCameraAnim points at an animation held elsewhere): the history copies
// it byte for byte.
struct tCursorOldHighlight {
  pvector2d m_vPlanePos;
  float m_fCamHeight = 0.0f;
  float m_FOV = 0.0f;
  pvector m_vCamDir;
  tCursor::tCamInterp m_CamInterp;
  bool m_bNonScreenCameraMove = false;
  bool m_bNonScreenCameraMoveReturn = false;
  bool m_bNonScreenCameraMoveVideoFullScreen = false;
  tQFAnim* m_pCameraAnim = nullptr;
  float m_CameraAnimFrame = 0.0f;
};

// The menu framework's cursor of menu user 0 to 3 (null when it has none).
tCursor* GetUserCursor(int32_t User);
