// The title screen over the real menu library, the injected input users, the
// fake clock, scripted fake movie streams and a content database of the
// test's own.
#include <algorithm>
#include <new>
#include <cstring>

#include "DB/DBEpisode.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "Main/Main.h"
#include "QF2D/QF2D.h"
#include "QFBitmap/QFBitmap.h"
#include "QFFMV/QFFMV.h"
#include "QFMaths/QFMatrix.h"
#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "QFInput/QFInput.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/FrontEndScreenFixture.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenProfile.h"
#include "Screen/ScreenStartMenu.h"
#include "QFCallBack/QFCallBack.h"
#include "Support/FreshContent.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/MainTestHook.h"
#include "Support/MenuScreens.h"
#include "KeyboardLoads.h"

namespace {

// A movie whose state the test sets; it hands out a picture every frame.
struct FakeMovie : public tQFFMV::tStream {
  // The newest movie registers itself in s_pLive, because the screen opens its streams through the
  // factory and a test has no other way to reach the one it got.
  FakeMovie(tQFFMV::tState State, int32_t Width, int32_t Height) {
    m_State = State;
    m_Width = Width;
    m_Height = Height;
    s_pLive = this;
  }
  // A stopped movie may be deleted after a newer one has been made, so s_pLive is cleared only if
  // it still points here. The count goes on from movie to movie until a test or SetUp resets it.
  ~FakeMovie() override {
    if (s_pLive == this) s_pLive = nullptr;
    ++s_Deleted;
  }
  // The picture is just the address of m_Pixel, a token that CopyFrameToBitmap recognises. m_Taken
  // therefore counts how often the screen asked for a picture, whether or not it copied it.
  void* GetNextFrame() override {
    ++m_Taken;
    return &m_Pixel;
  }
  // Nothing is copied. The count goes up only when the frame is the one handed out here and the
  // target is a bitmap named "mov1" of the movie's current size, so an expected m_Copied checks
  // all of these at once.
  void CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap) override {
    if (pFrame == &m_Pixel && pBitmap && std::strcmp(pBitmap->GetName(), "mov1") == 0 &&
        pBitmap->GetWidth() == m_Width && pBitmap->GetHeight() == m_Height)
      ++m_Copied;
  }
  // Finished once stopped and its decoder has ended.
  bool Finished() override { return m_bStopped && !m_bDecoding; }
  void Stop() override { m_bStopped = true; }
  void Pause(bool bPause) override { m_Pauses.push_back(bPause); }
  void SetState(tQFFMV::tState State) { m_State = State; }
  // The bitmap is made at the first ready frame, so a test that wants an odd size sets it between
  // IdleUntilMovie() and the first Render().
  void SetSize(int32_t Width, int32_t Height) {
    m_Width = Width;
    m_Height = Height;
  }

  int32_t m_Taken = 0;
  int32_t m_Copied = 0;
  bool m_bStopped = false;
  // While this is true, Finished() stays false even after Stop(), which holds back the movie's
  // deletion. By default it is false, and a movie counts as finished as soon as it is stopped.
  bool m_bDecoding = false;
  uint32_t m_Pixel = 0xFFFFFFFF;
  // Holds the argument of each Pause() call in order, so both the last value and the number of
  // calls can be checked.
  std::vector<bool> m_Pauses;
  // Null once the newest movie has been deleted. Opening another movie replaces it, so a test
  // reads it again after a step that may have moved on to the next one.
  static FakeMovie* s_pLive;
  static int32_t s_Deleted;
};
FakeMovie* FakeMovie::s_pLive = nullptr;
int32_t FakeMovie::s_Deleted = 0;

// The state in which the next movie opens. Changing it leaves a movie that is already open alone;
// SetState() does that.
tQFFMV::tState s_OpenState = tQFFMV::READY;
std::vector<std::string> s_Opened;
// The stream factory. It logs its arguments as one string: "video/1/104.usm,1,0,0" is the file
// name, play mode 1, no audio and a start at 0 ms. The new 64 by 36 movie belongs to the caller,
// and FakeMovie::s_Deleted shows when it was let go.
tQFFMV::tStream* OpenFake(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS) {
  s_Opened.push_back(std::string(pName) + "," + std::to_string(PlayMode) + "," + (bAudio ? "1" : "0") + "," +
                     std::to_string(StartMS));
  return new (XQMEM_NORMAL, __LINE__, __FILE__) FakeMovie(s_OpenState, 64, 36);
}

// Episodes (each a list of its pictures' ids) and the pictures with a movie.
std::string Content(const std::vector<std::vector<int32_t>>& Episodes, const std::vector<int32_t>& WithVideo) {
  // Builds the text for LoadContent(): one series with id 1, episodes numbered from 100 and a
  // record for each listed picture. Content({{101, 102}, {103, 104}}, {104}) gives episodes 100
  // and 101 and four pictures, of which only 104 has has_video. An episode and a picture may share
  // a number, as 101 does here.
  std::string Source = "series { series_id 1 }\n";
  std::vector<int32_t> All;
  for (size_t e = 0; e < Episodes.size(); ++e) {
    Source += "episode { episode_id " + std::to_string(100 + e) + " series_id 1 picture_ids [";
    for (int32_t ID : Episodes[e]) {
      Source += " " + std::to_string(ID);
      All.push_back(ID);
    }
    Source += " ] }\n";
  }
  for (int32_t ID : All) {
    // An id in WithVideo that no episode lists has no effect, since picture records are written
    // just for the ids gathered from the episodes.
    const bool bVideo = std::find(WithVideo.begin(), WithVideo.end(), ID) != WithVideo.end();
    Source += "picture { picture_id " + std::to_string(ID) + " width 640 height 480" + (bVideo ? " has_video 1" : "") +
              " }\n";
  }
  return Source;
}

