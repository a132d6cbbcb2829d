// The globe's arcs: lines along great circles as ribbon trails, fixed and
// growing, the link lines of the pins, their turn with the globe and their
// removal.
#include <cmath>
#include <string>

#include "DB/DBPackage.h"
#include "GlobeFixture.h"
#include "Globe/GlobeArcMgr.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLControl3.h"
#include "QFSwoosh/QFSwoosh.h"
#include "QFWorld/QFWorld.h"

namespace {

// The radius of the sphere built by GlobeFixture::GlobeModel. The lines lie one unit above it, so
// their points are expected at a distance of 111 from the centre.
constexpr float RADIUS = 110.0f;

// Longitude comes first here, while GlobeFixture::Content takes latitude first. Degrees go in and
// radians come out: Place(0, 35) gives (0, 0.611).
pvector2d Place(float fLongDeg, float fLatDeg) { return pvector2d(fLongDeg * DEG, fLatDeg * DEG); }

// The tests work with two kinds of line: arcs they create and destroy themselves, and the arcs
// that the globe's own manager builds for the pins, read through Arcs().
class GlobeArcs : public GlobeFixture {
 protected:
  // The world position of a model point of a line's node.
  static pvector World(const tGlobeArc& rArc, const pvector& v) {
    pvector w;
    // The points of a line are stored in the frame of its node, so they have to pass through the
    // node's world matrix before they can be compared with anything placed in the world.
    QFVector_TransformCoord(&w, &v, rArc.GetNode()->GetWorldMatrix());
    return w;
  }
  const tGlobeArcMgr& Arcs() { return Globe()->GetGlobeArcs(); }
};

TEST_F(GlobeArcs, AFixedLineFillsExactlyItsTrailsRoom) {
  Open();
  tGlobeArc Arc;
  // The 35 degrees are cut into 10 segments of 3.5 degrees. Ten segments need 11 points, and the
  // texture repeat is expected to equal the number of points.
  Arc.CreateLine(Place(0, 0), Place(0, 35), RADIUS, 0, false);
  ASSERT_EQ(Arc.GetMaxSteps(), 10);
  ASSERT_NE(Arc.GetSwoosh(), nullptr);
  EXPECT_EQ(Arc.GetSwoosh()->GetMaxPoints(), 11);
  EXPECT_EQ(Arc.GetSwoosh()->GetNumPoints(), 11);
  EXPECT_FLOAT_EQ(Arc.GetSwoosh()->GetTextureRepeat(), 11.0f);
  EXPECT_FALSE(Arc.IsAnimating());
  const tQFSwoosh::tSwooshPoint* p = Arc.GetSwoosh()->GetPoints();
  for (int32_t k = 0; k < 11; ++k) {
    const pvector v(p[k].Position);
    // The product of a vector with itself is its squared length, so the root is the distance from
    // the globe's centre.
    EXPECT_NEAR(std::sqrt(v * v), RADIUS + 1.0f, 1e-3f) << "on the lifted sphere " << k;
    EXPECT_EQ(p[k].TaperWidth, 3.0f);
    EXPECT_EQ(p[k].Colour, 0xFFFFFFFFu);
  }
  // Index 10 is the last of the 11 points and has to coincide with the arc's own end.
  EXPECT_NEAR(pvector(p[10].Position).X, Arc.GetEnd().X, 1e-5f);
  EXPECT_STRCASEEQ(Arc.GetNode()->GetName(), "Line_0");
}

TEST_F(GlobeArcs, AGrowingLineOfOneOrTwoSegmentsIsDrawnWhole) {
  Open();
  // 4 degrees make one segment and 7 degrees make two. Although growth is asked for, such a line
  // starts with its full 2 or 3 points, is not animating and carries the plain "Line_" name.
  for (const auto& [fLat, Steps] : {std::pair{4.0f, 1}, std::pair{7.0f, 2}}) {
    tGlobeArc Arc;
    Arc.CreateLine(Place(10, 0), Place(10, fLat), RADIUS, 3, true);
    EXPECT_EQ(Arc.GetMaxSteps(), Steps);
    EXPECT_FALSE(Arc.IsAnimating()) << fLat;
    EXPECT_EQ(Arc.GetSwoosh()->GetNumPoints(), Steps + 1);
    EXPECT_STRCASEEQ(Arc.GetNode()->GetName(), "Line_3");
  }
}

TEST_F(GlobeArcs, AGrowingLineOfTenSegmentsGrowsOneAnUpdateThenPlotsItsEnd) {
  Open();
  tGlobeArc Arc;
  Arc.CreateLine(Place(0, 0), Place(0, 35), RADIUS, 7, true);
  ASSERT_EQ(Arc.GetMaxSteps(), 10);
  EXPECT_TRUE(Arc.IsAnimating());
  EXPECT_STRCASEEQ(Arc.GetNode()->GetName(), "Anim_Line_7");
  // Growth starts from a single segment, which is two points. The texture repeat follows the
  // visible points and not the room for 11, so the pattern is not stretched while the line grows.
  EXPECT_EQ(Arc.GetSwoosh()->GetNumPoints(), 2);
  EXPECT_FLOAT_EQ(Arc.GetSwoosh()->GetTextureRepeat(), 2.0f);
  // The repeat is 3 after the first update and 10 after the eighth. The ninth update plots the end
  // and brings it to 11, so a line of ten segments takes nine updates.
  for (int32_t Update = 1; Update <= 9; ++Update) {
    // Checked ahead of the update, so the line must still count as growing right up to the ninth
    // call, which finishes it.
    EXPECT_TRUE(Arc.IsAnimating()) << Update;
    Arc.UpdateLineAnimation(RADIUS);
    const float Want = Update < 9 ? static_cast<float>(Update + 2) : 11.0f;
    EXPECT_FLOAT_EQ(Arc.GetSwoosh()->GetTextureRepeat(), Want) << Update;
  }
  EXPECT_FALSE(Arc.IsAnimating());
  EXPECT_EQ(Arc.GetSwoosh()->GetNumPoints(), 11);
  Arc.UpdateLineAnimation(RADIUS);
  EXPECT_EQ(Arc.GetSwoosh()->GetNumPoints(), 11) << "a finished line stays";
}

TEST_F(GlobeArcs, NearAndOppositePlacesMakeLinesWithoutNaN) {
  Open();
  // Equal and opposite places are the hard cases: their directions are parallel, so they fix no
  // single great circle and a cross product of the two has no length to normalise.
  tGlobeArc Near, Opposite, Same;
  Near.CreateLine(Place(0, 0), Place(0, 2), RADIUS, 0, true);
  // 2 degrees is less than one usual segment, yet one segment remains the minimum, so a line has
  // at least its two end points.
  EXPECT_EQ(Near.GetMaxSteps(), 1);
  EXPECT_EQ(Near.GetSwoosh()->GetMaxPoints(), 2);
  EXPECT_EQ(Near.GetSwoosh()->GetNumPoints(), 2);
  EXPECT_FLOAT_EQ(Near.GetSwoosh()->GetTextureRepeat(), 2.0f);
  EXPECT_FALSE(Near.IsAnimating());
  Same.CreateLine(Place(5, 5), Place(5, 5), RADIUS, 1, false);
  // Start and end coincide, and the line still holds two points.
  EXPECT_EQ(Same.GetSwoosh()->GetNumPoints(), 2);
  Opposite.CreateLine(Place(0, 0), Place(180, 0), RADIUS, 2, false);
  // 180 degrees in 52 segments is about 3.46 degrees each, which puts point 26 exactly halfway.
  EXPECT_EQ(Opposite.GetMaxSteps(), 52);
  const tQFSwoosh::tSwooshPoint* p = Opposite.GetSwoosh()->GetPoints();
  for (int32_t k = 0; k < Opposite.GetSwoosh()->GetNumPoints(); ++k) {
    const pvector v(p[k].Position);
    ASSERT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z)) << k;
    EXPECT_NEAR(std::sqrt(v * v), RADIUS + 1.0f, 1e-2f) << k;
  }
  const pvector vMid(p[26].Position);
  // A quarter turn makes the dot product zero. Both vectors are about 111 long, so a product of 5
  // out of 12321 allows an error of roughly 0.02 degrees.
  EXPECT_NEAR(vMid * Opposite.GetStart(), 0.0f, 5.0f) << "halfway round: a quarter turn from the start";
}

