// The globe's transitions: the incoming one over the episodes just played,
// the outgoing one of a chosen pin, and where the window will stand.
#include <cmath>
#include <string>
#include <vector>

#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "GlobeFixture.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MenuLib.h"
#include "QFCamera/QFCamera.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Jigsaw/JigsawManager.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "Screen/ScreenEpisode.h"

namespace {

// These tests drive the globe through its transitions by calling StartGlobeTransition and
// TransitionReady directly and stepping 10 ms frames. The fixture writes its own content text
// before Open, then reads and sets the globe's private state through tGA, so a test can stand in
// the middle of a wait without playing up to it. Screens that would be entered are faked: the fake
// neighbours record the calls made to them, and Begun hands back that record. The incoming
// transition is judged by the sequence of states it passes through, the outgoing one by what was
// begun and which pin the globe heads for.
typedef tGlobePosition tPin;
typedef tGlobeTransition tGT;

// Series 1: episodes 100 at 170° E and 101 at 170° W (100 with clue 1),
// a slide, jigsaw and squares puzzle; then eleven more episodes along the
// equator.
std::string TransitionContent() {
  // The pin numbers used by the tests depend on this content. Home is pin 0, episodes 100 and 101
  // are 1 and 2, and the eleven extra episodes fill 3 to 13, which is why P_SLIDE is 14. Adding or
  // removing an episode shifts each pin after it.
  std::string s = GlobeFixture::PuzzleSeries() +
      "episode { episode_id 100 name_string_id \"E100\" series_id 1 package_id 1 order 0 latitude 10"
      " longitude 170 progression_index 0 clue_latitude 5 clue_longitude 40 unlock_episode_ids [] }\n"
      "episode { episode_id 101 name_string_id \"E101\" series_id 1 package_id 1 order 1 latitude 20"
      " longitude -170 progression_index 1 unlock_episode_ids [] }\n"
      "clue { clue_id 1 string_id \"Clue\" package_id 1 episode_id 100 }\n";
  // The longitudes run from -50 to 0 in steps of 5, so episode 112, with i = 2, lies at -40°.
  // Order and progression index start at 2 because episodes 100 and 101 hold 0 and 1.
  for (int32_t i = 0; i < 11; ++i)
    s += "episode { episode_id " + std::to_string(110 + i) + " name_string_id \"X\" series_id 1 package_id 1 order " +
         std::to_string(2 + i) + " latitude 0 longitude " + std::to_string(-50 + 5 * i) + " progression_index " +
         std::to_string(2 + i) + " unlock_episode_ids [] }\n";
  return s;
}
// The pins in the array's order.
enum : int32_t { P_HOME, P_E100, P_E101, P_X110, P_SLIDE = 14, P_JIGSAW, P_SQUARES, P_CLUE };

class GlobeTransition : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    m_Content = TransitionContent();
    // The frame counts in the tests rest on this length: Frame(60) stands for 600 ms.
    m_FrameMs = 10;
    // The fake's record outlives a single test, so it is emptied here, or Begun would return calls
    // made by an earlier one.
    FakeScreenNeighbours_Reset();
  }
  tDBPackage::tProgression& Progression() { return tDBPackage::Get().GetProgression(); }
  const tDBEpisode* Episode(int32_t ID) { return tDBPackage::Get().GetEpisodeByID(ID); }
  const tDBPuzzle* Puzzle(tDBPackage::tDBPuzzleType Type) { return tDBPackage::Get().GetSeries(0)->GetPuzzle(0, Type); }
  tGT& T() { return tGA::Transition(Globe()); }
  // Frames until the state changes (at most Limit): the states in order.
  std::vector<int32_t> RunStates(int32_t Limit) {
    // The list opens with the state before the first frame and grows only when a frame ends in
    // another state. A state entered and left within a single frame is therefore not seen. The
    // loop runs through all Limit frames, so the last entry is the state at the end of that time.
    std::vector<int32_t> States{T().m_eState};
    for (int32_t i = 0; i < Limit; ++i) {
      Frame();
      if (T().m_eState != States.back()) States.push_back(T().m_eState);
    }
    return States;
  }
  // A pin chosen: the wait for its transition with the window's picture
  // shown.
  void Choose(int32_t nPin) {
    // The flag, the target and the picture are set by hand, which leaves TransitionReady as the
    // only step under test. The alpha has to be 255, since an episode whose picture is at 200 is
    // still held back.
    tGA::WaitingForTransition(Globe()) = true;
    tGA::TransitionTargetRef(Globe()) = nPin;
    tGA::LocationInfo(Globe()).m_nEpisodeImgAlpha = 255;
  }
  std::vector<std::string> Begun() { return FakeScreenNeighbours_State().m_Calls; }
};

