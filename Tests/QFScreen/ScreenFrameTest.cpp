// The frame end and the screen interface on the real screen module over the
// graphics layer's recording back end: the order of the frame end's steps,
// the frame count, the disc-error loop inside it, render targets, copies into
// bitmaps, the gamma, the clear flags, and the bitmaps the screen makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/GX.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "QFSys/MSSys.h"
#include "Support/AssertRecorder.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/ScreenModule.h"
#include "Support/StoredImage.h"
#include "Support/TempFolder.h"
#include "Support/TestAssets.h"

namespace {

std::vector<tQFScreenPhase> s_Phases;
std::vector<bool> s_DrawingDoneAtPhase;
void RecordPhase(tQFScreenPhase Phase) {
  s_Phases.push_back(Phase);
  s_DrawingDoneAtPhase.push_back(__QFScreen.bDrawingDone);
}
// Where a phase ran in the recorded frame end (-1 when it did not).
int32_t PlaceOf(tQFScreenPhase Phase) {
  for (size_t i = 0; i < s_Phases.size(); ++i)
    if (s_Phases[i] == Phase) return static_cast<int32_t>(i);
  return -1;
}

uint32_t s_CountInCallback = 0;
int32_t ReadCountInCallback(void*, void*) {
  s_CountInCallback = QFScreen_GetFrameCount();
  return 0;
}

class ScreenFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    MSSys_ResetState();
    m_Asserts.Clear();
  }
  void TearDown() override {
    QFScreen_SetPhaseHook(nullptr);
    HostDVDClearInjectedStates();
    MSSys_ResetState();
  }
  HostGXRecording& Rec() { return m_Screen.Recording(); }
  // The arguments of every recorded call of that name, in order.
  std::vector<std::string> Args(const std::string& Name) {
    std::vector<std::string> Out;
    for (const HostGXRecordedCall& c : Rec().calls)
      if (c.name == Name) Out.push_back(c.args);
    return Out;
  }
  // The names of the recorded calls among those given, in order.
  std::vector<std::string> Sequence(const std::vector<std::string>& Names) {
    std::vector<std::string> Out;
    for (const HostGXRecordedCall& c : Rec().calls)
      for (const std::string& n : Names)
        if (c.name == n) Out.push_back(n);
    return Out;
  }
  tWIIBitmap* Bitmap(const char* pName, int32_t W, int32_t H, int32_t Format) {
    tWIIBitmap* p = tWIIBitmap::CreateBitmap(pName, W, H, Format, false, nullptr, nullptr);
    EXPECT_NE(p, nullptr) << pName;
    if (p) m_Bitmaps.push_back(p);
    return p;
  }
  ~ScreenFrame() override {
    QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
    for (tWIIBitmap* p : m_Bitmaps) p->Release();
  }

  AssertRecorder m_Asserts;
  ScopedScreenModule m_Screen;
  std::vector<tWIIBitmap*> m_Bitmaps;
};

}  // namespace