// Drives the title screen by calling its callbacks directly: Frame() is one input frame and
// Render() one drawn frame, and neither moves m_Clock. Time passes only when a test advances the
// clock, so timer limits can be tested to the millisecond. The screen's state is static and
// outlives a test, which is why SetUp puts it back by hand.
class ScreenStartMenu : public FrontEndScreenFixture {
 protected:
  // The globe menu's chosen overlay, which the title screen's visit resets.
  static void SetGlobeOverlay(int32_t Overlay) {
    // GlobeOverlay() does not do this initialisation itself, so tests set an overlay before they
    // read it back.
    tScreenGlobeMenu::InitialisePreLoad();
    tScreenGlobeMenu::GetMenuDS()->SetInteger(static_cast<int32_t>(tScreenGlobeMenu::ID_OCHE), Overlay);
  }
  static int32_t GlobeOverlay() {
    return tScreenGlobeMenu::GetMenuDS()->GetInteger(static_cast<int32_t>(tScreenGlobeMenu::ID_OCHE));
  }
  void SetUp() override {
    FrontEndScreenFixture::SetUp();
    tScreenStartMenu::InitialisePreLoad();
    // The order of these three calls matters: tests use m_Screens[1] as "profile" and m_Screens[2]
    // as "options".
    m_pStart = MakeScreen("startmenu");
    MakeScreen("profile");
    MakeScreen("options");
    tScreenStartMenu::InitialisePostLoad();
    // These are static members, so whatever the previous test left in them would still be there.
    tScreenStartMenu::m_Loaded = false;
    tScreenStartMenu::m_StartPressedBy = -1;
    tScreenStartMenu::m_FakedLoadComplete = false;
    tScreenStartMenu::m_Retry = 0;
    for (int32_t i = 0; i < 4; ++i) tScreenStartMenu::m_Press[i] = tScreenStartMenu::m_PrevPress[i] = 0;
    tScreenGameOptions::m_PauseMenuState = 0;
#if ORBIAN_RELEASE_BUILD
    // The sequence starts at the second episode, which has the movie.
    tScreenStartMenu::m_bSequenceSeeded = true;
    // Episode index 1 with picture -1 stands just before the first picture of the second episode.
    // In the default content that is 103, which has no movie, so the sequence goes on to 104.
    tScreenStartMenu::m_SequenceEpisode = 1;
    tScreenStartMenu::m_SequencePicture = -1;
    tScreenStartMenu::m_bLastInputSet = false;
#endif
    tOrbianGame::Get()->SetStartButtonPressed(false, 0);
    // The wait for the prompt is counted from the title start, so it is set to the current fake
    // time and no part of the wait has passed when a test begins.
    tMainTestHook::SetTitleStartTime(m_Clock.Now() == 0 ? 0 : QFSys_GetTime());
    m_TitleStart = tMain::GetTitleStartTime();
    s_Opened.clear();
    s_OpenState = tQFFMV::READY;
    FakeMovie::s_Deleted = 0;
    // Set before the screen is opened, so that any movie it starts comes from OpenFake() and is
    // logged.
    tQFFMV::SetStreamFactory(OpenFake);
    LoadContent(Content({{101, 102}, {103, 104}}, {104}));
    m_Input.ConnectAll();
    tMLHistory::GoTo(m_pStart, 0, nullptr, true);
    // Cleared last, so that asserts raised while setting up do not count in a test's own checks.
    m_Asserts.Clear();
  }
  void TearDown() override {
    // A test may end with a movie still playing. It is stopped first, while the content and the
    // menu library are still there.
    tScreenStartMenu::StopAttractFMV();
    tQFFMV::SetStreamFactory(nullptr);
    tScreenGameOptions::m_PauseMenuState = 0;
    FreshContent_Reset();
    FrontEndScreenFixture::TearDown();
  }
  // Replaces the content, so a test may call it again after SetUp. A source that does not load
  // fails the test with the loader's error text.
  void LoadContent(const std::string& Source) {
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
  }
  // One input frame: the title screen reads the users, then the frame ends.
  void Frame() {
    // The screen reads before the poll, so it sees the input of the previous poll. A test that
    // changes a channel polls once itself before calling Frame().
    tScreenStartMenu::StartScreenPostReadInput(m_pStart, 0, nullptr, nullptr, nullptr);
    m_Input.Poll();
  }
  void Render() { tScreenStartMenu::StartScreenPostRender(m_pStart, 0, nullptr, nullptr, nullptr); }
  // START held on these channels for one frame, then let go: the second
  // frame sees the release.
  void Release(std::initializer_list<int32_t> Channels) {
    for (int32_t Channel : Channels) m_Input.Press(Channel, KPAD_BUTTON_HOME);
    // Frame() polls only after the screen has read the users. Without this poll the screen would
    // still read the state from before the press.
    m_Input.Poll();
    Frame();
    for (int32_t Channel : Channels) m_Input.Press(Channel, 0);
    m_Input.Poll();
    Frame();
  }
  // Reads the data source variable that goes with the start prompt: 0 while it is hidden, 1 once
  // it is shown.
  int32_t Loaded() const {
    return tScreenStartMenu::m_pScreenStartMenuDS->GetInteger(static_cast<int32_t>(tScreenStartMenu::ID_GAMELOADED));
  }
  bool Handed() const { return tOrbianGame::Get()->IsStartButtonPressed(); }
  // Loading finished and the idle timer restarted now.
  void LoadedNow() {
    // The idle timer is set by hand after the report, so the idle period starts at this moment
    // whatever the screen did with the timer while finishing the load.
    tScreenStartMenu::FinishedLoading();
    tScreenStartMenu::m_uAttractModeTimer = QFSys_GetTime();
  }
  // The idle period runs out: a movie opens.
  void IdleUntilMovie() {
    // One millisecond more than the period, because the limit itself is not enough: at 30,000 ms
    // nothing opens, at 30,001 ms a movie does. The clock jumps in one step, so a single Frame()
    // sees the whole period gone.
    m_Clock.AdvanceMilliseconds(tScreenStartMenu::ATTRACT_IDLE_MS + 1);
    Frame();
  }

