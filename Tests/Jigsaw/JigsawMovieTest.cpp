// The jigsaw movie's stop times: the reader of the content's text and the
// stop a completion plays to.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawStopTimes.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "Support/FakeMovieStream.h"
#include "Support/AssertRecorder.h"

namespace {

constexpr bool kReleaseBuild = ORBIAN_RELEASE_BUILD != 0;

std::vector<int32_t> Read(const char* pText, bool bReport = true, size_t MaxBytes = 256) {
  int32_t Times[JIGSAW_NUM_STOP_TIMES] = {-1, -1, -1, -1, -1};
  JigsawStopTimes_Read(pText, MaxBytes, Times, bReport);
  return std::vector<int32_t>(Times, Times + JIGSAW_NUM_STOP_TIMES);
}

const std::vector<int32_t> kDefaults = {0, 4170, 8140, 13000, 17100};

TEST(JigsawMovie, StopTimesReadAsFramesSecondsAndMinutesOrAllTakeTheDefaults) {
  AssertRecorder Asserts;
  struct {
    const char* m_pText;
    std::vector<int32_t> m_Times;
  } const Cases[] = {
      {"0,4:5,8:4,13:0,17:3", {0, 4166, 8133, 13000, 17100}},
      {"0,1:0,2:0,3:0,4:0", {0, 1000, 2000, 3000, 4000}},
      {"1:0:0,0:1:0, 2, +3,4:0 and more", {60000, 1000, 66, 100, 4000}},
      {"0,1,2,3,4,5,6", {0, 33, 66, 100, 133}},
      // Fewer than five, an empty entry, an entry that does not read as its
      // form, more than two ':', a space before a ':'.
      {"1:00:00,2,3", kDefaults},
      {"0,1,,3,4", kDefaults},
      {"0,1,2,3,", kDefaults},
      {"0,1,x,3,4", kDefaults},
      {"0,1,2:x,3,4", kDefaults},
      {"0,1,1:2:3:4,3,4", kDefaults},
      {"0,1,2 :3,3,4", kDefaults},
      {"", kDefaults},
      {nullptr, kDefaults},
      // Negative numbers and entries past 2^31 - 1 ms.
      {"0,1,-2,3,4", kDefaults},
      {"0,1,2:-1,3,4", kDefaults},
      {"0,1,2,3,35791:23:19", {0, 33, 66, 100, 2147483633}},
      {"0,1,2,3,35791:23:20", kDefaults},
      {"0,1,2,3,99999999999999999999", kDefaults},
      {"0,1,2,3,-0", {0, 33, 66, 100, 0}},
  };
  for (const auto& c : Cases) EXPECT_EQ(Read(c.m_pText), c.m_Times) << (c.m_pText ? c.m_pText : "(null)");
}

TEST(JigsawMovie, FramesAndSecondsOutOfRangeAreReportedAndStillUsed) {
  {
    AssertRecorder Asserts;
    EXPECT_EQ(Read("0:75,1,2,3,4"), (std::vector<int32_t>{2500, 33, 66, 100, 133}));
    EXPECT_EQ(Asserts.Count(), kAssertsOn ? 1 : 0);
  }
  {
    AssertRecorder Asserts;
    EXPECT_EQ(Read("0,1:61:0,2,3,4"), (std::vector<int32_t>{0, 121000, 66, 100, 133}));
    EXPECT_EQ(Asserts.Count(), kAssertsOn ? 1 : 0);
  }
  {
    // The release build's reader reports nothing.
    AssertRecorder Asserts;
    EXPECT_EQ(Read("0:75,1,2,3,4", false), (std::vector<int32_t>{2500, 33, 66, 100, 133}));
    EXPECT_EQ(Asserts.Count(), 0);
  }
}

TEST(JigsawMovie, TheTextIsNeverReadPastItsBound) {
  AssertRecorder Asserts;
  const char Text[] = "0,1,2,3,4";
  // Cut inside the last entry: it reads as far as the bound allows.
  EXPECT_EQ(Read(Text, true, 8), kDefaults);
  EXPECT_EQ(Read(Text, true, 9), (std::vector<int32_t>{0, 33, 66, 100, 133}));
  // Bytes with no terminator: the bound ends the text.
  std::vector<char> Unterminated(Text, Text + std::strlen(Text));
  Unterminated.push_back('9');
  EXPECT_EQ(Read(Unterminated.data(), true, Unterminated.size()), (std::vector<int32_t>{0, 33, 66, 100, 1633}));
}

TEST(JigsawMovie, ACompletionPlaysToTheStopOfItsFifth) {
  struct {
    int32_t m_Percent;
    int32_t m_Index;
  } const Cases[] = {{0, 0}, {19, 0}, {20, 1}, {45, 2}, {61, 3}, {79, 3}, {80, 4}, {100, 4}, {250, 4}, {-30, 0}};
  for (const auto& c : Cases) EXPECT_EQ(JigsawStopTimes_Index(c.m_Percent), c.m_Index) << c.m_Percent;
}

// The movie of picture 790 of a jigsaw, its stop times 0 to 4 seconds, ready
// to start (as the jigsaw screen's entry leaves it), over scripted streams of
// 240 x 160 and 5 seconds.
class MovieRun {
 public:
  explicit MovieRun(tQFFMV::tState StreamState = tQFFMV::READY) {
    JigsawManager::GenerateJigsaws();
    FakeMovie_Use(240, 160, StreamState, 5000);
    m_rVideo.Release();
    m_rVideo.m_bHasVideo = true;
    m_rVideo.m_ImageID = 790;
    m_rVideo.m_JigsawIndex = static_cast<uint32_t>(JigsawManager::CalculateIndex(0, 1, false));
    m_rVideo.m_PlayToTime = m_rVideo.m_CurrentStopTime = 0;
    m_rVideo.m_State = tJigsawVideo::STATE_STOPPED;
    m_rVideo.SetVideoStopTimes("0,1:0,2:0,3:0,4:0");
    // Every piece its own group: nothing completed yet.
    Jigsaw()->BuildGroups();
  }
  // Every piece joined into one group (the completion's count, without
  // its jingle and progression).
  void Complete() { Jigsaw()->m_NumGroups = 1; }
  ~MovieRun() {
    g_JigsawVideoManager.m_ReleaseVideo = false;
    m_rVideo.Stop();
    for (int32_t i = 0; i < 4 && m_rVideo.m_pStream; ++i) m_rVideo.Update();
    m_rVideo.Release();
    m_rVideo.m_bHasVideo = false;
    FakeMovie_Stop();
  }
  JigsawLogic* Jigsaw() { return JigsawManager::GetJigsaw(static_cast<int32_t>(m_rVideo.m_JigsawIndex), -2, false); }
  FakeMovieStream* Stream() { return FakeMovie_Live().empty() ? nullptr : FakeMovie_Live().back(); }
  tJigsawVideo& m_rVideo = g_JigsawVideoManager.GetVideo();
};

TEST(JigsawMovie, TheFirstFrameIsShownByASingleFrameRunThatKeepsItsBitmap) {
  AssertRecorder Asserts;
  MovieRun Run;
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_RESTART);
  g_JigsawVideoManager.UpdateVideos();
  ASSERT_EQ(FakeMovie_Opened(), (std::vector<std::string>{"video/1/790,1,0,0"}));
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_STOPPING);
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_STOPPED);
  EXPECT_TRUE(g_JigsawVideoManager.IsStopped());
  ASSERT_TRUE(g_JigsawVideoManager.IsBitmapReady());
  tQFBitmap* pBitmap = g_JigsawVideoManager.GetJigsawVideoBitmap();
  ASSERT_NE(pBitmap, nullptr);
  EXPECT_EQ(pBitmap->GetSpriteWidth(), 240);
  EXPECT_EQ(pBitmap->GetSpriteHeight(), 160);
  EXPECT_EQ(std::string(pBitmap->GetName()).rfind("puzzle_video_790_", 0), 0u) << pBitmap->GetName();
  // The picture stays: no second run.
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(FakeMovie_Opened().size(), 1u);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