TEST_F(ScreenFrame, PhasesRunOnceInTheirOrderAndTheFrameIsDrawnFromTheWaitToTheNextFrame) {
  s_Phases.clear();
  s_DrawingDoneAtPhase.clear();
  QFScreen_SetPhaseHook(RecordPhase);
  QFScreen_Ready();
  ASSERT_EQ(s_Phases.size(), static_cast<size_t>(QFSCREEN_NUM_PHASES));
  for (int32_t p = 0; p < QFSCREEN_NUM_PHASES; ++p) EXPECT_GE(PlaceOf(static_cast<tQFScreenPhase>(p)), 0) << p;
  const auto Before = [](tQFScreenPhase a, tQFScreenPhase b) { return PlaceOf(a) < PlaceOf(b); };
  // Loads are finished before the reset check, which may leave the program.
  EXPECT_TRUE(Before(QFSCREEN_PHASE_FINALISE_ASSETS, QFSCREEN_PHASE_RESET_CHECK));
  // The blur and the fade go over the frame before the wait for the drawing.
  EXPECT_TRUE(Before(QFSCREEN_PHASE_BLUR, QFSCREEN_PHASE_POST_RENDER));
  EXPECT_TRUE(Before(QFSCREEN_PHASE_POST_RENDER, QFSCREEN_PHASE_DRAW_DONE));
  // The wait, the copy to the display, the swap, then the frame count that
  // the frame-swap callbacks read.
  EXPECT_TRUE(Before(QFSCREEN_PHASE_DRAW_DONE, QFSCREEN_PHASE_FRAME_COPY));
  EXPECT_TRUE(Before(QFSCREEN_PHASE_FRAME_COPY, QFSCREEN_PHASE_SWAP));
  EXPECT_TRUE(Before(QFSCREEN_PHASE_FRAME_COUNT, QFSCREEN_PHASE_FRAME_SWAP_CALLBACKS));
  // The hook runs as each phase begins: the frame counts as drawn from the
  // phase after it is marked to the one that marks drawing open again.
  const auto DoneAt = [](tQFScreenPhase p) { return static_cast<bool>(s_DrawingDoneAtPhase[PlaceOf(p)]); };
  EXPECT_FALSE(DoneAt(QFSCREEN_PHASE_POST_RENDER));
  EXPECT_FALSE(DoneAt(QFSCREEN_PHASE_MARK_DRAWN));
  EXPECT_TRUE(DoneAt(QFSCREEN_PHASE_FRAME_COPY));
  EXPECT_TRUE(DoneAt(QFSCREEN_PHASE_FRAME_SWAP_CALLBACKS));
  EXPECT_TRUE(DoneAt(QFSCREEN_PHASE_MARK_DRAWING));
  EXPECT_FALSE(DoneAt(QFSCREEN_PHASE_ASSET_BROWSER));
  EXPECT_FALSE(__QFScreen.bDrawingDone);
  // The wait for the drawing comes before the copy, the copy before the swap.
  EXPECT_EQ(Sequence({"GXDrawDone", "GXCopyDisp"}), (std::vector<std::string>{"GXDrawDone", "GXCopyDisp"}));
}

TEST_F(ScreenFrame, FrameSwapCallbacksSeeTheFrameJustPresented) {
  const uint32_t Before = QFScreen_GetFrameCount();
  g_QFCB_FrameSwap.AddFn(ReadCountInCallback, nullptr);
  QFScreen_Ready();
  g_QFCB_FrameSwap.RemoveFn(ReadCountInCallback, nullptr);
  EXPECT_EQ(s_CountInCallback, Before + 1);
  EXPECT_EQ(QFScreen_GetFrameCount(), Before + 1);
  // The first swap shows the output.
  VIWaitForRetrace();
  EXPECT_FALSE(HostVIIsBlack());
}

// The disc check of the frame end holds it in the disc-error loop: each
// message frame is a short present, which copies before it waits and counts
// nothing.
TEST_F(ScreenFrame, DiscErrorFramesArePresentedThroughTheShortPresent) {
  const char* Texts[4] = {"insert", "wrong", "retry", "fatal"};
  MSScreen_SetDiskErrorMessages(Texts);
  const uint32_t Frames = QFScreen_GetFrameCount();
  const uint32_t Retraces = VIGetRetraceCount();
  HostDVDInjectDriveStates({DVD_STATE_RETRY, DVD_STATE_RETRY, DVD_STATE_RETRY, DVD_STATE_END});
  QFScreen_Ready();
  EXPECT_EQ(QFScreen_GetFrameCount(), Frames + 1) << "message frames are not counted";
  EXPECT_EQ(VIGetRetraceCount(), Retraces + 4);
  EXPECT_EQ(Rec().Count("GXCopyDisp"), 4u);
  // The frame end waits, then copies; each message frame copies, then waits.
  EXPECT_EQ(Sequence({"GXDrawDone", "GXCopyDisp"}),
            (std::vector<std::string>{"GXDrawDone", "GXCopyDisp", "GXCopyDisp", "GXDrawDone", "GXCopyDisp",
                                      "GXDrawDone", "GXCopyDisp", "GXDrawDone"}));
  MSScreen_SetDiskErrorMessages(nullptr);
}

// The development build's browser trigger at the end of the frame end: user
// 0 holding up and start opens the asset browser; the browser ends frames
// itself, and those frame ends, with the buttons still held, do not open
// another.  Inside it, the buttons that opened it act only once let go:
// start, pressed again, closes it.
namespace {
constexpr uint32_t UP_AND_START = KPAD_BUTTON_UP | KPAD_BUTTON_HOME;
// Remote 0's samples of the frames after the opening one.
std::vector<uint32_t> s_BrowserScript;
size_t s_BrowserFrame = 0;
std::vector<bool> s_OpenInFrames;
int32_t BrowserFrame(void*, void*) {
  s_OpenInFrames.push_back(tQFAssetDebug::m_Running);
  KPADStatus k = KPADRestingSample();
  k.hold = s_BrowserFrame < s_BrowserScript.size() ? s_BrowserScript[s_BrowserFrame] : 0;
  ++s_BrowserFrame;
  HostKPADInject(0, &k, 1);
  return 0;
}
}  // namespace

