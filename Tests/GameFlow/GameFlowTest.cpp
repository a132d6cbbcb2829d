// The game flow from start-up to the main screens over the program's save
// driver, with stand-in screens and the dialog's recorded texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFlowFixture.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "QFText/QFText.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenMainMenu.h"
#include "Screen/ScreenStartMenu.h"
#include "Screen/ScreenYesNoDialog.h"

namespace {

using GameFlow = GameFlowFixture;
using V = std::vector<std::string>;

// Sets the layer's last error once the driver is about to look at it in
// that state (the host cannot lose its device or its card).
void RunDriverToAndFail(tSaveUtil::tProcessState State, uint32_t LayerError) {
  // Polls the driver alone and fires no frame swap, so the flow takes no step meanwhile. The loop
  // stops on reaching the wanted state, before the poll that handles it, so the error set below is
  // what that poll finds. After 400 polls it gives up and the check after it fails, instead of
  // hanging.
  for (int32_t i = 0; i < 400 && GetSaveData()->GetProcessState() != State; ++i) {
    GetSaveData()->Poll();
    HostNANDWaitIdle();
  }
  ASSERT_EQ(GetSaveData()->GetProcessState(), State);
  QFSavedG_SetLastError(LayerError);
}

// Walks the whole path with nothing to load, one state at a time. Where the flow has to wait for
// something from outside, the test runs frames first to show that they alone do not move it on.
TEST_F(GameFlow, WithoutASaveFileTheFlowReachesTheMainScreens) {
  MakeScreens();
  // The main menu's content item, shown until the loaded game hides it.
  tScreenMainMenu::InitialisePreLoad();
  // Switched on by hand so that the 0 read from the menu's data source after the load is a change
  // made on the way, not the value it began with.
  tScreenMainMenu::ShowDLC(true);
  StartFlow();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(State(), tGame::InitialLoading) << "waits for start-up's loads";
  EXPECT_TRUE(Game().IsStartupCheckComplete());
  // The state asked for is dropped, not kept for later: once loading is complete the flow goes on
  // to InitialLoadingCompleted, not to the main screens.
  Game().SetState(tGame::MainGameScreens);
  EXPECT_EQ(State(), tGame::InitialLoading) << "no change while start-up loads";
  Game().SetIsInitialLoadingComplete(true);
  Frame();
  EXPECT_EQ(State(), tGame::InitialLoadingCompleted);
  Frame();
  EXPECT_EQ(State(), tGame::WaitForStartButton);
  EXPECT_EQ(FakeGameFlowScreens_Calls("FinishedLoading").size(), 1u);
  // No frame advances the fixture's fake clock, so a timer set to the current time some frames ago
  // still equals it.
  EXPECT_EQ(tScreenStartMenu::m_uAttractModeTimer, QFSys_GetTime());
  Game().OnStartScreen();
  Frame();
  Frame();
  EXPECT_EQ(State(), tGame::WaitForStartButton);

  Game().SetStartButtonPressed(true, 2);
  std::vector<tFlowState> Path;
  // Notes the state after each frame, so the comparison below checks the order and also that a
  // frame moves the flow by one state. The limit of 20 leaves room beyond the nine expected
  // states: a detour shows up as a differing path, and a flow that is stuck still ends the loop.
  while (Path.size() < 20 && State() != tGame::LoadGameStart) {
    Frame();
    Path.push_back(State());
  }
  const std::vector<tFlowState> TitlePath = {
      tGame::StartButtonIsPressed, tGame::CheckAchievementTrophyStatus, tGame::CheckGamerTag,
      tGame::CheckGamerTagCompleted, tGame::GamerTagSelectionCompleted, tGame::GamerTagNotLive,
      tGame::CheckDLCStart, tGame::CheckDLCInProcess, tGame::LoadGameStart};
  EXPECT_EQ(Path, TitlePath);
  // The mask has one bit per input user: start was pressed by user 2, so menu user 0 gets 1 << 2 =
  // 0x4. The other three menu users get no bits and so take no input.
  EXPECT_EQ(tMenuLib::Get()->GetAllowedUserMask(0), 0x4u);
  for (int32_t User = 1; User < 4; ++User) EXPECT_EQ(tMenuLib::Get()->GetAllowedUserMask(User), 0u) << User;
  EXPECT_EQ(tMain::Get().GetMenuLibUserThatOwnsTheProfile(), 2);
  EXPECT_TRUE(GetSaveData()->IsSavingEnabled());
  EXPECT_EQ(GetSaveData()->GetUser(), 2);

  ASSERT_TRUE(RunTo(tGame::AutoSaveDialogInProcess));
  EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_Success);
  EXPECT_TRUE(Dialogs().empty()) << "no file is no error";
  // Both go-tos have happened by the time the notice waits for its answer, the profile screen
  // first and the notice after it. That is why SelectGameSlot below needs no go-to of its own.
  EXPECT_EQ(GoToNames(), (V{"profile", "autosave_warning"}));
  EXPECT_EQ(FakeGameFlowScreens_Calls("HideWarningFrame"), V{"HideWarningFrame 0"});
  EXPECT_EQ(tScreenMainMenu::GetDataSource()->GetInteger(static_cast<int32_t>(tScreenMainMenu::ID_DLCV)), 0);
#if !ORBIAN_RELEASE_BUILD
  const std::string Printed = m_Asserts.Printed();
  EXPECT_NE(Printed.find("tGame ==> [LoadGameStart]\n"), std::string::npos);
  EXPECT_NE(Printed.find("tGame ==> [LoadGameCompleted] Result from GetSaveData() is 2.\n"), std::string::npos);
  EXPECT_NE(Printed.find("tGame ==> Processing ==> Load Completed.\n"), std::string::npos);
#endif

