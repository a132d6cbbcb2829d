// The display back end's own drawing: the fade to black before a reset, the
// blur record, and the disc-error screen with its texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/VI.h"
#include "QFFont/QFFont.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "Support/ScreenModule.h"
#include "Support/TestFonts.h"
#include "Support/TestPackages.h"

namespace {

// Fixture that keeps the screen module alive for one test. The module is created after the package
// set-up and destroyed before the package tear-down, so its whole life lies inside that of the
// files it may read.
class Display : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    m_pScreen = std::make_unique<ScopedScreenModule>();
    // Reports raised while the module started are dropped, so a test that counts asserts sees just
    // its own.
    m_Asserts.Clear();
  }
  void TearDown() override {
    // The font goes while the screen module still exists. The global font pointer and the message
    // table outlive a test, and the table points at an array local to the test body, so both are
    // set to null here.
    if (gMSFont.pDefaultFont) QFFont_ReleaseFont(gMSFont.pDefaultFont);
    gMSFont.pDefaultFont = nullptr;
    MSScreen_SetDiskErrorMessages(nullptr);
    m_pScreen.reset();
    PackageTest::TearDown();
  }
  HostGXRecording& Rec() { return m_pScreen->Recording(); }
  // The sum over the recorded draws serves as a measure of how much text was drawn; tests clear
  // the recording first when they want the count of one call.
  size_t Vertices() {
    size_t Count = 0;
    for (const HostGXRecordedDraw& d : Rec().draws) Count += d.vertices.size();
    return Count;
  }
  // A fixed-width font as the default font.
  void UseFont() {
    // Both files share the base name that the load below takes without an extension. The asserts
    // are cleared last, so loading the font leaves nothing in a test's count.
    const TestFontDesc Desc = TestFont_Fixed(7, 14);
    WriteBytes("fonts/disc.fnt", TestFont_Bytes(Desc));
    WriteBytes("fonts/disc.ast", TestFont_Pages(Desc));
    QFFont_Initialise(2048);
    gMSFont.pDefaultFont = QFFont_LoadFont("fonts/disc");
    ASSERT_NE(gMSFont.pDefaultFont, nullptr) << m_Asserts.Describe();
    m_Asserts.Clear();
  }

  std::unique_ptr<ScopedScreenModule> m_pScreen;
};

}  // namespace

TEST_F(Display, ResetFadeDarkensOverSeventeenFramesThenBlanks) {
  // The alpha is the call number times 15.9375, cut to a whole number: call 0 gives 0, call 1
  // gives 15 and call 16 gives 255. The strip is therefore fully opaque on the seventeenth call,
  // and the next one returns true without drawing.
  for (int32_t Call = 0; Call < 17; ++Call) {
    Rec().Clear();
    EXPECT_FALSE(MSScreen_ResetFade(false)) << Call;
    ASSERT_EQ(Rec().draws.size(), 1u) << Call;
    const HostGXRecordedDraw& Strip = Rec().draws[0];
    ASSERT_EQ(Strip.vertices.size(), 4u);
    const uint8_t* pColour = Strip.vertices[0].color[0];
    EXPECT_EQ(pColour[0] | pColour[1] | pColour[2], 0) << "black";
    EXPECT_EQ(pColour[3], static_cast<int>(Call * 15.9375f)) << Call;
  }
  EXPECT_EQ(static_cast<int>(16 * 15.9375f), 255);
  Rec().Clear();
  EXPECT_TRUE(MSScreen_ResetFade(false));
  EXPECT_TRUE(Rec().draws.empty());
  VIWaitForRetrace();
  EXPECT_TRUE(HostVIIsBlack());
  EXPECT_TRUE(MSScreen_ResetFade(false)) << "and from then on";
}

TEST_F(Display, ResetThisFrameAbortsAndBlanks) {
  QFScreen_Ready();  // the output shows
  EXPECT_FALSE(HostVIIsBlack());
  // The count is taken just before the call, so the difference of one shows that the call itself
  // waits for a retrace; no fade call comes before it.
  const uint32_t Retraces = VIGetRetraceCount();
  EXPECT_TRUE(MSScreen_ResetFade(true));
  EXPECT_EQ(Rec().Count("GXAbortFrame"), 1u);
  EXPECT_EQ(VIGetRetraceCount(), Retraces + 1);
  EXPECT_TRUE(HostVIIsBlack());
}

TEST_F(Display, BlurStaysOffAndTheFrameEndClearsInItsCopy) {
  for (int32_t Frame = 0; Frame < 3; ++Frame) QFScreen_Ready();
  EXPECT_EQ(MSScreen_UpdateBlur(), 0);
  EXPECT_EQ(Rec().Count("GXCopyTex"), 0u) << "no last-frame copy";
  for (const HostGXRecordedCall& c : Rec().calls) {
    if (c.name == "GXCopyDisp") {
      // The arguments are recorded as one string, so its last character is the last argument, the
      // clear flag.
      EXPECT_EQ(c.args.back(), '1') << "the copy clears";
    }
  }
}