  FakeClock m_Clock{1000000};
  InputFixture m_Input;
  tMLScreen* m_pStart = nullptr;
  uint32_t m_TitleStart = 0;
};

// A release of START during loading is remembered in m_StartPressedBy. The load report by itself
// hands nothing over; the next input frame does.
TEST_F(ScreenStartMenu, StartBeforeLoadingIsHandedOverOnceLoaded) {
  Release({2});
  EXPECT_EQ(tScreenStartMenu::m_StartPressedBy, 2);
  EXPECT_EQ(Loaded(), 0);
  EXPECT_FALSE(Handed());
  tScreenStartMenu::FinishedLoading();
  EXPECT_EQ(Loaded(), 0) << "the prompt does not come back once start was pressed";
  EXPECT_FALSE(Handed());
  Frame();
  EXPECT_TRUE(Handed());
  // The flag is cleared by hand to show that the screen sets it again in the following frame
  // without another press.
  tOrbianGame::Get()->SetStartButtonPressed(false, 0);
  Frame();
  EXPECT_TRUE(Handed()) << "handed over every frame";
}

// Both users let go in the same frame. User 3 is listed first, so the result 1 cannot come from
// the order in which the channels were pressed.
TEST_F(ScreenStartMenu, TheLowestUserReleasingStartWins) {
  LoadedNow();
  Release({3, 1});
  EXPECT_EQ(tScreenStartMenu::m_StartPressedBy, 1);
  EXPECT_TRUE(Handed());
}

TEST_F(ScreenStartMenu, ThePromptShowsAfterTheWaitWithoutALoadReport) {
#if ORBIAN_RELEASE_BUILD
  Frame();
  EXPECT_EQ(Loaded(), 1) << "at the first input frame";
#else
  // The wait is 17,000 ms from the title start. The test looks at 16,999 ms, where the prompt is
  // still hidden, and then 2 ms later at 17,001 ms, where it shows.
  m_Clock.AdvanceMilliseconds(tScreenStartMenu::FAKE_LOAD_MS - 1);
  Frame();
  EXPECT_EQ(Loaded(), 0);
  m_Clock.AdvanceMilliseconds(2);
  Frame();
  EXPECT_EQ(Loaded(), 1);
#endif
  EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
}

TEST_F(ScreenStartMenu, AMovieOfAPictureOpensAfterThirtyIdleSeconds) {
  LoadedNow();
  m_Clock.AdvanceMilliseconds(tScreenStartMenu::ATTRACT_IDLE_MS);
  Frame();
  EXPECT_TRUE(s_Opened.empty()) << "not at 30,000 ms";
  m_Clock.AdvanceMilliseconds(1);
  Frame();
  // Picture 104 is the only one in the default content with a movie, so the name is certain even
  // where the choice is random.
  EXPECT_EQ(s_Opened, std::vector<std::string>{"video/1/104.usm,1,0,0"});
  ASSERT_TRUE(tScreenStartMenu::PlayingAttractMode());
  FakeMovie* pMovie = FakeMovie::s_pLive;
  ASSERT_NE(pMovie, nullptr);

  // The first ready frame makes the bitmap and draws nothing.
  Render();
  ASSERT_NE(tScreenStartMenu::m_pAttractBitmap, nullptr);
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap->GetWidth(), 64);
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap->GetHeight(), 36);
  EXPECT_EQ(pMovie->m_Taken, 0);
  EXPECT_FALSE(tScreenStartMenu::m_FrameDecoded);

  // The next copies a picture and draws it, leaving the 2D state as it was.
  msmatrix Matrix = *QFMatrix_GetUnity();
  // The 5.0 is a marker: after drawing, finding it in the current 3D matrix shows that this matrix
  // was put back and not a plain unity one.
  Matrix.m44[3][0] = 5.0f;
  QF2D_Set3D(&Matrix);
  QF2D_SetDepthTest(true);
  Render();
  EXPECT_EQ(pMovie->m_Copied, 1);
  EXPECT_TRUE(tScreenStartMenu::m_FrameDecoded);
  EXPECT_TRUE(QF2D_GetDepthTest());
  ASSERT_NE(QF2D_Get3D(), nullptr);
  EXPECT_EQ(QF2D_Get3D()->m44[3][0], 5.0f);
  QF2D_Set3D(nullptr);

  // With the pause menu open the movie is paused and no picture is taken.
  tScreenGameOptions::m_PauseMenuState = 1;
  Render();
  EXPECT_EQ(pMovie->m_Pauses.back(), true);
  EXPECT_EQ(pMovie->m_Taken, 1);
  EXPECT_TRUE(tScreenStartMenu::m_FrameDecoded) << "the last picture is still drawn";
  tScreenGameOptions::m_PauseMenuState = 0;
  Render();
  EXPECT_EQ(pMovie->m_Pauses.back(), false);
  // Two pictures in three renders since the bitmap was made: one before the pause and one after
  // it, none during it.
  EXPECT_EQ(pMovie->m_Taken, 2);
}

