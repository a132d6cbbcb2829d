// The gallery strip and the main gallery wall over real media items: the
// pictures' appear times, the view's states and prompt, the wall's filling,
// scrolling and removal marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "FE/FEGallery.h"
#include "FE/FEMainGallery.h"
#include "FEFixture.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/MessageEntity.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "Screen/Gallery.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"

namespace {

// A database of pictures 1 to 40 (files the disc does not hold: they never
// load, which the strip's timing does not need).
std::string Pictures() {
  std::string Source = "series { series_id 1 }\nseries { series_id 2 }\n";
  for (int32_t Id = 1; Id <= 40; ++Id) Source += Picture(Id, "images/1/" + std::to_string(Id));
  return Source;
}

class FEGallery : public FETest {
 protected:
  void SetUp() override {
    FETest::SetUp();
    LoadContent(Pictures());
    tFEGallery::InitialisePreLoad();
    m_Asserts.Clear();
  }
  AssertRecorder m_Asserts;
  FakeClock m_Clock{0};
};

class FEMainGallery : public FEGallery {};

std::vector<uint32_t> AddTimes(tFEGallery& rStrip) {
  std::vector<uint32_t> Times;
  for (tFEMediaItem* p = rStrip.GetFirstItem(); p; p = rStrip.GetNextItem(p))
    Times.push_back(static_cast<tFEGalleryItem*>(p)->GetAddTime());
  return Times;
}

TEST_F(FEGallery, AddingToAnIdleStripEntersTheGalleryScreenAndResumingRestartsTheQueue) {
  tFEGallery Strip;
  Strip.Initialise();
  EXPECT_TRUE(Strip.IsInState("Idling State"));
  Strip.SetItemAddDelay(250);
  const uint32_t T = QFSys_GetTime();
  for (int32_t k = 1; k <= 3; ++k) ASSERT_NE(Strip.AddImage(k, T + 250u * static_cast<uint32_t>(k)), nullptr);
  EXPECT_TRUE(Strip.IsInState("Gallery screen"));
  EXPECT_EQ(AddTimes(Strip), (std::vector<uint32_t>{T + 250, T + 500, T + 750}));
  EXPECT_EQ(Strip.AddImage(999, T), nullptr) << "an id the database does not hold";

  Strip.PauseAddingItems(true);
  m_Clock.AdvanceMilliseconds(4000);
  const uint32_t Resumed = QFSys_GetTime();
  Strip.PauseAddingItems(false);
  EXPECT_EQ(AddTimes(Strip), (std::vector<uint32_t>{Resumed, Resumed + 250, Resumed + 500}));
  EXPECT_FALSE(Strip.IsViewingImage());
  Strip.Release();
  EXPECT_TRUE(Strip.IsInState("Idling State"));
}

TEST_F(FEGallery, WithoutTemplatesNoFrameIsChosen) {
  tFEGallery Strip;
  Strip.Initialise();
  tFEGalleryItem* pItem = Strip.AddImage(10, 0);
  ASSERT_NE(pItem, nullptr);
  tDBImageAspectRatio Ratio = DB_ASPECT_RATIO_1_1;
  EXPECT_EQ(Strip.GetTemplateControl(pItem, &Ratio), nullptr);
  EXPECT_EQ(Ratio, DB_ASPECT_RATIO_1_1) << "left as it was";
  Strip.Update();
  EXPECT_EQ(Strip.GetItemsAddedCount(), 0);
  Strip.Release();
}

TEST_F(FEGallery, TemplateOffsetsAreFoundWhateverTheCase) {
  const struct {
    const char* m_pName;
    float m_fOffset;
  } Cases[] = {{"galleryls1", 3.0f}, {"GalleryM1", 16.0f}, {"GALLERYPOL2", -4.0f}, {"gallerym2", 2.0f},
               {"galleryn2", 0.0f},  {"frame", 0.0f},     {nullptr, 0.0f}};
  for (const auto& rCase : Cases)
    EXPECT_EQ(tFEGallery::GetAdditionalMLScreenZOffset(rCase.m_pName), rCase.m_fOffset)
        << (rCase.m_pName ? rCase.m_pName : "null");
}

TEST_F(FEGallery, APromptOfNoDurationIsMarkedDoneAfterMoreThan2750Ms) {
  tFEGallery Strip;
  tMLDS* pDS = tFEGallery::GetDS();
  ASSERT_NE(pDS, nullptr);
  Strip.SetShowImagePrompt(true, "Tag it", 0);
  EXPECT_EQ(pDS->GetInteger(static_cast<int32_t>(tFEGallery::ID_PVIS)), 1);
  m_Clock.AdvanceMilliseconds(2750);
  Strip.UpdateShowImagePrompt();
  EXPECT_EQ(pDS->GetInteger(static_cast<int32_t>(tFEGallery::ID_PCHK)), 0);
  m_Clock.AdvanceMilliseconds(1);
  Strip.UpdateShowImagePrompt();
  EXPECT_EQ(pDS->GetInteger(static_cast<int32_t>(tFEGallery::ID_PCHK)), 1);
  Strip.SetShowImagePrompt(false, nullptr, 0);
  EXPECT_EQ(pDS->GetInteger(static_cast<int32_t>(tFEGallery::ID_PVIS)), 0);
  EXPECT_EQ(pDS->GetInteger(static_cast<int32_t>(tFEGallery::ID_PCHK)), 0);
}

TEST_F(FEGallery, APathTooLongForTheOverlayShowsNothing) {
  const std::string Long(200, 'a');
  tQF2DBox Box;
  Box.Set(0.0f, 0.0f, 1.0f, 1.0f);
  tFEGallery::SetShowImageParams(Long.c_str(), &Box, 4.0f / 3.0f);
  EXPECT_STREQ(tFEGallery::GetDS()->GetString(static_cast<int32_t>(tFEGallery::ID_PATH)), "");
  EXPECT_EQ(m_Asserts.Count() > 0, kAssertsOn);
}

// The main cursor that the view reads its zoom input and camera flight from,
// its camera at the lowest height its bounds allow (fully zoomed in), for
// the life of the object.
class MainCursor {
 public:
  MainCursor() : m_pCursor(tCursor::Claim()) {
    m_pCursor->SetUser(0);
    tMenuLib::Get()->SetCursor(0, m_pCursor);
    m_pCursor->SetCameraHeightOnly(m_pCursor->m_vBoundMin.Z);
  }
  ~MainCursor() {
    tMenuLib::Get()->SetCursor(0, nullptr);
    QFDelete(m_pCursor);
  }
  MainCursor(const MainCursor&) = delete;
  MainCursor& operator=(const MainCursor&) = delete;
  tCursor* operator->() const { return m_pCursor; }

