// The profile select screen over the real menu library, save system and
// profile-name keyboard, with stand-in screens for the dialog and the main
// menu.
#include <cstring>
#include <string>

#include "DB/DBPackage.h"
#include "Keyboard/KeyboardManager.h"
#include "QFInput/QFInput.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/FrontEndScreenFixture.h"
#include "Screen/KeyboardLoads.h"
#include "Screen/ScreenProfile.h"
#include "Screen/ScreenYesNoDialog.h"
#include "Support/MainTestHook.h"

namespace {

// Drives the profile screen by its own entry points: slot choices go through its select function,
// typed names through keyboard frames, and answers through the callback the open dialog holds.
// Much of the state is static or shared, so the fixture sets a known start before a test and lets
// go of it afterwards. A change of screen takes two steps: a call records the target, which
// GetGoToScreen shows, and DoGoTo carries it out. Tests therefore check the target first and press
// the dialog's buttons after DoGoTo. One test is built for release builds and another for the
// rest, as their error handling differs.
typedef tScreenProfile tSP;

class ScreenProfile : public FrontEndScreenFixture {
 protected:
  void SetUp() override {
    FrontEndScreenFixture::SetUp();
    tScreenYesNoDialog::InitialisePreLoad();
    tSP::InitialisePreLoad();
    m_pProfile = MakeScreen("profile");
    m_pDialog = MakeScreen("profile_confirmation");
    m_pMainMenu = MakeScreen("mainmenu");
    tScreenYesNoDialog::InitialisePostLoad();
    tSP::InitialisePostLoad();
    tMainTestHook::SetMainText("empty_slot", "Empty slot %0");
    // In these texts %0 takes the value and %% leaves one percent sign, so a progress of 40 reads
    // "40% complete".
    tMainTestHook::SetMainText("percentage_complete", "%0%% complete");
    tMainTestHook::SetMainText("total_play_time", "$0 hours");
    tMainTestHook::SetMainText("game_difficulty_medium", "Medium");
    tMainTestHook::SetMainText("delete_profile_question", "Delete?");
    m_pSave = GetSaveData();
    for (int32_t i = 0; i < tSP::SLOTS; ++i) m_pSave->GetProfile(i)->Initialise(-1);
    m_pSave->GetProfile(0)->Clear();
    // No profile is active at the start, so an index of 0 or more later on comes from the test's
    // own choice.
    m_pSave->SetActiveProfile(-1);
    // The selected slot is kept apart from the active profile. Starting on 1 makes the entry test
    // show the second row, "Empty slot 2".
    tSP::SetSelectedProfile(1);
    tKeyboardManager::Get()->Reset(false);
    m_pDS = tSP::GetDataSource();
    // Cleared last, so that reports made while setting up don't count against a test.
    m_Asserts.Clear();
  }
  // The order matters: the keyboard is reset before the screen's update runs, and the dialog's
  // static screen pointer is cleared before the base fixture tears down.
  void TearDown() override {
    tKeyboardManager::Get()->Reset(false);
    // A name entry the test left open ends as a keyboard closed without a
    // name, which the screen's next frame lets go of: later tests start
    // with no new profile selected.
    tSP::ProfileScreenUpdate(m_pProfile, 0, nullptr, nullptr, nullptr);
    tScreenYesNoDialog::m_pScreen = nullptr;
    tMainTestHook::ClearMainTexts();
    FrontEndScreenFixture::TearDown();
  }