// Checks that the release that ends the movie is used up by that frame. The menu library must not
// see it as well, and the title screen itself hands START over one frame later.
TEST_F(ScreenStartMenu, AButtonOfUserZeroStopsTheMovieAndThePressFollows) {
  LoadedNow();
  IdleUntilMovie();
  ASSERT_TRUE(tScreenStartMenu::PlayingAttractMode());
  m_Input.Press(0, KPAD_BUTTON_HOME);
  m_Input.Poll();
  Frame();
  // The frame in which START is let go: the menu library has it too.
  m_Input.Press(0, 0);
  m_Input.Poll();
  // The menu library keeps its own record of released buttons. It is filled in here so that the
  // check for 0 below shows the screen clearing it.
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_START);
  Frame();
  EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), 0u);
  // m_bDecoding is false here, so the movie is finished as soon as it is stopped and is gone by
  // the end of the same frame.
  EXPECT_EQ(FakeMovie::s_Deleted, 1) << "stopped and deleted once its decoder ended";
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap, nullptr);
  EXPECT_FALSE(Handed()) << "not in the frame that stopped the movie";
  Frame();
  EXPECT_TRUE(Handed());
  EXPECT_EQ(tScreenStartMenu::m_StartPressedBy, 0);
}

// One episode whose twelve pictures all have movies (the release build's
// sequence then always finds the next).
std::string ManyMovies() {
  std::vector<int32_t> IDs;
  for (int32_t ID = 101; ID <= 112; ++ID) IDs.push_back(ID);
  return Content({IDs}, IDs);
}

// A failed movie is replaced during the render that notices it, up to ten movies in a row. After
// that the screen gives up, sets the count back to 0 and leaves the next attempt to the idle
// timer.
TEST_F(ScreenStartMenu, TenFailedMoviesInARowAndThenNone) {
  LoadContent(ManyMovies());
  s_OpenState = tQFFMV::FAIL;
  LoadedNow();
  IdleUntilMovie();
  // The idle period opened the first movie. Renders one to nine each find a failure and open the
  // next, which makes ten; the tenth render gives up, and the last two show that nothing more is
  // opened.
  for (int32_t i = 0; i < 12; ++i) Render();
  EXPECT_EQ(s_Opened.size(), 10u);
  EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
  EXPECT_EQ(tScreenStartMenu::m_Retry, 0);
  IdleUntilMovie();
  EXPECT_EQ(s_Opened.size(), 11u) << "the idle timer opens the next";

  // A movie that ends is stopped and the count starts again.
  s_OpenState = tQFFMV::READY;
  // The eleventh movie was opened while s_OpenState was still FAIL, so this render drops it and
  // opens a twelfth, which is ready. The next render makes the bitmap for that one.
  Render();
  Render();
  ASSERT_TRUE(tScreenStartMenu::PlayingAttractMode());
  // Set to a value other than 0 so that the reset at the movie's end can be seen.
  tScreenStartMenu::m_Retry = 3;
  FakeMovie::s_pLive->SetState(tQFFMV::FINISHED);
  Render();
  EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
  EXPECT_EQ(tScreenStartMenu::m_Retry, 0);
}

// When the search finds no movie the idle timer starts again, so the next search comes after
// another full period and not in the next frame. Content of this kind is allowed and raises no
// assert.
TEST_F(ScreenStartMenu, ContentWithoutMoviesPlaysNothing) {
  struct tCase {
    const char* m_pWhat;
    std::string m_Source;
  };
  const tCase Cases[] = {{"no picture has a movie", Content({{101, 102}, {103}}, {})},
                         {"episodes without pictures", Content({{}, {}}, {})},
                         {"no episode", "series { series_id 1 }\n"}};
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pWhat);
    LoadContent(rCase.m_Source);
    LoadedNow();
    IdleUntilMovie();
    EXPECT_TRUE(s_Opened.empty());
    EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
    EXPECT_EQ(tScreenStartMenu::m_uAttractModeTimer, QFSys_GetTime()) << "the idle timer restarts";
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenStartMenu, AMovieWithoutASizeCountsAsFailed) {
  LoadContent(ManyMovies());
  LoadedNow();
  IdleUntilMovie();
  ASSERT_NE(FakeMovie::s_pLive, nullptr);
  // Affects just the replacement movie. The open one keeps its own state and is made ready
  // explicitly in the next line.
  s_OpenState = tQFFMV::FAIL;
  FakeMovie::s_pLive->SetState(tQFFMV::READY);
  // A stream that reports no size is not fitted (no division by zero).
  FakeMovie::s_pLive->SetSize(0, 36);
  Render();
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap, nullptr);
  // One render deals with one failure: the movie without a width is counted and a second one
  // opened. That one has already failed too, but this is noticed only at the next render.
  EXPECT_EQ(tScreenStartMenu::m_Retry, 1);
  EXPECT_EQ(s_Opened.size(), 2u);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ScreenStartMenu, TheReleaseBuildPlaysThePicturesInSequence) {
  // All six pictures have a movie, so 21 and 41 are passed over because of the step of two
  // episodes and not for lack of one. From episode index 0 the order is 11, 12, then index 2 with
  // 31, 32, then round to 11 again.
  LoadContent(Content({{11, 12}, {21}, {31, 32}, {41}}, {11, 12, 21, 31, 32, 41}));
  tScreenStartMenu::m_SequenceEpisode = 0;
  std::vector<std::string> Want;
  for (int32_t ID : {11, 12, 31, 32, 11}) Want.push_back("video/1/" + std::to_string(ID) + ".usm,1,0,0");
  for (size_t i = 0; i < Want.size(); ++i) {
    // Called directly, without the idle timer or an input frame, so just the choice of the picture
    // is tested. Stopping the movie does not set the sequence back.
    tScreenStartMenu::PlayRandomAttractFMV();
    tScreenStartMenu::StopAttractFMV();
  }
  EXPECT_EQ(s_Opened, Want) << "every second episode, its pictures in order";
}