TEST_F(GlobeTransition, TwoEpisodesFlyTogetherOverTheDateLineAlongAGreatCircleWithAnArc) {
  Open();
  // Back on the globe that shows the previous goal: an arc grows to the
  // new one.
  T().m_bShowPrevTarget = true;
  // The two pins lie at 170° and -170°, latitudes 10° and 20°. They meet halfway across the date
  // line, at 180° and (10 + 20) / 2 = 15°, where a plain mean of the longitudes would give 0°.
  const tDBEpisode* Episodes[] = {Episode(100), Episode(101)};
  const int32_t LinesBefore = Globe()->GetGlobeArcs().GetNumVisibleLines();
  Globe()->StartGlobeTransition(Episodes, 2);
  EXPECT_EQ(T().m_eState, tGT::TRANSITION_STATE_WAIT_FOR_GLOBE);
  EXPECT_EQ(T().m_nNumAnimMarkers, 2);
  // The date line is expected as -PI here, sign included, because the target is computed in one
  // fixed form.
  EXPECT_NEAR(T().m_vAnimTarget.X, -PI, 1e-5f);
  EXPECT_NEAR(T().m_vAnimTarget.Y, 15.0f * DEG, 1e-5f);
  EXPECT_TRUE(tGA::LinePath(Globe()).m_bActive) << "along the great circle";
  Frame();
  EXPECT_EQ(Globe()->GetGlobeArcs().GetNumVisibleLines(), LinesBefore + 1) << "an arc toward the goal";

  // The limit of 3000 frames is 30 seconds of globe time, room enough for the turn, the flight and
  // the pause that follow one another.
  const std::vector<int32_t> States = RunStates(3000);
  EXPECT_EQ(States, (std::vector<int32_t>{tGT::TRANSITION_STATE_WAIT_FOR_GLOBE, tGT::TRANSITION_STATE_ANIMATE_MARKERS,
                                          tGT::TRANSITION_STATE_SHOW_LOCATOR, tGT::TRANSITION_STATE_DISPLAY_INFO}));
  for (int32_t n : {P_E100, P_E101}) {
    // A marker may come to rest on either side of the date line, as PI or as -PI, which are the
    // same meridian, so the sign is dropped before comparing.
    EXPECT_NEAR(std::fabs(tGA::Pins(Globe())[n].GetAnimLocation().X), PI, 0.001f) << n;
    EXPECT_NEAR(tGA::Pins(Globe())[n].GetAnimLocation().Y, 15.0f * DEG, 0.001f) << n;
  }
  // The window filled for the first marker, as a quiz transition: two
  // markers read "multiple_heading".
  EXPECT_STREQ(tGA::LocationInfo(Globe()).m_pGlobeDS->GetString(tGlobeDS::ID_EPISODE_NAME), "Several episodes");
  EXPECT_STREQ(tGA::LocationInfo(Globe()).m_pGlobeDS->GetString(tGlobeDS::ID_OBJECT_TYPE), "Episode");
  EXPECT_EQ(tGA::NearestTarget(Globe()), P_E100);
  EXPECT_TRUE(T().m_bTargetSet);
  // Transitioned only once the window has its full size.
  tGA::LocationInfo(Globe()).m_fScale = 0.0f;
  EXPECT_FALSE(Globe()->IsGlobeTransitioned());
  tGA::LocationInfo(Globe()).m_fScale = tGlobeUtils::CalcWindowScale();
  EXPECT_TRUE(Globe()->IsGlobeTransitioned());
}