TEST_F(GlobeArcs, TheLinesNodeTurnsWithTheGlobe) {
  Open();
  tGlobeArc Arc;
  Arc.CreateLine(Place(0, 0), Place(0, 35), RADIUS, 0, false);
  Arc.UpdateLine(pvector2d(0.3f, 0.2f));
  msmatrix Lat, Long, Want = *QFMatrix_GetUnity();
  // The second component of the rotation goes in as the first angle, and the first component goes
  // in negated as the last angle.
  tGlobeUtils::CreateIR(&Lat, 0.2f, 0.0f, 0.0f);
  tGlobeUtils::CreateIR(&Long, 0.0f, 0.0f, -0.3f);
  // Matrix products depend on their order, so the expected matrix has to be built as Lat times
  // Long, not the reverse.
  QFMatrix_Multiply(&Want, &Lat, &Long);
  const msmatrix* pGot = Arc.GetNode()->GetLocator().GetMatrix();
  ASSERT_NE(pGot, nullptr);
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR((*pGot)[i], Want[i], 1e-6f) << i;
}

TEST_F(GlobeArcs, AMissingTextureIsReportedAndTheLineBuiltUntextured) {
  // Has to be set before Open, which decides there which packages to load. Without the pictures
  // package the line has no texture to find.
  m_bLinePicture = false;
  Open();
  tGlobeArc Arc;
  Arc.CreateLine(Place(0, 0), Place(0, 35), RADIUS, 0, false);
  EXPECT_EQ(Arc.GetSwoosh()->GetBitmap(), nullptr);
  EXPECT_EQ(Arc.GetSwoosh()->GetNumPoints(), 11);
  // The report can be looked for only where kAssertsOn holds. The untextured line of 11 points is
  // expected in either case.
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Unable to find globe line texture", true)) << m_Asserts.Describe();
  }
}

