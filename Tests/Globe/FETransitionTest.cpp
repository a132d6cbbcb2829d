// The camera transition over the real globe, cursor and menus: where each
// leg goes, how it flies, where it lands, and what a leg without what it
// needs does.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Audio/SoundEntity.h"
#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "FE/FETransition.h"
#include "GlobeFixture.h"
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFAssetPool.h"
#include "Util/Util.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2DTypes.h"
#include "QFCamera/QFCamera.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGlobeMenu.h"

namespace {

typedef tFETransition tFT;

// Where the fake globe puts the window once centred.
const pvector FAKE_WINDOW_POS(0.0f, 36.0f, -100.0f);
constexpr float FAKE_WINDOW_W = 8.0f;
constexpr float FAKE_WINDOW_H = 6.0f;
// It ignores the globe's state and answers with the constants above, so a test can subtract
// FAKE_WINDOW_POS from the transition's window record and see exactly what the transition added.
bool FakeWindowPos(pvector* pvPos, float* pWidth, float* pHeight) {
  *pvPos = FAKE_WINDOW_POS;
  *pWidth = FAKE_WINDOW_W;
  *pHeight = FAKE_WINDOW_H;
  return true;
}
// Fails without writing its outputs, which stands for a globe that cannot place the window.
bool NoWindowPos(pvector*, float*, float*) { return false; }

// The tests share the one global g_FETransition, so hooks and running legs have to be undone after
// each test or they would carry into the next. A test opens the globe with OpenAndStart, begins a
// leg, then steps frames until the state description changes.
class FETransitionTest : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    // The suite's fake records the transition's callers; here it runs.
    m_pSavedObserver = tFT::GetObserverForTest();
    tFT::SetObserverForTest(nullptr);
    // With a fixed window source, the expected camera end points can be worked out from constants
    // instead of from the globe's rotation.
    tFT::SetWindowPosSourceForTest(FakeWindowPos);
    m_bGlobeMenu = true;
    // GoToPath looks up these same four names, so a screen added here has to be added there too,
    // or it is reported as "another".
    m_PlainScreens = {"episode", "quiz_standard", "slider", "jigsaw"};
  }
  void TearDown() override {
    // The leg is cancelled first, while the hooks and the fixture's globe, cursor and menus are
    // still up. The base TearDown comes last for the same reason.
    T().CancelTransition();
    tFT::SetWindowPosSourceForTest(nullptr);
    tFT::SetObserverForTest(m_pSavedObserver);
    GlobeFixture::TearDown();
  }
  void OpenAndStart() {
    Open();
    T().Initialise();
    // Reports made while opening are dropped here, so later counts cover what the test itself
    // caused.
    m_Asserts.Clear();
  }
  static tFETransition& T() { return g_FETransition; }
  static std::string State() { return T().GetStateDescription(); }
  static const tDBEpisode* Episode(int32_t Index) { return tDBPackage::Get().GetEpisodeByIndex(Index); }
  // A leg into the window, cut short: the way in is kept.
  void KeepWayIn() {
    T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_SLIDER, nullptr, nullptr, nullptr,
                        static_cast<const tDBEpisode*>(nullptr), nullptr);
    // Cancelling clears the leg but leaves the way-in record behind, and a later leg out of a
    // window needs that record to know where to start.
    T().CancelTransition();
    // A failed ASSERT in a helper returns from the helper alone. The calling test carries on, so
    // its own checks on the outward leg would fail as well.
    ASSERT_NE(T().GetPrevWindowInfo(), nullptr);
  }
  // Frames until the state leaves Description (at most Limit); false when
  // it never does.
  bool RunWhile(const std::string& Description, int32_t Limit = 400) {
    // The state is tested before each frame. If the state is not Description to begin with, no
    // frame runs and the result is true, which is why callers first assert the state they expect
    // to leave.
    for (int32_t i = 0; i < Limit && State() == Description; ++i) Frame();
    return State() != Description;
  }
  // The screen the menus are asked to change to, by name ("" for none).
  static std::string GoToPath() {
    tMLScreen* p = tMenuLib::GetGoToScreen();
    for (const char* pName : {"episode", "quiz_standard", "slider", "jigsaw"}) {
      tMLScreen* pScreen = tMLScreen::Find((std::string("//MenuLib/Main/") + pName).c_str(), false);
      if (!pScreen) continue;
      // The reference taken by the lookup is given back at once; from here on the pointer is
      // compared and not followed.
      pScreen->DecRef();
      if (pScreen == p) return pName;
    }
    // A screen outside the four gives "another", so a wrong target is told apart from no request
    // at all.
    return p ? "another" : "";
  }

  // Reports other than the missing narration files of the suite's content
  // and (where the leg ends on the quiz globe, which this suite does not
  // open) the missing quiz globe screen.
  int32_t Unexpected() const {
    // The two known kinds are counted by their text and taken off the total: 5 reports with 3
    // sound errors and 1 missing globe screen leave 1. A report containing both texts would be
    // taken off twice.
    return m_Asserts.Count() - m_Asserts.CountContaining("SOUND ERROR") -
           m_Asserts.CountContaining("Failed to find globe screen");
  }

  tFETransitionObserver* m_pSavedObserver = nullptr;
};

