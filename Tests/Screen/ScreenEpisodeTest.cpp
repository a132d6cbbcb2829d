// The episode screen's answers about an episode (the movie it shows, the
// medal of a quest score, the episode as a screen parameter) and the page as
// a player moves through it.
#include <cmath>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "FE/FETransition.h"
#include "FE/FEUtil.h"
#include "MenuLib/MLDS.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "QFInput/QFInput.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisode.h"
#include "ScreenFixture.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "Support/FreshContent.h"
#include "Support/MainTestHook.h"

namespace {

typedef tScreenEpisode tSE;

class ScreenEpisode : public ScreenFixture {
 protected:
  void TearDown() override {
    ScreenFixture::TearDown();
    FreshContent_Reset();
  }
  // Episodes 100 on with the pictures of each source line, pictures
  // described as "id:asset:width:height:video".
  static void Load(const std::string& Source) {
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
  }
  static std::string Picture(int32_t ID, const char* pAsset, int32_t Width, int32_t Height, bool bVideo) {
    return "picture { picture_id " + std::to_string(ID) + " asset_file_name \"" + pAsset + "\" width " +
           std::to_string(Width) + " height " + std::to_string(Height) + " has_video " + (bVideo ? "1" : "0") + " }\n";
  }
  static const tDBEpisode* Episode(int32_t ID) { return tDBPackage::Get().GetEpisodeByID(ID); }
  static void Update() { tSE::EpisodeUpdate(Screen("episode"), 0, nullptr, nullptr, nullptr); }
  // Select ends the opening video; the next frame, with the camera back on
  // the page, lets the pictures in.
  static void SkipVideo() {
    tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_SELECT);
    Update();
    Cursor()->m_bCamInterp = false;
    Update();
    ASSERT_EQ(tSE::GetViewState(), tSE::VSTATE_IDLE);
    ASSERT_FALSE(tSE::GetGalleryInstance()->IsAddingItemsPaused());
  }
};

TEST_F(ScreenEpisode, TheVideoIsTheFirstPictureMovieThatCanBeNamedElseTheSting) {
  Load(Picture(1, "images/1/1", 640, 480, false) + Picture(2, "images/1/2", 0, 0, false) +
       Picture(3, "Other/3", 640, 480, true) + Picture(4, "images/1/104", 640, 480, true) +
       Picture(5, "images/1/105", 640, 480, true) +
       "episode { episode_id 100 series_id 1 picture_ids [1] }\n"
       "episode { episode_id 101 series_id 1 picture_ids [1 2] }\n"
       "episode { episode_id 102 series_id 1 picture_ids [1 3 4 5] }\n"
       "episode { episode_id 103 series_id 1 picture_ids [2 5] }\n"
       "episode { episode_id 104 series_id 1 picture_ids [4 3] }\n"
       "episode { episode_id 105 series_id 1 picture_ids [99] }\n");
  const std::string Sting = tSE::FALLBACK_VIDEO_PATH;
  EXPECT_EQ(Sting, ORBIAN_RELEASE_BUILD ? "video/1/4353" : "video/1/Tarne_Sting_no_audio");
  const struct {
    int32_t m_Episode;
    std::string m_Path;
    int32_t m_Hacks;
  } Rows[] = {
      {100, Sting, 0},           // pictures without video
      {101, Sting, 1},           // a 0 x 0 picture: no movie on the disc
      {102, "video/1/104", 0},   // a name that cannot be formed is passed over
      {103, "video/1/105", 1},   // the sting of a 0 x 0 picture gives way to a movie
      {104, "video/1/104", 0},   // the first movie wins
      {105, Sting, 0},           // a picture the database lacks
  };
  for (const auto& r : Rows) {
    m_Asserts.Clear();
    EXPECT_EQ(std::string(tSE::GetVideoPathForEpisode(Episode(r.m_Episode))), r.m_Path) << r.m_Episode;
    if (kAssertsOn) {
      EXPECT_EQ(m_Asserts.CountContaining("Image set to have no width. This means that the .usm is not present. (HACK)!"),
                r.m_Hacks)
          << r.m_Episode << m_Asserts.Describe();
    }
  }
  EXPECT_EQ(std::string(tSE::GetVideoPathForEpisode(nullptr)), Sting);
}

