// The globe's unlock announcements and the marker animations their icons
// share with the incoming transition.
#include <cmath>
#include <string>
#include <vector>

#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "GlobeFixture.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Support/MenuScreens.h"

namespace {

// The tests cover how icons fly over the globe and how the stages of the unlock display announce
// what was won. The first group steps single markers through a tGlobeTransition with no globe
// open; the second queues events in the progression, lets the globe take them up and follows the
// display until it finishes. RunToEnd turns such a run into lists of states, frame counts,
// notifications and menu bar values, which the tests compare with the expected order. Most stages
// depend on a nearest pin, so it is set before the display starts.
typedef tGlobePosition tPin;
typedef tGlobeUnlockDisplay tUD;

// ---------------------------------------------------------------------------
// Markers
// ---------------------------------------------------------------------------
tPin Marker(float fLongDeg, float fLatDeg) {
  // Angles are given in degrees for reading and stored in radians, longitude in X and latitude in
  // Y, as the globe keeps them.
  tPin Pin;
  Pin.SetLocation(pvector2d(fLongDeg * DEG, fLatDeg * DEG));
  return Pin;
}

TEST(GlobeMarkerAnim, AFlightTakesTheShorterWayInAHundredSteps) {
  const struct {
    float m_From, m_To;  // longitudes (degrees), latitude 10 to 20
    // The step is the shorter difference divided by 100. From 170° to -170° that is +20°, so 0.2°;
    // from -100° to 100° the direct difference is 200°, so the marker goes 160° the other way, in
    // steps of -1.6°.
    float m_StepDeg;     // the longitude step
  } Cases[] = {{170.0f, -170.0f, 0.2f}, {-170.0f, 170.0f, -0.2f}, {10.0f, 30.0f, 0.2f}, {-100.0f, 100.0f, -1.6f}};
  for (const auto& c : Cases) {
    tGlobeTransition T;
    tPin Pin = Marker(c.m_From, 10.0f);
    T.StartSingleMarkerAnim(&Pin, pvector2d(c.m_To * DEG, 20.0f * DEG));
    EXPECT_TRUE(Pin.GetAnimating());
    EXPECT_NEAR(Pin.GetAnimDelta().X, c.m_StepDeg * DEG, 1e-5f) << c.m_From;
    EXPECT_NEAR(Pin.GetAnimDelta().Y, 0.1f * DEG, 1e-6f);
    int32_t Steps = 0;
    float fFurthest = 0.0f;  // the furthest the marker got from its start, the short way
    // UpdateMarkerAnims answers true once the marker has arrived, so the body counts the calls
    // that still moved it. The bound of 1000 ends the loop if it never arrives.
    while (!T.UpdateMarkerAnims(&Pin, 1) && Steps < 1000) {
      ++Steps;
      // The distance is measured the short way round, because the raw difference jumps by a full
      // turn when the marker crosses the date line.
      const float d = std::fabs(tGlobeMgr::AngleDiffBetweenLongPts(Pin.GetAnimLocation().X, c.m_From * DEG));
      fFurthest = std::max(fFurthest, d);
      // A marker crossing the date line has to be wrapped back into the range from -PI to PI, not
      // left to run on to 190°.
      ASSERT_GE(Pin.GetAnimLocation().X, -PI - 1e-5f);
      ASSERT_LE(Pin.GetAnimLocation().X, PI + 1e-5f);
    }
    EXPECT_EQ(Steps, 100) << c.m_From << " to " << c.m_To;
    // The furthest distance may not exceed the whole flight. A marker going from 170° to -170° the
    // long way would pass points up to 180° from its start, far above the 20° allowed.
    EXPECT_LE(fFurthest, std::fabs(c.m_StepDeg) * 100.0f * DEG + 1e-4f) << "never the long way round";
    // The tolerance is 0.05° in radians, the same distance at which a marker counts as arrived.
    EXPECT_NEAR(Pin.GetAnimLocation().X, c.m_To * DEG, 0.00087266f);
    EXPECT_NEAR(Pin.GetAnimLocation().Y, 20.0f * DEG, 0.00087266f);
  }
}

TEST(GlobeMarkerAnim, AMarkerNearItsGoalHasArrivedAndOnePassingItIsSnapped) {
  tGlobeTransition T;
  // Within 0.05° on both axes: arrived where it is.
  tPin Near = Marker(0.0f, 0.0f);
  T.StartSingleMarkerAnim(&Near, pvector2d(1.0f * DEG, 1.0f * DEG));
  // Both axes are 0.04° off the goal of 1°, one short of it and one beyond. The marker is accepted
  // without being moved, so the position afterwards is the one set here.
  Near.SetAnimLocation(pvector2d(0.96f * DEG, 1.04f * DEG));
  EXPECT_TRUE(T.UpdateMarkerAnims(&Near, 1));
  EXPECT_FLOAT_EQ(Near.GetAnimLocation().X, 0.96f * DEG);
  EXPECT_FLOAT_EQ(Near.GetAnimLocation().Y, 1.04f * DEG);

  // A step that carries it past the goal ends on the goal.
  tPin Past = Marker(0.0f, 0.0f);
  T.StartSingleMarkerAnim(&Past, pvector2d(1.0f * DEG, 1.0f * DEG));
  Past.SetAnimLocation(pvector2d(0.9f * DEG, 0.9f * DEG));
  // From 0.9° a step of 0.3° would lead to 1.2°, past the goal of 1°. The marker is set on the
  // goal, but this call still answers false; the arrival is reported by the next one.
  Past.SetAnimDelta(pvector2d(0.3f * DEG, 0.3f * DEG));
  EXPECT_FALSE(T.UpdateMarkerAnims(&Past, 1));
  EXPECT_FLOAT_EQ(Past.GetAnimLocation().X, 1.0f * DEG);
  EXPECT_FLOAT_EQ(Past.GetAnimLocation().Y, 1.0f * DEG);
  EXPECT_TRUE(T.UpdateMarkerAnims(&Past, 1));

  // A goal that is not a number holds nothing.
  tPin Lost = Marker(0.0f, 0.0f);
  // Comparisons with NaN are false, so such a goal could never be reached by distance. It has to
  // count as arrived at once, or the stage waiting for the marker would not end.
  T.StartSingleMarkerAnim(&Lost, pvector2d(NAN, 0.0f));
  EXPECT_TRUE(T.UpdateMarkerAnims(&Lost, 1));
}

TEST(GlobeMarkerAnim, TheCentralPointMeetsOnTheDateLine) {
  // The longitudes 170° and -170° average to 0°, the opposite side of the globe, so pairs spanning
  // the date line need another rule. Pairs on one side of it keep the plain mean: -170° and -150°
  // give -160°.
  const struct {
    std::vector<float> m_Longs;
    float m_Centre;
  } Cases[] = {{{170.0f, -170.0f}, -180.0f},
               {{120.0f}, 120.0f},
               {{10.0f, 30.0f}, 20.0f},
               {{100.0f, -100.0f}, -180.0f},
               // Far from 0° but on one side of the date line: they meet
               // between them, never on the far side of the globe.
               {{-170.0f, -150.0f}, -160.0f},
               {{150.0f, 170.0f}, 160.0f}};
  for (const auto& c : Cases) {
    tPin Pins[4];
    tGlobeTransition T;
    for (size_t i = 0; i < c.m_Longs.size(); ++i) {
      Pins[i] = Marker(c.m_Longs[i], 4.0f * static_cast<float>(i));
      // The marker list holds indexes into the pin array passed to FindCentralAnimPoint, so both
      // the list and its count are filled by hand here, in place of StartGlobeTransition.
      T.m_anAnimMarkers[T.m_nNumAnimMarkers++] = static_cast<int32_t>(i);
    }
    T.FindCentralAnimPoint(Pins);
    EXPECT_NEAR(T.m_vAnimTarget.X, c.m_Centre * DEG, 1e-5f) << c.m_Longs[0];
    // The latitudes are 0° and 4°, so two pins meet at 2° and a single one stays at 0°: 2 × (count
    // - 1).
    EXPECT_NEAR(T.m_vAnimTarget.Y, 2.0f * static_cast<float>(c.m_Longs.size() - 1) * DEG, 1e-5f);
  }
}

// ---------------------------------------------------------------------------
// The stages
// ---------------------------------------------------------------------------
// Series 1 with episodes 100 (its clue 1) and 101 and a slide, jigsaw and
// squares puzzle; series 2 with episode 200.
std::string UnlockContent() {
  // Episode 100 carries the clue, and its place, 36° and 1°, is the one OpenAtEpisode faces.
  // Episode 101 lies far off at -60°, which lets the tests tell an episode in view from one that
  // needs an arc.
  return GlobeFixture::PuzzleSeries() +
         "series { series_id 2 name_string_id \"Two\" }\n"
         "episode { episode_id 100 name_string_id \"E100\" series_id 1 package_id 1 order 0 latitude 1"
         " longitude 36 progression_index 0 clue_latitude 5 clue_longitude 40 unlock_episode_ids [101] }\n"
         "episode { episode_id 101 name_string_id \"E101\" series_id 1 package_id 1 order 1 latitude -3"
         " longitude -60 progression_index 1 unlock_episode_ids [] }\n"
         "episode { episode_id 200 name_string_id \"E200\" series_id 2 package_id 1 order 0 latitude 40"
         " longitude 116 progression_index 0 unlock_episode_ids [] }\n"
         "clue { clue_id 1 string_id \"Clue\" package_id 1 episode_id 100 }\n";
}
// These are indexes into the globe's pin array, in the order the content produces them: home, the
// episodes, the puzzles, the clue. Another episode in the content would move each entry from SLIDE
// on.
enum : int32_t { HOME, E100, E101, E200, SLIDE, JIGSAW, SQUARES, CLUE };

// The fixture keeps the display reachable from outside: events go in through Progression, UD reads
// the state, and Notification and RunToEnd observe what a player would see.
class GlobeUnlockDisplay : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    m_Content = UnlockContent();
    m_FrameMs = 10;
    tScreenNotification::InitialisePreLoad();
  }
  tDBPackage::tProgression& Progression() { return tDBPackage::Get().GetProgression(); }
  const tDBEpisode* Episode(int32_t ID) { return tDBPackage::Get().GetEpisodeByID(ID); }
  const tDBPuzzle* Puzzle(tDBPackage::tDBPuzzleType Type) { return tDBPackage::Get().GetSeries(0)->GetPuzzle(0, Type); }
  tUD& UD() { return tGA::UnlockDisplay(Globe()); }
  // Opens the globe menu facing episode 100, its pin the nearest.
  void OpenAtEpisode() {
    Open();
    Globe()->SetGlobeLocation(36.0f * DEG, 1.0f * DEG, false);
    // Most stages are skipped without a nearest pin, so it is set here rather than left to the
    // globe's own search.
    tGA::NearestTarget(Globe()) = E100;
  }
  // The notification bar now: its text, or "hidden".
  std::string Notification() {
    tMLDS* pDS = tScreenNotification::m_pDS;
    // A bar with no data source reads the same as one that is switched off, so the tests need not
    // tell the two apart.
    if (!pDS || !pDS->GetInteger(static_cast<int32_t>(tScreenNotification::ID_VISIBLE))) return "hidden";
    const char* pText = pDS->GetString(static_cast<int32_t>(tScreenNotification::ID_TEXT));
    // A visible bar without a text gives an empty string, which stays distinct from "hidden" and
    // avoids building a std::string from a null pointer.
    return pText ? pText : "";
  }
  // Frames until the display finishes (at most Limit): the stages and
  // pauses in their order, each with its frames, and the notifications.
  struct tRun {
    std::vector<int32_t> m_States;
    // This list runs parallel to the states: entry n counts the frames that ended in state n. With
    // 10 ms frames, 40 entries' worth of frames means a 400 ms stage.
    std::vector<int32_t> m_Frames;
    std::vector<std::string> m_Notes;
    // The globe menu's 'MBar' as the run starts and at each change.
    std::vector<int32_t> m_Bar;
  };
  static int32_t MenuBar() {
    tMLDS* pDS = tScreenGlobeMenu::GetMenuDS();
    return pDS ? pDS->GetInteger(static_cast<int32_t>(tScreenGlobeMenu::ID_MBAR)) : -1;
  }
  tRun RunToEnd(int32_t Limit = 3000) {
    tRun Run;
    // The notification is read before the first frame and only changes are recorded. A text
    // already on show when the run starts is therefore not in the list, and such a run notes just
    // "hidden".
    std::string Note = Notification();
    Run.m_Bar.push_back(MenuBar());
    auto Look = [&]() {
      if (MenuBar() != Run.m_Bar.back()) Run.m_Bar.push_back(MenuBar());
      const int32_t s = UD().m_eState;
      // A new entry is made whenever the state differs from the last one, so a state visited
      // twice, such as the two waits of a puzzle announcement, appears twice with separate frame
      // counts.
      if (Run.m_States.empty() || Run.m_States.back() != s) {
        Run.m_States.push_back(s);
        Run.m_Frames.push_back(0);
      }
      ++Run.m_Frames.back();
      if (Notification() != Note) {
        Note = Notification();
        Run.m_Notes.push_back(Note);
      }
    };
    for (int32_t i = 0; i < Limit; ++i) {
      Frame();
      // Looking comes before the check for the end, so the finished state is recorded too, with
      // one frame.
      Look();
      if (Globe()->HasUnlockDisplayFinished()) break;
    }
    return Run;
  }
};

