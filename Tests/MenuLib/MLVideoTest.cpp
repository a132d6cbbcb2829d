// Movie controls on scripted streams: one stream shared by the controls of
// one path and handed over without a restart, its deletion with the last
// user, the owner's pauses, the state variable, failures, the four aspect
// modes (and boxes without size), copies, and the "video" element; and the
// stream's sharing, pauses, hand-over, restart and failure again on the
// movie module's real streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ControlTestSupport.h"
#include "LayoutTestSupport.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLVideo.h"
#include "MovieMake.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "QFCallBack/QFCallBack.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/FakeClock.h"
#include "Support/FakeMovieStream.h"
#include "TagTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

class MLVideo : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    FakeMovie_Use(640, 360);
    tMLVideo::PauseAll(false);
  }
  void TearDown() override {
    for (tMLVideo* p : m_Videos) p->Release();
    m_Videos.clear();
    tMLVideo::PauseAll(false);
    FakeMovie_Stop();
    LayoutFixture::TearDown();
  }
  // A checked video of the test's group showing Path.
  tMLVideo* Video(const std::string& Name, const char* pPath, tMLStyle* pStyle = nullptr) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tMLVideo* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLVideo(Name.c_str(), pStyle);
    p->SetCheckedWithoutDS(true);
    p->SetVideoPath(pPath);
    m_Videos.push_back(p);
    return p;
  }
  // The videos of the playing list, newest first.
  static std::vector<tMLVideo*> Playing() {
    std::vector<tMLVideo*> Out;
    for (tMLVideo::tPlayingEntry* p = tMLVideo::GetRunningVideos().GetNext(); p; p = p->GetNext())
      Out.push_back(p->m_Data);
    return Out;
  }
  static void Frames(int32_t N) {
    for (int32_t i = 0; i < N; ++i) tMLVideo::ProcessPlayingVideos();
  }
  static FakeMovieStream* Stream(tMLVideo* p) { return static_cast<FakeMovieStream*>(p->m_pStream); }
  // The bitmap of that name in the test's group (no reference kept).
  tQFBitmap* FindBitmap(const char* pName) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tQFBitmap* p = tQFBitmap::Find(pName);
    if (p) p->DecRef();
    return p;
  }
  // The draws of the video's background in the box (L, T)-(R, B).
  std::vector<tStyleDraw> DrawIn(tMLVideo* p, float L, float T, float R, float B) {
    tMLAnimTransition Transition;
    Transition.m_Combined.m_Box.Set(L, T, R, B);
    Transition.m_Combined.m_ChildBox = Transition.m_Combined.m_Box;
    Transition.m_Combined.m_Modulate = 0xFFFFFFFF;
    ClearDraws();
    p->Draw_Background(Transition, NORMAL, 0.0f);
    return Draws();
  }
  // The texel columns of the last draw: left and right.
  std::pair<float, float> TexelsAcross(const tQFBitmap* pBitmap) {
    const HostGXRecordedDraw& d = Recording().draws.back();
    float uL = d.vertices[0].tex[0][0], uR = uL;
    for (const HostGXRecordedVertex& v : d.vertices) {
      uL = std::min(uL, v.tex[0][0]);
      uR = std::max(uR, v.tex[0][0]);
    }
    return {uL * pBitmap->GetWidth(), uR * pBitmap->GetWidth()};
  }

  // The development build printed Line through the debug output (the
  // release build prints no debug lines).
  void ExpectPrinted(const std::string& Line) {
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_NE(m_Asserts.Printed().find(Line), std::string::npos) << m_Asserts.Printed();
    }
  }

  std::vector<tMLVideo*> m_Videos;
};

