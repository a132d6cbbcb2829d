// Movie controls on scripted streams: one stream shared by the controls of
// one path and handed over without a restart, its deletion with the last
// user, the owner's pauses, the state variable, failures, the four aspect
// modes (and boxes without size), copies, and the "video" element; and a
// table of the stream's sharing, hand-over, deletion, pauses, restart and
// failures that runs on scripted streams and on the movie module's real
// streams, paced by the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "LayoutTestSupport.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLVideo.h"
#include "MovieMake.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "Platform/MovieKit.h"
#include "Platform/OS.h"
#include "QFCallBack/QFCallBack.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFBitmap/WIIBitmap.h"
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
// Scripted and real streams
// ---------------------------------------------------------------------------
// The rows below run on two kinds of stream: scripted ones, whose script
// plays the decoder's part once a frame, and the movie module's own streams
// playing moviemake's movies through the kit.  Headless, a real stream's
// decode thread is paced by the virtual clock: each frame moves the clock one
// picture period and lets every decode thread run one pass before the videos
// poll, so a row meets the same frames every run however busy the machine.
enum class tStreams { SCRIPTED, REAL };

// The movies: 32 x 16 at 30 pictures a second, a white bar along rows 12 to
// 15 that is n + 1 texels long in picture n.
constexpr uint32_t kRate = 30;
constexpr int32_t kMovieW = 32;
constexpr int32_t kMovieH = 16;
constexpr int32_t kBarRow = 12;

// Milliseconds of a movie of that many pictures (the kit's length).
uint32_t MovieLength(uint32_t Pictures) { return uint32_t(uint64_t(Pictures) * 1000 / kRate); }
// The picture shown at a stream time.
uint32_t PictureAt(uint32_t Ms) { return uint32_t((uint64_t(Ms) * kRate + 500) / 1000); }

// A movie file that the kit refuses.
enum class tBroken { NO_FILE, NOT_A_MOVIE, OTHER_CODEC };

// A scripted stream that takes the decoder's steps once a frame (Step): from
// WAITING it turns READY, or FAIL when its movie is broken; while it plays its
// time moves a picture period a frame and starts over at its length; a stop
// finishes it at the next step, so its deletion waits for a frame as a real
// stream's does.
class tScriptedStream : public FakeMovieStream {
 public:
  tScriptedStream(uint32_t Length, bool bBroken)
      : FakeMovieStream(tQFFMV::WAITING, kMovieW, kMovieH, Length), m_bBroken(bBroken) {}
  bool Finished() override { return GetState() == tQFFMV::FINISHED; }
  void Stop() override { m_bStopping = true; }
  void CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap) override {
    FakeMovieStream::CopyFrameToBitmap(pFrame, pBitmap);
    m_pCopiedTo = pBitmap;
    m_CopiedTime = m_Time;
  }
  void Step() {
    if (m_bStopping) {
      m_State = tQFFMV::FINISHED;
    } else if (GetState() == tQFFMV::WAITING) {
      m_State = m_bBroken ? tQFFMV::FAIL : tQFFMV::READY;
    } else if (GetState() == tQFFMV::PLAYING) {
      ++m_Picture;
      SetTime(MovieLength(m_Picture) % GetLength());
    }
  }

  const tQFBitmap* m_pCopiedTo = nullptr;
  uint32_t m_CopiedTime = 0;

 private:
  bool m_bBroken;
  bool m_bStopping = false;
  uint32_t m_Picture = 0;
};

class MLVideoStreams : public MLVideo, public ::testing::WithParamInterface<tStreams> {
 protected:
  void SetUp() override {
    MLVideo::SetUp();
    s_Scripted.clear();
    if (Real()) {
      FakeMovie_Stop();
      static bool s_bStarted = false;
      if (!s_bStarted) {
        HostAudioSetOutput(HostAudioOutput::NullManual);
        tQFFMV::Initialise();
        s_bStarted = true;
      }
      // The clock moves only with the frames, however long a frame takes.
      m_SavedClock = HostOSGetClockMode();
      HostOSSetClockMode(HostOSClockMode::Virtual);
      HostOSSetVirtualClockStall(3600 * 1000);
      m_Disc.MakeFolder("Movies");
      HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
    } else {
      tQFFMV::SetStreamFactory(OpenScripted);
    }
    m_StreamsBefore = tQFFMV::tStream::GetStreamCount();
  }
  void TearDown() override {
    for (tMLVideo* p : m_Videos) p->Release();
    m_Videos.clear();
    EXPECT_TRUE(FramesUntil([&] { return LiveStreams() == 0; })) << "every stream ends";
    if (Real()) {
      HostOSSetVirtualClockStall(0);
      HostOSSetClockMode(m_SavedClock);
    }
    MLVideo::TearDown();
  }
  static bool Real() { return GetParam() == tStreams::REAL; }

