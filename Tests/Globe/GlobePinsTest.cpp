// The globe's pins: the array built from the content, which pins show, the
// nearest pin and selection, choosing a pin, the icon texts and matrices of
// the episode locator's points.
#include <cmath>
#include <string>
#include <vector>

#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "GlobeFixture.h"
#include "Globe/GlobeUtils.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "QFWorld/QFWorld.h"

namespace {

// Builds a small two-series database as text, opens the globe on it and checks which pins exist,
// show, can be chosen and where they are drawn. A test edits m_Content and the fixture's flags
// before Open, changes progression after it, and then calls SetCurrentFilter with force, since the
// pins' visibility and icon texts are brought up to date there and not when progression changes.
// Pins are addressed by their place in the array, and much of the globe's inner state is read or
// set directly through tGA.
typedef tGlobePosition tPin;
// Dividing kilometres by this radius gives the angle on the sphere in radians: 300 km is about
// 0.047.
constexpr float EARTH_KM = 6371.0f;

// Two series: the first with episodes 100 (its clue 1, unlocking 101) and
// 101 and a slide, jigsaw and squares puzzle; the second with episode 200.
std::string TwoSeries() {
  // The clue's pin takes its place from episode 100's clue_latitude and clue_longitude, 5 and 40;
  // the clue record at the end holds no position and is tied to the episode by episode_id.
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

// The pins of the two-series content, by their places in the array.
enum : int32_t { HOME, E100, E101, E200, SLIDE, JIGSAW, SQUARES, CLUE, PINS };

// Fixture for the two-series content, with short ways to reach the progression, the episodes and
// the pins.
class GlobePins : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    // Open builds the pins from this text, so a test that wants other content must replace or edit
    // it before calling Open.
    m_Content = TwoSeries();
  }
  tDBPackage::tProgression& Progression() { return tDBPackage::Get().GetProgression(); }
  const tDBEpisode* Episode(int32_t ID) { return tDBPackage::Get().GetEpisodeByID(ID); }
  // Looks the pin up afresh on each call, so a check after a rebuild reads the current state. The
  // index is not checked here.
  const tPin& Pin(int32_t n) { return tGA::Pins(Globe())[n]; }
  // The series' jigsaw moved to its third level, whose withheld pieces are
  // all still locked after the fixture's fresh cut (the first two levels
  // never lock).
  void UseTheLockedJigsaw() {
    // The text must match the fixture's puzzle record exactly, or find fails and the first
    // assertion reports it. An ASSERT leaves only this helper, not the test that called it.
    const std::string From = "jigsaw_level 1 progression_index 0";
    const size_t At = m_Content.find(From);
    ASSERT_NE(At, std::string::npos);
    m_Content.replace(At, From.size(), "jigsaw_level 1 progression_index 2");
    // Confirms the premise of the callers: puzzle 0 at level index 2, the third level, starts out
    // locked.
    ASSERT_TRUE(g_JigsawManager.IsLocked(0, 2, false));
  }
  // One flag for each pin, hidden ones included, in array order, so comparing with a vector of
  // PINS flags also catches a wrong number of pins.
  std::vector<bool> Shown() {
    std::vector<bool> v;
    for (int32_t n = 0; n < Globe()->GetNumPoints(); ++n) v.push_back(Pin(n).IsVisible());
    return v;
  }
  // Faces the place d km north (south when negative) of pin n.
  void FaceNorthOf(int32_t n, float fKm) {
    const pvector2d v = Globe()->GetPointPos(n);
    // The rotation holds the longitude negated and the latitude as it is. For episode 100 and -850
    // km that is X = -0.628 and Y = 0.017 - 0.133 = -0.116 radians. It is written straight into
    // the globe, so no go-to is started.
    tGA::Rotation(Globe()) = pvector2d(-v.X, v.Y + fKm / EARTH_KM);
  }
};

TEST_F(GlobePins, WithNoContentOnlyHomeIsThereAndShown) {
  m_Content = "";
  Open();
  ASSERT_EQ(Globe()->GetNumPoints(), 1);
  EXPECT_EQ(Pin(0).GetObjectType(), tPin::OBJECT_TYPE_HOME);
  EXPECT_TRUE(Pin(0).IsVisible());
  // Home at 77.02 W, 38.89 N in radians: X is the longitude, Y the latitude.
  EXPECT_NEAR(Pin(0).GetLocation().X, -1.3442526f, 1e-6f);
  EXPECT_NEAR(Pin(0).GetLocation().Y, 0.6787586f, 1e-6f);
  EXPECT_STREQ(Globe()->GetEpisodeIcon(0), "{//gui/ingame/episode_icon_home}");
}