TEST_F(ScreenStartMenu, NoMovieLongAfterTheLastInput) {
  LoadedNow();
  Frame();
  // Longer than the idle period as well, so the idle timer alone would have opened a movie here;
  // the time since the last input prevents it.
  m_Clock.AdvanceMilliseconds(tScreenStartMenu::ATTRACT_INPUT_LIMIT_MS + 1);
  Frame();
  EXPECT_TRUE(s_Opened.empty());
}
#endif

TEST_F(ScreenStartMenu, EnteringResetsTheVisitInOrder) {
  // The values set here differ from the ones expected after entering, so each check shows a change
  // made by the entry. m_Loaded is the exception: it is the reason why the prompt is shown at
  // once.
  tScreenStartMenu::m_Loaded = true;
  tScreenStartMenu::m_StartPressedBy = 3;
  tScreenGameOptions::EnablePause(true);
  tSoundManager::GetMusicManager()->ForceTitleMusic(false);
  tScreenProfile::SetSelectedProfile(2);
  SetGlobeOverlay(3);
  tScreenStartMenu::EnterStartScreen(m_pStart, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Loaded(), 1);
  EXPECT_EQ(tScreenStartMenu::m_StartPressedBy, -1);
  EXPECT_EQ(tScreenStartMenu::m_uAttractModeTimer, QFSys_GetTime());
  EXPECT_EQ(tScreenProfile::GetSelectedProfile(), 1);
  EXPECT_EQ(GlobeOverlay(), 0);
  EXPECT_TRUE(tSoundManager::GetMusicManager()->GetForceTitleMusic());
  EXPECT_FALSE(tScreenGameOptions::m_bEnablePause);
}

TEST_F(ScreenStartMenu, OnlyLeavingForTheOptionsKeepsOthersFromJoining) {
  tMenuLib* pLib = tMenuLib::Get();
  tScreenStartMenu::StartScreenGainFocus(m_pStart, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetInsertionUserMask(), 0u);
  // StartScreenLoseFocus() learns from this static where the menu is going. Leaving for the
  // options keeps the mask at the 0 set on gaining focus; leaving for the profile screen sets it
  // to 1.
  tMLHistory::m_spChangeScreenTo = m_Screens[2];  // "options"
  tScreenStartMenu::StartScreenLoseFocus(m_pStart, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetInsertionUserMask(), 0u);
  tMLHistory::m_spChangeScreenTo = m_Screens[1];  // "profile"
  tScreenStartMenu::StartScreenLoseFocus(m_pStart, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetInsertionUserMask(), 1u);
  // This is static as well, so it is cleared to keep a change of screen from staying pending after
  // the test.
  tMLHistory::m_spChangeScreenTo = nullptr;
}

TEST_F(ScreenStartMenu, SignInConfirmationGoesToItsScreen) {
  tMLSelectFunc* pFn = tMLSelectFunc::Find(tScreenStartMenu::SIGNIN_PATH);
  ASSERT_NE(pFn, nullptr);
  // Done once before the loop, so the order of the cases matters: parameter 1 switches saving off
  // and has to come last.
  GetSaveData()->SetSavingEnabled(true, 0);
  const struct {
    int32_t m_Param;
    tMLScreen* m_pTo;
    bool m_bSaving;
  } Cases[] = {{3, nullptr, true}, {2, m_pStart, true}, {1, m_Screens[1], false}};
  for (const auto& rCase : Cases) {
    SCOPED_TRACE(rCase.m_Param);
    tMenuLib::m_pGoToScreen = nullptr;
    // The 7 and the true below are leftovers that a move to another screen must overwrite.
    // Parameter 3 goes nowhere, so they are not checked for it.
    tMenuLib::m_Data1 = 7;
    tMenuLib::m_sKeepCurScreenOpen = true;
    pFn->Call(MakeButton("signin", rCase.m_Param), nullptr, ACTION_MAINACTION, 0);
    EXPECT_EQ(tMenuLib::GetGoToScreen(), rCase.m_pTo);
    if (rCase.m_pTo) {
      EXPECT_EQ(tMenuLib::GetGoToData1(), 0);
      EXPECT_FALSE(tMenuLib::GetKeepCurScreenOpen());
    }
    EXPECT_EQ(GetSaveData()->IsSavingEnabled(), rCase.m_bSaving);
    EXPECT_EQ(GetSaveData()->GetUser(), rCase.m_bSaving ? 0 : -1) << "disabled for every user";
  }
  tMenuLib::m_Data1 = 0;
  tMenuLib::m_sKeepCurScreenOpen = false;
  tMenuLib::m_pGoToScreen = nullptr;
  // Gives back the reference obtained from Find().
  pFn->DecRef();
}