TEST_F(ScreenEpisode, TheMedalFollowsTheClampedScore) {
  const struct {
    int32_t m_Score;
    const char* m_pMedal;
  } Rows[] = {{-4, "//menu/items/trophy_banana"}, {3, "//menu/items/trophy_banana"},
              {4, "//menu/items/trophy_bronze"},  {5, "//menu/items/trophy_bronze"},
              {6, "//menu/items/trophy_silver"},  {7, "//menu/items/trophy_silver"},
              {9, "//menu/items/trophy_gold"},    {10, "//menu/items/trophy_diamond"},
              {12, "//menu/items/trophy_diamond"}};
  for (const auto& r : Rows) EXPECT_STREQ(tSE::GetMedal(r.m_Score), r.m_pMedal) << r.m_Score;
}

TEST_F(ScreenEpisode, AnEpisodeParameterNamesTheSameRecordOrNone) {
  Load("episode { episode_id 100 series_id 1 }\nepisode { episode_id 121 series_id 2 }\n");
  const tDBEpisode* p121 = Episode(121);
  ASSERT_NE(p121, nullptr);
  const int32_t Param = tSE::EpisodeToParam(p121);
  EXPECT_GT(Param, 0);
  EXPECT_EQ(tSE::ParamToEpisode(Param), p121);
  EXPECT_EQ(tSE::ParamToEpisode(tSE::EpisodeToParam(Episode(100))), Episode(100));
  EXPECT_EQ(tSE::EpisodeToParam(nullptr), 0);
  const int32_t Count = tDBPackage::Get().GetEpisodeCount();
  for (int32_t Bad : {0, -1, Count + 1, INT32_MAX, INT32_MIN}) EXPECT_EQ(tSE::ParamToEpisode(Bad), nullptr) << Bad;
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenEpisode, TheDefaultCameraCentresTheQuizButtonOrFallsBackWithoutARealAnswer) {
  tMLScreen* pScreen = Screen("episode");
  ASSERT_EQ(tSE::GetScreen(), pScreen);
  tMLBaseControl* pQuiz = Control("episode", "quiz_icon");
  ASSERT_NE(pQuiz, nullptr);
  pQuiz->SetRelativeY(100);
  pQuiz->SetCurrentHeight(50);
  pScreen->SetDefCameraDist(800.0f);
  pScreen->SetDefCameraAngle(60.0f);
  // The quadratic's smaller root x = 24.324 puts the camera at y + h - x;
  // the cursor's unset debug camera gives the same place in every build.
  tSE::MoveCameraToDefault();
  EXPECT_NEAR(Cursor()->GetCameraPosition().Y, 125.676f, 1e-3f);
  EXPECT_NEAR(Cursor()->GetCameraHeight(), 800.0f, 1e-3f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // A camera looking along the plane has no answer: reported, and the
  // screen's default camera, never a NaN.
  pScreen->SetDefCameraAngle(0.0f);
  tSE::MoveCameraToDefault();
  EXPECT_TRUE(std::isfinite(Cursor()->GetCameraPosition().Y));
  EXPECT_TRUE(std::isfinite(Cursor()->GetCameraHeight()));
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.CountContaining("No default camera centres the quiz button"), 1);
  }
  pQuiz->DecRef();
}