// The order is home, then the episodes series by series, then the puzzles, and the clues last; the
// enum's values depend on it.
TEST_F(GlobePins, TheArrayHoldsHomeEpisodesPuzzlesAndCluesInOrder) {
  Open();
  ASSERT_EQ(Globe()->GetNumDbLocations(), PINS);
  ASSERT_EQ(Globe()->GetNumPoints(), PINS);
  const struct {
    tPin::tObjectType m_Type;
    float m_Lat, m_Long;
  } Expected[PINS] = {{tPin::OBJECT_TYPE_HOME, 38.89f, -77.02f},    {tPin::OBJECT_TYPE_EPISODE, 1, 36},
                      {tPin::OBJECT_TYPE_EPISODE, -3, -60},         {tPin::OBJECT_TYPE_EPISODE, 40, 116},
                      {tPin::OBJECT_TYPE_SLIDEPUZZLE, 10, 10},      {tPin::OBJECT_TYPE_JIGSAWPUZZLE, 20, 20},
                      {tPin::OBJECT_TYPE_SQUAREPUZZLE, 30, 30},     {tPin::OBJECT_TYPE_CRYPTIC, 5, 40}};
  for (int32_t n = 0; n < PINS; ++n) {
    EXPECT_EQ(Pin(n).GetObjectType(), Expected[n].m_Type) << n;
    // The table is in degrees with the latitude first, while a location has the longitude in X:
    // episode 100's 36 degrees must come out as 0.628 in X.
    EXPECT_NEAR(Pin(n).GetLocation().X, Expected[n].m_Long * DEG, 1e-4f) << n;
    EXPECT_NEAR(Pin(n).GetLocation().Y, Expected[n].m_Lat * DEG, 1e-4f) << n;
  }
  EXPECT_EQ(Pin(E100).GetObject(), Episode(100));
  // A clue's pin points at the clue itself, not at the episode it belongs to.
  EXPECT_EQ(Pin(CLUE).GetObject(), Episode(100)->GetCrypticClue());
  EXPECT_EQ(Pin(HOME).GetObject(), nullptr);
}

TEST_F(GlobePins, AnOpenClueHidesItsEpisodeAndShowsItsPinUnlessItsUnlockWaits) {
  m_bUnlockAll = false;
  UseTheLockedJigsaw();
  Open();
  Progression().UnlockSeries(tDBPackage::Get().GetSeries(0));
  // The filter is already -1 or may be, and an unchanged filter does nothing, so the force flag is
  // what makes the unlocked series reach the pins.
  Globe()->SetCurrentFilter(-1, true);
  ASSERT_TRUE(Progression().IsEpisodeUnlocked(Episode(100)));
  ASSERT_FALSE(Progression().IsCrypticClueCompleted(Episode(100)->GetCrypticClue()));
  // Home, the series' starter slide puzzle and the clue.
  std::vector<bool> Want(PINS, false);
  Want[HOME] = Want[SLIDE] = Want[CLUE] = true;
  EXPECT_EQ(Shown(), Want);

  // The episode's unlock still to be announced: the clue waits with it.
  Progression().EnqueueEvent(tDBPackage::EpisodeUnlocked, Episode(100));
  Globe()->SetCurrentFilter(-1, true);
  Want[CLUE] = false;
  EXPECT_EQ(Shown(), Want);
  EXPECT_TRUE(tGA::UnlockDisplay(Globe()).m_bWaitingToShowCryptic);
  // Shows the waiting clue directly and clears the flag, although the unlock event is still in the
  // queue and no filter call is made.
  Globe()->ShowUnlockedCrypticClues();
  EXPECT_TRUE(Pin(CLUE).IsVisible());
  EXPECT_FALSE(tGA::UnlockDisplay(Globe()).m_bWaitingToShowCryptic);

  // Without the globe extras no clue or puzzle shows.
  Progression().ClearEvents();
  tGA::Extras(Globe()) = false;
  Globe()->SetCurrentFilter(-1, true);
  Want[CLUE] = Want[SLIDE] = false;
  EXPECT_EQ(Shown(), Want);
}

