// The globe menu over the real globe manager, menu library and cursor.
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "FE/FEUtil.h"
#include "GlobeFixture.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLSlider.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFInput/QFInput.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "Support/ScreenGlobeMenuTestAccess.h"

namespace globe_menu_test {

typedef tScreenGlobeMenu tGM;
typedef tScreenGlobeMenuTestAccess tGMA;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// Two series of three and one episodes, each episode with its clue.
std::string MenuContent() {
  // The colours are ARGB, and the second has an alpha of 0x80, so a mix-up of byte order or a
  // dropped alpha shows in the colour test.
  std::string Source =
      "series { series_id 1 name_string_id \"One\" palette_colour_0 0xFF336633 }\n"
      "series { series_id 2 name_string_id \"Two\" palette_colour_0 0x80223366 }\n";
  const struct {
    int32_t m_Series, m_Order;
    float m_Lat, m_Long;
  } Episodes[] = {{1, 0, 1.0f, 36.0f}, {1, 1, 51.5f, 0.0f}, {1, 2, -18.0f, 147.0f}, {2, 0, 40.0f, -74.0f}};
  // n gives each episode its id (100 + n) and its clue's id (n + 1). Episode 103 is therefore
  // series 2's only one, at latitude 40 and longitude -74, which the centring test relies on.
  int32_t n = 0;
  for (const auto& e : Episodes) {
    char Text[320];
    std::snprintf(Text, sizeof(Text),
                  "episode { episode_id %d name_string_id \"Episode %d\" series_id %d package_id 1 order %d"
                  " latitude %g longitude %g progression_index %d }\n"
                  "clue { clue_id %d episode_id %d string_id %d }\n",
                  100 + n, 100 + n, e.m_Series, e.m_Order, e.m_Lat, e.m_Long, e.m_Order, n + 1, 100 + n, n + 1);
    Source += Text;
    ++n;
  }
  return Source;
}

class ScreenGlobeMenu : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    // Content and menu flag are set here but the globe is not opened: each test calls Open itself,
    // after these are in place.
    m_Content = MenuContent();
    m_bGlobeMenu = true;
  }
  static int32_t Menu(uint32_t FourCC) { return tGM::GetMenuDS()->GetInteger(Id(FourCC)); }
  static void SetMenu(uint32_t FourCC, int32_t Value) { tGM::GetMenuDS()->SetInteger(Id(FourCC), Value); }
  static int32_t Clues(uint32_t FourCC) { return tGM::GetCrypticDS()->GetInteger(Id(FourCC)); }
  static tDBPackage::tProgression& Progression() { return tDBPackage::Get().GetProgression(); }
  // Series unlocked by index bits.
  static void UnlockSeries(uint32_t Bits) { Progression().GetProfileProgression().m_SeriesUnlocked = Bits; }
  static void SetClueCompleted(int32_t Series, int32_t Episode, bool bCompleted) {
    // Series and episode are zero-based positions, not content ids: series 0 here is the one with
    // series_id 1. SetFilter counts in the same way.
    Progression().GetProfileProgression().m_Series[Series].m_Episode[Episode].m_CrypticClueCompleted = bCompleted;
  }
  // Leaves and enters the menu again with a screen parameter.
  void Reenter(int32_t Param) {
    // The handlers are called directly, so the screen stays in the menu library and the globe
    // keeps its state between visits; tests use that to see what an entry changes and what it
    // leaves.
    tGM::GlobeMenuExit(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
    tGM::GlobeMenuEnter(GlobeMenuScreen(), Param, nullptr, nullptr, nullptr);
  }
  static tMLBaseControl* Button() {
    // Find returns a counted reference. It is given back at once, so callers get a borrowed
    // pointer that holds only while the menu keeps the control, or null without one.
    tMLBaseControl* pCtrl = tMLBaseControl::Find("//menulib/main/globemenu/button", false);
    if (pCtrl) pCtrl->DecRef();
    return pCtrl;
  }
  static void Press(void (*pFn)(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*), int32_t Param) {
    // The step travels on the button: the handler's own integer argument is 0, so a handler that
    // needs the parameter must take it from the control.
    Button()->SetSelectFnParam(Param);
    pFn(Button(), nullptr, ACTION_MAINACTION, 0, nullptr);
  }
  static std::vector<std::string>& Calls() { return FakeScreenNeighbours_State().m_Calls; }
};

