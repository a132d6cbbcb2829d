// A screen's drawing: the menu area (screen size, safe zone, the resize
// keys), Render's frame work (ensure-visible requests, the frame listeners,
// the frame guard, the debug line, the post-ready handler) and the open
// menus' refresh and wipe, drawn over a stack the tests fill directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLGlobals.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "MenuLibTestSupport.h"
#include "QF2D/QF2D.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "Support/FakeClock.h"
#include "Support/TestCamera.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// What the recording controls saw, in order.
std::vector<std::string>& DrawLog() {
  // The static is built on first use and outlives each test, so SetUp clears it. Controls,
  // listeners and handlers all write to this one list, which lets a test compare their order
  // against each other.
  static std::vector<std::string> s_Log;
  return s_Log;
}

// Passing a null pointer to a %s format is undefined, so a missing bar becomes the word "null".
// The wipe tests rely on that word to tell a wiped menu from a plainly drawn one.
const char* NameOf(const tMLBaseControl* pCtrl) { return pCtrl ? pCtrl->GetName() : "null"; }

// A control that records each Draw ("Draw <name> bar=<bar or null>
// <transition> <modulate in hex> above=<menus above> guard=<g_BreakOnReady>")
// and each refresh ("Text <name>"), which can close menus down to a count.
class tDrawRecorder : public tMLBaseControl {
 public:
  explicit tDrawRecorder(const char* pName) : tMLBaseControl(pName, nullptr, BASE, false) {}
  // The number of menus above and the guard are globals that Render changes during its pass and
  // resets afterwards, so they have to be captured here, at the moment of the draw. The tests
  // compare whole lines, so a change to this format breaks them.
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override {
    char Text[192];
    std::snprintf(Text, sizeof(Text), "Draw %s bar=%s %u %08X above=%d guard=%d", GetName(), NameOf(pScrollingBar),
                  static_cast<unsigned>(ParentTransition), Modulate, tMLScreen::GetNumberOfMenusOpenAbove(),
                  g_BreakOnReady);
    DrawLog().push_back(Text);
    return 255;
  }
  // The refresh is logged before the stack is closed, so a refresh that closes its own menu still
  // leaves its line.
  void SetTextFromData(bool) override {
    DrawLog().push_back(std::string("Text ") + GetName());
    if (m_CloseTo >= 0) MenuStack_CloseTo(m_CloseTo);
  }
  // A negative value leaves the stack alone. Zero cannot serve as the off value because it is a
  // real request: close every menu.
  int32_t m_CloseTo = -1;
};

int32_t FrameListener(void*, void*) {
  DrawLog().push_back("MenuLibFrame");
  return 0;
}

int32_t FrameSwap(void*, void*) {
  DrawLog().push_back("FrameSwap");
  return 0;
}

// A null screen is logged as a word rather than dereferenced, because the post-ready test expects
// exactly that call: null and 0 give "PostScreenReady null 0".
void* PostScreenReady(tMLScreen* pScreen, int32_t Param1, void*, void*, void*) {
  DrawLog().push_back(std::string("PostScreenReady ") + (pScreen ? pScreen->GetName() : "null") + " " +
                      std::to_string(Param1));
  return nullptr;
}

}  // namespace

