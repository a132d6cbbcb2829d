// The full-screen picture on the recording back end: the strip it plots, the
// slide between two pictures and the render image the menus draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FE/FERenderImage.h"
#include "FEFixture.h"
#include "LoadingManager/LoadingManager.h"
#include "QF2D/QF2D.h"
#include "QFMaths/QFMatrix.h"
#include "Support/HeapHelpers.h"
#include "Support/TestBitmaps.h"
#include "Support/TestSettings.h"
#include "Support/MainTestHook.h"
#include "Support/WaitFor.h"
#include "Util/Units.h"
#include "Util/Util.h"

namespace {

// These tests draw full-screen pictures through tFERenderImage and read the result back as
// recorded vertices, with no real screen involved. LoadPictures puts two loaded pictures into a
// media item set; a test then hands them to an image with SetRenderImage or BeginImageTransition,
// steps slides with Update and checks the strips in Draws. The 2D layer's plane, clip zone and
// origin, the frame rate and the current render image are shared static state, so TearDown puts
// them back after each test. The set is declared before the image in a test, so the image is
// destroyed first, while the set still holds its items.
class FERenderImage : public FETest {
 protected:
  void SetUp() override {
    FETest::SetUp();
    Units_SetFPS(60.0f);
    m_GX.Recording().Clear();
  }
  // The clip zone and the plane may point at locals of the test body, which are gone by now, so
  // both pointers are cleared before anything else can draw with them.
  void TearDown() override {
    QF2D_Set3D(nullptr);
    QF2D_SetClipZone(nullptr);
    QF2D_SetOrigin(0.0f, 0.0f);
    tFERenderImage::SetCurrentRenderImage(nullptr);
    Units_SetFPS(60.0f);
    TestBitmap_ReleaseAll();
    FETest::TearDown();
  }
  // Pictures 201 and 202 (512 × 512 textures with a 400 × 300 sprite; 201
  // cropped to (0.1, 0, 0.8, 1) at 4:3), loaded into the set.
  void LoadPictures(tFEMediaItemSet& rSet) {
    LoadContent(Picture(201, "images/1/201", Aspect(7, 0.1f, 0, 0.8f, 1)) +
                Picture(202, "images/1/202", Aspect(7, 0, 0, 1, 1)));
    WritePicture("images/1/201", {PictureBitmap("201", 512, 512, 400, 300)});
    WritePicture("images/1/202", {PictureBitmap("202", 512, 512, 400, 300)});
    m_pFirst = rSet.AddImage(201, true);
    m_pSecond = rSet.AddImage(202, true);
    ASSERT_TRUE(Settle(rSet));
    ASSERT_TRUE(rSet.AreAllLoaded());
    // Anything recorded while the set settled is dropped, so a test that counts draws starts from
    // zero.
    m_GX.Recording().Clear();
  }
  const std::vector<HostGXRecordedDraw>& Draws() { return m_GX.Recording().draws; }
  // Packs the first colour channel as 0xRRGGBBAA, with alpha in the lowest byte: white at alpha
  // 128 reads 0xFFFFFF80.
  static uint32_t Colour(const HostGXRecordedVertex& v) {
    return (uint32_t(v.color[0][0]) << 24) | (uint32_t(v.color[0][1]) << 16) | (uint32_t(v.color[0][2]) << 8) |
           v.color[0][3];
  }
  // The left and right edges of a recorded strip.
  static std::pair<float, float> Edges(const HostGXRecordedDraw& Draw) {
    // A strip's vertices run top left, bottom left, top right, bottom right, so vertex 0 carries
    // the left edge and vertex 2 the right one.
    return {Draw.vertices[0].pos[0], Draw.vertices[2].pos[0]};
  }