TEST_F(ScreenGlobeMenu, OpensOverTheBoundGlobeWithItsMenuBar) {
  Open();
  EXPECT_TRUE(tGM::IsGlobeMenuOpen()) << m_Asserts.Describe();
  EXPECT_EQ(tGM::GetScreen(), GlobeMenuScreen());
  ASSERT_NE(tGMA::GlobeScreen(), nullptr);
  EXPECT_GE(tMenuLib::Get()->GetScreenIndex(tGMA::GlobeScreen()), 0);
  EXPECT_TRUE(tGMA::GlobeBound());
  // The manager must drive the very node that the menu control animates, not a second globe.
  EXPECT_EQ(static_cast<tQFWorldNode_Base*>(tGA::GlobeNode(Globe())), tMLControl3::GetAnimNode(Control()));
  EXPECT_FALSE(tGA::IsQuizGlobe(Globe()));
  EXPECT_EQ(Menu(tGM::ID_MBAR), 1);
  EXPECT_EQ(Menu(tGM::ID_FCHE), 0);
  // The filter is a mask with one bit for each series, so series 0 is 1.
  EXPECT_EQ(tGA::Filter(Globe()), 1u);
  // The suite has no narration file: the quest globe's narration is missing.
  EXPECT_EQ(m_Asserts.Count() - m_Asserts.CountContaining("Failed to find tutorial sequence"), 0)
      << m_Asserts.Describe();

  // Removing the screen from the library has to run the menu's exit, which lets go of the globe
  // screen and the binding.
  tMenuLib::Get()->RemoveScreen(GlobeMenuScreen(), nullptr);
  EXPECT_FALSE(tGM::IsGlobeMenuOpen());
  EXPECT_EQ(tGMA::GlobeScreen(), nullptr);
  EXPECT_FALSE(tGMA::GlobeBound());
}

TEST_F(ScreenGlobeMenu, TheFilterFallsBackToTheFirstUnlockedSeries) {
  Open();
  // A requested series n gives the mask 1 << n when it is unlocked. With mask 0x1, asking for 1
  // falls back to 0; with 0x2, asking for 3 falls back to 1. Series 40 does not exist and falls
  // back to 0. With nothing unlocked, -1 is shown and the mask has all its bits set.
  const struct {
    uint32_t m_Unlocked;
    int32_t m_Param;
    int32_t m_Shown;
    uint32_t m_Filter;
  } Cases[] = {
      {0x3, 1, 1, 0x2},   {0x1, 1, 0, 0x1},  {0x2, 3, 1, 0x2},       {0x3, 40, 0, 0x1},
      {0x0, 1, -1, ~0u},  {0x2, -1, 1, 0x2},  // a negative parameter keeps the shown series
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_Param);
    // The unlocked bits must be set before entering again, as the series is chosen on entry.
    UnlockSeries(c.m_Unlocked);
    Reenter(c.m_Param);
    EXPECT_EQ(Menu(tGM::ID_FCHE), c.m_Shown);
    EXPECT_EQ(tGM::GetSeriesFilter(), c.m_Filter);
    EXPECT_EQ(tGA::Filter(Globe()), c.m_Filter);
  }
}

TEST_F(ScreenGlobeMenu, AFilterPastTheSeriesBitsShowsNoSeries) {
  Open();
  // The mask has 32 bits, so series 40 has none and the result must be 0. The value is written
  // past SetFilter, straight into the menu's data, as a menu control would leave it.
  SetMenu(tGM::ID_FCHE, 40);
  tGM::SeriesFilterUpdate(Button(), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(tGM::GetSeriesFilter(), 0u);
  EXPECT_EQ(tGA::Filter(Globe()), 0u);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(tGM::GetCrypticDS(), nullptr) << "the release build has no clue panel";
#else
  EXPECT_EQ(Clues(tGM::ID_NCCL), 0);
  EXPECT_EQ(Clues(tGM::ID_CCCL), 0) << "an empty list shows no clue";
  EXPECT_EQ(Clues(tGM::ID_CCCO), 0);
  // Filter -1 stands for all series: three clues from the first and one from the second make 4.
  tGM::SetFilter(-1);
  EXPECT_EQ(Clues(tGM::ID_NCCL), 4) << "every series";
#endif
}

#if !ORBIAN_RELEASE_BUILD
TEST_F(ScreenGlobeMenu, TheCluePanelOpensOnTheFirstUncompletedClue) {
  Open();
  // m_Current counts from 1. With clues 1 and 2 done it is 3; with all done there is no
  // uncompleted clue and it goes back to 1.
  const struct {
    bool m_Done[3];
    int32_t m_Current;
  } Cases[] = {{{true, false, false}, 2}, {{true, true, true}, 1}, {{false, true, false}, 1}, {{true, true, false}, 3}};
  for (const auto& c : Cases) {
    // The flags go in before SetFilter, since that call picks the clue to open on.
    for (int32_t e = 0; e < 3; ++e) SetClueCompleted(0, e, c.m_Done[e]);
    tGM::SetFilter(0);
    EXPECT_EQ(Clues(tGM::ID_NCCL), 3);
    EXPECT_EQ(Clues(tGM::ID_CCCL), c.m_Current);
    EXPECT_EQ(std::string(tGM::GetCrypticClueTitle()), "Clue " + std::to_string(c.m_Current) + " of 3");
    // Only the case with all three done opens on a completed clue, so it alone expects 1.
    EXPECT_EQ(Clues(tGM::ID_CCFO), c.m_Done[c.m_Current - 1] ? 1 : 0);
    // The series' clues are the first in the content, so a position in the panel's list equals the
    // position in the package. That would not hold for series 1.
    EXPECT_EQ(tGMA::Clue(c.m_Current - 1), tDBPackage::Get().GetCrypticClue(c.m_Current - 1));
  }
  // Series 1's one clue, and no clue of a locked episode.
  tGM::SetFilter(1);
  EXPECT_EQ(Clues(tGM::ID_NCCL), 1);
  // Clearing the unlock bits does not change the list by itself; the filter is set again so that
  // the list is rebuilt without the locked episode's clue.
  Progression().GetProfileProgression().m_Series[1].m_EpisodeUnlocked = 0;
  tGM::SetFilter(1);
  EXPECT_EQ(Clues(tGM::ID_NCCL), 0);
}

// The clue panel's plate takes the shown series' first palette colour (the
// content's ARGB as the menus' RGBA), and no colour while every series or
// no series shows.
TEST_F(ScreenGlobeMenu, TheClueShowsOnItsSeriesColour) {
  Open();
  tMLSlider* pPlate = static_cast<tMLSlider*>(tMLBaseControl::Find("//menulib/main/globemenu/cluecolour", false));
  ASSERT_NE(pPlate, nullptr);
  pPlate->DecRef();
  // ARGB becomes RGBA by moving the alpha to the end: 0xFF336633 gives 0x336633FF and 0x80223366
  // gives 0x22336680. Series 0 comes again after -1 to show that a cleared colour returns.
  const struct {
    int32_t m_Series;
    uint32_t m_Colour;
  } Cases[] = {{0, 0x336633FFu}, {1, 0x22336680u}, {-1, 0u}, {0, 0x336633FFu}, {40, 0u}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_Series);
    tGM::SetFilter(c.m_Series);
    EXPECT_EQ(static_cast<uint32_t>(Clues(tGM::ID_CCCO)), c.m_Colour);
    // The plate's slider takes its colour from the menu data when the screen updates, so the
    // update must come before the slider is read.
    GlobeMenuScreen()->UpdateTextAndPosition();
    EXPECT_EQ(pPlate->GetSliderColour(0), c.m_Colour);
  }
}