#if !ORBIAN_RELEASE_BUILD
// The elapsed time has to come out right when the count passes from its highest 32-bit value to 0.
// Starting 16,999 ms before the wrap, the first check falls on count 0 exactly; starting 5 ms
// before it, the count stands at 16,994 by then.
TEST_F(ScreenStartMenu, ThePromptWaitCountsAcrossTheClockWrap) {
  // The title start 16,999 ms before the millisecond count wraps, and at
  // 5 ms before it.
  for (const uint32_t Before : {16999u, 5u}) {
    SCOPED_TRACE(Before);
    // Both this and the prompt's variable are left set by the first pass, so they are reset for
    // the second.
    tScreenStartMenu::m_FakedLoadComplete = false;
    tScreenStartMenu::m_pScreenStartMenuDS->SetInteger(static_cast<int32_t>(tScreenStartMenu::ID_GAMELOADED), 0);
    m_Clock.SetOffset(0);
    const uint32_t Now = QFSys_GetTime();
    // The offset is worked out modulo 2^32 in milliseconds and then turned into clock ticks. With
    // Now at 1,000 and Before at 5 it is 4,294,966,291 ms, which brings the time to 4,294,967,291,
    // that is 5 ms before the wrap. Now must be read with the offset at 0, or the old offset would
    // be counted in.
    m_Clock.SetOffset(static_cast<OSTime>(0u - Before - Now) * (OS_TIMER_CLOCK / 1000));
    tMainTestHook::SetTitleStartTime(QFSys_GetTime());
    tScreenStartMenu::m_uAttractModeTimer = 0;
    m_Clock.AdvanceMilliseconds(tScreenStartMenu::FAKE_LOAD_MS - 1);
    Frame();
    EXPECT_EQ(Loaded(), 0) << "not at 16,999 ms";
    m_Clock.AdvanceMilliseconds(2);
    Frame();
    EXPECT_EQ(Loaded(), 1) << "at 17,001 ms";
    EXPECT_EQ(tScreenStartMenu::m_uAttractModeTimer, QFSys_GetTime()) << "the idle period starts with the prompt";
    EXPECT_FALSE(Handed());
  }
  m_Clock.SetOffset(0);
}
#endif

TEST_F(ScreenStartMenu, TheMovieIsPlottedIntoItsBoxFromTheSecondReadyFrame) {
  ScopedGX GX;
  ASSERT_TRUE(GX.Started());
  // The 2D module's plot set-ups, built for the recording back end.
  QF2D_Initialise();
  LoadedNow();
  IdleUntilMovie();
  FakeMovie* pMovie = FakeMovie::s_pLive;
  ASSERT_NE(pMovie, nullptr);
  msmatrix Matrix = *QFMatrix_GetUnity();
  Matrix.m44[3][0] = 5.0f;
  QF2D_Set3D(&Matrix);
  QF2D_SetDepthTest(true);
  HostGXRecording& rGX = GX.Recording();
  rGX.Clear();

  // The first ready frame makes "mov1" of the movie's size (a 32-bit movie
  // bitmap), fits the box to it and draws nothing.
  Render();
  ASSERT_NE(tScreenStartMenu::m_pAttractBitmap, nullptr);
  EXPECT_STREQ(tScreenStartMenu::m_pAttractBitmap->GetName(), "mov1");
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap->GetWidth(), 64);
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap->GetHeight(), 36);
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap->GetColourDepth(), 32);
  const tQF2DBox Box = tScreenStartMenu::m_AttractScreenRegion;
  EXPECT_GT(Box.BotRight.X - Box.TopLeft.X, 0.0f);
  // Compares the ratios by cross multiplication: a box of 1280 by 720 gives 1280 * 36 = 46,080 and
  // 720 * 64 = 46,080.
  EXPECT_FLOAT_EQ((Box.BotRight.X - Box.TopLeft.X) * 36.0f, (Box.BotRight.Y - Box.TopLeft.Y) * 64.0f)
      << "the movie's aspect";
  EXPECT_TRUE(rGX.draws.empty());
  EXPECT_EQ(pMovie->m_Copied, 0);

  // The next copies the picture and plots it once, outside the 3D plane
  // (no depth test) and opaque, then puts the 2D state back.
  Render();
  EXPECT_EQ(pMovie->m_Copied, 1);
  ASSERT_EQ(rGX.draws.size(), 1u) << rGX.Text();
  const HostGXRecordedDraw& rDraw = rGX.draws[0];
  EXPECT_EQ(rDraw.projectionType, static_cast<uint32_t>(GX_ORTHOGRAPHIC)) << "drawn with the 3D matrix off";
  ASSERT_EQ(rDraw.textures.size(), 1u) << rGX.Text();
  EXPECT_EQ(rDraw.textures[0].width, 64);
  EXPECT_EQ(rDraw.textures[0].height, 36);
  ASSERT_EQ(rDraw.vertices.size(), 4u);
  // Starting values outside any screen position, so the first vertex replaces both. The difference
  // at the end is the width of the plotted picture.
  float MinX = 1e9f, MaxX = -1e9f;
  for (const HostGXRecordedVertex& rVertex : rDraw.vertices) {
    MinX = std::min(MinX, rVertex.pos[0]);
    MaxX = std::max(MaxX, rVertex.pos[0]);
    EXPECT_EQ(rVertex.color[0][3], 0xFF) << "white, opaque";
    EXPECT_EQ(rVertex.color[0][0], 0xFF);
  }
  EXPECT_FLOAT_EQ(MaxX - MinX, Box.BotRight.X - Box.TopLeft.X) << "scaled into the box";
  EXPECT_TRUE(QF2D_GetDepthTest());
  ASSERT_NE(QF2D_Get3D(), nullptr);
  EXPECT_EQ(QF2D_Get3D()->m44[3][0], 5.0f);

  // With the pause menu open no picture is asked for and the last one is
  // still plotted every frame.
  tScreenGameOptions::m_PauseMenuState = 1;
  rGX.Clear();
  Render();
  Render();
  EXPECT_EQ(pMovie->m_Taken, 1);
  EXPECT_EQ(pMovie->m_Copied, 1);
  EXPECT_EQ(rGX.draws.size(), 2u);
  // Three entries for four renders: the first one, which made the bitmap, does not call Pause().
  // The second passes false, and the two with the pause menu open pass true each time.
  EXPECT_EQ(pMovie->m_Pauses, (std::vector<bool>{false, true, true}));
  tScreenGameOptions::m_PauseMenuState = 0;
  QF2D_Set3D(nullptr);
}