TEST_F(GlobePins, TheFilterHidesASeriesButNeverHomeAndForgetsTheNearestPin) {
  Open();
  tDBPackage::tProgression& rP = Progression();
  for (int32_t s = 0; s < 2; ++s) rP.UnlockAllPuzzlesByCheating(tDBPackage::Get().GetSeries(s));
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_EQ(Shown(), std::vector<bool>(PINS, true)) << "a solved clue shows beside its episode";
  // Set by hand, so that the -1 below shows the filter change cleared it.
  tGA::NearestTarget(Globe()) = E100;
  // The filter is a mask with one bit for each series index: 2 is bit 1, the second series, which
  // leaves episode 200 beside home.
  Globe()->SetCurrentFilter(2, false);
  EXPECT_EQ(Shown(), std::vector<bool>({true, false, false, true, false, false, false, false}));
  EXPECT_EQ(tGA::NearestTarget(Globe()), -1);
  EXPECT_EQ(tGA::Filter(Globe()), 2u);
  // The same filter again changes nothing unless forced.
  tGA::NearestTarget(Globe()) = E200;
  Globe()->SetCurrentFilter(2, false);
  EXPECT_EQ(tGA::NearestTarget(Globe()), E200);
  Globe()->SetCurrentFilter(0, false);
  EXPECT_EQ(Shown(), std::vector<bool>({true, false, false, false, false, false, false, false}));
}

// A series' index is its place in the content, so 33 series are needed to reach index 32, one past
// the last bit of a 32-bit mask. Even -1, with every bit set, does not show its episode.
TEST_F(GlobePins, ASeriesIndexOf32MatchesNoFilterBit) {
  std::string Content;
  for (int32_t s = 1; s <= 33; ++s)
    Content += "series { series_id " + std::to_string(s) + " name_string_id \"S\" }\n";
  Content += "episode { episode_id 100 name_string_id \"E\" series_id 33 package_id 1 order 0 latitude 1"
             " longitude 2 progression_index 0 unlock_episode_ids [] }\n";
  m_Content = Content;
  Open();
  ASSERT_EQ(Globe()->GetNumPoints(), 2);
  ASSERT_EQ(tDBPackage::Get().GetSeriesByID(33)->GetIndex(), 32);
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_FALSE(Pin(1).IsVisible());
}

TEST_F(GlobePins, AHiddenSlidePuzzleCompetesOnlyFullyZoomedIn) {
  m_bUnlockAll = false;
  Open();
  ASSERT_FALSE(Progression().IsSlidePuzzleUnlocked(static_cast<const tDBPuzzle*>(Pin(SLIDE).GetObject())));
  const pvector2d v = Pin(SLIDE).GetLocation();
  // The limit is inclusive: at a camera height of 170 the hidden puzzle is found, at 170.01 it is
  // not. The -1 here only marks the second case, where another pin may still be the nearest.
  for (const auto& [fHeight, Want] : {std::pair{170.0f, int32_t(SLIDE)}, std::pair{170.01f, int32_t(-1)}}) {
    Cursor()->SetCameraHeightOnly(fHeight);
    // The last argument lets hidden pins compete; the aim is the puzzle's own place, so distance
    // cannot rule it out.
    const int32_t n = Globe()->CalculateNearestTarget(v.X, v.Y, nullptr, true);
    if (Want == -1)
      EXPECT_NE(n, SLIDE) << fHeight;
    else
      EXPECT_EQ(n, Want) << fHeight;
    EXPECT_NE(Globe()->CalculateNearestTarget(v.X, v.Y, nullptr, false), SLIDE) << "never without the hidden pins";
  }
}

