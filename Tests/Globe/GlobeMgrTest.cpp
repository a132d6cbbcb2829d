// The globe manager: binding, the one-time set-up, overlays, the modes, the
// per-frame order, the pause menu, the zoom sounds, going home, the light
// and the release.
#include <strings.h>

#include <cmath>
#include <string>
#include <vector>

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBPackage.h"
#include "GlobeFixture.h"
#include "Globe/GlobeUtils.h"
#include "Main/LightsManager.h"
#include "Platform/KPAD.h"
#include "QFAsset/QFAssetPool.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGameOptions.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "Support/FreshContent.h"
#include "XQMem/XQMem.h"

namespace {


// The tests bind the globe through Open or a direct Initialise, drive it with frames and a
// simulated remote, and look at its nodes and state. These helpers reduce the nodes to short
// answers that a test can compare.
class GlobeMgr : public GlobeFixture {
 protected:
  static bool IsIdentity(const msmatrix* pM) {
    // A missing matrix counts as a failure, so a node without one cannot pass for an unturned
    // node.
    if (!pM) return false;
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 4; ++c)
        if (std::fabs(pM->m44[r][c] - (r == c ? 1.0f : 0.0f)) > 1e-6f) return false;
    return true;
  }
  // Which overlay nodes are shown (a hidden node or an empty slot: '-').
  std::string Shown() {
    // The result has one character for each slot: with only the overlay in slot 2 shown it is
    // "--2---". Comparing the whole string also catches an overlay that was left on.
    std::string s;
    for (int32_t i = 0; i < tGlobeMgr::NUM_OVERLAYS; ++i) {
      tQFWorldNode_List* p = tGA::OverlayNode(Globe(), i);
      s += p && !p->GetHidden() ? char('0' + i) : '-';
    }
    return s;
  }
  bool IconsHidden(int32_t i) {
    tQFWorldNode_List* p = tGA::IconNode(Globe(), i);
    // A slot without icons counts as hidden, so a test that needs the node to exist must check for
    // it separately.
    return !p || p->GetHidden();
  }
};