  Frame();
  EXPECT_EQ(State(), tGame::AutoSaveDialogInProcess) << "until the notice is done";
  Game().SetIsAutoSaveWarningCompleted(true);
  Frame();
  EXPECT_EQ(State(), tGame::SelectGameSlot);
  Frame();
  EXPECT_EQ(State(), tGame::SelectGameSlot) << "until a profile is chosen";
  Game().CompletedGameSlotSelection();
  Frame();
  EXPECT_EQ(State(), tGame::MainGameScreens);
  // One more frame shows that the main screens are a resting state.
  Frame();
  EXPECT_EQ(State(), tGame::MainGameScreens);
}

// Every dialog: its texts from the right table, the callback's number as
// the go-to's parameter, and whether the screen under it stays open.
TEST_F(GameFlow, EachDialogHasItsTextsAndTheCallbacksNumber) {
  MakeScreens();
  StartFlow();
  tMLSelectFunc* pCallBack = tMLSelectFunc::Find("//func/DialogCallBack");
  ASSERT_NE(pCallBack, nullptr);
  EXPECT_EQ(pCallBack, Game().GetDialogCallBack());
  // Find hands out a reference of its own, which is given back here; the flow keeps the one it
  // holds.
  pCallBack->DecRef();
  // A text that is not set comes back as its own name, as NAND_07 does in the cases below. Setting
  // these four in the main table alone therefore shows which lookups go to that table.
  tMainTestHook::SetMainText("question_yes", "Yes");
  tMainTestHook::SetMainText("question_no", "No");
  tMainTestHook::SetMainText("okay", "OK");
  tMainTestHook::SetMainText("confirm_delete", "Overwrite?");
  // The no-file load leaves the free space and the sizes known.
  GetSaveData()->SetSavingEnabled(true, 0);
  GetSaveData()->TriggerAutoload();
  RunDriver();
  struct tCase {
    void (tOrbianGame::*m_pShow)();
    V m_Texts;
    bool m_bKeep;
  };
  // NAND_02 is set by the fixture to "Free %0 blocks"; with enough room the shortfall is 0, which
  // gives "Free 0 blocks". The device error is the one case that keeps the screen under it open,
  // because one of its answers goes back to that screen.
  const tCase Cases[] = {
      {&tOrbianGame::Error_FileInvalid, {"Reset null NAND_07", "SetButtonOneText NAND_07b", "SetButtonTwoText NAND_07c"}, false},
      {&tOrbianGame::Error_InsufficientNodes, {"Reset null NAND_03", "SetButtonOneText NAND_03b", "SetButtonTwoText NAND_03c"}, false},
      {&tOrbianGame::Error_NoDevice,
       {"Reset null no_storage_saving_disabled", "SetButtonOneText Yes", "SetButtonTwoText No"}, true},
      {&tOrbianGame::Error_NotOwner, {"Reset null not_owner", "SetButtonOneText OK"}, false},
      {&tOrbianGame::DisplayNoGamerTagWarning,
       {"Reset null not_signed_in_saving_disabled", "SetButtonOneText Yes", "SetButtonTwoText No"}, false},
      {&tOrbianGame::Error_InsufficientSpace,
       {"Reset null Free 0 blocks", "SetButtonOneText NAND_02b", "SetButtonTwoText NAND_02c"}, false},
  };
  for (const tCase& rCase : Cases) {
    // Both records are emptied before each case: the texts are compared as a whole and the go-tos
    // must number exactly one, so leftovers of the case before would fail them.
    FakeGameFlowScreens_Reset();
    m_GoTos.clear();
    (Game().*rCase.m_pShow)();
    Frame();
    EXPECT_EQ(Dialogs(), rCase.m_Texts);
    ASSERT_EQ(m_GoTos.size(), 1u) << rCase.m_Texts[0];
    EXPECT_EQ(m_GoTos[0].m_Name, "profile_confirmation");
    EXPECT_EQ(tScreenYesNoDialog::ParamToCallback(m_GoTos[0].m_Data1), Game().GetDialogCallBack())
        << "the dialog's number of the flow's callback, never the asset's address";
    EXPECT_EQ(m_GoTos[0].m_bKeep, rCase.m_bKeep) << rCase.m_Texts[0];
  }
  // The overwrite question only refills the dialog already up.
  FakeGameFlowScreens_Reset();
  m_GoTos.clear();
  Game().ShowConfirmOverwriteMessage();
  Frame();
  EXPECT_EQ(Dialogs(), (V{"Reset null Overwrite?", "SetButtonOneText Yes", "SetButtonTwoText No"}));
  EXPECT_TRUE(m_GoTos.empty());
  EXPECT_FALSE(m_Asserts.Contains("Confirmation dialog screen not found"));
}

