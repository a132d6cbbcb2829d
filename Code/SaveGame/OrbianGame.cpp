#include "SaveGame/OrbianGame.h"

#include <cstdio>
#include <cstring>

#include "DownloadedContent/DCManager.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetPool.h"
#include "Platform/OS.h"
#include "QFAsset/QFFourCC.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenMainMenu.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenStartMenu.h"
#include "Screen/ScreenYesNoDialog.h"

bool tOrbianGame::m_OverwritePrompt = true;

namespace {

constexpr const char* START_SCREEN = "//Menulib/Main/startmenu";
constexpr const char* START_SCREEN_DS = "//Menulib/Main/startmenu/ScreenStartMenuDS";
constexpr uint32_t ID_GAMELOADED = QFAsset_FourCC("GLoa");
constexpr const char* PROFILE_SCREEN = "//MenuLib/Main/profile";
constexpr const char* AUTOSAVE_WARNING_SCREEN = "//MenuLib/Main/autosave_warning";
// The menus' player slots.
constexpr int32_t MENU_USERS = 4;
constexpr uint32_t ALL_USERS_MASK = 0xFFFFFFFFu;

// A text of the console-message table or of the main table, with its id.
tOrbianGame::tDialogText TRCText(const char* pID) { return {pID, tMain::GetTRCText()->MessageLookUp(pID)}; }
tOrbianGame::tDialogText MainText(const char* pID) { return {pID, tMain::GetMainText()->MessageLookUp(pID)}; }
constexpr tOrbianGame::tDialogText NO_TEXT = {nullptr, nullptr};

// The button a player chose on a dialog of the game flow, by its text ids.
// Both builds print it (the release build has no debug channel): it is what
// a played run shows of the choice, whose label must match its action.
void ReportChoice(const tOrbianGame& rGame, int32_t Choice) {
  const char* pMessage = rGame.GetDialogMessageID();
  const char* pButton = rGame.GetDialogButtonID(Choice);
  char Line[160];
  std::snprintf(Line, sizeof(Line), "tOrbianGame ==> Dialog \"%s\": button %d \"%s\" chosen\n",
                pMessage ? pMessage : "", static_cast<int>(Choice), pButton ? pButton : "");
#if ORBIAN_RELEASE_BUILD
  OSReport("%s", Line);
#else
  QFDebug_Printf("%s", Line);
#endif
}

// The allowed-user mask of one input user: a bit exists for users 0 to 31.
uint32_t UserMask(int32_t User) { return User >= 0 && User < 32 ? 1u << User : 0u; }

void DisableSaving() { GetSaveData()->SetSavingEnabled(false, -1); }

}  // namespace

tOrbianGame::~tOrbianGame() {
  // The dialog screen's reference from Initialise.
  if (m_pDialog) m_pDialog->DecRef();
  m_pDialog = nullptr;
}

tOrbianGame* tOrbianGame::Get() {
  static tOrbianGame s_Game;
  return &s_Game;
}

void tOrbianGame::Initialise() {
  tGame::Initialise();
  if (m_pDialog) return;
  // The screen set that holds the dialog is read after this runs: the
  // placeholder made here is the screen that set's load fills in place.
  m_pDialog = tMLScreen::Find(DIALOG_SCREEN, true);
  QFASSERT(m_pDialog, "Confirmation dialog screen not found");
  m_pDialogCallBack = tMLBaseControl::CreateFunction(DIALOG_CALLBACK, DialogCallbackFunc);
  if (m_pDialogCallBack) m_pDialogCallBack->SetData(this);
}

void tOrbianGame::ProfileChanged() {
  tGame::ProfileChanged();
  DisableSaving();
}

bool tOrbianGame::IsDLCCompleted() {
  tDCManager* pDC = GetDCManager();
  return !pDC || !pDC->IsDCSupported() || pDC->CheckDC();
}

void tOrbianGame::CheckDLC() {
  tDCManager* pDC = GetDCManager();
  if (pDC && pDC->IsDCSupported()) pDC->StartCheckDC();
}