TEST_F(GlobePins, IconTextsNameTheBestScoreAndTheKind) {
  Open();
  const tDBEpisode* p = Episode(100);
  // The scores rise, so each one becomes the best when it is set. A single digit is padded: 7
  // gives icon_07.
  for (const auto& [Score, Text] : {std::pair{7, "{//gui/ingame/episode_icon_07}"},
                                    std::pair{10, "{//gui/ingame/episode_icon_10}"}}) {
    Progression().SetQuizScore(p, 0, Score, 10, 1);
    Globe()->SetCurrentFilter(-1, true);
    EXPECT_STREQ(Pin(E100).GetIconStr(), Text) << Score;
  }
  EXPECT_STREQ(Pin(E101).GetIconStr(), "{//gui/ingame/episode_icon_00}") << "never played";
  const struct {
    tPin::tObjectType m_Type;
    const char* m_pText;
  } Kinds[] = {{tPin::OBJECT_TYPE_HOME, "home"},           {tPin::OBJECT_TYPE_ZANTICCARD, "zantic"},
               {tPin::OBJECT_TYPE_SLIDEPUZZLE, "slider"},  {tPin::OBJECT_TYPE_JIGSAWPUZZLE, "jigsaw"},
               {tPin::OBJECT_TYPE_JIGSAWPUZZLEPIECE, "jigsaw"}, {tPin::OBJECT_TYPE_SQUAREPUZZLE, "squares"},
               {tPin::OBJECT_TYPE_CRYPTIC, "cryptic"},     {tPin::OBJECT_TYPE_UNKNOWN, "cryptic"}};
  for (const auto& k : Kinds) {
    // This local hides the fixture's Pin function inside the loop. It has a type but no object,
    // which is enough for these kinds.
    tPin Pin;
    Pin.SetObjectType(k.m_Type);
    EXPECT_EQ(std::string(Pin.GetIconStr()), std::string("{//gui/ingame/episode_icon_") + k.m_pText + "}");
  }
  tPin NoEpisode;
  NoEpisode.SetObjectType(tPin::OBJECT_TYPE_EPISODE);
  EXPECT_STREQ(NoEpisode.GetIconStr(), "") << "no change without an episode";
}

TEST_F(GlobePins, ASelectedPinIsTheNearestWithinItsDistance) {
  m_bUnlockAll = false;
  Open();
  Progression().UnlockAllEpisodesByCheating(tDBPackage::Get().GetSeries(1));
  Progression().UnlockSeries(tDBPackage::Get().GetSeries(0));
  Globe()->SetCurrentFilter(-1, true);
  ASSERT_TRUE(Pin(E200).IsVisible());
  ASSERT_FALSE(Pin(E100).IsVisible()) << "its clue is open: hidden, yet it competes";
  // A visible pin within 1200 km; a hidden one within the difficulty's
  // distance (no profile: the middle one's 900 km).
  const struct {
    int32_t m_Pin;
    float m_Km;
    bool m_bSelected;
  } Cases[] = {{E200, 1199.0f, true}, {E200, 1201.0f, false}, {E100, -850.0f, true}, {E100, -950.0f, false}};
  for (const auto& c : Cases) {
    FaceNorthOf(c.m_Pin, c.m_Km);
    EXPECT_EQ(Globe()->IsTargetSelected(c.m_Pin), c.m_bSelected) << c.m_Pin << " at " << c.m_Km;
  }
  // An index below zero or one past the last pin is answered with false.
  EXPECT_FALSE(Globe()->IsTargetSelected(-1));
  EXPECT_FALSE(Globe()->IsTargetSelected(PINS));
}

TEST_F(GlobePins, ChoosingAnEpisodeWithAnOpenClueSolvesItAndOpensNothing) {
  m_bUnlockAll = false;
  Open();
  Progression().UnlockSeries(tDBPackage::Get().GetSeries(0));
  Globe()->SetCurrentFilter(-1, true);
  // Drops the events the unlocking may have queued, so the single event counted below is the one
  // from choosing the pin.
  Progression().ClearEvents();
  FaceNorthOf(E100, 0.0f);
  Globe()->SelectTarget(E100);
  EXPECT_TRUE(Progression().IsCrypticClueCompleted(Episode(100)->GetCrypticClue()));
  ASSERT_EQ(Progression().GetNumEvents(), 1);
  EXPECT_EQ(Progression().PeekEvent(0)->m_Type, tDBPackage::CrypticClueCompleted);
  EXPECT_TRUE(Pin(E100).IsVisible()) << "the pins were rebuilt";
  EXPECT_FALSE(tGA::IsWaitingForTransition(Globe()));
  EXPECT_TRUE(tGA::DestReached(Globe())) << "already at the front: no go-to";
}