TEST_F(FETransitionTest, EachLegStartsWhereItsScreensSay) {
  OpenAndStart();
  // Each case passes this array; where Count is 0 the entries must be ignored even though the
  // pointer is valid.
  const tDBEpisode* Two[2] = {Episode(0), Episode(1)};
  struct tCase {
    const char* pName;
    int32_t From, To, Count;
    bool bWayIn;  // a way-in record kept before
    const char* pState;
    int32_t CurrentDest, NextDest;
  } Cases[] = {
      {"pin to episode", tFT::SCREEN_GLOBE, tFT::SCREEN_EPISODE, 1, false, "MoveToWindow", tFT::SCREEN_EPISODE,
       tFT::SCREEN_NONE},
      {"episode back to globe", tFT::SCREEN_EPISODE, tFT::SCREEN_GLOBE, 1, true, "MoveToWindow", tFT::SCREEN_GLOBE,
       tFT::SCREEN_NONE},
      {"question to question", tFT::SCREEN_QUIZ, tFT::SCREEN_QUIZ, 2, true, "MoveToWindow", tFT::SCREEN_QUIZ_GLOBE,
       tFT::SCREEN_QUIZ},
      {"quiz globe with episodes", tFT::SCREEN_QUIZ_GLOBE, tFT::SCREEN_QUIZ, 2, false, "Pre move globe transition",
       tFT::SCREEN_QUIZ, tFT::SCREEN_NONE},
      {"quiz globe without", tFT::SCREEN_QUIZ_GLOBE, tFT::SCREEN_QUIZ, 0, false, "MoveToWindow", tFT::SCREEN_QUIZ,
       tFT::SCREEN_NONE},
      {"home to globe", tFT::SCREEN_HOME, tFT::SCREEN_GLOBE, 0, true, "MoveToWindow", tFT::SCREEN_GLOBE,
       tFT::SCREEN_NONE},
  };
  // The order of the cases matters, because a cancelled leg leaves its way-in record for the next
  // one. "Quiz globe with episodes" expects no record, which holds because the question leg before
  // it has used one up. Placed straight after "pin to episode" it would fail.
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.pName);
    if (c.bWayIn) KeepWayIn();
    T().BeginTransition(c.From, c.To, "pic", "grab", nullptr, Two, c.Count, nullptr);
    EXPECT_EQ(State(), c.pState);
    EXPECT_EQ(T().GetCurrentDest(), c.CurrentDest);
    EXPECT_EQ(T().GetNextDest(), c.NextDest);
    EXPECT_TRUE(T().IsTransitioning());
    // The flag is required just for the cases with Count 0; with episodes given, the second half
    // makes the check pass whatever the flag says.
    EXPECT_TRUE(T().IsGlobeTransitionInProgress() || c.Count > 0);
    EXPECT_STREQ(T().GetWindowAssetPath(), "pic");
    // Away from a window the way in is used up; into one it is kept.
    EXPECT_EQ(T().GetPrevWindowInfo() != nullptr, !c.bWayIn && std::string(c.pState) == "MoveToWindow");
    T().CancelTransition();
    EXPECT_EQ(State(), "Idling State");
    EXPECT_FALSE(T().IsTransitioning());
    EXPECT_FALSE(T().IsWindowAssetPathSet());
    EXPECT_STREQ(T().GetWindowAssetPath(), "");
    EXPECT_FALSE(T().IsGlobeTransitionInProgress());
  }
  EXPECT_EQ(Unexpected(), 0) << m_Asserts.Describe();
}