TEST_F(ScreenStartMenu, AMovieThatEndsIsStoppedAndTheFailuresCountAgain) {
  LoadContent(ManyMovies());
  // The -1 is cast to a state without a name here and is treated like the two named endings.
  const int32_t States[] = {tQFFMV::FINISHED, tQFFMV::INTERRUPTED, -1};
  for (const int32_t State : States) {
    SCOPED_TRACE(State);
    s_Opened.clear();
    LoadedNow();
    IdleUntilMovie();
    ASSERT_NE(FakeMovie::s_pLive, nullptr);
    // Makes the bitmap, so that there is one to be released when the movie ends.
    Render();
    tScreenStartMenu::m_Retry = 4;
    // The deletions add up over the three passes, so the check is against the count from before
    // the end.
    const int32_t Deleted = FakeMovie::s_Deleted;
    FakeMovie::s_pLive->SetState(static_cast<tQFFMV::tState>(State));
    Render();
    EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
    EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap, nullptr);
    EXPECT_EQ(tScreenStartMenu::m_Retry, 0);
    EXPECT_EQ(FakeMovie::s_Deleted, Deleted + 1);
    Render();
    // This is the difference from a failed movie, where the render that notices the failure opens
    // the next one straight away.
    EXPECT_EQ(s_Opened.size(), 1u) << "no other movie until the idle period has passed again";
  }
}

// Stopping and deleting are separate steps. The screen gives up the movie at once, and a callback
// at the frame swap deletes it once Finished() is true, so pMovie can be used until then.
TEST_F(ScreenStartMenu, AStoppedMovieIsDeletedOnlyOnceItsDecoderHasEnded) {
  LoadedNow();
  IdleUntilMovie();
  FakeMovie* pMovie = FakeMovie::s_pLive;
  ASSERT_NE(pMovie, nullptr);
  pMovie->m_bDecoding = true;
  // Any released button of user 0 will do, not just START. It is put straight into the menu
  // library, without going through a channel.
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BUTTON1);
  Frame();
  EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
  EXPECT_TRUE(pMovie->m_bStopped);
  EXPECT_EQ(FakeMovie::s_Deleted, 0) << "not while its decoder runs";
  g_QFCB_FrameSwap.CallFns(nullptr);
  EXPECT_EQ(FakeMovie::s_Deleted, 0);
  pMovie->m_bDecoding = false;
  g_QFCB_FrameSwap.CallFns(nullptr);
  EXPECT_EQ(FakeMovie::s_Deleted, 1) << "at the first frame after it ended";
}