TEST_F(ScreenFrame, UpAndStartOpenTheAssetBrowserOnce) {
  InputFixture Input;
  Input.Connect(0);
  Input.Poll();

  // Up alone, or start alone, opens nothing.
  for (uint32_t Buttons : {static_cast<uint32_t>(KPAD_BUTTON_UP), static_cast<uint32_t>(KPAD_BUTTON_HOME)}) {
    Input.Press(0, Buttons);
    QFScreen_Ready();
    EXPECT_FALSE(tQFAssetDebug::m_Running) << Buttons;
  }
  // HOME, which is start, opens the release build's Home-button menu at the
  // next frame end; it is put away again here, so that the ports read.
  Input.Press(0, 0);
  QFScreen_Ready();
  MSScreenHomeMenu_ResetForTests();

  // Held for three frames inside the browser, let go, start pressed once.
  s_BrowserScript = {UP_AND_START, UP_AND_START, UP_AND_START, 0, KPAD_BUTTON_HOME, 0};
  s_BrowserFrame = 0;
  s_OpenInFrames.clear();
  const uint32_t Frames = QFScreen_GetFrameCount();
  Input.Press(0, UP_AND_START);
  g_QFCB_FrameSwap.AddFn(BrowserFrame, nullptr);
  QFScreen_Ready();
  g_QFCB_FrameSwap.RemoveFn(BrowserFrame, nullptr);
  EXPECT_FALSE(tQFAssetDebug::m_Running) << "the browser is closed once Display returns";
#if !ORBIAN_RELEASE_BUILD
  // The opening frame end, the browser's own frames up to the start press,
  // and the one that waits for start's release.
  ASSERT_GE(s_OpenInFrames.size(), 6u);
  EXPECT_FALSE(s_OpenInFrames[0]) << "the opening frame end's swap comes before the browser";
  for (size_t i = 1; i + 1 < s_OpenInFrames.size(); ++i) EXPECT_TRUE(s_OpenInFrames[i]) << i;
  EXPECT_EQ(QFScreen_GetFrameCount(), Frames + s_OpenInFrames.size());
  EXPECT_EQ(s_BrowserFrame, s_OpenInFrames.size());
  EXPECT_GE(s_BrowserFrame, s_BrowserScript.size() - 1) << "start closed it only after its press";
#else
  const uint32_t Wanted = tQFInput::ACTION_UP | tQFInput::ACTION_START;
  EXPECT_EQ(Input.Read(0).m_Pressed & Wanted, Wanted) << "the frame end read the buttons held";
  EXPECT_EQ(s_OpenInFrames.size(), 1u) << "the release build's frame end opens no browser";
  EXPECT_EQ(QFScreen_GetFrameCount(), Frames + 1);
#endif
}

// A load that finished off the graphics thread is finalised early in the
// frame end: before the reset check (which may leave the program).
namespace {
class ScreenFrameFinalise : public AssetTest {
 protected:
  ScopedScreenModule m_Screen;
};
tQFScreenPhase s_LastPhase = QFSCREEN_NUM_PHASES;
void RecordLastPhase(tQFScreenPhase Phase) { s_LastPhase = Phase; }
}  // namespace

TEST_F(ScreenFrameFinalise, QueuedAssetsAreFinalisedBeforeTheResetCheck) {
  TestAsset* pAsset = MakeTestAsset("loaded");
  tQFScreenPhase PhaseAtFinalise = QFSCREEN_NUM_PHASES;
  pAsset->m_Hooks.m_OnFinalise = [&PhaseAtFinalise](tQFAsset&) { PhaseAtFinalise = s_LastPhase; };
  tQFAsset::AddToFinaliseList(pAsset);
  s_LastPhase = QFSCREEN_NUM_PHASES;
  QFScreen_SetPhaseHook(RecordLastPhase);
  QFScreen_Ready();
  QFScreen_SetPhaseHook(nullptr);
  EXPECT_TRUE(pAsset->IsValid());
  EXPECT_EQ(PhaseAtFinalise, QFSCREEN_PHASE_FINALISE_ASSETS);
  EXPECT_EQ(s_LastPhase, QFSCREEN_PHASE_ASSET_BROWSER);
}