bool tOrbianGame::IsLoadingGameCompleted() { return !GetSaveData()->Busy(); }

// ---------------------------------------------------------------------------
// The title screen
// ---------------------------------------------------------------------------
void tOrbianGame::InitialiseStartMenu() {
  Initialise();
  if (tDCManager* pDC = GetDCManager()) pDC->CloseContent();
  GetSaveData()->SetSavingEnabled(true, -1);
  m_StartButtonPressed = false;
  m_CheatMode = -1;
  tScreenStartMenu::FinishedLoading();
  tScreenStartMenu::m_uAttractModeTimer = QFSys_GetTime();
  tMLScreen::Update(false);
}

void tOrbianGame::WaitForStartButtonPress() {
  if (m_AddedUpdateToStartMenu) return;
  tMLScreen* pStart = tMLScreen::Find(START_SCREEN, false);
  if (!pStart) return;
  pStart->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  pStart->DecRef();
  m_AddedUpdateToStartMenu = true;
}

void tOrbianGame::StartButtonPressed() {
  tGame::StartButtonPressed();
  GetSaveData()->ClearProfilesAndUser();
  tMenuLib* pLib = tMenuLib::Get();
  for (int32_t User = 1; User < MENU_USERS; ++User) pLib->SetAllowedUserMask(User, 0);
  pLib->SetAllowedUserMask(0, ALL_USERS_MASK);
  tMain::Get().SetMenuLibUserThatOwnsTheProfile(m_UserIndex);
  // From here only the player who pressed start drives the menus.
  pLib->SetAllowedUserMask(0, UserMask(m_UserIndex));
  for (int32_t User = 1; User < MENU_USERS; ++User) pLib->SetAllowedUserMask(User, 0);
  GetSaveData()->SetSavingEnabled(true, m_UserIndex);
  if (tQFAsset* pDS = tQFAssetPool::Find(START_SCREEN_DS, tQFAssetEx::TypeID, false)) {
    if (tQFAssetEx* pVars = pDS->GetAssetEx()) pVars->SetInteger(static_cast<int32_t>(ID_GAMELOADED), 0);
    pDS->DecRef();
  }
  tMLScreen::Update(false);
}

void tOrbianGame::OnStartScreen() {
  m_ProfileChanged = false;
  if (m_State != GamerTagSelectionCompleted) SetState(InitialLoadingCompleted);
}

void tOrbianGame::SetStartButtonPressed(bool bPressed, int32_t User) {
  m_StartButtonPressed = bPressed;
  m_UserIndex = User;
}

// ---------------------------------------------------------------------------
// Loading, the autosave notice and the profile
// ---------------------------------------------------------------------------
void tOrbianGame::LoadGameStarted() { GetSaveData()->TriggerAutoload(); }

void tOrbianGame::LoadingCompleted() {
#if ORBIAN_RELEASE_BUILD
  // The warning screen stood as the loading message of a player not signed
  // in: it goes, and its text shows again for its next use.
  if (m_LoadingMessageNotSignedInNoSave) {
    if (tMLScreen* pWarning = tMLScreen::Find(AUTOSAVE_WARNING_SCREEN, false)) {
      tMenuLib::Get()->RemoveScreen(pWarning, nullptr);
      pWarning->DecRef();
    }
    if (tScreenSaveWarning::tSaveWarningDS* pDS = tScreenSaveWarning::GetDataStore()) pDS->ShowText(true);
  }
#endif
  m_GameSlotState = SelectGameSlot;
  tMenuLib::GoTo(PROFILE_SCREEN, 0, false);
  // The entry shows only when the console's content service offers more
  // than is installed; that service does not exist here.
  tScreenMainMenu::ShowDLC(false);
}

void tOrbianGame::ShowAutoSaveDialog() {
  if (!GetSaveData()->IsSavingEnabled()) {
    tMenuLib::GoTo(PROFILE_SCREEN, 0, false);
    return;
  }
  m_AutoSaveWarningCompleted = false;
  if (tScreenSaveWarning::tSaveWarningDS* pDS = tScreenSaveWarning::GetDataStore()) pDS->HideWarningFrame(false);
  tMenuLib::GoTo(AUTOSAVE_WARNING_SCREEN, 0, false);
}

