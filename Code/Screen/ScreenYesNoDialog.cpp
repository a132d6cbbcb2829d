// The yes/no dialog's data source, texts, callback numbers, buttons and
// handlers.  The start-up registrations are in ScreenDialogsSetUp.cpp.
#include "Screen/ScreenYesNoDialog.h"

#include "Audio/SoundManager.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFVars.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "Screen/ScreenFlowObserver.h"

// Asks the player a question and passes a button press on to the callback chosen by whoever opened
// the dialog. Texts are encoded into fixed static buffers, while CallbackToParam turns the
// callback into a small number that travels as the screen's open parameter. DialogYesNoEnter turns
// that number back into m_pBtnCallback, YesNoClickBtn calls it, and DialogYesNoLeave clears it
// together with the texts. Reset has to come before the button setters, because it empties the
// button texts too.
tScreenYesNoDialog::tScreenYesNoDialogDS* tScreenYesNoDialog::m_pDS = nullptr;
tMLScreen* tScreenYesNoDialog::m_pScreen = nullptr;
// Borrowed pointer: it takes no reference of its own and relies on the one held in m_pCallbacks.
tMLSelectFunc* tScreenYesNoDialog::m_pBtnCallback = nullptr;
// Slots fill from the front and stay filled until the data source is destroyed, so eight different
// callbacks use up the table.
tMLSelectFunc* tScreenYesNoDialog::m_pCallbacks[MAX_CALLBACKS] = {};
char tScreenYesNoDialog::m_Button[3][BUTTON_SIZE] = {};
char tScreenYesNoDialog::m_Title[TITLE_SIZE] = {};
char tScreenYesNoDialog::m_Text[TEXT_SIZE] = {};

tScreenYesNoDialog::tScreenYesNoDialogDS::tScreenYesNoDialogDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister), m_pClickFunc(nullptr) {
  static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
      {tQFVars::tVar::TYPE_CONSTPSTRING, "Button1", ID_BUTTON1, 0, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "Button2", ID_BUTTON2, 0, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "Button3", ID_BUTTON3, 0, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "Title", ID_TITLE, 0, 0},
      {tQFVars::tVar::TYPE_CONSTPSTRING, "GenTextString", ID_TEXT, 0, 0},
      {tQFVars::tVar::TYPE_INTEGER, "ButtonOneToggle", ID_BUTTON1_TOGGLE, 1, 0},
      {tQFVars::tVar::TYPE_INTEGER, "ButtonTwoToggle", ID_BUTTON2_TOGGLE, 2, 0},
      {tQFVars::tVar::TYPE_INTEGER, "ButtonThreeToggle", ID_BUTTON3_TOGGLE, 3, 0},
      {tQFVars::tVar::TYPE_INTEGER, "GeneralTextToggle", ID_TEXT_TOGGLE, 1, 0},
      {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0, 0}};
  CreateVarsFromList(s_Vars);
  m_pClickFunc = tMLBaseControl::CreateFunction(CLICK_PATH, YesNoClickBtn);
  if (m_pClickFunc) m_pClickFunc->SetData(this);
}

// The callback table goes with the data source: each entry holds one
// reference of its asset.
tScreenYesNoDialog::tScreenYesNoDialogDS::~tScreenYesNoDialogDS() {
  // An instance that is not the current data source must leave the shared table alone.
  if (m_pDS == this) {
    for (tMLSelectFunc*& rpFn : m_pCallbacks) {
      if (rpFn) rpFn->DecRef();
      rpFn = nullptr;
    }
    // May point at an asset whose reference was just dropped, so it is cleared along with the
    // table.
    m_pBtnCallback = nullptr;
    m_pDS = nullptr;
  }
}

tMLSelectFunc* tScreenYesNoDialog::ParamToCallback(int32_t Param) {
  // Numbers start at 1 so that 0 can mean no callback: 1 gives entry 0, 8 gives entry 7, and 0 or
  // 9 gives null.
  if (Param < 1 || Param > MAX_CALLBACKS) return nullptr;
  return m_pCallbacks[Param - 1];
}