TEST_F(ScreenGlobeMenu, PagingStaysInsideTheList) {
  Open();
  // With all clues completed the panel opens on clue 1, which gives the steps a known start.
  for (int32_t e = 0; e < 3; ++e) SetClueCompleted(0, e, true);
  tGM::SetFilter(0);
  // The steps run on from one another. The largest integer is added while clue 1 shows, where a
  // plain 32-bit sum would overflow; it must still end on 3. The smallest then leads from 3 back
  // to 1.
  const struct {
    int32_t m_Step;
    int32_t m_Current;
  } Steps[] = {{-1, 1},
               {1, 2},
               {1, 3},
               {1, 3},
               {-2, 1},
               {std::numeric_limits<int32_t>::max(), 3},
               {std::numeric_limits<int32_t>::min(), 1}};
  for (const auto& s : Steps) {
    SCOPED_TRACE(s.m_Step);
    Press(tGM::ScrollCrypticClues, s.m_Step);
    EXPECT_EQ(Clues(tGM::ID_CCCL), s.m_Current);
    EXPECT_EQ(std::string(tGM::GetCrypticClueTitle()), "Clue " + std::to_string(s.m_Current) + " of 3");
  }
  // Without clues the panel stays on none.
  tGM::SetFilter(40);
  // The lower end is 1 only while there are clues; holding an empty list to 1 would point at a
  // clue that does not exist.
  Press(tGM::ScrollCrypticClues, 1);
  EXPECT_EQ(Clues(tGM::ID_CCCL), 0);
}
#endif