// The expected counts fit a shortfall rounded up to blocks of 131072 bytes: 65536 needed with
// 10000 free lacks 55536, so 1 block; 147456 with nothing free is 1.125 blocks, so 2; 131073 is
// one byte over a block, so 2 as well. An exact fit gives 0.
TEST_F(GameFlow, BlocksToFreeCountTheShortfallInTheConsolesBlocks) {
  struct tCase {
    uint32_t m_Size;
    int32_t m_Free;
    bool m_bExisting;
    uint32_t m_Existing;
    uint32_t m_Blocks;
  } Cases[] = {
      {65536, 0, false, 0, 1},          {65536, 10000, false, 0, 1},     {147456, 0, false, 0, 2},
      {65536, 20000, true, 40000, 1},   {65536, 65536, false, 0, 0},     {65536, 1 << 30, false, 0, 0},
      {65536, 0, false, 40000, 1},      {0x80000000u, 0x7FFFFFFF, true, 0x80000001u, 0},
      {131072 + 1, 0, false, 0, 2},
  };
  // The row with 0x80000000 guards the arithmetic. The free 0x7FFFFFFF is one byte short, so the
  // existing file has to count as room. Their sum is 0x100000000, which a 32-bit addition would
  // wrap to 0 and report as a huge shortfall instead of none.
  for (const tCase& c : Cases)
    EXPECT_EQ(tOrbianGame::BlocksToFree(c.m_Size, c.m_Free, c.m_bExisting, c.m_Existing), c.m_Blocks)
        << c.m_Size << " " << c.m_Free << " " << c.m_Existing;
}

