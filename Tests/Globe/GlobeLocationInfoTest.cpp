// The globe's location window: its size with the distance to the pin, its
// fades, its texts for each kind of pin, the narration it loads, its data
// source and its anchor.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Audio/SoundManager.h"
#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "GlobeFixture.h"
#include "Globe/GlobeUtils.h"
#include "Globe/LocationInfo.h"
#include "MenuLib/MenuLib.h"
#include "QFWorld/QFWorld.h"
#include "QFSys/QFSys.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "SaveGame/ProfileShared.h"

namespace {

typedef tGlobeDS tDS;

// Series 1: episode 100 on the equator at 0°, 101 far away; clue 1 on 100.
std::string WindowContent(const std::string& Name100 = "E100") {
  // The name goes between the quotes as it stands, so a caller's name must not hold a double
  // quote. The clue has a place of its own, 5° north and 60° east, well away from its episode, so
  // the front can be put on the clue without episode 100 being the nearest pin.
  return "series { series_id 1 name_string_id \"Series One\" }\n"
         "episode { episode_id 100 name_string_id \"" + Name100 + "\" series_id 1 package_id 1 order 0 latitude 0"
         " longitude 0 progression_index 0 clue_latitude 5 clue_longitude 60 unlock_episode_ids [] }\n"
         "episode { episode_id 101 name_string_id \"E101\" series_id 1 package_id 1 order 1 latitude -40"
         " longitude 120 progression_index 1 unlock_episode_ids [] }\n"
         "clue { clue_id 1 string_id \"Where the river bends\" package_id 1 episode_id 100 }\n";
}
// These are indices into the globe's pins for the content above: home comes first, then the
// episodes in their order, then the clue. They must change together with that content. The puzzle
// test loads other content and looks up its pin instead.
enum : int32_t { P_HOME, P_E100, P_E101, P_CLUE };

// The tests share one pattern: set the content and flags, call Open, put the front at a known
// distance from a pin, run frames, then read the window's fields and what it published in its data
// source.
class GlobeLocationInfo : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    // Open has not been called yet, so a test that needs other names or pins can still overwrite
    // this text first.
    m_Content = WindowContent();
    // The window takes no step for updates less than 10 ms apart, so at 10 ms a frame is one step.
    // The tests below count frames as steps, and another value here would break their numbers.
    m_FrameMs = 10;
    m_bAllowMovement = false;
  }
  tLocationInfo& Info() { return tGA::LocationInfo(Globe()); }
  tGlobeDS* DS() { return Info().m_pGlobeDS; }
  // The front put this far north of a place (degrees; km) and the globe
  // still.
  void FrontNorthOf(float fLongDeg, float fLatDeg, float fKm) {
    // The distance covered by one radian of latitude turns km into radians. It is about 6371 km,
    // so 600 km comes to about 0.094 radians or 5.4°.
    const float fKmPerRadian = tGlobeMgr::GetGreatCircleDistance(pvector2d(0.0f, 0.0f), pvector2d(0.0f, 1.0f));
    // The rotation holds the longitude negated and the latitude with its own sign. A negative
    // distance puts the front south of the place, which the hidden pin test uses.
    Globe()->RotateGlobeAbs(-fLongDeg * DEG, fLatDeg * DEG + fKm / fKmPerRadian);
  }
  // The full size depends on the camera height, so the tests state their sizes as shares of it and
  // not as fixed numbers.
  float W() { return tGlobeUtils::CalcWindowScale(); }
};

// The cases fit a straight line that reaches zero at 1200 km: at 600 km the share is 1 - 600/1200
// = 0.5, and at 1201 km nothing is left.
TEST_F(GlobeLocationInfo, TheWindowGrowsWithTheNearnessOfTheFrontToAShownPin) {
  Open();
  struct Case {
    float fKm;
    float fShare;  // of the full size
  } Cases[] = {{0.0f, 1.0f}, {600.0f, 0.5f}, {1201.0f, 0.0f}, {1500.0f, 0.0f}};
  for (const Case& c : Cases) {
    FrontNorthOf(0.0f, 0.0f, c.fKm);
    // Growing to full size takes 20 steps, so 40 frames leave the scale settled and the distance
    // alone decides it.
    Frame(40);
    // The pin stays the nearest target even at 1500 km. The window closes because of the distance,
    // not because the pin was dropped.
    ASSERT_EQ(tGA::NearestTarget(Globe()), P_E100) << c.fKm;
    EXPECT_NEAR(Info().m_fScale, c.fShare * W(), W() * 0.01f) << c.fKm;
    EXPECT_EQ(DS()->GetInteger(tDS::ID_CHECKED), c.fShare > 0.0f ? 1 : 0) << c.fKm;
  }
}

