// The 2D pointers on the recording back end: when each cursor is drawn, and
// how.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CursorTestSupport.h"
#include "Platform/GXHost.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenStartMenu.h"
#include "Support/FakeMovieStream.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Slideshow/Slideshow.h"

// The slideshow is real here (the quiz engine links the main object, which
// updates it): a row switches its showing flag directly.
class tSlideshowTestAccess {
 public:
  static void SetOn(bool bOn) { tSlideshow::s_bIsOn = bOn; }
};
#include "Support/GXTestSupport.h"
#include "Support/TestBitmaps.h"
#include "Support/TestScreen.h"

namespace {

class CursorDraw : public CursorFixture {
 protected:
  CursorDraw() : m_GX(HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf), m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override {
    CursorFixture::SetUp();
    // The sprites of every team, and the user numbers, in "//gui/cursor".
    m_pGroup = StartSpriteDrawing();
    for (const char* pName : {"cursor", "cursor_grab", "cursor_red", "cursor_red_grab", "cursor_id1", "cursor_id2",
                              "cursor_id3", "cursor_id4"})
      ASSERT_NE(AddSprite(pName), nullptr) << pName;
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tCursor::SetMultiUserInput(true);
    for (int32_t i = 0; i < 4; ++i) {
      Remote(i).m_bConnected = true;
      Remote(i).m_bPointerOn = true;
      Remote(i).m_PointerX = -0.6f + 0.4f * static_cast<float>(i);
      Remote(i).m_PointerY = -0.3f + 0.2f * static_cast<float>(i);
    }
    Frame();
    for (tCursor* p : m_apCursors) p->InitCursorModel();
    m_GX.Recording().Clear();
  }
  void TearDown() override {
    ReleaseSprites();
    CursorFixture::TearDown();
  }
  // A sprite 24 × 32 with texels of its own, loaded into "//gui/cursor".
  tWIIBitmap* AddSprite(const char* pName) {
    tWIIBitmap* pBitmap = TestBitmap_New(pName, m_pGroup);
    if (!pBitmap) return nullptr;
    std::vector<uint8_t> Rgba(24 * 32 * 4, static_cast<uint8_t>(0x40 + m_Sprites.size() * 8));
    if (!TestBitmap_SetTexture(pBitmap, GX_TF_RGBA8, Rgba.data(), 24, 32)) return nullptr;
    m_Sprites[pName] = pBitmap;
    return pBitmap;
  }
  // The draws that bound that sprite's texels.
  std::vector<const HostGXRecordedDraw*> DrawsOf(tWIIBitmap* pSprite) {
    std::vector<const HostGXRecordedDraw*> Found;
    for (const HostGXRecordedDraw& d : m_GX.Recording().draws)
      for (const HostGXRecordedTexture& t : d.textures)
        if (t.image == pSprite->GetImageData()) Found.push_back(&d);
    return Found;
  }
  // Whether the cursor draws anything now.
  bool Draws(int32_t User) {
    m_GX.Recording().Clear();
    m_Asserts.Clear();
    Cursor(User)->RenderCursor2D();
    return !m_GX.Recording().draws.empty();
  }