TEST_F(GlobeUnlockDisplay, OnePieceFliesIsAnnouncedAndTheLaterStagesFindNothing) {
  OpenAtEpisode();
  // The slot names the puzzle a piece belongs to. It lives in the test and is passed by address,
  // so it has to outlast the frames that read the event.
  tDBEpisode::tPuzzlePiece Slot = {const_cast<tDBPuzzle*>(Puzzle(tDBPackage::Jigsaw)), 0};
  Progression().EnqueueEvent(tDBPackage::JigsawPieceUnlocked, &Slot);
  const tRun Run = RunToEnd();
  EXPECT_EQ(Run.m_States, (std::vector<int32_t>{tUD::UNLOCK_STATE_PUZZLE, tUD::UNLOCK_STATE_WAIT,
                                                tUD::UNLOCK_STATE_FINISHED}));
  ASSERT_EQ(Run.m_Frames.size(), 3u);
  // The first frame starts it; a hundred steps fly; the arrival step
  // starts the pause.
  EXPECT_EQ(Run.m_Frames[0], 101);
  EXPECT_EQ(Run.m_Frames[1], 40) << "400 ms";
  // The run began with the bar hidden, so both the text and its removal count as changes.
  EXPECT_EQ(Run.m_Notes, (std::vector<std::string>{"puzzle_pieces_unlock", "hidden"}));
  // The icon arrived where the puzzle lies (the later stages made none).
  const tPin& rIcon = UD().m_PositionList[0];
  EXPECT_EQ(rIcon.GetObjectType(), tPin::OBJECT_TYPE_JIGSAWPUZZLEPIECE);
  EXPECT_NEAR(rIcon.GetAnimLocation().X, 20.0f * DEG, 0.001f);
  EXPECT_NEAR(rIcon.GetAnimLocation().Y, 20.0f * DEG, 0.001f);
  EXPECT_EQ(UD().m_nAnimatingIcons, 0);
  // The queue is empty after the run though one stage alone had something to show. An event left
  // behind could otherwise be announced again.
  EXPECT_EQ(Progression().GetNumEvents(), 0) << "the credits stage empties the queue";
  EXPECT_FALSE(UD().m_bSeriesUnlocked);
  EXPECT_FALSE(UD().m_bGameCompleted);
}