void tScreenYesNoDialog::Refresh() {
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tScreenYesNoDialog::Reset(const char* pTitle, const char* pText) {
  // The observer gets the caller's own strings, before encoding or cutting, and either may be
  // null.
  if (tScreenFlowObserver* pObserver = ScreenFlow_Observer()) pObserver->DialogReset(pTitle, pText);
  // The buffers are emptied before anything is copied, so a caller must not pass one of them back
  // in as the title or message.
  for (char* pButton : m_Button) pButton[0] = 0;
  m_Title[0] = 0;
  m_Text[0] = 0;
  if (pTitle) QFFont_EncodeStringNCopy(m_Title, pTitle, TITLE_SIZE);
  if (pText) QFFont_EncodeStringNCopy(m_Text, pText, TEXT_SIZE);
  Refresh();
}

void tScreenYesNoDialog::SetButtonOneText(const char* pText) {
  if (tScreenFlowObserver* pObserver = ScreenFlow_Observer()) pObserver->DialogButtonText(1, pText);
  QFFont_EncodeStringNCopy(m_Button[0], pText ? pText : "", BUTTON_SIZE);
  Refresh();
}

void tScreenYesNoDialog::SetButtonTwoText(const char* pText) {
  if (tScreenFlowObserver* pObserver = ScreenFlow_Observer()) pObserver->DialogButtonText(2, pText);
  QFFont_EncodeStringNCopy(m_Button[1], pText ? pText : "", BUTTON_SIZE);
  Refresh();
}

// The whole table is searched for the asset before a free slot is taken, which keeps numbers
// stable: registering A, B and A again gives 1, 2 and 1, with one reference each.
int32_t tScreenYesNoDialog::CallbackToParam(tMLSelectFunc* pFn) {
  if (!pFn) return 0;
  for (int32_t i = 0; i < MAX_CALLBACKS; ++i)
    if (m_pCallbacks[i] == pFn) return i + 1;
  for (int32_t i = 0; i < MAX_CALLBACKS; ++i) {
    if (!m_pCallbacks[i]) {
      // Keeps the asset alive for as long as its number can be looked up; the data source's
      // destructor drops it.
      pFn->IncRef();
      m_pCallbacks[i] = pFn;
      return i + 1;
    }
  }
  QFFAIL("6;Too many dialog callbacks: no number is free");
  return 0;
}

void tScreenYesNoDialog::SetButtonThreeText(const char* pText) {
  if (tScreenFlowObserver* pObserver = ScreenFlow_Observer()) pObserver->DialogButtonText(3, pText);
  QFFont_EncodeStringNCopy(m_Button[2], pText ? pText : "", BUTTON_SIZE);
  Refresh();
}

void* tScreenYesNoDialog::DialogYesNoEnter(tMLScreen*, int32_t Param, void*, void*, void*) {
  // Assigned even when the number names nothing, so a callback from an earlier opening cannot
  // answer this question.
  m_pBtnCallback = ParamToCallback(Param);
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound("UI_GENERIC_OPEN_SWOOSH#", false, false);
  return nullptr;
}

void* tScreenYesNoDialog::DialogYesNoUpdatePostReadInput(tMLScreen*, int32_t, void*, void*, void*) {
  tMenuLib* pLib = tMenuLib::Get();
  // Removes just the back bit from the released buttons and keeps the others, so code reading the
  // mask afterwards sees no back press.
  pLib->SetReleasedButtons(0, pLib->GetReleasedButtons(0) & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
  return nullptr;
}

void* tScreenYesNoDialog::DialogYesNoLeave(tMLScreen*, int32_t, void*, void*, void*) {
  m_pBtnCallback = nullptr;
  // Goes through the normal path, so the observer also hears of this reset, with two nulls.
  Reset(nullptr, nullptr);
  return reinterpret_cast<void*>(static_cast<intptr_t>(-1));
}

void tScreenYesNoDialog::YesNoClickBtn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                       void*) {
  if (Action != ACTION_MAINACTION) return;
  // With no callback the press still reaches the screen update below.
  if (m_pBtnCallback) m_pBtnCallback->Call(pCtrl, pParent, Action, User);
  tMLScreen::Update(false);
}