  ScopedGX m_GX;
  ScopedTestScreen m_Screen;
  tQFAssetGroup* m_pGroup = nullptr;
  std::map<std::string, tWIIBitmap*> m_Sprites;
};

TEST_F(CursorDraw, TheSpriteBoxIsCentredOnThePointerWithTheNumberOnTop) {
  tCursor* pCursor = Cursor(2);
  Cursor(0)->SetRenderAllCursors(true);
  pCursor->SetCursorType(tCursor::tCursorType_Pointer);
  ASSERT_TRUE(Draws(2));
  const std::vector<const HostGXRecordedDraw*> Sprite = DrawsOf(m_Sprites["cursor"]);
  const std::vector<const HostGXRecordedDraw*> Number = DrawsOf(m_Sprites["cursor_id3"]);
  ASSERT_EQ(Sprite.size(), 1u);
  ASSERT_EQ(Number.size(), 1u);
  EXPECT_LT(Sprite[0], Number[0]) << "the number is drawn after the sprite";
  pvector2d vPos;
  pCursor->GetCursorPosition(vPos);
  for (const HostGXRecordedDraw* pDraw : {Sprite[0], Number[0]}) {
    float MinX = 1e9f, MaxX = -1e9f, MinY = 1e9f, MaxY = -1e9f;
    for (const HostGXRecordedVertex& v : pDraw->vertices) {
      MinX = std::min(MinX, v.pos[0]);
      MaxX = std::max(MaxX, v.pos[0]);
      MinY = std::min(MinY, v.pos[1]);
      MaxY = std::max(MaxY, v.pos[1]);
      EXPECT_EQ(v.color[0][0] & v.color[0][1] & v.color[0][2] & v.color[0][3], 0xFF) << "white";
    }
    EXPECT_NEAR(MaxX - MinX, 24.0f, 0.5f);
    EXPECT_NEAR(MaxY - MinY, 32.0f, 0.5f);
    EXPECT_NEAR((MinX + MaxX) * 0.5f, vPos.X, 0.5f);
    EXPECT_NEAR((MinY + MaxY) * 0.5f, vPos.Y, 0.5f);
  }
  // The grab hand of a team.
  pCursor->SetTeam(1);
  pCursor->SetCursorType(tCursor::tCursorType_HandOpen);
  ASSERT_TRUE(Draws(2));
  EXPECT_EQ(DrawsOf(m_Sprites["cursor_red_grab"]).size(), 1u);
}

// The disc of these tests has no cursor model: the main pointer is drawn as
// its sprite from the first screen on, as every other one is.
TEST_F(CursorDraw, AfterTheFirstScreenEveryCursorDrawsItsSprite) {
  Cursor(0)->SetRenderAllCursors(true);
  for (int32_t User = 0; User < tCursor::MAX_CURSORS; ++User) {
    EXPECT_EQ(Cursor(User)->GetCursorType(), tCursor::tCursorType_Pointer) << User;
    EXPECT_TRUE(Draws(User)) << User;
    EXPECT_EQ(DrawsOf(m_Sprites["cursor"]).size(), 1u) << User;
  }
}

TEST_F(CursorDraw, WhenTheCursorsAreDrawn) {
  for (tCursor* p : m_apCursors) p->SetCursorType(tCursor::tCursorType_Pointer);
  tCursor* pMain = Cursor(0);
  tCursor* pExtra = Cursor(1);
  struct tRow {
    const char* m_pCase;
    std::function<void()> m_Set;
    bool m_bMain, m_bExtra;
  };
  const tRow Rows[] = {
      {"every cursor shown to all", [&] { pMain->SetRenderAllCursors(true); }, true, true},
      {"extras only with all rendered or a hardware main pointer",
       [&] {
         pMain->SetRenderAllCursors(false);
         pMain->m_bIsAHardwareCursor = false;
       },
       true, false},
      {"a hardware main pointer shows the extras", [&] { pMain->m_bIsAHardwareCursor = true; }, true, true},
      {"an inactive extra hidden", [&] {
         pMain->SetHideInactiveCursors(true);
         pExtra->ResetCursorActivity();
       },
       true, false},
      {"an active extra shown", [&] { pExtra->KeepCursorActive(); }, true, true},
      {"a non-screen move hides the extras", [&] { pMain->m_bNonScreenCameraMove = true; }, true, false},
      {"but not during a quiz", [&] { FakeQuiz_Start(0); }, true, true},
      {"a full-screen video move hides all", [&] { pMain->m_bNonScreenCameraMoveVideoFullScreen = true; }, false, false},
      {"after the move", [&] {
         pMain->m_bNonScreenCameraMove = false;
         pMain->m_bNonScreenCameraMoveVideoFullScreen = false;
       },
       true, true},
      {"attract movie", [&] {
         FakeMovie_Use(64, 64);
         tScreenStartMenu::m_pAttractStream = tQFFMV::OpenStream("video/1/101.usm", tQFFMV::NORMAL, true, 0);
       },
       false, false},
      {"slideshow", [&] {
         tScreenStartMenu::StopAttractFMV();
         FakeMovie_Stop();
         tSlideshowTestAccess::SetOn(true);
       },
       false, false},
      {"quiz movie", [&] {
         tSlideshowTestAccess::SetOn(false);
         tQuizEngine::Instance()->SetEnginePlayingMovie(true);
       },
       false, false},
      {"gallery selection", [&] {
         tQuizEngine::Instance()->SetEnginePlayingMovie(false);
         tScreenGallery::SetSelectionModeForTest(true);
       },
       false, false},
      {"nothing hides them", [&] { tScreenGallery::SetSelectionModeForTest(false); }, true, true},
      {"no connected controller", [&] { pExtra->m_bControllerConnected = false; }, true, false},
      {"a hardware pointer off screen", [&] {
         pExtra->m_bControllerConnected = true;
         pMain->m_bCursorIsOffScreen = true;
       },
       false, true},
      {"the model only before the first type", [&] {
         pMain->m_bCursorIsOffScreen = false;
         pMain->m_CursorType = tCursor::tCursorType_GlowModel;
       },
       false, true},
  };
  for (const tRow& r : Rows) {
    r.m_Set();
    EXPECT_EQ(Draws(0), r.m_bMain) << r.m_pCase;
    EXPECT_EQ(Draws(1), r.m_bExtra) << r.m_pCase;
  }
}

// A sprite the cursor lost while it is still loaded is found again at the
// next draw; nothing is reported.
TEST_F(CursorDraw, ALostSpriteThatIsStillLoadedIsFoundAgain) {
  tCursor* pCursor = Cursor(0);
  pCursor->SetCursorType(tCursor::tCursorType_Number);
  pCursor->m_pCursorBitmap[tCursor::tCursorType_Number]->DecRef();
  pCursor->m_pCursorBitmap[tCursor::tCursorType_Number] = nullptr;
  EXPECT_TRUE(Draws(0));
  EXPECT_FALSE(DrawsOf(m_Sprites["cursor_id1"]).empty());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The blue team's sprites are not loaded when the cursor takes the team: the
// first draw reports the missing sprite and draws nothing, the frames after
// it stay quiet; once the package with them loads, the next draw uses them.
// A new look that is missing too is reported again.
TEST_F(CursorDraw, AMissingSpriteIsReportedOnceAndUsedOnceItLoads) {
  tCursor* pCursor = Cursor(0);
  pCursor->SetTeam(2);
  pCursor->SetCursorType(tCursor::tCursorType_Pointer);
  EXPECT_FALSE(Draws(0));
  ExpectReport("no mouse cursor texture");
  for (int32_t Frame = 1; Frame <= 3; ++Frame) {
    EXPECT_FALSE(Draws(0)) << "frame " << Frame;
    EXPECT_EQ(m_Asserts.Count(), 0) << "frame " << Frame << "\n" << m_Asserts.Describe();
  }
  tWIIBitmap* pBlue = AddSprite("cursor_blue");
  ASSERT_NE(pBlue, nullptr);
  EXPECT_TRUE(Draws(0));
  EXPECT_EQ(DrawsOf(pBlue).size(), 1u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // The grab hand of the blue team is still missing: a new look, reported.
  pCursor->SetCursorType(tCursor::tCursorType_HandOpen);
  pCursor->SetTeam(2);
  EXPECT_FALSE(Draws(0));
  ExpectReport("no mouse cursor texture");
}

TEST_F(CursorDraw, NothingIsDrawnForTheDebugCursor) {
  m_GX.Recording().Clear();
  Cursor(0)->DrawDebugCursor(0.0f);
  EXPECT_TRUE(m_GX.Recording().draws.empty());
}

#if ORBIAN_RELEASE_BUILD
TEST_F(CursorDraw, AFullScreenImageOrHiddenCursorsShowOnlyWhileThePauseMenuIsOpen) {
  Cursor(0)->SetCursorType(tCursor::tCursorType_Pointer);
  tCursor::m_ShowCursors = false;
  EXPECT_FALSE(Draws(0));
  tScreenGameOptions::m_PauseMenuState = tScreenGameOptions::PAUSE_PLAYER;
  EXPECT_TRUE(Draws(0));
  tCursor::m_ShowCursors = true;
  tScreenGameOptions::m_PauseMenuState = 0;
  EXPECT_TRUE(Draws(0));
}
#endif

}  // namespace
