// The globe manager: its state, binding to a screen, the overlays, the
// per-frame order of its work and its release.  The rotation control is in
// GlobeRotation.cpp.
#include "Globe/GlobeMgr.h"

#include <cmath>
#include <cstdio>

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBPackage.h"
#include "FE/FETransition.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFModel/QFModel.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGameOptions.h"
#include "XQMem/XQMem.h"

// The index into this table is the overlay number that DisplayGeographicalOverlay takes, and it
// also picks the node slot.
const char tGlobeMgr::szOverlayNames[NUM_OVERLAYS][MAX_OVERLAY_NAME] = {
    "overlay_weather", "overlay_temperature", "overlay_rivers",
    "overlay_tectonic", "overlay_mountains", "overlay_geographic"};
// Kept in the order of szOverlayNames, because one index picks an overlay and its icons.
const char tGlobeMgr::szOverlayIconNames[NUM_OVERLAYS][MAX_OVERLAY_NAME] = {
    "overlay_weather_icons", "overlay_temperature_icons", "overlay_rivers_icons",
    "overlay_tectonic_icons", "overlay_mountains_icons", ""};

namespace {

// The zoom sounds' fade when they stop (ms).
constexpr float ZOOM_SOUND_FADE_MS = 500.0f;
// The cryptic-clue narration's fade when the globe is released while the
// narration queue holds it (ms).
constexpr float NARRATION_FADE_MS = 1.0f;
// The icons of an overlay show from the closest height up to this share
// (per cent) of the zoom's span.
constexpr float ICON_SHOW_PERCENT = 50.0f;
// A reference's name: the model's, then "_Ref".
constexpr int32_t REF_NAME_SIZE = 64;

// The node as the world list the manager turns, or null: a node of another
// type is reported and binds nothing.
tQFWorldNode_List* AsWorldList(tQFWorldNode_Base* pNode, const char* pWhich) {
  // A null node gives null without a report; a node of the wrong type is reported.
  if (!pNode) return nullptr;
  if (pNode->GetTypeID() == tQFWorldNode_List::TypeID) return static_cast<tQFWorldNode_List*>(pNode);
  QFFAILF("6;Globe %s node '%s' is not a world list: nothing is bound", pWhich, pNode->GetName());
  return nullptr;
}

// Takes the pointer by reference and clears it, since UpdateZoomSounds reads null as "not playing"
// and the entity must not be touched once the manager has it back. The fade is set before Stop so
// that the stop uses it.
void StopZoomSound(tSoundEntity*& rpSound) {
  if (!rpSound) return;
  // The sound manager gives the entity back once its fade has stopped it.
  rpSound->SetAutomateStop(true, ZOOM_SOUND_FADE_MS, tQFSnd::AUTOMATION_LIN);
  rpSound->Stop();
  rpSound = nullptr;
}

// When this gives null the caller's pointer stays null, so UpdateZoomSounds asks again on each
// frame the zoom goes on.
tSoundEntity* StartZoomSound(const char* pName) {
  tSoundManager* pSM = tSoundManager::GetIfCreated();
  return pSM ? pSM->PlaySound(pName, true, false) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------
tGlobeMgr* tGlobeMgr::Instance() {
  // Made once, whichever thread asks first (the start-up's pre-load runs on
  // the loading thread), and kept for the run.
  static tGlobeMgr* const s_pGlobe = new (XQMEM_NORMAL, __LINE__, __FILE__) tGlobeMgr();
  return s_pGlobe;
}

// Starts at rest with no journey pending, which is why both destination flags are true. An index
// of -1 stands for no pin, target or overlay, and m_bGlobeMgrInit is false so that the first
// accepted Initialise does the one-time set-up.
tGlobeMgr::tGlobeMgr()
    : m_CurrentQ(1.0f, 0.0f, 0.0f, 0.0f),
      m_DesiredQ(1.0f, 0.0f, 0.0f, 0.0f),
      m_TempQ(1.0f, 0.0f, 0.0f, 0.0f),
      m_fTime(0.0f),
      m_bSpinningGlobeQuiz(false),
      m_bRunningCCUnlockNarration(false),
      m_bWaitingForVideo(false),
      m_bShowGlobeExtras(false),
      m_bQuizGlobe(false),
      m_bWaitingForTransition(false),
      m_bGoingHome(false),
      m_bExitingGlobe(false),
      m_nTransitionTarget(-1),
      m_bStopLongMov(false),
      m_bStopLatMov(false),
      m_bDragging(false),
      m_bGlobeMgrInit(false),
      m_bDestReached(true),
      m_bClickDestReached(true),
      m_bUserScroll(false),
      m_bDisplayingIconOverlay(false),
      m_nCurrentFilter(1),
      m_nNumPins(0),
      m_nStartLoc(-1),
      m_nGotoLoc(-1),
      m_nNearestTarget(-1),
      m_nPuzzleParam(-1),
      m_fGlobeRadius(DEFAULT_GLOBE_RADIUS),
      m_fLastCamHeight(0.0f),
      m_fCamSpeed(0.0f),
      m_nLastMovementUpdate(0),
      m_nLastScrollAudioUpdate(0),
      m_nLastSpeedUpdate(0),
      m_nLastMovement(0),
      m_nLocChangedSinceIntegrityCheck(0),
      m_pGlobeNode(nullptr),
      m_pWorldNode(nullptr),
      m_nCurrOverlay(-1),
      m_pGeographicalNodes(),
      m_pGeographicalIconNodes(),
      m_pZoomInSound(nullptr),
      m_pZoomOutSound(nullptr),
      m_pNarrationSE(nullptr),
      m_pEpisodeTitleNarration(nullptr),
      m_bAudioTriggered(false),
      m_sLastNearestLocationIdx(-1),
      m_bShouldDoCCFound(false),
      m_bTitleNarrationMissing(false),
      m_bCommentaryMissing(false),
      m_HomeTransitionImage(nullptr),
      m_HomeTransitionLoadTriggered(false),
      m_PositionList(nullptr) {}

void tGlobeMgr::InitialisePreLoad() { m_LocationInfo.InitialisePreLoad(); }

// Binds the manager to a screen's nodes, once per visit. It first resets what belongs to a visit,
// then makes the overlays, locations and light on the first bind or reuses them on later ones, and
// last adds the pins, picks the overlay, opens the location window if a pin is in reach and turns
// the globe.
void tGlobeMgr::Initialise(tQFWorldNode_Base* pGlobeNode, tQFWorldNode_Base* pWorldNode, bool, bool bAddLocInfo,
                           bool bShowGlobeExtras, bool bQuizGlobe) {
  tQFWorldNode_List* pGlobeList = AsWorldList(pGlobeNode, "animation");
  tQFWorldNode_List* pWorldList = AsWorldList(pWorldNode, "world");
  // If either node is refused both are cleared, so UpdateGlobe, which tests just the globe node,
  // does nothing until a bind succeeds.
  if (!pGlobeList || !pWorldList) {
    m_pGlobeNode = nullptr;
    m_pWorldNode = nullptr;
    return;
  }
  // The one-time set-up looks its models up in the globe's group; the
  // caller's group comes back on every path.
  tQFAssetGroupKeeper KeepGroup;
  const uint32_t Now = QFSys_GetTime();

  m_bRunningCCUnlockNarration = false;
  m_bSpinningGlobeQuiz = false;
  m_sLastNearestLocationIdx = -1;
  // One reading of the time starts all these clocks, so intervals count from this bind and not
  // from an earlier visit.
  m_nLastScrollAudioUpdate = m_nLastSpeedUpdate = m_nLastMovementUpdate = Now;
  m_MouseData.m_nLastMouseUpdate = Now;
  m_nLastMovement = Now;

  m_bWaitingForTransition = false;
  m_bQuizGlobe = bQuizGlobe;
  m_bShowGlobeExtras = bShowGlobeExtras;
  m_bWaitingForVideo = false;
  m_bAudioTriggered = false;
  m_bDisplayingIconOverlay = false;
  m_bGoingHome = false;
  m_HomeTransitionLoadTriggered = false;
  m_bExitingGlobe = false;
  m_GlobeLinePath.m_bActive = false;
  m_nLocChangedSinceIntegrityCheck = 0;

  // The quiz globe shows where the last transition went.
  if (bQuizGlobe) {
    // Copied while m_bTargetSet still holds the answer from the last transition. m_bShowPrevTarget
    // then opens the location window further down without a search for the nearest pin.
    m_Transition.m_bShowPrevTarget = m_Transition.m_bTargetSet;
    if (m_Transition.m_bTargetSet) m_Transition.m_vPrevTarget = m_Transition.m_vAnimTarget;
  } else {
    m_Transition.m_bTargetSet = false;
    m_Transition.m_bShowPrevTarget = false;
  }

  m_nNearestTarget = -1;
  m_bDragging = false;
  m_Transition.m_bGlobeSpinTriggered = false;
  m_Transition.m_eState = tGlobeTransition::TRANSITION_STATE_FINISHED;
  m_UnlockDisplay.m_eState = tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED;
  m_UnlockDisplay.m_nAnimatingIcons = 0;
  m_UnlockDisplay.m_bUnlocksTriggered = false;
  m_UnlockDisplay.m_bWaitingToShowCryptic = false;

  if (!m_LocationInfo.m_bDisplayScreenGrab) {
    m_LocationInfo.m_nScreenGrabAlpha = 0;
    PublishScreenGrabAlpha();
  }

  // Must be set before the one-time set-up below, whose overlay methods return without doing
  // anything when these are null.
  m_pGlobeNode = pGlobeList;
  m_pWorldNode = pWorldList;
  if (bAddLocInfo) m_LocationInfo.LoadLocationInfoScreen(bQuizGlobe);

  if (!m_bGlobeMgrInit) {
    m_bDestReached = true;
    m_bClickDestReached = true;
    m_bUserScroll = false;
    m_vMovementSpeed = pvector2d();
    m_vDesMovementSpeed = pvector2d();
    m_nNearestTarget = m_nStartLoc = m_nGotoLoc = -1;
    GetGlobeData();
    AddOverlays();
    AddGeographicalOverlays();
    CreateLocations();
    tXQMem::CheckIntegrity(true, 0);
    m_GlobeLight.Initialise();
  } else {
    // Later binds keep the locations unless the number of places in the database no longer equals
    // the number of pins.
    if (m_nNumPins != GetNumDbLocations()) CreateLocations();
    m_GlobeLight.SwitchGlobeLightOn();
  }

  AddPins(m_nCurrentFilter);
  InitGlobeRotation(m_pGlobeNode);
  m_LocationInfo.m_vLastDragSpeed = pvector2d();
  m_LocationInfo.m_bWaitingForPuzzlePath = false;

  if (m_LocationInfo.m_pLocationInfo) {
    UpdateLocationInfoProgress(false);
    m_LocationInfo.m_pLocationInfo->AddUpdate(10);
  }

  // A bind refused at the top does not get this far, so the next accepted one still runs the
  // one-time set-up.
  m_bGlobeMgrInit = true;
  // With extras on an ordinary globe neither branch runs, and the overlay chosen earlier stays as
  // it is.
  if (bQuizGlobe)
    DisplayGeographicalOverlay(OVERLAY_POLITICAL);
  else if (!bShowGlobeExtras)
    DisplayGeographicalOverlay(-1);

  if (bAddLocInfo) {
    bool bOpen = m_Transition.m_bShowPrevTarget;
    if (!bOpen) {
      // The search takes a longitude, which is the negative of the stored rotation: a globe turned
      // to X = -1.2 is looking at longitude 1.2.
      const int32_t n = CalculateNearestTarget(-m_vGlobeRot.X, m_vGlobeRot.Y, nullptr, true);
      if (IsTargetSelected(n)) {
        SetEpisodeLocInfo(n, false);
        bOpen = true;
      }
    }
    if (bOpen) {
      m_LocationInfo.m_fScale = tGlobeUtils::CalcWindowScale();
      m_LocationInfo.m_nEpisodeImgAlpha = 255;
      SetLocatorCheckBox(true);
    }
  }

  ZeroImageAlpha();
  // Applies the stored rotation, which SetGlobeLocation or SetGlobeLocationToHome may have set
  // before this bind.
  RotateGlobeAbs(m_vGlobeRot.X, m_vGlobeRot.Y);
}

void tGlobeMgr::GetGlobeData() {
  tQFAssetGroupKeeper KeepGroup;
  if (!tQFAssetPool::SetGroup("//") || !tQFAssetPool::SetGroup(ASSET_GROUP)) return;
  tQFModel* pModel = tQFModel::Find(GLOBE_MODEL);
  if (!pModel) return;
  // The asset group holds the model for the whole run.
  pModel->DecRef();
  if (!m_pGlobeNode) return;
  const tQFModel::tBounds* pBounds = pModel->GetBound();
  // Half the box's width along X: bounds from -50 to 50 give a radius of 50. A model without
  // bounds counts as 0 and is refused below.
  const float fRadius = pBounds ? (pBounds->GetBoxMax().X - pBounds->GetBoxMin().X) * 0.5f : 0.0f;
  // A model without a positive extent would put every hit and pin on the
  // centre: the radius stays.
  if (!(std::isfinite(fRadius) && fRadius > 0.0f)) {
    QFFAILF("6;Globe model '%s' has no positive radius: %g kept", pModel->GetName(), m_fGlobeRadius);
    return;
  }
  m_fGlobeRadius = fRadius;
}

// Makes a world node that draws a reference to the model and not the model itself. Reference and
// node share one name, so a model named "overlay_rivers" gives "overlay_rivers_Ref" for both. Null
// means that the model, the reference or the node could not be had.
tQFWorldNode_List* tGlobeMgr::MakeModelNode(const char* pModelName) {
  tQFModel* pModel = tQFModel::Find(pModelName);
  if (!pModel) return nullptr;
  char RefName[REF_NAME_SIZE];
  // The name is cut to fit the buffer: a model name of more than 59 characters loses part of the
  // suffix.
  std::snprintf(RefName, sizeof(RefName), "%s_Ref", pModel->GetName());
  tQFModel* pRef = tQFAssetPool::Reference<tQFModel>(RefName, *pModel, 0);
  // The model's reference was needed just to make pRef, so it is given back whether or not that
  // worked.
  pModel->DecRef();
  if (!pRef) return nullptr;
  tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(RefName);
  if (!pNode) {
    // With no node to hold it, the new reference would be left without an owner.
    pRef->DecRef();
    return nullptr;
  }
  // The node draws the reference (and holds it) for the rest of the run.
  pNode->SetQFWorldProcessAPI(pRef, true);
  pNode->SetFlags(NODE_FLAGS);
  return pNode;
}

void tGlobeMgr::AddOverlays() {
  if (!m_pGlobeNode || !m_pWorldNode) return;
  tQFAssetGroupKeeper KeepGroup;
  if (!tQFAssetPool::SetGroup("//") || !tQFAssetPool::SetGroup(ASSET_GROUP)) return;
  // Hung under the world node and not under the globe node that carries the rotation, so the
  // globe's turning does not take it along.
  if (tQFWorldNode_List* pNode = MakeModelNode(ATMOSPHERE_MODEL)) m_pWorldNode->AddChildAtEnd(pNode);
}

void tGlobeMgr::AddGeographicalOverlays() {
  if (!m_pGlobeNode) return;
  tQFAssetGroupKeeper KeepGroup;
  if (!tQFAssetPool::SetGroup("//") || !tQFAssetPool::SetGroup(ASSET_GROUP)) return;
  // The overlays ride on the globe node, which carries the rotation: their
  // own matrices stay the identity.
  const msmatrix* pIdentity = QFMatrix_GetUnity();
  const char(*Tables[2])[MAX_OVERLAY_NAME] = {szOverlayNames, szOverlayIconNames};
  tQFWorldNode_List** Slots[2] = {m_pGeographicalNodes, m_pGeographicalIconNodes};
  // Kind 0 makes the overlays and Kind 1 their icons. As the overlays come first, a missing icon
  // model still leaves all of them usable.
  for (int32_t Kind = 0; Kind < 2; ++Kind) {
    for (int32_t i = 0; i < NUM_OVERLAYS; ++i) {
      if (!Tables[Kind][i][0]) continue;
      tQFWorldNode_List* pNode = MakeModelNode(Tables[Kind][i]);
      // A missing model ends the set-up; the slots after it stay empty.
      if (!pNode) return;
      m_pGlobeNode->AddChild(pNode);
      pNode->GetLocator().SetMatrix(pIdentity, 0);
      pNode->SetDirty();
      // Everything starts hidden; DisplayGeographicalOverlay reveals an overlay, and
      // UpdateGeographicalIconOverlay its icons.
      pNode->SetHidden(true);
      Slots[Kind][i] = pNode;
    }
  }
}

// Shows one overlay at a time. An index out of range, such as -1, just hides the current one.
// Slots can be null after a model was missing, so each is tested before use.
void tGlobeMgr::DisplayGeographicalOverlay(int32_t Index) {
  auto Hide = [](tQFWorldNode_List* pNode) {
    if (pNode) pNode->SetHidden(true);
  };
  const bool bShownInRange = m_nCurrOverlay >= 0 && m_nCurrOverlay < NUM_OVERLAYS;
  if (bShownInRange && m_nCurrOverlay != Index) {
    Hide(m_pGeographicalNodes[m_nCurrOverlay]);
    Hide(m_pGeographicalIconNodes[m_nCurrOverlay]);
  }
  if (Index >= 0 && Index < NUM_OVERLAYS) {
    if (m_pGeographicalNodes[Index]) m_pGeographicalNodes[Index]->SetHidden(false);
    // The icons wait for the zoom rule, which counts them hidden now.
    Hide(m_pGeographicalIconNodes[Index]);
  }
  m_bDisplayingIconOverlay = false;
  // Stored even when out of range, which is why the readers of m_nCurrOverlay test its range
  // again.
  m_nCurrOverlay = Index;
}

void tGlobeMgr::UpdateGeographicalIconOverlay() {
  if (m_nCurrOverlay < 0 || m_nCurrOverlay >= NUM_OVERLAYS) return;
  tQFWorldNode_List* pIcons = m_pGeographicalIconNodes[m_nCurrOverlay];
  if (!pIcons) return;
  // The camera's height as a share of its span, 0 at MIN_CAMERA_HEIGHT and 100 at the far end. A
  // quarter of the way up gives 25 and shows the icons; three quarters gives 75 and hides them.
  const float fPercent = (tGlobeUtils::GetScaleCameraHeight() - tGlobeUtils::MIN_CAMERA_HEIGHT) /
                         tGlobeUtils::CAMERA_HEIGHT_SPAN * 100.0f;
  const bool bClose = fPercent >= 0.0f && fPercent <= ICON_SHOW_PERCENT;
  // m_bDisplayingIconOverlay remembers the state, so the node is touched just when the camera
  // crosses the limit.
  if (!bClose && m_bDisplayingIconOverlay) {
    pIcons->SetHidden(true);
    m_bDisplayingIconOverlay = false;
  } else if (bClose && !m_bDisplayingIconOverlay) {
    pIcons->SetHidden(false);
    m_bDisplayingIconOverlay = true;
  }
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void tGlobeMgr::UpdateGlobe(bool bAllowMovement, bool bFaceCamera) {
  const tCursor* pCursor = GetUserCursor(0);
  if (pCursor && pCursor->IsDebugCamera()) return;
  if (!m_pGlobeNode) return;

  // Comes before movement is decided, so that an announcement begun here can already bar it in
  // this frame. m_bUnlocksTriggered keeps the queue from starting it again on the next one.
  if (!m_bQuizGlobe && tDBPackage::Get().GetProgression().GetNumEvents() > 0 &&
      !g_FETransition.IsGlobeTransitionInProgress() && !m_UnlockDisplay.m_bUnlocksTriggered)
    StartUnlockDisplay(tGlobeUnlockDisplay::PUZZLE_UNLOCK_NONE);

  // Movement can be taken away here but not granted: a caller that passes false keeps it off.
  if (g_FETransition.IsGlobeTransitionInProgress() || m_bWaitingForTransition ||
      m_UnlockDisplay.m_eState != tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED || m_bQuizGlobe ||
      tScreenGameOptions::IsPauseMenuOpen())
    bAllowMovement = false;

  float fStickX = 0.0f, fStickY = 0.0f;
  uint32_t Held = 0, Released = 0;
  if (bAllowMovement) {
    // Without a bound port there is nothing to read.
    const int32_t Port = tMenuLib::GetCurrentUser(0);
    tQFInput::tUser* pUser = Port >= 0 ? tQFInput::Get()->GetUser(Port) : nullptr;
    if (const tQFInput::tReadData* pRead = pUser ? pUser->ReadInput() : nullptr) {
      fStickX = pRead->m_XOffset;
      fStickY = pRead->m_YOffset;
    }
    if (Port >= 0) {
      Held = tMenuLib::Get()->GetButtons(0);
      Released = tMenuLib::Get()->GetReleasedButtons(0);
    }
  }

  if (bFaceCamera) CalculateLookAtAngle(m_pWorldNode);

  if (m_bRunningCCUnlockNarration && tSoundManager::GetTutorialManager()->GetCurrentSegmentFinished())
    m_bRunningCCUnlockNarration = false;

  // With movement barred the speed is zeroed, so that a stick reading from an earlier frame does
  // not keep the globe turning. The quiz spin is left out because it sets its own speed just
  // below.
  if (bAllowMovement)
    ReadDigitalInput(Released, fStickX, fStickY, bAllowMovement);
  else if (!m_bSpinningGlobeQuiz)
    SetRotationSpeed(0.0f, 0.0f);

  if (m_bSpinningGlobeQuiz) UpdateGlobeQuizSpin();

  float fZoom = 0.0f;
  if (bAllowMovement) {
    // Holding both directions cancels out to no zoom.
    if (Held & tQFInput::ACTION_WINGLEFT) fZoom += 1.0f;
    if (Held & tQFInput::ACTION_WINGRIGHT) fZoom -= 1.0f;
    UpdateMouseRotation(Held);
  }

  // GoHome raised the flag; the selection waits until the globe has arrived, and clearing the flag
  // makes it happen once per journey.
  if (m_bGoingHome && m_bDestReached) {
    SelectTarget(0);
    m_LocationInfo.m_nEpisodeImgAlpha = 255;
    PublishImageAlpha();
    m_bGoingHome = false;
  }

  // Runs before UpdateZoom, so the sounds follow the speed left by the frame before.
  UpdateZoomSounds();

  TransitionReady();
  UpdateUnlockDisplay();

  // The speed update is shared, but travelling to a location and following a line's path are done
  // just when the globe faces the camera.
  if (!bFaceCamera) {
    CalculateScreenLookAt();
    UpdateRotationSpeed();
  } else {
    UpdateRotationSpeed();
    UpdateGoToLocation();
    UpdateFollowGlobeLinePath();
  }

  if (bAllowMovement)
    UpdateZoom(fZoom);
  else
    m_fCamSpeed = 0.0f;  // no zoom while the globe may not move: its sound fades next frame

  UpdateGeographicalIconOverlay();
  // The arcs do not hang under the turning globe node, so they have to be given the rotation, with
  // the camera correction, every frame.
  m_GlobeArc.UpdateGlobeLines(m_vLookAt + m_vGlobeRot);
  ShowLocationInfo();
  PrepareVideo();
  UpdateScreenTransition();
  QuatUpdate(!bFaceCamera);
  m_HomeTransitionImage.Update();
}

// Handles one released button per frame, the first match in the order left, right, up, down,
// select. A direction also ends user scrolling before it moves on to another place.
void tGlobeMgr::ReadDigitalInput(uint32_t Released, float fStickX, float fStickY, bool) {
  bool bDigital = true;
  if (Released & tQFInput::ACTION_LEFT) {
    m_bUserScroll = false;
    ScrollLeft();
    SetLastHighlightChangeTime();
  } else if (Released & tQFInput::ACTION_RIGHT) {
    m_bUserScroll = false;
    ScrollRight();
    SetLastHighlightChangeTime();
  } else if (Released & tQFInput::ACTION_UP) {
    m_bUserScroll = false;
    ScrollUp();
    SetLastHighlightChangeTime();
  } else if (Released & tQFInput::ACTION_DOWN) {
    m_bUserScroll = false;
    ScrollDown();
    SetLastHighlightChangeTime();
  } else if (Released & tQFInput::ACTION_BUTTON1) {
    SelectNearest();
    SetLastHighlightChangeTime();
  } else {
    bDigital = false;
  }
  // The stick counts just when no button was handled, otherwise its speed, often zero, would
  // override the movement the button has started. It is also ignored while a transition waits for
  // the globe.
  if (!bDigital && m_Transition.m_eState != tGlobeTransition::TRANSITION_STATE_WAIT_FOR_GLOBE)
    SetRotationSpeed(fStickX, fStickY);
}

// Selects the pin the globe is looking at when it counts as selected; otherwise travels to a
// nearby pin, with a sound, and leaves the selection for another press.
void tGlobeMgr::SelectNearest() {
  if (m_nNearestTarget == -1 || !m_PositionList || m_nNumPins <= 0) return;
  const int32_t n = CalculateNearestTarget(-m_vGlobeRot.X, m_vGlobeRot.Y, nullptr, true);
  // The pointer, when in use, selects by clicking.
  if (!IsIgnoringMouseInput()) return;
  if (IsTargetSelected(n)) {
    SelectTarget(n);
    return;
  }
  // The result is used as an index into m_PositionList below, so a search that found nothing has
  // to end here.
  if (n < 0 || n >= m_nNumPins) return;
  int32_t Destination = n;
  // A hidden pin that is the current discovered location is kept as the goal; in all other cases
  // the search is repeated with its last argument false.
  if (m_PositionList[n].IsVisible() || n != m_LocationInfo.m_nCurrentDiscoveredLoc)
    Destination = CalculateNearestTarget(-m_vGlobeRot.X, m_vGlobeRot.Y, nullptr, false);
  // The second search can come back empty as well, so its result is tested in the same way.
  if (Destination < 0 || Destination >= m_nNumPins) return;
  m_nStartLoc = m_nNearestTarget;
  m_nGotoLoc = Destination;
  const pvector2d vPin = GetPointPos(Destination);
  GoToLocationNow(vPin.X, vPin.Y, true);
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound("UI_GENERIC_OVER_1", false, false);
}

// The sign of m_fCamSpeed picks the sound: above 0 zooming in, below 0 zooming out, 0 silence.
// Starting one stops the other, and a sound already playing is not started again.
void tGlobeMgr::UpdateZoomSounds() {
  if (m_fCamSpeed > 0.0f) {
    if (!m_pZoomInSound) {
      StopZoomSound(m_pZoomOutSound);
      m_pZoomInSound = StartZoomSound("UI_GENERIC_CAMERA_ZOOMIN#");
    }
  } else if (m_fCamSpeed < 0.0f) {
    if (!m_pZoomOutSound) {
      StopZoomSound(m_pZoomInSound);
      m_pZoomOutSound = StartZoomSound("UI_GENERIC_CAMERA_ZOOMOUT#");
    }
  } else {
    StopZoomSound(m_pZoomInSound);
    StopZoomSound(m_pZoomOutSound);
  }
}

// ---------------------------------------------------------------------------
// Queries and small operations
// ---------------------------------------------------------------------------
bool tGlobeMgr::IsIgnoringMouseInput() {
  // A drag counts as using the mouse whatever the cursor reads. Otherwise a missing port, user or
  // valid cursor means the mouse is ignored, and with a valid cursor the menu's digital lock
  // decides.
  if (m_bDragging) return false;
  const int32_t Port = tMenuLib::GetCurrentUser(0);
  tQFInput::tUser* pUser = Port >= 0 ? tQFInput::Get()->GetUser(Port) : nullptr;
  const tQFInput::tReadData* pRead = pUser ? pUser->ReadInput() : nullptr;
  if (!pRead || !pRead->m_ValidCursorRead) return true;
  return tMenuLib::Get()->GetDigitalLocked(0);
}

void tGlobeMgr::SetLastHighlightChangeTime() {
  // The menus time menu user 0's idleness, whichever port drives it.
  if (tMenuLib::GetCurrentUser(0) >= 0) tMenuLib::Get()->SetLastHighlightChangeTimeToNow(0);
}

bool tGlobeMgr::IsTransitioningToItem() { return g_FETransition.IsTransitioning() || m_bWaitingForTransition; }

void tGlobeMgr::ClearTargetHistory() { m_Transition.m_bTargetSet = false; }

// Stores the rotation as the negated longitude, so longitude 0.5 becomes X = -0.5; code that needs
// a longitude negates it back. A place that is not finite leaves the old rotation unchanged.
void tGlobeMgr::SetGlobeLocation(float fLongitude, float fLatitude, bool bForceEpisodeLoc) {
  if (!IsFinitePlace(fLongitude, fLatitude, "SetGlobeLocation")) return;
  m_vGlobeRot = pvector2d(-fLongitude, fLatitude);
  if (bForceEpisodeLoc) m_LocationInfo.m_fScale = tGlobeUtils::CalcWindowScale();
}

void tGlobeMgr::SetGlobeLocationToHome() {
  m_vGlobeRot = pvector2d(HOME_ROTATION_X, HOME_ROTATION_Y);
  m_LocationInfo.m_fScale = tGlobeUtils::CalcWindowScale();
  m_LocationInfo.m_nEpisodeImgAlpha = 255;
  PublishImageAlpha();
}

void tGlobeMgr::GoHome() {
  // Refused while a journey home, a transition or an unlock announcement is under way, as each of
  // them already decides where the globe goes.
  if (m_bGoingHome || g_FETransition.IsGlobeTransitionInProgress() ||
      m_UnlockDisplay.m_eState != tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED || m_bWaitingForTransition)
    return;
  m_nStartLoc = m_nNearestTarget;
  m_nGotoLoc = CalculateNearestTarget(-HOME_ROTATION_X, HOME_ROTATION_Y, nullptr, false);
  GoToLocationNow(-HOME_ROTATION_X, HOME_ROTATION_Y, true);
  LoadHomeTransitionImage();
  // From now on further calls return at once, until UpdateGlobe sees the arrival and selects pin
  // 0.
  m_bGoingHome = true;
}

void tGlobeMgr::StartGlobeQuizSpin() {
  if (m_bSpinningGlobeQuiz) return;
  // The latitude speed opposes the tilt in proportion to it, so the globe levels out as it spins:
  // a tilt of half HALF_PI gives -0.5, and no tilt gives 0. UpdateGlobeQuizSpin repeats this each
  // frame because the tilt keeps shrinking.
  SetRotationSpeed(0.2f, -m_vGlobeRot.Y / tGlobeUtils::HALF_PI);
  m_bSpinningGlobeQuiz = true;
  m_Transition.m_bGlobeSpinTriggered = true;
}

void tGlobeMgr::UpdateGlobeQuizSpin() {
  if (m_bSpinningGlobeQuiz) SetRotationSpeed(0.2f, -m_vGlobeRot.Y / tGlobeUtils::HALF_PI);
}

void tGlobeMgr::StopGlobeQuizSpin() {
  // When no quiz spin is running the speed belongs to the other controls and must not be zeroed.
  if (!m_bSpinningGlobeQuiz) return;
  SetRotationSpeed(0.0f, 0.0f);
  m_bSpinningGlobeQuiz = false;
}

// Clears the arcs, narration, zoom sounds and light of a visit. The overlays made by the one-time
// set-up are not freed here, so the next Initialise can use them again.
void tGlobeMgr::Release(bool bRemoveLocationInfoScreen) {
  m_GlobeArc.DestroyGlobeArcLines();
  ZeroImageAlpha();
  tTutorialManager* pTM = tSoundManager::GetTutorialManager();
  if (m_pNarrationSE) {
    // A narration still in the tutorial queue is just faded and stopped; one that has left the
    // queue is stopped and reset here.
    if (pTM->EntityIsInQueue(m_pNarrationSE)) {
      m_pNarrationSE->SetAutomateStop(true, NARRATION_FADE_MS, tQFSnd::AUTOMATION_LIN);
      m_pNarrationSE->Stop();
    } else {
      m_pNarrationSE->Stop();
      m_pNarrationSE->Reset();
    }
    m_pNarrationSE = nullptr;
    m_bAudioTriggered = false;
  }
  m_bShouldDoCCFound = false;
  m_sLastNearestLocationIdx = -1;
  // A zoom held as the globe leaves would loop on with nothing to stop it.
  m_fCamSpeed = 0.0f;
  StopZoomSound(m_pZoomInSound);
  StopZoomSound(m_pZoomOutSound);
  if (bRemoveLocationInfoScreen) RemoveLocationInfoScreen();
  m_GlobeLight.SwitchGlobeLightOff();
  pTM->KillTutorial();
#if ORBIAN_RELEASE_BUILD
  pTM->TerminateAllNarration(false);
#endif
}

void tGlobeMgr::UpdateCCNarration() {
  tTutorialManager* pTM = tSoundManager::GetTutorialManager();
  // Returning when the tutorial is already current lets this be called repeatedly without starting
  // the narration over.
  if (pTM->GetCurrentTutorial() == tTutorialManager::QUEST_CRYPTIC_TUTORIAL) return;
  pTM->PrepareTutorial(tTutorialManager::QUEST_CRYPTIC_TUTORIAL, false);
  // A negative count means nothing is played; a count of 0 still goes on to the next segment.
  if (pTM->GetSegmentsRemaining() < 0) return;
#if ORBIAN_RELEASE_BUILD
  pTM->PlayNextSegment(false);
#else
  pTM->PlayNextSegment();
#endif
}

bool tGlobeMgr::IsFinitePlace(float fLongitude, float fLatitude, const char* pWhat) {
  // A goal that is not a number would spread to every later position.
  if (std::isfinite(fLongitude) && std::isfinite(fLatitude)) return true;
  QFFAILF("6;Globe %s refused a place that is not a number (%g, %g)", pWhat, fLongitude, fLatitude);
  return false;
}

// Limits how often work is done: true once at least Step has passed since rClock, which then
// restarts from now, so lateness is not made up. With a clock of 0 and a Step of 100, calls at 60,
// 130 and 210 give false, true and false, because the clock stands at 130 by the last.
bool tGlobeMgr::StepDue(uint32_t& rClock, uint32_t Step) {
  const uint32_t Now = QFSys_GetTime();
  if (static_cast<float>(QFSys_TimeDiff(rClock, Now)) < static_cast<float>(Step)) return false;
  rClock = Now;
  return true;
}