TEST_F(GlobeMgr, TheFirstBindBuildsTheAtmosphereAndOverlaysOnItsTurnedGlobe) {
  // The globe is turned before the bind on purpose. The identity checks further down show that the
  // nodes built during the bind do not take over this turn.
  Globe()->SetGlobeLocation(30.0f * DEG, 10.0f * DEG, false);
  Open();
  EXPECT_EQ(tGA::Radius(Globe()), 110.0f);
  const pvector2d& vRot = Globe()->GetGlobeRotation();
  // The longitude is stored negated: 30° east becomes -0.5236 radians, while 10° north stays
  // positive at 0.1745.
  EXPECT_NEAR(vRot.X, -0.5235988f, 1e-6f);
  EXPECT_NEAR(vRot.Y, 0.1745329f, 1e-6f);

  // The atmosphere hangs at the end of the world node's children, before
  // the arcs of the pins.
  tQFWorldNode_List* pWorld = tGA::WorldNode(Globe());
  tQFWorldNode_Base* pLast = nullptr;
  // The list itself keeps the position of the walk, as GetNext takes no argument. A second walk
  // over the same list inside this loop would disturb it.
  for (tQFWorldNode_Base* p = pWorld->GetFirst(); p; p = pWorld->GetNext())
    if (!p->GetHidden() && strncasecmp(p->GetName(), "line_", 5) != 0) pLast = p;
  ASSERT_NE(pLast, nullptr);
  EXPECT_STRCASEEQ(pLast->GetName(), "atmosphere_Ref");
  EXPECT_EQ(pLast->GetFlags(), tGlobeMgr::NODE_FLAGS);

  // Six overlays and five icon sets under the globe node, hidden, with no
  // turn of their own though the globe was turned before the bind.
  for (int32_t i = 0; i < tGlobeMgr::NUM_OVERLAYS; ++i) {
    SCOPED_TRACE(i);
    tQFWorldNode_List* pNode = tGA::OverlayNode(Globe(), i);
    ASSERT_NE(pNode, nullptr);
    EXPECT_STRCASEEQ(pNode->GetName(), (std::string(tGlobeMgr::szOverlayNames[i]) + "_Ref").c_str());
    EXPECT_EQ(pNode->GetpParent(), tGA::GlobeNode(Globe()));
    EXPECT_TRUE(pNode->GetHidden());
    EXPECT_TRUE(IsIdentity(pNode->GetLocator().GetMatrix()));
    tQFWorldNode_List* pIcons = tGA::IconNode(Globe(), i);
    // The political overlay has no icon set, which is why there are only five. The loop must go on
    // to the next slot here, since the checks below use the icon node.
    if (i == tGlobeMgr::OVERLAY_POLITICAL) {
      EXPECT_EQ(pIcons, nullptr);
      continue;
    }
    ASSERT_NE(pIcons, nullptr);
    EXPECT_STRCASEEQ(pIcons->GetName(), (std::string(tGlobeMgr::szOverlayIconNames[i]) + "_Ref").c_str());
    EXPECT_TRUE(pIcons->GetHidden());
    EXPECT_TRUE(IsIdentity(pIcons->GetLocator().GetMatrix()));
  }
  // The bind works in an asset group of its own and has to put back the one that was current
  // before it.
  EXPECT_EQ(m_pGroupAfterBind, m_pGroupBeforeBind) << "the caller's group";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(GlobeMgr, WithoutAGlobeModelTheRadiusStaysAndTheCallersGroupComesBack) {
  // The package holds everything but the globe model, so the radius has no source and the default
  // must stand.
  m_Package = "set QFAS\n" + LightRecords() + AtmosphereModel() + OverlayModels();
  Open();
  EXPECT_FLOAT_EQ(tGA::Radius(Globe()), tGlobeMgr::DEFAULT_GLOBE_RADIUS);
  EXPECT_EQ(m_pGroupAfterBind, m_pGroupBeforeBind) << "the caller's group";
  EXPECT_NE(tGA::OverlayNode(Globe(), 0), nullptr) << "the overlays do not need the globe model";
}

TEST_F(GlobeMgr, AFlatGlobeModelIsReportedAndKeepsTheDefault) {
  // The mesh says 110 but the bounds say 0. The radius is taken from the bounds, so this model
  // counts as flat.
  m_Package = "set QFAS\n" + LightRecords() +
              "model globe\n  sphere 1 material=m radius=110\n  lod 1 distance=10 meshes=1\n"
              "  bounds min=0,0,0 max=0,0,0 centre=0,0,0 radius=0\n" +
              AtmosphereModel() + OverlayModels();
  Open();
  EXPECT_FLOAT_EQ(tGA::Radius(Globe()), tGlobeMgr::DEFAULT_GLOBE_RADIUS);
  // The report exists only where asserts are on. The radius above is checked in any build.
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Globe model 'globe' has no positive radius: 109.8 kept"))
      << m_Asserts.Describe();
  }
}

TEST_F(GlobeMgr, PinsAreMadeAgainOnlyWhenTheContentChanged) {
  Open();
  const int32_t Pins = Globe()->GetNumPoints();
  EXPECT_EQ(Pins, 4) << "home and three episodes";
  // The flag has nothing to do with animation here: it survives if the pins are kept and is lost
  // if they are made anew.
  tGA::Pins(Globe())[0].m_bAnimating = true;  // a mark a rebuild would clear
  Globe()->Release(true);
  Globe()->Initialise(tMLControl3::GetAnimNode(Control()), tMLControl3::GetWorldNode(Control()), true, true, true,
                      false);
  EXPECT_TRUE(tGA::Pins(Globe())[0].m_bAnimating) << "the same content: the pins stay";

  std::string Error;
  // Four episodes replace the three loaded before. The pins do not follow at once but at the next
  // bind, where the changed content is noticed.
  ASSERT_TRUE(FreshContent_LoadText(Content({{1.0f, 36.0f}, {51.5f, 0.0f}, {-18.0f, 147.0f}, {28.0f, 86.0f}}),
                                    Error))
      << Error;
  Globe()->Release(true);
  Globe()->Initialise(tMLControl3::GetAnimNode(Control()), tMLControl3::GetWorldNode(Control()), true, true, true,
                      false);
  // The new count is home and four episodes.
  EXPECT_EQ(Globe()->GetNumPoints(), 5);
  EXPECT_FALSE(tGA::Pins(Globe())[0].m_bAnimating) << "one more episode: made again";
}