TEST_F(ScreenFrame, ClearTakesTheSelectedBits) {
  const struct {
    uint32_t m_Flags, m_Selection;
    uint32_t m_ClearFlags, m_Colour;
  } Cases[] = {
      {0, 1, 0xE, 0x11223344},  // bit 0 cleared, the colour kept
      {1, 1, 0xF, 0xAABBCCDD},  // bit 0 set, the colour stored
      {0x4, 0x6, 0xD, 0x11223344},  // bits 1 and 2 chosen, bit 2 set: the colour is not
      {0x0, 0x0, 0xF, 0x11223344},  // nothing selected
  };
  for (const auto& Case : Cases) {
    __QFScreen.ClearFlags = 0xF;
    QFScreen_SetColour(0x11223344);
    EXPECT_TRUE(QFScreen_Clear(0xAABBCCDD, Case.m_Flags, Case.m_Selection));
    EXPECT_EQ(QFScreen_GetClearFlags(), Case.m_ClearFlags) << Case.m_Flags << " " << Case.m_Selection;
    EXPECT_EQ(QFScreen_GetColour(), Case.m_Colour) << Case.m_Flags << " " << Case.m_Selection;
  }
}

TEST_F(ScreenFrame, GammaIsClampedAndSentInTenths) {
  const float Inf = std::numeric_limits<float>::infinity();
  const struct {
    float m_Gamma;
    float m_Stored;
    uint32_t m_Sent;
    bool m_bAsserts;
  } Cases[] = {
      {5.0f, 3.0f, 30, false},  {1.05f, 1.05f, 10, false}, {0.0f, 0.1f, 1, true},
      {std::nanf(""), 0.1f, 1, true}, {Inf, 3.0f, 30, false}, {-Inf, 0.1f, 1, true},
      {0.05f, 0.1f, 1, false},  {1.5f, 1.5f, 15, false},
  };
  for (const auto& Case : Cases) {
    m_Asserts.Clear();
    QFScreen_SetGamma(Case.m_Gamma, false);
    EXPECT_FLOAT_EQ(QFScreen_GetGamma(), Case.m_Stored) << Case.m_Gamma;
    EXPECT_EQ(HostVIGetGamma(), Case.m_Sent) << Case.m_Gamma;
#if !ORBIAN_RELEASE_BUILD
    EXPECT_EQ(m_Asserts.Contains("Invalid Gamma", true), Case.m_bAsserts) << Case.m_Gamma;
#endif
  }
#if !ORBIAN_RELEASE_BUILD
  m_Asserts.Clear();
  QFScreen_SetGamma(0.0f, false);
  EXPECT_TRUE(m_Asserts.Contains("Invalid Gamma (0.000)")) << m_Asserts.Describe();
#endif
  const uint32_t Retraces = VIGetRetraceCount();
  QFScreen_SetGamma(1.0f, true);
  EXPECT_EQ(VIGetRetraceCount(), Retraces + 1) << "Immediate waits for a retrace";
}

TEST_F(ScreenFrame, RenderTargetsSaveAndRestoreTheClipZone) {
  tWIIBitmap* pA = Bitmap("TargetA", 128, 64, GX_TF_RGBA8);
  tWIIBitmap* pB = Bitmap("TargetB", 32, 16, GX_TF_I8);
  ASSERT_TRUE(pA && pB);
  tQF2DBox Zone;
  Zone.Set(10.0f, 20.0f, 300.0f, 200.0f);
  QF2D_SetClipZone(&Zone);
  const tQF2DBox Before = *QF2D_GetClipZone();
  Rec().Clear();

  // Null while drawing goes to the screen: nothing at all.
  QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
  EXPECT_TRUE(Rec().calls.empty());
  EXPECT_EQ(std::memcmp(QF2D_GetClipZone(), &Before, sizeof(Before)), 0);

  QFScreen_SetRenderBuffer(pA, false, nullptr, 0);
  EXPECT_EQ(__QFScreen.Width, 128);
  EXPECT_EQ(__QFScreen.Height, 64);
  EXPECT_EQ(__QFScreen.FrameHeight, 64);
  EXPECT_EQ(Rec().Last("GXSetViewport")->args, "0, 0, 128, 64, 0, 1");
  // A clip zone set inside a target is not what comes back.
  Zone.Set(1.0f, 1.0f, 2.0f, 2.0f);
  QF2D_SetClipZone(&Zone);
  QFScreen_SetRenderBuffer(pB, false, nullptr, 0);
  EXPECT_EQ(__QFScreen.Width, 32);
  EXPECT_EQ(__QFScreen.Height, 16);
  QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
  EXPECT_EQ(__QFScreen.Width, 640);
  EXPECT_EQ(__QFScreen.Height, 480);
  EXPECT_EQ(__QFScreen.FrameHeight, 480);
  EXPECT_EQ(std::memcmp(QF2D_GetClipZone(), &Before, sizeof(Before)), 0);
  EXPECT_EQ(Rec().Last("GXSetViewport")->args, "0, 0, 640, 480, 0, 1");
}