// The opening video full screen: the camera looks at the video's centre
// where the page draws it (inside its framed 3D control, whose frame counts
// from the control's corner), from straight in front of it on the side the
// page is seen from, at the distance that fills the view with it.
TEST_F(ScreenEpisode, TheFullScreenVideoCameraFacesTheVideosCentreFromThePagesSide) {
  GoTo("episode", 0);
  m_Asserts.Clear();
  tMLBaseControl* pVideo = Control("episode", "episodevideo");
  ASSERT_NE(pVideo, nullptr);
  const msmatrix* pPlane = Screen("episode")->GetMatrix();
  ASSERT_NE(pPlane, nullptr);
  const float W = pVideo->GetCurrentWidth(), H = pVideo->GetCurrentHeight();
  const float CX = static_cast<float>(pVideo->GetScreenX() + static_cast<int32_t>(W) / 2);
  const float CY = static_cast<float>(pVideo->GetScreenY() + static_cast<int32_t>(H) / 2);
  pvector vCentre, vNormal;
  float* pCentre[3] = {&vCentre.X, &vCentre.Y, &vCentre.Z};
  float* pNormal[3] = {&vNormal.X, &vNormal.Y, &vNormal.Z};
  for (int32_t r = 0; r < 3; ++r) {
    *pCentre[r] = pPlane->m[r][0] * CX + pPlane->m[r][1] * CY + pPlane->m[r][3];
    *pNormal[r] = pPlane->m[r][2];
  }
  pvector vPos, vTarget;
  ASSERT_TRUE(tSE::GetFullScreenVideoCamera(&vPos, &vTarget));
  EXPECT_NEAR(vTarget.X, vCentre.X, 0.5f);
  EXPECT_NEAR(vTarget.Y, vCentre.Y, 0.5f);
  EXPECT_NEAR(vTarget.Z, vCentre.Z, 0.5f);
  // The page's camera sits on the plane's −z side and looks along +z: the
  // video's camera stands there too, square to the page.
  const pvector vBack = vPos - vTarget;
  const float Dist = std::sqrt(vBack * vBack);
  EXPECT_NEAR(Dist, tFEUtil::CalcShowImageCameraDist(W, H), 1e-2f);
  EXPECT_NEAR(vBack * vNormal, -Dist * std::sqrt(vNormal * vNormal), 1e-2f);
  pVideo->DecRef();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenEpisode, WithoutAnEpisodeThePageOpensWithItsStartTextsAndNothingAdded) {
  GoTo("episode", 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), Screen("episode"));
  tMLDS* pDS = tSE::GetDataSource();
  ASSERT_NE(pDS, nullptr);
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_SNAM)), "Series name");
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_ENAM)), "Episode name");
  EXPECT_EQ(tSE::GetCurrentEpisode(), nullptr);
  EXPECT_EQ(tSE::GetGalleryInstance()->GetItemCount(), 0);
  EXPECT_EQ(tSE::GetViewState(), tSE::VSTATE_INITIAL_VIDEO);
}

TEST_F(ScreenEpisode, OpeningAnEpisodeShowsItsScoreMedalAndCompletesItsClue) {
  Load("series { series_id 1 }\n"
       "clue { clue_id 5 string_id \"Clue\" package_id 1 episode_id 100 }\n"
       "episode { episode_id 100 series_id 1 progression_index 0 }\n"
       "episode { episode_id 101 series_id 1 progression_index 1 }\n");
  const tDBEpisode* p100 = Episode(100);
  ASSERT_NE(p100, nullptr);
  tDBPackage::tProgression& rProgress = tDBPackage::Get().GetProgression();
  rProgress.SetQuizScore(p100, 0, 7, 10, 0);
  rProgress.EpisodeAttempted(p100);
  m_Asserts.Clear();
  GoTo("episode", tSE::EpisodeToParam(p100));
  // The page refreshes itself: no pop-up menu is open over it.
  EXPECT_EQ(m_Asserts.CountContaining("SetUpdateMenu"), 0) << m_Asserts.Describe();
  tMLDS* pDS = tSE::GetDataSource();
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_ESCO)), "7/10");
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_EDIF)), "Easy");
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_EMED)), "//menu/items/trophy_silver");
  EXPECT_EQ(tSE::GetCurrentEpisode(), p100);
  ASSERT_NE(p100->GetCrypticClue(), nullptr);
  EXPECT_TRUE(rProgress.IsCrypticClueCompleted(p100->GetCrypticClue()));

  GoTo("quiz_start");
  EXPECT_EQ(tSE::GetCurrentEpisode(), nullptr);
  GoTo("episode", tSE::EpisodeToParam(Episode(101)));
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_ESCO)), "");
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_EDIF)), "");
  EXPECT_STREQ(pDS->GetString(static_cast<int32_t>(tSE::ID_EMED)), "");
}

