// The interactive globe: a lit sphere with an atmosphere and six switchable
// geographical overlays, turned in front of the menu camera.  One manager
// binds it to whichever screen shows it, updates it once a frame and
// releases it on leaving; it draws nothing itself (the screen's 3D control
// draws the nodes the manager turns, shows and hides).
//
//   tGlobeMgr* pGlobe = tGlobeMgr::Instance();
//   pGlobe->Initialise(tMLControl3::GetAnimNode(pCtrl), tMLControl3::GetWorldNode(pCtrl),
//                      true, true, true, false);                 // the globe menu
//   pGlobe->SetGlobeLocationToHome();
//   pGlobe->UpdateGlobe(true, true);                             // every frame it shows
//   pGlobe->Release(true);                                       // on leaving
//
// The modes, as each screen binds it (Initialise's bAddLocInfo,
// bShowGlobeExtras, bQuizGlobe; UpdateGlobe's bAllowMovement, bFaceCamera):
// the globe menu (true, true, false; true, true while it takes input), the
// quiz globe between rounds (true, false, true; false, true, with an idle
// spin east that the quiz engine starts and stops) and the fact sheet
// (false, false, false; false, false: SetNewLookAt's place stays under a
// fixed screen point).
//
// The rotation: (λr, φr) = m_vGlobeRot, radians, is the globe's turn; the
// place (-λr, φr) faces the camera (see GlobeUtils.h for the frames).  The
// player drags the globe with the pointer and flings it, clicks a place to
// turn it to the front (or a pin to go there), turns it with the stick and
// hops between pins with the directions; released, it coasts, brakes and
// settles on the nearest pin ahead.  Speeds are angles per step of fixed
// millisecond clocks (15 ms for the drag, 10 ms for speeds and movement),
// one step a frame at most; only the clocks move while the pause menu is
// open.  The camera height (the zoom) is user 0's camera's.
//
// Outside input: the model's bounds (a radius that is not finite and above 0
// keeps 109.8, reported), the nodes handed in (anything but a world list
// binds nothing, reported), places from content records and the label file
// (a non-finite longitude or latitude is refused by every operation that
// takes one, reported, and changes nothing) and the camera settings of
// screen files (a camera on the polar axis or at the centre never makes a
// rotation that is not a number).
//
// The manager lives from its first use to the end of the run; its first use
// is the start-up's pre-load on the loading thread, everything else runs on
// the main thread.  Every operation that needs the globe node does nothing
// without one.
#pragma once

#include <cstdint>

#include "Cursor/Cursor.h"
#include "FE/FEMediaItem.h"
#include "Globe/GlobeArcMgr.h"
#include "Globe/GlobeLight.h"
#include "Globe/GlobePosition.h"
#include "Globe/GlobeText.h"
#include "Globe/GlobeTransition.h"
#include "Globe/GlobeUnlockDisplay.h"
#include "Globe/LocationInfo.h"
#include "QFMaths/QFMatrix.h"
#include "Util/ValueTypes.h"

class tDBEpisode;
class tDBSeries;
struct tQF2DBox;
class tMLVideo;
class tQFWorldNode_Base;
class tQFWorldNode_List;
class tSoundEntity;
struct qfcamera;

class tGlobeMgr {
 public:
  // The geographical overlays (the overlay menu's order).
  enum tGeoOverlays : int32_t {
    OVERLAY_RAINFALL = 0,
    OVERLAY_TEMPERATURE = 1,
    OVERLAY_RIVERS = 2,
    OVERLAY_TECTONIC = 3,
    OVERLAY_MOUNTAINS = 4,
    OVERLAY_POLITICAL = 5,
    NUM_OVERLAYS = 6,
  };