 private:
  tCursor* m_pCursor;
};

TEST_F(FEGallery, TheZoomGestureTriggersOnceAPressAfterARelease) {
  MainCursor Cursor;
  tFEGallery Strip;
  // Each frame's zoom input (negative zooms in), whether the camera is fully
  // zoomed in, and whether the gesture triggers then.
  const struct {
    float m_fZoom;
    bool m_bZoomedIn;
    bool m_bTriggers;
    bool m_bReleasedAfter;
  } Frames[] = {
      {-1.0f, true, false, false},   // held from before: no release seen yet
      {0.0f, true, false, true},     // released
      {-0.55f, true, false, true},   // neither triggers nor clears
      {-0.61f, true, true, false},   // triggers once
      {-0.61f, true, false, false},  // still held: nothing more
      {-0.5f, true, false, false},   // -0.5 is no release
      {-0.49f, true, false, true},   // released again
      {-1.0f, false, false, false},  // the camera not fully zoomed in clears the release
      {-1.0f, true, false, false},   // so holding on triggers nothing
      {0.0f, true, false, true},
      {-1.0f, true, true, false},
  };
  int32_t Row = 0;
  for (const auto& rFrame : Frames) {
    SCOPED_TRACE(Row++);
    Cursor->m_fZoomInOut = rFrame.m_fZoom;
    Cursor->SetCameraHeightOnly(Cursor->m_vBoundMin.Z + (rFrame.m_bZoomedIn ? 0.0f : 100.0f));
    EXPECT_EQ(Strip.CheckInputForZoomToImage(), rFrame.m_bTriggers);
    EXPECT_EQ(Strip.GetShowImageInfo().m_bZoomInReleased, rFrame.m_bReleasedAfter);
  }
}

TEST_F(FEGallery, TheOverlayFadesOverTheLastSevenTenthsOfTheFlight) {
  MainCursor Cursor;
  tFEGallery Strip;
  tFEGallery::tShowImageInfo& rInfo = Strip.GetShowImageInfo();
  tMLDS* pDS = tFEGallery::GetDS();
  ASSERT_NE(pDS, nullptr);
  // Towards the picture the alpha rises from 0 to 1, away from it it falls.
  const struct {
    float m_fStart, m_fEnd, m_fTime, m_fAlpha;
    uint32_t m_Colour;
  } Cases[] = {{0.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFF00u},
               {0.0f, 1.0f, 0.3f, 0.0f, 0xFFFFFF00u},
               {0.0f, 1.0f, 0.65f, 0.5f, 0xFFFFFF7Fu},
               {1.0f, 0.0f, 0.3f, 1.0f, 0xFFFFFFFFu},
               {1.0f, 0.0f, 0.65f, 0.5f, 0xFFFFFF7Fu}};
  for (const auto& rCase : Cases) {
    SCOPED_TRACE(testing::Message() << rCase.m_fStart << " at " << rCase.m_fTime);
    rInfo.m_fAlpha = -1.0f;
    rInfo.m_fAlphaStart = rCase.m_fStart;
    rInfo.m_fAlphaEnd = rCase.m_fEnd;
    Cursor->m_CamInterp.m_fTime = rCase.m_fTime;
    Strip.UpdateImageCrossFade();
    EXPECT_NEAR(rInfo.m_fAlpha, rCase.m_fAlpha, 1e-5f);
    EXPECT_EQ(static_cast<uint32_t>(pDS->GetInteger(static_cast<int32_t>(tFEGallery::ID_COLO))), rCase.m_Colour);
  }
  // From 0.99 of the fade on the alpha is left as it is.
  rInfo.m_fAlpha = 0.5f;
  Cursor->m_CamInterp.m_fTime = 0.3f + 0.7f * 0.995f;
  Strip.UpdateImageCrossFade();
  EXPECT_EQ(rInfo.m_fAlpha, 0.5f);
}

// A strip that records the full-screen view's change notices.
class RecordingStrip : public tFEGallery {
 public:
  struct tNotice {
    tFullScreenChangeEvent m_Event;
    tFEGalleryItem* m_pPrev;
    tFEGalleryItem* m_pNew;
    bool operator==(const tNotice& r) const {
      return m_Event == r.m_Event && m_pPrev == r.m_pPrev && m_pNew == r.m_pNew;
    }
  };
  void FullScreenImageChange(tFullScreenChangeEvent Event, tFEGalleryItem* pPrev, tFEGalleryItem* pNew) override {
    m_Notices.push_back({Event, pPrev, pNew});
  }
  std::vector<tNotice> m_Notices;
};

// Right held while a picture shows full screen, as the owning screen
// forwards it; answers whether the button was consumed.
bool HoldRight(tFEGallery& rStrip) {
  tMenuLib::Get()->SetButtons(0, tQFInput::ACTION_RIGHT);
  rStrip.SendMessage(&rStrip, Msg_Buttons, nullptr);
  const bool bConsumed = (tMenuLib::Get()->GetButtons(0) & tQFInput::ACTION_RIGHT) == 0;
  tMenuLib::Get()->SetButtons(0, 0);
  return bConsumed;
}

TEST_F(FEGallery, RightSlidesToALoadedNextPictureOnlyWhenNotSlidingAlreadyAndTheEndIsNoticed) {
  WritePicture("images/1/1", "1");
  WritePicture("images/1/2", "2");
  RecordingStrip Strip;
  Strip.Initialise();
  Strip.SetFullScreenOnly(true);
  tFEGalleryItem* pFirst = Strip.AddImage(1, 0);
  tFEGalleryItem* pLast = Strip.AddImage(2, 0);
  ASSERT_TRUE(pFirst && pLast);
  ASSERT_TRUE(Settle(Strip));
  ASSERT_EQ(Strip.GetNextItem(pFirst), pLast);
  tFEGallery::tShowImageInfo& rInfo = Strip.GetShowImageInfo();

  // At the last picture Right is only consumed.
  Strip.ShowImageFullScreen(pLast);
  ASSERT_TRUE(Strip.IsInState("Show image"));
  EXPECT_TRUE(HoldRight(Strip));
  EXPECT_EQ(rInfo.m_pItem, pLast);
  EXPECT_FALSE(rInfo.m_RenderImage.IsTransitioning());

  // From the first picture it slides to the next, with the change notice.
  Strip.ShowImageFullScreen(pFirst);
  Strip.m_Notices.clear();
  EXPECT_TRUE(HoldRight(Strip));
  EXPECT_EQ(rInfo.m_pItem, pLast);
  EXPECT_TRUE(rInfo.m_RenderImage.IsTransitioning());
  EXPECT_EQ(Strip.m_Notices,
            (std::vector<RecordingStrip::tNotice>{{tFEGallery::FULLSCR_CHANGE_BEGIN, pFirst, pLast}}));

  // Right again while sliding: consumed, nothing starts.
  EXPECT_TRUE(HoldRight(Strip));
  EXPECT_EQ(Strip.m_Notices.size(), 1u);
  EXPECT_EQ(rInfo.m_pItem, pLast);

  // The slide's end is noticed with the pictures left and shown.
  for (int32_t Frame = 0; Frame < 600 && rInfo.m_RenderImage.IsTransitioning(); ++Frame) {
    m_Clock.AdvanceMilliseconds(16);
    Strip.Update();
  }
  ASSERT_FALSE(rInfo.m_RenderImage.IsTransitioning());
  Strip.Update();
  EXPECT_EQ(Strip.m_Notices,
            (std::vector<RecordingStrip::tNotice>{{tFEGallery::FULLSCR_CHANGE_BEGIN, pFirst, pLast},
                                                  {tFEGallery::FULLSCR_CHANGE_END, pFirst, pLast}}));
  Strip.Release();
}

// The wall of a list of n tagged pictures.
tGallery Tagged(int32_t n, int32_t Series = 0) {
  tGallery Gallery;
  for (int32_t Id = 1; Id <= n; ++Id) Gallery.AddImage(Id, Series, true);
  return Gallery;
}

TEST_F(FEMainGallery, ThirteenPicturesAreCentredAndFourteenScroll) {
  const struct {
    int32_t m_Count;
    bool m_bScrolling;
    float m_fOffset;
  } Cases[] = {{13, false, -1800.0f}, {14, true, 0.0f}, {1, false, 0.0f}};
  for (const auto& rCase : Cases) {
    SCOPED_TRACE(rCase.m_Count);
    tGallery Gallery = Tagged(rCase.m_Count);
    tFEMainGallery Wall;
    Wall.Initialise();
    Wall.SetGalleryImages(&Gallery, false, -1);
    EXPECT_EQ(Wall.GetNumVisibleGalleryItems(), rCase.m_Count);
    EXPECT_EQ(Wall.IsScrollingVirtualSurface(), rCase.m_bScrolling);
    EXPECT_EQ(Wall.GetSurfaceOffsetX(), rCase.m_fOffset);
    EXPECT_EQ(Wall.GetItemCount(), rCase.m_Count < 8 ? rCase.m_Count : 8);
    EXPECT_EQ(Wall.GetCentrePosX(), 600.0f);
    Wall.Release();
  }
}

TEST_F(FEMainGallery, AFilterWithoutTaggedPicturesLeavesAnEmptyWall) {
  tGallery Gallery = Tagged(5, 0);
  tFEMainGallery Wall;
  Wall.Initialise();
  Wall.SetGalleryImages(&Gallery, false, 1);
  EXPECT_EQ(Wall.GetNumVisibleGalleryItems(), 0);
  EXPECT_FALSE(Wall.HasControlsAddedArray());
  EXPECT_FALSE(Wall.HasRemovalMarks());
  Wall.Update();
  EXPECT_EQ(Wall.GetItemCount(), 0);
  Wall.Release();
}

TEST_F(FEMainGallery, TheViewIsClampedAndTheSlideshowStartsAfterTenIdleSeconds) {
  tGallery Two = Tagged(2);
  tFEMainGallery Wall;
  Wall.Initialise();
  Wall.SetGalleryImages(&Two, false, -1);
  Wall.UpdateViewPosition(500.0f, QFSys_GetTime(), 0.0f, 0.0f);
  EXPECT_EQ(Wall.GetCentrePosX(), 300.0f) << "600 clamped to the last of two pictures";
  Wall.Release();

  tGallery One = Tagged(1);
  Wall.Initialise();
  Wall.SetGalleryImages(&One, false, -1);
  EXPECT_TRUE(Wall.UpdateViewPosition(500.0f, QFSys_GetTime(), 1.0f, 0.0f));
  EXPECT_EQ(Wall.GetCentrePosX(), 0.0f) << "one picture cannot move";
  Wall.Release();

  tGallery Many = Tagged(20);
  Wall.Initialise();
  Wall.SetGalleryImages(&Many, false, -1);
  const uint32_t Start = QFSys_GetTime();
  EXPECT_FALSE(Wall.UpdateViewPosition(500.0f, Start + 10000, 0.0f, 0.0f));
  EXPECT_FALSE(Wall.IsSlideShow());
  EXPECT_TRUE(Wall.UpdateViewPosition(500.0f, Start + 10001, 0.0f, 0.0f));
  EXPECT_TRUE(Wall.IsSlideShow());
  EXPECT_GT(Wall.GetPlaneVelX(), 0.0f);
  Wall.UpdateViewPosition(500.0f, Start + 10100, 0.1f, 0.1f);
  EXPECT_TRUE(Wall.IsSlideShow()) << "0.1 is inside the dead zone";
  Wall.UpdateViewPosition(500.0f, Start + 10200, 0.0f, -0.2f);
  EXPECT_FALSE(Wall.IsSlideShow());
  Wall.Release();
}

TEST_F(FEMainGallery, MarksNeedAPictureAndLeavingUntagsTheMarked) {
  tGallery Gallery = Tagged(3);
  tFEMainGallery Wall;
  Wall.Initialise();
  Wall.SetGalleryImages(&Gallery, false, -1);
  ASSERT_TRUE(Wall.HasRemovalMarks());
  Wall.TagUntagUserGalleryImage();
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(Wall.IsMarkedForRemoval(i)) << "no picture shown or highlighted";
  Wall.Release();
  EXPECT_EQ(Gallery.GetImageCount(true), 3) << "nothing was marked";
  // The pictures' loads may or may not have reached the loading thread (this
  // disc has none of them); the marks themselves report nothing.
  EXPECT_EQ(m_Asserts.Count() - m_Asserts.CountContaining("does not exist"), 0) << m_Asserts.Describe();
}

TEST_F(FEMainGallery, SelectionModeWalksEveryPictureNewestFirst) {
  tGallery Offered;
  Offered.AddImage(1, 0, false);
  Offered.AddImage(2, 0, true);
  Offered.AddImage(3, 1, false);
  tFEMainGallery Wall;
  Wall.Initialise();
  Wall.SetFullScreenOnly(true);
  Wall.SetGalleryImages(&Offered, true, -1);
  EXPECT_EQ(Wall.GetNumVisibleGalleryItems(), 3);
  EXPECT_FALSE(Wall.HasRemovalMarks());
  EXPECT_EQ(Wall.GetFirstGalleryIndex(), 2);
  EXPECT_EQ(Wall.GetNextGalleryIndex(2), 1);
  EXPECT_EQ(Wall.GetNextGalleryIndex(0), -1);
  EXPECT_EQ(Wall.GetPrevGalleryIndex(1), 2);
  EXPECT_EQ(Wall.GetPrevGalleryIndex(2), -1);
  Wall.Release();
}

}  // namespace