  // GoTo records the target and DoGoTo makes the change, so after this no target is pending and a
  // test can expect GetGoToScreen to be null until the screen asks for another.
  void Enter() {
    tMenuLib::GoTo(m_pProfile, 0, false);
    DoGoTo();
    m_pProfile->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  }
  // A choice of row Row through the slots' select function.
  void Choose(int32_t Row, tAction Action = ACTION_MAINACTION, tMLBaseControl* pCtrl = nullptr) {
    // The row is given twice, in the data source's SPNo and as the button's parameter, so both
    // agree whichever one is read. Passing ACTION_CHECKED with a checked control stands for a
    // highlight instead of a choice.
    m_pDS->SetInteger(static_cast<int32_t>(tSP::ID_SPNO), Row);
    tSP::SelectProfile(pCtrl ? pCtrl : MakeButton("slot", Row), nullptr, Action, 0, m_pDS);
  }
  // A press of the open dialog's button 1, 2 or 3.
  void Press(int32_t Button) {
    // The callback is read at each press, so it belongs to whatever opened the dialog last. The
    // number given to the button tells the callback which answer was chosen.
    tMLSelectFunc* pFn = tScreenYesNoDialog::m_pBtnCallback;
    ASSERT_NE(pFn, nullptr);
    pFn->Call(MakeButton("button", Button), nullptr, ACTION_MAINACTION, 0);
  }
  // Keyboard frames, as the main loop runs them, and the screen's update.
  void Frames(int32_t Count) {
    // The keyboard runs before the screen's update, so a name finished in a frame is picked up in
    // that same frame. A closed keyboard is not run, but the screen still gets its update.
    for (int32_t i = 0; i < Count; ++i) {
      if (!GetKeyboard()->IsClosed()) GetKeyboard()->ProcessKeyboard();
      tSP::ProfileScreenUpdate(m_pProfile, 0, nullptr, nullptr, nullptr);
    }
  }
  // A missing variable or a null text comes back as "<null>", which keeps it apart from a text
  // that is present but empty.
  std::string Name(int32_t Slot) {
    const tQFVars::tVar* pVar = m_pDS->tQFVars::FindVar("ProfileNames");
    const char* p = pVar ? pVar->GetString(m_pDS->GetValues(), Slot) : nullptr;
    return p ? p : "<null>";
  }
  int32_t DSInt(uint32_t ID) { return Int(m_pDS, ID); }
  // Reports of the screen's own code (the stand-in screens have no styles,
  // which the menu library reports as it lays them out).
  int32_t ScreenReports() const {
    int32_t Count = 0;
    // Finding the prefix at position 0 means the file name starts with it, so a report from a file
    // that merely contains "Screen" further on is not counted.
    for (const RecordedAssert& rAssert : m_Asserts.Asserts())
      if (rAssert.m_File.rfind("Screen", 0) == 0 || rAssert.m_File.rfind("Keyboard", 0) == 0) ++Count;
    return Count;
  }

