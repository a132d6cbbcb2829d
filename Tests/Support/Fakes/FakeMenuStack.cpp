/*
 * Puts tMLScreen's stack of open menus under a test's control and logs calls made on it. The open
 * menus and their count stay in the static members of tMLScreen, while their parents are kept here
 * under the same index, so a push or a close has to change both. OpenMenu and CloseMenu only log;
 * the stack itself changes through FakeMenuStack_Push and FakeMenuStack_CloseTo.
 */
#include "Support/Fakes/FakeMenuStack.h"

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"

namespace {

struct tState {
  // Entry i is the parent of tMLScreen::m_spOpenMenus[i].
  tMLBaseControl* m_pParents[tMLScreen::MAXMENUS] = {};
  std::vector<std::string> m_Log;
  bool m_AutoMenuAnswer = false;
};

tState& State() {
  static tState s_State;
  return s_State;
}

void Record(const std::string& Line) { State().m_Log.push_back(Line); }

std::string NameOf(const tMLBaseControl* pCtrl) { return pCtrl ? pCtrl->GetName() : "null"; }

}  // namespace

void FakeMenuStack_Reset() {
  State() = tState();
  // These statics belong to tMLScreen, so the fresh tState above does not touch them; without
  // this, a menu pushed in one test would still be open in the next.
  tMLScreen::m_sNumOpenMenus = 0;
  for (tMLBaseControl*& rMenu : tMLScreen::m_spOpenMenus) rMenu = nullptr;
  tMLScreen::m_sToolTipOpen = false;
}

void FakeMenuStack_Push(tMLBaseControl* pMenu, tMLBaseControl* pParent) {
  const int32_t Index = tMLScreen::m_sNumOpenMenus;
  // A push onto a full stack is dropped without a line in the log. Otherwise the count is the next
  // free slot: with two menus open, the new one goes to index 2 and the count becomes 3.
  if (Index < 0 || Index >= tMLScreen::MAXMENUS) return;
  tMLScreen::m_spOpenMenus[Index] = pMenu;
  State().m_pParents[Index] = pParent;
  tMLScreen::m_sNumOpenMenus = Index + 1;
}

void FakeMenuStack_CloseTo(int32_t Count) {
  // Closes from the top: with three menus open and a Count of 1, slots 2 and 1 are cleared. The
  // second condition keeps a negative Count from taking the stack below empty.
  while (tMLScreen::m_sNumOpenMenus > Count && tMLScreen::m_sNumOpenMenus > 0) {
    const int32_t Top = --tMLScreen::m_sNumOpenMenus;
    tMLScreen::m_spOpenMenus[Top] = nullptr;
    State().m_pParents[Top] = nullptr;
  }
}

std::vector<std::string> FakeMenuStack_Log() { return State().m_Log; }

int32_t tMLScreen::GetNumMenusOpen() { return m_sNumOpenMenus; }

tMLBaseControl* tMLScreen::GetMenuParent(int32_t Index) {
  // Logged before the range check, so a call with a bad index still shows, though it answers null.
  State().m_Log.push_back("GetMenuParent " + std::to_string(Index));
  return Index >= 0 && Index < MAXMENUS ? State().m_pParents[Index] : nullptr;
}

void FakeMenuStack_ClearLog() { State().m_Log.clear(); }

// Holds for each AutoMenu call until it is set again or reset to false.
void FakeMenuStack_SetAutoMenuAnswer(bool bChanged) { State().m_AutoMenuAnswer = bChanged; }

void tMLScreen::SetMenuParent(int32_t Index, tMLBaseControl* pCtrl) {
  Record("SetMenuParent " + std::to_string(Index) + " " + NameOf(pCtrl));
  // An index out of range is logged above but stores nothing. The open count is not consulted, so
  // a parent can be set for a slot with no open menu.
  if (Index >= 0 && Index < MAXMENUS) State().m_pParents[Index] = pCtrl;
}

void tMLScreen::OpenMenu(int32_t User, tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                         tMLBaseControl* pPosition, int32_t MinWidth) {
  // The last word reflects m_sMuteOpenMenu at the moment of the call, which lets a test check that
  // a menu was opened silently.
  Record("OpenMenu " + std::to_string(User) + " " + NameOf(pMenu) + " " + NameOf(pParent) + " " +
         std::to_string(Direction) + " " + NameOf(pPosition) + " " + std::to_string(MinWidth) +
         (m_sMuteOpenMenu ? " muted" : " sound"));
}

void tMLScreen::CloseMenu(bool All, bool UpdateDS, int32_t Value, bool NoSound) {
  // Flags are written as 1 or 0: CloseMenu(true, false, 5, true) gives "CloseMenu 1 0 5 1". The
  // stack stays as it is.
  Record("CloseMenu " + std::to_string(All) + " " + std::to_string(UpdateDS) + " " + std::to_string(Value) + " " +
         std::to_string(NoSound));
}

int32_t tMLScreen::ClosePreviewMenus(int32_t ParentMenu, int32_t Keep) {
  Record("ClosePreviewMenus " + std::to_string(ParentMenu) + " " + std::to_string(Keep));
  return 0;
}

bool tMLScreen::AutoMenu(int32_t User, tMLBaseControl* pCtrl, int32_t Dir, bool RequireDataTypeMenu,
                         const char* pSound) {
  Record("AutoMenu " + std::to_string(User) + " " + NameOf(pCtrl) + " " + std::to_string(Dir) + " " +
         std::to_string(RequireDataTypeMenu) + " " + (pSound ? pSound : "null"));
  return State().m_AutoMenuAnswer;
}

void tMLScreen::SetAutoCloseMenu(bool) {}

bool tMLScreen::IsMenuOpen(const tMLBaseControl* pMenu) {
  // The count is a static that other code can set, so the loop is also bounded by the array's
  // size.
  for (int32_t i = 0; i < m_sNumOpenMenus && i < MAXMENUS; ++i)
    if (m_spOpenMenus[i] == pMenu) return true;
  return false;
}

tMLBaseControl* tMLScreen::CheckCtrlInOpenMenuOrScreen(tMLBaseControl*) { return nullptr; }

void tMLScreen::OpenToolTip(tMLBaseControl* pToolTipCtrl) { Record("OpenToolTip " + NameOf(pToolTipCtrl)); }

void tMLScreen::CloseToolTip() { Record("CloseToolTip"); }

// --- The on-screen keyboard ---
void tMLKeyboard::Initialise() {}

void tMLKeyboard::Open(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  // The action is written as its number; the second control and the last pointer are left out of
  // the line.
  Record("KeyboardOpen " + NameOf(pCtrl) + " " + std::to_string(Action) + " " + std::to_string(User));
}

void tMLKeyboard::Key(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

// As the placeholder: room for the longer caret text.
int32_t tMLKeyboard::CaretNameLength() { return 22; }
