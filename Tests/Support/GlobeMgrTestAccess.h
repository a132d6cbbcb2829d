// Reaches the globe manager's private state for tests: what a screen bound,
// the modes, the rotation and speeds, the overlays, the pins and the
// neighbours' records the manager keeps.
//
//   tGlobeMgr* pGlobe = tGlobeMgr::Instance();
//   EXPECT_EQ(tGlobeMgrTestAccess::GlobeNode(pGlobe), pAnimNode);
//   tGlobeMgrTestAccess::Rotation(pGlobe) = pvector2d(0.5f, 0.1f);
#pragma once

#include "Globe/GlobeMgr.h"

// Hands tests the globe manager's private fields through static functions that take the manager as
// their argument. Functions that return by value give a snapshot, while those that return a
// reference give the live field, so assigning to it changes the manager at once and runs none of
// its own code. A test that writes this way has to keep related fields consistent itself. Nothing
// here checks p, so it must point to a live manager.
class tGlobeMgrTestAccess {
 public:
  static tQFWorldNode_List* GlobeNode(tGlobeMgr* p) { return p->m_pGlobeNode; }
  static tQFWorldNode_List* WorldNode(tGlobeMgr* p) { return p->m_pWorldNode; }
  static bool IsQuizGlobe(tGlobeMgr* p) { return p->m_bQuizGlobe; }
  static bool ShowsExtras(tGlobeMgr* p) { return p->m_bShowGlobeExtras; }
  // The same flag as ShowsExtras, but writable.
  static bool& Extras(tGlobeMgr* p) { return p->m_bShowGlobeExtras; }
  static bool& SpinningQuiz(tGlobeMgr* p) { return p->m_bSpinningGlobeQuiz; }
  static bool IsInitialised(tGlobeMgr* p) { return p->m_bGlobeMgrInit; }
  static uint32_t Filter(tGlobeMgr* p) { return p->m_nCurrentFilter; }
  // Reads the flag that SpinningQuiz lets a test set.
  static bool IsSpinning(tGlobeMgr* p) { return p->m_bSpinningGlobeQuiz; }
  static bool& Dragging(tGlobeMgr* p) { return p->m_bDragging; }
  static bool IsGoingHome(tGlobeMgr* p) { return p->m_bGoingHome; }
  static bool IsWaitingForTransition(tGlobeMgr* p) { return p->m_bWaitingForTransition; }
  static int32_t TransitionTarget(tGlobeMgr* p) { return p->m_nTransitionTarget; }
  // Separate from the flag behind ClickDestReached, so setting this one leaves that one as it was.
  static bool& DestReached(tGlobeMgr* p) { return p->m_bDestReached; }
  static bool ClickDestReached(tGlobeMgr* p) { return p->m_bClickDestReached; }
  static bool UserScroll(tGlobeMgr* p) { return p->m_bUserScroll; }
  static pvector2d& Rotation(tGlobeMgr* p) { return p->m_vGlobeRot; }
  static pvector2d& LookAtAngles(tGlobeMgr* p) { return p->m_vLookAt; }
  static pvector2d& Speed(tGlobeMgr* p) { return p->m_vMovementSpeed; }
  static pvector2d& DesiredSpeed(tGlobeMgr* p) { return p->m_vDesMovementSpeed; }
  static pvector2d& MaxSpeed(tGlobeMgr* p) { return p->m_vMaxMovementSpeed; }
  // The destination as a two-part vector; GotoPin reads a separate integer field, and writing here
  // does not change it.
  static pvector2d& GotoLoc(tGlobeMgr* p) { return p->m_vGotoLoc; }
  static pvector& LastLoc(tGlobeMgr* p) { return p->m_vLastLoc; }
  static const pvector2d& ScreenPoint(tGlobeMgr* p) { return p->m_vScreenPt; }
  static int32_t GotoPin(tGlobeMgr* p) { return p->m_nGotoLoc; }
  static int32_t& NearestTarget(tGlobeMgr* p) { return p->m_nNearestTarget; }
  static float& Radius(tGlobeMgr* p) { return p->m_fGlobeRadius; }
  static float CamSpeed(tGlobeMgr* p) { return p->m_fCamSpeed; }
  // The index goes straight into the manager's array without a range check, as in IconNode, so the
  // caller has to keep it within bounds.
  static tQFWorldNode_List* OverlayNode(tGlobeMgr* p, int32_t i) { return p->m_pGeographicalNodes[i]; }
  static tQFWorldNode_List* IconNode(tGlobeMgr* p, int32_t i) { return p->m_pGeographicalIconNodes[i]; }
  static bool ShowsIcons(tGlobeMgr* p) { return p->m_bDisplayingIconOverlay; }
  static tSoundEntity* ZoomInSound(tGlobeMgr* p) { return p->m_pZoomInSound; }
  static tSoundEntity* ZoomOutSound(tGlobeMgr* p) { return p->m_pZoomOutSound; }
  // Gives access to the manager's own pin list rather than a copy, so changes made through the
  // pointer stay. NumPins holds the count separately and has to be changed along with the list.
  static tGlobePosition* Pins(tGlobeMgr* p) { return p->m_PositionList; }
  static tGlobeTransition& Transition(tGlobeMgr* p) { return p->m_Transition; }
  static tGlobeUnlockDisplay& UnlockDisplay(tGlobeMgr* p) { return p->m_UnlockDisplay; }
  static tLocationInfo& LocationInfo(tGlobeMgr* p) { return p->m_LocationInfo; }
  static tGlobeLight& Light(tGlobeMgr* p) { return p->m_GlobeLight; }
  static tGlobeMgr::tGlobeLinePath& LinePath(tGlobeMgr* p) { return p->m_GlobeLinePath; }
  static tGlobeMgr::tGlobeMouseData& MouseData(tGlobeMgr* p) { return p->m_MouseData; }
  // Writable form of IsWaitingForTransition. TransitionTargetRef is its counterpart for the
  // target, so a test can stage a pending transition by setting both.
  static bool& WaitingForTransition(tGlobeMgr* p) { return p->m_bWaitingForTransition; }
  static int32_t& TransitionTargetRef(tGlobeMgr* p) { return p->m_nTransitionTarget; }
  static bool& WaitingForVideo(tGlobeMgr* p) { return p->m_bWaitingForVideo; }
  static bool& AudioTriggered(tGlobeMgr* p) { return p->m_bAudioTriggered; }
  static bool& TitleNarrationMissing(tGlobeMgr* p) { return p->m_bTitleNarrationMissing; }
  static bool& CommentaryMissing(tGlobeMgr* p) { return p->m_bCommentaryMissing; }
  // A reference to the pointer itself, so a test can swap the sound entity or set it to null;
  // assigning neither stops nor frees the one held before.
  static tSoundEntity*& Commentary(tGlobeMgr* p) { return p->m_pNarrationSE; }
  static tSoundEntity*& TitleNarration(tGlobeMgr* p) { return p->m_pEpisodeTitleNarration; }
  static int32_t StartLoc(tGlobeMgr* p) { return p->m_nStartLoc; }
  static int32_t& NumPins(tGlobeMgr* p) { return p->m_nNumPins; }
  static bool& CCUnlockNarration(tGlobeMgr* p) { return p->m_bRunningCCUnlockNarration; }
  static pvector& Position(tGlobeMgr* p) { return p->m_vPosition; }
  static int32_t& PuzzleParam(tGlobeMgr* p) { return p->m_nPuzzleParam; }
  // Current and desired orientation are separate fields, so a test can set them apart or make them
  // equal without the manager moving.
  static pquat& CurrentQ(tGlobeMgr* p) { return p->m_CurrentQ; }
  static pquat& DesiredQ(tGlobeMgr* p) { return p->m_DesiredQ; }
  static int32_t& LocChangesSinceCheck(tGlobeMgr* p) { return p->m_nLocChangedSinceIntegrityCheck; }
  static uint32_t& LastMovement(tGlobeMgr* p) { return p->m_nLastMovement; }
  static tFEMediaItemSet& HomeImage(tGlobeMgr* p) { return p->m_HomeTransitionImage; }
  // Reads the same field as IsQuizGlobe.
  static bool QuizGlobe(tGlobeMgr* p) { return p->m_bQuizGlobe; }
};
