// The slideshow screensaver: when it starts and stops, which pictures it
// chooses and how it draws them.  Content records come from the content
// writer, pictures are bmpack packages on the test's disc, loaded by the real
// loading manager without its thread; the clock is manual and each frame
// moves it by the frame's time.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "BmPack.h"
#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/Main.h"
#include "MenuLib/MenuLib.h"
#include "Platform/GXHost.h"
#include "Platform/KPAD.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCallBack/QFCallBack.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFont/QFFont.h"
#include "QFMaths/QFAlgebra.h"
#include "Slideshow/Slideshow.h"
#include "Support/FakeClock.h"
#include "Support/InputFixture.h"
#include "Support/ScreenModule.h"
#include "Support/ScriptedDraws.h"
#include "Support/TestFonts.h"
#include "Support/TestPackages.h"
#include "Support/TestSettings.h"

namespace {

class Slideshow : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    tWIIBitmap::GetAssetType();
    TestSettings_SetWideScreen(false);
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(false);
    // As in the game, finished loads are handed on at every frame swap.
    g_QFCB_FrameSwap.AddFn(tMain::ScreenReadyCallback, nullptr);
    m_Input.ConnectAll();
    tMenuLib::Get()->ResetUsers();
    tMenuLib::Get()->SetCurrentUser(0, 0);
    tSoundManager::GetMusicManager()->ForceTitleMusic(false);
    tDBPackage::Get().Clear();
    tSlideshow::Initialise();
    tSlideshow::SetEnabled(true);
  }
  void TearDown() override {
    if (tSlideshow::IsOn()) Touch();  // gives the music back
    tSlideshow::SetEnabled(false);
    Frame(0);
    g_QFCB_FrameSwap.RemoveFn(tMain::ScreenReadyCallback, nullptr);
    tLoadingManager::Shutdown();
    PresentFrames(3);
    tMenuLib::Get()->ResetUsers();
    tDBPackage::Get().Clear();
    tSoundManager::GetMusicManager()->ForceTitleMusic(false);
    for (tSoundEntity*& rEntry : tSoundManager::GetTutorialManager()->m_pNarrationQueue) rEntry = nullptr;
    TestSettings_SetWideScreen(false);
    PackageTest::TearDown();
  }

  // One frame of FrameMS: the frame swap (the input polled, finished loads
  // handed on), then Adjust may change user 0's record of this frame, the
  // slideshow updated and the clock moved.
  template <typename tAdjust>
  void Frame(float FrameMS, tAdjust Adjust) {
    PresentFrames(1);  // polls the input too
    Adjust(*m_Input.User(0)->ReadInput());
    tSlideshow::Update(FrameMS);
    m_Clock.AdvanceMilliseconds(static_cast<int64_t>(FrameMS));
  }
  void Frame(float FrameMS) {
    Frame(FrameMS, [](tQFInput::tReadData&) {});
  }
  // A press of A, then its release.
  void Touch() {
    m_Input.Press(0, KPAD_BUTTON_A);
    Frame(10);
    m_Input.Press(0, 0);
    Frame(10);
  }
  // Idle until the showing starts (30,001 ms), then the first picture taken over.
  void StartShowing() {
    Frame(30000);
    ASSERT_FALSE(tSlideshow::IsOn()) << "30,000 ms are not enough";
    Frame(1);
    ASSERT_TRUE(tSlideshow::IsOn());
    Frame(0);
  }
  // The picture shown, as its file name ("" for none).
  static std::string Shown() {
    return tSlideshow::GetDisplayingFile() ? tSlideshow::GetDisplayingFile()->GetFilename() : "";
  }
  // The next picture: the shown one's time runs out and the new one is taken over.
  std::string Next() {
    Frame(10001);
    Frame(0);
    return Shown();
  }

  // Content pictures: Eligible plain ones from id 1, then Videos with a
  // video and NonContent others; every one with its picture file.
  void Content(int32_t Eligible, int32_t Videos = 0, int32_t NonContent = 0, bool bFiles = true) {
    std::string Source;
    int32_t ID = 1;
    auto Add = [&](const char* pFlag) {
      Source += "picture { picture_id " + std::to_string(ID) + " asset_file_name \"images/1/" + std::to_string(ID) +
                "\"" + pFlag + " " + m_Crops + " }\n";
      if (bFiles) WritePicture(ID, m_PictureSize[0], m_PictureSize[1], m_PictureSize[2], m_PictureSize[3]);
      ++ID;
    };
    for (int32_t i = 0; i < Eligible; ++i) Add("");
    for (int32_t i = 0; i < Videos; ++i) Add(" has_video 1");
    for (int32_t i = 0; i < NonContent; ++i) Add(" not_content 1");
    std::vector<uint8_t> Bytes;
    std::string Error;
    ASSERT_TRUE(DBPack_WriteText(Source, Bytes, Error)) << Error;
    ASSERT_TRUE(tDBPackage::Get().AddFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size())));
    ASSERT_EQ(tDBPackage::Get().GetImageCount(), Eligible + Videos + NonContent);
  }
  // A picture of W × H texels whose top-left SW × SH is the sprite (the
  // whole picture for 0).
  void WritePicture(int32_t ID, int32_t W = 16, int32_t H = 12, int32_t SW = 0, int32_t SH = 0) {
    tBmPackBitmap Bitmap;
    Bitmap.m_Name = std::to_string(ID);
    Bitmap.m_Format = 5;
    BmPack_Fill(Bitmap, W, H, 0x336699FF);
    if (SW > 0) {
      Bitmap.m_SpriteWidth = SW;
      Bitmap.m_SpriteHeight = SH;
    }
    std::vector<uint8_t> Bytes;
    std::string Error;
    ASSERT_TRUE(BmPack_Write({Bitmap}, false, Bytes, Error)) << Error;
    WriteBytes("images/1/" + std::to_string(ID) + ".ast", Bytes);
  }

  // The crops of the pictures Content writes, and their files' texture and
  // sprite sizes.
  std::string m_Crops =
      "aspect { aspect 7 x 0.0 y 0.0 width 1.0 height 1.0 } aspect { aspect 8 x 0.0 y 0.125 width 1.0 height 0.75 }";
  int32_t m_PictureSize[4] = {16, 12, 0, 0};

  ScopedScreenModule m_Screen;
  InputFixture m_Input;
  FakeClock m_Clock;
};

}  // namespace