TEST_F(GlobeTransition, AfterTheQuizSpinTheGlobeTurnsStraightWithNoArc) {
  Open();
  // This flag is what separates the case from the one before: with it set, the path along the
  // great circle stays inactive and the globe is merely on its way to a destination.
  T().m_bGlobeSpinTriggered = true;
  const tDBEpisode* Episodes[] = {Episode(112)};
  const int32_t LinesBefore = Globe()->GetGlobeArcs().GetNumVisibleLines();
  Globe()->StartGlobeTransition(Episodes, 1);
  EXPECT_FALSE(tGA::LinePath(Globe()).m_bActive);
  EXPECT_FALSE(tGA::DestReached(Globe()));
  EXPECT_NEAR(T().m_vAnimTarget.X, -40.0f * DEG, 1e-5f);
  const std::vector<int32_t> States = RunStates(3000);
  EXPECT_EQ(States.back(), tGT::TRANSITION_STATE_DISPLAY_INFO);
  EXPECT_EQ(Globe()->GetGlobeArcs().GetNumVisibleLines(), LinesBefore);
}

TEST_F(GlobeTransition, TenMarkersAtMostAndAnEpisodeListedTwiceIsOne) {
  Open();
  std::vector<const tDBEpisode*> Episodes;
  for (int32_t i = 0; i < 11; ++i) Episodes.push_back(Episode(110 + i));
  Globe()->StartGlobeTransition(Episodes.data(), 11);
  // Eleven episodes are handed in and the eleventh is dropped. The ten kept are the first ones, in
  // the order given, so the pins are 3 to 12.
  EXPECT_EQ(T().m_nNumAnimMarkers, 10);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(T().m_anAnimMarkers[i], P_X110 + i);
  const tDBEpisode* Twice[] = {Episode(100), Episode(100)};
  // A second start without finishing the first must begin from an empty marker list: the count is
  // 1 here, not 11 or a leftover 10.
  Globe()->StartGlobeTransition(Twice, 2);
  EXPECT_EQ(T().m_nNumAnimMarkers, 1);
  EXPECT_NEAR(T().m_vAnimTarget.X, 170.0f * DEG, 1e-5f);
}

TEST_F(GlobeTransition, WithoutAPinTheWindowShowsTheFrontAtOnce) {
  Open();
  // A null entry yields no marker, so there is nothing to turn toward and the states before
  // DISPLAY_INFO are skipped. Unlike the case with markers, the globe counts as transitioned
  // without the window's scale being touched.
  const tDBEpisode* Episodes[] = {nullptr};
  const pvector2d vRot = Globe()->GetGlobeRotation();
  Globe()->StartGlobeTransition(Episodes, 1);
  EXPECT_EQ(T().m_eState, tGT::TRANSITION_STATE_DISPLAY_INFO);
  EXPECT_TRUE(Globe()->IsGlobeTransitioned());
  Frame(20);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().X, vRot.X) << "nothing turns";
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, vRot.Y);
}

TEST_F(GlobeTransition, ThePauseMenuFreezesTheStepsButItsTimeCountsTowardTheMarkerPause) {
  Open();
  const tDBEpisode* Episodes[] = {Episode(112)};
  Globe()->StartGlobeTransition(Episodes, 1);
  // The bound keeps a transition that never arrives from hanging the run. The ASSERT after it then
  // stops the test before the pause menu is brought into play.
  for (int32_t i = 0; i < 3000 && T().m_eState != tGT::TRANSITION_STATE_SHOW_LOCATOR; ++i) Frame();
  ASSERT_EQ(T().m_eState, tGT::TRANSITION_STATE_SHOW_LOCATOR);
  tScreenGameOptions::m_PauseMenuState = 1;
  // The state may not advance while the menu is open, yet the clock the pause is measured against
  // runs on. That is why a single frame after closing the menu is enough to end it.
  Frame(60);
  EXPECT_EQ(T().m_eState, tGT::TRANSITION_STATE_SHOW_LOCATOR) << "frozen";
  tScreenGameOptions::m_PauseMenuState = 0;
  Frame();
  EXPECT_EQ(T().m_eState, tGT::TRANSITION_STATE_DISPLAY_INFO) << "the 600 ms in the menu counted";
}