TEST_F(GlobeUnlockDisplay, PieceIconsComeFromSlotsWithAPuzzleAndStopAtTen) {
  const struct {
    int32_t m_Events;
    bool m_bPuzzle;
    // The expected icon count is not simply the event count: a slot without a puzzle gives 0, and
    // eleven good slots give 10, the most the display takes.
    int32_t m_Icons;
    const char* m_pText;
  } Cases[] = {{1, false, 0, nullptr}, {2, true, 2, "multiple_puzzle_pieces_unlock"},
               {11, true, 10, "multiple_puzzle_pieces_unlock"}};
  OpenAtEpisode();
  for (const auto& c : Cases) {
    // The globe stays open across the cases, so queued events and the text of the previous case
    // are cleared first. Otherwise a case that expects "hidden" would see the old text.
    Progression().ClearEvents();
    tScreenNotification::HideNotification();
    tDBEpisode::tPuzzlePiece Slot = {c.m_bPuzzle ? const_cast<tDBPuzzle*>(Puzzle(tDBPackage::Jigsaw)) : nullptr, 0};
    for (int32_t e = 0; e < c.m_Events; ++e) Progression().EnqueueEvent(tDBPackage::JigsawPieceUnlocked, &Slot);
    // One event without a slot is added to each case. It must be skipped and not counted, so two
    // good slots still give two icons.
    Progression().EnqueueEvent(tDBPackage::JigsawPieceUnlocked, nullptr);
    // The display is started directly, not by a frame, so the icons can be counted before any of
    // them has moved.
    Globe()->StartUnlockDisplay(tUD::PUZZLE_UNLOCK_NONE);
    if (c.m_pText) {
      EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_PUZZLE) << c.m_Events;
      EXPECT_EQ(UD().m_nAnimatingIcons, c.m_Icons) << c.m_Events;
      EXPECT_EQ(Notification(), c.m_pText) << c.m_Events;
    } else {
      EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_FINISHED) << "a slot without a puzzle gives no icon";
      EXPECT_EQ(Notification(), "hidden");
    }
  }
}