TEST_F(ScreenEpisode, BackFirstEndsTheVideoAndThenLeavesThroughTheScreenGrab) {
  GoTo("globemenu");
  GoTo("episode", 0);
  ASSERT_EQ(tSE::GetViewState(), tSE::VSTATE_INITIAL_VIDEO);
  tMenuLib* pLib = tMenuLib::Get();
  tMenuLib::SetAllowNextPrevButtons(true);
  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  Update();
  // The video ends; the page stays.
  EXPECT_EQ(tSE::GetViewState(), tSE::VSTATE_IDLE);
  EXPECT_FALSE(tSE::IsGoingBack());
  EXPECT_FALSE(tMain::Get().IsGrabScreenSet());

  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  Update();
  EXPECT_TRUE(tSE::IsGoingBack());
  EXPECT_TRUE(tMain::Get().IsGrabScreenSet());
  EXPECT_FALSE(tMenuLib::GetAllowNextPrevButtons());
  Update();
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), Screen("episode")) << "the grab is not done yet";

  // Once the grab is done the page buttons return and the camera flies out
  // of the window from the globe's own height, the grab in the window.
  FakeScreenNeighbours_Reset();
  tMainTestHook::FinishGrabScreen();
  Update();
  EXPECT_TRUE(tMenuLib::GetAllowNextPrevButtons());
  EXPECT_FALSE(tSE::IsGoingBack());
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), Screen("globemenu"));
  char Grab[128] = "";
  tMain::Get().GetGrabScreenAssetPath(Grab, sizeof(Grab));
  EXPECT_EQ(FakeScreenNeighbours_State().m_Calls,
            (std::vector<std::string>{"RestorePreviousCameraHeight",
                                      "BeginTransition " + std::to_string(tFETransition::SCREEN_EPISODE) + " " +
                                          std::to_string(tFETransition::SCREEN_GLOBE) + " (null) " + Grab}));

  // Leaving forwards keeps the camera where it is.
  GoTo("episode", 0);
  FakeScreenNeighbours_Reset();
  GoTo("quiz_start");
  EXPECT_TRUE(FakeScreenNeighbours_State().m_Calls.empty());
}

// Each camera view of the page takes Select and Back for itself and moves
// on as its camera flight ends.
TEST_F(ScreenEpisode, EveryViewStateTakesTheButtonsAndMovesOnWhenItsFlightEnds) {
  GoTo("globemenu");
  GoTo("episode", 0);
  SkipVideo();
  tSE::SelectVideo(Control("episode", "croot"), nullptr, ACTION_MAINACTION, 0, nullptr);
  ASSERT_EQ(tSE::GetViewState(), tSE::VSTATE_VIDEO_MOVE_TO);
  const struct {
    uint32_t m_Released;
    float m_fProgress;  // negative: no flight under way
    tSE::tViewState m_After;
  } Frames[] = {
      {tQFInput::ACTION_SELECT, 0.5f, tSE::VSTATE_VIDEO_MOVE_TO},
      {tQFInput::ACTION_BACK, 0.99f, tSE::VSTATE_VIDEO_MOVE_TO},
      {0, 1.0f, tSE::VSTATE_VIDEO_FULL_SCREEN},
      {0, -1.0f, tSE::VSTATE_VIDEO_FULL_SCREEN},
      {tQFInput::ACTION_BACK, -1.0f, tSE::VSTATE_VIDEO_MOVE_FROM},
      {tQFInput::ACTION_BACK, 0.5f, tSE::VSTATE_VIDEO_MOVE_FROM},
      {tQFInput::ACTION_BACK, 1.0f, tSE::VSTATE_IDLE},
  };
  int32_t Row = 0;
  for (const auto& rFrame : Frames) {
    SCOPED_TRACE(Row++);
    Cursor()->m_bCamInterp = rFrame.m_fProgress >= 0.0f;
    Cursor()->m_CamInterp.m_fTime = rFrame.m_fProgress;
    tMenuLib::Get()->SetReleasedButtons(0, rFrame.m_Released);
    Update();
    EXPECT_EQ(tSE::GetViewState(), rFrame.m_After);
    EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0) & (tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK), 0u);
    EXPECT_FALSE(tSE::IsGoingBack()) << "Back in a camera view never leaves the page";
  }
  Cursor()->m_bCamInterp = false;
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), Screen("episode"));
}