TEST_F(GlobeLocationInfo, TheWindowOpensOnItsFirstStepAndReachesFullSizeInTwenty) {
  Open();
  // Episode 101 becomes the nearest pin here, and that change of pin is what closes the window and
  // starts its growth from zero.
  FrontNorthOf(120.0f, -40.0f, 0.0f);
  Frame();
  ASSERT_EQ(tGA::NearestTarget(Globe()), P_E101);
  EXPECT_EQ(Info().m_fScale, 0.0f) << "closed on the change of pin";
  EXPECT_EQ(DS()->GetInteger(tDS::ID_CHECKED), 0);
  Frame();
  EXPECT_NEAR(Info().m_fScale, W() / 20.0f, 1e-6f);
  EXPECT_EQ(DS()->GetInteger(tDS::ID_CHECKED), 1) << "opened on the first step";
  // Updates less than 10 ms apart take no step.
  m_FrameMs = 4;
  // Two frames of 4 ms make 8 ms, still short of a step. A third would bring the time to 12 ms and
  // could let one through.
  Frame(2);
  EXPECT_NEAR(Info().m_fScale, W() / 20.0f, 1e-6f);
  m_FrameMs = 10;
  // The count starts at 1 for the step already taken above. The limit of 40 ends the loop if the
  // window never reaches its full size.
  int32_t Steps = 1;
  for (; Steps < 40 && Info().m_fScale < W(); ++Steps) Frame();
  EXPECT_EQ(Steps, 20);
  EXPECT_FLOAT_EQ(Info().m_fScale, W());
}

TEST_F(GlobeLocationInfo, ThePictureFadesInOnceTheGlobeStandsStill) {
  Open();
  FrontNorthOf(120.0f, -40.0f, 0.0f);
  Frame();
  // The wait is measured from the last movement, so setting it to the present time makes the frame
  // count below start from zero.
  tGA::LastMovement(Globe()) = QFSys_GetTime();
  int32_t Frames = 0;
  for (; Frames < 200 && Info().m_nEpisodeImgAlpha == 0; ++Frames) Frame();
  EXPECT_EQ(Frames * 10, 800) << "800 ms after the globe stopped";
  EXPECT_EQ(Info().m_nEpisodeImgAlpha, 1);
  int32_t Steps = 0;
  for (; Steps < 100 && Info().m_nEpisodeImgAlpha < 255; ++Steps) Frame();
  // The fade starts at 1 and gains 5 a step: 50 steps give 251, and the 51st would give 256 but is
  // held at 255.
  EXPECT_EQ(Steps, 51);
  // The published value is a white colour with the alpha in its lowest byte, so a full alpha of
  // 255 gives all bits set.
  EXPECT_EQ(static_cast<uint32_t>(DS()->GetInteger(tDS::ID_IMAGE_ALPHA)), 0xFFFFFFFFu);

  // With a transition awaited, 25 a step.
  Info().m_nEpisodeImgAlpha = 1;
  tGA::WaitingForTransition(Globe()) = true;
  tGA::TransitionTargetRef(Globe()) = -1;
  Frame();
  // One step adds 25 to the 1 set above, five times the usual gain.
  EXPECT_EQ(Info().m_nEpisodeImgAlpha, 26);
}