// ---------------------------------------------------------------------------
// Shared streams
// ---------------------------------------------------------------------------
TEST_F(MLVideo, ControlsOfOnePathShareAStreamThatPassesToTheBorrowerAndDiesWithTheLastUser) {
  tMLVideo* pOwner = Video("one", "movies/a");
  tMLVideo* pBorrower = Video("two", "MOVIES/A");
  pOwner->ClaimResources();
  pBorrower->ClaimResources();
  EXPECT_EQ(FakeMovie_Opened(), (std::vector<std::string>{"movies/a,2,1,0"})) << "looped, with sound, from 0";
  EXPECT_EQ(pBorrower->m_pStream, pOwner->m_pStream);
  EXPECT_EQ(pBorrower->m_pReferences, pOwner);
  EXPECT_EQ(Playing(), (std::vector<tMLVideo*>{pBorrower, pOwner}));
  ExpectPrinted("Starting stream movies/a\n");
  ExpectPrinted("Referencing stream MOVIES/A\n");

  // The owner makes its frame bitmap, named like the control, the stream's
  // size and 32 bits deep; the borrower shows it the frame after.
  Frames(2);
  FakeMovieStream* pStream = Stream(pOwner);
  tQFBitmap* pFrame = pOwner->m_pVideoBitmapQueue;
  ASSERT_NE(pFrame, nullptr);
  EXPECT_EQ(FindBitmap("one"), pFrame);
  EXPECT_EQ(pFrame->GetWidth(), 640);
  EXPECT_EQ(pFrame->GetHeight(), 360);
  EXPECT_EQ(pFrame->GetColourDepth(), 32);
  EXPECT_EQ(pOwner->m_pBitmap, pFrame);
  EXPECT_EQ(pBorrower->m_pBitmap, pFrame);
  EXPECT_EQ(pBorrower->m_pVideoBitmapQueue, nullptr);
  EXPECT_EQ(pStream->m_Copied, 2);

  // The owner lets go: the borrower owns stream, frame bitmap and picture;
  // nothing restarts and the pictures go on.
  pStream->SetTime(1500);
  pOwner->ReleaseResources();
  ExpectPrinted("Reducing reference on stream movies/a\n");
  EXPECT_EQ(FakeMovie_Deleted(), 0);
  EXPECT_EQ(pBorrower->m_pReferences, nullptr);
  EXPECT_EQ(pBorrower->m_pStream, pStream);
  EXPECT_EQ(pBorrower->m_pVideoBitmapQueue, pFrame);
  EXPECT_EQ(pBorrower->m_pBitmap, pFrame);
  EXPECT_EQ(pOwner->m_pStream, nullptr);
  EXPECT_EQ(pOwner->m_pBitmap, nullptr);
  EXPECT_EQ(Playing(), (std::vector<tMLVideo*>{pBorrower}));
  Frames(1);
  EXPECT_EQ(pStream->m_Copied, 3);
  EXPECT_EQ(FakeMovie_Opened().size(), 1u);
  EXPECT_EQ(pBorrower->m_Looped, 0u) << "the time went on";

  // The last user deletes the stream and releases the frame bitmap.
  pBorrower->ReleaseResources();
  ExpectPrinted("Deleting stream MOVIES/A\n");
  EXPECT_EQ(FakeMovie_Deleted(), 1);
  EXPECT_EQ(FindBitmap("one"), nullptr);
  EXPECT_TRUE(Playing().empty());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MLVideo, ABorrowerLeavingWhileTheOwnerPlaysLeavesTheOwnerItsStreamAndPicture) {
  tMLVideo* pOwner = Video("one", "movies/a");
  tMLVideo* pBorrower = Video("two", "movies/a");
  pOwner->ClaimStream();
  pBorrower->ClaimStream();
  Frames(2);
  tQFBitmap* pFrame = pOwner->m_pVideoBitmapQueue;
  pBorrower->ReleaseStream();
  ExpectMessage("Other video using the same stream already has m_pVideoBitmapQueue set");
  EXPECT_EQ(pOwner->m_pVideoBitmapQueue, pFrame);
  EXPECT_EQ(pOwner->m_pBitmap, pFrame);
  EXPECT_EQ(pOwner->m_pReferences, nullptr);
  EXPECT_EQ(FakeMovie_Deleted(), 0);
  EXPECT_EQ(Playing(), (std::vector<tMLVideo*>{pOwner}));
  EXPECT_EQ(pBorrower->m_pBitmap, nullptr);
  Frames(1);
  EXPECT_EQ(Stream(pOwner)->m_Copied, 3);
}