TEST_F(GlobePins, ChoosingAPinWaitsForTheTransitionAndGoesThereUnlessAtTheFront) {
  Open();
  // 300 km is within a visible pin's 1200 km, so the choice is accepted, yet far enough from the
  // front that a go-to is needed.
  FaceNorthOf(E101, 300.0f);
  Globe()->SelectTarget(E101);
  EXPECT_TRUE(tGA::IsWaitingForTransition(Globe()));
  EXPECT_EQ(tGA::TransitionTarget(Globe()), E101);
  EXPECT_FALSE(tGA::DestReached(Globe()));
  // The go-to's target is in rotation terms, with the longitude negated: 60 W becomes about
  // +1.047.
  EXPECT_NEAR(tGA::GotoLoc(Globe()).X, -Pin(E101).GetLocation().X, 1e-6f);
  EXPECT_NEAR(tGA::GotoLoc(Globe()).Y, Pin(E101).GetLocation().Y, 1e-6f);
}

TEST_F(GlobePins, GoToPinCountsTheVisiblePinsOfItsType) {
  Open();
  Globe()->SetCurrentFilter(-1, true);
  // The index counts from zero among the visible episodes, so 1 is episode 101.
  Globe()->GoToPin(1, tPin::OBJECT_TYPE_EPISODE);
  EXPECT_FALSE(tGA::DestReached(Globe()));
  EXPECT_NEAR(tGA::GotoLoc(Globe()).X, -Pin(E101).GetLocation().X, 1e-6f);
  for (int32_t n : {5, -1}) {
    // The go-to to episode 101 has not ended, so the globe is first put back to rest; DestReached
    // then tells whether an index out of range began a new one.
    Globe()->RotateGlobeAbs(0.0f, 0.0f);
    Globe()->GoToPin(n, tPin::OBJECT_TYPE_EPISODE);
    EXPECT_TRUE(tGA::DestReached(Globe())) << n;
  }
}

TEST_F(GlobePins, TheLocatorsPointsAreTheIconsThenTheVisiblePinsAtTheirMatrices) {
  Open();
  Globe()->SetCurrentFilter(-1, true);
  const int32_t Visible = Globe()->GetNumVisiblePoints();
  EXPECT_EQ(Visible, PINS - 1) << "all but the squares puzzle, not unlocked";
  tGlobeUnlockDisplay& rUnlock = tGA::UnlockDisplay(Globe());
  rUnlock.m_PositionList[0].SetObjectType(tPin::OBJECT_TYPE_ZANTICCARD);
  // The animating icons take the first point numbers and push the pins up by one: the icon is
  // point 0, home 1 and episode 100 point 2.
  rUnlock.m_nAnimatingIcons = 1;
  EXPECT_EQ(Globe()->GetNumVisiblePoints(), Visible + 1);
  EXPECT_STREQ(Globe()->GetEpisodeIcon(0), "{//gui/ingame/episode_icon_zantic}");
  EXPECT_STREQ(Globe()->GetEpisodeIcon(1), "{//gui/ingame/episode_icon_home}");
  // With one icon and seven visible pins the points run from 0 to 7, so Visible + 1 is the first
  // index past the end.
  EXPECT_STREQ(Globe()->GetEpisodeIcon(Visible + 1), "");
  EXPECT_STREQ(Globe()->GetEpisodeIcon(-1), "");

  // Point 2 is episode 100: G · turn to its place · lift · scale.
  const pvector2d v = Pin(E100).GetLocation();
  msmatrix Turn, Lift, Scale, Want = *QFMatrix_GetUnity();
  // The tilt is measured from the pole: latitude 1 gives 89 degrees, and the pole itself would
  // give none.
  tGlobeUtils::CreateIR(&Turn, tGlobeUtils::HALF_PI - v.Y, 0.0f, v.X);
  QFMatrix_CreateIT(&Lift, 0.0f, 0.0f, 111.0f);
  QFMatrix_CreateIS(&Scale, 0.061f, 0.061f, 0.061f);
  QFMatrix_Multiply(&Want, tGA::GlobeNode(Globe())->GetWorldMatrix(), &Turn);
  QFMatrix_Multiply(&Want, &Want, &Lift);
  // The scale comes last so that the lift keeps its full 111; the other way round it would shrink
  // to about 6.8.
  QFMatrix_Multiply(&Want, &Want, &Scale);
  msmatrix Got = *QFMatrix_GetUnity();
  Globe()->SetEpisodeMatrix(2, &Got);
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(Got[i], Want[i], 1e-5f) << i;

  // An animating pin vanishes while the window shows; an icon never does.
  tGA::Pins(Globe())[E100].SetAnimating(true);
  tGA::Pins(Globe())[E100].SetAnimLocation(v);
  tGA::LocationInfo(Globe()).m_fScale = 0.1f;
  Globe()->SetEpisodeMatrix(2, &Got);
  EXPECT_NEAR(Got[0], 0.0f, 1e-6f);
  rUnlock.m_PositionList[0].SetAnimating(true);
  Globe()->SetEpisodeMatrix(0, &Got);
  // Three elements are summed because the turn can leave a single one near zero even when the icon
  // has its size.
  EXPECT_GT(std::fabs(Got[0]) + std::fabs(Got[1]) + std::fabs(Got[2]), 0.01f);

  // Outside the points nothing is written.
  msmatrix Untouched = *QFMatrix_GetUnity();
  Globe()->SetEpisodeMatrix(-1, &Untouched);
  Globe()->SetEpisodeMatrix(Visible + 1, &Untouched);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(Untouched[i], (*QFMatrix_GetUnity())[i]);
}