TEST_F(GlobeUnlockDisplay, CardsFlyHome) {
  OpenAtEpisode();
  Progression().EnqueueEvent(tDBPackage::ZanticCardUnlocked, nullptr);
  // Card events carry no data, so the number of events alone decides the number of icons and the
  // choice of the text for several.
  Progression().EnqueueEvent(tDBPackage::ZanticCardUnlocked, nullptr);
  Frame();
  EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_CARDS);
  EXPECT_EQ(Notification(), "multiple_zantic_cards_unlock");
  ASSERT_EQ(UD().m_nAnimatingIcons, 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(UD().m_PositionList[i].GetObjectType(), tPin::OBJECT_TYPE_ZANTICCARD);
    // The target is given in radians, about -77.02° and 38.89°. It is the same spot the series
    // stage turns the globe to, where the longitude appears with the opposite sign.
    EXPECT_FLOAT_EQ(UD().m_PositionList[i].GetAnimTarget().X, -1.3442526f);
    EXPECT_FLOAT_EQ(UD().m_PositionList[i].GetAnimTarget().Y, 0.6787586f);
  }
  const tRun Run = RunToEnd();
  EXPECT_EQ(Run.m_States.back(), tUD::UNLOCK_STATE_FINISHED);
}

TEST_F(GlobeUnlockDisplay, AnOpenClueFliesTwoStepsAStageStepWithAnArcAndIsRevealed) {
  // The clue must still be open for this stage, so the content starts out locked and only the
  // series is unlocked by hand.
  m_bUnlockAll = false;
  Open();
  Progression().UnlockSeries(tDBPackage::Get().GetSeries(0));
  Globe()->SetCurrentFilter(-1, true);
  Globe()->SetGlobeLocation(0.0f, 0.0f, false);
  tGA::NearestTarget(Globe()) = HOME;
  Progression().EnqueueEvent(tDBPackage::EpisodeUnlocked, Episode(100));
  // The filter is applied again after the event is queued, so that the visibility checked next
  // takes the waiting announcement into account.
  Globe()->SetCurrentFilter(-1, true);
  ASSERT_FALSE(tGA::Pins(Globe())[CLUE].IsVisible()) << "the clue waits for its announcement";
  const int32_t LinesBefore = Globe()->GetGlobeArcs().GetNumVisibleLines();
  Frame();
  ASSERT_EQ(UD().m_eState, tUD::UNLOCK_STATE_CRYPTIC);
  EXPECT_EQ(Notification(), "cryptic_clue_unlock");
  EXPECT_EQ(Globe()->GetGlobeArcs().GetNumVisibleLines(), LinesBefore + 1);
  // Arcs are numbered from 0, so the count taken before the frame is the index of the arc added by
  // it.
  EXPECT_TRUE(Globe()->GetGlobeArcs().GetArc(LinesBefore).IsAnimating());
  ASSERT_EQ(UD().m_nAnimatingIcons, 1);
  const tPin& rIcon = UD().m_PositionList[0];
  EXPECT_EQ(rIcon.GetObjectType(), tPin::OBJECT_TYPE_CRYPTIC);
  EXPECT_NEAR(rIcon.GetAnimTarget().X, 40.0f * DEG, 1e-5f);
  EXPECT_NEAR(rIcon.GetAnimTarget().Y, 5.0f * DEG, 1e-5f);
  // The icon is held by reference and moves with the next frame, so its longitude is copied first.
  // Comparing through the reference alone would give a difference of 0.
  const float fStart = rIcon.GetAnimLocation().X;
  Frame();
  EXPECT_NEAR(rIcon.GetAnimLocation().X - fStart, 2.0f * rIcon.GetAnimDelta().X, 1e-5f) << "two steps a stage step";
  const tRun Run = RunToEnd();
  EXPECT_EQ(Run.m_States, (std::vector<int32_t>{tUD::UNLOCK_STATE_CRYPTIC, tUD::UNLOCK_STATE_WAIT,
                                                tUD::UNLOCK_STATE_FINISHED}));
  EXPECT_TRUE(tGA::Pins(Globe())[CLUE].IsVisible()) << "revealed on arrival";
  EXPECT_TRUE(Globe()->GetGlobeArcs().FinishedAnimatingGlobeLines());
}