TEST_F(GlobeArcs, TheSampleDiscsLineTextureIsFound) {
  Open();
  tGlobeArc Arc;
  Arc.CreateLine(Place(0, 0), Place(0, 35), RADIUS, 0, false);
  EXPECT_NE(Arc.GetSwoosh()->GetBitmap(), nullptr);
  EXPECT_FALSE(m_Asserts.Contains("Unable to find globe line texture", true));
}

TEST_F(GlobeArcs, WithoutTheGlobeControlALineHangsNowhereAndIsFreedWhole) {
  // No screen: the globe control does not exist.
  tGlobeArc Arc;
  Arc.CreateLine(Place(0, 0), Place(0, 35), RADIUS, 0, false);
  ASSERT_NE(Arc.GetNode(), nullptr);
  // With no control there is no world to hang in, so the node stays without a parent, but the node
  // itself is still made.
  EXPECT_EQ(Arc.GetNode()->GetpParent(), nullptr);
  Arc.DestroyLine();
  EXPECT_EQ(Arc.GetNode(), nullptr);
  EXPECT_EQ(Arc.GetSwoosh(), nullptr);
  // The node was registered under its name. Finding nothing under that name shows that DestroyLine
  // gave up the last reference as well as clearing the arc's pointers.
  EXPECT_EQ(tQFAssetPool::Find<tQFWorldNode_List>("Line_0"), nullptr) << "no reference held";
}

TEST_F(GlobeArcs, WithTheGlobeControlALineHangsInItsWorldAndLeavesIt) {
  Open();
  tGlobeArc Arc;
  Arc.CreateLine(Place(0, 0), Place(0, 35), RADIUS, 0, false);
  // The parent must be the control's world node, the same node that Open passes to the globe when
  // it binds it.
  EXPECT_EQ(Arc.GetNode()->GetpParent(), tMLControl3::GetWorldNode(Control()));
  Arc.DestroyLine();
  EXPECT_EQ(tQFAssetPool::Find<tQFWorldNode_List>("Line_0"), nullptr);
}