TEST_F(GlobePins, PuzzlesCountAsUnlockedByTheirKindsRules) {
  Open();
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_TRUE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_SLIDEPUZZLE)) << "the series' starter";
  EXPECT_FALSE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_SQUAREPUZZLE));
  EXPECT_FALSE(Globe()->AllSquarePuzzlesUnlocked());
  EXPECT_TRUE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_JIGSAWPUZZLE)) << "a first level never locks";
  EXPECT_TRUE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_EPISODE));
  EXPECT_TRUE(Pin(JIGSAW).IsVisible());
  // Series one's squares puzzle outside the filter does not count.
  Globe()->SetCurrentFilter(2, false);
  // The second series has no squares puzzle, so with nothing left to count the answer is true.
  EXPECT_TRUE(Globe()->AllSquarePuzzlesUnlocked());
  Progression().UnlockAllPuzzlesByCheating(tDBPackage::Get().GetSeries(0));
  EXPECT_TRUE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_SLIDEPUZZLE));
  EXPECT_TRUE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_SQUAREPUZZLE));
}

TEST_F(GlobePins, ALockedJigsawShowsNoPinUntilAPieceIsHandedOut) {
  UseTheLockedJigsaw();
  Open();
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_FALSE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_JIGSAWPUZZLE));
  EXPECT_FALSE(Pin(JIGSAW).IsVisible()) << "a locked jigsaw shows no pin";
  // The level comes first here, 2 being the third level set by UseTheLockedJigsaw, while IsLocked
  // there takes it second.
  ASSERT_TRUE(JigsawManager::GetJigsaw(2, 0, false)->UnlockAPiece());
  // This query follows the jigsaw's state at once, but the pin needs the forced filter call below
  // before it shows.
  EXPECT_TRUE(Globe()->HaveAllPuzzlesBeenUnlocked(tPin::OBJECT_TYPE_JIGSAWPUZZLE));
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_TRUE(Pin(JIGSAW).IsVisible()) << "one piece handed out unlocks it";
  // Cut afresh, every piece withheld again: locked once more.
  JigsawManager::GenerateJigsaws();
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_FALSE(Pin(JIGSAW).IsVisible());
}

TEST_F(GlobePins, APositionThatIsNotANumberIsZeroAndReported) {
  m_Content = GlobeFixture::Content({{1.0f, 2.0f}}) +
              "episode { episode_id 101 name_string_id \"N\" series_id 1 package_id 1 order 1 latitude nan"
              " longitude inf progression_index 1 }\n";
  Open();
  // Home, the valid episode and the bad one: the bad position does not drop the episode, whose pin
  // is number 2.
  ASSERT_EQ(Globe()->GetNumPoints(), 3);
  EXPECT_EQ(Pin(2).GetLocation().X, 0.0f);
  EXPECT_EQ(Pin(2).GetLocation().Y, 0.0f);
  // The report naming the episode comes from an assert, so it can be looked for only in builds
  // that have asserts on; the zeroed position is expected in all.
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("episode 101", true)) << m_Asserts.Describe();
  }
}

}  // namespace