TEST_F(ScreenFrame, RenderBufferReadyWithoutATargetEndsTheFrame) {
  const uint32_t Before = QFScreen_GetFrameCount();
  QFScreen_RenderBufferReady();
  EXPECT_EQ(QFScreen_GetFrameCount(), Before + 1);
  EXPECT_EQ(Rec().Count("GXCopyDisp"), 1u);
  EXPECT_EQ(Rec().Count("GXCopyTex"), 0u);
}

TEST_F(ScreenFrame, CopiesIntoBitmapsChooseTheCopyFormat) {
  tWIIBitmap* pI4 = Bitmap("CopyI4", 64, 32, GX_TF_I4);
  tWIIBitmap* pI8 = Bitmap("CopyI8", 64, 32, GX_TF_I8);
  tWIIBitmap* pRGBA = Bitmap("CopyRGBA", 64, 32, GX_TF_RGBA8);
  ASSERT_TRUE(pI4 && pI8 && pRGBA);
  const struct {
    tWIIBitmap* m_pBitmap;
    bool m_bMip, m_bDepth;
    const char* m_pSrc;
    const char* m_pDst;
  } Cases[] = {
      {pI4, false, false, "0, 0, 64, 32", "64, 32, 32, 0"},     // GX_CTF_R4
      {pI8, false, false, "0, 0, 64, 32", "64, 32, 40, 0"},     // GX_CTF_R8
      {pRGBA, false, false, "0, 0, 64, 32", "64, 32, 6, 0"},
      {pRGBA, false, true, "0, 0, 64, 32", "64, 32, 19, 0"},    // GX_TF_Z16
      {pRGBA, true, false, "0, 0, 128, 64", "64, 32, 6, 1"},    // Mip: the source doubled
  };
  for (const auto& Case : Cases) {
    Rec().Clear();
    MSScreen_CaptureFrameBuffer(Case.m_pBitmap, Case.m_bMip, true, Case.m_bDepth);
    ASSERT_EQ(Rec().Count("GXCopyTex"), 1u);
    EXPECT_EQ(Rec().Last("GXSetTexCopySrc")->args, Case.m_pSrc);
    EXPECT_EQ(Rec().Last("GXSetTexCopyDst")->args, Case.m_pDst);
    EXPECT_EQ(Rec().Last("GXCopyTex")->args.substr(Rec().Last("GXCopyTex")->args.size() - 1), "1");
  }
  // A render target's copy uses the same formats and clears.
  QFScreen_SetRenderBuffer(pI8, false, nullptr, 0);
  Rec().Clear();
  QFScreen_RenderBufferReady();
  EXPECT_EQ(Rec().Last("GXSetTexCopyDst")->args, "64, 32, 40, 0");
  EXPECT_EQ(Rec().Count("GXCopyDisp"), 0u) << "the frame does not end";
#if !ORBIAN_RELEASE_BUILD
  m_Asserts.Clear();
  MSScreen_CaptureFrameBuffer(nullptr, false, false, false);
  EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pBMP' = 0x00000000")) << m_Asserts.Describe();
#endif
}

TEST_F(ScreenFrame, BitmapsOfTheScreen) {
  EXPECT_EQ(QFScreen_GetScreenSizeRenderBuffer(), nullptr);
  for (const char* pName : {"//Vantrel/White", "//Vantrel/Black"}) {
    tQFAsset* p = tQFAssetPool::Find(pName, tWIIBitmap::TypeID);
    EXPECT_NE(p, nullptr) << pName;
    if (p) p->DecRef();
  }
  QFScreen_CreateLightBuffers();
  for (int32_t i = 0; i < 3; ++i) {
    const std::string Path = "//Vantrel/LightBuffer" + std::to_string(i);
    tQFAsset* pAsset = tQFAssetPool::Find(Path.c_str(), tWIIBitmap::TypeID);
    ASSERT_NE(pAsset, nullptr) << Path;
    tWIIBitmap* p = static_cast<tWIIBitmap*>(pAsset);
    EXPECT_EQ(p->GetWidth(), 320);
    EXPECT_EQ(p->GetHeight(), 240);
    EXPECT_EQ(p->GetImageFormat(), GX_TF_I8);
    EXPECT_EQ(static_cast<tQFBitmap*>(p), QFScreen_GetLightBuffer(i));
    pAsset->DecRef();
  }
}