  tFEMediaItem* m_pFirst = nullptr;
  tFEMediaItem* m_pSecond = nullptr;
};

// The last argument of RenderImage shifts the strip sideways. The clip zone's left edge 100 with
// offset -40 is recorded at 60 and its right edge 300 at 260. The top and bottom stay at 50 and
// 250, because the origin that is taken off the points is added again when they are sent.
TEST_F(FERenderImage, TheStaticDrawPlotsOneStripOverTheClipZone) {
  tWIIBitmap* pBitmap = TestBitmap_New("picture", nullptr);
  TestBitmap_SetSize(pBitmap, 16, 16, 16, 16, tQFBitmap::BITMAP_NORMAL);
  tQF2DBox Clip;
  Clip.Set(100, 50, 300, 250);
  QF2D_SetClipZone(&Clip);
  QF2D_SetOrigin(10, 20);
  tUVTransform UV;
  UV.m_fTransU = 0.1f;
  UV.m_fTransV = 0.2f;
  UV.m_fScaleU = 0.5f;
  UV.m_fScaleV = 0.25f;
  // A plane set for 2D-in-3D drawing is the same afterwards.
  msmatrix Plane = *QFMatrix_GetUnity();
  Plane.mat.X = 7.0f;
  Plane.mat.m11 = 2.0f;
  QF2D_Set3D(&Plane);

  // The two values reach both ways of plotting: 128 needs alpha modulation, 255 is drawn solid.
  for (const uint8_t Alpha : {uint8_t(128), uint8_t(255)}) {
    SCOPED_TRACE(int(Alpha));
    m_GX.Recording().Clear();
    tFERenderImage::RenderImage(pBitmap, UV, Alpha, -40.0f);
    ASSERT_EQ(Draws().size(), 1u);
    const HostGXRecordedDraw& Draw = Draws()[0];
    ASSERT_EQ(Draw.vertices.size(), 4u);
    // The strip's points are (50, 30), (50, 230), (250, 30), (250, 230); the
    // layer adds the origin as it sends them.
    const float X[4] = {60, 60, 260, 260}, Y[4] = {50, 250, 50, 250};
    // The far edges are offset plus scale: U runs from 0.1 to 0.1 + 0.5 = 0.6, V from 0.2 to 0.2 +
    // 0.25 = 0.45.
    const float U[4] = {0.1f, 0.1f, 0.6f, 0.6f}, V[4] = {0.2f, 0.45f, 0.2f, 0.45f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(Draw.vertices[i].pos[0], X[i]) << i;
      EXPECT_FLOAT_EQ(Draw.vertices[i].pos[1], Y[i]) << i;
      EXPECT_FLOAT_EQ(Draw.vertices[i].tex[0][0], U[i]) << i;
      EXPECT_FLOAT_EQ(Draw.vertices[i].tex[0][1], V[i]) << i;
    }
    // Solid plotting makes the colour opaque white; alpha modulation keeps
    // white with the alpha.
    EXPECT_EQ(Colour(Draw.vertices[0]), Alpha == 255 ? 0xFFFFFFFFu : 0xFFFFFF80u);
    const msmatrix* pAfter = QF2D_Get3D();
    ASSERT_NE(pAfter, nullptr);
    EXPECT_FLOAT_EQ(pAfter->mat.X, 7.0f);
    EXPECT_FLOAT_EQ(pAfter->mat.m11, 2.0f);
  }
}

TEST_F(FERenderImage, APictureIsShownWithItsCropAndDrawnByTheMenusFunction) {
  tFEMediaItemSet Set;
  LoadPictures(Set);
  // With no current render image the menus' function still returns true and plots nothing.
  EXPECT_TRUE(tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF));
  EXPECT_TRUE(Draws().empty());
  EXPECT_FALSE(tFERenderImage::IsAnyImageFullScreen());

  tFERenderImage Image;
  Image.SetRenderImage(m_pFirst);
  EXPECT_EQ(tFERenderImage::GetCurrentRenderImage(), &Image);
  EXPECT_TRUE(Image.IsShowingFullScreen());
  EXPECT_TRUE(tFERenderImage::IsAnyImageFullScreen());
  EXPECT_TRUE(tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF));
  ASSERT_EQ(Draws().size(), 1u);
  const HostGXRecordedDraw& Draw = Draws()[0];
  // The crop is scaled by the sprite's share of the texture, 400/512 = 0.78125 across and 300/512
  // = 0.5859375 down. The left edge is 0.1 · 0.78125 = 0.078125 and the right edge (0.1 + 0.8) ·
  // 0.78125 = 0.703125.
  EXPECT_FLOAT_EQ(Draw.vertices[0].tex[0][0], 0.078125f);
  EXPECT_FLOAT_EQ(Draw.vertices[0].tex[0][1], 0.0f);
  EXPECT_FLOAT_EQ(Draw.vertices[3].tex[0][0], 0.703125f);
  EXPECT_FLOAT_EQ(Draw.vertices[3].tex[0][1], 0.5859375f);
  EXPECT_FLOAT_EQ(Draw.vertices[3].pos[0], 640.0f);
  EXPECT_FLOAT_EQ(Draw.vertices[3].pos[1], 480.0f);

  Image.SetAlpha(128);
  m_GX.Recording().Clear();
  tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Colour(Draws()[0].vertices[0]), 0xFFFFFF80u);

  // Reset both empties the picture and withdraws the image as the current one, so the static
  // queries no longer see it.
  Image.Reset();
  EXPECT_FALSE(Image.IsShowingFullScreen());
  EXPECT_EQ(tFERenderImage::GetCurrentRenderImage(), nullptr);
  EXPECT_FALSE(tFERenderImage::IsAnyImageFullScreen());
}