TEST_F(Slideshow, IdleStartsItWithTitleMusicAndAPressStopsIt) {
  Content(3);
  StartShowing();
  EXPECT_TRUE(tSoundManager::GetMusicManager()->GetForceTitleMusic());
  EXPECT_NE(Shown(), "");
  EXPECT_NE(tQFAssetPool::GetGroup(tSlideshow::GROUP), nullptr);

  tMenuLib::Get()->m_Debounce[2] = 0;
  m_Input.Press(0, KPAD_BUTTON_A);
  Frame(10);
  EXPECT_FALSE(tSlideshow::IsOn());
  EXPECT_FALSE(tSoundManager::GetMusicManager()->GetForceTitleMusic()) << "the earlier setting is back";
  EXPECT_EQ(tMenuLib::Get()->m_Debounce[2], tMenuLib::ALL_BUTTONS_HELD) << "the press does not reach the menu";
  EXPECT_EQ(tSlideshow::GetDisplayingFile(), nullptr);
  m_Input.Press(0, 0);
  Frame(30000);
  EXPECT_FALSE(tSlideshow::IsOn()) << "another 30 s are counted";
}

TEST_F(Slideshow, SticksCountBeyondATenth) {
  Content(3);
  struct tCase {
    float m_Offset, m_Offset2;
    bool m_bActivity;
  } const Cases[] = {{0.1f, 0.0f, false}, {0.11f, 0.0f, true}, {0.0f, -0.1f, false}, {0.0f, -0.11f, true}};
  for (const tCase& c : Cases) {
    tSlideshow::SetEnabled(true);
    Frame(30000);
    Frame(1, [&](tQFInput::tReadData& r) {
      r.m_Offset = c.m_Offset;
      r.m_Offset2 = c.m_Offset2;
    });
    EXPECT_EQ(tSlideshow::IsOn(), !c.m_bActivity) << c.m_Offset << " " << c.m_Offset2;
  }
}

