// The episode screen's answers about an episode: the movie it shows, the
// medal of a quest score and the episode as a screen parameter.
#include <string>

#include <cmath>

#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "MenuLib/MLDS.h"
#include "Main/Main.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "QFInput/QFInput.h"
#include "Screen/ScreenEpisode.h"
#include "ScreenFixture.h"
#include "Support/FreshContent.h"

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
  GoTo("episode", 0);
  ASSERT_EQ(tSE::GetViewState(), tSE::VSTATE_INITIAL_VIDEO);
  tMenuLib* pLib = tMenuLib::Get();
  const bool bAllowed = tMenuLib::GetAllowNextPrevButtons();
  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  tSE::EpisodeUpdate(Screen("episode"), 0, nullptr, nullptr, nullptr);
  // The video ends; the page stays.
  EXPECT_EQ(tSE::GetViewState(), tSE::VSTATE_IDLE);
  EXPECT_FALSE(tSE::IsGoingBack());
  EXPECT_FALSE(tMain::Get().IsGrabScreenSet());

  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  tSE::EpisodeUpdate(Screen("episode"), 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(tSE::IsGoingBack());
  EXPECT_TRUE(tMain::Get().IsGrabScreenSet());
  EXPECT_FALSE(tMenuLib::GetAllowNextPrevButtons());
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), Screen("episode"));
  tMenuLib::SetAllowNextPrevButtons(bAllowed);
}

}  // namespace