  tMLScreen* m_pProfile = nullptr;
  tMLScreen* m_pDialog = nullptr;
  tMLScreen* m_pMainMenu = nullptr;
  tOrbianSaveSystem* m_pSave = nullptr;
  tMLDS* m_pDS = nullptr;
};

TEST_F(ScreenProfile, EnteringShowsEmptySlotsNumberedAndAnActiveSlotsProgress) {
  // Slot 2 is filled while slot 1 stays selected, so the test sees a named row in the list and an
  // empty slot's details at the same time.
  tProfile* pActive = m_pSave->GetProfile(2);
  pActive->SetPlayerName("Ada");
  pActive->Activate();
  pActive->SetProgress(40);
  pActive->SetDifficulty(tProfile::DIFFICULTY_ADULT);
  Enter();
  EXPECT_EQ(Name(0), "Empty slot 1");
  EXPECT_EQ(Name(1), "Empty slot 2");
  EXPECT_EQ(Name(2), "Ada");
  // The selected slot (1) is empty: no progress or play time, difficulty 1.
  EXPECT_EQ(Str(m_pDS, tSP::ID_PROG), "");
  EXPECT_EQ(Str(m_pDS, tSP::ID_PTME), "");
  EXPECT_EQ(DSInt(tSP::ID_DIFF), 1);
  EXPECT_EQ(Str(m_pDS, tSP::ID_SPFL), "Empty slot 2");
  EXPECT_EQ(DSInt(tSP::ID_SPNO), 1);
  EXPECT_EQ(DSInt(tSP::ID_DTGL), 1);
  // Highlighting the active slot shows its progress.
  tMLBaseControl* pRow = MakeButton("slot3", 2);
  // Checking the row and sending ACTION_CHECKED takes the highlight path: the details change to
  // slot 2 with no dialog or keyboard needed.
  pRow->SetChecked(true);
  Choose(2, ACTION_CHECKED, pRow);
  EXPECT_EQ(Str(m_pDS, tSP::ID_PROG), "40% complete");
  // The profile has no play time yet, and the text carries one decimal even for zero.
  EXPECT_EQ(Str(m_pDS, tSP::ID_PTME), "0.0 hours");
  EXPECT_EQ(DSInt(tSP::ID_DIFF), tProfile::DIFFICULTY_ADULT);
  EXPECT_EQ(Str(m_pDS, tSP::ID_SPFL), "Ada");
  EXPECT_EQ(ScreenReports(), 0) << m_Asserts.Describe();
}

// Follows a new profile from slot to main menu. The name is stored when the keyboard closes, but
// the profile counts as active only after button 1 of the confirmation.
TEST_F(ScreenProfile, ANewNameTypedAndConfirmedCreatesTheProfileAndGoesToTheMainMenu) {
  Enter();
  Choose(0);
  EXPECT_TRUE(tSP::IsNewProfileSelected());
  ASSERT_FALSE(GetKeyboard()->IsClosed()) << "the keyboard opens for the name";
  // Choosing the slot already makes it the active index, before a name exists; the name typed next
  // goes to that profile.
  EXPECT_EQ(m_pSave->GetActiveProfileIndex(), 0);
  HostTextInputType("Orb");
  Frames(1);
  // The carriage return ends the entry. One frame is enough for the keyboard to close and for the
  // screen to take the name and open the dialog.
  HostTextInputType("\r");
  Frames(1);
  EXPECT_TRUE(GetKeyboard()->IsClosed());
  EXPECT_FALSE(tSP::IsNewProfileSelected());
  // The confirmation is open with the name as its title.
  EXPECT_EQ(tMenuLib::GetGoToScreen(), m_pDialog);
  EXPECT_STREQ(tScreenYesNoDialog::m_Title, "Orb");
  EXPECT_STREQ(m_pSave->GetProfile(0)->GetPlayerName(), "Orb");
  EXPECT_STREQ(GetKeyboard()->GetInputText(), "") << "the text is taken once";
  DoGoTo();
  Press(1);
  EXPECT_TRUE(m_pSave->GetProfile(0)->IsActive());
  EXPECT_EQ(tMenuLib::GetGoToScreen(), m_pMainMenu);
  EXPECT_TRUE(GetKeyboard()->IsClosed());
  EXPECT_EQ(GetKeyboard()->GetKit(), nullptr) << "creating resets the keyboard";
}

// Runs both ways of ending without a name and expects the same result: no dialog, an inactive
// profile and the slot list showing again.
TEST_F(ScreenProfile, CancellingOrAnEmptyNameReturnsToSlotChoice) {
  for (const char* pEnd : {"cancel", "empty"}) {
    SCOPED_TRACE(pEnd);
    Enter();
    Choose(1);
    ASSERT_FALSE(GetKeyboard()->IsClosed());
    // The cancel case types a name first, to show that cancelling drops text already entered. The
    // empty case sends just the carriage return, which the frames below handle.
    HostTextInputType(std::strcmp(pEnd, "cancel") == 0 ? "Zed" : "\r");
    if (std::strcmp(pEnd, "cancel") == 0) {
      Frames(1);
      // The kit's cancel key, by its event.
      textinput::extend::memo::Manager* pKit = GetKeyboard()->GetKit();
      ASSERT_NE(pKit, nullptr);
      const int32_t Keys = pKit->getKeyCount();
      // The key is found by its code and pressed at the centre of its rectangle, so the test
      // doesn't depend on the layout. If no key had that code, the keyboard would stay open and
      // the check below would fail.
      for (int32_t k = 0; k < Keys; ++k)
        if (pKit->getKey(k).m_Code == textinput::extend::memo::Manager::KEY_CANCEL) {
          const auto& rKey = pKit->getKey(k);
          pKit->updateInput(0, (rKey.m_X0 + rKey.m_X1) / 2, (rKey.m_Y0 + rKey.m_Y1) / 2, textinput::BUTTON_A,
                            textinput::BUTTON_A, 0);
        }
    }
    Frames(2);
    EXPECT_TRUE(GetKeyboard()->IsClosed());
    EXPECT_FALSE(tSP::IsNewProfileSelected());
    // The screen has used up the cancel by now; a flag left set could be taken for the answer to a
    // later entry.
    EXPECT_FALSE(GetKeyboard()->InputCancelled());
    EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr) << "no dialog";
    EXPECT_EQ(DSInt(tSP::ID_DTGL), 1);
    EXPECT_FALSE(m_pSave->GetProfile(1)->IsActive());
    // The second pass needs a keyboard that starts afresh.
    GetKeyboard()->Reset(false);
  }
}