TEST_F(GlobeLocationInfo, AScreenGrabFadesOutAndGoesWhenATransitionIsAwaited) {
  Open();
  FrontNorthOf(120.0f, -40.0f, 0.0f);
  Frame();
  Globe()->SetWindowAssetPath2("grab/frame");
  EXPECT_STREQ(DS()->GetString(tDS::ID_SCREEN_GRAB_IMAGE), "grab/frame");
  EXPECT_EQ(Info().m_nScreenGrabAlpha, 255);
  Frame(3);
  // The grab loses 5 a step, so three frames take it from 255 to 240.
  EXPECT_EQ(Info().m_nScreenGrabAlpha, 240);
  EXPECT_EQ(static_cast<uint32_t>(DS()->GetInteger(tDS::ID_GRAB_ALPHA)), 0xFFFFFF00u + 240);
  tGA::WaitingForTransition(Globe()) = true;
  tGA::TransitionTargetRef(Globe()) = -1;
  Frame();
  // One frame is enough: an awaited transition drops the grab at once from 240 instead of letting
  // it fade, and its path goes from the data source too.
  EXPECT_FALSE(Info().m_bDisplayScreenGrab);
  EXPECT_EQ(Info().m_nScreenGrabAlpha, 0);
  EXPECT_STREQ(DS()->GetString(tDS::ID_SCREEN_GRAB_IMAGE), "");
  // Nothing for no path.
  Globe()->SetWindowAssetPath2("");
  EXPECT_FALSE(Info().m_bDisplayScreenGrab);
}

TEST_F(GlobeLocationInfo, EachKindOfPinFillsItsTexts) {
  Open();
  tDBPackage& rDB = tDBPackage::Get();
  // The score must be stored before the frame that fills the window, since the text "7/10" is made
  // from it then.
  rDB.GetProgression().SetQuizScore(rDB.GetEpisodeByID(100), 0, 7, 10, 0);
  FrontNorthOf(0.0f, 0.0f, 0.0f);
  Frame();
  ASSERT_EQ(tGA::NearestTarget(Globe()), P_E100);
  EXPECT_STREQ(DS()->GetString(tDS::ID_OBJECT_TYPE), "Episode");
  EXPECT_STREQ(DS()->GetString(tDS::ID_EPISODE_NAME), "E100");
  EXPECT_STREQ(DS()->GetString(tDS::ID_SERIES_NAME), "Series One");
  EXPECT_STREQ(DS()->GetString(tDS::ID_EPISODE_COMPLETE), "7/10");
  EXPECT_EQ(DS()->GetInteger(tDS::ID_IS_EPISODE), 1);
  EXPECT_EQ(DS()->GetInteger(tDS::ID_IS_HOME), 0);

  Globe()->SetGlobeLocationToHome();
  Frame();
  ASSERT_EQ(tGA::NearestTarget(Globe()), P_HOME);
  EXPECT_STREQ(DS()->GetString(tDS::ID_OBJECT_TYPE), "Home");
  // A text that does not apply to home is published as a single space, not as an empty string.
  EXPECT_STREQ(DS()->GetString(tDS::ID_EPISODE_NAME), " ");
  char Percent[16];
  // The expected text is built from the live progression, so the check holds whatever percentage
  // the fixture's content gives.
  std::snprintf(Percent, sizeof(Percent), "%d%%", rDB.GetProgression().GetPercentComplete());
  EXPECT_STREQ(DS()->GetString(tDS::ID_HOME_PROGRESS), Percent);
  EXPECT_EQ(DS()->GetInteger(tDS::ID_IS_HOME), 1);

  // This is the clue's own place, not that of episode 100 to which it belongs.
  FrontNorthOf(60.0f, 5.0f, 0.0f);
  Frame();
  ASSERT_EQ(tGA::NearestTarget(Globe()), P_CLUE);
  EXPECT_STREQ(DS()->GetString(tDS::ID_CRYPTIC_TEXT), "Where the river bends");
  EXPECT_EQ(DS()->GetInteger(tDS::ID_CRYPTIC_SOLVED), 1) << "the fixture solves every clue";
  EXPECT_EQ(DS()->GetInteger(tDS::ID_IS_CRYPTIC), 1);
}