TEST_F(ScreenGlobeMenu, BackClosesAnOpenMenuFirstThenSendsTheGlobeHome) {
  Open();
  tMenuLib* pLib = tMenuLib::Get();
  tGM::OverlayMenu(Button(), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(Menu(tGM::ID_MOPE), 1);
  // Released buttons are set by hand and the update handler called directly, so one press is one
  // call. Back must be used up by closing the menu; left in place, it could also send the globe
  // home.
  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  tGM::GlobeMenuUpdate(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Menu(tGM::ID_MOPE), 0);
  EXPECT_FALSE(tGA::IsGoingHome(Globe()));
  EXPECT_EQ(pLib->GetReleasedButtons(0), 0u);
  // The first update cleared the buttons, so Back has to be given again. With the menu closed it
  // now reaches the globe.
  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  tGM::GlobeMenuUpdate(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(tGA::IsGoingHome(Globe()));
  EXPECT_EQ(pLib->GetReleasedButtons(0), 0u);
}

TEST_F(ScreenGlobeMenu, SelectAndBackDuringATransitionReachOnlyTheTransition) {
  Open();
  tMenuLib* pLib = tMenuLib::Get();
  const uint32_t Other = 0x1;
  Calls().clear();
  FakeScreenNeighbours_State().m_bTransitioning = true;
  SetMenu(tGM::ID_MOPE, 1);
  // Other stands for a button the menu has no business with. The update must take out just Select
  // and Back: clearing the whole word would lose it.
  pLib->SetReleasedButtons(0, tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK | Other);
  tGM::GlobeMenuUpdate(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetReleasedButtons(0), Other);
  // The list was cleared after opening, so this single entry is the update's whole contact with
  // the neighbouring screens.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ReleasedButtons"}));
  EXPECT_EQ(Menu(tGM::ID_MOPE), 1) << "the menu stays open";
  EXPECT_FALSE(tGA::IsGoingHome(Globe()));
}

TEST_F(ScreenGlobeMenu, TheReturnTransitionFliesHomeToTheGlobeOnce) {
  Open();
  Calls().clear();
  tGM::GlobeMenuTransition(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Calls().empty()) << "nobody waits";
  // The flag makes the return flight a one-time affair: the transition handler acts only while it
  // is set and clears it, so a later call does not start a second flight.
  tGM::SetWaitingForGlobeTransition();
  tGM::GlobeMenuTransition(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0], "RestorePreviousCameraHeight");
  // rfind with position 0 is a starts-with test; the rest of the recorded text is left unchecked.
  EXPECT_EQ(Calls()[1].rfind("BeginTransition 4 1 (null) ", 0), 0u) << Calls()[1];
  EXPECT_FALSE(tGM::IsWaitingForGlobeTransition());
}

TEST_F(ScreenGlobeMenu, TheNextEntryCentresOnTheEpisodeAskedForOnce) {
  Open();
  const tDBEpisode* pEpisode = tDBPackage::Get().GetEpisodeByID(103);
  ASSERT_NE(pEpisode, nullptr);
  tGM::SetGlobeLocation(pEpisode);
  Reenter(1);
  // Front gives longitude in X and latitude in Y, both in radians, so episode 103 reads as -74°
  // and 40°.
  EXPECT_NEAR(Front().X, -74.0f * DEG, 1e-3f);
  EXPECT_NEAR(Front().Y, 40.0f * DEG, 1e-3f);
  // Asked for once: the next entry leaves the globe where it is.
  Globe()->SetGlobeLocation(0.0f, 0.0f, false);
  Reenter(1);
  EXPECT_NEAR(Front().X, 0.0f, 1e-3f);
  EXPECT_NEAR(Front().Y, 0.0f, 1e-3f);
}

TEST_F(ScreenGlobeMenu, OverlaysAreKeptForTheNextVisitAndResetByTheTitle) {
  Open();
  // The menu's choice is one higher than the globe's overlay index, as 0 means none: choice 3 must
  // come back as overlay 2.
  SetMenu(tGM::ID_OCHE, 3);
  tGM::HideOverlays();
  EXPECT_EQ(Menu(tGM::ID_OCHE), 0);
  EXPECT_EQ(Menu(tGM::ID_MBAR), 0);
  // Hiding stores the choice before it clears it, and the next entry restores from there. The
  // reset clears both, so nothing is left to restore.
  EXPECT_EQ(tGMA::PrevOverlay(), 3);
  Reenter(-1);
  EXPECT_EQ(Menu(tGM::ID_OCHE), 3);
  EXPECT_EQ(Menu(tGM::ID_MBAR), 1);
  EXPECT_EQ(Globe()->GetCurrentOverlay(), 2);
  tGM::ResetGlobeOverlay();
  EXPECT_EQ(Menu(tGM::ID_OCHE), 0);
  EXPECT_EQ(tGMA::PrevOverlay(), 0);
}

TEST_F(ScreenGlobeMenu, TheMenuBarRefreshesTheScreenOnlyWhenItChanges) {
  Open();
  // Opening may have left the flag set, so it is removed first. The bar already shows at this
  // point, which makes the first call a change to the same value.
  GlobeMenuScreen()->RemoveUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
  tGM::DisplayMenuBar(true);
  EXPECT_FALSE(GlobeMenuScreen()->GetUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME));
  tGM::DisplayMenuBar(false);
  EXPECT_EQ(Menu(tGM::ID_MBAR), 0);
  EXPECT_TRUE(GlobeMenuScreen()->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME));
  tGM::PrevFunc(Button(), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_TRUE(tGA::IsGoingHome(Globe()));
}

