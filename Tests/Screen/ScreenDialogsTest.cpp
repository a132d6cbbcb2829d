// The yes/no dialog, the unlock bar and the autosave notice over the real
// menu library with stand-in screens.
#include <cstring>

#include "QFInput/QFInput.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenYesNoDialog.h"
#include "Screen/FrontEndScreenFixture.h"
#include "Screen/KeyboardLoads.h"

namespace {

// The arguments of one callback call, kept so that a test can check what the dialog handed on.
struct tCall {
  tMLBaseControl* m_pCtrl;
  tMLBaseControl* m_pParent;
  tAction m_Action;
  int32_t m_User;
};
// A file-level list, because the callback is a plain function and cannot reach the fixture. SetUp
// empties it for the next test.
std::vector<tCall> s_Calls;
void OnButton(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*) {
  s_Calls.push_back({pCtrl, pParent, Action, User});
}

class ScreenDialogs : public FrontEndScreenFixture {
 protected:
  void SetUp() override {
    FrontEndScreenFixture::SetUp();
    tScreenYesNoDialog::InitialisePreLoad();
    tScreenSaveWarning::InitialisePreLoad();
    tScreenNotification::InitialisePreLoad();
    m_pDialog = MakeScreen("profile_confirmation");
    m_pWarning = MakeScreen("autosave_warning");
    m_pNotification = MakeScreen("notification");
    tScreenYesNoDialog::InitialisePostLoad();
    tScreenSaveWarning::InitialisePostLoad();
    tScreenNotification::InitialisePostLoad();
    tScreenYesNoDialog::Reset(nullptr, nullptr);
    s_Calls.clear();
    m_pDS = tScreenYesNoDialog::m_pDS;
    // The handlers' function assets outlive each test's screens.
    m_Asserts.Clear();
  }
  // Reports of the screens' own code (the stand-in screens have no styles,
  // which the menu library reports as it lays them out).
  int32_t ScreenReports() const {
    int32_t Count = 0;
    for (const RecordedAssert& rAssert : m_Asserts.Asserts())
      if (rAssert.m_File.rfind("Screen", 0) == 0) ++Count;
    return Count;
  }
  void TearDown() override {
    // The notification screen keeps the reference its post-load took.
    if (tScreenNotification::m_pScreen) tScreenNotification::m_pScreen->DecRef();
    tScreenNotification::m_pScreen = nullptr;
    // These two pointers are cleared without a DecRef, unlike the notification's.
    tScreenYesNoDialog::m_pScreen = nullptr;
    tScreenSaveWarning::m_pScreen = nullptr;
    FrontEndScreenFixture::TearDown();
  }
  // A press of the dialog's button of that select parameter.
  void Click(tMLBaseControl* pButton, tAction Action = ACTION_MAINACTION, int32_t User = 0) {
    // Finds the click handler by its path, as a described button would name it, and calls it
    // directly. Find hands out a reference, which is given back after the call. A failed ASSERT
    // here leaves Click but not the test that called it.
    tMLSelectFunc* pClick = tMLSelectFunc::Find(tScreenYesNoDialog::CLICK_PATH);
    ASSERT_NE(pClick, nullptr);
    pClick->Call(pButton, m_Roots[0], Action, User);
    pClick->DecRef();
  }
  tMLScreen* m_pDialog = nullptr;
  tMLScreen* m_pWarning = nullptr;
  tMLScreen* m_pNotification = nullptr;
  tMLDS* m_pDS = nullptr;
};

TEST_F(ScreenDialogs, TextsShowInTheirVariablesAndAreCutAtACharacterBoundary) {
  tScreenYesNoDialog::Reset("Orbian", "Save?");
  tScreenYesNoDialog::SetButtonOneText("Yes");
  tScreenYesNoDialog::SetButtonTwoText("No");
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_TITLE), "Orbian");
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_TEXT), "Save?");
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_BUTTON1), "Yes");
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_BUTTON2), "No");
  // The third button was given no text since Reset, so it reads empty.
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_BUTTON3), "");
  EXPECT_TRUE(m_pDialog->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
  EXPECT_EQ(Int(m_pDS, tScreenYesNoDialog::ID_BUTTON3_TOGGLE), 3);
  EXPECT_EQ(Int(m_pDS, tScreenYesNoDialog::ID_TEXT_TOGGLE), 0);

  // The third button has a setter of its own.
  tScreenYesNoDialog::SetButtonThreeText("Delete");
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_BUTTON3), "Delete");

  // 62 bytes, a two-byte character across the 63-byte limit, and more.
  const std::string Caption = std::string(62, 'a') + "\xE9\x41" + std::string(6, 'b');
  ASSERT_EQ(Caption.size(), 70u);
  tScreenYesNoDialog::SetButtonOneText(Caption.c_str());
  // Byte 63 would be the E9 without its 41. The cut therefore falls before the pair and leaves 62
  // bytes.
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_BUTTON1), std::string(62, 'a'));
  // With one-byte characters the full 63 bytes are used, which shows that the shorter result above
  // came from the character and not from the limit.
  tScreenYesNoDialog::SetButtonTwoText(std::string(70, 'c').c_str());
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_BUTTON2).size(), 63u);
  // The title and the text have larger limits of their own: 127 and 255 bytes.
  tScreenYesNoDialog::Reset(std::string(300, 't').c_str(), std::string(300, 'x').c_str());
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_TITLE).size(), 127u);
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_TEXT).size(), 255u);
  EXPECT_EQ(Str(m_pDS, tScreenYesNoDialog::ID_BUTTON1), "") << "Reset empties the buttons";
}

