/*
 * Runs the three-slot profile menu, from highlighting a row to loading, creating or deleting the
 * profile in it. Pre-load makes the data source and the select functions; post-load hooks the
 * screen's open, input and close handlers. SelectProfile makes the chosen row the save system's
 * active profile, then opens a dialog answered by DlgCallBackFunc for a used slot, or the keyboard
 * for an empty one. ProfileScreenUpdate picks up the typed name, and ConfirmCreate asks the
 * question that CreateProfileCallBackFunc answers. Static flags and text buffers carry the state
 * between these calls.
 */
#include "Screen/ScreenProfile.h"

#include <cstdio>
#include <cstring>

#include "Audio/SoundManager.h"
#include "DB/DBPackage.h"
#include "Keyboard/KeyboardManager.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "QFText/QFText.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenUtil.h"
#include "Screen/ScreenYesNoDialog.h"
#include "XQMem/XQMem.h"

tScreenProfile::tScreenProfileSelectDS* tScreenProfile::m_pProfileScreenDS = nullptr;
tMLScreen* tScreenProfile::m_pScreen = nullptr;
// The slot last chosen with the main action or set by SetSelectedProfile, kept apart from the data
// source's SPNo, which follows the highlight and also serves as the row of the difficulty choice.
int32_t tScreenProfile::m_SelectedProfileIndex = 1;
int32_t tScreenProfile::m_sLastProfileIndex = 1;
// Set when an empty slot is chosen and read by ProfileScreenUpdate, which waits for the keyboard
// to close before it goes on with the new profile.
bool tScreenProfile::m_bNewProfileSelected = false;
bool tScreenProfile::m_bLoadExistingProfile = false;
// Tells DlgCallBackFunc which question its button 1 answers: load while false, delete while true.
bool tScreenProfile::m_bDeleteProfile = false;
char tScreenProfile::m_acProgress[TEXT_SIZE] = {};
char tScreenProfile::m_acPlayTime[TEXT_SIZE] = {};
char tScreenProfile::m_acSelected[TEXT_SIZE] = {};
tMLSelectFunc* tScreenProfile::m_pDlgCallBackFunc = nullptr;
tMLSelectFunc* tScreenProfile::m_pCreateProfileCallBackFunc = nullptr;

namespace {

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// A text of the main table, or its key while no table is loaded.
const char* MainText(const char* pKey) {
  tQFText* pText = tMain::GetMainText();
  const char* pValue = pText ? pText->MessageLookUp(pKey) : nullptr;
  return pValue ? pValue : pKey;
}

// A text of the main table formatted with its arguments (the key while no
// table is loaded).
template <typename... tArgs>
const char* MainFormat(const char* pKey, tArgs... Args) {
  tQFText* pText = tMain::GetMainText();
  const char* pValue = pText ? pText->MessageToString(pKey, Args...) : nullptr;
  return pValue ? pValue : pKey;
}

void CopyText(char* pTo, const char* pFrom, int32_t Size) { QFFont_EncodeStringNCopy(pTo, pFrom ? pFrom : "", Size); }

tOrbianSaveSystem* Save() { return GetSaveData(); }

tProfile* ActiveProfile() {
  tOrbianSaveSystem* pSave = Save();
  return pSave ? pSave->GetActiveProfile() : nullptr;
}

int32_t ActiveIndex() {
  tOrbianSaveSystem* pSave = Save();
  return pSave ? pSave->GetActiveProfileIndex() : -1;
}

// A profile pointer the save system gave may be used: the report names the
// pointer, and the caller stops when it is not.
bool CheckProfilePointer(const tProfile* pProfile) {
  QFASSERTF(QFDebug_IsValidPointer(pProfile), "Invalid Pointer '%s' = 0x%08X", "pProfile",
            QFDebug_PointerLow32(pProfile));
  return QFDebug_IsValidPointer(pProfile);
}

void RequestAutosave() {
  tOrbianSaveSystem* pSave = Save();
  if (!pSave) return;
#if ORBIAN_RELEASE_BUILD
  pSave->TriggerAutosave(true);
#else
  pSave->SaveProgress();
#endif
}

tMLDS* DS() { return tScreenProfile::GetDataSource(); }

int32_t DSInt(uint32_t ID) { return DS() ? DS()->GetInteger(Id(ID)) : 0; }
void DSSetInt(uint32_t ID, int32_t Value) {
  if (DS()) DS()->SetInteger(Id(ID), Value);
}

}  // namespace

