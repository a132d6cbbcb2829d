/*
 * Sets up the pop-up menu stack by writing the static arrays and flags of tMLScreen directly, so
 * tests can start with menus open without going through the code that opens them. The stack is the
 * count m_sNumOpenMenus plus arrays indexed by depth, and pushing or closing changes the count,
 * the menu pointer and its parent together. The other helpers build a complete menu for an opener
 * control and feed remote input while a screen reloads.
 */
#include "MenuStackTestSupport.h"

#include <string>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLScreen.h"
#include "Platform/KPAD.h"
#include "QFCallBack/QFCallBack.h"
#include "XQMem/XQMem.h"

void MenuStack_Reset() {
  tMLScreen::m_sNumOpenMenus = 0;
  for (int32_t i = 0; i < tMLScreen::MAXMENUS; ++i) {
    tMLScreen::m_spOpenMenus[i] = nullptr;
    tMLScreen::m_spMenuCloseFn[i] = nullptr;
    tMLScreen::m_sUpdateMenu[i] = 0;
    tMLScreen::m_sUseLRAsSelBack[i] = false;
    tMLScreen::SetMenuParent(i, nullptr);
  }
  tMLScreen::m_sAutoCloseMenu = 1;
  tMLScreen::m_sMuteOpenMenu = false;
  tMLScreen::m_sPlayCloseMenu = false;
  tMLScreen::m_sMenuFadeType = -1;
  tMLScreen::m_sToolTipOpen = false;
  tMLScreen::m_sToolTipOpening = false;
  tMLScreen::m_spLastToolTip = nullptr;
  tMLScreen::m_spToolTipText = nullptr;
  tMLScreen::m_sToolTipCloseFn = nullptr;
  tMLKeyboard::m_pEditing = nullptr;
  tMLKeyboard::m_pCursor = nullptr;
  tMLKeyboard::m_MaximumWidthPixels = -1;
}

void MenuStack_Push(tMLBaseControl* pMenu, tMLBaseControl* pParent) {
  const int32_t Index = tMLScreen::m_sNumOpenMenus;
  // A push onto a full stack is dropped silently, which keeps the writes below inside the arrays.
  if (Index < 0 || Index >= tMLScreen::MAXMENUS) return;
  tMLScreen::m_spOpenMenus[Index] = pMenu;
  tMLScreen::SetMenuParent(Index, pParent);
  // Each depth owns one bit: a second push has Index 1, so the mask goes from 1 to 3.
  tMLScreen::m_sAutoCloseMenu |= 1u << Index;
  tMLScreen::m_sNumOpenMenus = Index + 1;
}

void MenuStack_CloseTo(int32_t Count) {
  // The test against zero makes a negative Count empty the stack instead of running below index 0.
  // With three menus open and Count 1, indices 2 and 1 are cleared.
  while (tMLScreen::m_sNumOpenMenus > Count && tMLScreen::m_sNumOpenMenus > 0) {
    const int32_t Top = --tMLScreen::m_sNumOpenMenus;
    tMLScreen::m_spOpenMenus[Top] = nullptr;
    tMLScreen::SetMenuParent(Top, nullptr);
  }
}

tMLMenu* MenuStack_GiveEnumMenu(tMLBaseControl* pOpener, const char* pMenuName, int32_t Count, tMLStyle* pStyle) {
  tMLStyle* Styles[tMLMenu::NUM_STYLES] = {};
  tMLMenu* pMenu = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenu(pMenuName, pStyle, Styles);
  for (int32_t i = 0; i < Count; ++i) {
    const std::string Name = std::string(pMenuName) + "_i" + std::to_string(i);
    tMLMenuItem* pItem = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenuItem(Name.c_str(), pStyle, pMenu);
    pItem->AddControlInside(pMenu);
    pItem->SetSelectFnParam(i);
    pItem->SetRadioGroup(1);
    pItem->SetCheckable(true);
    pItem->SetMainText(Name.c_str(), 0);
    if (i == 0) pItem->SetCheckedWithoutDS(true);
  }
  const std::string FnName = std::string("FMenu") + pMenuName;
  tMLSelectFunc* pFn = tMLSelectFunc::FindOrCreate(FnName.c_str());
  // The built-in function is needed just long enough to copy its function pointer; the new one
  // carries its own data, the menu.
  if (tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find("//Menulib/FMenu")) {
    pFn->SetFn(pBuiltIn->GetFnWithData());
    pBuiltIn->DecRef();
  }
  pFn->SetData(pMenu);
  pOpener->SetSelectFn(pFn);
  pOpener->SetDataType(tMLBaseControl::tDataType::Find("menu"));
  return pMenu;
}

namespace {
int32_t PressBInTurn(void*, void* pUser) {
  int32_t& rFrame = *static_cast<int32_t*>(pUser);
  KPADStatus k = KPADRestingSample();
  // The count starts at 0, so the first frame has B up and the second has it down, giving a fresh
  // press every other frame.
  k.hold = (rFrame++ % 2) ? KPAD_BUTTON_B : 0;
  HostKPADInject(0, &k, 1);
  return 0;
}
}  // namespace

void MenuStack_ReloadRootScreen(tMLScreen* pScreen) {
  int32_t Frame = 0;
  g_QFCB_FrameSwap.AddFn(PressBInTurn, &Frame);
  pScreen->Load(false);
  // The callback holds the address of the local Frame, so it must be removed, with the same pair
  // of arguments, before this returns.
  g_QFCB_FrameSwap.RemoveFn(PressBInTurn, &Frame);
}