// Progress grows by 1.6 / rate with each update, so a slide lasts 1 / 1.6 = 0.625 seconds. At 60
// updates a second that is 37.5, rounded up to 38; at 50 it is 31.25, rounded up to 32.
struct tSlideCase {
  float m_Fps;
  int32_t m_Frames;  // updates until the slide ends
};

TEST_F(FERenderImage, ASlideTakesFivePlacesOfASecondAtTheNominalRate) {
  tFEMediaItemSet Set;
  LoadPictures(Set);
  tWIIBitmap* pSecond = static_cast<tWIIBitmap*>(m_pSecond->GetBitmap());
  for (const tSlideCase& c : {tSlideCase{60.0f, 38}, tSlideCase{50.0f, 32}}) {
    SCOPED_TRACE(c.m_Fps);
    Units_SetFPS(c.m_Fps);
    tFERenderImage Image;
    Image.SetRenderImage(m_pFirst);
    Image.BeginImageTransition(m_pSecond, tFERenderImage::TRANSITION_FROM_RIGHT);
    EXPECT_EQ(Image.GetLatestTransitionDir(), tFERenderImage::TRANSITION_FROM_RIGHT);
    // Stops one update short of the end, so the next two checks pin the exact update on which the
    // slide finishes.
    for (int32_t i = 0; i < c.m_Frames - 1; ++i) Image.Update();
    EXPECT_TRUE(Image.IsTransitioning());
    Image.Update();
    EXPECT_FALSE(Image.IsTransitioning());
    // The incoming picture stays in slot 1 when the slide ends; slot 0 is emptied, not refilled.
    // The single strip drawn afterwards therefore comes from slot 1, at rest at x = 0.
    EXPECT_EQ(Image.GetImageInfo(0).m_pBitmap, nullptr);
    EXPECT_EQ(Image.GetImageInfo(1).m_pBitmap, pSecond);
    m_GX.Recording().Clear();
    Image.RenderImage(nullptr, 0xFFFFFFFF);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(Draws()[0].vertices[0].pos[0], 0.0f);
  }
}

TEST_F(FERenderImage, DuringASlideBothPicturesAreShiftedByTheEasedProgress) {
  tFEMediaItemSet Set;
  LoadPictures(Set);
  // Nineteen updates at 60 a second give a progress of about 0.507, which is then eased. The same
  // E drives both pictures, so they stay exactly one screen width, 640, apart and their edges meet
  // throughout the slide.
  const float E = tUtil::EaseInOut(19.0f * 1.6f / 60.0f);
  const struct {
    tFERenderImage::tTransitionDir m_Dir;
    float m_Current, m_Incoming;
  } Cases[] = {{tFERenderImage::TRANSITION_FROM_RIGHT, -E * 640.0f, 640.0f - E * 640.0f},
               {tFERenderImage::TRANSITION_FROM_LEFT, E * 640.0f, E * 640.0f - 640.0f}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(int(c.m_Dir));
    tFERenderImage Image;
    Image.SetRenderImage(m_pFirst);
    Image.BeginImageTransition(m_pSecond, c.m_Dir);
    for (int32_t i = 0; i < 19; ++i) Image.Update();
    m_GX.Recording().Clear();
    Image.RenderImage(nullptr, 0xFFFFFFFF);
    // The outgoing picture is drawn first and the incoming one second; the checks below rely on
    // that order.
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_NEAR(Edges(Draws()[0]).first, c.m_Current, 0.01f);
    EXPECT_NEAR(Edges(Draws()[0]).second, c.m_Current + 640.0f, 0.01f);
    EXPECT_NEAR(Edges(Draws()[1]).first, c.m_Incoming, 0.01f);
  }
}