// A puzzle's window: the best time as the puzzle screens write it, the
// name stored with it and its level under "level_heading".
TEST_F(GlobeLocationInfo, APuzzleShowsItsBestTimeNameAndLevel) {
  // The slide puzzle at level 3: a slide shows its own level, a jigsaw its
  // place in the series' order.
  m_Content = GlobeFixture::PuzzleSeries();
  const std::string Slide = "type 2 progression_index 0";
  const size_t At = m_Content.find(Slide);
  // Without this check a changed fixture text would make the replace below throw for a position
  // past the end.
  ASSERT_NE(At, std::string::npos);
  m_Content.replace(At, Slide.size(), "type 2 jigsaw_level 3 progression_index 0");
  Open();
  tProfileShared* pShared = GetSaveData()->GetProfileShared();
  // The times are in milliseconds: 83000 is 1 minute 23 seconds, shown as "00:01:23", and 3723000
  // is 1 hour, 2 minutes and 3 seconds, shown as "01:02:03".
  pShared->UpdateJigsawHighScores("Ann", 83000, 0, 0);
  pShared->UpdateSliderHighScores("Bo", 3723000, 0, 0);
  // The heading is looked up in the same text table as the window's, so the check does not depend
  // on its wording.
  const std::string Level = tGlobeUtils::MainText("level_heading");
  const struct {
    float fLongDeg, fLatDeg;
    tGlobePosition::tObjectType Type;
    const char* pTime;
    const char* pName;
    std::string Level;
  } Cases[] = {{20.0f, 20.0f, tGlobePosition::OBJECT_TYPE_JIGSAWPUZZLE, "00:01:23", "Ann", Level + " 1"},
               {10.0f, 10.0f, tGlobePosition::OBJECT_TYPE_SLIDEPUZZLE, "01:02:03", "Bo", Level + " 3"}};
  for (const auto& c : Cases) {
    FrontNorthOf(c.fLongDeg, c.fLatDeg, 0.0f);
    Frame();
    const int32_t n = tGA::NearestTarget(Globe());
    // The index is used to reach into the pins on the next line, so a missing target must stop the
    // test here.
    ASSERT_GE(n, 0) << c.pName;
    ASSERT_EQ(tGA::Pins(Globe())[n].GetObjectType(), c.Type) << c.pName;
    EXPECT_EQ(DS()->GetInteger(tDS::ID_IS_PUZZLE), 1) << c.pName;
    EXPECT_STREQ(DS()->GetString(tDS::ID_PUZZLE_TIME), c.pTime);
    EXPECT_STREQ(DS()->GetString(tDS::ID_PUZZLE_PROFILE_NAME), c.pName);
    EXPECT_EQ(std::string(DS()->GetString(tDS::ID_PUZZLE_LEVEL)), c.Level) << c.pName;
  }
}

// A hidden pin (an unlocked episode whose clue is still open) opens the
// window only for a slow globe, within its difficulty's distance: 1300 km
// for a child, 700 for an adult, 1000 for a profile that never chose and
// for no profile.
TEST_F(GlobeLocationInfo, AHiddenPinOpensTheWindowWithinItsDifficultysDistance) {
  // This must be set before Open, or the clue would count as solved and episode 100 would be shown
  // instead of hidden.
  m_bUnlockAll = false;
  Open();
  tDBPackage& rDB = tDBPackage::Get();
  rDB.GetProgression().UnlockSeries(rDB.GetSeries(0));
  Globe()->SetCurrentFilter(-1, true);
  ASSERT_FALSE(tGA::Pins(Globe())[P_E100].IsVisible());
  tOrbianSaveSystem* pSave = GetSaveData();
  const struct {
    int32_t Profile;  // -1: none active
    tProfile::tQuestionDifficulty Difficulty;
    float fReachKm;
  } Cases[] = {{0, tProfile::DIFFICULTY_CHILD, 1300.0f},
               {0, tProfile::DIFFICULTY_ADULT, 700.0f},
               {0, tProfile::DIFFICULTY_NOTSET, 1000.0f},
               {-1, tProfile::DIFFICULTY_NOTSET, 1000.0f}};
  for (const auto& c : Cases) {
    pSave->SetActiveProfile(c.Profile);
    if (c.Profile >= 0) pSave->GetProfile(c.Profile)->SetDifficulty(c.Difficulty);
    // Each reach is tried at half its length and 50 km beyond it. For a child that is 650 km,
    // where the window has half its size (1 - 650/1300), and 1350 km, where it is closed.
    for (const float fKm : {c.fReachKm * 0.5f, c.fReachKm + 50.0f}) {
      FrontNorthOf(0.0f, 0.0f, -fKm);
      Frame(40);
      const float fWant = fKm < c.fReachKm ? 0.5f * W() : 0.0f;
      // Beyond its reach the hidden pin is still the nearest target, and only the window's size
      // falls to zero.
      EXPECT_EQ(tGA::NearestTarget(Globe()), P_E100) << c.Difficulty << " at " << fKm;
      EXPECT_NEAR(Info().m_fScale, fWant, W() * 0.01f) << c.Difficulty << " at " << fKm;
    }
  }
  // A globe turning faster than a third of its top speed passes it by.
  pSave->SetActiveProfile(0);
  pSave->GetProfile(0)->SetDifficulty(tProfile::DIFFICULTY_CHILD);
  // The front first settles elsewhere, so that episode 100 is no longer the nearest target when
  // the fast pass begins.
  FrontNorthOf(60.0f, 0.0f, 0.0f);
  Frame(40);
  FrontNorthOf(0.0f, 0.0f, -100.0f);
  for (int32_t i = 0; i < 5; ++i) {
    // The speed is written again before each frame, so it stays at 0.4 of the top speed, above the
    // limit of one third. At 100 km the pin is well within a child's reach, so only the speed can
    // rule it out.
    Info().m_vLastDragSpeed = pvector2d(tGlobeUtils::GetMaxRotationSpeed() * 0.4f, 0.0f);
    Frame();
  }
  EXPECT_NE(tGA::NearestTarget(Globe()), P_E100);
}

