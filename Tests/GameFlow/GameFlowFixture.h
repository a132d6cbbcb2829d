// The game flow over the program's save system and driver, the save-data
// layer in a temporary save folder, and the menu library with stand-in
// screens built in code ("startmenu", "profile", "autosave_warning" and the
// dialog "profile_confirmation" in "//MenuLib/Main").  A frame polls the
// driver as the main loop does, fires g_QFCB_FrameSwap (the flow's poll),
// notes the screen change the frame asked for and performs it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCallBack/QFCallBack.h"
#include "QFSavedG/SavedGTestSupport.h"
#include "QFSys/MSSys.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Support/FakeClock.h"
#include "Support/Fakes/FakeGameFlowScreens.h"
#include "Support/MainTestHook.h"
#include "Support/MenuScreens.h"
#include "XQMem/XQMem.h"

using tFlowState = tGame::tState;

class GameFlowFixture : public SavedGFixture {
 protected:
  static constexpr const char* GROUP = "//MenuLib/Main";

  void SetUp() override {
    SavedGFixture::SetUp();
    Initialise();
    static bool s_bMenuLib = false;
    if (!s_bMenuLib) {
      s_bMenuLib = true;
      tMenuLib::Get()->Initialise(nullptr, false);
    }
    // The program's chunks, as start-up registers them (once per process).
    if (!GetSaveData()->IsCommitted()) tMain::Get().RegisterSaveChunks();
    tMainTestHook::ClearTRCTexts();
    tMainTestHook::ClearMainTexts();
    tMainTestHook::SetTRCText("NAND_02", "Free %0 blocks");
    FakeGameFlowScreens_Reset();
    tGame::m_Error = tGame::NoError;
    tOrbianGame::m_OverwritePrompt = true;
    MSSys_ResetState();
    MSSys_EnableConsoleButtons();
    tQFAssetPool::CreateGroup(GROUP, true);
    m_pButton = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("flow_button", nullptr, tMLBaseControl::BASE, false);
    m_Asserts.Clear();
  }

  void TearDown() override {
    RunDriver();
    EXPECT_FALSE(GetSaveData()->IsSavePending()) << "a save was asked for and never written";
    m_pGame.reset();
    MenuScreens_CloseAll(tMenuLib::Get());
    tMLHistory::m_spCurrentScreen = nullptr;
    tMenuLib::m_pGoToScreen = nullptr;
    tMenuLib::m_Data1 = 0;
    tMenuLib::m_sKeepCurScreenOpen = false;
    for (tMLScreen* pScreen : m_Screens) pScreen->Release();
    for (tMLBaseControl* pRoot : m_Roots) QFDelete(pRoot);
    QFDelete(m_pButton);
    m_Screens.clear();
    m_Roots.clear();
    m_GoTos.clear();
    m_pButton = nullptr;
    m_pStart = nullptr;
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (GetSaveData()->IsSavingEnabled()) GetSaveData()->SetSavingEnabled(false, -1);
    MSSys_ResetState();
    SavedGFixture::TearDown();
  }

  // A screen of the group with a root, so that the history can show it.
  tMLScreen* MakeScreen(const char* pName) {
    tMLBaseControl* pRoot = nullptr;
    tMLScreen* pScreen = MenuScreens_MakeStandIn(GROUP, pName, &pRoot);
    m_Screens.push_back(pScreen);
    m_Roots.push_back(pRoot);
    return pScreen;
  }
  void MakeScreens(bool bDialog = true) {
    m_pStart = MakeScreen("startmenu");
    MakeScreen("profile");
    MakeScreen("autosave_warning");
    if (bDialog) MakeScreen("profile_confirmation");
  }

  // A fresh flow object, initialised as start-up does.
  void StartFlow() {
    m_pGame = std::make_unique<tOrbianGame>();
    m_pGame->Initialise();
  }
  tOrbianGame& Game() { return *m_pGame; }
  tFlowState State() const { return m_pGame->GetState(); }