TEST_F(Slideshow, AnUnskippableNarrationLinePostponesIt) {
  Content(3);
  tTutorialManager* pNarration = tSoundManager::GetTutorialManager();
  int32_t Line = 0;
  pNarration->m_pNarrationQueue[0] = reinterpret_cast<tSoundEntity*>(&Line);
  pNarration->m_bNarrationInQueueSkipable[0] = false;
  Frame(40000);
  EXPECT_FALSE(tSlideshow::IsOn());
  pNarration->m_pNarrationQueue[0] = nullptr;  // the line has finished
  StartShowing();
}

TEST_F(Slideshow, ANewPictureComesAfterMoreThanTenSeconds) {
  Content(5);
  StartShowing();
  const std::string First = Shown();
  Frame(10000);
  EXPECT_EQ(tSlideshow::GetLoadingFile(), nullptr);
  Frame(1);
  EXPECT_NE(tSlideshow::GetLoadingFile(), nullptr);
  Frame(0);
  EXPECT_NE(Shown(), First);
}

TEST_F(Slideshow, NoPictureReturnsWithinTheLastTwentyFiveChoices) {
  Content(30, 5, 5);
  QFAlgebra_SetRand(12345);
  StartShowing();
  std::vector<std::string> Choices{Shown()};
  for (int32_t i = 0; i < 80; ++i) Choices.push_back(Next());
  for (size_t i = 0; i + 26 <= Choices.size(); ++i) {
    const std::set<std::string> Window(Choices.begin() + static_cast<long>(i), Choices.begin() + static_cast<long>(i) + 26);
    EXPECT_EQ(Window.size(), 26u) << "at choice " << i;
  }
  for (const std::string& rName : Choices) {
    const int32_t ID = std::stoi(rName.substr(9));
    EXPECT_LE(ID, 30) << rName << ": videos and non-content pictures are never chosen";
  }
}

TEST_F(Slideshow, AfterFiftyNineMinutesTheLastPictureStays) {
  Content(30);
  StartShowing();
  uint32_t Shown0 = QFSys_GetTime();
  while (QFSys_TimeDiff(Shown0, QFSys_GetTime()) < tSlideshow::LOAD_LIMIT_MS - 20000) Next();
  EXPECT_FALSE(tSlideshow::IsPaused());
  for (int32_t i = 0; i < 10; ++i) Next();
  EXPECT_TRUE(tSlideshow::IsPaused());
  const std::string Last = Shown();
  for (int32_t i = 0; i < 10; ++i) {
    Frame(10001);
    EXPECT_EQ(tSlideshow::GetLoadingFile(), nullptr);
  }
  EXPECT_EQ(Shown(), Last);
  EXPECT_TRUE(tSlideshow::IsOn());
}

TEST_F(Slideshow, EnablingWhileShowingTurnsItOffWithTheMusicLeftForced) {
  Content(3);
  StartShowing();
  tSlideshow::SetEnabled(true);
  EXPECT_FALSE(tSlideshow::IsOn());
  EXPECT_EQ(tSlideshow::GetDisplayingFile(), nullptr);
  EXPECT_TRUE(tSoundManager::GetMusicManager()->GetForceTitleMusic());
  // The next showing ends by input and gives the first setting back.
  StartShowing();
  Touch();
  EXPECT_FALSE(tSoundManager::GetMusicManager()->GetForceTitleMusic());
}