TEST_F(MLVideo, OnlyTheOwnerPausesItsStreamWhileUncheckedOrUnderPauseAll) {
  tMLVideo* pOwner = Video("one", "movies/a");
  tMLVideo* pBorrower = Video("two", "movies/a");
  pOwner->ClaimStream();
  pBorrower->ClaimStream();
  FakeMovieStream* pStream = Stream(pOwner);
  Frames(1);
  EXPECT_TRUE(pStream->m_Pauses.empty()) << "nothing before the first picture is shown";
  struct {
    bool m_Checked;
    bool m_PauseAll;
    bool m_Paused;
  } Rows[] = {{true, false, false}, {false, false, true}, {true, true, true}, {true, false, false}};
  for (const auto& r : Rows) {
    pOwner->SetCheckedWithoutDS(r.m_Checked);
    pBorrower->SetCheckedWithoutDS(!r.m_Checked);
    tMLVideo::PauseAll(r.m_PauseAll);
    pStream->m_Pauses.clear();
    Frames(1);
    EXPECT_EQ(pStream->m_Pauses, std::vector<bool>{r.m_Paused}) << r.m_Checked << r.m_PauseAll;
  }
}

TEST_F(MLVideo, TheStateVariableFollowsTheStreamAndItsRestarts) {
  tMLVideo* p = Video("v", "movies/a");
  p->SetVideoVariable(tMLVideo::VAR_STATE, Var("Int").c_str());
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), -1) << "the initial state, no state of a stream";
  p->ClaimStream();
  FakeMovieStream* pStream = Stream(p);
  Frames(1);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), STATE_READY);
  pStream->SetTime(2900);
  Frames(1);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), STATE_PLAYING);

  // A copy joins the stream; it has not seen the movie start over yet.
  tMLBaseControl* pCopyCtrl = p->Copy("c", "", false, nullptr);
  tMLVideo* pCopy = tMLVideo::Cast(pCopyCtrl);
  ASSERT_NE(pCopy, nullptr);
  m_Videos.push_back(pCopy);
  EXPECT_EQ(pCopy->m_pStream, nullptr) << "a copy claims its own";
  EXPECT_STREQ(pCopy->GetVideoPath(), "movies/a");
  pCopy->ClaimStream();
  EXPECT_EQ(pCopy->m_pStream, pStream);

  pStream->SetTime(100);  // started over
  Frames(1);
  EXPECT_EQ(p->m_Looped, STATE_REPEATED);
  EXPECT_EQ(pCopy->m_Looped, 0u) << "the copy's first time seen is after the restart";
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), STATE_PLAYREPEATED);
  pStream->SetTime(2950);
  Frames(1);
  pStream->SetTime(30);
  Frames(1);
  EXPECT_EQ(pCopy->m_Looped, STATE_REPEATED);

  // A literal is no state binding.
  p->SetVideoVariable(tMLVideo::VAR_STATE, "3");
  ExpectMessage("Unhandled case");
  EXPECT_EQ(p->m_pVariable[tMLVideo::VAR_STATE], nullptr);
}

TEST_F(MLVideo, AFailedStreamIsDroppedAndNotReopenedUntilThePathChanges) {
  tMLVideo* p = Video("v", "movies/a");
  p->SetVideoVariable(tMLVideo::VAR_STATE, Var("Int").c_str());
  p->ClaimStream();
  Frames(1);
  Stream(p)->SetState(tQFFMV::FAIL);
  Frames(1);
  ExpectMessage("MLVideo control 'v' stream 'movies/a' failed to start");
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), STATE_FAIL);
  EXPECT_EQ(FakeMovie_Deleted(), 1);
  EXPECT_TRUE(Playing().empty());
  EXPECT_EQ(p->m_pStream, nullptr);
  DrawIn(p, 0, 0, 100, 100);
  p->ClaimResources();
  EXPECT_EQ(FakeMovie_Opened().size(), 1u);
  p->SetVideoPath("MOVIES/A");
  p->ClaimResources();
  EXPECT_EQ(FakeMovie_Opened().size(), 1u) << "the same path, letter case free";
  p->SetVideoPath("movies/b");
  p->ClaimResources();
  EXPECT_EQ(FakeMovie_Opened().back(), "movies/b,2,1,0");
}