TEST_F(GlobeMgr, EachModeShowsItsOverlays) {
  Open(true, true, false);
  EXPECT_EQ(Shown(), "------");
  EXPECT_EQ(Globe()->GetCurrentOverlay(), -1);
  Globe()->DisplayGeographicalOverlay(tGlobeMgr::OVERLAY_RIVERS);
  EXPECT_EQ(Shown(), "--2---");
  Globe()->DisplayGeographicalOverlay(tGlobeMgr::OVERLAY_MOUNTAINS);
  EXPECT_EQ(Shown(), "----4-");
  // The rows depend on their order, as each bind starts from the overlay the one before left. With
  // the extras on, overlay 4 survives a new bind, the quiz globe puts 5 in its place, and without
  // the extras none is left and the index goes to -1.
  const struct {
    bool m_bExtras, m_bQuiz;
    const char* m_pShown;
    int32_t m_Overlay;
  } Rows[] = {{true, false, "----4-", 4}, {true, true, "-----5", 5}, {false, false, "------", -1}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(testing::Message() << "extras " << r.m_bExtras << " quiz " << r.m_bQuiz);
    Globe()->Release(true);
    Globe()->Initialise(tMLControl3::GetAnimNode(Control()), tMLControl3::GetWorldNode(Control()), true, true,
                        r.m_bExtras, r.m_bQuiz);
    EXPECT_EQ(Shown(), r.m_pShown);
    EXPECT_EQ(Globe()->GetCurrentOverlay(), r.m_Overlay);
    EXPECT_EQ(tGA::IsQuizGlobe(Globe()), r.m_bQuiz);
  }

  // Outside the six slots (the globe menu's labels): stored, no node moves.
  Globe()->DisplayGeographicalOverlay(tGlobeMgr::OVERLAY_TECTONIC);
  // Index 7 lies past the six slots, so it must be stored without being used to reach a node.
  // Hiding the overlay shown before still has to happen.
  Globe()->DisplayGeographicalOverlay(7);
  EXPECT_EQ(Globe()->GetCurrentOverlay(), 7);
  EXPECT_EQ(Shown(), "------") << "the shown overlay goes as another index comes";
  Globe()->DisplayGeographicalOverlay(tGlobeMgr::OVERLAY_TECTONIC);
  Globe()->DisplayGeographicalOverlay(-1);
  EXPECT_EQ(Shown(), "------");
}

TEST_F(GlobeMgr, LocationsAreStoredAsTheRotation) {
  Open();
  Globe()->SetGlobeLocation(30.0f * DEG, 10.0f * DEG, false);
  EXPECT_NEAR(Globe()->GetGlobeRotation().X, -0.5235988f, 1e-6f);
  EXPECT_NEAR(Globe()->GetGlobeRotation().Y, 0.1745329f, 1e-6f);
  Globe()->SetGlobeLocationToHome();
  // Home is kept as a ready rotation: 1.3442526 radians is about 77.02°, positive for a western
  // longitude, and 0.6787586 is about 38.89° north.
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().X, 1.3442526f);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, 0.6787586f);
  // Going home sets the window to its full size at once instead of letting it grow step by step.
  EXPECT_FLOAT_EQ(tGA::LocationInfo(Globe()).m_fScale, tGlobeUtils::CalcWindowScale());
  // A longitude that is not a number leaves the old rotation untouched. Stored, it would spread
  // into each matrix worked out from the rotation.
  Globe()->SetGlobeLocation(NAN, 0.0f, false);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().X, 1.3442526f) << "refused";
}