// Builds one screen with a small control tree, a distinct scrolling bar for each drawing level and
// two menus that start closed. Much of the state under test is static in tMLScreen, so it is saved
// or reset around each test. The fixture owns every control made by Make; the screen and the menu
// stack merely point at them.
class MLScreenRender : public MenuLibFixture {
 protected:
  void SetUp() override {
    MenuLibFixture::SetUp();
    // The area and pixel fields are saved before MakeScreen runs below, because making a screen
    // overwrites the pixel fields from the current area.
    m_SavedArea = tMLScreen::m_sTRCScreen;
    m_SavedScreenX = tMLScreen::m_sScreenX;
    m_SavedScreenY = tMLScreen::m_sScreenY;
    m_SavedScreenW = tMLScreen::m_sScreenW;
    m_SavedScreenH = tMLScreen::m_sScreenH;
    m_SavedSafe = tMLScreen::m_sPlotInsideSafeZoneOnly;
    MenuStack_Reset();
    DrawLog().clear();
    // The value -1 means that no wipe is running; 0 is already a valid wipe type, the one
    // StartFade uses.
    tMLScreen::m_sMenuFadeType = -1;
    tMLScreen::m_sUpdateModals = false;
    for (int32_t& rBits : tMLScreen::m_sUpdateMenu) rBits = 0;

    m_pScreen = MakeScreen("scr", false);
    m_pRoot = Make("root");
    m_pScreen->SetRoot(m_pRoot);
    m_pOpener = Make("opener");
    // The opener lies inside the root, so it is not the root of a tree itself. The preview test
    // depends on this difference.
    m_pOpener->AddControlInside(m_pRoot);
    m_pBar0 = Make("bar0");
    m_pBar1 = Make("bar1");
    m_pBar2 = Make("bar2");
    // Level 0 is the screen's own tree and level n + 1 is menu n: bar0 goes with root, bar1 with
    // menu0 and bar2 with menu1. As each level has its own bar, a logged name shows which level
    // was passed.
    m_pScreen->m_pScrollingBar[0][0] = m_pBar0;
    m_pScreen->m_pScrollingBar[1][0] = m_pBar1;
    m_pScreen->m_pScrollingBar[2][0] = m_pBar2;
    m_pMenu0 = Make("menu0");
    m_pMenu1 = Make("menu1");
  }
  void TearDown() override {
    // The stack must let go of its menus before the controls are deleted below, or it would keep
    // pointers to freed memory.
    MenuStack_Reset();
    tMLScreen::m_sMenuFadeType = -1;
    tMLScreen::m_sUpdateModals = false;
    for (int32_t& rBits : tMLScreen::m_sUpdateMenu) rBits = 0;
    tMLScreen::m_sEnsureHighlightVisible = 0;
    tMLScreen::m_sTRCScreen = m_SavedArea;
    tMLScreen::m_sScreenX = m_SavedScreenX;
    tMLScreen::m_sScreenY = m_SavedScreenY;
    tMLScreen::m_sScreenW = m_SavedScreenW;
    tMLScreen::m_sScreenH = m_SavedScreenH;
    tMLScreen::m_sPlotInsideSafeZoneOnly = m_SavedSafe;
    // The scales are not among the saved values; they go back to 1, which undoes the 2 and 0.5 set
    // by the screen size test.
    tMLScreen::m_ScaleX = tMLScreen::m_ScaleY = tMLScreen::m_InvScaleX = tMLScreen::m_InvScaleY = 1.0f;
    g_BreakOnReady = 0;
    // The root is detached before the base teardown, since this fixture deletes the controls
    // itself afterwards.
    m_pScreen->SetRoot(nullptr);
    MenuLibFixture::TearDown();
    // Children first: a control unlinks itself from its parent.
    for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it) QFDelete(*it);
    m_Controls.clear();
  }
  // Make a parent before its children: TearDown deletes in reverse order of creation and relies on
  // children going first. The control comes from the XQMem allocator and is released with
  // QFDelete, not with plain delete.
  tDrawRecorder* Make(const char* pName) {
    tDrawRecorder* pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tDrawRecorder(pName);
    m_Controls.push_back(pCtrl);
    return pCtrl;
  }
  // The lines of DrawLog that start with Prefix.
  static std::vector<std::string> Lines(const std::string& Prefix) {
    std::vector<std::string> Found;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. "Draw menu" finds "Draw menu0 ..." but not "Draw root ...".
    for (const std::string& rLine : DrawLog())
      if (rLine.rfind(Prefix, 0) == 0) Found.push_back(rLine);
    return Found;
  }
  // Opens the menu with a wipe of type 0 that started Elapsed milliseconds ago.
  void StartFade(uint32_t Elapsed) {
    // No time passes by waiting: the start is dated back instead, so the next Render sees a wipe
    // that is already Elapsed milliseconds old.
    tMLScreen::m_sMenuFadeType = 0;
    tMLScreen::m_sMenuFadeTime = QFSys_GetTime() - Elapsed;
  }

  MenuLibDrawing m_Drawing;
  // The fake clock starts well above zero, which leaves room for StartFade to subtract an age from
  // the current time.
  FakeClock m_Clock{OSMillisecondsToTicks(100000)};
  tMLScreen* m_pScreen = nullptr;
  tDrawRecorder* m_pRoot = nullptr;
  tDrawRecorder* m_pOpener = nullptr;
  tDrawRecorder* m_pBar0 = nullptr;
  tDrawRecorder* m_pBar1 = nullptr;
  tDrawRecorder* m_pBar2 = nullptr;
  tDrawRecorder* m_pMenu0 = nullptr;
  tDrawRecorder* m_pMenu1 = nullptr;
  // Holds the controls in order of creation, which is also the reverse of their order of deletion.
  std::vector<tMLBaseControl*> m_Controls;

 private:
  tQF2DBox m_SavedArea{};
  int16_t m_SavedScreenX = 0, m_SavedScreenY = 0, m_SavedScreenW = 0, m_SavedScreenH = 0;
  bool m_SavedSafe = false;
};

// ---------------------------------------------------------------------------
// The menu area
// ---------------------------------------------------------------------------
TEST_F(MLScreenRender, ScreenSizeCentresTheAreaWithTheOddPixelAtTheBottomRight) {
  struct tCase {
    int32_t m_Width, m_Height;
    float m_Left, m_Top, m_Right, m_Bottom;
  };
  // The half size is rounded down for the top left and the remainder goes to the bottom right. A
  // height of 1485 gives 742 above the centre and 1485 - 742 = 743 below; a height of 3 gives 1
  // and 2.
  const tCase Cases[] = {
      {1920, 1485, -960.0f, -742.0f, 960.0f, 743.0f},
      {1920, 1080, -960.0f, -540.0f, 960.0f, 540.0f},
      {641, 3, -320.0f, -1.0f, 321.0f, 2.0f},
  };
  for (const tCase& c : Cases) {
    // The scales are powers of two, so their inverses are exact in floating point and can be
    // compared for equality below.
    tMLScreen::SetScreenSize(c.m_Width, c.m_Height, 2.0f, 0.5f);
    EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.X, c.m_Left) << c.m_Width << " x " << c.m_Height;
    EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.Y, c.m_Top) << c.m_Width << " x " << c.m_Height;
    EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.X, c.m_Right) << c.m_Width << " x " << c.m_Height;
    EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.Y, c.m_Bottom) << c.m_Width << " x " << c.m_Height;
  }
  EXPECT_EQ(tMLScreen::m_ScaleX, 2.0f);
  EXPECT_EQ(tMLScreen::m_ScaleY, 0.5f);
  EXPECT_EQ(tMLScreen::m_InvScaleX, 0.5f);
  EXPECT_EQ(tMLScreen::m_InvScaleY, 2.0f);
}

TEST_F(MLScreenRender, TheNextScreenMadeTakesThePixelAreaAndNotBefore) {
  const int16_t Before = tMLScreen::m_sScreenW;
  tMLScreen::SetScreenSize(1920, 1485, 1.0f, 1.0f);
  EXPECT_EQ(tMLScreen::m_sScreenW, Before) << "the pixel fields wait for a screen";
  // Making a screen is what copies the area into the pixel fields. The height is the distance
  // between the edges, 743 - (-742) = 1485, so the odd pixel is not lost.
  MakeScreen("next", false);
  EXPECT_EQ(tMLScreen::m_sScreenX, -960);
  EXPECT_EQ(tMLScreen::m_sScreenY, -742);
  EXPECT_EQ(tMLScreen::m_sScreenW, 1920);
  EXPECT_EQ(tMLScreen::m_sScreenH, 1485);
}

TEST_F(MLScreenRender, SafeZoneOrWholeScreen) {
  tQF2DBox Screen, Safe;
  QF2D_GetScreenRect(&Screen);
  QF2D_GetSafeZone(&Safe);
  // If both rectangles had the same left edge, the checks below could not tell which of them
  // SetSafeZone had picked.
  ASSERT_GT(Safe.TopLeft.X, Screen.TopLeft.X) << "the fixture's safe zone lies inside the screen";
  tMLScreen::SetSafeZone(false);
  EXPECT_FALSE(tMLScreen::m_sPlotInsideSafeZoneOnly);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.X, Screen.TopLeft.X);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.Y, Screen.BotRight.Y);
  tMLScreen::SetSafeZone(true);
  EXPECT_TRUE(tMLScreen::m_sPlotInsideSafeZoneOnly);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.X, Safe.TopLeft.X);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.Y, Safe.BotRight.Y);
}

#if !ORBIAN_RELEASE_BUILD
TEST_F(MLScreenRender, ResizeKeysMoveOrSizeTheAreaByOnePixel) {
  // Each mask holds two buttons: 0x4200 is 0x4000 and 0x0200, and 0x8100 is 0x8000 and 0x0100. The
  // cases hold one of them at a time, which shows that either button of a mask is enough.
  constexpr uint32_t MOVE = 0x4200, SIZE = 0x8100;
  // DebugResize takes no screen argument, so the screen that is to be repositioned has to be the
  // current one.
  tMLHistory::m_spCurrentScreen = m_pScreen;
  struct tCase {
    uint32_t m_Held;
    bool m_Answer;
    float m_DLeft, m_DTop, m_DRight, m_DBottom;
  };
  // Moving shifts both edges of an axis, while sizing shifts only the right or the bottom edge.
  // Sizing with left held takes the right edge from 960 to 959 and leaves the left edge at -960.
  const tCase Cases[] = {
      {0x4000 | tQFInput::ACTION_RIGHT, true, 1, 0, 1, 0},
      {0x0200 | tQFInput::ACTION_UP, true, 0, -1, 0, -1},
      {0x8000 | tQFInput::ACTION_DOWN, true, 0, 0, 0, 1},
      {0x0100 | tQFInput::ACTION_LEFT, true, 0, 0, -1, 0},
      {0x4000, false, 0, 0, 0, 0},                        // no direction
      {tQFInput::ACTION_LEFT, false, 0, 0, 0, 0},          // no modifier
  };
  for (const tCase& c : Cases) {
    // Area and update flag are reset for every case. Otherwise the shifts would add up, and a flag
    // left by an earlier case would spoil the cases that expect none.
    tMLScreen::SetScreenSize(1920, 1080, 1.0f, 1.0f);
    m_pScreen->RemoveUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
    m_pLib->m_NoDebounceButtons[0] = c.m_Held;
    EXPECT_EQ(tMLScreen::DebugResize(MOVE, SIZE), c.m_Answer) << std::hex << c.m_Held;
    EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.X, -960.0f + c.m_DLeft) << std::hex << c.m_Held;
    EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.Y, -540.0f + c.m_DTop) << std::hex << c.m_Held;
    EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.X, 960.0f + c.m_DRight) << std::hex << c.m_Held;
    EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.Y, 540.0f + c.m_DBottom) << std::hex << c.m_Held;
    EXPECT_EQ(m_pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME), c.m_Answer) << std::hex << c.m_Held;
    // The pixel fields are checked only after a resize, because SetScreenSize alone does not
    // update them. Sizing down gives a height of 1080 + 1 - 0 = 1081; moving up gives 1080 - 1 + 1
    // = 1080, unchanged.
    if (c.m_Answer) {
      EXPECT_EQ(tMLScreen::m_sScreenX, static_cast<int16_t>(-960 + c.m_DLeft));
      EXPECT_EQ(tMLScreen::m_sScreenH, static_cast<int16_t>(1080 + c.m_DBottom - c.m_DTop));
    }
  }
  m_pLib->m_NoDebounceButtons[0] = 0;
}
#endif

TEST_F(MLScreenRender, UpdateMenuBitsGoToTheTopOrTheNextMenu) {
  MenuStack_Push(m_pMenu0, m_pOpener);
  // The second argument is added to the top menu's index. With one menu open that index is 0, so 0
  // selects slot 0 and 1 selects slot 1, the place of a menu about to open.
  tMLScreen::SetUpdateMenu(5, 0);
  tMLScreen::SetUpdateMenu(2, 1);
  EXPECT_EQ(tMLScreen::m_sUpdateMenu[0], 5);
  EXPECT_EQ(tMLScreen::m_sUpdateMenu[1], 2);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // With no menu open the top menu's index is -1: reported, nothing written.
  MenuStack_Reset();
  tMLScreen::SetUpdateMenu(7, 0);
  ExpectMessage("SetUpdateMenu called with no modifier and no menu open resulting in memory overwrite!");
  // From a top index of -1 this offset lands on MAXMENUS. The value 7 differs from the 5 and 2
  // written earlier, so bits left in the slots cannot be mistaken for a stray write.
  tMLScreen::SetUpdateMenu(7, tMLScreen::MAXMENUS + 1);
  for (int32_t Bits : tMLScreen::m_sUpdateMenu) EXPECT_NE(Bits, 7);
}

TEST_F(MLScreenRender, AScreenInScreenSpaceTakesTheLibrarysMatrixForItsDepth) {
  // The current camera is a copy kept by the camera module.
  const qfcamera Saved = *QFCamera_GetCurrent();
  TestCamera_MakeIdentityCurrent();
  m_pLib->InsertScreen(m_pScreen, tMLScreen::INSERT_LAST, false);
  ASSERT_NE(m_pScreen->GetWorldNode(), nullptr);
  EXPECT_EQ(m_pScreen->GetMatrix(), m_pScreen->GetWorldNode()->GetWorldMatrix()) << "the world node's matrix";
  m_pScreen->SetScreenSpace(1150.0f);
  // Both matrices are copied by value, because the screen's depth and the camera are put back
  // before the comparison and the pointers might then show other contents.
  const msmatrix Expected = *m_pLib->GetScreenSpaceMatrix(1150.0f);
  const msmatrix Got = *m_pScreen->GetMatrix();
  m_pScreen->SetScreenSpace(0.0f);
  qfcamera Restore = Saved;
  QFCamera_SetCurrent(nullptr, &Restore);
  // The locator keeps the three rows the matrix library works on.
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(Got[i], Expected[i], 1e-4f) << "element " << i;
}

// ---------------------------------------------------------------------------
// Render's frame work
// ---------------------------------------------------------------------------
TEST_F(MLScreenRender, AFrameThatDrawsNothingStillRunsTheListenersTheFadeClockAndTheScrollRequests) {
  const int32_t SavedUsers = m_pLib->m_NumActiveUsers;
  // With a single active user, only user 0's request is handled, and that user gets a highlight
  // below.
  m_pLib->m_NumActiveUsers = 1;
  g_QFCB_MenuLibFrame.AddFn(FrameListener, nullptr);
  m_pScreen->m_pHighlighted[0] = m_pOpener;
  tMLScreen::EnsureHighlightVisible(0);
  // The fade is left as if it had just ended, with a start time other than zero, so that stopping
  // the clock shows as a change.
  tMLBaseControl::m_FadeEnded = true;
  tMLBaseControl::m_FadeStartTime = 1234;

  // The second argument switches drawing off. The root therefore leaves no line in the log, while
  // the rest of the frame work still has to happen.
  m_pScreen->Render(false, false, false);
  // The listener list is global, so the function is removed before the checks; left in place, it
  // would add lines to the logs of later tests.
  g_QFCB_MenuLibFrame.RemoveFn(FrameListener, nullptr);
  m_pScreen->m_pHighlighted[0] = nullptr;
  m_pLib->m_NumActiveUsers = SavedUsers;

  EXPECT_EQ(DrawLog(), std::vector<std::string>{"MenuLibFrame"}) << "nothing drawn";
  // The opener lies in no scroll container: nothing scrolls.
  EXPECT_EQ(m_pLib->GetAnimList(), nullptr);
  EXPECT_EQ(tMLScreen::m_sEnsureHighlightVisible, 0u);
  EXPECT_EQ(tMLBaseControl::m_FadeStartTime, 0u) << "a frame with no fade left stops the fade clock";
  EXPECT_FALSE(tMLBaseControl::m_FadeEnded);
  EXPECT_EQ(g_BreakOnReady, 0);
  EXPECT_TRUE(m_Drawing.Recording().draws.empty());
}

TEST_F(MLScreenRender, AUserWithoutAHighlightScrollsNothingAndTheBitsAreCleared) {
  const int32_t SavedUsers = m_pLib->m_NumActiveUsers;
  m_pLib->m_NumActiveUsers = tMenuLib::MAXUSERS;
  // The request bits are written directly, for several users at once, while this test gives none
  // of them a highlighted control.
  tMLScreen::m_sEnsureHighlightVisible = 0xF;
  m_pScreen->Render(false, true, false);
  m_pLib->m_NumActiveUsers = SavedUsers;
  EXPECT_EQ(m_pLib->GetAnimList(), nullptr);
  EXPECT_EQ(tMLScreen::m_sEnsureHighlightVisible, 0u);
}

TEST_F(MLScreenRender, TheGuardIsSetWhileTheScreenDrawsAndTheOriginComesBack) {
  // The default origin differs from the 12, 34 set next, so an origin left at the default after
  // Render would be noticed.
  tMLScreen::m_sDefaultOrigin = {0.0f, 0.0f};
  QF2D_SetOrigin(12.0f, 34.0f);
  m_pScreen->Render(false, true, false);
  // The guard reads 1 inside the draw and 0 once Render has returned, so it covers the drawing
  // alone.
  EXPECT_EQ(DrawLog(), std::vector<std::string>{"Draw root bar=bar0 255 FFFFFFFF above=0 guard=1"});
  EXPECT_EQ(g_BreakOnReady, 0);
  EXPECT_EQ(QF2D_GetOrigin()->X, 12.0f);
  EXPECT_EQ(QF2D_GetOrigin()->Y, 34.0f);
  EXPECT_TRUE(m_Drawing.Recording().draws.empty()) << "no background, picture or fill colour";
}

TEST_F(MLScreenRender, AFillColourFillsTheClipZoneBehindTheTree) {
  tMLScreen::m_sFillColour[0] = 0x10;
  tMLScreen::m_sFillColour[3] = 0xFF;
  m_pScreen->Render(false, true, false);
  // The fixture does not save the fill colour, so it is cleared straight after the render, before
  // an assertion can leave the test early.
  tMLScreen::m_sFillColour[0] = 0;
  tMLScreen::m_sFillColour[3] = 0;
  ASSERT_EQ(m_Drawing.Recording().draws.size(), 1u);
  EXPECT_EQ(m_Drawing.Recording().draws[0].vertices.size(), 4u);
}

TEST_F(MLScreenRender, ThePostReadyHandlerRunsOnceWithNoScreenAfterTheFrameIsPresented) {
  // The global handler writes to a separate log, FakeMenu_Log. That log staying empty is the proof
  // that the screen's own handler was used instead.
  RecordGlobalEvents({tMenuLib::EVENT_POSTSCREENREADY});
  m_pScreen->SetScreenEvent(tMenuLib::EVENT_POSTSCREENREADY,
                            tMLScreenEventFunc::Create((GroupPath() + "/PostReady").c_str(), PostScreenReady));
  g_QFCB_FrameSwap.AddFn(FrameSwap, nullptr);
  m_pScreen->Render(true, true, false);
  g_QFCB_FrameSwap.RemoveFn(FrameSwap, nullptr);
  EXPECT_EQ(Lines("PostScreenReady"), std::vector<std::string>{"PostScreenReady null 0"});
  // Entry 0 is the root's draw. The handler has to come after FrameSwap, and the size is asserted
  // first because the lines below index into the log.
  ASSERT_EQ(DrawLog().size(), 3u);
  EXPECT_EQ(DrawLog()[1], "FrameSwap");
  EXPECT_EQ(DrawLog()[2], "PostScreenReady null 0");
  EXPECT_TRUE(FakeMenu_Log().empty()) << "the global handler is not called";

  // Without bQFScreenReady nothing is presented and the handler waits.
  DrawLog().clear();
  // The handler is still registered from above, so its missing line means that it was held back,
  // not that it was absent.
  m_pScreen->Render(false, true, false);
  EXPECT_TRUE(Lines("PostScreenReady").empty());
}

TEST_F(MLScreenRender, TheDebugLineNamesTheScreenAndUserZerosHighlight) {
  tQFSys_Registry Entries[] = {{"GPI", nullptr, 4}};
  tQFSys_Registry* pSaved = g_MSSystem.pRegistry;
  const int32_t SavedCount = g_MSSystem.NumRegs;
  g_MSSystem.pRegistry = Entries;
  g_MSSystem.NumRegs = 1;
  // The value -1 means that the setting has not been read yet; any earlier render may already have
  // filled it in.
  tMLScreen::m_sDebugInfo = -1;
  m_pScreen->Render(false, true, false);
  EXPECT_EQ(tMLScreen::m_sDebugInfo, 4) << "read at the first render";
  // The registry is put back before the second render, so a value that is still 4 must have been
  // kept rather than read again. The entries are also a local array that must not stay referenced
  // after the test.
  g_MSSystem.pRegistry = pSaved;
  g_MSSystem.NumRegs = SavedCount;
  m_pScreen->Render(false, true, false);
  EXPECT_EQ(tMLScreen::m_sDebugInfo, 4) << "and only then";
  tMLScreen::m_sDebugInfo = -1;

  char Line[128];
  // Without a highlight the line keeps its separator and ends there, giving "scr : " with the
  // trailing space.
  m_pScreen->DebugInfoLine(Line, sizeof(Line));
  EXPECT_STREQ(Line, "scr : ");
  m_pScreen->m_pHighlighted[0] = m_pOpener;
  m_pScreen->DebugInfoLine(Line, sizeof(Line));
  m_pScreen->m_pHighlighted[0] = nullptr;
  EXPECT_STREQ(Line, "scr : opener");
}

// ---------------------------------------------------------------------------
// The open menus
// ---------------------------------------------------------------------------
TEST_F(MLScreenRender, TheTopMenuWipesInOverAQuarterSecond) {
  MenuStack_Push(m_pMenu0, m_pOpener);
  struct tCase {
    uint32_t m_Elapsed;
    std::vector<std::string> m_Draws;
    int32_t m_FadeTypeAfter;
  };
  // A wipe draws through Fade, which passes no dragged bar; a plain draw
  // passes the level's bar.
  const tCase Cases[] = {
      {0, {}, 0},
      {100, {"Draw menu0 bar=null 255 FFFFFFFF above=0 guard=1"}, 0},
      {250, {"Draw menu0 bar=null 255 FFFFFFFF above=0 guard=1"}, 0},
      {251, {"Draw menu0 bar=bar1 255 FFFFFFFF above=0 guard=1"}, -1},
  };
  for (const tCase& c : Cases) {
    StartFade(c.m_Elapsed);
    DrawLog().clear();
    m_pScreen->Render(false, true, false);
    EXPECT_EQ(Lines("Draw menu"), c.m_Draws) << c.m_Elapsed << " ms";
    EXPECT_EQ(tMLScreen::m_sMenuFadeType, c.m_FadeTypeAfter) << c.m_Elapsed << " ms";
  }
  // The wipe is over: the menu is drawn plainly from now on.
  DrawLog().clear();
  m_pScreen->Render(false, true, false);
  EXPECT_EQ(Lines("Draw menu"), std::vector<std::string>{"Draw menu0 bar=bar1 255 FFFFFFFF above=0 guard=1"});
}

TEST_F(MLScreenRender, BelowAPreviewTheMenuUnderTheTopWipes) {
  // The top menu (menu1) was opened from menu0's root: menu0 is its preview.
  tDrawRecorder* pTopRoot = Make("toproot");
  // The stack finds a menu parent again by its registration.
  pTopRoot->RegisterAsset("toproot");
  // The two halves of this test differ in menu0's opener: here it is toproot, which lies inside no
  // other control; below it is the opener, which lies inside root. That alone decides which of the
  // two menus wipes.
  MenuStack_Push(m_pMenu0, pTopRoot);
  MenuStack_Push(m_pMenu1, m_pOpener);
  StartFade(100);
  m_pScreen->Render(false, true, false);
  EXPECT_EQ(Lines("Draw menu"), (std::vector<std::string>{"Draw menu0 bar=null 255 FFFFFFFF above=1 guard=1",
                                                          "Draw menu1 bar=bar2 255 FFFFFFFF above=0 guard=1"}));

  // Opened from a control inside a tree, the lower menu is no preview: the top wipes.
  MenuStack_Reset();
  MenuStack_Push(m_pMenu0, m_pOpener);
  MenuStack_Push(m_pMenu1, m_pOpener);
  StartFade(100);
  DrawLog().clear();
  m_pScreen->Render(false, true, false);
  EXPECT_EQ(Lines("Draw menu"), (std::vector<std::string>{"Draw menu0 bar=bar1 255 FFFFFFFF above=1 guard=1",
                                                          "Draw menu1 bar=null 255 FFFFFFFF above=0 guard=1"}));
}

TEST_F(MLScreenRender, ATooltipIsNotCountedAsAMenuAboveTheLayersBelowIt) {
  tDrawRecorder* pTip = Make("tip");
  MenuStack_Push(m_pMenu0, m_pOpener);
  MenuStack_Push(pTip, m_pOpener);
  // The flag marks the top of the stack as a tooltip. Two entries are open, but root then counts 1
  // above it instead of 2, and menu0 counts 0 instead of 1.
  tMLScreen::m_sToolTipOpen = true;
  m_pScreen->Render(false, true, false);
  const std::vector<std::string> Draws = Lines("Draw");
  ASSERT_EQ(Draws.size(), 3u);
  EXPECT_EQ(Draws[0], "Draw root bar=bar0 255 FFFFFFFF above=1 guard=1");
  EXPECT_EQ(Draws[1], "Draw menu0 bar=bar1 255 FFFFFFFF above=0 guard=1");
  EXPECT_EQ(tMLScreen::GetNumberOfMenusOpenAbove(), 0) << "reset after the pass";
}

TEST_F(MLScreenRender, MenusRefreshAsTheirBitsAskAndARefreshThatClosesMenusEndsTheLoop) {
  MenuStack_Push(m_pMenu0, m_pOpener);
  MenuStack_Push(m_pMenu1, m_pOpener);
  tMLScreen::m_sUpdateMenu[0] = 4;  // positions only
  tMLScreen::m_sUpdateMenu[1] = 2;  // texts
  m_pScreen->Render(false, true, false);
  EXPECT_EQ(Lines("Text"), std::vector<std::string>{"Text menu1"});
  EXPECT_EQ(Lines("Draw menu").size(), 2u);

  // Every menu refreshes once after a request for all of them.
  tMLScreen::m_sUpdateMenu[1] = 0;
  tMLScreen::m_sUpdateModals = true;
  DrawLog().clear();
  m_pScreen->Render(false, true, false);
  EXPECT_EQ(Lines("Text"), (std::vector<std::string>{"Text menu0", "Text menu1"}));
  EXPECT_FALSE(tMLScreen::m_sUpdateModals);

  // menu0's refresh closes every menu: nothing more is refreshed or drawn.
  m_pMenu0->m_CloseTo = 0;
  tMLScreen::m_sUpdateMenu[0] = 1;
  DrawLog().clear();
  m_pScreen->Render(false, true, false);
  // Root is drawn before the menus are refreshed, so it still counts 2 above it. After menu0's
  // refresh the stack is empty, and Render must not touch menu1 or draw menu0.
  EXPECT_EQ(DrawLog(), (std::vector<std::string>{"Draw root bar=bar0 255 FFFFFFFF above=2 guard=1", "Text menu0"}));
}