// The options and the fact sheet open over the page: coming back finds its
// pictures and its full-screen video as they were; going on empties the
// strip.
TEST_F(ScreenEpisode, ReturningFromTheOptionsOrTheFactSheetKeepsTheStripAndTheView) {
  Load("series { series_id 1 }\n" + Picture(201, "images/1/201", 640, 480, false) +
       Picture(202, "images/1/202", 640, 480, false) +
       "episode { episode_id 100 series_id 1 picture_ids [201 202] }\n");
  GoTo("globemenu");
  GoTo("episode", tSE::EpisodeToParam(Episode(100)));
  tFEGallery* pStrip = tSE::GetGalleryInstance();
  ASSERT_EQ(pStrip->GetItemCount(), 2);
  SkipVideo();
  tSE::SelectVideo(Control("episode", "croot"), nullptr, ACTION_MAINACTION, 0, nullptr);
  Cursor()->m_bCamInterp = false;
  Update();
  ASSERT_EQ(tSE::GetViewState(), tSE::VSTATE_VIDEO_FULL_SCREEN);
  for (const char* pOver : {"options", "fact_sheet"}) {
    SCOPED_TRACE(pOver);
    GoTo(pOver);
    EXPECT_EQ(pStrip->GetItemCount(), 2);
    Back();
    ASSERT_EQ(tMLHistory::GetCurrentScreen(), Screen("episode"));
    EXPECT_EQ(pStrip->GetItemCount(), 2);
    EXPECT_EQ(tSE::GetCurrentEpisode(), Episode(100));
    EXPECT_EQ(tSE::GetViewState(), tSE::VSTATE_VIDEO_FULL_SCREEN);
    Update();
  }
  GoTo("quiz_start");
  EXPECT_EQ(pStrip->GetItemCount(), 0);
}

// The video's stream reads the disc while its path is set: the video taking
// or losing the focus (as it takes it when the page opens, before the
// strip has asked for anything) leaves background loads suspended.
TEST_F(ScreenEpisode, NoBackgroundLoadRunsBesideTheVideosStream) {
  Load("series { series_id 1 }\nepisode { episode_id 100 series_id 1 }\n");
  ASSERT_EQ(g_pLoadingManager, nullptr);
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(false);
  GoTo("globemenu");
  GoTo("episode", tSE::EpisodeToParam(Episode(100)));
  EXPECT_TRUE(g_pLoadingManager->IsLoadingSuspended());
  SkipVideo();
  EXPECT_FALSE(g_pLoadingManager->IsLoadingSuspended());
  tMLDS* pDS = tSE::GetDataSource();
  tMLBaseControl* pVideo = Control("episode", "croot");
  for (tAction Focus : {ACTION_GAINEDFOCUS, ACTION_LOSTFOCUS}) {
    SCOPED_TRACE(Focus);
    pDS->SetString(static_cast<int32_t>(tSE::ID_VPAT), tSE::GetVideoPathForEpisode(Episode(100)));
    tSE::SelectVideo(pVideo, nullptr, Focus, 0, nullptr);
    EXPECT_TRUE(g_pLoadingManager->IsLoadingSuspended());
    pDS->SetString(static_cast<int32_t>(tSE::ID_VPAT), "");
    tSE::SelectVideo(pVideo, nullptr, Focus, 0, nullptr);
    EXPECT_FALSE(g_pLoadingManager->IsLoadingSuspended()) << "nothing pending, no stream";
  }
  GoTo("quiz_start");
  tLoadingManager::Shutdown();
}