TEST_F(GlobeUnlockDisplay, EpisodesAreCountedAndTheOneInViewGetsNoArc) {
  OpenAtEpisode();
  Progression().EnqueueEvent(tDBPackage::EpisodeUnlocked, Episode(100));
  Progression().EnqueueEvent(tDBPackage::EpisodeUnlocked, Episode(101));
  const int32_t LinesBefore = Globe()->GetGlobeArcs().GetNumVisibleLines();
  Frame();
  // Both episodes are counted for the text, which is why it is the one for several, while the arcs
  // are decided for each episode separately.
  ASSERT_EQ(UD().m_eState, tUD::UNLOCK_STATE_EPISODES);
  EXPECT_EQ(Notification(), "multiple_episode_unlock");
  EXPECT_EQ(Globe()->GetGlobeArcs().GetNumVisibleLines(), LinesBefore + 1) << "only episode 101 gets an arc";
  const tRun Run = RunToEnd();
  EXPECT_EQ(Run.m_States, (std::vector<int32_t>{tUD::UNLOCK_STATE_EPISODES, tUD::UNLOCK_STATE_WAIT,
                                                tUD::UNLOCK_STATE_FINISHED}));
  ASSERT_EQ(Run.m_Frames.size(), 3u);
  // The two pauses share one state, so they show up as a single entry: 90 frames and 40 frames
  // make 130.
  EXPECT_EQ(Run.m_Frames[1], 130) << "900 ms, the notification hidden, then 400 ms";
  EXPECT_EQ(Run.m_Notes, (std::vector<std::string>{"hidden"}));

  // One episode alone: the single text.
  Globe()->Initialise(tMLControl3::GetAnimNode(Control()), tMLControl3::GetWorldNode(Control()), true, true, true,
                      false);
  tGA::NearestTarget(Globe()) = E100;
  Progression().EnqueueEvent(tDBPackage::EpisodeUnlocked, Episode(101));
  Frame();
  EXPECT_EQ(Notification(), "episode_unlock");
}