TEST_F(GlobeMgr, AnOverlaysIconsShowOnlyWhenTheCameraIsClose) {
  Open();
  Globe()->DisplayGeographicalOverlay(tGlobeMgr::OVERLAY_RIVERS);
  // The limit is the middle of the camera's range, (170 + 427) / 2 = 298.5, and that height itself
  // still shows the icons. The last row checks that they come back after having been hidden.
  const struct {
    float m_Height;
    bool m_bShown;
  } Rows[] = {{170.0f, true}, {298.5f, true}, {300.0f, false}, {427.0f, false}, {200.0f, true}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_Height);
    Cursor()->SetCameraHeightOnly(r.m_Height);
    Frame();
    EXPECT_EQ(!IconsHidden(tGlobeMgr::OVERLAY_RIVERS), r.m_bShown);
    EXPECT_EQ(tGA::ShowsIcons(Globe()), r.m_bShown);
  }
  // A camera move running: the height it ends at counts.
  Cursor()->SetCameraHeightOnly(170.0f);
  Cursor()->m_bCamInterp = true;
  Cursor()->m_PendingCamMove.m_fCamHeight = 427.0f;
  // The camera still stands at 170, where the icons would show. They go because the running move
  // ends at 427.
  tGlobeMgr::Instance()->UpdateGlobe(false, true);
  EXPECT_TRUE(IconsHidden(tGlobeMgr::OVERLAY_RIVERS));
  // With no move running, the present height of 170 counts again.
  Cursor()->m_bCamInterp = false;
  // Another overlay: the icons of the one before go with it.
  tGlobeMgr::Instance()->UpdateGlobe(false, true);
  EXPECT_FALSE(IconsHidden(tGlobeMgr::OVERLAY_RIVERS));
  // The change of overlay hides the old icons at once but does not show the new ones. That is left
  // to the next update, which looks at the camera height.
  Globe()->DisplayGeographicalOverlay(tGlobeMgr::OVERLAY_RAINFALL);
  EXPECT_TRUE(IconsHidden(tGlobeMgr::OVERLAY_RIVERS));
  EXPECT_TRUE(IconsHidden(tGlobeMgr::OVERLAY_RAINFALL)) << "until the zoom rule shows them";
}

TEST_F(GlobeMgr, AMissingIconModelEndsTheSetUpAndLeavesItsSlotsAlone) {
  // The argument names the model to leave out. The rivers come before it in the set-up and the
  // mountains after it, so both sides of the gap can be checked.
  m_Package = "set QFAS\n" + LightRecords() + GlobeModel() + AtmosphereModel() + OverlayModels("overlay_tectonic_icons");
  Open();
  for (int32_t i = 0; i < tGlobeMgr::NUM_OVERLAYS; ++i) EXPECT_NE(tGA::OverlayNode(Globe(), i), nullptr) << i;
  EXPECT_NE(tGA::IconNode(Globe(), tGlobeMgr::OVERLAY_RIVERS), nullptr);
  EXPECT_EQ(tGA::IconNode(Globe(), tGlobeMgr::OVERLAY_TECTONIC), nullptr);
  EXPECT_EQ(tGA::IconNode(Globe(), tGlobeMgr::OVERLAY_MOUNTAINS), nullptr) << "the set-up stopped there";
  // At this height the icons would show if they existed, so their absence below is due to the
  // empty slots.
  Cursor()->SetCameraHeightOnly(170.0f);
  for (const int32_t Overlay : {tGlobeMgr::OVERLAY_TECTONIC, tGlobeMgr::OVERLAY_MOUNTAINS}) {
    Globe()->DisplayGeographicalOverlay(Overlay);
    Frame();
    // An overlay without icons is still displayed, and the frame before this line has to cope with
    // the empty slot.
    EXPECT_EQ(Shown()[Overlay], char('0' + Overlay));
    EXPECT_FALSE(tGA::ShowsIcons(Globe()));
  }
}

TEST_F(GlobeMgr, ThePauseMenuHoldsTheGlobeStillAndItGoesOnAfter) {
  Open();
  Frame(2);
  // A stick held while the menu is open moves nothing.
  tScreenGameOptions::m_PauseMenuState = 1;
  const pvector2d vStart = Globe()->GetGlobeRotation();
  m_Remote.m_StickX = 1.0f;
  // The stick would turn the globe and the plus button would move the camera, so both kinds of
  // input are held against the pause.
  m_Remote.m_Hold = KPAD_BUTTON_RIGHT | KPAD_BUTTON_PLUS;
  Frame(20);
  EXPECT_EQ(Globe()->GetGlobeRotation().X, vStart.X);
  EXPECT_EQ(Globe()->GetGlobeRotation().Y, vStart.Y);
  EXPECT_EQ(Cursor()->GetCameraHeight(), 427.0f);

  // A coasting globe stands still while the menu is open...
  tScreenGameOptions::m_PauseMenuState = 0;
  m_Remote.m_Hold = 0;
  // The stick is still held over here, so these frames build up speed now that the menu is closed.
  // The single frame after its release leaves the globe coasting.
  Frame(30);
  m_Remote.m_StickX = 0.0f;
  Frame();
  const float fSpeed = tGA::Speed(Globe()).X;
  ASSERT_NE(fSpeed, 0.0f);
  tScreenGameOptions::m_PauseMenuState = 1;
  const pvector2d vPaused = Globe()->GetGlobeRotation();
  Frame(40);
  EXPECT_EQ(Globe()->GetGlobeRotation().X, vPaused.X);
  // The speed is kept and not cleared. Without it the globe would stand still after the menu
  // closes instead of going on.
  EXPECT_EQ(tGA::Speed(Globe()).X, fSpeed);
  // ... and goes on from there by one step when it closes: no jump for the
  // time it stood.
  tScreenGameOptions::m_PauseMenuState = 0;
  Frame();
  // The first frame brakes by one small step towards zero and then moves by what is left: a speed
  // of ten small steps turns the globe by nine. The copied sign makes this hold in both
  // directions.
  EXPECT_NEAR(Globe()->GetGlobeRotation().X - vPaused.X, fSpeed - std::copysign(tGlobeUtils::SMALL_STEP, fSpeed), 1e-5f);
}