TEST_F(MLVideo, APollThatLetsOtherVideosGoOrAddsOnePollsEachLiveVideoOnce) {
  // The playing list is newest first: a, then b and c.
  tMLVideo* pC = Video("c", "movies/c");
  tMLVideo* pB = Video("b", "movies/b");
  tMLVideo* pA = Video("a", "movies/a");
  pC->ClaimStream();
  pB->ClaimStream();
  pA->ClaimStream();
  ASSERT_EQ(Playing(), (std::vector<tMLVideo*>{pA, pB, pC}));
  FakeMovieStream* pStreamA = Stream(pA);
  FakeMovieStream* pStreamC = Stream(pC);
  // a's picture makes its screen let b go (its entry freed) and delete it,
  // and start d, which joins the front of the list.
  tMLVideo* pD = Video("d", "movies/d");
  bool bDone = false;
  pStreamA->m_OnNextFrame = [&] {
    if (bDone) return;
    bDone = true;
    pB->Release();
    m_Videos.erase(std::find(m_Videos.begin(), m_Videos.end(), pB));
    pD->ClaimStream();
  };
  Frames(1);
  EXPECT_EQ(Playing(), (std::vector<tMLVideo*>{pD, pA, pC}));
  EXPECT_EQ(pStreamA->m_Taken, 1);
  EXPECT_EQ(pStreamC->m_Taken, 1) << "the video after the one let go is still polled";
  EXPECT_EQ(Stream(pD)->m_Taken, 1) << "a video started during the pass is polled in it";
  Frames(1);
  EXPECT_EQ(pStreamA->m_Taken, 2);
  EXPECT_EQ(pStreamC->m_Taken, 2);
  EXPECT_EQ(Stream(pD)->m_Taken, 2);
}