TEST_F(FETransitionTest, ALegIntoTheWindowFromTheGlobeSnapsToTheNearestPinAndAimsAboveTheWindow) {
  OpenAndStart();
  // Worked out before the leg begins, because the leg itself changes the globe's target pin.
  const int32_t Nearest = tGA::NearestTarget(Globe());
  ASSERT_GE(Nearest, 0);
  // Direction and height are copied now, since the leg starts moving the camera and the checks
  // below need the values from before it.
  const pvector vDir(tMenuLib::Get()->GetCamera()->Direction);
  const float fHeight = Cursor()->GetCameraHeight();
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_EPISODE, nullptr, "", nullptr, Episode(0), nullptr);
  EXPECT_EQ(tGA::GotoPin(Globe()), Nearest);
  EXPECT_EQ(tGA::StartLoc(Globe()), Nearest);
  const tFT::tWindowInfo& rInfo = T().GetWindowInfo();
  const pvector vLift = rInfo.m_vWindowPos - FAKE_WINDOW_POS;
  // The product of two vectors is their dot product, so this is the length of the lift: 0.35
  // units. The next check, a dot product of zero with the view direction, shows that the lift
  // moves the aim across the view and not nearer or farther.
  EXPECT_NEAR(std::sqrt(vLift * vLift), 0.35f, 1e-4f);
  EXPECT_NEAR(vLift * vDir, 0.0f, 1e-4f);
  EXPECT_NEAR(rInfo.m_vUp * vDir, 0.0f, 1e-4f);
  EXPECT_NEAR(rInfo.m_vRight * vDir, 0.0f, 1e-4f);
  EXPECT_NEAR(rInfo.m_vRight.Y, 0.0f, 1e-4f) << "the window stands upright";
  EXPECT_EQ(rInfo.m_pEpisode, Episode(0));
  // The way in: the lifted window, the camera's direction and height.
  const tFT::tOrbianWindowInfo* pWay = T().GetPrevWindowInfo();
  ASSERT_NE(pWay, nullptr);
  EXPECT_NEAR(pWay->m_vPos.Y, rInfo.m_vWindowPos.Y, 1e-5f);
  EXPECT_FLOAT_EQ(pWay->m_fCursorCameraHeight, fHeight);
  EXPECT_FLOAT_EQ(pWay->m_fWidth, FAKE_WINDOW_W);
  EXPECT_GT(rInfo.m_fClosestDist, 0.0f);
  // The camera flies to where the window fills the view.
  EXPECT_TRUE(Cursor()->GetCameraMoveInProgress());
  // The end of the interpolation is fixed when the leg begins, so it can be checked without
  // running a frame. It lies m_fClosestDist back from the lifted window along the old view
  // direction.
  const pvector vEnd = Cursor()->GetCamInterp().m_End.m_vPos;
  const pvector vExpected = rInfo.m_vWindowPos - vDir * rInfo.m_fClosestDist;
  EXPECT_NEAR(vEnd.X, vExpected.X, 1e-3f);
  EXPECT_NEAR(vEnd.Y, vExpected.Y, 1e-3f);
  EXPECT_NEAR(vEnd.Z, vExpected.Z, 1e-3f);
}

TEST_F(FETransitionTest, TheVideoBoxFollowsTheProjectedWindow) {
  // The expected sizes divide by a factor that runs from 0.75 to 1 while t goes from 0 to 0.9,
  // then stays at 1. At t = 0.45 it is 0.875, so the inward 4:3 box is 0.4 * 0.75 / 0.875 = 0.343
  // wide and 0.3 / 0.875 = 0.343 high. At t = 0 both sides are 0.4, and from 0.9 both are 0.3.
  const float pw = 0.4f, ph = 0.3f;
  struct tCase {
    const char* pName;
    float t;
    bool bTowards, bWide;
    float w, h;
  } Cases[] = {
      {"4:3 in at the start", 0.0f, true, false, pw, ph * 4.0f / 3.0f},
      {"4:3 in half way", 0.45f, true, false, pw * 0.75f / 0.875f, ph / 0.875f},
      {"4:3 in from 0.9", 0.9f, true, false, pw * 0.75f, ph},
      {"4:3 in at the end", 1.0f, true, false, pw * 0.75f, ph},
      {"16:9 in at the start", 0.0f, true, true, pw / 0.75f, ph / 0.75f},
      {"16:9 in at the end", 1.0f, true, true, pw, ph},
      {"4:3 out at the start", 0.0f, false, false, pw / 0.75f, ph / 0.75f},
      {"4:3 out from 0.9", 0.95f, false, false, pw, ph},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.pName);
    tQF2DBox Box;
    // CalcVideoBox is static and gets all it needs as arguments, so this test opens no globe.
    tFT::CalcVideoBox(&Box, pw, ph, c.t, c.bTowards, c.bWide);
    EXPECT_NEAR(Box.BotRight.X - Box.TopLeft.X, c.w, 1e-5f);
    EXPECT_NEAR(Box.BotRight.Y - Box.TopLeft.Y, c.h, 1e-5f);
    // Opposite edges adding up to 1 put the middle at 0.5 on that axis, whatever the size.
    EXPECT_NEAR(Box.TopLeft.X + Box.BotRight.X, 1.0f, 1e-5f) << "centred";
    EXPECT_NEAR(Box.TopLeft.Y + Box.BotRight.Y, 1.0f, 1e-5f);
  }
}