  // "movies/<Name>": a movie of that many pictures.
  void Movie(const std::string& Name, uint32_t Pictures) {
    if (!Real()) {
      s_Scripted["movies/" + Name] = Pictures;
      return;
    }
    const std::string Desc = "size " + std::to_string(kMovieW) + " " + std::to_string(kMovieH) + "\nrate " +
                             std::to_string(kRate) + "\nframes " + std::to_string(Pictures) +
                             "\nantialias off\nfill 0x204080FF\nrect 0 " + std::to_string(kBarRow) +
                             " 1 4 0xFFFFFFFF\nmove 0 0 1 0\n";
    MovieMake_Desc D;
    std::string Error;
    ASSERT_TRUE(MovieMake_Parse(Desc, D, Error)) << Error;
    ASSERT_TRUE(MovieMake_Write(D, m_Disc / ("Movies/" + Name + ".usm"), Error)) << Error;
  }
  // "movies/<Name>": a movie that fails that way (scripted: a stream that
  // fails at its first step).
  void Broken(const std::string& Name, tBroken Kind) {
    if (!Real()) {
      s_Scripted["movies/" + Name] = 0;
      return;
    }
    const std::string File = "Movies/" + Name + ".usm";
    if (Kind == tBroken::NOT_A_MOVIE) m_Disc.Write(File, std::string(4000, 'x'));
    if (Kind == tBroken::OTHER_CODEC) {
      HostMVWriteDesc D;
      D.m_Width = kMovieW;
      D.m_Height = kMovieH;
      D.m_Frames = 2;
      D.m_bRefusedVideoCodec = true;
      std::string Error;
      ASSERT_TRUE(HostMVWriteMovie(m_Disc / File, D, &Error)) << Error;
    }
  }

  // "movies/a" of 90 pictures, opened by the control "one" and joined by the
  // control "two" on BorrowerPath: their stream.
  tQFFMV::tStream* Share(const char* pBorrowerPath, tMLVideo*& rpOwner, tMLVideo*& rpBorrower) {
    Movie("a", 90);
    rpOwner = Video("one", "movies/a");
    rpBorrower = Video("two", pBorrowerPath);
    rpOwner->ClaimResources();
    rpBorrower->ClaimResources();
    EXPECT_EQ(LiveStreams(), 1);
    EXPECT_EQ(rpBorrower->m_pStream, rpOwner->m_pStream);
    EXPECT_EQ(rpBorrower->m_pReferences, rpOwner);
    return rpOwner->m_pStream;
  }