TEST_F(Display, ABlurRecordStepsHoldsAndReturns) {
  g_WIIScreen.Blur = tWIIScreen::tBlur{0.0f, 1.0f, 30.0f, 0.0f, 0.04f};
  std::vector<int32_t> Levels;
  for (int32_t Frame = 0; Frame < 8; ++Frame) Levels.push_back(MSScreen_UpdateBlur());
  // 127 is half of 255 cut to a whole number: the level climbs in two equal steps, stays full for
  // four calls and falls in the same two steps. Further calls stay at 0.
  EXPECT_EQ(Levels, (std::vector<int32_t>{127, 255, 255, 255, 255, 127, 0, 0}));

  // In the frame end the first frame with blur keeps its picture for the
  // last-frame copy (its display copy does not clear).
  g_WIIScreen.Blur = tWIIScreen::tBlur{0.0f, 1.0f, 30.0f, 1.0f, 0.0f};
  Rec().Clear();
  QFScreen_Ready();
  EXPECT_EQ(Rec().Last("GXCopyDisp")->args.back(), '0');
  EXPECT_EQ(Rec().Count("GXCopyTex"), 1u);
  EXPECT_EQ(Rec().Last("GXSetTexCopyDst")->args, "320, 240, 4, 1") << "half size, RGB565, reduced";
  EXPECT_TRUE(Rec().draws.empty()) << "no overlay yet";
  // From the second frame the last frame is drawn over the picture.
  Rec().Clear();
  QFScreen_Ready();
  ASSERT_EQ(Rec().draws.size(), 1u);
  EXPECT_EQ(Rec().draws[0].vertices.size(), 4u);
  EXPECT_EQ(Rec().draws[0].textures.size(), 1u);
  // The record is a global, so it is emptied here to keep blur out of later tests.
  g_WIIScreen.Blur = tWIIScreen::tBlur{};
}

TEST_F(Display, DiscErrorTextFollowsTheDriveStatus) {
  UseFont();
  const char* Texts[4] = {"A", "BB", "CCC", "DDDD"};
  MSScreen_SetDiskErrorMessages(Texts);
  std::map<int32_t, size_t> Drawn;
  for (int32_t Status : {DVD_STATE_FATAL_ERROR, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY, DVD_STATE_NO_DISK,
                         DVD_STATE_COVER_OPEN}) {
    Rec().Clear();
    m_Asserts.Clear();
    MSScreen_DisplayDriveStatusErrorMessage(Status);
    Drawn[Status] = Vertices();
#if !ORBIAN_RELEASE_BUILD
    // Equality with the comparison checks both directions: cover open must raise the report and
    // the other four states must not.
    EXPECT_EQ(m_Asserts.Contains("Invalid iDriveStatus (5)"), Status == DVD_STATE_COVER_OPEN) << Status;
#endif
  }
  // One character more draws more: entries 0 to 3 by their lengths.
  EXPECT_EQ(Drawn[DVD_STATE_NO_DISK], Drawn[DVD_STATE_COVER_OPEN]) << "cover open shows entry 0";
  EXPECT_LT(Drawn[DVD_STATE_NO_DISK], Drawn[DVD_STATE_WRONG_DISK]);
  EXPECT_LT(Drawn[DVD_STATE_WRONG_DISK], Drawn[DVD_STATE_RETRY]);
  EXPECT_LT(Drawn[DVD_STATE_RETRY], Drawn[DVD_STATE_FATAL_ERROR]);

  // A null entry draws only the black screen.
  const char* Partial[4] = {nullptr, "BB", "CCC", "DDDD"};
  MSScreen_SetDiskErrorMessages(Partial);
  Rec().Clear();
  MSScreen_DisplayDriveStatusErrorMessage(DVD_STATE_NO_DISK);
  // The earlier figure for this status came from the one-character text "A", so even that single
  // glyph must be missing now.
  EXPECT_LT(Vertices(), Drawn[DVD_STATE_NO_DISK]);
}

TEST_F(Display, WithoutATableTheFixedTextIsShown) {
  UseFont();
  MSScreen_DisplayDriveStatusErrorMessage(DVD_STATE_NO_DISK);
  const size_t Drawn = Vertices();
  // The fallback string is passed as entry 0, the entry for this status. Equal vertex counts then
  // mean that the call without a table drew as many glyphs as this text has.
  const char* Texts[4] = {"TEXT ERROR - PREPARE TO FAIL LOTCHECK", "", "", ""};
  MSScreen_SetDiskErrorMessages(Texts);
  Rec().Clear();
  MSScreen_DisplayDriveStatusErrorMessage(DVD_STATE_NO_DISK);
  EXPECT_EQ(Vertices(), Drawn) << "the same text";
#if !ORBIAN_RELEASE_BUILD
  // Two messages were displayed but one report is expected: the first call had no table, the
  // second had one.
  ASSERT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
  EXPECT_EQ(m_Asserts.Last().m_Text, "You MUST call MSScreen_SetDiskErrorMessages prior to displaying disk errors");
  EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_LIFE);
#endif
}

TEST_F(Display, ShortPresentCopiesBeforeItWaitsAndCountsNothing) {
  const uint32_t Frames = QFScreen_GetFrameCount();
  MSScreen_Ready();
  std::vector<std::string> Order;
  // Other recorded calls are filtered out, so the comparison fixes the order of these two and also
  // that each happens once.
  for (const HostGXRecordedCall& c : Rec().calls)
    if (c.name == "GXCopyDisp" || c.name == "GXDrawDone") Order.push_back(c.name);
  EXPECT_EQ(Order, (std::vector<std::string>{"GXCopyDisp", "GXDrawDone"}));
  EXPECT_EQ(QFScreen_GetFrameCount(), Frames);
}