// The damaged file brings up the dialog, and choice 2 deletes it and starts the load over. The
// second load finds no file, which is no error, so the flow goes on to the autosave notice as on a
// first start.
TEST_F(GameFlow, ACorruptFileIsDeletedAndLoadedAgain) {
  SaveFixtureFile(true);
  ToLoad();
  ASSERT_TRUE(RunTo(tGame::LoadGameCompleted));
  Frame();
  EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_FileInvalid);
  EXPECT_EQ(Dialogs(), (V{"Reset null NAND_07", "SetButtonOneText NAND_07b", "SetButtonTwoText NAND_07c"}));
  // Extra frames, because the error is still there in each of them: the flow must neither leave
  // the state nor set the dialog's texts again.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(State(), tGame::LoadGameCompleted) << "the dialog waits for its answer";
  EXPECT_EQ(Dialogs().size(), 3u) << "shown once";
  // An answer outside 1 and 2 must leave the dialog waiting, so that the press of 2 after it still
  // works.
  Press(3);
  Frame();
  EXPECT_EQ(State(), tGame::LoadGameCompleted) << "3 is no choice";
  Press(2);
  ASSERT_TRUE(RunTo(tGame::AutoSaveDialogInProcess));
  EXPECT_FALSE(HostExists("Orbian"));
  EXPECT_FALSE(HostExists("banner.bin"));
  // The dialog appears once in the list, which shows that the second load raised no error.
  EXPECT_EQ(GoToNames(), (V{"profile_confirmation", "profile", "autosave_warning"}));
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("tGame ==> Processing ==> Now Idle, Reset state back to LoadGameStart.\n"),
            std::string::npos);
#endif
}

TEST_F(GameFlow, GoingOnWithoutSavingSkipsTheAutosaveNotice) {
  SaveFixtureFile(true);
  ToLoad();
  ASSERT_TRUE(RunTo(tGame::LoadGameCompleted));
  Frame();
  Press(1);
  // Saving is off as soon as the button's function returns, before another frame runs. The flow
  // relies on this when it next chooses where to go, and passes over the notice about autosaving.
  EXPECT_FALSE(GetSaveData()->IsSavingEnabled());
  ASSERT_TRUE(RunTo(tGame::SelectGameSlot));
  EXPECT_TRUE(HostExists("Orbian")) << "nothing deleted";
  EXPECT_EQ(GoToNames(), (V{"profile_confirmation", "profile"}));
  EXPECT_TRUE(FakeGameFlowScreens_Calls("HideWarningFrame").empty());
}

TEST_F(GameFlow, NoDeviceKeepsTheTitleScreenOpenAndCanGoBackToIt) {
  // Choice 2 returns to the title screen and choice 1 goes on without saving.
  for (int32_t Choice : {2, 1}) {
    SCOPED_TRACE(Choice);
    ToLoad();
    Frame();  // the load starts
    RunDriverToAndFail(tSaveUtil::STATE_DeviceResult, QFSavedG_NoCard);
    ASSERT_TRUE(RunTo(tGame::LoadGameCompleted));
    Frame();
    EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_NoDevice);
    EXPECT_EQ(Dialogs(),
              (V{"Reset null no_storage_saving_disabled", "SetButtonOneText question_yes", "SetButtonTwoText question_no"}));
    ASSERT_FALSE(m_GoTos.empty());
    EXPECT_TRUE(m_GoTos.back().m_bKeep);
    // Read before the press, because the press itself moves the history one screen back;
    // afterwards this screen is the current one.
    tMLScreen* pUnder = tMLHistory::GetPrevScreen();
    Press(Choice);
    if (Choice == 2) {
      // No frame lies between the press and this check: the answer changes the state directly.
      EXPECT_EQ(State(), tGame::InitialLoadingCompleted);
      EXPECT_EQ(tMLHistory::GetCurrentScreen(), pUnder) << "one screen back";
      ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
      // The flag has to be cleared on the way back, or the flow would leave the title screen again
      // without a new press.
      EXPECT_FALSE(Game().IsStartButtonPressed());
    } else {
      EXPECT_FALSE(GetSaveData()->IsSavingEnabled());
      ASSERT_TRUE(RunTo(tGame::SelectGameSlot));
    }
    // Ends the round with a fresh fixture, so the next choice gets its own flow, screens and
    // records. The pair also leaves the fixture set up for the TearDown that the test framework
    // calls at the end.
    TearDown();
    SetUp();
  }
}