tScreenProfile::tScreenProfileSelectDS::tScreenProfileSelectDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister),
      m_pProfileSelect(nullptr),
      m_pOnYesClick(nullptr),
      m_pOnNoClick(nullptr),
      m_pOnDeleteClick(nullptr),
      m_pOnDifficultySelect(nullptr) {
  typedef tQFVars::tVar tV;
  static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
      {tV::TYPE_CONSTPSTRINGARRAY, "ProfileNames", ID_NAME, 0, SLOTS},
      {tV::TYPE_CONSTPSTRING, "Progress", ID_PROG, 0, 0},
      {tV::TYPE_CONSTPSTRING, "PlayTime", ID_PTME, 0, 0},
      {tV::TYPE_CONSTPSTRING, "SelectedProfile", ID_SPFL, 0, 0},
      {tV::TYPE_INTEGER, "ProfileToggle", ID_PTGL, 1, 0},
      {tV::TYPE_INTEGER, "DifficultyToggle", ID_DTGL, 1, 0},
      {tV::TYPE_INTEGER, "SelectedProfileNo", ID_SPNO, 1, 0},
      {tV::TYPE_INTEGER, "Difficulty", ID_DIFF, 1, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0, 0}};
  CreateVarsFromList(s_Vars);
  for (int32_t Slot = 0; Slot < SLOTS; ++Slot) SetString(Id(ID_NAME), "Slot Name", Slot);
  // The three buffers are handed over once here. Later code rewrites them in place and calls
  // Refresh, without another SetString, so they have to stay static.
  SetString(Id(ID_PROG), m_acProgress);
  SetString(Id(ID_PTME), m_acPlayTime);
  SetString(Id(ID_SPFL), m_acSelected);
  SetInteger(Id(ID_PTGL), 0);
  SetInteger(Id(ID_DTGL), 1);
  SetInteger(Id(ID_SPNO), 1);
  SetInteger(Id(ID_DIFF), 1);
  m_pProfileSelect = tMLBaseControl::CreateFunction("//func/SelectProfile", SelectProfile);
  m_pOnDifficultySelect = tMLBaseControl::CreateFunction("//func/OnDifficultySelect", OnDifficultySelect);
  // These two go to the screen's static members, not the object's, because OpenDialog's callers
  // pass them on as the dialog's callback.
  m_pDlgCallBackFunc = tMLBaseControl::CreateFunction(DLG_CALLBACK_PATH, DlgCallBackFunc);
  m_pCreateProfileCallBackFunc = tMLBaseControl::CreateFunction(CREATE_CALLBACK_PATH, CreateProfileCallBackFunc);
  for (tMLSelectFunc* pFn : {m_pProfileSelect, m_pOnDifficultySelect, m_pDlgCallBackFunc, m_pCreateProfileCallBackFunc})
    if (pFn) pFn->SetData(this);
}

void tScreenProfile::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (m_pProfileScreenDS) return;
  m_pProfileScreenDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenProfileSelectDS(DS_PATH, true);
}

void tScreenProfile::InitialisePostLoad() {
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, ProfileScreenEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, ProfileScreenUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, ProfileScreenLeave);
}