TEST_F(FETransitionTest, EachLegLandsOnItsScreen) {
  OpenAndStart();
  // Set before the legs run: both puzzle screens must receive this exact value, while the question
  // screen must receive 0.
  tGA::PuzzleParam(Globe()) = 0x10200;
  struct tCase {
    const char* pName;
    int32_t To;
    const char* pScreen;
    int32_t Param;
  } Cases[] = {
      {"question", tFT::SCREEN_QUIZ, "quiz_standard", 0},
      {"slider", tFT::SCREEN_SLIDER, "slider", 0x10200},
      {"jigsaw", tFT::SCREEN_JIGSAW, "jigsaw", 0x10200},
      {"episode", tFT::SCREEN_EPISODE, "episode", tScreenEpisode::EpisodeToParam(Episode(1))},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.pName);
    T().BeginTransition(tFT::SCREEN_QUIZ_GLOBE, c.To, "pic", "", nullptr, static_cast<const tDBEpisode*>(nullptr),
                        nullptr);
    // The leg begun above carries no episode, so for this case it is dropped and replaced by one
    // that does.
    if (c.To == tFT::SCREEN_EPISODE) {
      // The episode's leg starts from the globe with its episode.
      T().CancelTransition();
      T().BeginTransition(tFT::SCREEN_GLOBE, c.To, nullptr, "", nullptr, Episode(1), nullptr);
    }
    // Needed before RunWhile, which would report success at once if the leg had never started.
    ASSERT_EQ(State(), "MoveToWindow");
    ASSERT_TRUE(RunWhile("MoveToWindow"));
    // The state machine is already idle here although the transition still counts as running; the
    // two must not be treated as the same thing.
    EXPECT_EQ(State(), "Idling State");
    EXPECT_EQ(GoToPath(), c.pScreen);
    EXPECT_EQ(tMenuLib::GetGoToData1(), c.Param);
    // Running until the menus make the change.
    EXPECT_TRUE(T().IsTransitioning());
    EXPECT_FALSE(T().IsGlobeTransitionInProgress());
    T().CancelTransition();
  }
  // Checked after the loop, so it depends on the episode being the last case and on the flag
  // outliving CancelTransition.
  EXPECT_TRUE(T().GetWindowInfo().m_bNeedToRemoveGlobeLocationScreen)
      << "the episode's leg has the location screen removed once the episode screen enters";
  EXPECT_EQ(Unexpected(), 0) << m_Asserts.Describe();
}