TEST_F(GlobeLocationInfo, OnTheQuizGlobeTheResultIsBlankAndNoNarrationLoads) {
  tSoundManager::Create();
  Open(true, false, true);
  FrontNorthOf(0.0f, 0.0f, 0.0f);
  // At 10 ms a frame this is 1000 ms, well past the 400 ms after which a narration is loaded.
  Frame(100);
  ASSERT_EQ(tGA::NearestTarget(Globe()), P_E100);
  EXPECT_STREQ(DS()->GetString(tDS::ID_EPISODE_COMPLETE), " ");
  // The load counts as done although nothing was loaded. The absent report below shows that the
  // narration was not even looked for.
  EXPECT_TRUE(tGA::AudioTriggered(Globe()));
  EXPECT_EQ(tGA::TitleNarration(Globe()), nullptr);
  EXPECT_FALSE(m_Asserts.Contains("SOUND ERROR: Failed to locate title narration for episode ID 100"));
}

TEST_F(GlobeLocationInfo, AMissingNarrationIsReportedOncePerPinAndHoldsNothing) {
  tSoundManager::Create();
  Open();
  FrontNorthOf(0.0f, 0.0f, 0.0f);
  Frame();
  tGA::LastMovement(Globe()) = QFSys_GetTime();
  // The 39 frames stop one short of the 400 ms limit, and the single frame after them reaches it.
  Frame(39);
  EXPECT_FALSE(tGA::AudioTriggered(Globe())) << "390 ms after the globe stopped";
  Frame();
  EXPECT_TRUE(tGA::AudioTriggered(Globe())) << "400 ms";
  // The reports exist outside the release build only, so the expected result turns with the build
  // while the flags below hold in both.
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD,
            m_Asserts.Contains("SOUND ERROR: Failed to locate title narration for episode ID 100"));
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("SOUND ERROR: Failed to locate narration for episode ID 100"));
  EXPECT_EQ(tGA::TitleNarration(Globe()), nullptr);
  EXPECT_EQ(tGA::Commentary(Globe()), nullptr);
  EXPECT_TRUE(tGA::TitleNarrationMissing(Globe()));
  EXPECT_TRUE(tGA::CommentaryMissing(Globe()));
  // Loaded once for the pin: a second look finds it done.
  m_Asserts.Clear();
  // Only the trigger is reset. The marks for the missing sounds stay, and they keep the second
  // load from reporting again.
  tGA::AudioTriggered(Globe()) = false;
  Globe()->StartAudioLoad();
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(GlobeLocationInfo, TheEleventhFillSinceTheLastCheckChecksTheHeap) {
  Open();
  tGA::LocChangesSinceCheck(Globe()) = 0;
  // Ten fills only raise the count to 10. The eleventh makes the check and sets the count back to
  // 0.
  for (int32_t i = 0; i < 10; ++i) Globe()->SetEpisodeLocInfo(P_E100, false);
  EXPECT_EQ(tGA::LocChangesSinceCheck(Globe()), 10);
  Globe()->SetEpisodeLocInfo(P_E100, false);
  EXPECT_EQ(tGA::LocChangesSinceCheck(Globe()), 0);
}

TEST_F(GlobeLocationInfo, ALongNameKeeps63Bytes) {
  m_Content = WindowContent(std::string(100, 'n'));
  Open();
  Globe()->SetEpisodeLocInfo(P_E100, false);
  EXPECT_EQ(std::string(DS()->GetString(tDS::ID_EPISODE_NAME)), std::string(63, 'n'));
}

TEST_F(GlobeLocationInfo, ANameCutBeforeATwoByteCharacter) {
  // The two bytes C3 A9 are one character in UTF-8 and take the places 63 and 64. A plain cut at
  // 63 bytes would leave half of it, so the name ends before it with 62 bytes.
  const std::string Name = std::string(62, 'a') + "\xC3\xA9" + std::string(36, 'b');
  m_Content = WindowContent(Name);
  Open();
  Globe()->SetEpisodeLocInfo(P_E100, false);
  EXPECT_EQ(std::string(DS()->GetString(tDS::ID_EPISODE_NAME)), std::string(62, 'a'));
}

TEST_F(GlobeLocationInfo, TheDataSourceHoldsItsVariablesInOrder) {
  Open();
  typedef tQFVars::tVar tV;
  struct Var {
    const char* pName;
    uint32_t ID;
    tV::tType Type;
  } Vars[] = {{"ObjectType", QFAsset_FourCC("OTyp"), tV::TYPE_CONSTPSTRING},        {"EpisodeName", QFAsset_FourCC("ENam"), tV::TYPE_CONSTPSTRING},
              {"EpisodeComplete", QFAsset_FourCC("ECom"), tV::TYPE_CONSTPSTRING},   {"SeriesName", QFAsset_FourCC("SNam"), tV::TYPE_CONSTPSTRING},
              {"PuzzleLevel", QFAsset_FourCC("PLvl"), tV::TYPE_CONSTPSTRING},       {"MissingPieces", QFAsset_FourCC("MPie"), tV::TYPE_CONSTPSTRING},
              {"PuzzleTime", QFAsset_FourCC("PTim"), tV::TYPE_CONSTPSTRING},        {"PuzzleProfileName", QFAsset_FourCC("PPNm"), tV::TYPE_CONSTPSTRING},
              {"HomeProgress", QFAsset_FourCC("HPro"), tV::TYPE_CONSTPSTRING},      {"HomeProfileName", QFAsset_FourCC("HPNm"), tV::TYPE_CONSTPSTRING},
              {"EpisodeImage", QFAsset_FourCC("EImg"), tV::TYPE_CONSTPSTRING},      {"ScreenGrabImage", QFAsset_FourCC("SCIm"), tV::TYPE_CONSTPSTRING},
              {"SeriesColour", QFAsset_FourCC("SCol"), tV::TYPE_INTEGER},           {"ImageAlpha", QFAsset_FourCC("IAlp"), tV::TYPE_INTEGER},
              {"GrabAlpha", QFAsset_FourCC("GAlp"), tV::TYPE_INTEGER},              {"ImageRect", QFAsset_FourCC("Rect"), tV::TYPE_QF2DBOX},
              {"ImageAR", QFAsset_FourCC("Aspe"), tV::TYPE_FLOAT},                  {"CurrPosMatrix", QFAsset_FourCC("CMat"), tV::TYPE_MATRIX44},
              {"Checked", QFAsset_FourCC("Chec"), tV::TYPE_INTEGER},                {"IconImage", QFAsset_FourCC("IImg"), tV::TYPE_CONSTPSTRING},
              {"IsACrypticClue", QFAsset_FourCC("ICry"), tV::TYPE_INTEGER},         {"IsEpisode", QFAsset_FourCC("IEpi"), tV::TYPE_INTEGER},
              {"IsPuzzle", QFAsset_FourCC("IPuz"), tV::TYPE_INTEGER},               {"DispMissingPieces", QFAsset_FourCC("DMPi"), tV::TYPE_INTEGER},
              {"IsHome", QFAsset_FourCC("IHom"), tV::TYPE_INTEGER},                 {"CrypticText", QFAsset_FourCC("CTxt"), tV::TYPE_CONSTPSTRING},
              {"CrypticPosMatrix", QFAsset_FourCC("CrMt"), tV::TYPE_MATRIX44},      {"CrypticSolved", QFAsset_FourCC("CrSo"), tV::TYPE_INTEGER}};
  // A wrong count stops the test here, since the loop below reads the table and the data source by
  // the same index.
  ASSERT_EQ(DS()->GetNumVars(), 28);
  for (int32_t i = 0; i < 28; ++i) {
    tV* pVar = DS()->GetVar(i);
    ASSERT_NE(pVar, nullptr);
    EXPECT_STREQ(pVar->GetName(), Vars[i].pName) << i;
    EXPECT_EQ(static_cast<uint32_t>(pVar->GetID()), Vars[i].ID) << i;
    EXPECT_EQ(pVar->GetType(), Vars[i].Type) << i;
  }
}