  // A drag in progress: where it grabbed the globe and how it has moved.
  struct tGlobeMouseData {
    bool m_bCursorPrevOnGlobe = false;  // the pointer was on the globe at the last drag step
    uint32_t m_nMouseDown = 0;          // when the button went down on the globe (ms)
    uint32_t m_nLastMouseUpdate = 0;    // the drag steps' clock (ms)
    // Each entry: the rotation change of one drag step, and its time.
    tDragHistory m_DragHistory;
    float m_fLongitudeDrag = 0.0f, m_fLatitudeDrag = 0.0f;  // drag angles at the last on-globe step
    float m_fPrevLong = 0.0f, m_fPrevLat = 0.0f;            // rotation reached at the previous step
    float m_fLongError = 0.0f, m_fLatError = 0.0f;          // offset worked off after re-entering the globe
    pvector m_vOrigCursorIntersect;                         // where the drag grabbed the globe
    pvector m_vGlobeRotAtStartDrag;                         // the rotation as the drag began (x, y)
    pvector2d m_vLastOnGlobePos;                            // the pointer at the last on-globe step
  };

  // A great-circle journey, one degree a step.
  struct tGlobeLinePath {
    bool m_bActive = false;
    int32_t m_nMaxSteps = 0;
    int32_t m_nCurrStep = 0;
    float m_fAngle = 0.0f;
    float m_fAngleChange = 0.0f;
    pvector m_vStart, m_vEnd, m_vRotationAxis;
  };

  // One digital-direction search for the next pin.
  struct tScrollInfo {
    float fXDist, fYDist, fBestXDist, fBestYDist, fCurrXRot, fBestAngle;
    int32_t nBestFit;

    void Initialise(float fGlobeRotX, float fMinHeightScroll);
    void SetBestFit(int32_t n, float x, float y, float fAngle);
  };

  // --- Assets and constants ---
  static constexpr const char* ASSET_GROUP = "//menu/globe";
  static constexpr const char* GLOBE_MODEL = "globe";
  static constexpr const char* ATMOSPHERE_MODEL = "atmosphere";
  static constexpr int32_t MAX_OVERLAY_NAME = 256;
  static const char szOverlayNames[NUM_OVERLAYS][MAX_OVERLAY_NAME];
  static const char szOverlayIconNames[NUM_OVERLAYS][MAX_OVERLAY_NAME];
  // Node flags of the atmosphere and the overlays: placed under the parent.
  static constexpr uint32_t NODE_FLAGS = 0x10;
  // The radius before a globe model gives one.
  static constexpr float DEFAULT_GLOBE_RADIUS = 109.8f;
  // The home rotation: longitude -77.02°, latitude 38.89° face the camera.
  static constexpr float HOME_ROTATION_X = 1.3442526f;
  static constexpr float HOME_ROTATION_Y = 0.6787586f;

  // --- Lifecycle ---
  // The globe, made on first use (any thread) and kept for the run.
  static tGlobeMgr* Instance();
  // The start-up's pre-load step: the location window's data source.
  void InitialisePreLoad();
  // Binds the globe to a screen's globe control: its animation node (turned
  // by the manager) and world node; the first argument of the flags takes no
  // part (see the top for the modes).
  void Initialise(tQFWorldNode_Base* pGlobeNode, tQFWorldNode_Base* pWorldNode, bool bUnused, bool bAddLocInfo,
                  bool bShowGlobeExtras, bool bQuizGlobe);
  // Once a frame while the globe shows.
  void UpdateGlobe(bool bAllowMovement, bool bFaceCamera);
  // Unbinds on leaving (bRemoveLocationInfoScreen: the window screen too).
  void Release(bool bRemoveLocationInfoScreen);
  void SetGlobeNode(tQFWorldNode_List* pNode) { m_pGlobeNode = pNode; }
  void SetWorldNode(tQFWorldNode_List* pNode) { m_pWorldNode = pNode; }

  // --- Overlays ---
  // Shows overlay Index (0-5) alone, or none (-1).  Another index (the
  // globe menu's 7 for the labels) is only stored: the label sets follow it.
  void DisplayGeographicalOverlay(int32_t Index);
  int32_t GetCurrentOverlay() const { return m_nCurrOverlay; }

  // --- Places ---
  // Turns the globe so that (fLongitude, fLatitude) faces the camera;
  // bForceEpisodeLoc: the location window at its full size.
  void SetGlobeLocation(float fLongitude, float fLatitude, bool bForceEpisodeLoc);
  void SetGlobeLocationToHome();
  // Turns the globe home and selects the home pin on arrival.
  void GoHome();