// The leg into an episode keeps the location window up while the globe
// menu closes behind it; the episode screen's entry takes it away.  A
// menu closed with no such leg takes the window with it.
TEST_F(FETransitionTest, TheGlobeMenuLeavesTheLocationWindowToTheEpisodeLeg) {
  OpenAndStart();
  tMenuLib* pLib = tMenuLib::Get();
  // An index of -1 means the screen is not up, so the window has to be present first for the later
  // checks to mean anything.
  ASSERT_GE(pLib->GetScreenIndex(WindowScreen()), 0);
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_EPISODE, nullptr, "", nullptr, Episode(1), nullptr);
  ASSERT_TRUE(RunWhile("MoveToWindow"));
  ASSERT_TRUE(T().GetDoNotRemoveOrbianWindow());
  // The exit handler is called directly, in the order a real change of screen would bring: the
  // menu closes first, then the episode screen enters.
  tScreenGlobeMenu::GlobeMenuExit(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(tScreenGlobeMenu::IsGlobeMenuOpen());
  EXPECT_GE(pLib->GetScreenIndex(WindowScreen()), 0) << "kept for the episode screen";
  // This call both removes the window and resets the keep flag, so a later menu exit behaves
  // normally again.
  T().ScreenEnterAfterTransition();
  EXPECT_EQ(pLib->GetScreenIndex(WindowScreen()), -1) << "gone once the episode screen is up";
  EXPECT_FALSE(T().GetDoNotRemoveOrbianWindow());

  T().CancelTransition();
  // Entering the menu again brings the window back; this time no leg asks to keep it, so the exit
  // must remove it.
  tScreenGlobeMenu::GlobeMenuEnter(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  ASSERT_GE(pLib->GetScreenIndex(WindowScreen()), 0);
  tScreenGlobeMenu::GlobeMenuExit(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetScreenIndex(WindowScreen()), -1);
  EXPECT_EQ(Unexpected(), 0) << m_Asserts.Describe();
}

TEST_F(FETransitionTest, FromTheEpisodeOneLegOutEndsOnTheGlobeCentredOnTheEpisode) {
  OpenAndStart();
  KeepWayIn();
  // Read before the leg begins, because the outward leg uses up the record and GetPrevWindowInfo
  // then returns null.
  const float fHeight = T().GetPrevWindowInfo()->m_fCursorCameraHeight;
  T().BeginTransition(tFT::SCREEN_EPISODE, tFT::SCREEN_GLOBE, nullptr, "grab", nullptr, Episode(2), nullptr);
  EXPECT_EQ(T().GetCurrentDest(), tFT::SCREEN_GLOBE);
  EXPECT_TRUE(tGA::LocationInfo(Globe()).m_bDisplayScreenGrab) << "the grab shows over the window";
  // The camera starts at the window and returns to the globe's view.
  const pvector vStart(tMenuLib::Get()->GetCamera()->Location);
  const pvector vWindow = T().GetWindowInfo().m_vWindowPos;
  // The camera is placed at the window's viewing distance before the first frame, so the flight
  // out starts from the view the window had filled.
  EXPECT_NEAR(std::sqrt((vStart - vWindow) * (vStart - vWindow)), T().GetWindowInfo().m_fClosestDist, 1e-2f);
  ASSERT_TRUE(RunWhile("MoveToWindow"));
  EXPECT_EQ(State(), "Idling State");
  EXPECT_FALSE(T().IsTransitioning());
  EXPECT_FLOAT_EQ(Cursor()->GetCameraHeight(), fHeight);
  // The globe menu turns to the episode at its next entry.
  tScreenGlobeMenu::GlobeMenuExit(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  // The turn is made by the menu's entry and not by the leg, so the menu is closed and opened
  // again before the rotation is read.
  tScreenGlobeMenu::GlobeMenuEnter(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  // Longitude is negated and latitude is not: an episode at longitude 30 and latitude 10 gives X =
  // -30 * DEG and Y = 10 * DEG.
  EXPECT_NEAR(Globe()->GetGlobeRotation().X, -Episode(2)->GetLongitude() * DEG, 1e-4f);
  EXPECT_NEAR(Globe()->GetGlobeRotation().Y, Episode(2)->GetLatitude() * DEG, 1e-4f);
}

TEST_F(FETransitionTest, BetweenQuestionsTheGlobeTurnsEarlyOnTheWayOutAndTheNextLegWaitsForItsPicture) {
  OpenAndStart();
  KeepWayIn();
  const tDBEpisode* Next[1] = {Episode(1)};
  T().BeginTransition(tFT::SCREEN_QUIZ, tFT::SCREEN_QUIZ, "", "grab", nullptr, Next, 1, nullptr);
  T().SetReturnToQuizAssetPath("missing/picture");
  ASSERT_EQ(T().GetCurrentDest(), tFT::SCREEN_QUIZ_GLOBE);
  // The globe's turn starts while the camera is still in the first 30 %
  // of its way out (t is 1 at the window).
  float fProgressAtTurn = -1.0f;
  // RunWhile written out by hand, because the moment the turn begins has to be caught between
  // frames.
  for (int32_t i = 0; i < 400 && State() == "MoveToWindow"; ++i) {
    Frame();
    // The negative start value marks "not seen yet", so the interpolation time is stored once, on
    // the first frame that shows the turn begun.
    if (fProgressAtTurn < 0.0f && T().GetWindowInfo().m_bGlobeTransitionBegun)
      fProgressAtTurn = Cursor()->GetCameraInterpTime();
  }
  ASSERT_GE(fProgressAtTurn, 0.0f);
  // Progress is capped at 1 and eased, then taken from 1, giving a value that falls from 1 at the
  // window to 0. It must lie between 0.25 and 0.3: eased progress of 0.72 gives 0.28 and passes,
  // 0.5 gives 0.5 and fails.
  EXPECT_GT(1.0f - tUtil::EaseInOut(fProgressAtTurn < 1.0f ? fProgressAtTurn : 1.0f), 0.25f);
  EXPECT_LT(1.0f - tUtil::EaseInOut(fProgressAtTurn < 1.0f ? fProgressAtTurn : 1.0f), 0.3f);
  ASSERT_EQ(State(), "GlobeRotate");
  EXPECT_EQ(T().GetCurrentDest(), tFT::SCREEN_QUIZ);
  EXPECT_EQ(T().GetNextDest(), tFT::SCREEN_NONE);
  // The globe arrives, but the picture is not loaded: the leg waits.
  for (int32_t i = 0; i < 600 && !Globe()->IsGlobeTransitioned(); ++i) Frame();
  // With the globe known to have arrived, the picture is the one thing left that can hold the leg
  // in GlobeRotate.
  ASSERT_TRUE(Globe()->IsGlobeTransitioned());
  Frame(5);
  EXPECT_EQ(State(), "GlobeRotate");
  // No picture to wait for: the camera flies into the next window.
  T().SetReturnToQuizAssetPath(nullptr);
  Frame();
  EXPECT_EQ(State(), "MoveToWindow");
  EXPECT_EQ(T().GetCurrentDest(), tFT::SCREEN_QUIZ);
  ASSERT_TRUE(RunWhile("MoveToWindow"));
  EXPECT_EQ(GoToPath(), "quiz_standard");
  EXPECT_EQ(Unexpected(), 0) << m_Asserts.Describe();
}

TEST_F(FETransitionTest, FromTheQuizGlobeWithEpisodesTheLegWaitsForTheGlobeToArrive) {
  OpenAndStart();
  const tDBEpisode* Next[1] = {Episode(1)};
  T().BeginTransition(tFT::SCREEN_QUIZ_GLOBE, tFT::SCREEN_QUIZ, "pic", "", Episode(0), Next, 1, nullptr);
  ASSERT_EQ(State(), "Pre move globe transition");
  int32_t Frames = 0;
  // The frame limit keeps a stuck leg from hanging the test; the state check after the loop then
  // fails.
  for (; Frames < 600 && State() == "Pre move globe transition"; ++Frames) Frame();
  // More than one frame shows that the leg really waited and did not pass straight through the
  // pre-move state.
  EXPECT_GT(Frames, 1);
  EXPECT_EQ(State(), "MoveToWindow");
  EXPECT_TRUE(Globe()->IsGlobeTransitioned());
}

TEST_F(FETransitionTest, CancelReturnsToIdleFromEveryState) {
  OpenAndStart();
  const tDBEpisode* Next[1] = {Episode(1)};
  // Pre move.
  T().BeginTransition(tFT::SCREEN_QUIZ_GLOBE, tFT::SCREEN_QUIZ, "pic", "grab", nullptr, Next, 1, nullptr);
  ASSERT_EQ(State(), "Pre move globe transition");
  T().CancelTransition();
  EXPECT_EQ(State(), "Idling State");
  EXPECT_STREQ(T().GetWindowAssetPath(), "");
  // Move.
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_EPISODE, "pic", "grab", nullptr, Episode(0), nullptr);
  ASSERT_EQ(State(), "MoveToWindow");
  // The way-in record survives this cancel, and the question leg below needs it to fly out of the
  // window.
  T().CancelTransition();
  EXPECT_EQ(State(), "Idling State");
  EXPECT_FALSE(T().IsWindowAssetPathSet());
  // The episode pointer is cleared as well, so a later leg cannot pick up the old one.
  EXPECT_EQ(T().GetWindowInfo().m_pEpisode, nullptr);
  // Globe rotate.
  T().BeginTransition(tFT::SCREEN_QUIZ, tFT::SCREEN_QUIZ, "pic", "grab", nullptr, Next, 1, nullptr);
  T().SetReturnToQuizAssetPath("missing/picture");
  ASSERT_TRUE(RunWhile("MoveToWindow"));
  ASSERT_EQ(State(), "GlobeRotate");
  T().CancelTransition();
  EXPECT_EQ(State(), "Idling State");
  EXPECT_FALSE(T().IsTransitioning());
  EXPECT_FALSE(T().IsGlobeTransitionInProgress());
  EXPECT_STREQ(T().GetWindowAssetPath(), "");
}

TEST_F(FETransitionTest, DestinationListsAndPathsAreBounded) {
  OpenAndStart();
  std::vector<const tDBEpisode*> Nine(9, Episode(0));
  // Entries 7 and 8 differ from the rest and from each other, so the last kept slot shows that the
  // first eight were kept in order and the ninth was dropped.
  Nine[7] = Episode(1);
  Nine[8] = Episode(2);
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_QUIZ, nullptr, nullptr, nullptr, Nine.data(), 9, nullptr);
  int32_t Count = -1;
  const tDBEpisode* const* pKept = T().GetEpisodePointers(&Count);
  EXPECT_EQ(Count, tFT::MAX_EPISODES);
  EXPECT_EQ(pKept[7], Episode(1));
  // Comparing with !ORBIAN_RELEASE_BUILD checks both ways: the report must appear in other builds
  // and must be absent in release. The other comparisons of this form work alike.
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("Too many destination episodes (9), 8 kept"));
  T().CancelTransition();
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_QUIZ, nullptr, nullptr, nullptr, Nine.data(), -3, nullptr);
  T().GetEpisodePointers(&Count);
  // A negative count is treated as an empty list, even though the pointer passed with it is valid.
  EXPECT_EQ(Count, 0);
  T().CancelTransition();
  // A path longer than the record holds is cut, never overrun.
  const std::string Long(300, 'p');
  m_Asserts.Clear();
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_QUIZ, Long.c_str(), nullptr, nullptr,
                      static_cast<const tDBEpisode*>(nullptr), nullptr);
  // One place of ASSET_PATH_SIZE goes to the terminating zero, so the 300 characters are cut to
  // the size less one.
  EXPECT_EQ(std::strlen(T().GetWindowAssetPath()), static_cast<size_t>(tFT::ASSET_PATH_SIZE - 1));
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("Window asset path too long: cut"));
}