TEST_F(GlobeMgr, ZoomingPlaysItsLoopOnceAndFadesItWhenTheCameraStops) {
  tSoundManager::Create();
  Open();
  // The closest height leaves room to move away, so the zoom does not run into its limit while the
  // loop is being watched.
  Cursor()->SetCameraHeightOnly(170.0f);
  Frame();
  // Zoom in held (the button that moves the camera away).
  m_Remote.m_Hold = KPAD_BUTTON_MINUS;
  Frame(2);  // the sound follows the zoom's first step
  // The pointer is kept because the globe drops its own when the zoom ends, and the fading sound
  // still has to be looked at after that.
  tSoundEntity* pLoop = tGA::ZoomInSound(Globe());
  ASSERT_NE(pLoop, nullptr);
  for (int32_t i = 0; i < 28; ++i) {
    Frame();
    // The same pointer in each frame shows that the loop goes on and is not started afresh while
    // the button is held.
    ASSERT_EQ(tGA::ZoomInSound(Globe()), pLoop) << "started once";
  }
  EXPECT_EQ(tGA::ZoomOutSound(Globe()), nullptr);
  EXPECT_GT(Cursor()->GetCameraHeight(), 200.0f);
  m_Remote.m_Hold = 0;
  Frame(2);
  EXPECT_EQ(tGA::ZoomInSound(Globe()), nullptr);
  EXPECT_TRUE(pLoop->Stopped());
  // The loop ends through a timed stop, not a sudden cut.
  EXPECT_TRUE(pLoop->GetAutomateStop());
  EXPECT_EQ(pLoop->GetAutomateStopTime(), 500.0f);

  // The other way, to the closest height, where it stops too.
  m_Remote.m_Hold = KPAD_BUTTON_PLUS;
  Frame(2);
  EXPECT_NE(tGA::ZoomOutSound(Globe()), nullptr);
  // The button stays down for longer than the way to 170 takes. The sound follows the camera's
  // movement and not the button, so it ends at the limit.
  Frame(200);
  EXPECT_EQ(Cursor()->GetCameraHeight(), 170.0f);
  EXPECT_EQ(tGA::ZoomOutSound(Globe()), nullptr) << "no movement at the stop";
}

TEST_F(GlobeMgr, AnUnlockWaitingStartsTheDisplayOffTheQuizGlobeOnly) {
  Open(true, false, true);
  // The event goes into the queue before the first frame, so the quiz globe has its chance to
  // react to it and must not.
  tDBPackage::Get().GetProgression().EnqueueEvent(tDBPackage::EpisodeUnlocked, nullptr);
  Frame();
  EXPECT_FALSE(tGA::UnlockDisplay(Globe()).m_bUnlocksTriggered);
  // The event is still waiting in the queue, as the quiz globe did not take it. Binding again as a
  // normal globe is therefore enough to start the display.
  Globe()->Initialise(tMLControl3::GetAnimNode(Control()), tMLControl3::GetWorldNode(Control()), true, true, true,
                      false);
  Frame();
  EXPECT_TRUE(tGA::UnlockDisplay(Globe()).m_bUnlocksTriggered);
  EXPECT_EQ(tGA::UnlockDisplay(Globe()).m_ePuzzleUnlock, tGlobeUnlockDisplay::PUZZLE_UNLOCK_NONE);
}