  // --- The quiz globe ---
  void StartGlobeQuizSpin();
  void StopGlobeQuizSpin();
  void UpdateGlobeQuizSpin();
  // Forgets the transitions' last goal (a quiz ended).
  void ClearTargetHistory();
  // Empties the two window asset paths of the quiz's transitions.
  void ClearWindowAssetPaths();
  // The location window's image paths (the transitions and the quiz set
  // them).
  static constexpr int32_t ASSET_PATH_SIZE = 128;
  static char AssetPath[ASSET_PATH_SIZE];
  static char AssetPath2[ASSET_PATH_SIZE];

  // --- Queries ---
  // The pointer is not in use: not dragging, and either its reading is not
  // valid or the menus still lock the digital input.
  bool IsIgnoringMouseInput();
  // Tells the menus' idle timing that menu user 0 used the globe.
  void SetLastHighlightChangeTime();
  bool IsTransitioningToItem();
  bool IsExitingGlobe() const { return m_bExitingGlobe; }
  int32_t GetPuzzleParam() const { return m_nPuzzleParam; }
  tFEMediaItemSet* GetHomeTransitionImages() { return &m_HomeTransitionImage; }
  const pvector2d& GetGlobeRotation() const { return m_vGlobeRot; }
  float GetGlobeRadius() const { return m_fGlobeRadius; }
  // Plays the next segment of the cryptic-clue tutorial, once it is prepared.
  void UpdateCCNarration();

  // --- Rotation (see the top) ---
  // Sets the rotation now (longitude into [-π, π], latitude never further
  // than 85° beyond a pole than it is) and ends a go-to.
  void RotateGlobeAbs(float fLongitude, float fLatitude);
  void UpdateMouseRotation(uint32_t Buttons);
  bool GetDragSpeedAndDir(pvector2d* pvDir);
  void GetDragMovement(pvector2d* pvDir);
  // The stick: -1 to 1 on each axis.
  void SetRotationSpeed(float fXAxis, float fYAxis);
  void ScrollLeft();
  void ScrollRight();
  void ScrollUp();
  void ScrollDown();
  void SetDesiredLongMovementSpeed(float vDesiredSpeed, bool bForceStop);
  void SetDesiredLatMovementSpeed(float vDesiredSpeed, bool bForceStop);
  void SetDesiredLatMovementSpeedDir(float fDestLatitude, float fLatitude);
  void CalcMaxMovementSpeed(float fXDist, float fYDist);
  void UpdateRotationSpeed();
  void UpdateGoToLocation();
  void UpdateFollowGlobeLinePath();
  // fZoomInOut: +1 away, -1 closer.
  void UpdateZoom(float fZoomInOut);
  // Brings the place (fLongitude, fLatitude) to the front along a braking
  // speed profile.
  void GoToLocationNow(float fLongitude, float fLatitude, bool bRecalcMaxSpeed);
  void GoToLocation(float fLongitude, float fLatitude);
  float GetNextGotoLoc(float fCurrentPos, float fGotoPos, float fMoveDist);
  float GetNextGotoLoc(float fCurrentPos, float fMoveDist);
  // Brings the place to the front along the great circle, a degree a step.
  void FollowGlobeLinePath(float fLongitude, float fLatitude);
  bool MovingToNearestLoc();
  void InitGlobeRotation(tQFWorldNode_List* pNode);
  void CalculateLookAtAngle(tQFWorldNode_List* pNode);
  // The fact sheet's place: kept under its screen point from now on.
  void SetNewLookAt(float fLongitude, float fLatitude);
  void CalculateScreenLookAt();
  // The fact sheet's screen point (m_vScreenPt, from the screen's centre) in
  // the 2D layer's frame, where the place stays.
  pvector2d GetScreenLookAtPoint() const;
  void LookAt(pvector& vI, qfcamera* pCam);
  void LookAt(pvector& vI, float fScreenX, float fScreenY, qfcamera* pCamera);
  void AlignPoles(pquat& rDesiredQ, qfcamera* pCamera, pvector& vAxis);
  void QuatUpdate(bool bUseScreenPoint);
  // vI (a point relative to the globe's centre) turned into the model frame.
  void GetPosition(pvector& vI);
  void GetCurrentGlobePos(pvector& vI);
  void UpdateLongLat(bool bUseScreenPoint);