TEST_F(GlobeTransition, AnEpisodeIsEnteredOnceItsWindowAndSoundsAreReady) {
  Open();
  tGA::NearestTarget(Globe()) = P_E100;
  Choose(P_E100);
  tGA::AudioTriggered(Globe()) = true;
  // Neither sound on the disc: nothing waits for them.
  tGA::TitleNarrationMissing(Globe()) = true;
  tGA::CommentaryMissing(Globe()) = true;
  // Three things can hold an episode back: its picture, its video and its sounds. The sounds are
  // ruled out above, so that each of the next two calls is stopped by one known cause.
  tGA::WaitingForVideo(Globe()) = true;
  tGA::LocationInfo(Globe()).m_nEpisodeImgAlpha = 200;
  Globe()->TransitionReady();
  EXPECT_TRUE(Begun().empty()) << "the picture not yet shown";
  tGA::LocationInfo(Globe()).m_nEpisodeImgAlpha = 255;
  Globe()->TransitionReady();
  EXPECT_TRUE(Begun().empty()) << "waiting for the video";
  // This call both names the movie to play and clears the waiting flag, which is the last thing in
  // the way of TransitionReady.
  Globe()->PrepareVideo();
  // The episode has no movie: the build's fallback sting.
  EXPECT_STREQ(tGA::LocationInfo(Globe()).m_pGlobeDS->GetString(tGlobeDS::ID_EPISODE_IMAGE),
               tScreenEpisode::FALLBACK_VIDEO_PATH);
  EXPECT_FALSE(tGA::WaitingForVideo(Globe()));
  Globe()->TransitionReady();
  // The text is compared exactly as the fake records it, so the trailing space belongs to the
  // expectation.
  EXPECT_EQ(Begun(), (std::vector<std::string>{"BeginTransition 1 3 (null) "}));
  EXPECT_TRUE(Globe()->IsExitingGlobe());
  EXPECT_FALSE(tGA::WaitingForTransition(Globe()));
  // The wait was ended by the call that began the transition, so calling again, as a frame loop
  // would, must not begin a second one.
  Globe()->TransitionReady();
  EXPECT_EQ(Begun().size(), 1u) << "once";
}

TEST_F(GlobeTransition, ASoundThatIsStillAwaitedHoldsTheEpisode) {
  Open();
  Choose(P_E100);
  tGA::AudioTriggered(Globe()) = true;
  // One sound is known to be missing and the other is not, which shows that both are checked:
  // settling the title narration does not release the episode.
  tGA::TitleNarrationMissing(Globe()) = true;
  // The commentary is neither held nor known missing: still awaited.
  Globe()->TransitionReady();
  EXPECT_TRUE(Begun().empty());
  // The wait must stay set when the episode is held, so that a later call can try again once the
  // sound is there.
  EXPECT_TRUE(tGA::WaitingForTransition(Globe()));
}

// An unlocked puzzle's pin turns the globe to it; its screen is entered only
// once the puzzle select screen holds the puzzle's picture, which the
// location window prepares: with none prepared, nothing is begun yet.
TEST_F(GlobeTransition, PuzzlePinsTurnAndWaitForTheirPicture) {
  const int32_t Pins[] = {P_SLIDE, P_JIGSAW, P_SQUARES};
  // With everything unlocked from the start, the unlocking below would prove nothing. The slide
  // and squares puzzles are unlocked by hand, because a locked slide puzzle would be announced
  // rather than turned to.
  m_bUnlockAll = false;
  Open();
  Progression().SlidePuzzleUnlocked(Puzzle(tDBPackage::SlidePuzzle));
  Progression().SquarePuzzleUnlocked(Puzzle(tDBPackage::Squares));
  ASSERT_FALSE(tScreenPuzzleSelect::IsSelectedPuzzleReady());
  for (const int32_t Pin : Pins) {
    // The record is emptied for each pin, so an entry that appears is due to the pin named in the
    // failure message.
    FakeScreenNeighbours_Reset();
    Choose(Pin);
    Globe()->TransitionReady();
    EXPECT_FALSE(tGA::WaitingForTransition(Globe())) << Pin;
    EXPECT_TRUE(Begun().empty()) << Pin;
    // The parameter stays at -1 since no puzzle was handed on, although the wait itself is already
    // over.
    EXPECT_EQ(tGA::PuzzleParam(Globe()), -1) << Pin;
    EXPECT_EQ(tGA::GotoPin(Globe()), Pin);
  }
}

