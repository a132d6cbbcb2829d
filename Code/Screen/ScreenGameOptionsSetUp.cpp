// The options screen's start-up registrations: "Options.ini", the data
// source and the platform callbacks before the screen files load, the
// screens, the global START hook and the handlers after.
#include "MenuLib/MLScreen.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFText/QFText.h"
#include "Main/Main.h"
#include "Screen/ScreenGameOptions.h"
#include "XQMem/XQMem.h"

// A repeated call reads the curves again but keeps the existing data source, and with it the exit
// and restart functions registered there.
void tScreenGameOptions::InitialisePreLoad() {
  LoadOptionIni();
  if (!m_pScreenGameOptionsDS) {
    m_pScreenGameOptionsDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenGameOptionsDS(DS_PATH, true);
    m_acOptionLabel[0] = 0;
    m_pScreenGameOptionsDS->SetString(static_cast<int32_t>(ID_LABEL), m_acOptionLabel);
    tQFText* pText = tMain::GetMainText();
    // Without a main text table the lookup key itself stands in as the question.
    m_pScreenGameOptionsDS->SetString(static_cast<int32_t>(ID_QUESTION),
                                      pText ? pText->MessageLookUp("restart_game_question") : "restart_game_question");
    m_pScreenGameOptionsDS->SetInteger(static_cast<int32_t>(ID_METRICS), 1);
    m_pScreenGameOptionsDS->SetInteger(static_cast<int32_t>(ID_SHOW), 1);
  }
  // From here on the platform can call back while m_pScreen is still null, because
  // InitialisePostLoad has not yet looked the screen up.
  MSScreenHomeMenu_SetActivateCallback(WiiHomeMenuOpenedCallback, nullptr);
  MSScreenHomeMenu_SetFinishedCallback(WiiHomeMenuClosedCallback, nullptr);
  g_QFCB_SignInUIDisplayed.AddFn(SignInDialogDisplayedCallback, nullptr);
  g_QFCB_UsersPadRemoved.AddFn(ControllerDisconnectedCallback, nullptr);
  g_QFCB_UsersPadInserted.AddFn(ControllerConnectedCallback, nullptr);
  g_QFCB_SystemMenuOpen.AddFn(PlatformMenuDisplayedCallback, nullptr);
  g_QFCB_SystemMenuClose.AddFn(PlatformMenuClosedCallback, nullptr);
}

void tScreenGameOptions::InitialisePostLoad() {
  m_pScreen = tMLScreen::Find(SCREEN_PATH, false);
  QFASSERT(m_pScreen != nullptr, "8;Unable to fine options screen!");
  // The lookup's reference is given back at once, so m_pScreen is a borrowed pointer that does not
  // keep the screen alive. The image screen below is held the same way.
  if (m_pScreen) m_pScreen->DecRef();
  m_pShowImageScreen = tMLScreen::Find(SHOW_IMAGE_PATH, false);
  QFASSERT(m_pShowImageScreen != nullptr, "8;Unable to find show_image screen!");
  if (m_pShowImageScreen) m_pShowImageScreen->DecRef();
  tMLScreenEventFunc* pPause = tMLScreenEventFunc::Create(PAUSE_FUNC_PATH, CapturePauseButton);
  if (!pPause) {
    QFFAIL("8;Unable to allocate Menulib Function");
  } else {
    // Bound globally rather than to one screen, since the START that opens the menu is released
    // while another screen is running.
    tMLScreen::SetGlobalEvent(tMenuLib::EVENT_POSTREADINPUT, pPause);
  }
  // Comes after the global hook, which is therefore installed even when the options screen is
  // missing; just the screen's own handlers are skipped.
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, OptionScreenEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, OptionScreenLeave);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, OptionScreenUpdate);
}