TEST_F(GlobeLocationInfo, TheAnchorStandsAboveThePinAtTheMarkerScale) {
  Open();
  FrontNorthOf(120.0f, -40.0f, 0.0f);
  Frame(25);
  ASSERT_EQ(tGA::NearestTarget(Globe()), P_E101);
  const float fLong = 120.0f * DEG, fLat = -40.0f * DEG;
  msmatrix Turn, Lift, Scale, Expected;
  // For latitude -40° the tilt is 90° + 40° = 130° about X, followed by the turn about Z by the
  // longitude.
  tGlobeUtils::CreateIR(&Turn, tGlobeUtils::HALF_PI - fLat, 0.0f, fLong);
  // The lift of 111 is one unit more than the radius of 110, which keeps the anchor clear of the
  // surface.
  QFMatrix_CreateIT(&Lift, 0.0f, 0.0f, 111.0f);
  const float s = tGlobeUtils::GetEpisodeMarkerScale();
  QFMatrix_CreateIS(&Scale, s, s, s);
  QFMatrix_Multiply(&Expected, tGA::GlobeNode(Globe())->GetWorldMatrix(), &Turn);
  QFMatrix_Multiply(&Expected, &Expected, &Lift);
  // The rightmost factor acts first on a point. The scale therefore shrinks the window itself but
  // not the lift of 111, and another order would sink the anchor into the globe.
  QFMatrix_Multiply(&Expected, &Expected, &Scale);
  msmatrix Published;
  DS()->GetMSMatrix(tDS::ID_CURR_POS_MATRIX, &Published);
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_NEAR(Info().m_mLocMatrix[i], Expected[i], 1e-5f) << i;
    EXPECT_NEAR(Published[i], Expected[i], 1e-5f) << i;
  }
}

TEST_F(GlobeLocationInfo, TheHomePictureIsImage4378LoadedOnceAVisit) {
  Open();
  // The buffer starts with a letter in it, so the empty path below proves that the call wrote to
  // it.
  char Path[tGlobeMgr::ASSET_PATH_SIZE] = "x";
  m_Asserts.Clear();
  Globe()->GetHomeTransitionImageAssetPath(Path);
  EXPECT_STREQ(Path, "");
  EXPECT_EQ(!ORBIAN_RELEASE_BUILD, m_Asserts.Contains("Home transition image not setup"));
  Globe()->LoadHomeTransitionImage();
  Globe()->LoadHomeTransitionImage();
  int32_t IDs[4] = {};
  // The count goes in as the room in the array and comes back as the number of IDs written.
  int32_t Count = 4;
  tGA::HomeImage(Globe()).GetImageIDList(IDs, Count);
  EXPECT_EQ(Count, tGA::HomeImage(Globe()).GetItemCount());
  // The fixture's content has no picture 4378: nothing is added, and the
  // way home does not wait for it.
  EXPECT_LE(tGA::HomeImage(Globe()).GetItemCount(), 1);
  // The array holds a real ID only when the picture was found, so its first entry is looked at in
  // that case alone.
  if (Count == 1) {
    EXPECT_EQ(IDs[0], 4378);
  }
  Globe()->ReleaseHomeTransitionImage();
  EXPECT_EQ(tGA::HomeImage(Globe()).GetItemCount(), 0);
}

}  // namespace