TEST_F(ScreenProfile, ChoosingWhileTheKeyboardLoadsOrAnotherRowDoesNothing) {
  Enter();
  // Holding the loads keeps the keyboard busy, so the same choice can be tried before and after
  // they finish.
  KeyboardLoads_Hold();
  ASSERT_TRUE(tKeyboardManager::BusyLoadingFiles());
  Choose(0);
  EXPECT_TRUE(GetKeyboard()->IsClosed());
  EXPECT_FALSE(tSP::IsNewProfileSelected());
  KeyboardLoads_Finish();
  Choose(0);
  EXPECT_FALSE(GetKeyboard()->IsClosed()) << "once loaded, the keyboard opens";
  // Closes the keyboard opened just above; otherwise the closed checks in the loop below would
  // fail whatever the rows did.
  GetKeyboard()->Reset(false);

  // 'SPNo' outside the three slots (a faulty description).
  for (int32_t Row : {3, -1}) {
    // The earlier choice made slot 0 active, so the index goes back to -1 before each row. 3 is
    // the first row past the slots and -1 the one before them.
    m_pSave->SetActiveProfile(-1);
    Choose(Row);
    EXPECT_EQ(m_pSave->GetActiveProfileIndex(), -1) << Row;
    EXPECT_TRUE(GetKeyboard()->IsClosed()) << Row;
  }
  EXPECT_EQ(ScreenReports(), 0) << m_Asserts.Describe();
}

// Takes one filled slot through the dialog's three answers. Press counts from 1 and m_Button from
// 0, so Press(1) answers m_Button[0], load, and Press(3) answers m_Button[2], delete.
TEST_F(ScreenProfile, AnActiveSlotLoadsCancelsOrDeletesThroughItsDialog) {
  tProfile* pAda = m_pSave->GetProfile(2);
  pAda->SetPlayerName("Ada");
  pAda->Activate();
  Enter();
  Choose(2);
  EXPECT_TRUE(tSP::IsLoadExistingProfile());
  EXPECT_EQ(tMenuLib::GetGoToScreen(), m_pDialog);
  EXPECT_STREQ(tScreenYesNoDialog::m_Title, "Ada");
  EXPECT_STREQ(tScreenYesNoDialog::m_Button[0], "load_profile");
  EXPECT_STREQ(tScreenYesNoDialog::m_Button[2], "delete_profile");
  DoGoTo();
  // Cancel: back to the slots, the row back on the selected slot.
  Press(2);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), m_pProfile);
  EXPECT_EQ(DSInt(tSP::ID_SPNO), 2);
  DoGoTo();
  // Delete asks first, in the same dialog; yes empties the profile.
  Choose(2);
  DoGoTo();
  Press(3);
  // From here the same dialog asks the delete question, so button 1 means yes to deleting instead
  // of loading.
  EXPECT_TRUE(tSP::IsDeleteProfile());
  EXPECT_STREQ(tScreenYesNoDialog::m_Text, "Delete?");
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr) << "the dialog stays";
  Press(1);
  EXPECT_FALSE(tSP::IsDeleteProfile());
  EXPECT_FALSE(pAda->IsActive());
  EXPECT_STREQ(pAda->GetPlayerName(), "");
  EXPECT_EQ(tMenuLib::GetGoToScreen(), m_pProfile);
  DoGoTo();
  // Load.
  pAda->SetPlayerName("Ada");
  // Deleting emptied the profile, so it is named and activated again before it can be loaded.
  pAda->Activate();
  Choose(2);
  DoGoTo();
  Press(1);
  EXPECT_FALSE(tSP::IsLoadExistingProfile());
  EXPECT_EQ(m_pSave->GetActiveProfileIndex(), 2);
}