TEST_F(GlobeMgr, TheNeighboursRunInTheirOrderEachFrame) {
  Open();
  Globe()->SetGlobeLocation(20.0f * DEG, 0.0f, false);
  Frame();
  // The window's anchor follows the pin at the front each frame.
  msmatrix Anchor;
  tGA::LocationInfo(Globe()).m_pGlobeDS->GetMSMatrix(tGlobeDS::ID_CURR_POS_MATRIX, &Anchor);
  // The published matrix is a copy of the window's own, so the values must be equal to the bit and
  // need no tolerance.
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(Anchor[i], tGA::LocationInfo(Globe()).m_mLocMatrix[i]) << i;
  // Between the unlock display and the window, the arcs turned with the
  // globe and its camera correction.
  const pvector2d vSum = tGA::LookAtAngles(Globe()) + Globe()->GetGlobeRotation();
  // Without a visible arc there would be no node to compare, so the test stops here.
  ASSERT_GT(Globe()->GetGlobeArcs().GetNumVisibleLines(), 0);
  const tQFWorldNode_List* pLine = Globe()->GetGlobeArcs().GetArc(0).GetNode();
  ASSERT_NE(pLine, nullptr);
  msmatrix Lat, Long, Expected = *QFMatrix_GetUnity();
  tGlobeUtils::CreateIR(&Lat, vSum.Y, 0.0f, 0.0f);
  tGlobeUtils::CreateIR(&Long, 0.0f, 0.0f, -vSum.X);
  // The right factor acts first: the arcs turn about Z by the longitude and then tilt about X by
  // the latitude. The longitude angle is the negated sum of rotation and camera correction.
  QFMatrix_Multiply(&Expected, &Lat, &Long);
  const msmatrix* pTurn = const_cast<tQFWorldNode_List*>(pLine)->GetLocator().GetMatrix();
  ASSERT_NE(pTurn, nullptr);
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR((*pTurn)[i], Expected[i], 1e-5f) << i;
}

TEST_F(GlobeMgr, ReleaseInItsOrder) {
  tSoundManager::Create();
  Open();
  // A narration waiting in the queue: only the release build's release
  // terminates it.
  tTutorialManager* pTM = tSoundManager::GetTutorialManager();
  tSoundEntity* pNarration = tSoundManager::Get()->PreCacheSound("NARRATION_1#", false, false);
  ASSERT_NE(pNarration, nullptr);
#if ORBIAN_RELEASE_BUILD
  // The queue call takes a third argument in the release build only, hence the two forms.
  pTM->AddToNarrationQueue(pNarration, false, -1);
#else
  pTM->AddToNarrationQueue(pNarration, false);
#endif
  ASSERT_TRUE(pTM->EntityIsInQueue(pNarration));
  // The light outlives the release, so this pointer can show it first switched off and then on
  // again after the new bind.
  tQFLight* pLight = tGA::Light(Globe()).m_pGlobeLight;
  ASSERT_NE(pLight, nullptr);
  EXPECT_GT(pLight->GetDiffuse().m_Red, 0.0f) << "on while bound";
  EXPECT_GT(Globe()->GetGlobeArcs().GetNumVisibleLines(), 0);
  ASSERT_GE(tMenuLib::Get()->GetScreenIndex(WindowScreen()), 0) << "the window open while bound";
  // The value is set to full so that the 0 after the release shows a real reset and not a fade
  // that never began.
  tGA::LocationInfo(Globe()).m_nEpisodeImgAlpha = 255;
  Globe()->Release(true);
  EXPECT_EQ(Globe()->GetGlobeArcs().GetNumVisibleLines(), 0) << "the arcs first";
  EXPECT_EQ(tGA::LocationInfo(Globe()).m_nEpisodeImgAlpha, 0);
  // A screen index of -1 means that the screen is not open in the menu library.
  EXPECT_EQ(tMenuLib::Get()->GetScreenIndex(WindowScreen()), -1) << "the window closed";
  EXPECT_EQ(tGA::LocationInfo(Globe()).m_pLocationInfo, nullptr);
  EXPECT_EQ(pLight->GetDiffuse().m_Red, 0.0f) << "the light off";
  // The expected answer depends on the build: the narration leaves the queue in the release build
  // and stays in it otherwise.
  EXPECT_EQ(pTM->EntityIsInQueue(pNarration), !ORBIAN_RELEASE_BUILD) << "terminated last, release build only";
  // Bound again, the light comes back with its own colour.
  Globe()->Initialise(tMLControl3::GetAnimNode(Control()), tMLControl3::GetWorldNode(Control()), true, true, true,
                      false);
  // Switching off sets the light's colour to black, so its own colour must have been kept
  // elsewhere to return here.
  EXPECT_FLOAT_EQ(pLight->GetDiffuse().m_Red, 1.0f);
}