TEST_F(GlobeTransition, ALockedJigsawOnlyEndsTheWait) {
  // The series' jigsaw on its third level, whose withheld pieces are all
  // still locked.
  const std::string From = "jigsaw_level 1 progression_index 0";
  // If the fixture's text no longer held this phrase, find would return npos and replace would
  // throw, so the test cannot pass quietly on unchanged content. The index counts from 0, so 2 is
  // the third level, the one asked about below.
  m_Content.replace(m_Content.find(From), From.size(), "jigsaw_level 1 progression_index 2");
  Open();
  ASSERT_TRUE(g_JigsawManager.IsLocked(0, 2, false));
  Choose(P_JIGSAW);
  Globe()->TransitionReady();
  EXPECT_FALSE(tGA::WaitingForTransition(Globe()));
  EXPECT_TRUE(Begun().empty());
}

TEST_F(GlobeTransition, ALockedSlidePuzzleIsUnlockedAndAnnounced) {
  m_bUnlockAll = false;
  Open();
  ASSERT_FALSE(Progression().IsSlidePuzzleUnlocked(Puzzle(tDBPackage::SlidePuzzle)));
  // The announcement needs a nearest pin: with none set, the display goes straight to its finished
  // state and the puzzle stage is not seen.
  tGA::NearestTarget(Globe()) = P_HOME;
  Choose(P_SLIDE);
  Globe()->TransitionReady();
  EXPECT_TRUE(Progression().IsSlidePuzzleUnlocked(Puzzle(tDBPackage::SlidePuzzle)));
  EXPECT_EQ(tGA::UnlockDisplay(Globe()).m_eState, tGlobeUnlockDisplay::UNLOCK_STATE_PUZZLES);
  EXPECT_EQ(tGA::UnlockDisplay(Globe()).m_ePuzzleUnlock, tGlobeUnlockDisplay::PUZZLE_UNLOCK_SLIDER);
  EXPECT_TRUE(Begun().empty());
}

TEST_F(GlobeTransition, HomeGoesOnWithoutItsPictureAndACompletedClueTurnsToItsEpisode) {
  Open();
  Choose(P_HOME);
  Globe()->TransitionReady();
  EXPECT_EQ(Begun(), (std::vector<std::string>{"BeginTransition 1 4 (null) "}));
  EXPECT_EQ(tGA::GotoPin(Globe()), P_HOME);

  FakeScreenNeighbours_Reset();
  // The clue has to be completed for its pin to lead on to the episode. The check guards that
  // precondition, which comes from the fixture's settings and not from this test.
  ASSERT_TRUE(Progression().IsCrypticClueCompleted(Episode(100)->GetCrypticClue()));
  Choose(P_CLUE);
  Globe()->TransitionReady();
  EXPECT_EQ(tGA::GotoPin(Globe()), P_E100);
  EXPECT_FALSE(tGA::WaitingForTransition(Globe()));
  EXPECT_TRUE(Begun().empty());
}

