/*
 * Runs the menu library's user input on simulated controllers and a manual clock. A test connects
 * channels, then calls Frame, which hands samples to the input layer, lets the library poll them
 * and moves time on. SetUp replaces the cursor and resets users, masks and the menu stack, while
 * TearDown undoes this and clears the static screen state that would otherwise reach the next
 * test. Controls and styles made here belong to the fixture, which frees them in TearDown.
 */
#include "MenuUsersFixture.h"

#include <string>

#include "MenuLib/MLHistory.h"
#include "MenuLib/MLStyle.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

void MenuUsersFixture::SetUp() {
  MenuLibFixture::SetUp();
  // The input fixture deletes the current cursor; the library's is a static.
  tQFCursor::SetCursor(nullptr, false);
  m_pInput = std::make_unique<InputFixture>();
  m_pLib->ResetUsers();
  // Kept so that TearDown can give it back to user 0; until then that user has no cursor.
  m_SavedCursor = m_pLib->GetCursor(0);
  m_pLib->SetCursor(0, nullptr);
  m_pLib->SetInsertionUserMask(1);
  m_pLib->SetIgnoreInput(false);
  m_pLib->SetDigitalLockTimeOut(0);
  MenuStack_Reset();
  m_Clock.AdvanceMilliseconds(10000);
}

void MenuUsersFixture::TearDown() {
  // Children first.
  for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it) QFDelete(*it);
  m_Controls.clear();
  // The styles are released after the controls that use them have been deleted.
  for (tMLStyle* pStyle : m_Styles) pStyle->Release();
  m_Styles.clear();
  m_pLib->ResetUsers();
  m_pLib->SetIgnoreInput(false);
  m_pLib->SetInsertionUserMask(1);
  m_pLib->SetDigitalLockTimeOut(0);
  m_pLib->SetCursor(0, m_SavedCursor);
  // The input fixture must be gone before the static cursor becomes current again, because it
  // deletes the current cursor.
  m_pInput.reset();
  tQFCursor::SetCursor(&MenuLibTest_Cursor(), false);
  // What a frame leaves in the shared state.
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    tMLScreen::m_spSelectDown[User] = nullptr;
    tMLScreen::m_spNewHighlight[User] = nullptr;
  }
  tMLScreen::m_sDelayedHighlights = 0;
  tMLScreen::m_sEnsureHighlightVisible = 0;
  tMLScreen::m_sResetCursor = false;
  tMLScreen::m_sInitFade = 0;
  tMLScreen::m_sPlayCloseMenu = false;
  tMLScreen::m_sReleaseSoundStyle = nullptr;
  tMLScreen::m_sToolTipOpen = false;
  tMLScreen::m_spLastToolTip = nullptr;
  MenuStack_Reset();
  MenuLibFixture::TearDown();
}

void MenuUsersFixture::Inject(std::initializer_list<std::pair<int32_t, uint32_t>> Held) {
  // A connected channel repeats its last sample: the others rest.
  for (int32_t Channel = 0; Channel < 4; ++Channel) {
    // Entries in Held for a channel that is not connected have no effect, as the channel is
    // skipped here.
    if ((m_Connected & (1u << Channel)) == 0) continue;
    // Zero stands for a connected channel that Held does not name. With channels 0 and 1 connected
    // and Held {{0, KPAD_BUTTON_A}}, channel 0 gets A and channel 1 gets 0. If a channel is listed
    // twice, the last entry wins.
    uint32_t Buttons = 0;
    for (const auto& rHeld : Held)
      if (rHeld.first == Channel) Buttons = rHeld.second;
    m_pInput->Press(Channel, Buttons);
  }
  m_pInput->Poll();
}

void MenuUsersFixture::Frame(std::initializer_list<std::pair<int32_t, uint32_t>> Held) {
  Inject(Held);
  // The menus poll after the input layer has taken the samples and before the clock moves, so they
  // see this frame's buttons at this frame's time.
  m_pLib->PollInput();
  m_Clock.AdvanceTicks(OSMicrosecondsToTicks(16667));
}

void MenuUsersFixture::Connect(int32_t Channel) {
  m_pInput->Connect(Channel);
  m_Connected |= 1u << Channel;
}

void MenuUsersFixture::Disconnect(int32_t Channel) {
  HostKPADSetConnected(Channel, false);
  m_Connected &= ~(1u << Channel);
}

tMLBaseControl* MenuUsersFixture::MakeControl(const char* pName, tMLBaseControl* pParent, bool bStyle,
                                              bool bAutoRepeat) {
  tMLBaseControl* pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pName, nullptr, tMLBaseControl::BASE, false);
  // TearDown deletes this list backwards, so a parent made before its children outlives them.
  m_Controls.push_back(pCtrl);
  if (pParent) pCtrl->AddControlInside(pParent);
  if (bStyle) {
    tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle((std::string(pName) + "style").c_str(), "", true, 1, 60);
    m_Styles.push_back(pStyle);
    pStyle->SetAutoRepeat(bAutoRepeat);
    // A control with a style takes the highlight.
    pStyle->SetAcceptHighlight(true);
    pCtrl->SetStyle(pStyle, false);
  }
  return pCtrl;
}

tMLBaseControl* MenuUsersFixture::CurrentScreenWithHighlight(bool bAutoRepeat) {
  tMLScreen* pScreen = MakeScreen("cur", true);
  tMLHistory::m_spCurrentScreen = pScreen;
  tMLBaseControl* pCtrl = MakeControl("item", nullptr, true, bAutoRepeat);
  pScreen->m_pHighlighted[0] = pCtrl;
  pScreen->m_pHighlightBeforeMouseOver[0] = pCtrl;
  return pCtrl;
}