TEST_F(ScreenGlobeMenu, CursorAndTransitionCameraParameters) {
  Open();
  tQFWorldNode_Base* pWorld = tMLControl3::GetWorldNode(Control());
  tGM::tCursorScreenEnterParams Params;
  // The two modes share position and direction and differ in the camera height: 427 for the menu
  // and 298 for the quiz.
  for (const bool bQuiz : {false, true}) {
    tGM::GetCursorScreenEnterParams(&Params, pWorld, bQuiz);
    const qfvector* pPos = pWorld->GetLocator().GetPosition();
    EXPECT_FLOAT_EQ(Params.m_vPlanePos.X, pPos->X);
    EXPECT_FLOAT_EQ(Params.m_vPlanePos.Y, pPos->Y);
    EXPECT_NEAR(Params.m_vCamDir.X, 0.0f, 1e-5f);
    EXPECT_NEAR(Params.m_vCamDir.Y, -0.32858f, 1e-5f);
    EXPECT_NEAR(Params.m_vCamDir.Z, 0.944476f, 1e-5f);
    EXPECT_EQ(Params.m_fCamHeight, bQuiz ? 298.0f : 427.0f);
  }
  pvector vDir, vPos;
  float fWidth = 0.0f, fHeight = 0.0f, fDist = 0.0f, fCamHeight = 0.0f;
  tGM::SetDefaultTransitionCameraParams(&vDir, &vPos, &fWidth, &fHeight, &fDist, &fCamHeight, false);
  EXPECT_EQ(fCamHeight, 427.0f);
  EXPECT_NEAR(vDir.Y, -0.32858f, 1e-5f);
  // The distance follows from the width and height the call gave back, so it is checked against
  // the same function and not a fixed number.
  EXPECT_FLOAT_EQ(fDist, tFEUtil::CalcShowImageCameraDist(fWidth, fHeight));
  // The position lies about 111 units back along the direction: 0.32858 × 111 = 36.47 and 0.944476
  // × 111 = 104.84, with the signs turned.
  EXPECT_NEAR(vPos.X, 0.0f, 0.01f);
  EXPECT_NEAR(vPos.Y, 36.47f, 0.01f);
  EXPECT_NEAR(vPos.Z, -104.84f, 0.01f);
}

TEST_F(ScreenGlobeMenu, AMissingGlobeControlIsReportedAndNothingIsBound) {
  Open();
  // The menu lets go of the globe before its controls are released, so that the entry below starts
  // unbound and has to look for the control.
  tGM::GlobeMenuExit(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  // The globe screen's controls released: the screen stays, its control goes.
  tQFAssetGroup* pControls = tQFAssetPool::GetGroup("//MenuLib/Main/globe");
  ASSERT_NE(pControls, nullptr);
  tMLScreen::Release(pControls);
  // The controls are gone, so the screen must not keep its root pointing at them.
  Screen()->SetRoot(nullptr);
  ASSERT_EQ(tMLBaseControl::Find(tGM::GLOBE_CONTROL_PATH, false), nullptr);
  m_Asserts.Clear();
  tGM::GlobeMenuEnter(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.CountContaining("Globe control not found on //MenuLib/Main/globe"), 1) << m_Asserts.Describe();
#endif
  EXPECT_FALSE(tGMA::GlobeBound());
  // The outputs start with values the call would replace, so an untouched one can be told from one
  // written.
  pvector vDir(1.0f, 2.0f, 3.0f), vPos;
  float fWidth = -1.0f, fHeight = -1.0f, fDist = -1.0f, fCamHeight = -1.0f;
  tGM::SetDefaultTransitionCameraParams(&vDir, &vPos, &fWidth, &fHeight, &fDist, &fCamHeight, false);
  EXPECT_EQ(fCamHeight, -1.0f) << "nothing written without the control";
  EXPECT_EQ(vDir.X, 1.0f);
  // Frames and an exit must also get by without a bound globe.
  Frame(2);
  tGM::GlobeMenuExit(GlobeMenuScreen(), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(tGMA::GlobeScreen(), nullptr);
}

}  // namespace globe_menu_test