  // One menu frame: the decoders take their step (the clock moves a picture
  // period), the videos poll, and the frame swap deletes finished streams.
  void Frame() {
    if (Real()) {
      HostOSFramePresented(OSSecondsToTicks(1) / kRate);
    } else {
      for (FakeMovieStream* p : FakeMovie_Live()) static_cast<tScriptedStream*>(p)->Step();
    }
    tMLVideo::ProcessPlayingVideos();
    g_QFCB_FrameSwap.CallFns(nullptr);
  }
  void RunFrames(int32_t N) {
    for (int32_t i = 0; i < N; ++i) Frame();
  }
  // Frames until Done answers true; false after Limit frames.
  bool FramesUntil(const std::function<bool()>& Done, int32_t Limit = 300) {
    for (int32_t i = 0; i < Limit; ++i) {
      if (Done()) return true;
      Frame();
    }
    return Done();
  }
  int32_t LiveStreams() const { return tQFFMV::tStream::GetStreamCount() - m_StreamsBefore; }
  // Pictures the stream (scripted) or the kit (real) has handed out.
  static uint64_t PicturesTaken(tQFFMV::tStream* p) {
    return Real() ? HostMVGetCounters().m_FramesTaken : uint64_t(static_cast<tScriptedStream*>(p)->m_Taken);
  }
  // The frame bitmap holds the stream's picture of its current time: the
  // real movie's bar is as long as that picture's, the scripted stream last
  // copied that time into it.
  static bool HoldsPictureOfNow(tQFBitmap* pFrame, tQFFMV::tStream* p) {
    const uint32_t Picture = PictureAt(p->GetTime());
    if (!Real()) {
      auto* s = static_cast<tScriptedStream*>(p);
      return s->m_pCopiedTo == pFrame && PictureAt(s->m_CopiedTime) == Picture;
    }
    // RGBA8 tiles of 4 x 4 texels: 16 alpha-red pairs, then 16 green-blue.
    const auto* pTexels = static_cast<const uint8_t*>(static_cast<tWIIBitmap*>(pFrame)->GetImageData());
    int32_t Bar = 0;
    for (int32_t x = 0; x < kMovieW; ++x) {
      const uint8_t* t = pTexels + size_t((kBarRow / 4) * (kMovieW / 4) + x / 4) * 64 + (kBarRow & 3) * 8 + (x & 3) * 2;
      if (t[1] == 0xFF && t[32] == 0xFF && t[33] == 0xFF) ++Bar;
    }
    return Bar == std::min<int32_t>(kMovieW, int32_t(Picture) + 1);
  }
  int32_t State() { return Ds()->GetInteger(Id("Int")); }

  int32_t m_StreamsBefore = 0;
  HostOSClockMode m_SavedClock = HostOSClockMode::Real;