TEST_F(Slideshow, WithoutAnEligiblePictureNothingIsRequested) {
  Content(0, 3, 3);
  EXPECT_FALSE(tSlideshow::LoadRandomImage());
  EXPECT_EQ(tSlideshow::GetLoadingFile(), nullptr);
  tDBPackage::Get().Clear();
  EXPECT_FALSE(tSlideshow::LoadRandomImage()) << "an empty database";

  // Twenty eligible pictures: once all are among the recent ones the shown
  // one stays, another try coming a picture's time later.
  Content(20);
  StartShowing();
  for (int32_t i = 0; i < 19; ++i) Next();
  const std::string Last = Shown();
  ScriptedDraws Draws;
  Frame(10001);
  EXPECT_EQ(tSlideshow::GetLoadingFile(), nullptr);
  EXPECT_EQ(Draws.Moduli().size(), 101u) << "100 random draws and the walk's start";
  Frame(10000);
  EXPECT_EQ(Draws.Moduli().size(), 101u) << "the timer restarted";
  Frame(1);
  EXPECT_EQ(Draws.Moduli().size(), 202u);
  EXPECT_EQ(Shown(), Last);
}

TEST_F(Slideshow, AFailedLoadIsReleasedAndReplaced) {
  Content(2);
  WriteBytes("images/1/1.ast", {'b', 'r', 'o', 'k', 'e', 'n'});
  ScriptedDraws Draws({0});  // picture 1 first
  Frame(30000);
  Frame(1);
  ASSERT_TRUE(tSlideshow::IsOn());
  EXPECT_EQ(tSlideshow::GetLoadingImageID(), 1);
  tLMFile* pBroken = tSlideshow::GetLoadingFile();
  ASSERT_NE(pBroken, nullptr);
  Frame(0);
  EXPECT_EQ(tSlideshow::GetLoadingImageID(), 2) << "another picture asked for at once";
  EXPECT_NE(tSlideshow::GetLoadingFile(), nullptr);
  EXPECT_EQ(g_pLoadingManager->GetCache().Find("images/1/1.ast"), nullptr) << "the failed record is gone";
  Frame(0);
  EXPECT_EQ(Shown(), "images/1/2.ast");
}

// --- Drawing ---

class SlideshowRender : public Slideshow {
 protected:
  void SetUp() override {
    Slideshow::SetUp();
    const TestFontDesc Desc = TestFont_Fixed(7, 14);
    const std::vector<uint8_t> Bytes = TestFont_Bytes(Desc);
    WriteBytes("Vantrel/def_font.fnt", Bytes);
    WriteBytes("Vantrel/def_font.ast", TestFont_Pages(Desc));
    QFFont_Initialise(256);
    m_Asserts.Clear();
  }
  // The draws of one Render.
  std::vector<HostGXRecordedDraw> Render() {
    HostGXRecording& rRecording = m_Screen.Recording();
    rRecording.Clear();
    tSlideshow::Render();
    return rRecording.draws;
  }
  static void Extent(const HostGXRecordedDraw& rDraw, float& rX0, float& rY0, float& rX1, float& rY1) {
    rX0 = rY0 = 1e9f;
    rX1 = rY1 = -1e9f;
    for (const HostGXRecordedVertex& v : rDraw.vertices) {
      rX0 = std::min(rX0, v.pos[0]);
      rY0 = std::min(rY0, v.pos[1]);
      rX1 = std::max(rX1, v.pos[0]);
      rY1 = std::max(rY1, v.pos[1]);
    }
  }
  // The left and top of the draws whose first vertex has that colour.
  static bool TextAt(const std::vector<HostGXRecordedDraw>& rDraws, uint32_t Colour, float& rX, float& rY) {
    rX = rY = 1e9f;
    for (const HostGXRecordedDraw& rDraw : rDraws) {
      if (rDraw.vertices.empty()) continue;
      const uint8_t* c = rDraw.vertices[0].color[0];
      if ((uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3]) != Colour) continue;
      float X0, Y0, X1, Y1;
      Extent(rDraw, X0, Y0, X1, Y1);
      rX = std::min(rX, X0);
      rY = std::min(rY, Y0);
    }
    return rX < 1e9f;
  }
};