TEST_F(GlobeMgr, GoingHomeArrivesAndSelectsTheHomePin) {
  Open();
  // The globe has to start away from home, or there would be no journey to follow.
  Globe()->RotateGlobeAbs(-0.5f, -0.2f);
  Frame();
  Globe()->GoHome();
  EXPECT_TRUE(tGA::IsGoingHome(Globe()));
  EXPECT_FALSE(tGA::DestReached(Globe()));
  EXPECT_FLOAT_EQ(tGA::GotoLoc(Globe()).X, 1.3442526f);
  EXPECT_FLOAT_EQ(tGA::GotoLoc(Globe()).Y, 0.6787586f);
  EXPECT_GT(tGA::MaxSpeed(Globe()).X, 0.0f) << "speeds worked out for the journey";
  // The limit of 600 frames keeps a journey that never arrives from hanging the test. The check
  // after the loop then fails instead.
  for (int32_t i = 0; i < 600 && tGA::IsGoingHome(Globe()); ++i) Frame();
  EXPECT_FALSE(tGA::IsGoingHome(Globe()));
  // The globe ends on the home rotation itself, not merely near it, so no small remainder is left
  // over from braking.
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().X, 1.3442526f);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, 0.6787586f);
  // The home pin chosen, its picture (none here) not waited for: the way
  // home begins at once.
  EXPECT_EQ(tGA::TransitionTarget(Globe()), 0) << "the home pin chosen";
  EXPECT_FALSE(tGA::IsWaitingForTransition(Globe()));
  EXPECT_TRUE(Globe()->IsExitingGlobe());
  // The whole list of recorded calls is compared, so a second transition or another call would
  // fail the test as well.
  EXPECT_EQ(FakeScreenNeighbours_State().m_Calls, (std::vector<std::string>{"BeginTransition 1 4 (null) "}));
}

TEST_F(GlobeMgr, AMissingLightIsReportedAndSwitchingItDoesNothing) {
  m_Package = "set QFAS\n" + GlobeModel() + AtmosphereModel() + OverlayModels();
  // The colour is taken before the bind. A globe without its light must not change the home fill
  // light in its place, neither when binding nor when releasing.
  const tQFLight::tColour Before = GetLightsManager()->GetHomeFillColour();
  Open();
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Globe Light missing")) << m_Asserts.Describe();
  }
  EXPECT_EQ(tGA::Light(Globe()).m_pGlobeLight, nullptr);
  Globe()->Release(true);
  Globe()->Initialise(tMLControl3::GetAnimNode(Control()), tMLControl3::GetWorldNode(Control()), true, true, true,
                      false);
  EXPECT_EQ(GetLightsManager()->GetHomeFillColour().m_Red, Before.m_Red);
}

// A world node of another kind than a list.
class tOddNode : public tQFWorldNode_List {
 public:
  explicit tOddNode(const char* pName) : tQFWorldNode_List(pName) {}
  // The globe judges a node by its asset type and not by its C++ class. A null type therefore
  // makes this node a stranger although it derives from the list.
  tQFAsset::tType* GetType() const override { return nullptr; }
};

TEST_F(GlobeMgr, ANodeThatIsNotAWorldListBindsNothing) {
  // A proper bind comes first, so the null nodes below show that a refused bind also drops the
  // earlier one.
  Open();
  tOddNode* pOdd = new (XQMEM_NORMAL, __LINE__, __FILE__) tOddNode("odd");
  // Earlier reports are cleared so that the count of one below belongs to the refused bind alone.
  m_Asserts.Clear();
  Globe()->Initialise(pOdd, tMLControl3::GetWorldNode(Control()), true, true, true, false);
  EXPECT_EQ(tGA::GlobeNode(Globe()), nullptr);
  EXPECT_EQ(tGA::WorldNode(Globe()), nullptr);
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
    EXPECT_TRUE(m_Asserts.Contains("Globe animation node 'odd' is not a world list: nothing is bound"));
  }
  Frame(3);  // an unbound globe does nothing
  // An unbound globe ignores the rotation call as well, so the value asked for must not turn up.
  Globe()->RotateGlobeAbs(1.0f, 0.0f);
  EXPECT_NE(Globe()->GetGlobeRotation().X, 1.0f);
}

}  // namespace