TEST_F(ScreenStartMenu, AMovieBitmapThatCannotBeMadeIsReportedOnceAndStopsTheMovie) {
  // With a movie for each picture, a second one could be opened at once; that none is shows that
  // this case is not handled like a failed stream.
  LoadContent(ManyMovies());
  LoadedNow();
  IdleUntilMovie();
  ASSERT_NE(FakeMovie::s_pLive, nullptr);
  // Wider than any bitmap the layer can draw.
  FakeMovie::s_pLive->SetSize(4096, 36);
  m_Asserts.Clear();
  // The first render reports and stops the movie. The other four show that the report is not
  // repeated.
  for (int32_t i = 0; i < 5; ++i) Render();
  EXPECT_EQ(m_Asserts.CountContaining("m_pAttractBitmap is NULL"), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
  EXPECT_FALSE(tScreenStartMenu::PlayingAttractMode());
  EXPECT_EQ(tScreenStartMenu::m_pAttractBitmap, nullptr);
  EXPECT_EQ(FakeMovie::s_Deleted, 1);
  EXPECT_EQ(s_Opened.size(), 1u) << "no other movie at once";
  IdleUntilMovie();
  EXPECT_EQ(s_Opened.size(), 2u) << "the idle timer opens the next";
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ScreenStartMenu, MoviesPlayOnlyWhileTheLastInputIsRecent) {
  struct tCase {
    int64_t m_SinceInput;  // ms from the last input to the idle period's end
    bool m_bOpens;
  };
  const tCase Cases[] = {{tScreenStartMenu::ATTRACT_INPUT_LIMIT_MS - 1, true},
                         {tScreenStartMenu::ATTRACT_INPUT_LIMIT_MS, false},
                         {tScreenStartMenu::ATTRACT_INPUT_LIMIT_MS + 1, false}};
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_SinceInput);
    // The first case leaves its movie playing, and no other would open on top of it.
    tScreenStartMenu::StopAttractFMV();
    s_Opened.clear();
    LoadedNow();
    // User 0 holds a button: that frame is the last input.
    tMenuLib::Get()->SetButtons(0, tQFInput::ACTION_BUTTON1);
    Frame();
    tMenuLib::Get()->SetButtons(0, 0);
    // Leaves just the idle period plus 1 ms to go, which IdleUntilMovie() then adds, so the time
    // since the input comes to m_SinceInput exactly. The limit itself already counts as too long.
    m_Clock.AdvanceMilliseconds(rCase.m_SinceInput - tScreenStartMenu::ATTRACT_IDLE_MS - 1);
    // Restarted after the jump, so the idle condition is met at the same point in each case and
    // the age of the last input alone decides.
    tScreenStartMenu::m_uAttractModeTimer = QFSys_GetTime();
    IdleUntilMovie();
    EXPECT_EQ(s_Opened.size(), rCase.m_bOpens ? 1u : 0u);
    EXPECT_EQ(tScreenStartMenu::m_uAttractModeTimer, QFSys_GetTime()) << "the idle timer restarts either way";
  }
}
#endif

TEST_F(ScreenStartMenu, EnteringTakesItsStepsAndResetsTheGlobeOverlay) {
  tQFAssetPool::CreateGroup("//MenuLib/Main/startmenu", true);
  tMLBaseControl* pRoot = nullptr;
  tMLScreen* pLogo = MenuScreens_MakeStandIn("//MenuLib/Main/startmenu", "title_logo", &pRoot);
  m_Screens.push_back(pLogo);
  m_Roots.push_back(pRoot);
  tMenuLib* pLib = tMenuLib::Get();
  // Taken before the entry. Afterwards the logo is expected at this index, so it is inserted in
  // the title screen's old place in the list.
  const int32_t StartIndex = pLib->GetScreenIndex(m_pStart);
  ASSERT_GE(StartIndex, 0);
  // The keyboard's loads stay pending: they show that they were asked for.
  KeyboardLoads_Suspend();
  tScreenStartMenu::m_Loaded = true;
  tScreenStartMenu::m_StartPressedBy = 3;
  tScreenStartMenu::m_uAttractModeTimer = 0;
  tScreenGameOptions::EnablePause(true);
  tSoundManager::GetMusicManager()->ForceTitleMusic(false);
  tScreenProfile::SetSelectedProfile(2);
  // Started so that the 0 expected after the entry shows that the play time was reset.
  tDBPackage::Get().GetProgression().StartPlayTime();
  m_Clock.AdvanceMilliseconds(10);
  tOrbianGame::Get()->SetState(tGame::WaitForStartButton);

  SetGlobeOverlay(3);
  tScreenStartMenu::EnterStartScreen(m_pStart, 0, nullptr, nullptr, nullptr);
  // What the entry has done.
  const std::string Done = "loaded " + std::to_string(Loaded()) + ", pressed " + std::to_string(tScreenStartMenu::m_StartPressedBy) +
         ", logo " + std::to_string(pLib->GetScreenIndex(pLogo) == StartIndex) + ", idle " +
         std::to_string(tScreenStartMenu::m_uAttractModeTimer == QFSys_GetTime()) + ", profile " +
         std::to_string(tScreenProfile::GetSelectedProfile()) + ", keyboard " +
         std::to_string(tKeyboardManager::BusyLoadingFiles()) + ", game " +
         std::to_string(tOrbianGame::Get()->GetState() == tGame::InitialLoadingCompleted) + ", music " +
         std::to_string(tSoundManager::GetMusicManager()->GetForceTitleMusic()) + ", play time " +
         std::to_string(tDBPackage::Get().GetProgression().GetStartPlayTime()) + ", pause " +
         std::to_string(tScreenGameOptions::m_bEnablePause);
  // The steps are joined in one string, so a failure shows the outcome of all of them together.
  EXPECT_EQ(Done,
            "loaded 1, pressed -1, logo 1, idle 1, profile 1, keyboard 1, game 1, music 1, play time 0, pause 0");
  EXPECT_EQ(GlobeOverlay(), 0);

  // Entered again, the logo already in the list is not inserted twice.
  const int32_t Screens = pLib->GetNumScreens();
  tScreenStartMenu::EnterStartScreen(m_pStart, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pLib->GetNumScreens(), Screens);
  // The loads held back above are completed before the keyboard manager is reset.
  KeyboardLoads_Finish();
  tKeyboardManager::Get()->Reset(false);
  // Loaded afresh by whoever asks next.
  g_pLoadingManager->FileCacheFlush();
}

}  // namespace