void tScreenProfile::Refresh() {
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

// An index outside 0 to 2, or a slot with no profile, is reported and leaves the old details in
// place; the answer is true in that case too.
bool tScreenProfile::UpdateSelectedProfileInfo(int32_t ProfileIndex) {
  tOrbianSaveSystem* pSave = Save();
  tProfile* pProfile = pSave && ProfileIndex >= 0 && ProfileIndex < SLOTS ? pSave->GetProfile(ProfileIndex) : nullptr;
  if (!pProfile) {
    QFFAIL("Invalid profile.");
    Refresh();
    return true;
  }
  if (!pProfile->IsActive()) {
    DSSetInt(ID_DIFF, 1);
    m_acProgress[0] = '\0';
    m_acPlayTime[0] = '\0';
  } else {
    DSSetInt(ID_DIFF, pProfile->GetDifficulty());
    CopyText(m_acProgress, MainFormat("percentage_complete", pProfile->GetProgress()), TEXT_SIZE);
    // The text system takes no fractions: the hours go in as text.
    char Hours[32];
    // One decimal is kept, so 12.34 hours become "12.3".
    std::snprintf(Hours, sizeof(Hours), "%.1f", static_cast<double>(pProfile->GetPlayHours()));
    CopyText(m_acPlayTime, MainFormat("total_play_time", static_cast<const char*>(Hours)), TEXT_SIZE);
  }
  if (DS()) DS()->SetString(Id(ID_NAME), pProfile->GetDisplayName(), ProfileIndex);
  // While the difficulty choice is up (toggle not 1), this buffer holds the difficulty's name
  // written by OnDifficultySelect, so the profile's name must not overwrite it.
  if (DSInt(ID_DTGL) == 1) QFFont_EncodeStringNCopy(m_acSelected, pProfile->GetDisplayName() ? pProfile->GetDisplayName() : "", TEXT_SIZE);
  Refresh();
  return true;
}

// Goes back from the difficulty choice to the profile rows. The toggles are set first because
// UpdateSelectedProfileInfo writes the selected name only when the difficulty toggle is already 1.
void tScreenProfile::ResetScreen() {
  DSSetInt(ID_PTGL, 0);
  DSSetInt(ID_DTGL, 1);
  UpdateSelectedProfileInfo(m_SelectedProfileIndex);
}

// The texts are set after Reset and before GoTo opens the dialog. The callback travels as the
// screen's parameter, and the pressed button comes back to it as a select parameter of 1, 2 or 3.
// A null pThree leaves the third button as Reset left it.
void tScreenProfile::OpenDialog(const char* pTitle, const char* pMessage, const char* pOne, const char* pTwo,
                                const char* pThree, tMLSelectFunc* pCallback) {
  tScreenYesNoDialog::Reset(pTitle, pMessage);
  tScreenYesNoDialog::SetButtonOneText(pOne);
  tScreenYesNoDialog::SetButtonTwoText(pTwo);
  if (pThree) tScreenYesNoDialog::SetButtonThreeText(pThree);
  tMenuLib::GoTo(tScreenYesNoDialog::SCREEN_PATH, tScreenYesNoDialog::CallbackToParam(pCallback), false);
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
void* tScreenProfile::ProfileScreenEnter(tMLScreen*, int32_t, void*, void*, void*) {
  // No deletion pending; the autosave warning is done.
  m_bDeleteProfile = false;
  if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->SetIsAutoSaveWarningCompleted(true);
  // The screen's toggles and selected row.
  DSSetInt(ID_PTGL, 0);
  DSSetInt(ID_DTGL, 1);
  DSSetInt(ID_SPNO, m_SelectedProfileIndex);
  // The profile slots' rows.
  if (tOrbianSaveSystem* pSave = Save()) {
    for (int32_t Slot = 0; Slot < SLOTS; ++Slot) {
      tProfile* pProfile = pSave->GetProfile(Slot);
      if (!pProfile) continue;
      // An unused slot is named by its number counted from 1, so slot 0 is formatted with 1; the
      // name is set before the row below reads it.
      if (!pProfile->IsActive()) pProfile->SetPlayerName(MainFormat("empty_slot", Slot + 1));
      if (DS()) DS()->SetString(Id(ID_NAME), pProfile->GetDisplayName(), Slot);
    }
  }
  // The selected profile's details, and the opening sound.
  UpdateSelectedProfileInfo(m_SelectedProfileIndex);
  if (tSoundManager* pSound = tSoundManager::GetIfCreated()) pSound->PlaySound("UI_GENERIC_OPEN_SWOOSH#", false, false);
  return nullptr;
}

void* tScreenProfile::ProfileScreenUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  tKeyboardManager* pKb = GetKeyboard();
  // A cancelled name entry resets the screen.
  if (pKb->InputCancelled()) {
    ResetScreen();
    // Cleared before the test below, so a cancelled entry cannot go on to create a profile in the
    // same update.
    m_bNewProfileSelected = false;
    pKb->SetInputCancelled(false);
  }
  // A name entered for a new profile creates it.
  if (pKb->IsClosed() && m_bNewProfileSelected) {
    const int32_t Active = ActiveIndex();
    QFASSERT(Active >= 0, "Invalid profile index.");
    // Cleared ahead of the returns below, so one naming is handled once; left set, this block
    // would run on every update while the keyboard stays closed.
    m_bNewProfileSelected = false;
    if (Active < 0) return nullptr;
    if (pKb->GetInputText()[0] == '\0') {
      ResetScreen();
      return nullptr;
    }
    tProfile* pProfile = ActiveProfile();
    if (CheckProfilePointer(pProfile)) {
      pProfile->Initialise(-1);
      pProfile->SetPlayerName(pKb->GetInputText());
      pKb->ClearInputTextBuffer();
      ConfirmCreate();
      UpdateSelectedProfileInfo(Active);
      Refresh();
    }
  }
  // Back leaves difficulty choice instead of the screen.
  tMenuLib* pMenu = tMenuLib::Get();
  if ((pMenu->GetReleasedButtons(0) & tQFInput::ACTION_BACK) && pKb->IsClosed() && DSInt(ID_DTGL) == 0) {
    // Back is taken out of both the held and the released buttons and the other bits are kept, so
    // menu code that reads them after this handler does not also act on the same press.
    pMenu->SetButtons(0, pMenu->GetButtons(0) & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
    pMenu->SetReleasedButtons(0, pMenu->GetReleasedButtons(0) & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
    ResetScreen();
  }
  return nullptr;
}

void* tScreenProfile::ProfileScreenLeave(tMLScreen*, int32_t, void*, void*, void*) {
  ResetScreen();
  return tScreenUtil::CloseAnswer();
}

// ---------------------------------------------------------------------------
// Select functions
// ---------------------------------------------------------------------------
void tScreenProfile::SelectProfile(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                   void* pData) {
  // The difficulty toggle's own selection.
  if (DSInt(ID_DTGL) != 1) {
    // While the toggle is not 1, the same rows stand for difficulties, so the whole call is passed
    // on before SPNo is read as a slot.
    OnDifficultySelect(pCtrl, pParent, Action, User, pData);
    return;
  }
  // A new row scrolls with its sound.
  const int32_t Row = DSInt(ID_SPNO);
  if (Row != m_sLastProfileIndex) {
    // The last argument is true for a move to a lower row: from 2 to 1 gives true, from 0 to 1
    // false.
    if (tSoundManager* pSound = tSoundManager::GetIfCreated()) pSound->PlayScrollSound(true, false, Row < m_sLastProfileIndex);
    m_sLastProfileIndex = Row;
  }
  // A row outside the three slots (a faulty description) chooses nothing.
  if (Row < 0 || Row >= SLOTS) return;
  tMLScreen* pScreen = pCtrl ? pCtrl->GetScreen() : nullptr;
  // Choosing a profile.
  if (Action == ACTION_MAINACTION && !(pScreen && pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME))) {
    // A press is ignored while the screen still has the text update that Refresh requests, so a
    // second press cannot act before that update is through.
    tOrbianSaveSystem* pSave = Save();
    if (!pSave) return;
    m_SelectedProfileIndex = Row;
    // Made active before anything else is asked, because the dialog callbacks, the naming step and
    // the deletion all work on the active profile and are not given the row.
    pSave->SetActiveProfile(Row);
    if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->CheckProfile();
    tProfile* pProfile = pSave->GetProfile(Row);
    if (!pProfile) return;
    if (!pProfile->IsActive()) {
      if (tKeyboardManager::BusyLoadingFiles()) return;
      tKeyboardManager* pKb = GetKeyboard();
      pKb->LoadKeyboardResources();
      pKb->InitKeyboard();
      pKb->SetUserIndex(tMenuLib::GetCurrentUser(User));
      pProfile->SetTimeStamp();
      pSave->ResetProfile(Row);
      m_bNewProfileSelected = true;
      m_bLoadExistingProfile = false;
      Refresh();
    } else {
      m_bLoadExistingProfile = true;
      // The button order fixes the numbers DlgCallBackFunc switches on: 1 loads, 2 cancels, 3 asks
      // about deletion.
      OpenDialog(pProfile->GetDisplayName(), "", MainText("load_profile"), MainText("cancel"),
                 MainText("delete_profile"), m_pDlgCallBackFunc);
      Refresh();
    }
  } else if (Action == ACTION_CHECKED && pCtrl && pCtrl->GetChecked()) {
    // The selected profile's details.
    UpdateSelectedProfileInfo(Row);
  }
}

void tScreenProfile::OnDifficultySelect(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  const int32_t Row = DSInt(ID_SPNO);
  tMLScreen* pScreen = pCtrl ? pCtrl->GetScreen() : nullptr;
  if (Action == ACTION_MAINACTION && !(pScreen && pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME))) {
    // Row 0 is child, row 2 is adult and any other value, even one outside the rows, is teen; the
    // highlight branch below names the rows by the same rule.
    const tProfile::tQuestionDifficulty Difficulty = Row == 0   ? tProfile::DIFFICULTY_CHILD
                                                     : Row == 2 ? tProfile::DIFFICULTY_ADULT
                                                                : tProfile::DIFFICULTY_TEEN;
    tProfile* pProfile = ActiveProfile();
    if (pProfile) pProfile->SetDifficulty(Difficulty);
    // SPNo held the difficulty row until now and has to point at the chosen slot again. With slot
    // 0 chosen and adult picked, it goes from 2 back to 0.
    DSSetInt(ID_SPNO, m_SelectedProfileIndex);
    ConfirmCreate();
  } else if (Action == ACTION_CHECKED && pCtrl && pCtrl->GetChecked()) {
    const char* pKey = Row == 0 ? "game_difficulty_easy" : Row == 2 ? "game_difficulty_hard" : "game_difficulty_medium";
    CopyText(m_acSelected, MainText(pKey), TEXT_SIZE);
    Refresh();
  }
}

void tScreenProfile::ConfirmCreate() {
  const int32_t Active = ActiveIndex();
  if (Active >= 0) UpdateSelectedProfileInfo(Active);
  tProfile* pProfile = ActiveProfile();
  OpenDialog(pProfile ? pProfile->GetDisplayName() : nullptr, MainText("create_profile_question"),
             MainText("question_yes"), MainText("question_no"), nullptr, m_pCreateProfileCallBackFunc);
  Refresh();
}

// Works on the active profile, so it is called after that profile has been activated or loaded.
// Ordinary profiles return at once, with the progression untouched.
void tScreenProfile::UnlockAllForCheatProfile() {
  tProfile* pProfile = ActiveProfile();
  if (!pProfile || !pProfile->GetIsCheatProfile()) return;
  tDBPackage& rPackage = tDBPackage::Get();
  tDBPackage::tProgression& rProgression = rPackage.GetProgression();
  for (int32_t i = 0; i < rPackage.GetSeriesCount(); ++i) {
    const tDBSeries* pSeries = rPackage.GetSeries(i);
    if (!pSeries) continue;
    rProgression.UnlockAllEpisodesByCheating(pSeries);
    rProgression.UnlockAllPuzzlesByCheating(pSeries);
    rProgression.UnlockAllZanticByCheating(pSeries);
  }
}

void tScreenProfile::CreateProfileCallBackFunc(tMLBaseControl* pCtrl, tMLBaseControl*, tAction, int32_t, void*) {
  if (!pCtrl) return;
  switch (pCtrl->GetSelectFnParam()) {
    case 1: {
      GetKeyboard()->Reset(false);
      // Activation comes before the save request, so that the saved profile is one in use.
      // Entering a name and a difficulty does not activate the slot; this answer does.
      if (tProfile* pProfile = ActiveProfile()) pProfile->Activate();
      RequestAutosave();
      UnlockAllForCheatProfile();
      tMenuLib::GoTo("//MenuLib/Main/mainmenu", 0, false);
      if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->CompletedGameSlotSelection();
      break;
    }
    case 2:
      if (tProfile* pProfile = ActiveProfile()) pProfile->Initialise(-1);
      tMenuLib::GoTo(SCREEN_PATH, 0, false);
      break;
    default:
      break;
  }
}

#if ORBIAN_RELEASE_BUILD
// Handles at most one dialog per call, in the order corrupt save, overwrite, insufficient space.
// The true answer stops DlgCallBackFunc, which would otherwise take the same button number for
// load, cancel or delete. A button with no branch just clears the dialog's flag.
bool tScreenProfile::AnswerGameFlowDialog(int32_t Button) {
  tOrbianGame* pGame = tOrbianGame::Get();
  if (!pGame) return false;
  if (pGame->IsShowingCorruptSaveDialog()) {
    pGame->SetShowingCorruptSaveDialog(false);
    return true;
  }
  if (pGame->IsShowingOverwriteDialog()) {
    pGame->SetShowingOverwriteDialog(false);
    if (Button == 1) {
      pGame->ReturnToGameSlotSelection();
      if (tOrbianSaveSystem* pSave = Save()) pSave->TriggerAutosave(false);
      tMenuLib::GoTo(SCREEN_PATH, 0, false);
    } else if (Button == 2) {
      pGame->ReturnToGameSlotSelection();
      pGame->SetStartDeletingProfile(false);
      tMenuLib::GoTo(SCREEN_PATH, 0, false);
    }
    return true;
  }
  if (pGame->IsShowingInsufficientSpaceDialog()) {
    pGame->SetShowingInsufficientSpaceDialog(false);
    if (Button == 1) {
      if (tOrbianSaveSystem* pSave = Save()) pSave->SetSavingEnabled(false, -1);
      tMenuLib::GoTo(SCREEN_PATH, 0, false);
    } else if (Button == 2) {
      tMenuLib::GoTo(SCREEN_PATH, 0, false);
      pGame->BeginChangeDevice();
    }
    return true;
  }
  return false;
}
#endif

// One callback serves two questions in turn. For a deletion, button 3 sets m_bDeleteProfile and
// asks again, then button 1 deletes. Answering 2 leaves the flag set, and ProfileScreenEnter
// clears it when the profile screen opens.
void tScreenProfile::DlgCallBackFunc(tMLBaseControl* pCtrl, tMLBaseControl*, tAction, int32_t, void*) {
  if (!pCtrl) return;
#if ORBIAN_RELEASE_BUILD
  // The game flow's save-error dialogs answer through this callback too.
  if (AnswerGameFlowDialog(pCtrl->GetSelectFnParam())) return;
#endif
  switch (pCtrl->GetSelectFnParam()) {
    case 1:
      if (m_bDeleteProfile) {
        m_bDeleteProfile = false;
        DeleteProfile();
        tMenuLib::GoTo(SCREEN_PATH, 0, false);
      } else {
        GetKeyboard()->Reset(false);
        tMenuLib::GoTo("//MenuLib/Main/MainMenu", 0, false);
        if (tOrbianSaveSystem* pSave = Save()) pSave->LoadProfile(pSave->GetActiveProfileIndex());
        UnlockAllForCheatProfile();
        m_bLoadExistingProfile = false;
      }
      break;
    case 2:
      DSSetInt(ID_SPNO, m_SelectedProfileIndex);
      tMenuLib::GoTo(SCREEN_PATH, 0, false);
      break;
    case 3: {
      m_bDeleteProfile = true;
      tProfile* pProfile = ActiveProfile();
      // There is no GoTo here: the dialog is already open, so its texts are swapped in place and
      // the next answer comes to this same callback.
      tScreenYesNoDialog::Reset(pProfile ? pProfile->GetDisplayName() : nullptr, MainText("delete_profile_question"));
      tScreenYesNoDialog::SetButtonOneText(MainText("question_yes"));
      tScreenYesNoDialog::SetButtonTwoText(MainText("question_no"));
      break;
    }
    default:
      break;
  }
  Refresh();
}

// The save is requested last, so that it follows the progression reset and the initialising of the
// slot. An invalid pointer stops it before the progression is touched.
void tScreenProfile::DeleteProfile() {
  tProfile* pProfile = ActiveProfile();
  if (!CheckProfilePointer(pProfile)) return;
  tDBPackage::Get().GetProgression().NewGame();
  pProfile->Initialise(-1);
  Refresh();
  RequestAutosave();
}