TEST_F(SlideshowRender, APictureFillsTheScreenWithItsNameOverIt) {
  Content(1);
  StartShowing();
  ASSERT_EQ(Shown(), "images/1/1.ast");
  for (const bool bWide : {true, false}) {
    SCOPED_TRACE(bWide ? "16:9" : "4:3");
    TestSettings_SetWideScreen(bWide);
    const std::vector<HostGXRecordedDraw> Draws = Render();
    ASSERT_FALSE(Draws.empty());
    // The picture first, over the whole 640 × 480 screen, opaque white.
    float X0, Y0, X1, Y1;
    Extent(Draws[0], X0, Y0, X1, Y1);
    EXPECT_FALSE(Draws[0].textures.empty());
    EXPECT_NEAR(X0, 0.0f, 0.01f);
    EXPECT_NEAR(Y0, 0.0f, 0.01f);
    EXPECT_NEAR(X1, 640.0f, 0.01f);
    EXPECT_NEAR(Y1, 480.0f, 0.01f);
    EXPECT_EQ(Draws[0].vertices[0].color[0][3], 255);
    // Then the file's name: its shadow, and over it the name itself.
    const std::vector<HostGXRecordedDraw> Text(Draws.begin() + 1, Draws.end());
    float BlackX, BlackY, WhiteX, WhiteY;
    ASSERT_TRUE(TextAt(Text, 0x000000FF, BlackX, BlackY));
    ASSERT_TRUE(TextAt(Text, 0xFFFFFFFF, WhiteX, WhiteY));
    EXPECT_NEAR(BlackX, 32.0f, 0.01f);
    EXPECT_NEAR(BlackY, 62.0f, 0.01f);
    EXPECT_NEAR(WhiteX, 34.0f, 0.01f);
    EXPECT_NEAR(WhiteY, 64.0f, 0.01f);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(SlideshowRender, ThePictureIsCroppedToTheDisplaysAspectWithinItsSprite) {
  // A 512 × 512 texture holding a 400 × 300 sprite, whose 4:3 crop starts a
  // tenth of the way in.
  m_Crops = "aspect { aspect 7 x 0.1 y 0.0 width 0.8 height 1.0 } aspect { aspect 8 x 0.0 y 0.125 width 1.0 height 0.75 }";
  m_PictureSize[0] = m_PictureSize[1] = 512;
  m_PictureSize[2] = 400;
  m_PictureSize[3] = 300;
  Content(1);
  StartShowing();
  ASSERT_EQ(Shown(), "images/1/1.ast");
  const std::vector<HostGXRecordedDraw> Draws = Render();
  ASSERT_FALSE(Draws.empty());
  const std::vector<HostGXRecordedVertex>& rStrip = Draws[0].vertices;
  ASSERT_EQ(rStrip.size(), 4u);
  // Top-left, bottom-left, top-right, bottom-right.
  const float UV[4][2] = {{0.078125f, 0.0f}, {0.078125f, 0.5859375f}, {0.703125f, 0.0f}, {0.703125f, 0.5859375f}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(rStrip[i].tex[0][0], UV[i][0], 1e-5f);
    EXPECT_NEAR(rStrip[i].tex[0][1], UV[i][1], 1e-5f);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(SlideshowRender, AShownFileWithoutABitmapDrawsNothing) {
  Content(1, 0, 0, false);
  WritePackage("images/1/1.ast", "set QFAS\nasset TAST \"1\"\n  u32 7\n");
  StartShowing();
  ASSERT_EQ(Shown(), "images/1/1.ast");
  EXPECT_TRUE(Render().empty());
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Programming error, trying to display a slideshow image that's not loaded"))
      << m_Asserts.Describe();
  EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_DEFAULT);
#endif
}