TEST_F(GameFlow, AFullMemoryOffersTheDataManagement) {
  // Set before the load, so the shortfall is found during the load and shown before a save is
  // tried.
  HostNANDSetQuota(1);
  ToLoad();
  ASSERT_TRUE(RunTo(tGame::LoadGameCompleted));
  Frame();
  EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_InsufficientSpace);
  const V Texts = Dialogs();
  ASSERT_EQ(Texts.size(), 3u);
  EXPECT_EQ(Texts[0].rfind("Reset null Free ", 0), 0u) << Texts[0];
  // The number depends on the sizes of the save, so the test asks only that it is not 0: the
  // placeholder was filled with a real shortfall.
  EXPECT_NE(Texts[0], "Reset null Free 0 blocks");
  // Checked before the press as well, so that the flag seen after it is known to come from the
  // answer.
  EXPECT_FALSE(MSSys_GetState().m_bRequireReturnToDataManager);
  Press(2);
  EXPECT_TRUE(MSSys_GetState().m_bRequireReturnToDataManager);
}

TEST_F(GameFlow, FatalResultsAndAMissingCardShowNothingAndGoOn) {
  struct tCase {
    tSaveUtil::tResult m_Result;
  } Cases[] = {{tSaveUtil::RES_FatalBroken}, {tSaveUtil::RES_MissingCard}};
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_Result);
    if (rCase.m_Result == tSaveUtil::RES_FatalBroken) {
      // The broken-memory case needs a good file for the load to open. The result is injected
      // after that file is written, so that it meets the load and not the write.
      SaveFixtureFile(false);
      HostNANDInjectResult(HostNANDRequest::Open, NAND_RESULT_BROKEN);
      ToLoad();
    } else {
      ToLoad();
      Frame();
      // The same layer error has two meanings depending on where it strikes. At STATE_DeviceResult
      // it becomes RES_NoDevice, which has a dialog; here, at the check for the file, it becomes
      // RES_MissingCard, which has none.
      RunDriverToAndFail(tSaveUtil::STATE_CheckExistsResult, QFSavedG_NoCard);
    }
    ASSERT_TRUE(RunTo(tGame::AutoSaveDialogInProcess));
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(tGame::m_Error, tGame::NoError);
    TearDown();
    SetUp();
  }
}