// What is missing is reported and then left alone: a note without its
// picture corners moves no camera, and a strip picture added while the
// mascot has no walking AI refreshes nothing.
TEST_F(ScreenEpisode, ANoteWithoutCornersOrAMascotWithoutAIIsReportedAndLeftAlone) {
  GoTo("globemenu");
  GoTo("episode", 0);
  SkipVideo();
  tMLBaseControl* pNote = Control("episode", "note");
  ASSERT_NE(pNote, nullptr);
  ASSERT_EQ(pNote->GetCtrlType(), tMLBaseControl::CONTROL3);
  const float BeforeY = Cursor()->GetCameraPosition().Y;
  m_Asserts.Clear();
  tSE::NoteControlFn(pNote, nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(tSE::GetViewState(), tSE::VSTATE_IDLE);
  EXPECT_FALSE(Cursor()->GetCameraMoveInProgress());
  EXPECT_EQ(Cursor()->GetCameraPosition().Y, BeforeY);
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.CountContaining("Failed to get post-it note corner positions"), 1) << m_Asserts.Describe();
  }

  // The main mascot, if any, without its walking AI for a moment.
  tMascot* pMascot = tMascot::GetMascot();
  tMascotAI* pAI = pMascot ? pMascot->m_pAI : nullptr;
  if (pMascot) pMascot->m_pAI = nullptr;
  tFEGallery* pStrip = tSE::GetGalleryInstance();
  pStrip->SetItemAddedForMascot(true);
  m_Asserts.Clear();
  tSE::EpisodePreRender(Screen("episode"), 0, nullptr, nullptr, nullptr);
  if (pMascot) pMascot->m_pAI = pAI;
  EXPECT_FALSE(pStrip->IsItemAddedForMascot());
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.CountContaining("Mascot must have AI set!"), 1) << m_Asserts.Describe();
  }
}

TEST_F(ScreenEpisode, TheQuizButtonStartsTheEpisodesQuestAndHoldsThePlayersInput) {
  Load("series { series_id 1 }\nepisode { episode_id 100 series_id 1 }\n");
  tMLBaseControl* pQuiz = Control("episode", "quiz_icon");
  // Without an episode there is no quest to start.
  GoTo("episode", 0);
  tSE::QuizClicked(pQuiz, nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_FALSE(tSE::IsWaitingForQuiz());
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.CountContaining("Episode pointer is NULL! Do not know which quiz to load!"), 1);
  }

  const tDBEpisode* p100 = Episode(100);
  GoTo("globemenu");
  GoTo("episode", tSE::EpisodeToParam(p100));
  ASSERT_EQ(tSE::GetCurrentEpisode(), p100);
  SkipVideo();
  Cursor()->SetEnableMotion(true);
  tSE::QuizClicked(pQuiz, nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_TRUE(tSE::IsWaitingForQuiz());
  EXPECT_EQ(tQuizEngine::Instance()->GetEpisode(), p100);
  EXPECT_FALSE(Cursor()->m_bEnableMotion);
  // While the quest gets ready the page takes no button.
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BACK | tQFInput::ACTION_SELECT);
  Update();
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), 0u);
  EXPECT_FALSE(tSE::IsGoingBack());
  Cursor()->SetEnableMotion(true);
}

}  // namespace
