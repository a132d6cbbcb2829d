// The screen set read on a loading thread through the custom loader while
// the main thread keeps running the menu's frames and looks up what the
// loads make.  Threads are ordered by flags they wait on, never by sleeping.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MLXMLTestSupport.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestAssets.h"
#include "Support/TestPackages.h"

namespace {

class MLScreenLoadThreads : public MLXMLFixture {};

constexpr int32_t NUM_SCREENS = 20;
constexpr int32_t NUM_CONTROLS = 50;
// Each screen defines as many styles as controls, and these animations.
constexpr int32_t NUM_ANIMS = 10;

// A screen of the set: its styles (with state elements, each naming an
// animation defined after it), its animations and a root holding one
// control of each style.
std::string ScreenText() {
  std::string Text = "<MenuLib Version='10'>";
  for (int32_t i = 0; i < NUM_CONTROLS; ++i) {
    const std::string n = std::to_string(i);
    Text += "<style Id='st" + n + "' Sets='2' Width='" + n + "' HighlightAnim='a" + std::to_string(i % NUM_ANIMS) +
            "'><state BGColour='" + n + ",0,0'/><state State='over' Set='1' FGColour='" + n + "'/></style>";
  }
  for (int32_t i = 0; i < NUM_ANIMS; ++i)
    Text += "<anim Id='a" + std::to_string(i) + "' Loop='0'><AnimKey Time='0'/><AnimKey Time='255' BoxX='0.5'/></anim>";
  Text += "<basectrl Id='croot' Style='s'>";
  for (int32_t c = 0; c < NUM_CONTROLS; ++c)
    Text += "<basectrl Id='c" + std::to_string(c) + "' Style='st" + std::to_string(c) + "'/>";
  return Text + "</basectrl></MenuLib>";
}

struct tHandshake {
  std::atomic<bool> m_Started{false};
  std::atomic<int32_t> m_Frames{0};
};

TEST_F(MLScreenLoadThreads, TheSetLoadsWhileTheMainThreadRunsFrames) {
  for (int32_t s = 0; s < NUM_SCREENS; ++s) Write("Screens/set" + std::to_string(s) + ".xml", ScreenText());
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GroupPath().c_str());
  tHandshake Handshake;
  // The first file the loading thread reads waits for one frame of the main
  // thread, so the two certainly overlap.
  tMLXML::SetLoadPollFn(
      [](int32_t, void* pData) {
        tHandshake& rHandshake = *static_cast<tHandshake*>(pData);
        if (!rHandshake.m_Started.exchange(true))
          while (rHandshake.m_Frames.load() == 0) std::this_thread::yield();
        return true;
      },
      &Handshake);
  std::vector<tMLScreen*> Loaded(NUM_SCREENS, nullptr);
  std::atomic<bool> Done{false};
  std::thread Loader([&] {
    for (int32_t s = 0; s < NUM_SCREENS; ++s) {
      const std::string Name = "set" + std::to_string(s);
      tLMCustomLoadParams Params{nullptr, Name.c_str(), pGroup, nullptr, nullptr, 0, false};
      if (tMLScreen::LMLoadFn(Params) == LM_RESULT_LOADED) Loaded[s] = static_cast<tMLScreen*>(Params.m_pData);
    }
    Done = true;
  });

  while (!Handshake.m_Started.load()) std::this_thread::yield();
  for (int32_t Frame = 0; !Done.load(); ++Frame) {
    m_pLib->Update(16.0f);
    {
      tMenuLib::tLock Lock;
      const std::string Screen = GroupPath() + "/set" + std::to_string(Frame % NUM_SCREENS);
      const std::string Control = Screen + "/c" + std::to_string(Frame % NUM_CONTROLS);
      if (tMLBaseControl* pCtrl = tMLBaseControl::Find(Control.c_str(), false)) pCtrl->DecRef();
      if (tMLStyle* pStyle = tMLStyle::Find((GroupPath() + "/s").c_str(), false)) pStyle->DecRef();
      const std::string Style = Screen + "/st" + std::to_string(Frame % NUM_CONTROLS);
      if (tMLStyle* pStyle = tMLStyle::Find(Style.c_str(), false)) pStyle->DecRef();
    }
    Handshake.m_Frames.fetch_add(1);
  }
  Loader.join();
  EXPECT_GT(Handshake.m_Frames.load(), 0);
  for (int32_t s = 0; s < NUM_SCREENS; ++s) {
    SCOPED_TRACE(s);
    ASSERT_NE(Loaded[s], nullptr);
    EXPECT_TRUE(Loaded[s]->IsLoaded());
    const tMLBaseControl* pLast = Control("set" + std::to_string(s), "c" + std::to_string(NUM_CONTROLS - 1));
    ASSERT_NE(pLast, nullptr);
    ASSERT_NE(pLast->GetStyle(), nullptr);
    EXPECT_EQ(pLast->GetStyle()->GetColour(NORMAL, 1), static_cast<uint32_t>(NUM_CONTROLS - 1) << 24 | 0xFF);
    EXPECT_NE(pLast->GetStyle()->GetHighlightAnim(), nullptr);
  }
  ExpectReports({});
  for (tMLScreen* pScreen : Loaded)
    if (pScreen) pScreen->Release();
}