TEST_F(GameFlow, OnTheMainScreensEachSaveErrorShowsOneDialogAtATime) {
  ToMainScreens();
  // A save refused by the device: the file is bad.
  auto FailingSave = [] {
    // Injected before the save is asked for, so that the save's own open request meets it.
    // CheckForPendingSave(true) then starts the write at once instead of waiting for the spacing
    // between saves.
    HostNANDInjectResult(HostNANDRequest::Open, NAND_RESULT_NO_PERMISSION);
    GetSaveData()->SaveProgress();
    GetSaveData()->CheckForPendingSave(true);
  };
  FailingSave();
  RunDriver();
  // The driver has already finished; the flow learns of the result only in its own frames. Five of
  // them with one dialog's three texts show that the error is not raised again while it waits for
  // an answer.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_FileInvalid);
  EXPECT_EQ(Dialogs(), (V{"Reset null NAND_07", "SetButtonOneText NAND_07b", "SetButtonTwoText NAND_07c"}));
  EXPECT_EQ(tGame::m_Error, tGame::Error);
  Press(1);
  // The answer takes two steps: the press sets Processed, and the flow's next frame turns that
  // into NoError and clears the driver's result. Until then a new error would not be shown.
  EXPECT_EQ(tGame::m_Error, tGame::Processed);
  Frame();
  EXPECT_EQ(tGame::m_Error, tGame::NoError);
  EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_Success);

  // Saving again, and failing again: a second dialog.
  GetSaveData()->SetSavingEnabled(true, 2);
  FakeGameFlowScreens_Reset();
  FailingSave();
  RunDriver();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Dialogs().size(), 3u);
  Press(1);
  Frame();

  // A missing card stays reported: nothing more is shown until the title
  // screen is entered again.
  GetSaveData()->SetSavingEnabled(true, 2);
  FakeGameFlowScreens_Reset();
  SaveNow();
  RunDriverToAndFail(tSaveUtil::STATE_CheckExistsResult, QFSavedG_NoCard);
  RunDriver();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_MissingCard);
  // The error is recorded though no dialog is up, so there is no press to move it to Processed.
  // The failing save below therefore shows nothing either, and entering the title screen is what
  // resets it.
  EXPECT_EQ(tGame::m_Error, tGame::Error);
  FailingSave();
  RunDriver();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(Dialogs().empty());
  Game().OnStartScreen();
  ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
  EXPECT_EQ(tGame::m_Error, tGame::NoError);
}

TEST_F(GameFlow, NoDeviceWhileSavingIsOffShowsNothing) {
  ToMainScreens();
  GetSaveData()->SetSavingEnabled(false, -1);
  // The free-space check runs even with saving off, which is how a device error can arise here at
  // all. The same error during the load does show a dialog.
  GetSaveData()->TriggerFreespace();
  RunDriverToAndFail(tSaveUtil::STATE_DeviceResult, QFSavedG_NoCard);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Game().GetCurrentError(), tSaveUtil::RES_NoDevice);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(GameFlow, NothingMovesWhileThePauseMenuIsOpen) {
  MakeScreens();
  StartFlow();
  Game().SetIsInitialLoadingComplete(true);
  // Set before the first frame, so the flow must still be in its very first state after five of
  // them.
  tScreenGameOptions::m_PauseMenuState = 1;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(State(), tGame::InitialChecks);
  // This is a static that outlives the flow, so it has to be back at 0 for the tests that follow
  // as well.
  tScreenGameOptions::m_PauseMenuState = 0;
  ASSERT_TRUE(RunTo(tGame::WaitForStartButton));

  EXPECT_EQ(tGame::Poll(nullptr, nullptr), 0) << "no object, nothing";
}

// A flow whose start step polls the flow again from inside.
class tReentrantGame : public tOrbianGame {
 public:
  // Runs the normal step first and then polls the flow with the function the frame swap calls. If
  // that inner poll did a step, the state noted afterwards would have moved on or this function
  // would have been entered again.
  void StartButtonPressed() override {
    ++m_Calls;
    tOrbianGame::StartButtonPressed();
    tGame::Poll(nullptr, this);
    m_StateInside = GetState();
  }
  int m_Calls = 0;
  // Starts at a state other than the expected one, so an override that was never called cannot
  // pass for a good result.
  tState m_StateInside = InitialChecks;
};

TEST_F(GameFlow, APollFromInsideAStepDoesNothing) {
  MakeScreens();
  // StartFlow would build a plain tOrbianGame, so its steps are done by hand here. The fixture's
  // pointer owns the object; the raw one is kept to reach the members added above.
  auto* pGame = new tReentrantGame;
  m_pGame.reset(pGame);
  pGame->Initialise();
  pGame->SetIsInitialLoadingComplete(true);
  ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
  pGame->SetStartButtonPressed(true, 1);
  // The first frame takes the flow into StartButtonIsPressed and the second runs that state's
  // step, with the poll inside it.
  Frame();
  Frame();
  EXPECT_EQ(pGame->m_Calls, 1);
  EXPECT_EQ(pGame->m_StateInside, tGame::StartButtonIsPressed);
  EXPECT_EQ(State(), tGame::CheckAchievementTrophyStatus);
}