 private:
  // Scripted movies by path: their pictures, 0 for a broken one.
  static tQFFMV::tStream* OpenScripted(const char* pName, int32_t, bool, int32_t) {
    std::string Path = pName;
    std::transform(Path.begin(), Path.end(), Path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto Found = s_Scripted.find(Path);
    const uint32_t Pictures = Found == s_Scripted.end() ? 0 : Found->second;
    return new (XQMEM_NORMAL, __LINE__, __FILE__) tScriptedStream(MovieLength(Pictures), Pictures == 0);
  }
  static std::map<std::string, uint32_t> s_Scripted;
};

std::map<std::string, uint32_t> MLVideoStreams::s_Scripted;

INSTANTIATE_TEST_SUITE_P(Streams, MLVideoStreams, ::testing::Values(tStreams::SCRIPTED, tStreams::REAL),
                         [](const ::testing::TestParamInfo<tStreams>& Info) {
                           return Info.param == tStreams::REAL ? "Real" : "Scripted";
                         });

TEST_P(MLVideoStreams, OnePathIsOneStreamThatPassesToTheBorrowerWithoutARestartAndEndsWithTheLastUser) {
  tMLVideo *pOwner = nullptr, *pBorrower = nullptr;
  tQFFMV::tStream* pStream = Share("MOVIES/A", pOwner, pBorrower);
  ASSERT_NE(pStream, nullptr);
  ExpectPrinted("Starting stream movies/a\n");
  ExpectPrinted("Referencing stream MOVIES/A\n");
  ASSERT_TRUE(FramesUntil([&] { return pStream->GetTime() >= 300 && pBorrower->m_pBitmap; }));
  EXPECT_EQ(pStream->GetState(), tQFFMV::PLAYING);
  tQFBitmap* pFrame = pOwner->m_pVideoBitmapQueue;
  ASSERT_NE(pFrame, nullptr);
  EXPECT_EQ(FindBitmap("one"), pFrame);
  EXPECT_EQ(pOwner->m_pBitmap, pFrame);
  EXPECT_EQ(pBorrower->m_pBitmap, pFrame) << "the borrower shows the owner's picture";
  EXPECT_EQ(pBorrower->m_pVideoBitmapQueue, nullptr);
  EXPECT_TRUE(HoldsPictureOfNow(pFrame, pStream));

  // The owner lets go: the borrower owns stream, frame bitmap and picture,
  // and the movie goes on from where it was.
  const uint32_t Before = pStream->GetTime();
  const uint64_t Taken = PicturesTaken(pStream);
  pOwner->ReleaseResources();
  ExpectPrinted("Reducing reference on stream movies/a\n");
  EXPECT_EQ(pBorrower->m_pReferences, nullptr);
  EXPECT_EQ(pBorrower->m_pStream, pStream);
  EXPECT_EQ(pBorrower->m_pVideoBitmapQueue, pFrame);
  EXPECT_EQ(pBorrower->m_pBitmap, pFrame);
  EXPECT_EQ(pOwner->m_pStream, nullptr);
  EXPECT_EQ(pOwner->m_pBitmap, nullptr);
  EXPECT_EQ(Playing(), (std::vector<tMLVideo*>{pBorrower}));
  EXPECT_EQ(LiveStreams(), 1);
  uint32_t Last = Before;
  bool bBack = false;
  ASSERT_TRUE(FramesUntil([&] {
    const uint32_t Time = pStream->GetTime();
    bBack = bBack || Time < Last;
    Last = Time;
    return Time >= Before + 100;
  }));
  EXPECT_FALSE(bBack) << "no restart";
  EXPECT_EQ(pBorrower->m_Looped, 0u);
  EXPECT_GT(PicturesTaken(pStream), Taken);
  EXPECT_EQ(pBorrower->m_pBitmap, pFrame);
  EXPECT_TRUE(HoldsPictureOfNow(pFrame, pStream)) << "the heir copies the pictures";

  // The last user deletes the stream asynchronously and releases the frame
  // bitmap at once; the stream ends in a later frame.
  pBorrower->ReleaseResources();
  ExpectPrinted("Deleting stream MOVIES/A\n");
  EXPECT_EQ(FindBitmap("one"), nullptr);
  EXPECT_TRUE(Playing().empty());
  EXPECT_EQ(LiveStreams(), 1) << "its decoder has not stopped yet";
  // One pass stops the decoder, the next ends its thread: the frame swap of
  // that frame deletes the stream.
  EXPECT_TRUE(FramesUntil([&] { return LiveStreams() == 0; }, 2));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_P(MLVideoStreams, OnlyTheOwnerPausesTheStreamWhileUncheckedOrUnderPauseAll) {
  tMLVideo *pOwner = nullptr, *pBorrower = nullptr;
  tQFFMV::tStream* pStream = Share("movies/a", pOwner, pBorrower);
  ASSERT_NE(pStream, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return pStream->GetState() == tQFFMV::PLAYING && pBorrower->m_pBitmap; }));
  // The borrower's check never matters: it is the opposite of the owner's.
  struct {
    bool m_OwnerChecked;
    bool m_PauseAll;
    tQFFMV::tState m_State;
  } const Rows[] = {{true, true, tQFFMV::PAUSED},
                    {true, false, tQFFMV::PLAYING},
                    {false, false, tQFFMV::PAUSED},
                    {true, false, tQFFMV::PLAYING},
                    {false, true, tQFFMV::PAUSED}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(std::string("owner checked ") + (r.m_OwnerChecked ? "yes" : "no") + ", PauseAll " +
                 (r.m_PauseAll ? "yes" : "no"));
    pOwner->SetCheckedWithoutDS(r.m_OwnerChecked);
    pBorrower->SetCheckedWithoutDS(!r.m_OwnerChecked);
    tMLVideo::PauseAll(r.m_PauseAll);
    ASSERT_TRUE(FramesUntil([&] { return pStream->GetState() == r.m_State; })) << "state " << pStream->GetState();
    // Paused, the time and the pictures stand still; playing, both go on.
    Frame();
    const uint32_t Time = pStream->GetTime();
    const uint64_t Taken = PicturesTaken(pStream);
    RunFrames(5);
    if (r.m_State == tQFFMV::PAUSED) {
      EXPECT_EQ(pStream->GetTime(), Time);
      EXPECT_EQ(PicturesTaken(pStream), Taken);
    } else {
      EXPECT_GT(pStream->GetTime(), Time);
      EXPECT_GT(PicturesTaken(pStream), Taken);
    }
    EXPECT_EQ(pStream->GetState(), r.m_State);
  }
}