  // --- Pins (GlobePins.cpp) ---
  // The distances (km) by the active profile's difficulty (child, teen,
  // adult; the teen's without a chosen difficulty): a hidden pin counts as
  // selected, scales up in the location window (the window's module) and
  // counts as clicked.
  static const float fHiddenSelectedDist[3];
  static const float fHiddenScaleDist[3];
  static const float fHiddenClickDist[3];
  // The active profile's difficulty as an index of those tables.
  static int32_t DifficultyIndex();
  // (Re)builds the pin array from the content: home, the episodes by series
  // in package order, the slide puzzles, jigsaws and squares puzzles, then
  // the cryptic clues.
  void CreateLocations();
  int32_t GetNumDbLocations();
  int32_t GetNumPoints() const { return m_nNumPins; }
  // Pin n's place (x longitude, y latitude, radians); (0, 0) outside.
  pvector2d GetPointPos(int32_t n);
  // Which pins show under a series filter (bit i: the series of index i);
  // with the globe extras the arcs are rebuilt, otherwise removed.
  void AddPins(uint32_t nFilter);
  // AddPins when forced or when the filter changes (-1: every series).
  void SetCurrentFilter(int32_t Filter, bool bForceRefresh);
  uint32_t GetCurrentFilter() const { return m_nCurrentFilter; }
  float CalculateTargetDistance(float fLongitude, float fLatitude, int32_t nTarget);
  int32_t CalculateNearestTarget(float fLongitude, float fLatitude, float* pfDistance, bool bIncludeCryptic);
  bool IsTargetSelected(int32_t n);
  void SelectTarget(int32_t n);
  // Goes to the (n+1)-th visible pin of that type; nothing when none.
  void GoToPin(int32_t n, tGlobePosition::tObjectType Type);
  // A queued episode unlock whose episode's clue is pClue, not yet solved.
  bool IsClueInUnlockList(const void* pClue);
  void ShowUnlockedCrypticClues();
  bool HaveAllPuzzlesBeenUnlocked(tGlobePosition::tObjectType Type);
  bool AllSquarePuzzlesUnlocked();
  // The episode locator's points: the unlock display's icons first, then
  // the visible pins in array order.
  int32_t GetNumVisiblePoints();
  // Point n's icon text; empty outside.
  const char* GetEpisodeIcon(int32_t n);
  // Point n's drawing matrix; nothing written outside.
  void SetEpisodeMatrix(int32_t nLocIdx, msmatrix* pmResult);
  const tGlobeArcMgr& GetGlobeArcs() const { return m_GlobeArc; }

  // --- Labels (GlobePins.cpp; the sets are tGlobeText's) ---
  // The labels of the shown overlay's set (the general set when none); none
  // while the quiz spin runs.
  int32_t GetNumGlobeTextStrings();
  const char* GetGlobeTextString(int32_t n);
  const tGlobeString* GetGlobeString(int32_t n);
  // Near the front (35°) and within its zoom range.
  bool IsTextVisible(int32_t n);
  void SetGlobeTextStringMatrix(int32_t n, msmatrix* pmResult);
  void GoToGlobeString(int32_t n);