void tOrbianGame::SetIsAutoSaveWarningCompleted(bool bCompleted) {
  // The device change's own load finishes first.
  if (m_bChangingStorageDevice && GetSaveData()->Busy()) return;
  m_bChangingStorageDevice = false;
  m_AutoSaveWarningCompleted = bCompleted;
}

void tOrbianGame::CheckProfile() {
  m_CheatMode = -1;
  int32_t Matches = 0;
  for (int32_t Slot = 0; Slot < tOrbianSaveSystem::PROFILE_COUNT; ++Slot) {
    const tProfile* pProfile = GetSaveData()->GetProfile(Slot);
    const char* pName = pProfile ? pProfile->GetDisplayName() : nullptr;
    if (pName && std::strcmp(pName, CHEAT_NAME) == 0) ++Matches;
  }
  if (Matches == tOrbianSaveSystem::PROFILE_COUNT) {
    m_CheatMode = 0;
    m_CheatModeTimer = QFSys_GetTime() + CHEAT_WINDOW_MS;
  }
}

void tOrbianGame::SetPresence(int32_t, tPresence) {}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------
void tOrbianGame::SetDialogTexts(tDialogText Message, tDialogText ButtonOne, tDialogText ButtonTwo) {
  tScreenYesNoDialog::Reset(nullptr, Message.m_pText);
  tScreenYesNoDialog::SetButtonOneText(ButtonOne.m_pText);
  if (ButtonTwo.m_pText) tScreenYesNoDialog::SetButtonTwoText(ButtonTwo.m_pText);
  m_DialogIDs[0] = Message.m_pID;
  m_DialogIDs[1] = ButtonOne.m_pID;
  m_DialogIDs[2] = ButtonTwo.m_pID;
}

void tOrbianGame::ShowDialog(tDialogText Message, tDialogText ButtonOne, tDialogText ButtonTwo,
                             bool bKeepCurrentScreen) {
  // The dialog's screen is a placeholder until its screen set is read; a
  // disc without it has none to show.
  if (!m_pDialog || !m_pDialog->IsLoaded()) {
    QFFAIL("Confirmation dialog screen not found");
    return;
  }
  SetDialogTexts(Message, ButtonOne, ButtonTwo);
  tMenuLib::GoTo(m_pDialog, tScreenYesNoDialog::CallbackToParam(m_pDialogCallBack), bKeepCurrentScreen);
}

uint32_t tOrbianGame::BlocksToFree(uint32_t SaveSize, int32_t FreeSpace, bool bExistingKnown, uint32_t ExistingSize) {
  // 64 bits: the free space and an existing file's size may add up past 4 GB.
  const uint64_t Have = static_cast<uint64_t>(FreeSpace > 0 ? FreeSpace : 0) + (bExistingKnown ? ExistingSize : 0u);
  const uint64_t Shortfall = SaveSize > Have ? SaveSize - Have : 0;
  const uint64_t Blocks = (Shortfall + tSaveUtil::BLOCK_SIZE - 1) / tSaveUtil::BLOCK_SIZE;
  return static_cast<uint32_t>((Blocks + BLOCKS_PER_USER_BLOCK - 1) / BLOCKS_PER_USER_BLOCK);
}

void tOrbianGame::Error_InsufficientSpace() {
  tOrbianSaveSystem* pSave = GetSaveData();
#if ORBIAN_RELEASE_BUILD
  const uint32_t SaveSize = pSave->GetRealActualSaveFileSize();
#else
  const uint32_t SaveSize = pSave->GetSaveFileSize();
#endif
  const bool bExisting = pSave->GetExistingFileSet();
  const uint32_t Blocks =
      BlocksToFree(SaveSize, pSave->GetFreeDeviceSpace(), bExisting, bExisting ? pSave->GetExistingFileSize() : 0);
  ShowDialog({"NAND_02", tMain::GetTRCText()->MessageToString("NAND_02", Blocks)}, TRCText("NAND_02b"),
             TRCText("NAND_02c"), false);
}