TEST_P(MLVideoStreams, TheStateVariableTurnsFromPlayingToPlayRepeatedAtTheRestartAndKeepsIt) {
  Movie("short", 6);  // 200 ms
  tMLVideo* p = Video("v", "movies/short");
  p->SetVideoVariable(tMLVideo::VAR_STATE, Var("Int").c_str());
  p->ClaimStream();
  ASSERT_NE(p->m_pStream, nullptr);
  // The stream's time and the state value after each frame.
  std::vector<uint32_t> Times;
  std::vector<int32_t> States;
  ASSERT_TRUE(FramesUntil([&] {
    Times.push_back(p->m_pStream->GetTime());
    States.push_back(State());
    return States.back() == STATE_PLAYREPEATED;
  }));
  EXPECT_EQ(States.front(), -1) << "no state before the first poll";
  // The movie started over where its time went back; the poll sees the
  // time of the picture taken in the poll before, so the value turns at
  // most a frame later.
  size_t Restart = 1;
  while (Restart < Times.size() && Times[Restart] >= Times[Restart - 1]) ++Restart;
  const size_t Turned = States.size() - 1;
  EXPECT_GE(Turned, Restart);
  EXPECT_LE(Turned, Restart + 1);
  ASSERT_GE(Turned, 2u);
  EXPECT_EQ(States[Turned - 1], STATE_PLAYING) << "playing, then playing again from the start";
  for (size_t i = 1; i < Turned; ++i) EXPECT_LE(States[i], STATE_PLAYING) << i;
  // Later loops keep the flag.
  RunFrames(int32_t(kRate));
  EXPECT_EQ(State(), STATE_PLAYREPEATED);
  EXPECT_EQ(p->m_Looped, STATE_REPEATED);
}

TEST_P(MLVideoStreams, AFailedStreamWritesFailAndNothingReopensUntilThePathChanges) {
  Movie("good", 90);
  const struct {
    const char* m_pName;
    tBroken m_Kind;
  } Rows[] = {{"nofile", tBroken::NO_FILE}, {"garbage", tBroken::NOT_A_MOVIE}, {"othercodec", tBroken::OTHER_CODEC}};
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_pName);
    Broken(r.m_pName, r.m_Kind);
    const std::string Path = std::string("movies/") + r.m_pName;
    tMLVideo* p = Video(r.m_pName, Path.c_str());
    p->SetVideoVariable(tMLVideo::VAR_STATE, Var("Int").c_str());
    p->ClaimResources();
    EXPECT_EQ(LiveStreams(), 1);
    ASSERT_TRUE(FramesUntil([&] { return State() == STATE_FAIL; })) << State();
    ExpectMessage("MLVideo control '" + std::string(r.m_pName) + "' stream '" + Path + "' failed to start");
    EXPECT_EQ(p->m_pStream, nullptr);
    EXPECT_EQ(p->m_pBitmap, nullptr);
    EXPECT_TRUE(Playing().empty());
    EXPECT_TRUE(FramesUntil([&] { return LiveStreams() == 0; }));

    // Claims, drawing and the same path in other letters open nothing.
    p->ClaimResources();
    EXPECT_TRUE(DrawIn(p, 0, 0, 100, 100).empty());
    std::string Upper = Path;
    std::transform(Upper.begin(), Upper.end(), Upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    p->SetVideoPath(Upper.c_str());
    p->ClaimResources();
    EXPECT_TRUE(DrawIn(p, 0, 0, 100, 100).empty());
    EXPECT_EQ(LiveStreams(), 0);
    RunFrames(3);
    EXPECT_EQ(State(), STATE_FAIL);

    // Another path opens and plays.
    p->SetVideoPath("movies/good");
    p->ClaimResources();
    EXPECT_EQ(LiveStreams(), 1);
    EXPECT_TRUE(FramesUntil([&] { return State() == STATE_PLAYING; })) << State();
    p->ReleaseResources();
    EXPECT_TRUE(FramesUntil([&] { return LiveStreams() == 0; }));
    m_Asserts.Clear();
  }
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