  // --- The location window (LocationInfo.cpp; see LocationInfo.h) ---
  // Closes the window screen.
  void RemoveLocationInfoScreen();
  // The progress texts of the nearest pin.
  void UpdateLocationInfoProgress(bool bQuizTransition);
  // Fills the window's variables for pin nLocationIdx (bQuizTransition: the
  // incoming transition of a quiz fills it).
  void SetEpisodeLocInfo(int32_t nLocationIdx, bool bQuizTransition);
  // Once a frame: the pin shown, the fades, the window's size and anchor.
  void ShowLocationInfo();
  void ZeroImageAlpha();
  // The image's and the screen grab's opacity to the window's data source.
  void PublishImageAlpha();
  void PublishScreenGrabAlpha();
  // Opens the window ("Chec" 1), or closes it through its check box.
  void SetLocatorCheckBox(bool bChecked);
  // Loads the nearest episode's title narration and commentary.
  void StartAudioLoad();
  // The home pin's picture (content image 4378), once a visit.
  void LoadHomeTransitionImage();
  void ReleaseHomeTransitionImage();
  // The window's image path ("EImg").
  void SetWindowAssetPath(const char* pPath);
  // A screen grab shown over the image, fading out; nothing for no path.
  void SetWindowAssetPath2(const char* pPath);
  // The image region: the default one, or one set from outside (kept once).
  void SetDefaultVideoRegionForWindow();
  void SetWindowVideoParams(const tQF2DBox* pBox);
  // The home transition image's path (empty when it is not set up).
  void GetHomeTransitionImageAssetPath(char* pAssetPath);

  // --- Unlock display (GlobeUnlockDisplay.cpp; see GlobeUnlockDisplay.h) ---
  // The home location (longitude, latitude, radians) the cards fly to and
  // the series and credits stages turn to.
  static constexpr float HOME_LONGITUDE = -1.3442526f;
  static constexpr float HOME_LATITUDE = 0.6787586f;
  // Starts the announcements of the queued events (the frame update does
  // with PUZZLE_UNLOCK_NONE once a visit; a locked puzzle chosen on the
  // globe with its kind).
  void StartUnlockDisplay(tGlobeUnlockDisplay::tPuzzleUnlock ePuzzleUnlock);
  // Each stage's start: a stage with nothing to show passes on to the next.
  void StartZanticUnlockDisplay();
  void StartCrypticUnlockDisplay();
  void StartEpisodeUnlockDisplay();
  void StartPuzzleUnlockDisplay();
  void StartSeriesUnlockDisplay();
  void StartCreditsUnlockDisplay();
  // One step of the current stage, every 10 ms (only the pause clock moves
  // while the pause menu is open).
  void UpdateUnlockDisplay();
  // A pause of nPauseTime ms, or one that hides the notification after
  // nPreDlgPauseTime ms and ends nPostDlgPauseTime ms later.
  void StartUnlockPause(uint32_t nPauseTime);
  void StartUnlockPause(uint32_t nPreDlgPauseTime, uint32_t nPostDlgPauseTime);
  // True when the pause has ended and the next stage was started.
  bool UpdateUnlockPause();
  // The turn home of the series or credits stage has arrived.
  bool UpdateSeriesUnlockMsg();
  bool UpdateCreditsUnlockMsg();
  bool HasUnlockDisplayFinished() const {
    return m_UnlockDisplay.m_eState == tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED;
  }
  tGlobeUnlockDisplay::tUnlockState GetUnlockState() const { return m_UnlockDisplay.m_eState; }

  // --- Transitions (GlobeTransition.cpp; see GlobeTransition.h) ---
  // The incoming transition over the episodes just played: their pins fly
  // together and the window opens there.
  void StartGlobeTransition(const tDBEpisode* const* Episodes, int32_t nNumEpisodes);
  void UpdateScreenTransition();
  // The incoming transition shows its goal with the window at full size.
  bool IsGlobeTransitioned();
  tGlobeTransition::tTransitionState GetTransitionState() const { return m_Transition.m_eState; }
  // The outgoing transition of a chosen pin, once its window is ready.
  void TransitionReady();
  // The window's video once the episode's commentary is loaded.
  void PrepareVideo();
  // Where the window will stand once the globe is centred on it (the menu
  // camera's view, or the given camera's), and its size.
  bool GetWindowPosOnceCentred(pvector* pvPos, float* pWidth, float* pHeight);
  bool GetWindowPosOnceCentred(pvector* pvPos, float* pWidth, float* pHeight, pvector* vCamPos, pvector* vCamDir);
  // The window's movie control, or null (its find reference is dropped).
  static tMLVideo* FindEpisodeLocatorVideoMLControl();
  // Centres the pin nearest the front.
  void GoToNearestTargetNow();