TEST_F(FETransitionTest, ALegWithoutWhatItNeedsStartsNothing) {
  OpenAndStart();
  // The camera's place and height are copied so the refused legs below can be shown to have left
  // them alone.
  const pvector vCam(tMenuLib::Get()->GetCamera()->Location);
  const float fHeight = Cursor()->GetCameraHeight();
  // Out of a window that was never flown into.
  T().BeginTransition(tFT::SCREEN_EPISODE, tFT::SCREEN_GLOBE, nullptr, "grab", nullptr, Episode(0), nullptr);
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("Previous Orbian window position, etc, not available"));
  EXPECT_EQ(State(), "Idling State");
  EXPECT_FALSE(Cursor()->GetCameraMoveInProgress());
  const pvector vAfter(tMenuLib::Get()->GetCamera()->Location);
  // With no record there is no window to start from, so a position worked out regardless could be
  // infinite or not a number.
  EXPECT_TRUE(std::isfinite(vAfter.X) && std::isfinite(vAfter.Y) && std::isfinite(vAfter.Z));
  EXPECT_FLOAT_EQ(vAfter.Z, vCam.Z);
  // Into a window the globe cannot place: no leg, the globe transition
  // flag left set.
  tFT::SetWindowPosSourceForTest(NoWindowPos);
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_EPISODE, nullptr, "", nullptr, Episode(0), nullptr);
  EXPECT_EQ(State(), "Idling State");
  EXPECT_TRUE(T().IsGlobeTransitionInProgress());
  // A failed placement must leave no way-in record, or a later leg out would start from a window
  // that was never reached.
  EXPECT_EQ(T().GetPrevWindowInfo(), nullptr);
  EXPECT_FLOAT_EQ(Cursor()->GetCameraHeight(), fHeight);
}