// ID_DTGL decides how a row is read: 1 while slots are chosen, 0 while a difficulty is. The test
// sets it to 0 by hand to reach the difficulty path.
TEST_F(ScreenProfile, DifficultyChoiceMapsRowsAndSwallowsBack) {
  Enter();
  m_pSave->SetActiveProfile(1);
  m_pDS->SetInteger(static_cast<int32_t>(tSP::ID_DTGL), 0);
  // Highlight: any row but 0 and 2 shows the medium text.
  tMLBaseControl* pRow = MakeButton("diff", 5);
  pRow->SetChecked(true);
  Choose(5, ACTION_CHECKED, pRow);
  EXPECT_EQ(Str(m_pDS, tSP::ID_SPFL), "Medium");
  // Choice: row 5 gives the middle difficulty and asks to create.
  m_pSave->GetProfile(1)->SetDifficulty(tProfile::DIFFICULTY_CHILD);
  Choose(5);
  // The profile was set to child beforehand, so teen can only come from the choice.
  EXPECT_EQ(m_pSave->GetProfile(1)->GetDifficulty(), tProfile::DIFFICULTY_TEEN);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), m_pDialog);
  // The row goes back from the difficulty's 5 to the selected slot's number.
  EXPECT_EQ(DSInt(tSP::ID_SPNO), tSP::GetSelectedProfile());
  // Drops the recorded change to the dialog, so the frames below start with none pending.
  tMenuLib::m_pGoToScreen = nullptr;

  // Back while choosing a difficulty is swallowed and resets the screen.
  m_pDS->SetInteger(static_cast<int32_t>(tSP::ID_DTGL), 0);
  // Both the held and the released buttons are set, because the screen has to clear both for the
  // press to be swallowed.
  tMenuLib::Get()->SetButtons(0, tQFInput::ACTION_BACK);
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  Frames(1);
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), 0u);
  EXPECT_EQ(tMenuLib::Get()->GetButtons(0), 0u);
  EXPECT_EQ(DSInt(tSP::ID_DTGL), 1);
  // While choosing slots it is left to the menu library.
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  Frames(1);
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), static_cast<uint32_t>(tQFInput::ACTION_BACK));
}