  // --- Stateless angle helpers ---
  // The signed angle from (origin - pos2) to (origin - pos1) in the x-z
  // plane (longitude) or the y-z plane (latitude).
  static float GetLongitudeBetweenPoints(const pvector& vGlobeOrigin, const pvector& vGlobePos1,
                                         const pvector& vGlobePos2);
  static float GetLatitudeBetweenPoints(const pvector& vGlobeOrigin, const pvector& vGlobePos1,
                                        const pvector& vGlobePos2);
  // 1.5° nearer 0, never past it.
  static float ReduceError(float fErrorVal);
  // fLong1 - fLong2 brought into [-π, π].
  static float AngleDiffBetweenLongPts(float fLong1, float fLong2);
  // The great-circle distance in kilometres between two places (radians).
  static float GetGreatCircleDistance(const pvector2d& vFrom, const pvector2d& vTo);

 private:
  friend class tGlobeMgrTestAccess;

  tGlobeMgr();
  ~tGlobeMgr() = default;
  tGlobeMgr(const tGlobeMgr&) = delete;
  tGlobeMgr& operator=(const tGlobeMgr&) = delete;

  // Initialise's one-time set-up.
  void GetGlobeData();
  void AddOverlays();
  void AddGeographicalOverlays();
  // A model of the globe's group referenced under "<name>_Ref" in its own
  // container node (flags 0x10); null when the reference fails.
  tQFWorldNode_List* MakeModelNode(const char* pModelName);
  void UpdateGeographicalIconOverlay();
  // The globe node's matrix from the rotation and the look-at angles.
  void SetNodeRotation();
  // Steps of UpdateGlobe.
  void ReadDigitalInput(uint32_t Released, float fStickX, float fStickY, bool bAllowMovement);
  void SelectNearest();
  // A digital search's go-to to its best pin, the longitude speed's sign
  // given.
  void ScrollTo(const tScrollInfo& s, int32_t LongSign);
  void UpdateZoomSounds();
  // The pointer's drag step, and its release.
  void DragStep(uint32_t Buttons);
  void ReleaseDrag();
  void ClickAt(const pvector2d& vPointer);
  // The difficulty's distance at which a hidden pin counts as clicked.
  static float HiddenClickDistance();
  // The unlock display's icons, and the visible pin a locator point is
  // (null for an icon or outside).
  tGlobePosition* VisiblePoint(int32_t n);
  // The globe node's matrix · the place's turn · the lift to the surface ·
  // a uniform scale.
  void PlaceMatrix(float fLongitude, float fLatitude, float fScale, msmatrix* pmResult);
  // The shown label set.
  int32_t LabelSet() const;
  // Frees the pin array (and any node and model set on a pin).
  void DestroyLocations();
  // Takes the fixed-step clock rClock on when Step milliseconds have
  // passed: true when a step is due (the clock then moves by the whole
  // elapsed time).
  static bool StepDue(uint32_t& rClock, uint32_t Step);
  // A go-to, snap or path to a place that is not a number is refused with a
  // report.
  static bool IsFinitePlace(float fLongitude, float fLatitude, const char* pWhat);
  // The unlock display's icon of a stage, from the front toward vGoal;
  // false when the list is full.
  bool AddUnlockIcon(tGlobePosition::tObjectType Type, const pvector2d& vGoal);
  // The front of the globe now (longitude, latitude).
  pvector2d FrontLocation() const { return pvector2d(-m_vGlobeRot.X, m_vGlobeRot.Y); }
  // The series and credits stages' turn home.
  void TurnHomeForUnlock();
  // A pin turned to as the start and go-to pins.
  void TurnToPin(int32_t nPin);
  // The window's place above vSurface (where the camera's view meets the
  // globe) and its size at the marker scale.
  void WindowPlacement(const pvector& vSurface, const pvector& vCamDir, pvector* pvPos, float* pWidth,
                       float* pHeight);
  // The outgoing transition to a screen: the commentary handed over.
  void BeginScreenTransition(int32_t To, const tDBEpisode* pEpisode);
  // The window's steps (LocationInfo.cpp): the pin to show, the drop of a
  // screen grab, the fades of a shown pin, its size and anchor, and the
  // texts of each kind of pin.
  int32_t ChooseLocationPin();
  void DropScreenGrab();
  void UpdateLocationFades();
  void UpdateWindowSizeAndAnchor(int32_t n);
  void SetEpisodeInfo(const tGlobePosition& rPin, bool bQuizTransition, const char*& rpHeading);
  void SetPuzzleInfo(const tGlobePosition& rPin, const char*& rpHeading);
  void SetHomeInfo();
  void SetSeriesColour(const tDBSeries* pSeries);
  void SetPuzzleProgress(const tGlobePosition& rPin);
  // A held sound stopped and given back unless the tutorial has it queued.
  void DropNarration(tSoundEntity*& rpSE);
  // The window's data source, null before the pre-load.
  tGlobeDS* DS() { return m_LocationInfo.m_pGlobeDS; }