TEST_F(GlobeArcs, AFirstEpisodeWithNoLinksGetsOneLineToHome) {
  // One episode at latitude 1, longitude 36, with progression index 0 and no unlock list.
  m_Content = Content({{1.0f, 36.0f}});
  Open();
  ASSERT_EQ(Arcs().GetNumVisibleLines(), 1);
  pvector vHome, vEpisode;
  tGlobeUtils::ConvertLonLatToGlobePos(tGlobeMgr::HOME_ROTATION_X, tGlobeMgr::HOME_ROTATION_Y, RADIUS + 1.0f, vHome);
  // Globe positions are computed from rotation angles, whose sign is opposite to the longitude: 36
  // degrees goes in as -36. The home constants are rotations already and go in unchanged.
  tGlobeUtils::ConvertLonLatToGlobePos(-36.0f * DEG, 1.0f * DEG, RADIUS + 1.0f, vEpisode);
  const tGlobeArc& rArc = Arcs().GetArc(0);
  // This is a squared distance, so 1e-4 lets the points lie 0.01 units apart.
  EXPECT_NEAR((rArc.GetStart() - vEpisode) * (rArc.GetStart() - vEpisode), 0.0f, 1e-4f);
  EXPECT_NEAR((rArc.GetEnd() - vHome) * (rArc.GetEnd() - vHome), 0.0f, 1e-4f);
}

TEST_F(GlobeArcs, LinksFollowTheUnlockListsExceptToAnUnlockStillToBeAnnounced) {
  m_Content =
      "series { series_id 1 name_string_id \"S\" }\n"
      "episode { episode_id 100 name_string_id \"A\" series_id 1 package_id 1 order 0 latitude 1 longitude 36"
      " progression_index 0 unlock_episode_ids [101 102] }\n"
      "episode { episode_id 101 name_string_id \"B\" series_id 1 package_id 1 order 1 latitude -3 longitude -60"
      " progression_index 1 unlock_episode_ids [] }\n"
      "episode { episode_id 102 name_string_id \"C\" series_id 1 package_id 1 order 2 latitude 40 longitude 10"
      " progression_index 2 clue_latitude 45 clue_longitude 12 unlock_episode_ids [] }\n"
      "clue { clue_id 1 string_id \"Clue\" package_id 1 episode_id 102 }\n";
  // The test unlocks the episodes itself, so that it can control which unlock events are queued
  // when the lines are built.
  m_bUnlockAll = false;
  Open();
  tDBPackage::tProgression& rP = tDBPackage::Get().GetProgression();
  rP.UnlockSeries(tDBPackage::Get().GetSeries(0));
  rP.UnlockAllEpisodesByCheating(tDBPackage::Get().GetSeries(0));
  // A queued EpisodeUnlocked event holds back the line into its episode, so the queue is emptied
  // before the first count.
  rP.ClearEvents();
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_EQ(Arcs().GetNumVisibleLines(), 4) << "home, and 100 to 101, 102 and 102's clue";
  // Announcing 101 is now pending, which takes the one line from 100 to 101 away: 4 becomes 3. The
  // filter is set again because that rebuilds the links.
  rP.EnqueueEvent(tDBPackage::EpisodeUnlocked, tDBPackage::Get().GetEpisodeByID(101));
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_EQ(Arcs().GetNumVisibleLines(), 3) << "no line into 101 yet";
  rP.ClearEvents();
  Globe()->SetCurrentFilter(0, false);
  EXPECT_EQ(Arcs().GetNumVisibleLines(), 0) << "no episode shows";
}