TEST_F(ScreenDialogs, AButtonCallsTheCallbackItsOpeningNamedAndNothingElse) {
  tMLSelectFunc* pFn = tMLBaseControl::CreateFunction("//func/TestDialogCallback", OnButton);
  ASSERT_NE(pFn, nullptr);
  // A callback travels as the screen's integer parameter: its place in the table plus one, so that
  // 0 can mean no callback.
  const int32_t Param = tScreenYesNoDialog::CallbackToParam(pFn);
  EXPECT_GE(Param, 1);
  EXPECT_EQ(tScreenYesNoDialog::CallbackToParam(pFn), Param) << "the same asset, the same number";
  EXPECT_EQ(tScreenYesNoDialog::CallbackToParam(nullptr), 0);

  tMLBaseControl* pYes = MakeButton("yes", 1);
  tMLBaseControl* pNo = MakeButton("no", 2);
  // GoTo asks for the change and DoGoTo carries it out, after which the dialog holds the callback
  // that Param names.
  tMenuLib::GoTo(m_pDialog, Param, false);
  DoGoTo();
  // Takes the refresh flag away first, so that finding it set after the click proves that the
  // press set it.
  m_pDialog->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  Click(pNo, ACTION_MAINACTION, 3);
  ASSERT_EQ(s_Calls.size(), 1u);
  EXPECT_EQ(s_Calls[0].m_pCtrl, pNo);
  EXPECT_EQ(s_Calls[0].m_pParent, m_Roots[0]);
  EXPECT_EQ(s_Calls[0].m_Action, ACTION_MAINACTION);
  EXPECT_EQ(s_Calls[0].m_User, 3);
  EXPECT_TRUE(m_pDialog->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME)) << "the press refreshes the dialog";
  // Gaining the focus goes through the same handler, which must not pass it on as a press.
  Click(pYes, ACTION_GAINEDFOCUS);
  EXPECT_EQ(s_Calls.size(), 1u) << "only the main action calls";

  // Opened with a parameter that names no callback (none, or a number a
  // description could give), a press calls nothing and only refreshes.
  for (int32_t Bad : {0, 12345, -1, tScreenYesNoDialog::MAX_CALLBACKS + 1}) {
    SCOPED_TRACE(Bad);
    // Calls the enter handler directly, which gives the open dialog a new parameter without going
    // through the history.
    tScreenYesNoDialog::DialogYesNoEnter(m_pDialog, Bad, nullptr, nullptr, nullptr);
    m_pDialog->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
    Click(pYes);
    EXPECT_EQ(s_Calls.size(), 1u);
    EXPECT_TRUE(m_pDialog->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
  }
  // Gives back the test's own reference; the slot in the dialog's table is not emptied here.
  pFn->DecRef();
}