  // --- Members, in their order ---
  pquat m_CurrentQ, m_DesiredQ, m_TempQ;
  pvector m_vPosition;
  float m_fTime;
  bool m_bSpinningGlobeQuiz;
  bool m_bRunningCCUnlockNarration;
  bool m_bWaitingForVideo;
  bool m_bShowGlobeExtras;
  bool m_bQuizGlobe;
  bool m_bWaitingForTransition;
  bool m_bGoingHome;
  bool m_bExitingGlobe;
  int32_t m_nTransitionTarget;
  bool m_bStopLongMov, m_bStopLatMov;
  bool m_bDragging;
  bool m_bGlobeMgrInit;
  bool m_bDestReached;
  bool m_bClickDestReached;
  bool m_bUserScroll;
  bool m_bDisplayingIconOverlay;
  uint32_t m_nCurrentFilter;
  int32_t m_nNumPins;
  int32_t m_nStartLoc, m_nGotoLoc, m_nNearestTarget;
  int32_t m_nPuzzleParam;
  float m_fGlobeRadius;
  float m_fLastCamHeight, m_fCamSpeed;
  uint32_t m_nLastMovementUpdate, m_nLastScrollAudioUpdate, m_nLastSpeedUpdate, m_nLastMovement;
  int32_t m_nLocChangedSinceIntegrityCheck;
  pvector m_vLastLoc;
  pvector2d m_vLookAt;
  pvector2d m_vGlobeRot;
  pvector2d m_vGotoLoc, m_vMaxMovementSpeed, m_vDesMovementSpeed, m_vMovementSpeed;
  pvector2d m_vScreenPt;
  tGlobeLinePath m_GlobeLinePath;
  tGlobeMouseData m_MouseData;
  tLocationInfo m_LocationInfo;
  tQFWorldNode_List* m_pGlobeNode;
  tQFWorldNode_List* m_pWorldNode;
  int32_t m_nCurrOverlay;
  tGlobeTransition m_Transition;
  tGlobeUnlockDisplay m_UnlockDisplay;
  tQFWorldNode_List* m_pGeographicalNodes[NUM_OVERLAYS];
  tQFWorldNode_List* m_pGeographicalIconNodes[NUM_OVERLAYS];
  tSoundEntity* m_pZoomInSound;
  tSoundEntity* m_pZoomOutSound;
  tSoundEntity* m_pNarrationSE;
  tSoundEntity* m_pEpisodeTitleNarration;
  bool m_bAudioTriggered;
  int32_t m_sLastNearestLocationIdx;
  bool m_bShouldDoCCFound;
  // The nearest episode's title narration or commentary is not on the
  // disc: the way into the episode does not wait for it.
  bool m_bTitleNarrationMissing;
  bool m_bCommentaryMissing;
  tFEMediaItemSet m_HomeTransitionImage;
  bool m_HomeTransitionLoadTriggered;
  tGlobeLight m_GlobeLight;
  tGlobeArcMgr m_GlobeArc;
  tGlobePosition* m_PositionList;
};