TEST_F(FETransitionTest, TheCameraHeightComesBackFromTheWayInOrTheGlobeScreensDefault) {
  OpenAndStart();
  // No way in: the globe screen's default for the quest globe.
  Cursor()->SetCameraHeightOnly(100.0f);
  T().RestorePreviousCameraHeight(false);
  EXPECT_FLOAT_EQ(Cursor()->GetCameraHeight(), tScreenGlobeMenu::GLOBE_HEIGHT);
  // Restoring the default also creates a record as a side effect, which is why the second half has
  // to use one up before it can test the case without.
  ASSERT_NE(T().GetPrevWindowInfo(), nullptr);
  EXPECT_EQ(Unexpected(), 0) << m_Asserts.Describe();
  // Without the globe control the default is not there: nothing changes.
  T().CancelTransition();
  T().BeginTransition(tFT::SCREEN_EPISODE, tFT::SCREEN_GLOBE, nullptr, "", nullptr, Episode(0), nullptr);
  T().CancelTransition();
  // The outward leg begun above took the record, and cancelling it did not bring the record back.
  ASSERT_EQ(T().GetPrevWindowInfo(), nullptr);
  tScreenGlobeMenu::GlobeMenuExit(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  tQFAssetGroup* pControls = tQFAssetPool::GetGroup("//MenuLib/Main/globe");
  ASSERT_NE(pControls, nullptr);
  // The menu is closed before its controls are released, and the root is cleared afterwards; the
  // lookup below then confirms that the globe control is gone.
  tMLScreen::Release(pControls);
  Screen()->SetRoot(nullptr);
  ASSERT_EQ(tMLBaseControl::Find(tScreenGlobeMenu::GLOBE_CONTROL_PATH, false), nullptr);
  Cursor()->SetCameraHeightOnly(100.0f);
  m_Asserts.Clear();
  T().RestorePreviousCameraHeight(false);
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("Previous Orbian window position, etc, not available"));
  EXPECT_EQ(T().GetPrevWindowInfo(), nullptr);
  EXPECT_FLOAT_EQ(Cursor()->GetCameraHeight(), 100.0f);
}