TEST_F(GameFlow, TheTitleScreenForcesOutAPendingSaveAndWaitsForStart) {
  ToMainScreens();
  // Find takes a reference, which the DecRef on the same screen gives back. The update is then
  // removed by hand, so that its absence at the end shows that the second visit did not leave it
  // set again.
  EXPECT_EQ(tMLScreen::Find("//Menulib/Main/startmenu", false)->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME), true);
  m_pStart->DecRef();
  m_pStart->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  GetSaveData()->SaveProgress();
  ASSERT_TRUE(GetSaveData()->IsSavePending());
  Game().OnStartScreen();
  // This one frame starts the write, so the save is no longer pending, but the flow stays where it
  // is until the driver is done.
  Frame();
  EXPECT_EQ(State(), tGame::InitialLoadingCompleted) << "waits while the save is written";
  EXPECT_FALSE(GetSaveData()->IsSavePending());
  ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
  EXPECT_TRUE(HostExists("Orbian"));
  EXPECT_EQ(FakeGameFlowScreens_Calls("FinishedLoading").size(), 3u) << "start-up, two title screens";
  EXPECT_FALSE(Game().IsStartButtonPressed());
  EXPECT_EQ(GetSaveData()->GetUser(), -1) << "saving on, for nobody yet";
  Frame();
  EXPECT_FALSE(m_pStart->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME)) << "the title screen is refreshed once";
}

TEST_F(GameFlow, ThreeSecretNamesOpenTheHiddenModesWindow) {
  StartFlow();
  // All three slots must match exactly: in the second round the third slot holds "gadzooks" and
  // the mode is refused. The matching round goes first, so the second also shows that an open
  // window is closed again, from 0 back to -1.
  for (int32_t Named : {3, 2}) {
    for (int32_t Slot = 0; Slot < 3; ++Slot)
      GetSaveData()->GetProfile(Slot)->SetPlayerName(Slot < Named ? "gadzook!" : "gadzooks");
    Game().CheckProfile();
    if (Named == 3) {
      EXPECT_EQ(Game().GetCheatMode(), 0);
      EXPECT_EQ(Game().GetCheatModeTimer(), QFSys_GetTime() + 30000u);
    } else {
      EXPECT_EQ(Game().GetCheatMode(), -1);
    }
  }
  // The names were put into the save data, which the flow does not own and which outlasts this
  // test.
  GetSaveData()->ResetAllChunks();
}