  void Frame() {
    GetSaveData()->Poll();
    g_QFCB_FrameSwap.CallFns(nullptr);
    if (tMLScreen* pTo = tMenuLib::GetGoToScreen()) {
      m_GoTos.push_back({pTo->GetName(), tMenuLib::GetGoToData1(), tMenuLib::GetKeepCurScreenOpen()});
      tMenuLib::DoGoTo();
    }
    HostNANDWaitIdle();
  }
  // Frames until the flow is in that state (false after too many).
  bool RunTo(tFlowState Want, int32_t MaxFrames = 300) {
    for (int32_t i = 0; i < MaxFrames && State() != Want; ++i) Frame();
    return State() == Want;
  }
  // Polls the driver alone until it is idle.
  void RunDriver() {
    for (int32_t i = 0; i < 400 && GetSaveData()->Busy(); ++i) {
      GetSaveData()->Poll();
      HostNANDWaitIdle();
    }
  }

  // From start-up to the load of the saved game by input user 2, the
  // title screen having been entered.
  void ToLoad() {
    MakeScreens();
    StartFlow();
    Game().SetIsInitialLoadingComplete(true);
    ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
    Game().OnStartScreen();
    ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
    // The title screen is up when start is pressed.
    tMLHistory::GoTo(m_pStart, 0, nullptr, true);
    Game().SetStartButtonPressed(true, 2);
    ASSERT_TRUE(RunTo(tGame::LoadGameStart));
  }
  // Through the autosave notice and the profile choice to the main screens.
  void ToMainScreens() {
    ToLoad();
    ASSERT_TRUE(RunTo(tGame::AutoSaveDialogInProcess));
    Game().SetIsAutoSaveWarningCompleted(true);
    Game().CompletedGameSlotSelection();
    ASSERT_TRUE(RunTo(tGame::MainGameScreens));
  }

  // Presses the dialog's button of that select parameter (the dialog's
  // buttons call the flow's select function).
  void Press(int32_t Choice) {
    tMLSelectFunc* pFn = Game().GetDialogCallBack();
    ASSERT_NE(pFn, nullptr);
    m_pButton->SetSelectFnParam(Choice);
    pFn->Call(m_pButton, nullptr, ACTION_MAINACTION, 0);
  }

  // The dialogs shown: their message and buttons, as the texts were set.
  std::vector<std::string> Dialogs() const {
    std::vector<std::string> Out;
    for (const std::string& Line : FakeGameFlowScreens_Calls())
      if (Line.rfind("Reset ", 0) == 0 || Line.rfind("SetButton", 0) == 0) Out.push_back(Line);
    return Out;
  }
  std::vector<std::string> GoToNames() const {
    std::vector<std::string> Out;
    for (const tGoTo& rGoTo : m_GoTos) Out.push_back(rGoTo.m_Name);
    return Out;
  }

  // A saved game in the save folder, written by the driver (with one byte
  // of its payload changed when bCorrupt), saving disabled again after.
  void SaveFixtureFile(bool bCorrupt) {
    GetSaveData()->SetSavingEnabled(true, 0);
    GetSaveData()->TriggerAutoload();
    RunDriver();
    SaveNow();
    RunDriver();
    ASSERT_EQ(GetSaveData()->GetResult(), tSaveUtil::RES_Success);
    if (bCorrupt) {
      std::string File = HostRead("Orbian");
      ASSERT_GT(File.size(), 200u);
      File[File.size() / 2] ^= 0x5A;
      HostWrite("Orbian", File);
    }
    GetSaveData()->SetSavingEnabled(false, -1);
  }

  // A save of the program's data, written now.
  void SaveNow() {
    GetSaveData()->SaveProgress();
    GetSaveData()->CheckForPendingSave(true);
  }

  struct tGoTo {
    std::string m_Name;
    int32_t m_Data1;
    bool m_bKeep;
  };
  FakeClock m_Clock{OSMillisecondsToTicks(7000000)};
  std::unique_ptr<tOrbianGame> m_pGame;
  std::vector<tGoTo> m_GoTos;
  std::vector<tMLScreen*> m_Screens;
  std::vector<tMLBaseControl*> m_Roots;
  tMLScreen* m_pStart = nullptr;
  tMLBaseControl* m_pButton = nullptr;
};