TEST_F(ScreenDialogs, TheCallbackTableHoldsEightAssetsAndReportsANinth) {
  std::vector<tMLSelectFunc*> Fns;
  int32_t Taken = 0;
  // Counts the slots that earlier tests in the same run have filled, since the table is static and
  // the order of the tests is not fixed.
  for (int32_t i = 0; i < tScreenYesNoDialog::MAX_CALLBACKS; ++i) Taken += tScreenYesNoDialog::m_pCallbacks[i] ? 1 : 0;
  for (int32_t i = Taken; i < tScreenYesNoDialog::MAX_CALLBACKS; ++i) {
    Fns.push_back(tMLBaseControl::CreateFunction(("//func/TestTable" + std::to_string(i)).c_str(), OnButton));
    // Slots fill from the front without gaps. With one already taken, i runs from 1 to 7 and the
    // numbers from 2 to 8.
    EXPECT_EQ(tScreenYesNoDialog::CallbackToParam(Fns.back()), i + 1);
  }
  tMLSelectFunc* pNinth = tMLBaseControl::CreateFunction("//func/TestTableNinth", OnButton);
  // A full table answers 0, the same number as for no callback at all, so a dialog opened with it
  // calls nothing.
  EXPECT_EQ(tScreenYesNoDialog::CallbackToParam(pNinth), 0);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(ScreenReports(), 1) << m_Asserts.Describe();
  EXPECT_TRUE(m_Asserts.Contains("Too many dialog callbacks", true));
  EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, 6);
#endif
  EXPECT_EQ(tScreenYesNoDialog::ParamToCallback(tScreenYesNoDialog::MAX_CALLBACKS + 1), nullptr);
  pNinth->DecRef();
  // Two references are given back for an asset made here: the one from CreateFunction now, and the
  // table's own in the loop below.
  for (tMLSelectFunc* pFn : Fns) pFn->DecRef();
  // The table keeps its entries for the run: the ones placed here leave it
  // again, so that the dialogs of later tests find their numbers.
  for (int32_t i = Taken; i < tScreenYesNoDialog::MAX_CALLBACKS; ++i) {
    if (tScreenYesNoDialog::m_pCallbacks[i]) tScreenYesNoDialog::m_pCallbacks[i]->DecRef();
    tScreenYesNoDialog::m_pCallbacks[i] = nullptr;
  }
}

TEST_F(ScreenDialogs, BackCannotLeaveAndClosingEmptiesEveryText) {
  tScreenYesNoDialog::Reset("Orbian", "Save?");
  tScreenYesNoDialog::SetButtonOneText("Yes");
  tScreenYesNoDialog::SetButtonThreeText("Delete");
  tMenuLib::GoTo(m_pDialog, 0, false);
  DoGoTo();
  // Button 1 is released together with Back, to show that the dialog removes Back alone and leaves
  // other buttons to be read.
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BACK | tQFInput::ACTION_BUTTON1);
  m_pDialog->CallEvent(tMenuLib::EVENT_POSTREADINPUT, 0, nullptr, nullptr);
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), static_cast<uint32_t>(tQFInput::ACTION_BUTTON1));
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pDialog);

  // The close handler answers -1 cast to a pointer. Besides the texts it forgets the callback, so
  // a later opening cannot call the old one.
  void* pResult = m_pDialog->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr);
  EXPECT_EQ(pResult, reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
  for (uint32_t ID : {tScreenYesNoDialog::ID_TITLE, tScreenYesNoDialog::ID_TEXT, tScreenYesNoDialog::ID_BUTTON1,
                      tScreenYesNoDialog::ID_BUTTON2, tScreenYesNoDialog::ID_BUTTON3})
    EXPECT_EQ(Str(m_pDS, ID), "");
  EXPECT_EQ(tScreenYesNoDialog::m_pBtnCallback, nullptr);
}

