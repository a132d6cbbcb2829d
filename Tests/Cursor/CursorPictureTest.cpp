// The four pointers drawn headless through the OpenGL back end, each in its
// team's sprite with its player's number, against a stored image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CursorTestSupport.h"
#include "Platform/GXHost.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/GXTestSupport.h"
#include "Support/StoredImage.h"
#include "Support/TestBitmaps.h"
#include "Support/TestScreen.h"
#include "TestPaths.h"

namespace {

// Sprites large enough that one pointer covers more pixels than the
// comparison lets differ.
constexpr int32_t SPRITE = 64;
constexpr uint32_t FRAME_W = 640, FRAME_H = 480;

struct tColour {
  uint8_t r, g, b;
};

// A pointer sprite: a ring round a dot in the team's colour, on a clear
// ground; the grab form has a tighter ring and a larger dot.  The edges are
// softened over one texel.
std::vector<uint8_t> PointerSprite(tColour c, bool bGrab) {
  const float Ring = bGrab ? 18.0f : 24.0f, Dot = bGrab ? 12.0f : 8.0f, Width = 4.5f;
  std::vector<uint8_t> Rgba(SPRITE * SPRITE * 4, 0);
  for (int32_t y = 0; y < SPRITE; ++y) {
    for (int32_t x = 0; x < SPRITE; ++x) {
      const float d = std::hypot(x + 0.5f - SPRITE / 2.0f, y + 0.5f - SPRITE / 2.0f);
      const float RingCover = std::fmax(0.0f, std::fmin(1.0f, Width - std::fabs(d - Ring)));
      const float DotCover = std::fmax(0.0f, std::fmin(1.0f, Dot - d + 0.5f));
      const float Cover = std::fmax(RingCover, DotCover);
      uint8_t* p = &Rgba[(y * SPRITE + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = static_cast<uint8_t>(std::lround(Cover * 255.0f));
    }
  }
  return Rgba;
}

// A player's number: that many white pips in a row under the ring.
std::vector<uint8_t> NumberSprite(int32_t Number) {
  std::vector<uint8_t> Rgba(SPRITE * SPRITE * 4, 0);
  const int32_t Left = SPRITE / 2 - (Number * 8 - 2) / 2;
  for (int32_t n = 0; n < Number; ++n)
    for (int32_t y = SPRITE - 8; y < SPRITE - 2; ++y)
      for (int32_t x = Left + n * 8; x < Left + n * 8 + 6; ++x) {
        uint8_t* p = &Rgba[(y * SPRITE + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
      }
  return Rgba;
}

class CursorPicture : public CursorFixture {
 protected:
  CursorPicture() : m_GX(HostGXBackendKind::OpenGLHeadless, &GXEurgb60Hz480IntDf), m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override {
    CursorFixture::SetUp();
    ASSERT_TRUE(m_GX.Started()) << "no headless OpenGL 3.3 context";
    // Every team's pointers and the players' numbers, in "//gui/cursor".
    tQFAssetGroup* pGroup = StartSpriteDrawing();
    const struct {
      const char* pSuffix;
      tColour Colour;
    } Teams[] = {{"", {255, 255, 255}},
                 {"_red", {230, 60, 50}},
                 {"_blue", {50, 110, 230}},
                 {"_yellow", {240, 210, 40}},
                 {"_green", {60, 190, 80}}};
    for (const auto& Team : Teams) {
      for (const bool bGrab : {false, true}) {
        const std::string Name = std::string("cursor") + Team.pSuffix + (bGrab ? "_grab" : "");
        AddSprite(Name, pGroup, PointerSprite(Team.Colour, bGrab));
      }
    }
    for (int32_t n = 1; n <= 4; ++n) AddSprite("cursor_id" + std::to_string(n), pGroup, NumberSprite(n));
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tCursor::SetMultiUserInput(true);
    // The four pointers apart on the screen.
    const float Pointers[4][2] = {{-0.5f, -0.4f}, {0.45f, -0.3f}, {-0.35f, 0.4f}, {0.3f, 0.5f}};
    for (int32_t i = 0; i < 4; ++i) {
      Remote(i).m_bConnected = true;
      Remote(i).m_bPointerOn = true;
      Remote(i).m_PointerX = Pointers[i][0];
      Remote(i).m_PointerY = Pointers[i][1];
    }
    Frame();
    for (tCursor* p : m_apCursors) p->InitCursorModel();
  }
  void TearDown() override {
    ReleaseSprites();
    CursorFixture::TearDown();
  }
  void AddSprite(const std::string& Name, tQFAssetGroup* pGroup, const std::vector<uint8_t>& Rgba) {
    tWIIBitmap* pBitmap = TestBitmap_New(Name.c_str(), pGroup);
    ASSERT_NE(pBitmap, nullptr) << Name;
    ASSERT_TRUE(TestBitmap_SetTexture(pBitmap, GX_TF_RGBA8, Rgba.data(), SPRITE, SPRITE)) << Name;
  }

  ScopedGX m_GX;
  ScopedTestScreen m_Screen;
};

TEST_F(CursorPicture, FourTeamsPointersMatchTheStoredImage) {
  Cursor(0)->SetRenderAllCursors(true);
  // Players 1 to 4 in the red, blue, yellow and green teams; the third holds
  // something (the grab form).
  for (int32_t User = 0; User < 4; ++User) {
    tCursor* p = Cursor(User);
    p->SetTeam(User + 1);
    p->SetCursorType(User == 2 ? tCursor::tCursorType_HandOpen : tCursor::tCursorType_Pointer);
  }
  QF2D_Clear(0x203040FF, 7);
  for (int32_t User = 0; User < 4; ++User) Cursor(User)->RenderCursor2D();
  GXDrawDone();
  std::vector<uint8_t> Rgba(FRAME_W * FRAME_H * 4);
  ASSERT_TRUE(HostGXReadEFB(0, 0, FRAME_W, FRAME_H, Rgba.data()));
  EXPECT_EQ(StoredImage_Compare(Rgba, FRAME_W, FRAME_H, ORBIAN_TEST_SOURCE_DIR "/Tests/Cursor/Images/cursors.png"), "");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace
