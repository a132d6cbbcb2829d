// The main loop's frame: the frame time, the game updates' order, the shadow
// light's direction, the multi-user input switch, the grab request's one
// frame and the idle frame that claims nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "Main/LightsManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFLight/QFLight.h"
#include "QFLight/WIILight.h"
#include "QFModel/QFModel.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/SaveUtil.h"
#include "Slideshow/Slideshow.h"
#include "Support/AssertRecorder.h"
#include "Support/Fakes/FakeShellNeighbours.h"
#include "Support/FakeClock.h"
#include "Support/HeapHelpers.h"
#include "Support/MainTestHook.h"
#include "Support/ScreenModule.h"
#include "Support/TestBitmaps.h"
#include "Support/TestPackages.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

TEST(MainLoop, FrameTimeCountsAZeroStepAsSeventeenAndCapsAtOneHundred) {
  FakeClock Clock;
  tMain& rMain = tMain::Get();
  rMain.UpdateFrameTime();  // the first frame measures from itself
  const struct {
    const char* pCase;
    int64_t StepMS;
    float Fps;
    int32_t FrameMS;
  } Rows[] = {
      {"two frames in the same millisecond", 0, 60.0f, 17},
      {"a 16 ms frame", 16, 62.5f, 16},
      {"a 250 ms stall counts as 100 ms", 250, 10.0f, 100},
      {"an ordinary frame after it", 20, 50.0f, 20},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.pCase);
    Clock.AdvanceMilliseconds(Row.StepMS);
    rMain.UpdateFrameTime();
    EXPECT_FLOAT_EQ(g_FramesPerSecond, Row.Fps);
    EXPECT_EQ(g_LastFrameTimeMS, Row.FrameMS);
  }

  // Across the wrap of the 32-bit millisecond count.
  Clock.SetOffset(OSMillisecondsToTicks(0x100000000LL - 5) - Clock.Now());
  rMain.UpdateFrameTime();
  EXPECT_GE(QFSys_GetTime(), 0xFFFFFFF0u);
  Clock.AdvanceMilliseconds(16);
  rMain.UpdateFrameTime();
  EXPECT_LT(QFSys_GetTime(), 100u);
  EXPECT_FLOAT_EQ(g_FramesPerSecond, 62.5f);
  EXPECT_EQ(g_LastFrameTimeMS, 16);
}

TEST(MainLoop, GameUpdatesTickTheSlideshowWithTheFrameTime) {
  // One frame longer than the idle wait starts the enabled slideshow.
  const int32_t Saved = g_LastFrameTimeMS;
  tSlideshow::SetEnabled(true);
  g_LastFrameTimeMS = static_cast<int32_t>(tSlideshow::START_AFTER_MS) + 1;
  tMain::Get().GameUpdates();
  EXPECT_TRUE(tSlideshow::IsOn());
  tSlideshow::SetEnabled(false);
  g_LastFrameTimeMS = Saved;
}

TEST(MainLoop, MultiUserInputGivesTheOtherPlayersTheirMenuUsers) {
  tMain& rMain = tMain::Get();
  tMenuLib* pLib = tMenuLib::Get();
  const int32_t SavedOwner = rMain.GetMenuLibUserThatOwnsTheProfile();
  rMain.SetMenuLibUserThatOwnsTheProfile(2);

  rMain.EnableMultiUserInput(true);
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 2);
  EXPECT_EQ(pLib->GetAllowedUserMask(0), 4u);
  const int32_t Users[] = {0, 1, 3};
  for (int32_t MenuUser = 1; MenuUser <= 3; ++MenuUser) {
    EXPECT_EQ(tMenuLib::GetCurrentUser(MenuUser), Users[MenuUser - 1]) << MenuUser;
    EXPECT_EQ(pLib->GetAllowedUserMask(MenuUser), 1u << Users[MenuUser - 1]) << MenuUser;
  }

  rMain.EnableMultiUserInput(false);
  for (int32_t MenuUser = 1; MenuUser <= 3; ++MenuUser) EXPECT_EQ(pLib->GetAllowedUserMask(MenuUser), 0u) << MenuUser;
  EXPECT_EQ(pLib->GetInsertionUserMask(), 1u);
  EXPECT_EQ(pLib->GetAllowedUserMask(0), 4u);

  // An owner beyond the 32 mask bits gets no bit.
  rMain.SetMenuLibUserThatOwnsTheProfile(40);
  rMain.EnableMultiUserInput(false);
  EXPECT_EQ(pLib->GetAllowedUserMask(0), 0u);
  rMain.SetMenuLibUserThatOwnsTheProfile(SavedOwner);
}

namespace {

// The cursor lights of the sample disc's form: a fill light that casts the
// shadows, at (1000, 500, 2000), and a back light.
std::string LightRecords(const std::string& Name, bool bShadows) {
  return "asset LGHT \"" + Name + "\" version=3\n  f32 1000 500 2000  0 0 -1\n  f32 0 0 0  1 1 1  1 1 1\n"
         "  f32 1 0 0\n  f32 3.14159\n  f32 0\n  s32 0\n  u32 0xFFFFFFFF " + (bShadows ? "1" : "0") +
         "\nasset WLST \"" + Name +
         "\" version=1\n  u32 16\n  f32 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n  u32 0\n  str \"\"\n  id NULL\n  str \"\"\n";
}

class MainLoopShadows : public PackageTest {
 protected:
  void TearDown() override {
    tLightsManager::DestroyLightsManager();
    QFDelete(m_pCursorNode);
    m_Block.Release();
    tQFModel::SetShadowQuality(m_SavedQuality);
    PackageTest::TearDown();
  }
  void LoadLights() {
    tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("Cursor", true);
    ASSERT_TRUE(tQFAssetPool::Load(
        MemoryPath(TestPackage("set QFAS\n" + LightRecords("light_fill", true) + LightRecords("light_back", false)))
            .c_str(),
        &m_Block, true));
    tQFAssetPool::SetGroup(pPrevious);
    m_pCursorNode = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_List("cursor_0");
    GetLightsManager()->CreateLights(m_pCursorNode);
  }

  tQFWorldNode_List* m_pCursorNode = nullptr;
  tQFAssetBlock m_Block;
  int32_t m_SavedQuality = tQFModel::GetShadowQuality();
};

}  // namespace

TEST_F(MainLoopShadows, TheShadowLightLooksFromBelowItsPlaceTowardsTheCameraTarget) {
  LoadLights();
  tLightsManager* pLights = GetLightsManager();
  ASSERT_NE(pLights->GetShadowCastingLight(), nullptr);
  ASSERT_NE(pLights->GetFillLightNode(), nullptr);
  tMenuLib::Get()->GetCamera()->Target = qfvector(0.0f, 0.0f, 0.0f);
  for (int32_t Quality : {3, 2}) {
    SCOPED_TRACE(Quality);
    tQFModel::SetShadowQuality(Quality);
    tMain::Get().RenderShadows();
    const qfvector& Dir = tMain::Get().GetShadowLightDir();
    EXPECT_NEAR(Dir.X, -0.5963f, 1e-4f);
    EXPECT_NEAR(Dir.Y, -0.2981f, 1e-4f);
    EXPECT_NEAR(Dir.Z, -0.7454f, 1e-4f);
    const msmatrix* pM = pLights->GetFillLightNode()->GetLocator().GetMatrix();
    EXPECT_NEAR(pM->mat.m02, -0.5963f, 1e-4f);
    EXPECT_NEAR(pM->mat.m12, 0.2981f, 1e-4f);
    EXPECT_NEAR(pM->mat.m22, 0.7454f, 1e-4f);
    // The light is back at its own place.
    qfvector Pos;
    pLights->GetShadowCastingLight()->GetPosition(&Pos);
    EXPECT_NEAR(Pos.Z, 2000.0f, 1e-3f);
  }

  // Target and light at one place: the direction stays as it was.
  tMenuLib::Get()->GetCamera()->Target = qfvector(1000.0f, 500.0f, 500.0f);
  tMain::Get().RenderShadows();
  EXPECT_NEAR(tMain::Get().GetShadowLightDir().X, -0.5963f, 1e-4f);
  EXPECT_FALSE(std::isnan(tMain::Get().GetShadowLightDir().Z));
  tMenuLib::Get()->GetCamera()->Target = qfvector(0.0f, 0.0f, 0.0f);
}

TEST_F(MainLoopShadows, WithoutAShadowLightNothingMoves) {
  const qfvector Before = tMain::Get().GetShadowLightDir();
  tMain::Get().RenderShadows();
  EXPECT_EQ(tMain::Get().GetShadowLightDir().X, Before.X);
  EXPECT_EQ(tMain::Get().GetShadowLightDir().Z, Before.Z);
}

TEST(MainLoop, AGrabLivesOneFrameAndIdleFramesClaimNothing) {
  ScopedScreenModule Screen;
  ASSERT_TRUE(Screen.Started());
  FakeClock Clock;
  AssertRecorder Asserts;
  tMain& rMain = tMain::Get();

  rMain.SetGrabScreen();
  EXPECT_TRUE(rMain.IsGrabScreenSet());
  rMain.MainLoop();
  EXPECT_FALSE(rMain.IsGrabScreenSet());

  // The steady state: after a few frames that make what lives for the run,
  // sixty more claim and release nothing.
  for (int32_t i = 0; i < 10; ++i) rMain.MainLoop();
  const int64_t Claims = HeapClaimsSoFar();
  const int64_t Held = HeapBlocksHeld();
  for (int32_t i = 0; i < 60; ++i) rMain.MainLoop();
  EXPECT_EQ(HeapClaimsSoFar(), Claims);
  EXPECT_EQ(HeapBlocksHeld(), Held);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

namespace {

// Screens made in place of a loaded screen set: each in the group "//MenuLib/
// Main" (or below it), its root in a group named after it; a screen without
// a root counts as not loaded.
class StartMenuScreens {
 public:
  tMLScreen* Make(const char* pGroup, const char* pName, bool bLoaded) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup(pGroup, true);
    tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, false, true);
    if (bLoaded) {
      tQFAssetPool::CreateGroup(pName, true);
      pScreen->SetRoot(new (XQMEM_NORMAL, __LINE__, __FILE__)
                           tMLBaseControl((std::string(pName) + "_root").c_str(), nullptr, tMLBaseControl::BASE, true));
      pScreen->SetFlags(static_cast<uint8_t>(pScreen->GetFlags() | tQFAsset::FLAG_FINALISED));
    }
    tQFAssetPool::SetGroup("//MenuLib");
    return pScreen;
  }
  void Load(tMLScreen* pScreen) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("//MenuLib/Main", true);
    tQFAssetPool::CreateGroup(pScreen->GetName(), true);
    pScreen->SetRoot(new (XQMEM_NORMAL, __LINE__, __FILE__)
                         tMLBaseControl((std::string(pScreen->GetName()) + "_root").c_str(), nullptr,
                                        tMLBaseControl::BASE, true));
    pScreen->SetFlags(static_cast<uint8_t>(pScreen->GetFlags() | tQFAsset::FLAG_FINALISED));
    tQFAssetPool::SetGroup("//MenuLib");
  }
};

}  // namespace

// One test: the start menu shows once per process.
TEST(MainLoop, TheStartMenuWaitsForItsScreensAndTheMascot) {
  ScopedScreenModule Screen;
  ASSERT_TRUE(Screen.Started());
  AssertRecorder Asserts;
  FakeShell_Clear();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("MenuLib", true);
  StartMenuScreens Screens;
  tMain& rMain = tMain::Get();

  // Nothing yet, then each of the start menu, its three sub-screens and the
  // mascot missing or not loaded in turn.
  EXPECT_FALSE(rMain.DisplayFirstScreen());
  tMLScreen* pStart = Screens.Make("//MenuLib/Main", "startmenu", false);
  EXPECT_FALSE(rMain.DisplayFirstScreen()) << "start menu not loaded";
  ASSERT_NE(pStart->GetScreenEvent(tMenuLib::EVENT_POSTRENDER), nullptr) << "its events are registered at first sight";
  Screens.Load(pStart);
  EXPECT_FALSE(rMain.DisplayFirstScreen()) << "no background_home";
  tMLScreen* pHome = Screens.Make("//MenuLib/Main", "background_home", false);
  EXPECT_FALSE(rMain.DisplayFirstScreen()) << "background_home not loaded";
  Screens.Load(pHome);
  EXPECT_FALSE(rMain.DisplayFirstScreen()) << "no series_shared";
  tMLScreen* pShared = Screens.Make("//MenuLib/Main", "series_shared", false);
  EXPECT_FALSE(rMain.DisplayFirstScreen()) << "series_shared not loaded";
  Screens.Load(pShared);
  EXPECT_FALSE(rMain.DisplayFirstScreen()) << "no title_logo";
  tMLScreen* pLogo = Screens.Make("//MenuLib/Main/startmenu", "title_logo", true);
  // The real mascot, whose packages this test does not load: its load is
  // marked complete by hand.
  tMascot* pMascot = tMascot::GetMascot();
  pMascot->SetPosition(qfvector(1.0f, 2.0f, 0.0f));
  pMascot->m_bLoadingComplete.store(false);
  EXPECT_FALSE(rMain.DisplayFirstScreen()) << "the mascot not loaded";
  EXPECT_FLOAT_EQ(pMascot->GetCurrentLocation().X, 1.0f) << "not placed yet";

  pMascot->m_bLoadingComplete.store(true);
  EXPECT_TRUE(rMain.DisplayFirstScreen());
  EXPECT_TRUE(rMain.DisplayFirstScreen()) << "the answer stays";
  EXPECT_FLOAT_EQ(pMascot->GetCurrentLocation().X, tMascot::GetDefaultMascotPosition().X) << "placed at its default";
  EXPECT_FLOAT_EQ(pMascot->GetCurrentLocation().Y, tMascot::GetDefaultMascotPosition().Y);
  // The screens' global handlers are installed.
  EXPECT_NE(tMLScreen::GetGlobalEvent(tMenuLib::EVENT_GAINFOCUS), nullptr);
  EXPECT_NE(tMLScreen::GetGlobalEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE), nullptr);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pStart) << "the start menu becomes current at the next update";
  // The background manager shows "background_home" at 0, and "series_shared"
  // is then inserted at 0, which moves the background to 1.
  tMenuLib* pLib = tMenuLib::Get();
  EXPECT_EQ(pLib->GetScreenIndex(pShared), 0);
  EXPECT_EQ(pLib->GetScreenIndex(pHome), 1);
  (void)pLogo;

  // The start menu up: after the frames that open it, make what lives for
  // the run and give back what opening it left (until the count of held
  // blocks has kept still for ten frames), sixty frames of the main loop
  // claim and release nothing.
  FakeClock Clock;
  for (int32_t Still = 0, Frame = 0; Still < 10 && Frame < 300; ++Frame) {
    const int64_t Before = HeapBlocksHeld();
    rMain.MainLoop();
    Still = HeapBlocksHeld() == Before ? Still + 1 : 0;
  }
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pStart);
  const int64_t Claims = HeapClaimsSoFar();
  const int64_t Held = HeapBlocksHeld();
  for (int32_t i = 0; i < 60; ++i) rMain.MainLoop();
  EXPECT_EQ(HeapClaimsSoFar(), Claims);
  EXPECT_EQ(HeapBlocksHeld(), Held);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pStart);
  FakeShell_Clear();
}

namespace {

// Runs the start-up step of that name alone.
void RunStartUpStep(const char* pName) {
  int32_t Count = 0;
  const tMain::tStartUpStep* pSteps = tMain::GetStartUpSteps(&Count);
  for (int32_t i = 0; i < Count; ++i) {
    if (std::string(pSteps[i].m_pName) == pName) {
      pSteps[i].m_pFn(tMain::Get());
      return;
    }
  }
  ADD_FAILURE() << "no start-up step " << pName;
}

// The index of the first recorded draw that samples the image, or -1.
int32_t FirstDrawOf(const HostGXRecording& rRecording, const void* pImage) {
  for (size_t i = 0; i < rRecording.draws.size(); ++i)
    for (const HostGXRecordedTexture& Texture : rRecording.draws[i].textures)
      if (Texture.image == pImage) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

// A grabbed picture holds the pointers only in the development build: the
// release build draws them once the grab is drawn back on the screen.
TEST(MainLoop, TheReleaseBuildDrawsTheCursorsAfterTheGrabIsBackOnTheScreen) {
  ScopedScreenModule Screen;
  ASSERT_TRUE(Screen.Started());
  AssertRecorder Asserts;
  tMain& rMain = tMain::Get();
  RunStartUpStep("RenderBuffer");
  auto* pBuffer = static_cast<tWIIBitmap*>(rMain.GetRenderBuffer());
  ASSERT_NE(pBuffer, nullptr);

  // A connected main pointer with a sprite of its own.
  tWIIBitmap* pSprite = TestBitmap_New("pointer", nullptr);
  ASSERT_NE(pSprite, nullptr);
  const std::vector<uint8_t> Rgba(16 * 16 * 4, 0xC0);
  ASSERT_TRUE(TestBitmap_SetTexture(pSprite, GX_TF_RGBA8, Rgba.data(), 16, 16));
  tCursor* pCursor = tCursor::Claim();
  ASSERT_NE(pCursor, nullptr);
  pCursor->SetUser(0);
  pCursor->m_bControllerConnected = true;
  pCursor->m_bCursorIsOffScreen = false;
  pCursor->m_CursorType = tCursor::tCursorType_Pointer;
  pCursor->m_pCursorBitmap[tCursor::tCursorType_Pointer] = pSprite;
  pCursor->m_vPos = pvector2d(100.0f, 100.0f);
  tMainTestHook::SetCursor(0, pCursor);

  Screen.Recording().Clear();
  rMain.SetGrabScreen();
  rMain.GameRenders();
  EXPECT_FALSE(rMain.IsGrabScreenSet());
  const int32_t CursorDraw = FirstDrawOf(Screen.Recording(), pSprite->GetImageData());
  const int32_t GrabDraw = FirstDrawOf(Screen.Recording(), pBuffer->GetImageData());
  ASSERT_GE(CursorDraw, 0) << "the pointer was not drawn";
  ASSERT_GE(GrabDraw, 0) << "the grab was not drawn back";
#if ORBIAN_RELEASE_BUILD
  EXPECT_GT(CursorDraw, GrabDraw);
#else
  EXPECT_LT(CursorDraw, GrabDraw);
#endif
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();

  tMainTestHook::SetCursor(0, nullptr);
  pCursor->m_pCursorBitmap[tCursor::tCursorType_Pointer] = nullptr;
  QFDelete(pCursor);
  tMainTestHook::SetRenderBuffer(nullptr);
  pBuffer->DecRef();
  TestBitmap_ReleaseAll();
}

namespace {

// Holds the game's saved-game driver in an operation (busy) or lets it go
// idle, as a save under way does.
struct tDriverState : tSaveUtil {
  static void Set(tSaveUtil& rDriver, tProcessState State) {
    (rDriver.*&tDriverState::SetProcessState)(State, STATE_Idle);
  }
};

}  // namespace

// The autosave indicator goes over the screens while the saved-game driver
// works and stays at least three seconds.
TEST(MainLoop, TheAutosaveIndicatorStaysThreeSecondsAfterAShortSave) {
  AssertRecorder Asserts;
  // Start-up is long past: the clock is not at its first millisecond.
  FakeClock Clock;
  Clock.AdvanceMilliseconds(5000);
  StartMenuScreens Screens;
  tMenuLib* pLib = tMenuLib::Get();
  tMLScreen* pA = Screens.Make("//MenuLib/Main", "screen_a", true);
  tMLScreen* pB = Screens.Make("//MenuLib/Main", "screen_b", true);
  tMLScreen* pAutosave = Screens.Make("//Menulib/Main", "autosave", true);
  pLib->InsertScreen(pA, 0, false);
  pLib->InsertScreen(pB, 1, false);
  tMain& rMain = tMain::Get();

  // Idle: nothing is shown.
  rMain.PollBusyStatus();
  EXPECT_LT(pLib->GetScreenIndex(pAutosave), 0);

  // A save of 500 ms, frames of 20 ms: the indicator goes in at the top of
  // the list (asked for at 16, past the two screens there) and leaves at
  // the first frame more than 3,000 ms after it came.
  tOrbianSaveSystem* pSave = GetSaveData();
  ASSERT_FALSE(pSave->Busy());
  tDriverState::Set(*pSave, tSaveUtil::STATE_Autosave);
  ASSERT_TRUE(pSave->Busy());
  rMain.PollBusyStatus();
  EXPECT_EQ(pLib->GetScreenIndex(pAutosave), 2);
  for (int32_t Elapsed = 20; Elapsed <= 3100; Elapsed += 20) {
    Clock.AdvanceMilliseconds(20);
    if (Elapsed == 500) tDriverState::Set(*pSave, tSaveUtil::STATE_Idle);
    rMain.PollBusyStatus();
    if (Elapsed <= 3000)
      EXPECT_EQ(pLib->GetScreenIndex(pAutosave), 2) << Elapsed << " ms";
    else
      EXPECT_LT(pLib->GetScreenIndex(pAutosave), 0) << Elapsed << " ms";
  }
  EXPECT_EQ(pLib->GetScreenIndex(pB), 1);
}

namespace {

// A light whose shadow pass hands out a camera and counts the passes.
class tShadowPassLight : public tWIILight {
 public:
  explicit tShadowPassLight(const char* pName) : tWIILight(pName) {}
  qfcamera* BeginShadowRendering(int32_t BufferIndex, const tQFScene_Extents* pBox, float Near, float Far) override {
    ++m_Begun;
    m_BufferIndex = BufferIndex;
    m_bBoxGiven = pBox != nullptr;
    if (pBox) m_Box = *pBox;
    m_Near = Near;
    m_Far = Far;
    return &m_Camera;
  }
  void EndShadowRendering() override { ++m_Ended; }
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }

  qfcamera m_Camera{};
  int32_t m_Begun = 0, m_Ended = 0;
  int32_t m_BufferIndex = -1;
  bool m_bBoxGiven = false;
  tQFScene_Extents m_Box{};
  float m_Near = 0.0f, m_Far = 0.0f;
};

// A shadow caster that notes each processing: its name, with the shadow
// camera and in the shadow pass.
std::vector<std::string> s_Processed;
class tNotedCaster : public tQFWorldNode_List {
 public:
  tNotedCaster(const char* pName, const qfcamera* pExpected) : tQFWorldNode_List(pName), m_pExpected(pExpected) {}
  void Process(qfcamera* pCamera) override {
    EXPECT_EQ(pCamera, m_pExpected) << GetName();
    EXPECT_TRUE(IsShadowPass()) << GetName();
    s_Processed.emplace_back(GetName());
  }

 private:
  const qfcamera* m_pExpected;
};

}  // namespace

// The shadow pass walks the screens from the third on, leaving out the score
// widgets; below the full shadow quality no pass runs.
TEST(MainLoop, TheShadowPassWalksTheScreensFromTheThirdWithoutTheScoreWidgets) {
  AssertRecorder Asserts;
  const int32_t SavedQuality = tQFModel::GetShadowQuality();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("Cursor", true);
  auto* pFill = new (XQMEM_NORMAL, __LINE__, __FILE__) tShadowPassLight("light_fill");
  auto* pBack = new (XQMEM_NORMAL, __LINE__, __FILE__) tWIILight("light_back");
  for (tQFAsset* pLight : std::initializer_list<tQFAsset*>{pFill, pBack}) {
    tQFAssetPool::RegisterAsset(*pLight, nullptr);
    pLight->SetFlags(static_cast<uint8_t>(pLight->GetFlags() | tQFAsset::FLAG_FINALISED));
  }
  auto* pCursorNode = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_List("cursor_0");
  GetLightsManager()->CreateLights(pCursorNode);
  ASSERT_EQ(GetLightsManager()->GetShadowCastingLight(), pFill);

  // Five screens: two backgrounds, the current one, the score widgets and
  // one over them, each with a caster of its own.
  StartMenuScreens Screens;
  tMenuLib* pLib = tMenuLib::Get();
  const char* const Names[] = {"back_0", "back_1", "current", "score_widgets", "over"};
  tMLScreen* apScreens[5];
  std::vector<tNotedCaster*> Casters;
  for (int32_t i = 0; i < 5; ++i) {
    apScreens[i] = Screens.Make("//MenuLib/Main", Names[i], true);
    Casters.push_back(new (XQMEM_NORMAL, __LINE__, __FILE__)
                          tNotedCaster((std::string(Names[i]) + "_caster").c_str(), &pFill->m_Camera));
    apScreens[i]->AddShadow(Casters.back());
  }
  tMLHistory::GoTo(apScreens[2], 0, nullptr, true);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), apScreens[2]);
  pLib->InsertScreen(apScreens[0], 0, false);
  pLib->InsertScreen(apScreens[1], 1, false);
  pLib->InsertScreen(apScreens[3], 16, false);
  pLib->InsertScreen(apScreens[4], 16, false);
  for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(pLib->GetScreenIndex(apScreens[i]), i) << Names[i];
  // Screens made in code have no styles: what their opening reports is not
  // this test's.
  Asserts.Clear();

  tQFModel::SetShadowQuality(3);
  tMain::Get().RenderShadows();
  EXPECT_EQ(s_Processed, (std::vector<std::string>{"current_caster", "over_caster"}));
  EXPECT_EQ(pFill->m_Begun, 1);
  EXPECT_EQ(pFill->m_Ended, 1);
  // The pass draws into LightBuffer0 over the box round the play area.
  EXPECT_EQ(pFill->m_BufferIndex, 0);
  ASSERT_TRUE(pFill->m_bBoxGiven);
  const float Box[6] = {pFill->m_Box.Min.X, pFill->m_Box.Min.Y, pFill->m_Box.Min.Z,
                        pFill->m_Box.Max.X, pFill->m_Box.Max.Y, pFill->m_Box.Max.Z};
  const float Expected[6] = {-4600.0f, -4600.0f, -400.0f, 4600.0f, 4600.0f, 400.0f};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Box[i], Expected[i]) << i;
  EXPECT_EQ(pFill->m_Near, 32.0f);
  EXPECT_EQ(pFill->m_Far, 15000.0f);

  s_Processed.clear();
  tQFModel::SetShadowQuality(2);
  tMain::Get().RenderShadows();
  EXPECT_TRUE(s_Processed.empty());
  EXPECT_EQ(pFill->m_Begun, 1) << "no pass below quality 3";
  tQFModel::SetShadowQuality(SavedQuality);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}