TEST_F(ScreenFrame, PostProcessTargetIsMadeOnceAtTheScreenSize) {
  tQFBitmap* pTarget = QFScreen_GetPostProcessRT();
  ASSERT_NE(pTarget, nullptr);
  EXPECT_EQ(QFScreen_GetPostProcessRT(), pTarget);
  EXPECT_EQ(pTarget->GetWidth(), 640);
  EXPECT_EQ(pTarget->GetHeight(), 480);
  EXPECT_EQ(static_cast<tWIIBitmap*>(pTarget)->GetImageFormat(), GX_TF_RGBA8);
  tQFAsset* pFound = tQFAssetPool::Find("//Vantrel/framebuffer", tWIIBitmap::TypeID);
  EXPECT_EQ(pFound, static_cast<tQFAsset*>(pTarget));
  if (pFound) pFound->DecRef();
}

// The screenshot of the command line shows the frame of the frame limit: the
// first picture shown once power is pressed, before any fade.  (In a child:
// a power request cannot be taken back.)
namespace {
uint32_t FrameColour(int32_t Frame) { return 0x000000FFu | (static_cast<uint32_t>(Frame * 9) << 24) | (0x40u << 8); }

void RunToTheFrameLimit(const std::string& Path) {
  HostConfig Config = HostGetConfig();
  Config.screenshot = Path;
  HostSetConfig(Config);
  ScopedScreenModule Screen(HostGXBackendKind::OpenGLHeadless);
  if (!Screen.Started()) {
    std::fprintf(stderr, "no OpenGL\n");
    std::exit(0);
  }
  HostOSSetFrameLimit(5);
  int32_t Frame = 1;
  for (; Frame <= 20 && !HostOSPowerRequested(); ++Frame) {
    QF2D_Clear(FrameColour(Frame), 7);
    QFScreen_Ready();
  }
  // Frames after the request must not change the file.
  QF2D_Clear(0xFFFFFFFF, 7);
  QFScreen_Ready();
  std::vector<uint8_t> Rgba;
  uint32_t Width = 0, Height = 0;
  if (!StoredImage_ReadPNG(Path, Rgba, Width, Height) || Width != 640 || Height != 480) {
    std::fprintf(stderr, "no 640 x 480 screenshot\n");
    std::exit(1);
  }
  const uint32_t Want = FrameColour(5);
  const size_t Middle = (240 * 640 + 320) * 4;
  const bool bOk = Frame == 6 && Rgba[Middle] == (Want >> 24) && Rgba[Middle + 1] == 0 && Rgba[Middle + 2] == 0x40;
  std::fprintf(stderr, "frames %d, red %u\n", static_cast<int>(Frame - 1), static_cast<unsigned>(Rgba[Middle]));
  std::exit(bOk ? 0 : 1);
}
}  // namespace

TEST(ScreenFrameDeathTest, CommandLineScreenshotShowsTheFrameOfTheLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder Out("orbian-screenshot");
  EXPECT_EXIT(RunToTheFrameLimit(Out / "shot.png"), ::testing::ExitedWithCode(0), "");
}

TEST(ScreenFramePixels, ReadPixelClampsToTheDrawingTarget) {
  AssertRecorder Asserts;
  ScopedScreenModule Screen(HostGXBackendKind::OpenGLHeadless);
  if (!Screen.Started()) GTEST_SKIP() << "no OpenGL here";
  SetUpFlatColourDrawing(640, 480);
  DrawFlatRect(0, 479, 1, 480, 0x336699FF);
  DrawFlatRect(639, 0, 640, 1, 0xCC8844FF);
  GXDrawDone();
  Asserts.Clear();
  EXPECT_EQ(QFScreen_ReadPixel(-5, 10000, nullptr), 0x336699FFu);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("X out of range"));
  EXPECT_TRUE(Asserts.Contains("Y out of range"));
#endif
  Asserts.Clear();
  EXPECT_EQ(QFScreen_ReadPixel(639, 0, nullptr), 0xCC8844FFu);
  EXPECT_EQ(Asserts.Count(), 0);
}