// The missing first picture is reported but does not stop the slide. Only the incoming picture has
// a bitmap, hence one draw where a normal slide makes two.
TEST_F(FERenderImage, StartingASlideWithNothingShownStillSlidesThePictureIn) {
  tFEMediaItemSet Set;
  LoadPictures(Set);
  tFERenderImage Image;
  Image.BeginImageTransition(m_pSecond, tFERenderImage::TRANSITION_FROM_LEFT);
  EXPECT_TRUE(Asserted("No current image was set"));
  EXPECT_TRUE(Image.IsTransitioning());
  Image.RenderImage(nullptr, 0xFFFFFFFF);
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(FERenderImage, AnItemNotLoadedLeavesTheSlotEmpty) {
  LoadContent(Picture(201, "images/1/201"));
  WritePicture("images/1/201", "201");
  tFEMediaItemSet Set;
  // Suspended before the picture is added, so the item is sure to be still unloaded when it is
  // handed to the image.
  g_pLoadingManager->SuspendLoading(true);
  tFEMediaItem* pItem = Set.AddImage(201, true);
  tFERenderImage Image;
  Image.SetRenderImage(pItem);
  EXPECT_FALSE(Image.IsShowingFullScreen());
  EXPECT_TRUE(Asserted("Attempting to use media item that's not loaded (\"201\")"));
  m_GX.Recording().Clear();
  EXPECT_TRUE(tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF));
  EXPECT_TRUE(Draws().empty());
  // Loading has to resume before Settle, since the item cannot finish while it is suspended.
  g_pLoadingManager->SuspendLoading(false);
  ASSERT_TRUE(Settle(Set));
}

TEST_F(FERenderImage, DestroyingTheCurrentRenderImageClearsItAndItsReferences) {
  tFEMediaItemSet Set;
  LoadPictures(Set);
  tQFBitmap* pBitmap = m_pFirst->GetBitmap();
  const int32_t Refs = pBitmap->GetReferenceCount();
  {
    tFERenderImage Image;
    Image.SetRenderImage(m_pFirst);
    // The image takes one reference of its own on the bitmap, next to the set's, and its
    // destructor gives it back.
    EXPECT_EQ(pBitmap->GetReferenceCount(), Refs + 1);
  }
  EXPECT_EQ(tFERenderImage::GetCurrentRenderImage(), nullptr);
  EXPECT_EQ(pBitmap->GetReferenceCount(), Refs);
  m_GX.Recording().Clear();
  EXPECT_TRUE(tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF));
  EXPECT_TRUE(Draws().empty());
}

TEST_F(FERenderImage, DrawingASlideClaimsNoHeapMemory) {
  tFEMediaItemSet Set;
  LoadPictures(Set);
  tFERenderImage Image;
  Image.SetRenderImage(m_pFirst);
  Image.BeginImageTransition(m_pSecond, tFERenderImage::TRANSITION_FROM_RIGHT);
  // The loading thread's last claim (the finished file's list node) may come
  // after the pictures count as loaded: it is waited for first.
  ASSERT_TRUE(WaitFor([] {
    g_pLoadingManager->Update();
    return g_pLoadingManager->IsLoadingThreadWaiting() && !g_pLoadingManager->AreFileLoadsPending();
  }));
  const int64_t Claims = HeapClaimsSoFar();
  // A hundred rounds cover the whole slide, 38 updates at this rate, and then the resting picture,
  // so both states are checked for claims.
  for (int32_t i = 0; i < 100; ++i) {
    Image.Update();
    tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF);
  }
  EXPECT_EQ(HeapClaimsSoFar(), Claims);
}

TEST_F(FERenderImage, TheWideScreenTakesThePictures16By9Crop) {
  LoadContent(Picture(64, "images/1/64", Aspect(7, 0, 0, 1, 1) + Aspect(8, 0, 0.125f, 1, 0.75f)));
  WritePicture("images/1/64", {PictureBitmap("64", 256, 256, 200, 150)});
  tFEMediaItemSet Set;
  tFEMediaItem* pItem = Set.AddImage(64, true);
  ASSERT_TRUE(Settle(Set));
  for (const bool bWide : {false, true}) {
    SCOPED_TRACE(bWide);
    // The console's setting and the game's own flag, which start-up takes
    // from it.
    TestSettings_SetWideScreen(bWide);
    tMainTestHook::SetWideScreen(bWide);
    tFERenderImage Image;
    Image.SetRenderImage(pItem);
    // The 16:9 crop starts at 0.125 and is 0.75 high. With the sprite filling 150/256 = 0.5859375
    // of the texture's height, that gives 0.0732421875 and 0.439453125.
    const tUVTransform& UV = Image.GetImageInfo(0).m_UVTransform;
    EXPECT_FLOAT_EQ(UV.m_fTransV, bWide ? 0.0732421875f : 0.0f);
    EXPECT_FLOAT_EQ(UV.m_fScaleV, bWide ? 0.439453125f : 0.5859375f);
  }
  tMainTestHook::SetWideScreen(false);
}

}  // namespace