TEST_F(GlobeUnlockDisplay, ANewPuzzleIsAnnouncedByItsKind) {
  OpenAtEpisode();
  const struct {
    tUD::tPuzzleUnlock m_Kind;
    bool m_bUnlockSquares;
    const char* m_pText;
  } Cases[] = {{tUD::PUZZLE_UNLOCK_SLIDER, false, "new_slidepuzzle_unlocked"},
               {tUD::PUZZLE_UNLOCK_JIGSAW, false, "new_jigsawpuzzle_unlocked"},
               {tUD::PUZZLE_UNLOCK_SQUARE, false, "new_squarepuzzle_unlocked"},
               {tUD::PUZZLE_UNLOCK_SQUARE, true, "all_squarepuzzles_unlocked"}};
  for (const auto& c : Cases) {
    if (c.m_bUnlockSquares) Progression().SquarePuzzleUnlocked(Puzzle(tDBPackage::Squares));
    if (!c.m_bUnlockSquares) {
      ASSERT_FALSE(Globe()->AllSquarePuzzlesUnlocked());
    }
    Globe()->StartUnlockDisplay(c.m_Kind);
    EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_PUZZLES);
    EXPECT_EQ(Notification(), c.m_pText);
    // The first frame already moves the display from announcing to waiting, so the list begins
    // with the wait and not with the state checked just above.
    const tRun Run = RunToEnd();
    EXPECT_EQ(Run.m_States, (std::vector<int32_t>{tUD::UNLOCK_STATE_WAIT, tUD::UNLOCK_STATE_PUZZLES_FINISHED,
                                                  tUD::UNLOCK_STATE_WAIT, tUD::UNLOCK_STATE_FINISHED}));
    ASSERT_EQ(Run.m_Frames.size(), 4u);
    EXPECT_EQ(Run.m_Frames[0], 100) << "1000 ms showing the text";
    EXPECT_EQ(Run.m_Frames[2], 90) << "900 ms after hiding it";
    EXPECT_EQ(Run.m_Notes, (std::vector<std::string>{"hidden"}));
  }
}

TEST_F(GlobeUnlockDisplay, ASeriesTurnsHomeAndGoesBackToTheSeriesSelect) {
  OpenAtEpisode();
  Progression().EnqueueEvent(tDBPackage::SeriesUnlocked, nullptr);
  // Both events are queued to show which one wins: the series is announced, the queue is emptied
  // in the same frame, and the credits state does not appear in the run.
  Progression().EnqueueEvent(tDBPackage::GameCompleted, nullptr);
  Frame();
  EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_SERIES);
  EXPECT_EQ(Notification(), "new_series_unlocked");
  EXPECT_EQ(Progression().GetNumEvents(), 0);
  const tRun Run = RunToEnd();
  EXPECT_EQ(Run.m_States, (std::vector<int32_t>{tUD::UNLOCK_STATE_SERIES, tUD::UNLOCK_STATE_WAIT,
                                                tUD::UNLOCK_STATE_FINISHED}));
  // Home lies at longitude -1.3442526, and the rotation that faces it has the opposite sign; the
  // latitude is taken over unchanged.
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().X, 1.3442526f);
  EXPECT_FLOAT_EQ(Globe()->GetGlobeRotation().Y, 0.6787586f);
  EXPECT_TRUE(tScreenSeriesSelect::IsSeriesUnlockPending());
}

TEST_F(GlobeUnlockDisplay, ACompletedGameTurnsHomeAndOpensTheCredits) {
  tMLBaseControl* pRoot = nullptr;
  tMLScreen* pCredits = MenuScreens_MakeStandIn("//MenuLib/Main", "credits", &pRoot);
  ASSERT_NE(pCredits, nullptr);
  OpenAtEpisode();
  Progression().EnqueueEvent(tDBPackage::GameCompleted, nullptr);
  Frame();
  EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_CREDITS);
  EXPECT_EQ(Notification(), "congrats_game_completed");
  const tRun Run = RunToEnd();
  EXPECT_EQ(Run.m_States.back(), tUD::UNLOCK_STATE_FINISHED);
  EXPECT_FALSE(tScreenSeriesSelect::IsSeriesUnlockPending());
  // The change of screen may still be pending or already carried out when the run ends, and either
  // counts as opening the credits.
  EXPECT_TRUE(tMenuLib::GetGoToScreen() == pCredits || tMLHistory::GetCurrentScreen() == pCredits);
}