TEST_F(ScreenDialogs, UnlockBarOverlaysHiddenAndKeepsItsText) {
  tMLDS* pDS = tScreenNotification::m_pDS;
  // Shows a text before the bar is added, so that the checks below prove that adding it hides the
  // bar and empties the text.
  tScreenNotification::DisplayNotification(true, "Old");
  tScreenNotification::AddNotificationsToScreen();
  // The last index is the top of the open screens: the bar lies over whatever is showing.
  EXPECT_EQ(tMenuLib::Get()->GetScreenIndex(m_pNotification), tMenuLib::Get()->GetNumScreens() - 1);
  EXPECT_EQ(Int(pDS, tScreenNotification::ID_VISIBLE), 0);
  EXPECT_EQ(Str(pDS, tScreenNotification::ID_TEXT), "");

  tScreenNotification::DisplayNotification(true, "Unlocked: the Moon");
  EXPECT_EQ(Int(pDS, tScreenNotification::ID_VISIBLE), 1);
  tScreenNotification::HideNotification();
  EXPECT_EQ(Int(pDS, tScreenNotification::ID_VISIBLE), 0);
  m_pNotification->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  // A null text means "show again with the text you have". Hiding had left that text in place, and
  // the screen is still asked to refresh.
  tScreenNotification::DisplayNotification(true, nullptr);
  EXPECT_EQ(Str(pDS, tScreenNotification::ID_TEXT), "Unlocked: the Moon");
  EXPECT_TRUE(m_pNotification->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));

  // A text longer than the buffer keeps 511 bytes.
  tScreenNotification::DisplayNotification(true, std::string(600, 'u').c_str());
  EXPECT_EQ(Str(pDS, tScreenNotification::ID_TEXT).size(), 511u);

  tScreenNotification::RemoveNotificationsFromScreen();
  // A negative index means that the screen is not among the open ones.
  EXPECT_LT(tMenuLib::Get()->GetScreenIndex(m_pNotification), 0);
  const int32_t Open = tMenuLib::Get()->GetNumScreens();
  tScreenNotification::RemoveNotificationsFromScreen();
  EXPECT_EQ(tMenuLib::Get()->GetNumScreens(), Open) << "the bar not open: nothing closes";
  EXPECT_EQ(ScreenReports(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenDialogs, UnlockBarWithoutItsScreenRefreshesNothing) {
  // Gives back the reference the post-load took and clears the pointer, which also makes TearDown
  // skip its own DecRef.
  tScreenNotification::m_pScreen->DecRef();
  tScreenNotification::m_pScreen = nullptr;
  const int32_t Open = tMenuLib::Get()->GetNumScreens();
  m_pNotification->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  tScreenNotification::AddNotificationsToScreen();
  tScreenNotification::DisplayNotification(true, "x");
  tScreenNotification::RemoveNotificationsFromScreen();
  EXPECT_EQ(tMenuLib::Get()->GetNumScreens(), Open);
  EXPECT_FALSE(m_pNotification->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
  EXPECT_EQ(ScreenReports(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenDialogs, NoticeOffersItsButtonOnceNothingIsBusy) {
  tScreenSaveWarning::tSaveWarningDS* pDS = tScreenSaveWarning::GetDataStore();
  ASSERT_NE(pDS, nullptr);
  struct tCase {
    const char* m_pName;
    bool m_bKeyboard;
  };
  for (const tCase& rCase : {tCase{"keyboard loading", true}, tCase{"idle", false}}) {
    SCOPED_TRACE(rCase.m_pName);
    // Starts with the button on offer, so that the 0 in the keyboard case must come from the focus
    // handler.
    pDS->SetInteger(static_cast<int32_t>(tScreenSaveWarning::ID_FLAG), 1);
    // Holds the keyboard's load open until KeyboardLoads_Finish, so the case does not depend on
    // how fast it loads.
    if (rCase.m_bKeyboard) KeyboardLoads_Hold();
    m_pWarning->CallEvent(tMenuLib::EVENT_GAINFOCUS, 0, nullptr, nullptr);
    EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_FLAG), rCase.m_bKeyboard ? 0 : 1);
    m_pWarning->CallEvent(tMenuLib::EVENT_POSTREADINPUT, 0, nullptr, nullptr);
    EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_FLAG), rCase.m_bKeyboard ? 0 : 1) << "still loading";
    KeyboardLoads_Finish();
    // The handler looks again at each input event, so the button comes back without the notice
    // having to regain the focus.
    m_pWarning->CallEvent(tMenuLib::EVENT_POSTREADINPUT, 0, nullptr, nullptr);
    EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_FLAG), 1);
  }
  // The keyboard manager is shared, so it is reset once both cases are done.
  tKeyboardManager::Get()->Reset(false);
  EXPECT_EQ(m_pWarning->CallEvent(tMenuLib::EVENT_LOSEFOCUS, 0, nullptr, nullptr),
            reinterpret_cast<void*>(static_cast<intptr_t>(-1)));

  pDS->HideWarningFrame(true);
  EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_WARNING_TOGGLE), 1);
  pDS->HideWarningFrame(false);
  EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_WARNING_TOGGLE), 0);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_SHOW_TEXT), 1);
  pDS->ShowText(false);
  EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_SHOW_TEXT), 0);
  // Switches the text on again, as it was found, because the data store is reached through a
  // static accessor and other tests may read it.
  pDS->ShowText(true);