TEST_F(MLVideo, PathsThatOpenNoStream) {
  // A stream that cannot be made leaves the control off the list.
  tQFFMV::SetStreamFactory([](const char*, int32_t, bool, int32_t) -> tQFFMV::tStream* { return nullptr; });
  tMLVideo* p = Video("v", "movies/a");
  p->ClaimStream();
  EXPECT_TRUE(Playing().empty());
  FakeMovie_Use(640, 360);

  tMLVideo* pGallery = Video("g", "mygallery/x");
  pGallery->ClaimResources();
  EXPECT_TRUE(FakeMovie_Opened().empty());
  ExpectPrinted("MLVideo hack: Assuming \"mygallery/x\" isn't a video\n");

  // A bitmap of the path's name is drawn instead.
  tQFBitmap* pPicture = Picture("gallerypic", 64, 32);
  tMLVideo* pShown = Video("s", "gallerypic");
  EXPECT_EQ(pShown->m_pBitmap, pPicture);
  pShown->ClaimResources();
  EXPECT_TRUE(FakeMovie_Opened().empty());
  EXPECT_EQ(DrawIn(pShown, 0, 0, 64, 32).size(), 1u);

  // A path the field cannot hold is refused and counts as "".
  tMLVideo* pLong = Video("l", std::string(128, 'm').c_str());
  ExpectMessage("MLVideo control 'l': path of 128 characters is longer than 127 and is ignored");
  EXPECT_STREQ(pLong->GetVideoPath(), "");
  pLong->SetVideoPath(std::string(127, 'm').c_str());
  EXPECT_EQ(std::string(pLong->GetVideoPath()).size(), 127u);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
TEST_F(MLVideo, TheAspectModesFitTheSubSetIntoTheBox) {
  tQFBitmap* pPicture = Picture("pic", 640, 360);
  tMLStyle* pStyle = TextStyle("grey");
  pStyle->SetColour(0x808080FF, MAXSTATES, tMLStyle::ALL_SETS);
  tMLVideo* p = Video("v", "pic", pStyle);
  p->SetVideoVariable(tMLVideo::VAR_COLOUR, "FF000080");
  struct tRow {
    tMLVideo::tAspect m_Aspect;
    float m_Override;
    float m_BoxB;  // the box is (100, 50) to (500, BoxB)
    float m_L, m_T, m_R, m_B;
    float m_TexL, m_TexR;
  } Rows[] = {
      {tMLVideo::ASPECT_LETTERBOX, 0.0f, 450.0f, 100.0f, 137.5f, 500.0f, 362.5f, 0.0f, 640.0f},
      {tMLVideo::ASPECT_CROP, 0.0f, 450.0f, 100.0f, 50.0f, 500.0f, 450.0f, 140.0f, 500.0f},
      {tMLVideo::ASPECT_SQUASH, 0.0f, 450.0f, 100.0f, 50.0f, 500.0f, 450.0f, 0.0f, 640.0f},
      {tMLVideo::ASPECT_LETTERBOX, 1.0f, 250.0f, 200.0f, 50.0f, 400.0f, 250.0f, 0.0f, 640.0f},
      // One texel per unit: 400 of the 640 columns, all 360 rows centred.
      {tMLVideo::ASPECT_DONTSCALE, 0.0f, 450.0f, 100.0f, 70.0f, 500.0f, 430.0f, 120.0f, 520.0f},
  };
  const uint32_t Colour = tMLStyle::Modulate(pStyle->GetBGColour(NORMAL, 0, 0.0f, 0xFFFFFFFF, true), 0xFF000080);
  for (const tRow& r : Rows) {
    SCOPED_TRACE(std::to_string(r.m_Aspect) + " " + std::to_string(r.m_Override));
    p->SetVideoAspect(r.m_Aspect);
    p->m_OverrideAspect = r.m_Override;
    const std::vector<tStyleDraw> Drawn = DrawIn(p, 100.0f, 50.0f, 500.0f, r.m_BoxB);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_FLOAT_EQ(Drawn[0].m_L, r.m_L);
    EXPECT_FLOAT_EQ(Drawn[0].m_T, r.m_T);
    EXPECT_FLOAT_EQ(Drawn[0].m_R, r.m_R);
    EXPECT_FLOAT_EQ(Drawn[0].m_B, r.m_B);
    EXPECT_EQ(Drawn[0].m_Colour, Colour);
    const std::pair<float, float> Texels = TexelsAcross(pPicture);
    EXPECT_NEAR(Texels.first, r.m_TexL, 1e-3);
    EXPECT_NEAR(Texels.second, r.m_TexR, 1e-3);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Boxes and sub-sets without width or height draw nothing.
  p->SetVideoAspect(tMLVideo::ASPECT_LETTERBOX);
  EXPECT_TRUE(DrawIn(p, 100.0f, 50.0f, 500.0f, 50.0f).empty());
  EXPECT_TRUE(DrawIn(p, 100.0f, 50.0f, 100.0f, 450.0f).empty());
  p->SetVideoVariable(tMLVideo::VAR_SUBSET, "0.5,0,0.5,1");
  EXPECT_TRUE(DrawIn(p, 100.0f, 50.0f, 500.0f, 450.0f).empty());
  p->SetVideoVariable(tMLVideo::VAR_SUBSET, "0.25,0,0.75,1");
  p->SetVideoAspect(tMLVideo::ASPECT_SQUASH);
  DrawIn(p, 100.0f, 50.0f, 500.0f, 450.0f);
  EXPECT_NEAR(TexelsAcross(pPicture).first, 160.0f, 1e-3);
  EXPECT_NEAR(TexelsAcross(pPicture).second, 480.0f, 1e-3);

  // An override with one texel per unit is reported and ignored.
  p->SetVideoVariable(tMLVideo::VAR_SUBSET, "0,0,1,1");
  p->SetVideoVariable(tMLVideo::VAR_OVERRIDE_ASPECT, "2.0");
  p->SetVideoAspect(tMLVideo::ASPECT_DONTSCALE);
  EXPECT_EQ(DrawIn(p, 100.0f, 50.0f, 500.0f, 450.0f).size(), 1u);
  ExpectMessage("ASPECT_DONTSCALE should not be used with an overidden aspect ratio");
}

TEST_F(MLVideo, AStreamIsShownAtSixteenToNineFromItsFirstPicture) {
  FakeMovie_Use(320, 320);  // a square movie
  tMLVideo* p = Video("v", "movies/a");
  EXPECT_TRUE(DrawIn(p, 0.0f, 0.0f, 400.0f, 400.0f).empty()) << "the first drawing claims the stream";
  ASSERT_NE(p->m_pStream, nullptr);
  EXPECT_TRUE(DrawIn(p, 0.0f, 0.0f, 400.0f, 400.0f).empty()) << "no picture yet";
  Frames(1);
  const std::vector<tStyleDraw> Drawn = DrawIn(p, 0.0f, 0.0f, 400.0f, 400.0f);
  ASSERT_EQ(Drawn.size(), 1u);
  EXPECT_FLOAT_EQ(Drawn[0].m_T, 87.5f);
  EXPECT_FLOAT_EQ(Drawn[0].m_B, 312.5f);
  EXPECT_EQ(p->GetDuration(), 3000u);
}

// ---------------------------------------------------------------------------
// Real streams
// ---------------------------------------------------------------------------
// The movie module's own streams on moviemake's movies.  The movies are
// silent, so they keep time on the system timer, which the test's clock
// moves one picture period a frame.
class MLVideoMovie : public MLVideo {
 protected:
  void SetUp() override {
    MLVideo::SetUp();
    FakeMovie_Stop();
    static bool s_bStarted = false;
    if (!s_bStarted) {
      HostAudioSetOutput(HostAudioOutput::NullManual);
      tQFFMV::Initialise();
      s_bStarted = true;
    }
    m_StreamsBefore = tQFFMV::tStream::GetStreamCount();
  }
  // Movies/<Name>.usm: 32 x 16 with a growing bar, 30 pictures a second.
  void WriteMovie(const std::string& Name, uint32_t Frames) {
    const std::string Desc = "size 32 16\nrate 30\nframes " + std::to_string(Frames) +
                             "\nantialias off\nfill 0x204080FF\nrect 0 12 1 4 0xFFFFFFFF\nmove 0 0 1 0\n";
    MovieMake_Desc D;
    std::string Error;
    ASSERT_TRUE(MovieMake_Parse(Desc, D, Error)) << Error;
    m_Disc.MakeFolder("Movies");
    ASSERT_TRUE(MovieMake_Write(D, m_Disc / ("Movies/" + Name + ".usm"), Error)) << Error;
    HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
  }
  // Menu frames until Done answers true: the clock moves a picture period,
  // the videos poll, and the frame swap ends deleted streams.  The decode
  // threads run on their own, so each frame waits a little for them; the
  // limit only ends a run that never gets there, and is high enough for a
  // decode thread starved on a busy machine.
  bool FramesUntil(const std::function<bool()>& Done, int32_t Limit = 30000) {
    for (int32_t i = 0; i < Limit; ++i) {
      if (Done()) return true;
      m_Clock.AdvanceTicks(OSSecondsToTicks(1) / 30);
      Frames(1);
      g_QFCB_FrameSwap.CallFns(nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Done();
  }
  int32_t LiveStreams() const { return tQFFMV::tStream::GetStreamCount() - m_StreamsBefore; }

  FakeClock m_Clock{OSSecondsToTicks(100)};
  int32_t m_StreamsBefore = 0;
};

TEST_F(MLVideoMovie, OnePathIsOneStreamThatPausesWithItsOwnerAndPassesOnWithoutARestart) {
  WriteMovie("a", 90);
  tMLVideo* pOwner = Video("one", "movies/a");
  tMLVideo* pBorrower = Video("two", "MOVIES/A");
  pOwner->ClaimResources();
  pBorrower->ClaimResources();
  EXPECT_EQ(LiveStreams(), 1);
  ASSERT_NE(pOwner->m_pStream, nullptr);
  tQFFMV::tStream* pStream = pOwner->m_pStream;
  EXPECT_EQ(pBorrower->m_pStream, pStream);
  ExpectPrinted("Referencing stream MOVIES/A\n");
  ASSERT_TRUE(FramesUntil([&] { return pStream->GetTime() >= 300 && pBorrower->m_pBitmap; }));
  EXPECT_EQ(pStream->GetState(), tQFFMV::PLAYING);
  EXPECT_EQ(pBorrower->m_pBitmap, pOwner->m_pVideoBitmapQueue) << "the borrower shows the owner's picture";

  // The owner pauses the stream under PauseAll and while unchecked; the
  // borrower's check does not matter.
  struct {
    bool m_OwnerChecked;
    bool m_PauseAll;
    tQFFMV::tState m_State;
  } const Rows[] = {{true, true, tQFFMV::PAUSED}, {true, false, tQFFMV::PLAYING}, {false, false, tQFFMV::PAUSED},
                    {true, false, tQFFMV::PLAYING}};
  for (const auto& r : Rows) {
    pOwner->SetCheckedWithoutDS(r.m_OwnerChecked);
    pBorrower->SetCheckedWithoutDS(!r.m_OwnerChecked);
    tMLVideo::PauseAll(r.m_PauseAll);
    EXPECT_TRUE(FramesUntil([&] { return pStream->GetState() == r.m_State; }))
        << r.m_OwnerChecked << r.m_PauseAll << " state " << pStream->GetState();
  }

  // The owner leaves: the borrower keeps stream and frame bitmap, and the
  // movie's time goes on from where it was (the heir is checked, so it does
  // not pause the stream).
  pBorrower->SetCheckedWithoutDS(true);
  tQFBitmap* pFrame = pOwner->m_pVideoBitmapQueue;
  const uint32_t Before = pStream->GetTime();
  pOwner->ReleaseResources();
  EXPECT_EQ(pBorrower->m_pStream, pStream);
  EXPECT_EQ(pBorrower->m_pVideoBitmapQueue, pFrame);
  EXPECT_EQ(LiveStreams(), 1);
  ASSERT_TRUE(FramesUntil([&] { return pStream->GetTime() >= Before + 100; }));
  EXPECT_EQ(pBorrower->m_Looped, 0u) << "no restart";

  // The last user deletes the stream, which ends with a later frame swap,
  // and the frame bitmap goes with it.
  pBorrower->ReleaseResources();
  ExpectPrinted("Deleting stream MOVIES/A\n");
  EXPECT_EQ(FindBitmap("one"), nullptr);
  EXPECT_TRUE(FramesUntil([&] { return LiveStreams() == 0; }));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MLVideoMovie, TheStateVariableSeesTheRestartAndAFailedFileIsNotOpenedAgain) {
  WriteMovie("short", 6);  // 200 ms
  tMLVideo* p = Video("v", "movies/short");
  p->SetVideoVariable(tMLVideo::VAR_STATE, Var("Int").c_str());
  p->ClaimStream();
  std::vector<int32_t> Seen;
  ASSERT_TRUE(FramesUntil([&] {
    const int32_t Value = Ds()->GetInteger(Id("Int"));
    if (Seen.empty() || Seen.back() != Value) Seen.push_back(Value);
    return Value == STATE_PLAYREPEATED;
  }));
  ASSERT_GE(Seen.size(), 2u);
  EXPECT_EQ(Seen[Seen.size() - 2], STATE_PLAYING) << "playing, then playing again from the start";
  p->ReleaseResources();

  tMLVideo* pMissing = Video("m", "movies/missing");
  pMissing->SetVideoVariable(tMLVideo::VAR_STATE, Var("Int").c_str());
  pMissing->ClaimStream();
  ASSERT_TRUE(FramesUntil([&] { return Ds()->GetInteger(Id("Int")) == STATE_FAIL; }));
  ExpectMessage("MLVideo control 'm' stream 'movies/missing' failed to start");
  EXPECT_EQ(pMissing->m_pStream, nullptr);
  EXPECT_TRUE(FramesUntil([&] { return LiveStreams() == 0; }));
  pMissing->ClaimResources();
  EXPECT_EQ(LiveStreams(), 0) << "not opened again on the same path";
}

// ---------------------------------------------------------------------------
// The "video" element
// ---------------------------------------------------------------------------
class MLVideoTag : public MLTagFixture {
 protected:
  tMLVideo* V(const std::string& Name) const { return tMLVideo::Cast(Ctrl(Name)); }
};

TEST_F(MLVideoTag, TheElementSetsAspectAndBindings) {
  Load("<video Id=\"a\" Style=\"s\" Aspect=\"CROP\" Path=\"Movies/intro\" VideoSubSet=\"0.25,0,0.75,1\""
       " VideoOverride=\"1.5\" VideoCol=\"FF000080\"/>"
       "<video Id=\"b\" Style=\"s\" Aspect=\"Squash\"/><video Id=\"c\" Style=\"s\" Aspect=\"dontscale\"/>"
       "<video Id=\"d\" Style=\"s\" Aspect=\"letterbox\"/>");
  ExpectReports({});
  tMLVideo* a = V("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetVideoAspect(), tMLVideo::ASPECT_CROP);
  EXPECT_STREQ(a->GetVideoPath(), "Movies/intro");
  EXPECT_FLOAT_EQ(a->m_SubSet.TopLeft.X, 0.25f);
  EXPECT_FLOAT_EQ(a->m_SubSet.BotRight.X, 0.75f);
  EXPECT_FLOAT_EQ(a->m_OverrideAspect, 1.5f);
  EXPECT_EQ(a->GetVideoColour(), 0xFF000080u);
  EXPECT_EQ(a->m_pStream, nullptr) << "nothing opens before it is drawn";
  EXPECT_EQ(V("b")->GetVideoAspect(), tMLVideo::ASPECT_SQUASH);
  EXPECT_EQ(V("c")->GetVideoAspect(), tMLVideo::ASPECT_DONTSCALE);
  EXPECT_EQ(V("d")->GetVideoAspect(), tMLVideo::ASPECT_LETTERBOX);

  // Read again: the control keeps its video fields; "letterbox" is no value.
  Load("<video Id=\"a\" Style=\"s\" Aspect=\"letterbox\"/>");
  EXPECT_EQ(V("a"), a);
  EXPECT_EQ(a->GetVideoAspect(), tMLVideo::ASPECT_CROP);
  EXPECT_STREQ(a->GetVideoPath(), "Movies/intro");
}

TEST_F(MLVideoTag, ElementsThatMakeNoControl) {
  Load("<video Style=\"s\"/>\r\n<video Id=\"n\"/>\r\n<basectrl Id=\"x\" Style=\"s\"/>\r\n"
       "<video Id=\"x\" Style=\"s\" Aspect=\"crop\"/>");
  ExpectCount("<Video> tag must contain an id attribute" + At(1), 1);
  ExpectCount("<Video> tag 'n' must contain a style attribute" + At(2), 1);
  ExpectCount("Control 'x' already exists but is not a <Video>" + At(4), 1);
  EXPECT_EQ(Ctrl("n"), nullptr);
  ASSERT_NE(Ctrl("x"), nullptr);
  EXPECT_EQ(V("x"), nullptr) << "the plain control stays one";
}

}  // namespace