TEST_F(GameFlow, TheDialogScreenReadAfterTheFlowStartsIsTheOneItShows) {
  // Start-up initialises the flow before the screen set "main" is read.
  StartFlow();
  EXPECT_FALSE(m_Asserts.Contains("Confirmation dialog screen not found"));
  // The flow can hold a dialog before it has been read: it gets an object that is not loaded yet,
  // and a lookup by name finds that same object.
  tMLScreen* pPlaceholder = Game().GetDialogScreen();
  ASSERT_NE(pPlaceholder, nullptr);
  EXPECT_FALSE(pPlaceholder->IsLoaded());
  tMLScreen* pFound = tMLScreen::Find("//MenuLib/Main/profile_confirmation", false);
  EXPECT_EQ(pFound, pPlaceholder);
  if (pFound) pFound->DecRef();

  // A set whose description loads the dialog fills the placeholder in place.
  m_Root.Write("disc/Screens/main.xml",
               "<MenuLib><loadscreen Screen='profile_confirmation'/><basectrl Id='croot' Style='s'/></MenuLib>");
  m_Root.Write("disc/Screens/profile_confirmation.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
  HostDVDSetFolders(m_Root.Path() + "/disc", m_Root.Path() + "/out");
  tQFAssetPool::CreateGroup("//MenuLib", true);
  // The style has to exist before the screens are read, because both descriptions name it.
  tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("s", nullptr, true, 0, 0);
  tQFAssetPool::SetSecondarySearchGroup(tQFAssetPool::GetCurrentGroup());
  // Building this screen reads main.xml, whose loadscreen entry reads the dialog in turn. The
  // flow's pointer must stay valid through that, so the dialog has to be filled in place and not
  // replaced by a second object.
  tMLScreen* pMain = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("Main", true, true);
  tQFAssetPool::SetSecondarySearchGroup(nullptr);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  EXPECT_EQ(Game().GetDialogScreen(), pPlaceholder);
  EXPECT_TRUE(pPlaceholder->IsLoaded()) << m_Asserts.Describe();
  EXPECT_FALSE(m_Asserts.Contains("Confirmation dialog screen not found"));
  Game().Error_FileInvalid();
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pPlaceholder);
  // No frame performs this go-to, and the screen is released just below, so the request is dropped
  // first.
  tMenuLib::m_pGoToScreen = nullptr;
  // These objects are not in the fixture's lists and have to be released here; the style goes
  // after the screens that use it.
  tMLScreen::Release(tQFAssetPool::GetGroup("//MenuLib/Main"));
  pMain->Release();
  pStyle->Release();
  tMLXML::ReleaseCache();
}

TEST_F(GameFlow, WithoutTheDialogScreenAnErrorIsReportedAndNothingShown) {
  MakeScreens(false);
  StartFlow();
  // A missing dialog is no error when the flow starts, since it may be read later. It is reported
  // once a dialog is really needed, as the check further down shows.
  EXPECT_FALSE(m_Asserts.Contains("Confirmation dialog screen not found"));
  SaveFixtureFile(true);
  FakeGameFlowScreens_Reset();
  Game().SetIsInitialLoadingComplete(true);
  ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
  Game().SetStartButtonPressed(true, 0);
  ASSERT_TRUE(RunTo(tGame::LoadGameCompleted));
  for (int i = 0; i < 5; ++i) Frame();
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Confirmation dialog screen not found"));
#endif
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(State(), tGame::LoadGameCompleted) << "waits for an answer that cannot come";
  EXPECT_EQ(GoToNames(), V{});
}

// Count of the flow's registrations in the frame-swap list.
int32_t PollRegistrations(tGame* pGame) {
  int32_t Count = 0;
  // Function and user data must both match, so other functions in the list and other flow objects
  // are not counted.
  for (tQFCallBack::tQFCallBackFn* p = g_QFCB_FrameSwap.GetFirstFn(); p; p = p->GetNext())
    if (p->m_pFn == &tGame::Poll && p->m_pUserData == pGame) ++Count;
  return Count;
}

// A return to the title screen must not add the flow's poll to the list again: with two
// registrations one frame would take two steps, and the states would rush past the checks below.
TEST_F(GameFlow, ReturnsToTheTitleScreenStepTheFlowOncePerFrame) {
  MakeScreens();
  StartFlow();
  Game().SetIsInitialLoadingComplete(true);
  ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
  for (int Return = 0; Return < 3; ++Return) {
    Game().OnStartScreen();
    ASSERT_TRUE(RunTo(tGame::WaitForStartButton));
  }
  EXPECT_EQ(PollRegistrations(&Game()), 1);
  // One frame, one step: from the title screen's start to the next state.
  Game().SetStartButtonPressed(true, 0);
  Frame();
  EXPECT_EQ(State(), tGame::StartButtonIsPressed);
  Frame();
  EXPECT_EQ(State(), tGame::CheckAchievementTrophyStatus);
  // The address is kept only to be compared with the list's entries after the object is gone; it
  // is not followed.
  tGame* pGame = &Game();
  m_pGame.reset();
  EXPECT_EQ(PollRegistrations(pGame), 0);
}

}  // namespace