// A package that a screen's description asks for stays while the screen
// lives, whatever flushes the manager's cache meanwhile (the intro flushes it
// as each of its pictures goes); a reload keeps it without reading it again,
// and the screen's end leaves it to the cache alone.
TEST_F(MLScreenLoadThreads, AScreenHoldsItsPackagesThroughCacheFlushesUntilItGoes) {
  TestAssets_Register();
  const int32_t LiveBefore = TestAsset::s_Live.load();
  const std::vector<uint8_t> Package = TestPackage("set QFAS\nasset TAST \"heldpic\"\n  u32 7\n");
  Write("heldpack.ast", std::string(Package.begin(), Package.end()));
  Write("Screens/held.xml", "<MenuLib><loadasset File='heldpack' Group='" + GroupPath() +
                                "/heldassets'/><basectrl Id='croot' Style='s'/></MenuLib>");
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GroupPath().c_str());
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  tLMFile* pFile = g_pLoadingManager->LoadFileCustom("held", pGroup, nullptr, tMLScreen::LMLoadFn, nullptr, nullptr,
                                                     nullptr);
  ASSERT_NE(pFile, nullptr);
  while (pFile->GetLoadResult() == LM_RESULT_NONE || pFile->IsPending()) {
    g_pLoadingManager->Update();
    PresentFrames(1);
  }
  g_pLoadingManager->Update();
  tMLScreen* pScreen = static_cast<tMLScreen*>(pFile->GetFileData());
  ASSERT_NE(pScreen, nullptr);
  pFile->DecRef();
  EXPECT_EQ(pScreen->GetNumHeldFiles(), 1);
  const std::string PicPath = GroupPath() + "/heldassets/heldpic";
  auto PicIsThere = [&] {
    tQFAsset* pPic = tQFAssetPool::Find(PicPath.c_str(), TestAsset::TypeID, false);
    if (pPic) pPic->DecRef();
    return pPic != nullptr;
  };

  g_pLoadingManager->FileCacheFlush();
  PresentFrames(3);
  EXPECT_TRUE(PicIsThere()) << "the flush took a package the screen holds";
  EXPECT_EQ(TestAsset::s_Live.load(), LiveBefore + 1);

  // A reload asks for the package again: the cached file is shared, never
  // read a second time, and the screen still holds it once.
  const int32_t Opens = DiscOpens("heldpack.ast");
  pScreen->Load(false);
  g_pLoadingManager->Update();
  g_pLoadingManager->FileCacheFlush();
  PresentFrames(3);
  EXPECT_EQ(pScreen->GetNumHeldFiles(), 1);
  EXPECT_EQ(DiscOpens("heldpack.ast"), Opens);
  EXPECT_TRUE(PicIsThere());

  // Once the screen goes, a flush frees the package; its assets follow by
  // the safe release, and the shut-down finds no file held.
  pScreen->Release();
  g_pLoadingManager->FileCacheFlush();
  PresentFrames(3);
  EXPECT_FALSE(PicIsThere());
  EXPECT_EQ(TestAsset::s_Live.load(), LiveBefore);
  tLoadingManager::Shutdown();
  ExpectReports({});
  tQFAssetPool::DeleteGroup((GroupPath() + "/heldassets").c_str(), false);
}

TEST_F(MLScreenLoadThreads, TheSetLoadsThroughTheLoadingManagerWhileFramesAreDrawn) {
  // Each screen first loads a package of its own into a menu group, then
  // makes its styles, animations and controls; the loading manager reads them
  // all on its thread while this thread updates and draws an open screen and
  // looks up what the loads make.
  TestAssets_Register();
  const int32_t LiveBefore = TestAsset::s_Live.load();
  for (int32_t s = 0; s < NUM_SCREENS; ++s) {
    const std::string n = std::to_string(s);
    const std::vector<uint8_t> Package = TestPackage("set QFAS\nasset TAST \"pic" + n + "\"\n  u32 " + n + "\n");
    Write("pack" + n + ".ast", std::string(Package.begin(), Package.end()));
    const std::string Load = "<loadasset File='pack" + n + "' Group='" + GroupPath() + "/assets" + n + "' Group2='" +
                             GroupPath() + "/shared'/>";
    std::string Text = ScreenText();
    Text.insert(Text.find('>') + 1, Load);
    Write("Screens/lm" + n + ".xml", Text);
  }
  MenuLibDrawing Drawing;
  tMLScreen* pOpen = MakeScreen("Open", true);
  // Laid out and drawn each frame: its root needs a style.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLStyle* pOpenStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("openstyle", "", true, 1, 60);
  pOpen->GetRoot()->SetStyle(pOpenStyle, false);
  tMenuLib::Get()->DoInsertScreen(pOpen, 0, 7, nullptr, false);
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GroupPath().c_str());
  tQFAssetGroup* pBefore = tQFAssetPool::GetCurrentGroup();
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  std::vector<tLMFile*> Files;
  for (int32_t s = 0; s < NUM_SCREENS; ++s)
    Files.push_back(g_pLoadingManager->LoadFileCustom(("lm" + std::to_string(s)).c_str(), pGroup, nullptr,
                                                      tMLScreen::LMLoadFn, nullptr, nullptr, nullptr));
  auto AllDone = [&] {
    for (tLMFile* p : Files)
      if (!p || p->GetLoadResult() == LM_RESULT_NONE) return false;
    return true;
  };
  int32_t Frames = 0;
  for (; !AllDone() || Frames < 2; ++Frames) {
    g_pLoadingManager->Update();
    m_pLib->Update(16.0f);
    m_pLib->Render(false);
    tMenuLib::tLock Lock;
    const std::string Screen = GroupPath() + "/lm" + std::to_string(Frames % NUM_SCREENS);
    if (tMLBaseControl* pCtrl = tMLBaseControl::Find((Screen + "/c" + std::to_string(Frames % NUM_CONTROLS)).c_str(), false))
      pCtrl->DecRef();
    if (tMLStyle* pStyle = tMLStyle::Find((GroupPath() + "/s").c_str(), false)) pStyle->DecRef();
    if (tMLStyle* pStyle = tMLStyle::Find((Screen + "/st" + std::to_string(Frames % NUM_CONTROLS)).c_str(), false))
      pStyle->DecRef();
  }
  g_pLoadingManager->Update();
  EXPECT_GT(Frames, 1);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pBefore);
  for (int32_t s = 0; s < NUM_SCREENS; ++s) {
    SCOPED_TRACE(s);
    const std::string n = std::to_string(s);
    ASSERT_EQ(Files[s]->GetLoadResult(), LM_RESULT_LOADED);
    tMLScreen* pScreen = static_cast<tMLScreen*>(Files[s]->GetFileData());
    ASSERT_NE(pScreen, nullptr);
    EXPECT_TRUE(pScreen->IsLoaded());
    const tMLBaseControl* pLast = Control("lm" + n, "c" + std::to_string(NUM_CONTROLS - 1));
    ASSERT_NE(pLast, nullptr);
    ASSERT_NE(pLast->GetStyle(), nullptr);
    EXPECT_NE(pLast->GetStyle()->GetHighlightAnim(), nullptr);
    // The package went into the screen's own menu group.
    tQFAssetGroup* pAssets = tQFAssetPool::GetGroup((GroupPath() + "/assets" + n).c_str());
    ASSERT_NE(pAssets, nullptr);
    tQFAsset* pPic = pAssets->FindAsset(("pic" + n).c_str(), TestAsset::TypeID);
    EXPECT_NE(pPic, nullptr);
    if (pPic) pPic->DecRef();
  }
  EXPECT_NE(tQFAssetPool::GetGroup((GroupPath() + "/shared").c_str()), nullptr);
  ExpectReports({});
  for (tLMFile* p : Files) {
    if (tMLScreen* pScreen = static_cast<tMLScreen*>(p->GetFileData())) pScreen->Release();
    p->DecRef();
  }
  // The packages stay cached until the manager goes; the files freed then
  // hand their assets to the safe release, which drops them three frame
  // swaps later.
  EXPECT_EQ(TestAsset::s_Live.load(), LiveBefore + NUM_SCREENS);
  tLoadingManager::Shutdown();
  PresentFrames(3);
  EXPECT_EQ(TestAsset::s_Live.load(), LiveBefore);
  pOpen->GetRoot()->SetStyle(nullptr, false);
  pOpenStyle->Release();
  // The packages' groups are empty now.
  for (int32_t s = 0; s < NUM_SCREENS; ++s)
    tQFAssetPool::DeleteGroup((GroupPath() + "/assets" + std::to_string(s)).c_str(), false);
}

}  // namespace