TEST_F(FETransitionTest, TheEpisodeScreenTakesTheEpisodeAndItsNarrationOrParameterZeroWithout) {
  OpenAndStart();
  tSoundEntity Narration;
  Narration.Use(nullptr);
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_EPISODE, nullptr, "", nullptr, Episode(1), &Narration);
  ASSERT_TRUE(RunWhile("MoveToWindow"));
  EXPECT_EQ(GoToPath(), "episode");
  EXPECT_EQ(tMenuLib::GetGoToData1(), tScreenEpisode::EpisodeToParam(Episode(1)));
  // The parameter must turn back into the same episode pointer, since the episode screen gets
  // nothing but this number.
  EXPECT_EQ(tScreenEpisode::ParamToEpisode(tMenuLib::GetGoToData1()), Episode(1));
  EXPECT_EQ(Episode(1)->GetNarration(), &Narration);
#if ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Narration.GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
#endif
  // Landing clears the leg's hold on the episode and the narration; from here the episode itself
  // refers to the narration.
  EXPECT_EQ(T().GetWindowInfo().m_pEpisode, nullptr);
  EXPECT_EQ(T().GetNarrationEntity(), nullptr);
  EXPECT_EQ(Unexpected(), 0) << m_Asserts.Describe();
  // The narration is a local of this test while the episode belongs to the package, so the pointer
  // is taken back before the local goes away.
  const_cast<tDBEpisode*>(Episode(1))->SetNarration(nullptr);

  // Without an episode: the narration goes back to its pool and the
  // screen opens with parameter 0.
  T().CancelTransition();
  tSoundEntity Orphan;
  // Put into use first, so that IsFree below shows a release made by the leg.
  Orphan.Use(nullptr);
  T().BeginTransition(tFT::SCREEN_GLOBE, tFT::SCREEN_EPISODE, nullptr, "", nullptr,
                      static_cast<const tDBEpisode*>(nullptr), &Orphan);
  // A missing episode does not stop the flight; it is dealt with on landing, where the episode
  // would have been handed over.
  ASSERT_TRUE(RunWhile("MoveToWindow"));
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("No episode set"));
  EXPECT_TRUE(Orphan.IsFree());
  EXPECT_EQ(GoToPath(), "episode");
  EXPECT_EQ(tMenuLib::GetGoToData1(), 0);
}

}  // namespace