TEST_F(GlobeTransition, TheWindowStandsInFrontOfTheCameraOnceCentred) {
  m_bWindowScreen = false;
  Open();
  const pvector vCentre = tGA::Position(Globe());
  // The direction has length 1, so the factors below are plain distances. The camera stands 427
  // from the centre and the window 111, on the same line, which puts the window 316 in front of
  // the camera.
  const pvector d(0.0f, -0.32858f, 0.944476f);
  pvector vCam = vCentre - d * 427.0f;
  pvector vDir = d;
  pvector vPos;
  float w = 0.0f, h = 0.0f;
  m_Asserts.Clear();
  ASSERT_TRUE(Globe()->GetWindowPosOnceCentred(&vPos, &w, &h, &vCam, &vDir));
  // With these numbers the window stands at the centre plus about (0, 36.47, -104.84).
  const pvector vExpected = vCentre - d * 111.0f;
  EXPECT_NEAR(vPos.X, vExpected.X, 0.01f);
  EXPECT_NEAR(vPos.Y, vExpected.Y, 0.01f);
  EXPECT_NEAR(vPos.Z, vExpected.Z, 0.01f);
  // No window screen here: a 1 × 1 window at the marker scale.
  EXPECT_FLOAT_EQ(w, tGlobeUtils::GetEpisodeMarkerScale());
  EXPECT_FLOAT_EQ(h, tGlobeUtils::GetEpisodeMarkerScale());
  // The message is expected in builds other than the release build and must be absent in the
  // release build, so one line covers both. Clearing the record beforehand ties it to this call.
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("Failed to find video control on episode_locator screen"));

  // The menu camera looking past the globe: the ray toward the centre.
  qfcamera* pCam = tMenuLib::Get()->GetCamera();
  // The camera belongs to the menu library and is shared, so it is copied and put back at the end.
  // The checks in between are EXPECTs, which do not leave the test early and skip the restoring.
  const qfcamera Saved = *pCam;
  pCam->Location = qfvector(vCentre.X, vCentre.Y, vCentre.Z - 427.0f);
  // Looking along X from a point straight out along Z, the ray passes the centre at a distance of
  // 427 and misses. The function still answers true, by aiming at the centre instead.
  pCam->Direction = qfvector(1.0f, 0.0f, 0.0f);
  m_Asserts.Clear();
  EXPECT_TRUE(Globe()->GetWindowPosOnceCentred(&vPos, &w, &h));
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains(
      "Failed to intesect camera dir with globe - is the camera in the wrong position?  Using hack instead.."));
  // A camera that is nowhere: both ways miss.
  pCam->Location = qfvector(NAN, vCentre.Y, vCentre.Z);
  m_Asserts.Clear();
  EXPECT_FALSE(Globe()->GetWindowPosOnceCentred(&vPos, &w, &h));
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD,
            m_Asserts.Contains("Failed to intesect camera dir with globe - completely failed!"));
  *pCam = Saved;

  // A camera whose ray misses answers false in the five-argument form.
  pvector vAway(1.0f, 0.0f, 0.0f);
  // The camera is still 427 from the centre and now looks at right angles to it. Here the miss is
  // reported, where the form that takes the menu camera would try the ray toward the centre.
  EXPECT_FALSE(Globe()->GetWindowPosOnceCentred(&vPos, &w, &h, &vCam, &vAway));
}

TEST_F(GlobeTransition, CentringTheNearestPinNeedsOne) {
  Open();
  // With -1 the call may only complain. The destination still counts as reached, so no turn was
  // started with an invalid pin index.
  tGA::NearestTarget(Globe()) = -1;
  m_Asserts.Clear();
  Globe()->GoToNearestTargetNow();
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("m_nNearestTarget not set"));
  EXPECT_TRUE(tGA::DestReached(Globe())) << "nothing turns";
  tGA::NearestTarget(Globe()) = P_E100;
  Globe()->GoToNearestTargetNow();
  EXPECT_EQ(tGA::GotoPin(Globe()), P_E100);
  EXPECT_EQ(tGA::StartLoc(Globe()), P_E100);
  // The globe's rotation is the negative of the longitude it faces: a pin at 170° is centred by
  // turning to -170°.
  EXPECT_FLOAT_EQ(tGA::GotoLoc(Globe()).X, -170.0f * DEG);
}

}  // namespace