TEST_F(GlobeUnlockDisplay, ThePauseMenuHoldsTheDisplayAndItsPauseClock) {
  OpenAtEpisode();
  Globe()->StartUnlockDisplay(tUD::PUZZLE_UNLOCK_SLIDER);
  Frame();
  ASSERT_EQ(UD().m_eState, tUD::UNLOCK_STATE_WAIT);
  // The wait lasts 1000 ms, so half of it is spent here before the menu opens.
  Frame(50);
  const uint32_t PauseStart = UD().m_nUnlockPause;
  tScreenGameOptions::m_PauseMenuState = 1;
  Frame(300);
  EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_WAIT) << "standing still";
  // The menu's 300 frames move the start of the pause forward by 3000 ms, so the time already
  // waited, 500 ms, is kept and the remaining half still lies ahead.
  EXPECT_EQ(UD().m_nUnlockPause - PauseStart, 3000u) << "held back by the time spent";
  tScreenGameOptions::m_PauseMenuState = 0;
  // With the 50 frames before the menu these make 99, or 990 ms, which is just short. The next
  // frame completes the 1000 ms and ends the wait.
  Frame(49);
  EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_WAIT);
  Frame();
  EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_PUZZLES_FINISHED);
}

TEST_F(GlobeUnlockDisplay, WithoutANearestPinOnlyTheSeriesAndCreditsStagesRun) {
  Open();
  tGA::NearestTarget(Globe()) = -1;
  tDBEpisode::tPuzzlePiece Slot = {const_cast<tDBPuzzle*>(Puzzle(tDBPackage::Jigsaw)), 0};
  Progression().EnqueueEvent(tDBPackage::JigsawPieceUnlocked, &Slot);
  Progression().EnqueueEvent(tDBPackage::ZanticCardUnlocked, nullptr);
  Progression().EnqueueEvent(tDBPackage::EpisodeUnlocked, Episode(101));
  // One event for each of three stages and a puzzle kind are offered at once, and all are passed
  // over. The call itself reaches the finished state, with no frame run, and still empties the
  // queue.
  Globe()->StartUnlockDisplay(tUD::PUZZLE_UNLOCK_SLIDER);
  EXPECT_EQ(UD().m_eState, tUD::UNLOCK_STATE_FINISHED);
  EXPECT_EQ(UD().m_nAnimatingIcons, 0);
  EXPECT_EQ(Notification(), "hidden");
  EXPECT_EQ(Progression().GetNumEvents(), 0);
}

TEST_F(GlobeUnlockDisplay, TheMenuBarFollowsTheDisplayInTheReleaseBuildOnly) {
  OpenAtEpisode();
  tScreenGlobeMenu::InitialisePreLoad();
  // The bar is switched on before the display starts, so that switching it off can be seen. The
  // run takes its first reading after the start, which is why the release build's list begins with
  // 0.
  tScreenGlobeMenu::DisplayMenuBar(true);
  Globe()->StartUnlockDisplay(tUD::PUZZLE_UNLOCK_SLIDER);
  const tRun Run = RunToEnd();
#if ORBIAN_RELEASE_BUILD
  // Off at the start, on at the first pause's end (the second asks for
  // what is already shown), off at the credits stage.
  EXPECT_EQ(Run.m_Bar, (std::vector<int32_t>{0, 1, 0}));
#else
  // A single entry means that no change was seen in the whole run: the bar stays as it was set.
  EXPECT_EQ(Run.m_Bar, (std::vector<int32_t>{1}));
#endif
}

}  // namespace