TEST_F(GlobeArcs, LinkBuildingStopsAtAHundredAndAFurtherGrowingLineIsRefused) {
  // Four series of 30 first episodes: 120 links to home.
  m_Content.clear();
  for (int32_t n = 0; n < 120; ++n) {
    // For n = 31 this gives series 2 and episode 131 with order 1, latitude 1 and longitude -58.
    // The series record is written at n = 0, 30, 60 and 90, ahead of its episodes.
    const int32_t Series = n / 30 + 1;
    if (n % 30 == 0) m_Content += "series { series_id " + std::to_string(Series) + " name_string_id \"S\" }\n";
    m_Content += "episode { episode_id " + std::to_string(100 + n) + " name_string_id \"E\" series_id " +
                 std::to_string(Series) + " package_id 1 order " + std::to_string(n % 30) + " latitude " +
                 std::to_string(n % 60 - 30) + " longitude " + std::to_string(n * 2 - 120) +
                 " progression_index " + std::to_string(n % 30) + " }\n";
  }
  Open();
  Globe()->SetCurrentFilter(-1, true);
  // The content asks for 120 links, and building stops quietly at the size of the array.
  EXPECT_EQ(Arcs().GetNumVisibleLines(), tGlobeArcMgr::MAX_ARCS);
  // A separate manager, filled by hand, tests the limit for growing lines without touching the
  // globe's own links.
  tGlobeArcMgr Lines;
  for (int32_t n = 0; n < tGlobeArcMgr::MAX_ARCS; ++n) Lines.CreateAnimatingGlobeLine(Place(0, 0), Place(0, 35), RADIUS);
  EXPECT_FALSE(Lines.FinishedAnimatingGlobeLines());
  Lines.CreateAnimatingGlobeLine(Place(0, 0), Place(0, 35), RADIUS);
  EXPECT_EQ(Lines.GetNumVisibleLines(), tGlobeArcMgr::MAX_ARCS);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("no growing line is made", true));
  }
  // Nine rounds are what one line of ten segments needs. They suffice for a hundred because a
  // round advances all the growing lines together.
  for (int32_t n = 0; n < 9; ++n) Lines.UpdateAnimatingGlobeLines(RADIUS);
  EXPECT_TRUE(Lines.FinishedAnimatingGlobeLines());
  Lines.DestroyGlobeArcLines();
  EXPECT_EQ(Lines.GetNumVisibleLines(), 0);
}

TEST_F(GlobeArcs, PinsWithoutTheExtrasRemoveEveryLine) {
  Open();
  // There must be lines to begin with, or the zero at the end would prove nothing about removal.
  ASSERT_GT(Arcs().GetNumVisibleLines(), 0);
  tGA::Extras(Globe()) = false;
  Globe()->SetCurrentFilter(-1, true);
  EXPECT_EQ(Arcs().GetNumVisibleLines(), 0);
}

TEST_F(GlobeArcs, ALinesEndsMeetTheirPinsInTheDrawnScene) {
  m_Content = Content({{1.0f, 36.0f}, {51.5f, 0.0f}, {-18.0f, 147.0f}});
  Open();
  for (const pvector2d& vFront : {Place(36, 1), Place(-60, 20), Place(150, -30)}) {
    Globe()->SetGlobeLocation(vFront.X, vFront.Y, false);
    // The frame runs the globe's update, so that pins and lines are compared at the same turn of
    // the globe.
    Frame();
    ASSERT_EQ(Arcs().GetNumVisibleLines(), 3);
    for (int32_t a = 0; a < 3; ++a) {
      const tGlobeArc& rArc = Arcs().GetArc(a);
      // Line a runs from episode a (point a + 1 of the locator) to home
      // (point 0).
      for (const auto& [vEnd, Point] : {std::pair{rArc.GetStart(), a + 1}, std::pair{rArc.GetEnd(), 0}}) {
        msmatrix M = *QFMatrix_GetUnity();
        // The pin's place comes from the matrix the globe writes for the locator point, while the
        // line's end comes from its node's world matrix. The two are computed separately, so a
        // wrong sign or order in either would pull them apart here.
        Globe()->SetEpisodeMatrix(Point, &M);
        const pvector vPin(M.mat.X, M.mat.Y, M.mat.Z);
        const pvector vLine = World(rArc, vEnd);
        const pvector d = vPin - vLine;
        EXPECT_LT(std::sqrt(d * d), 0.05f) << "line " << a << " point " << Point;
      }
    }
  }
}

}  // namespace
