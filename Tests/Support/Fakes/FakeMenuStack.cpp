#include "Support/Fakes/FakeMenuStack.h"

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"

namespace {

struct tState {
  tMLBaseControl* m_pParents[tMLScreen::MAXMENUS] = {};
  std::vector<std::string> m_Log;
  bool m_AutoMenuAnswer = false;
};

tState& State() {
  static tState s_State;
  return s_State;
}

}  // namespace

void FakeMenuStack_Reset() {
  State() = tState();
  tMLScreen::m_sNumOpenMenus = 0;
  for (tMLBaseControl*& rMenu : tMLScreen::m_spOpenMenus) rMenu = nullptr;
  tMLScreen::m_sToolTipOpen = false;
}

void FakeMenuStack_Push(tMLBaseControl* pMenu, tMLBaseControl* pParent) {
  const int32_t Index = tMLScreen::m_sNumOpenMenus;
  if (Index < 0 || Index >= tMLScreen::MAXMENUS) return;
  tMLScreen::m_spOpenMenus[Index] = pMenu;
  State().m_pParents[Index] = pParent;
  tMLScreen::m_sNumOpenMenus = Index + 1;
}

void FakeMenuStack_CloseTo(int32_t Count) {
  while (tMLScreen::m_sNumOpenMenus > Count && tMLScreen::m_sNumOpenMenus > 0) {
    const int32_t Top = --tMLScreen::m_sNumOpenMenus;
    tMLScreen::m_spOpenMenus[Top] = nullptr;
    State().m_pParents[Top] = nullptr;
  }
}

std::vector<std::string> FakeMenuStack_Log() { return State().m_Log; }

void FakeMenuStack_SetAutoMenuAnswer(bool bChanged) { State().m_AutoMenuAnswer = bChanged; }

int32_t tMLScreen::GetNumMenusOpen() { return m_sNumOpenMenus; }

tMLBaseControl* tMLScreen::GetMenuParent(int32_t Index) {
  State().m_Log.push_back("GetMenuParent " + std::to_string(Index));
  return Index >= 0 && Index < MAXMENUS ? State().m_pParents[Index] : nullptr;
}

bool tMLScreen::AutoMenu(int32_t User, tMLBaseControl* pCtrl, int32_t Dir, bool RequireDataTypeMenu,
                         const char* pSound) {
  State().m_Log.push_back("AutoMenu " + std::to_string(User) + " " + (pCtrl ? pCtrl->GetName() : "null") + " " +
                          std::to_string(Dir) + " " + std::to_string(RequireDataTypeMenu) + " " +
                          (pSound ? pSound : "null"));
  return State().m_AutoMenuAnswer;
}
