// The start-up registrations of the dialog screens: the data sources and the
// buttons' function before the screen files load, the screens and their
// handlers after.
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFVars.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenYesNoDialog.h"
#include "XQMem/XQMem.h"

namespace {

// The screen of that path without the reference the find took (it stays in
// the asset pool); null when it is missing.
tMLScreen* FindScreen(const char* pPath) {
  tMLScreen* pScreen = tMLScreen::Find(pPath, false);
  if (pScreen) pScreen->DecRef();
  return pScreen;
}

}  // namespace

void tScreenYesNoDialog::InitialisePreLoad() {
  if (m_pDS) return;
  m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenYesNoDialogDS(DS_PATH, true);
  m_pDS->SetString(static_cast<int32_t>(ID_BUTTON1), m_Button[0]);
  m_pDS->SetString(static_cast<int32_t>(ID_BUTTON2), m_Button[1]);
  m_pDS->SetString(static_cast<int32_t>(ID_BUTTON3), m_Button[2]);
  m_pDS->SetString(static_cast<int32_t>(ID_TITLE), m_Title);
  m_pDS->SetString(static_cast<int32_t>(ID_TEXT), m_Text);
  m_pDS->SetInteger(static_cast<int32_t>(ID_BUTTON1_TOGGLE), 1);
  m_pDS->SetInteger(static_cast<int32_t>(ID_BUTTON2_TOGGLE), 2);
  m_pDS->SetInteger(static_cast<int32_t>(ID_BUTTON3_TOGGLE), 3);
}

void tScreenYesNoDialog::InitialisePostLoad() {
  m_pScreen = FindScreen(SCREEN_PATH);
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, DialogYesNoEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, DialogYesNoUpdatePostReadInput);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, DialogYesNoLeave);
}

void tScreenSaveWarning::InitialisePreLoad() {
  if (!m_pDS) m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tSaveWarningDS(DS_PATH, true);
}

void tScreenSaveWarning::InitialisePostLoad() {
  m_pScreen = FindScreen(SCREEN_PATH);
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, SaveWarningGainFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, SaveWarningUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, SaveWarningLoseFocus);
}

void tScreenNotification::InitialisePreLoad() {
  if (m_pDS) return;
  m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tQFVars::tVar::TYPE_CONSTPSTRING, "UnlockText", ID_TEXT, 0},
      {tQFVars::tVar::TYPE_INTEGER, "UnlockVisiblity", ID_VISIBLE, 0},
      {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  m_pDS->CreateVarsFromList(s_Vars);
  m_pDS->SetString(static_cast<int32_t>(ID_TEXT), m_UnlockText);
}

// The notification screen keeps the reference its find took; it has no
// handlers.
void tScreenNotification::InitialisePostLoad() { m_pScreen = tMLScreen::Find(SCREEN_PATH, false); }