#endif
}

TEST_F(ScreenDialogs, NoticeWaitsForTheSaveDriver) {
  tScreenSaveWarning::tSaveWarningDS* pDS = tScreenSaveWarning::GetDataStore();
  pDS->SetInteger(static_cast<int32_t>(tScreenSaveWarning::ID_FLAG), 1);
  // Saving is enabled before the autoload is triggered; the ASSERT below makes sure that the
  // driver really is busy, without which the wait would test nothing.
  GetSaveData()->SetSavingEnabled(true, 0);
  GetSaveData()->TriggerAutoload();
  ASSERT_TRUE(GetSaveData()->Busy());
  m_pWarning->CallEvent(tMenuLib::EVENT_GAINFOCUS, 0, nullptr, nullptr);
  EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_FLAG), 0);
  // The limit of 400 rounds turns a driver that never finishes into a failed ASSERT below instead
  // of an endless loop.
  for (int32_t i = 0; i < 400 && GetSaveData()->Busy(); ++i) {
    m_pWarning->CallEvent(tMenuLib::EVENT_POSTREADINPUT, 0, nullptr, nullptr);
    EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_FLAG), 0);
    // The driver moves on after the check, so the flag is read while Busy still holds. The round
    // that ends the work leaves the loop with the flag at 0.
    GetSaveData()->Poll();
    HostNANDWaitIdle();
  }
  ASSERT_FALSE(GetSaveData()->Busy());
  // It takes one more input event after the driver has finished for the notice to offer its
  // button.
  m_pWarning->CallEvent(tMenuLib::EVENT_POSTREADINPUT, 0, nullptr, nullptr);
  EXPECT_EQ(Int(pDS, tScreenSaveWarning::ID_FLAG), 1);
  // The save data is shared with other tests, so saving is switched off again.
  GetSaveData()->SetSavingEnabled(false, -1);
}

}  // namespace