TEST_F(ScreenProfile, LeavingAnswersMinusOne) {
  // The answer is -1 carried in a pointer; going through intptr_t widens it to pointer size before
  // the cast.
  EXPECT_EQ(tSP::ProfileScreenLeave(m_pProfile, 0, nullptr, nullptr, nullptr),
            reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
}

#if ORBIAN_RELEASE_BUILD
// Each row raises at most one of the game flow's error dialogs over an open slot dialog, presses a
// button, and checks that the answer went to the flow and not to the slot.
TEST_F(ScreenProfile, TheGameFlowsSaveErrorDialogsAreAnsweredFirst) {
  enum tDialog { NONE, CORRUPT, OVERWRITE, SPACE };
  // The rows that start a save or a change of device come last: the save
  // system and the flow keep those for the run.
  const struct {
    const char* m_pCase;
    tDialog m_Dialog;
    int32_t m_Button;
    bool m_bSavingBefore;
    bool m_bSavingAfter;
    bool m_bSlotStateAgain;  // the flow back to SelectGameSlot
    bool m_bStartDeletingAfter;
    bool m_bToProfile;
    bool m_bSaveRequested;
    bool m_bDeviceChange;
  } Cases[] = {
      {"corrupt save, button 1: nothing else", CORRUPT, 1, false, false, false, true, false, false, false},
      {"corrupt save, button 2: nothing else", CORRUPT, 2, false, false, false, true, false, false, false},
      {"overwrite, button 2: no deleting", OVERWRITE, 2, false, false, true, false, true, false, false},
      {"none: the slot dialog's own cancel", NONE, 2, false, false, false, true, true, false, false},
      {"insufficient space, button 1: saving off", SPACE, 1, true, false, false, true, true, false, false},
      {"overwrite, button 1: an unforced autosave", OVERWRITE, 1, true, true, true, true, true, true, false},
      {"insufficient space, button 2: another device", SPACE, 2, false, false, false, true, true, false, true},
  };
  tOrbianGame* pGame = tOrbianGame::Get();
  tProfile* pAda = m_pSave->GetProfile(2);
  pAda->SetPlayerName("Ada");
  pAda->Activate();
  for (const auto& rCase : Cases) {
    Enter();
    Choose(2);
    DoGoTo();
    m_pSave->SetSavingEnabled(rCase.m_bSavingBefore, -1);
    // A pending save or device change outlasts its row, so only a change from false to true
    // counts. The last row starts with the save from the row before still pending and rightly
    // expects no new request.
    const bool bPendingBefore = m_pSave->IsSavePending();
    const bool bChangingBefore = pGame->IsChangingStorageDevice();
    pGame->SetState(tGame::MainGameScreens);
    pGame->CompletedGameSlotSelection();
    // Starts as true, so that the row which calls off deleting can be seen to clear it.
    pGame->SetStartDeletingProfile(true);
    pGame->SetShowingCorruptSaveDialog(rCase.m_Dialog == CORRUPT);
    pGame->SetShowingOverwriteDialog(rCase.m_Dialog == OVERWRITE);
    pGame->SetShowingInsufficientSpaceDialog(rCase.m_Dialog == SPACE);
    Press(rCase.m_Button);
    const tGame::tState Slot = rCase.m_bSlotStateAgain ? tGame::SelectGameSlot : tGame::MainGameScreens;
    EXPECT_EQ(pGame->GetState(), Slot) << rCase.m_pCase;
    EXPECT_EQ(pGame->IsSelectingGameSlotCompleted(), Slot) << rCase.m_pCase;
    EXPECT_EQ(m_pSave->IsSavingEnabled(), rCase.m_bSavingAfter) << rCase.m_pCase;
    EXPECT_EQ(!bPendingBefore && m_pSave->IsSavePending(), rCase.m_bSaveRequested) << rCase.m_pCase;
    EXPECT_FALSE(m_pSave->IsSaveForced()) << rCase.m_pCase;
    EXPECT_EQ(!bChangingBefore && pGame->IsChangingStorageDevice(), rCase.m_bDeviceChange) << rCase.m_pCase;
    if (rCase.m_bDeviceChange) {
      EXPECT_EQ(pGame->GetChangingDeviceState(), tGame::WaitingForFreeSpace);
    }
    EXPECT_EQ(pGame->IsStartDeletingProfile(), rCase.m_bStartDeletingAfter) << rCase.m_pCase;
    EXPECT_EQ(tMenuLib::GetGoToScreen(), rCase.m_bToProfile ? m_pProfile : nullptr) << rCase.m_pCase;
    EXPECT_FALSE(pGame->IsShowingCorruptSaveDialog() || pGame->IsShowingOverwriteDialog() ||
                 pGame->IsShowingInsufficientSpaceDialog())
        << rCase.m_pCase << ": answered once";
    EXPECT_TRUE(tSP::IsLoadExistingProfile()) << rCase.m_pCase << ": the slot's own answer waits";
    // Clears the recorded target, so the next row can't pass on this one's.
    tMenuLib::m_pGoToScreen = nullptr;
  }
  pGame->SetStartDeletingProfile(false);
}
#endif

#if !ORBIAN_RELEASE_BUILD
// Takes the active profile away between typing and the frame that reads the text, so the finished
// name has no profile to go to. The screen must report this and open no dialog.
TEST_F(ScreenProfile, AnInvalidActiveProfileIsReportedAndNothingIsInitialised) {
  // No active profile once the keyboard closes with a name.
  Enter();
  Choose(0);
  HostTextInputType("Orb\r");
  m_pSave->SetActiveProfile(-1);
  Frames(2);
  EXPECT_TRUE(m_Asserts.Contains("Invalid profile index.")) << m_Asserts.Describe();
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
  m_Asserts.Clear();
  // With no active profile the pointer is null, which gives the zero address in the report. The
  // earlier reports were cleared, so this one is its own.
  tSP::DeleteProfile();
  EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pProfile' = 0x00000000")) << m_Asserts.Describe();
}
#endif

}  // namespace