TEST(JigsawMovie, EachFifthCompletedPlaysOnToItsStopAndPauses) {
  AssertRecorder Asserts;
  MovieRun Run;
  EXPECT_EQ(Run.m_rVideo.GetPercentCompletedStopTime(), 0u);
  g_JigsawVideoManager.PlayVideo();
  g_JigsawVideoManager.UpdateVideos();
  ASSERT_NE(Run.Stream(), nullptr);
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_PAUSED) << "stop 0 is at 0 ms";
  EXPECT_FALSE(g_JigsawVideoManager.IsNewStopTimeAvailable());
  // The finished jigsaw asks for the last stop (the release build: the end).
  Run.Complete();
  const uint32_t Last = kReleaseBuild ? 5000u : 4000u;
  EXPECT_EQ(Run.m_rVideo.GetPercentCompletedStopTime(), Last);
  EXPECT_TRUE(g_JigsawVideoManager.IsNewStopTimeAvailable());
  g_JigsawVideoManager.PlayVideo();
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_PLAYING);
  Run.Stream()->SetTime(Last - 1);
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_PLAYING);
  Run.Stream()->SetTime(Last);
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_PAUSED);
  EXPECT_FALSE(g_JigsawVideoManager.IsNewStopTimeAvailable());
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

TEST(JigsawMovie, AStreamThatFailsLeavesTheOldPictureAndOneOfAnotherSizeGetsANewBitmap) {
  AssertRecorder Asserts;
  tQFBitmap* pOld = nullptr;
  {
    MovieRun Run;
    for (int32_t i = 0; i < 3; ++i) g_JigsawVideoManager.UpdateVideos();
    pOld = g_JigsawVideoManager.GetJigsawVideoBitmap();
    ASSERT_NE(pOld, nullptr);
    // The next streams fail: the state is FAIL and the picture stays.
    FakeMovie_Use(240, 160, tQFFMV::FAIL, 5000);
    g_JigsawVideoManager.RestartVideo();
    g_JigsawVideoManager.UpdateVideos();
    EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_FAIL);
    EXPECT_EQ(Run.m_rVideo.m_pBitmap, pOld);
    EXPECT_EQ(Asserts.Count(), kAssertsOn ? 1 : 0);
    // A stream of another size: the old bitmap goes, a new one of its size comes.
    FakeMovie_Use(320, 180, tQFFMV::READY, 5000);
    Run.m_rVideo.m_State = tJigsawVideo::STATE_STOPPED;
    g_JigsawVideoManager.PlayVideo();
    g_JigsawVideoManager.UpdateVideos();
    ASSERT_NE(Run.m_rVideo.m_pBitmap, nullptr);
    EXPECT_EQ(Run.m_rVideo.m_pBitmap->GetSpriteWidth(), 320);
    EXPECT_EQ(Run.m_rVideo.m_pBitmap->GetSpriteHeight(), 180);
  }
}