void tOrbianGame::Error_FileInvalid() { ShowDialog(TRCText("NAND_07"), TRCText("NAND_07b"), TRCText("NAND_07c"), false); }

void tOrbianGame::Error_InsufficientNodes() {
  ShowDialog(TRCText("NAND_03"), TRCText("NAND_03b"), TRCText("NAND_03c"), false);
}

void tOrbianGame::Error_NoDevice() {
  ShowDialog(TRCText("no_storage_saving_disabled"), MainText("question_yes"), MainText("question_no"), true);
}

void tOrbianGame::Error_NotOwner() { ShowDialog(TRCText("not_owner"), MainText("okay"), NO_TEXT, false); }

void tOrbianGame::DisplayNoGamerTagWarning() {
  ShowDialog(TRCText("not_signed_in_saving_disabled"), MainText("question_yes"), MainText("question_no"), false);
}

void tOrbianGame::ShowConfirmOverwriteMessage() {
  m_ConfirmOverwriteCompleted = false;
  SetDialogTexts(MainText("confirm_delete"), MainText("question_yes"), MainText("question_no"));
  tMLScreen::Update(false);
}

void tOrbianGame::DialogCallbackFunc(tMLBaseControl* pControl, tMLBaseControl*, tAction, int32_t, void* pData) {
  tOrbianGame* pGame = static_cast<tOrbianGame*>(pData);
  if (!pGame || !pControl) return;
  // The buttons pass 1 and 2; any other value chooses nothing.
  const int32_t Choice = pControl->GetSelectFnParam();
  if (Choice != 1 && Choice != 2) return;
  ReportChoice(*pGame, Choice);
  switch (pGame->GetState()) {
    case NoGamerTagNoSaveWaitForDialog:
      if (Choice == 1) {
        DisableSaving();
        pGame->SetState(GamerTagSelectionCompleted);
      } else {
        pGame->SetState(InitialLoadingCompleted);
      }
      tMLHistory::Prev(false, 1);
      break;
    case LoadGameCompleted:
    case MainGameScreens:
      pGame->AnswerSaveError(Choice);
      break;
    case ConfirmOverwrite:
      pGame->AnswerConfirmOverwrite(Choice);
      break;
    default:
      break;
  }
}

void tOrbianGame::AnswerSaveError(int32_t Choice) {
  switch (m_CurrentErrorResult) {
    case tSaveUtil::RES_NoDevice:
      if (Choice == 2) {
        // Back to the title screen.
        tMLHistory::Prev(false, 1);
        m_StartButtonPressed = false;
        SetState(InitialLoadingCompleted);
      } else {
        DisableSaving();
        m_Error = Processed;
      }
      break;
    case tSaveUtil::RES_FileInvalid:
    case tSaveUtil::RES_Failure:
      if (Choice == 2)
        GetSaveData()->TriggerDelete();
      else
        DisableSaving();
      m_Error = Processed;
      break;
    case tSaveUtil::RES_InsufficientSpace:
    case tSaveUtil::RES_InsufficientNodes:
      if (Choice == 2) {
        MSSys_ReturnToDataManager();
      } else {
        DisableSaving();
        m_Error = Processed;
      }
      break;
    case tSaveUtil::RES_NotOwner:
      m_Error = Processed;
      break;
    default:
      break;
  }
}

void tOrbianGame::AnswerConfirmOverwrite(int32_t Choice) {
  const bool bMainScreens = GetState() == MainGameScreens;
  if (Choice == 2) {
    m_OverwritePrompt = false;
    // The id ends in a blank, as the text tables hold it.
    SetDialogTexts(TRCText("corrupted_save "), MainText("overwrite_save"), MainText("continue_without_saving"));
    if (!bMainScreens) {
      SetState(LoadGameCompleted);
      SetIsConfirmOverwriteCompleted(true);
    }
  } else if (!bMainScreens) {
    SetState(AutoSaveDialogShow);
    SetIsConfirmOverwriteCompleted(true);
  }
}