TEST(JigsawMovie, LeavingWhileTheMoviePlaysKeepsTheStreamUntilItHasStopped) {
  AssertRecorder Asserts;
  MovieRun Run;
  Run.m_rVideo.SetVideoStopTimes("0,1:0,2:0,3:0,4:10");
  Run.Complete();
  g_JigsawVideoManager.PlayVideo();
  g_JigsawVideoManager.UpdateVideos();
  ASSERT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_PLAYING);
  g_JigsawVideoManager.Release();
  EXPECT_TRUE(g_JigsawVideoManager.IsReleasePending());
  EXPECT_FALSE(g_JigsawVideoManager.IsStopped());
  EXPECT_EQ(FakeMovie_Live().size(), 1u);
  // The screen's updates no longer touch it; the main loop lets it go.
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(FakeMovie_Live().size(), 1u);
  g_JigsawVideoManager.UpdateReleaseVideo();
  EXPECT_TRUE(FakeMovie_Live().empty());
  EXPECT_FALSE(g_JigsawVideoManager.IsReleasePending());
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_NONE);
  EXPECT_EQ(Run.m_rVideo.m_pBitmap, nullptr);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

#if ORBIAN_RELEASE_BUILD
TEST(JigsawMovie, ACompletedJigsawPlaysTheMovieToItsEndAndRestartsItThere) {
  MovieRun Run;
  Run.Complete();
  g_JigsawVideoManager.PlayVideo();
  EXPECT_EQ(Run.m_rVideo.m_PlayToTime, 4000u) << "no stream yet: stop 4";
  g_JigsawVideoManager.UpdateVideos();
  Run.Stream()->SetTime(4000);
  g_JigsawVideoManager.UpdateVideos();
  ASSERT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_PAUSED);
  g_JigsawVideoManager.PlayToEnd();
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_PLAYING);
  EXPECT_EQ(Run.m_rVideo.m_PlayToTime, 5000u);
  // The finished stream is opened again at its length.
  Run.Stream()->SetState(tQFFMV::FINISHED);
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(Run.m_rVideo.GetState(), tJigsawVideo::STATE_RESTART);
  EXPECT_EQ(Run.m_rVideo.m_CurrentStopTime, 5000u);
  g_JigsawVideoManager.UpdateVideos();
  EXPECT_EQ(FakeMovie_Opened().back(), "video/1/790,1,0,5000");
}
#endif

}  // namespace
