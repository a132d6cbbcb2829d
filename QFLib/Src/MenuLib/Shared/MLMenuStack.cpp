// The pop-up menu stack: opening (normal menus and previews), closing,
// stepping a menu's value without opening it, and the stack's bookkeeping.
// Every index written is checked against the ten-entry tables: a full stack
// refuses the open, and an index outside them reads null or 0 and writes
// nothing.
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "MLScreenUsers.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"

namespace {

// The close fade starts this long in the past (ms).
constexpr uint32_t CLOSE_FADE_BACKDATE = 500;

// Tests against the table size, not against the number of open menus, so a level that has just
// closed or is about to open still passes.
bool IsIndex(int32_t Index) { return Index >= 0 && Index < tMLScreen::MAXMENUS; }

// The top menu is at Open() - 1, and Open() itself is the level the next menu will take.
int32_t Open() { return tMLScreen::m_sNumOpenMenus; }

tMLScreen* Current() { return tMLHistory::GetCurrentScreen(); }

// A root other than the current screen's: an open menu's root (or a root
// that is not shown at all).
bool IsMenuRoot(const tMLBaseControl* pCtrl) {
  // This is also how previews are recognised: a preview records the root of an open menu as its
  // parent, while a normal menu records the control it was opened from. Without a current screen
  // every root counts as a menu root.
  if (!pCtrl || pCtrl->GetParent()) return false;
  const tMLScreen* pScreen = Current();
  return !pScreen || pCtrl != pScreen->GetRoot();
}

uint32_t Bit(int32_t Index) { return 1u << Index; }

// The menu at Index leaves the stack: no callback, no sound.
void RemoveMenu(int32_t Index) {
  const int32_t Count = Open();
  if (Index < 0 || Index >= Count) return;
  // The entries above close the gap from the bottom up. With three menus open, removing index 1
  // moves entry 2 to 1 and empties slot 2.
  for (int32_t j = Index; j < Count - 1; ++j) tMLScreen::MoveMenu(j, j + 1);
  tMLScreen::m_sNumOpenMenus = Count - 1;
  tMLScreen::m_spOpenMenus[Count - 1] = nullptr;
  tMLScreen::m_sAutoCloseMenu &= ~Bit(Count - 1);
}

// The "menu" data type's index (-1 when it is not registered).
int32_t MenuDataType() { return tMLBaseControl::tDataType::Find("menu"); }

// Writes Value to the integer that pDS shows and refreshes its text from
// the menu; a changed text asks its screen for one frame of refresh.
void WriteMenuValue(tMLBaseControl* pDS, int32_t Value) {
  tQFVars::tVar* pVar = pDS ? pDS->GetVariable() : nullptr;
  tMLDS* pValues = pDS ? pDS->GetValues() : nullptr;
  // A control without a variable or values, or whose variable is not an integer, is left
  // unchanged.
  if (!pVar || !pValues || pVar->GetVarType() != tQFVars::tVar::TYPE_INTEGER) return;
  pVar->SetInteger(pValues->GetValues(), Value);
  if (pDS->SetTextFromMenu())
    if (tMLScreen* pScreen = pDS->GetScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

void OpenPreview(int32_t User, tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                 tMLBaseControl* pPosition, int32_t MinWidth) {
  // A preview goes on the stack directly below its parent menu, so the parent stays above it and
  // the highlight is not moved into the preview.
  const int32_t p = tMLScreen::IsMenuOpen(pParent);
  if (p < 0) {
    // The parent must be an open menu: another root would put the preview
    // below the bottom of the stack.
    QFFAILF("5;Preview menu '%s' refused: its parent '%s' is not an open menu", pMenu->GetName(), pParent->GetName());
    return;
  }
  tMLBaseControl* pAnchor = pParent;
  // If the parent is the top menu, the preview opens beside the user's highlighted control.
  // Otherwise the parent's default control serves as the anchor, or the parent itself if it has
  // none.
  if (p == Open() - 1) {
    tMLScreen* pScreen = Current();
    pAnchor = pScreen ? pScreen->GetHighlighted(User) : nullptr;
  } else if (tMLBaseControl* pDefault = tMLScreen::FindDefaultMenuCtrl(tMLScreen::m_spOpenMenus[p])) {
    pDefault->SetState(CLICKED);
    pAnchor = pDefault;
  }
  // Positioning sets a fade type from the direction, so the -1 for previews has to be written
  // afterwards.
  tMLScreen::PositionMenu(pMenu, pAnchor, Direction, pPosition, MinWidth);
  tMLScreen::m_sMenuFadeType = -1;

  int32_t Parent = p;
  // Menus above the parent leave the stack, unless the parent is itself a preview of the menu
  // directly above it. For a stack A, B, C and a preview of A, both B and C go.
  while (Open() > Parent + 1 && tMLScreen::GetMenuParent(Parent) != tMLScreen::m_spOpenMenus[Parent + 1])
    RemoveMenu(Parent + 1);

  int32_t Index;
  if (Parent >= 1 && IsMenuRoot(tMLScreen::GetMenuParent(Parent - 1))) {
    // A preview already sits below: the new one takes its slot.
    const int32_t q = tMLScreen::ClosePreviewMenus(Parent, 1);
    Index = q - 1;
    tMLScreen::m_spOpenMenus[Index] = pMenu;
  } else {
    // Entries move up from the top down so that none is overwritten before it has been copied. A
    // stack holding just A becomes preview, A: A moves to index 1 and the preview takes index 0.
    // OpenMenu has already refused a full stack, so there is room for the extra entry.
    for (int32_t j = Open() - 1; j >= Parent; --j) tMLScreen::MoveMenu(j + 1, j);
    ++tMLScreen::m_sNumOpenMenus;
    Index = Parent;
    tMLScreen::m_spOpenMenus[Index] = pMenu;
  }
  // Only the preview's own bit: the menu below keeps its setting.
  tMLScreen::m_sAutoCloseMenu |= Bit(Index);
  tMLScreen::m_sUpdateMenu[Index] = 0;
  // Recording the parent menu's root here is what marks the entry as a preview for IsMenuRoot and
  // the clean-up loops.
  tMLScreen::SetMenuParent(Index, pParent);

  if (tMLBaseControl* pDefault = tMLScreen::FindDefaultMenuCtrl(pMenu)) {
    pDefault->SetState(CLICKED);
    if (pDefault->GetGainFocus()) pDefault->GainFocus(User, false);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Bookkeeping
// ---------------------------------------------------------------------------
int32_t tMLScreen::GetNumMenusOpen() { return m_sNumOpenMenus; }

// The close callback and m_sUseLRAsSelBack are not moved; they stay with their level.
void tMLScreen::MoveMenu(int32_t To, int32_t From) {
  if (!IsIndex(To) || !IsIndex(From)) return;
  m_spOpenMenus[To] = m_spOpenMenus[From];
  m_sUpdateMenu[To] = m_sUpdateMenu[From];
  m_sMenuParentNames[To] = m_sMenuParentNames[From];
  m_spMenuParentGroups[To] = m_spMenuParentGroups[From];
  m_spMenuParentTypes[To] = m_spMenuParentTypes[From];
  if (m_sAutoCloseMenu & Bit(From)) {
    m_sAutoCloseMenu |= Bit(To);
  } else {
    m_sAutoCloseMenu &= ~Bit(To);
  }
  m_sAutoCloseMenu &= ~Bit(From);
}

tMLBaseControl* tMLScreen::GetMenuParent(int32_t Index) {
  if (!IsIndex(Index)) {
    QFFAIL("Index out of range");
    return nullptr;
  }
  // The parent is stored as group, name and type and looked up on each call, so a control no
  // longer found in its group gives null instead of a stale pointer.
  tQFAssetGroup* pGroup = m_spMenuParentGroups[Index];
  if (!pGroup) return nullptr;
  tQFAsset* pAsset = pGroup->FindAsset(m_sMenuParentNames[Index], static_cast<uint32_t>(m_spMenuParentTypes[Index]));
  if (!pAsset) return nullptr;
  // The group keeps the control; the look-up's reference goes back.
  pAsset->DecRef();
  return dynamic_cast<tMLBaseControl*>(pAsset);
}

void tMLScreen::SetMenuParent(int32_t Index, tMLBaseControl* pCtrl) {
  if (!IsIndex(Index)) {
    QFFAIL("Index out of range - memory overwrite");
    return;
  }
  if (pCtrl) {
    m_sMenuParentNames[Index].SetName(pCtrl->GetName());
    m_spMenuParentGroups[Index] = pCtrl->GetGroup();
    m_spMenuParentTypes[Index] = static_cast<int32_t>(pCtrl->GetTypeID());
  } else {
    m_sMenuParentNames[Index].SetName("");
    m_spMenuParentGroups[Index] = nullptr;
    m_spMenuParentTypes[Index] = 0;
  }
}

tMLBaseControl* tMLScreen::FindDefaultMenuCtrl(tMLBaseControl* pMenu) {
  return pMenu ? pMenu->FindHighlightableControl(-1, false, tMenuLib::DEFCURSOR_NONE) : nullptr;
}

int32_t tMLScreen::IsMenuOpen(const tMLBaseControl* pMenu) {
  if (!pMenu) return -1;
  // Searches from the top, so a menu that is on the stack twice is reported at its higher level.
  for (int32_t i = Open() - 1; i >= 0; --i)
    if (IsIndex(i) && m_spOpenMenus[i] == pMenu) return i;
  return -1;
}

void tMLScreen::SetMenuCloseFn(tMenuCloseFn pFn, bool MenuAlreadyOpen) {
  // With two menus open, true selects level 1, the top menu, and false selects level 2, for a menu
  // about to open. OpenMenu does not write this slot for the new level, so a callback registered
  // in advance is kept.
  const int32_t Index = MenuAlreadyOpen ? Open() - 1 : Open();
  QFASSERTF(IsIndex(Index), "SetMenuCloseFn: no menu at index %d", Index);
  if (IsIndex(Index)) m_spMenuCloseFn[Index] = pFn;
}

void tMLScreen::SetAutoCloseMenu(bool Auto) {
  const int32_t Index = Open() - 1;
  QFASSERTF(IsIndex(Index), "SetAutoCloseMenu: no menu at index %d", Index);
  if (!IsIndex(Index)) return;
  // Opening a menu sets its bit, so a menu that must survive CloseMenu with All set needs a call
  // with false after it has opened.
  m_sAutoCloseMenu |= Bit(Index);
  if (!Auto) m_sAutoCloseMenu &= ~Bit(Index);
}

void tMLScreen::SetUseLRAsSelBack(bool Auto) {
  const int32_t Index = Open() - 1;
  QFASSERTF(IsIndex(Index), "SetUseLRAsSelBack: no menu at index %d", Index);
  // PositionMenu resets the entry of the level it opens, so this has to be called once the menu is
  // open.
  if (IsIndex(Index)) m_sUseLRAsSelBack[Index] = Auto;
}

int32_t tMLScreen::GetUpdateMenu() {
  const int32_t Index = Open() - 1;
  QFASSERTF(IsIndex(Index), "GetUpdateMenu: no menu at index %d", Index);
  return IsIndex(Index) ? m_sUpdateMenu[Index] : 0;
}

tMLBaseControl* tMLScreen::CheckCtrlInOpenMenuOrScreen(tMLBaseControl* pCtrl) {
  if (pCtrl) {
    // A control outside this screen and outside the open menus is replaced by user 0's highlighted
    // control, as is null.
    tMLBaseControl* pRoot = pCtrl->GetRoot();
    if (pRoot == m_pRoot || IsMenuOpen(pRoot) >= 0) return pCtrl;
  }
  return GetHighlighted(0);
}

void tMLScreen::ForgetMenusOf(bool (*pIsGone)(const tMLBaseControl*, const void*), const void* pData) {
  const int32_t Before = Open();
  // Runs from the top down because RemoveMenu shifts the higher entries, which have been examined
  // by then.
  for (int32_t i = Before - 1; i >= 0; --i) {
    if (!IsIndex(i) || !pIsGone(m_spOpenMenus[i], pData)) continue;
    // An open tooltip is the top entry. RemoveMenu runs no close callback, so the flag is cleared
    // here; otherwise CloseToolTip would later close whichever menu is then on top.
    if (i == Open() - 1 && m_sToolTipOpen) m_sToolTipOpen = false;
    RemoveMenu(i);
  }
  // The levels that emptied lose their settings (a callback registered for
  // the next menu to open stays).
  for (int32_t i = Open(); i < Before && i < MAXMENUS; ++i) {
    m_spMenuCloseFn[i] = nullptr;
    m_sUpdateMenu[i] = 0;
    m_sUseLRAsSelBack[i] = false;
  }
  // The temporary parent may be null here, so pIsGone has to accept a null control.
  if (pIsGone(m_spTempMenuParent, pData)) m_spTempMenuParent = nullptr;
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------
void tMLScreen::OpenMenu(int32_t User, tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                         tMLBaseControl* pPosition, int32_t MinWidth) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User) || !pMenu) return;
  if (Open() >= MAXMENUS || Open() < 0) {
    // Ten is the stack's size: nothing opens, nothing changes.
    QFFAIL("Maximum number of menus open on this screen");
    return;
  }
  // A tooltip box being opened keeps the text it is to show.
  if (!m_sToolTipOpening) CloseToolTip();

  // A parent that is the root of another menu asks for a preview; a control inside a menu or
  // screen, or null, leads to a normal open.
  if (IsMenuRoot(pParent)) {
    OpenPreview(User, pMenu, pParent, Direction, pPosition, MinWidth);
    return;
  }

  // Has to run before the count is raised, since PositionMenu takes the current count as the index
  // of the level being opened.
  PositionMenu(pMenu, pParent, Direction, pPosition, MinWidth);
  m_spSelectDown[User] = nullptr;
  if (!m_sToolTipOpening) {
    // Previews directly below the top menu go before the new menu is pushed. If the menu being
    // opened was one of them, it gets the previews' fade type of -1. For a tooltip the previews
    // stay.
    while (Open() >= 2 && IsMenuRoot(GetMenuParent(Open() - 2))) {
      if (m_spOpenMenus[Open() - 2] == pMenu) m_sMenuFadeType = -1;
      RemoveMenu(Open() - 2);
    }
  }
  // Read after the removals above, which may have lowered the count.
  const int32_t n = Open();
  m_spOpenMenus[n] = pMenu;
  m_sAutoCloseMenu |= Bit(n);
  m_sUpdateMenu[n] = 0;
  SetMenuParent(n, pParent);
  m_sNumOpenMenus = n + 1;
  m_sShortCuts.Scan(pMenu, m_sNumOpenMenus);
  // A tooltip stops here: it changes neither the highlight nor the cursor, and its parent is not
  // set to CLICKED.
  if (m_sToolTipOpening) return;

  if (pParent) pParent->SetState(CLICKED);
  tMLBaseControl* pDefault = FindDefaultMenuCtrl(pMenu);
  QFASSERT(pDefault != nullptr, "Highlightable control not found");
  tMLScreen* pScreen = Current();
  if (!pScreen) return;
  pScreen->SetHighlight(User, HIGHLIGHTCHANGE_OPENMENU, pDefault, -1, true);
  // The highlight is read back because it need not be pDefault, which may be null.
  tMLBaseControl* pHigh = pScreen->GetHighlighted(User);
  if (pHigh) pHigh->CheckIfLinkNeedsToBeHighlighted();
  pScreen->SetCursor(User, true, true);
  if (!pHigh) return;
  if (pHigh->GetScrollV()) pScreen->m_pScrollingBar[MLScreenUsers_Level()][User] = pHigh;
  pHigh->EnsureVisible(nullptr, true);
  if (pHigh->GetGainFocus()) pHigh->GainFocus(User, false);
}

int32_t tMLScreen::ClosePreviewMenus(int32_t ParentMenu, int32_t Keep) {
  // 0 stands for the top menu. Keep is the number of entries directly below the parent to leave in
  // place. For a stack P, Q, A with both P and Q previews, ParentMenu 2 and Keep 1 remove P and
  // return 1, A's new index; Keep 0 removes both and returns 0.
  if (ParentMenu == 0) ParentMenu = Open() - 1;
  while (ParentMenu >= Keep + 1 && ParentMenu - Keep - 1 < Open() &&
         IsMenuRoot(GetMenuParent(ParentMenu - Keep - 1))) {
    RemoveMenu(ParentMenu - Keep - 1);
    --ParentMenu;
  }
  return ParentMenu;
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------
void tMLScreen::CloseMenu(bool All, bool UpdateDS, int32_t Value, bool NoSound) {
  while (Open() >= 2 && IsMenuRoot(GetMenuParent(Open() - 2))) RemoveMenu(Open() - 2);
  m_sMenuFadeTime = QFSys_GetTime() - CLOSE_FADE_BACKDATE;
  // The sound is only requested here; PositionMenu clears the request when another menu opens.
  if (Open() > 0 && !m_sMuteOpenMenu && !NoSound) m_sPlayCloseMenu = true;
  if (Open() <= 0) return;

  bool bFirst = true;
  // The top menu closes whatever its auto-close bit says. With All, closing goes on until a menu
  // without the bit is on top: if only A of A, B, C has it cleared, C and B close and A stays.
  do {
    const int32_t i = Open() - 1;
    if (!IsIndex(i)) break;
    tMLBaseControl* pMenu = m_spOpenMenus[i];
    m_sShortCuts.Scan(nullptr, Open());
    // The callback is fetched and its slot cleared before it is called, so anything it registers
    // for this level is not wiped afterwards.
    const tMenuCloseFn pFn = m_spMenuCloseFn[i];
    m_sUpdateMenu[i] = 0;
    m_sUseLRAsSelBack[i] = false;
    m_spMenuCloseFn[i] = nullptr;

    tMLScreen* pScreen = Current();
    tMLBaseControl* pHigh0 = pScreen ? pScreen->GetHighlighted(0) : nullptr;
    const bool bHighInMenu = pHigh0 && pHigh0->GetRoot() == pMenu;
    if (bHighInMenu) pHigh0->SetState(CLICKED);
    // The count drops before the highlight moves, so the closing menu no longer counts as open.
    // Its parent entry is still in the table, which lets GetMenuParent(i) find the control to
    // return to.
    m_sNumOpenMenus = i;
    if (pScreen) {
      if (bHighInMenu) pScreen->SetHighlight(-1, HIGHLIGHTCHANGE_CLOSEMENU, GetMenuParent(i), -1, true);
      if (tMLBaseControl* pHigh = pScreen->GetHighlighted(0); pHigh && pHigh->GetDisabled())
        pScreen->CheckHighlight(-1, pHigh, nullptr);
      // The value goes to the control highlighted after the close, and only for the first menu
      // closed by this call.
      tMLBaseControl* pHigh = pScreen->GetHighlighted(0);
      if (bFirst && UpdateDS && pHigh && pMenu && pMenu->GetCtrlType() == tMLBaseControl::MENU)
        WriteMenuValue(pHigh->FindCtrlInheritsRenderStateOfDataType(MenuDataType()), Value);
    }
    bFirst = false;
    m_spOpenMenus[i] = nullptr;
    // Runs last, when the menu is off the stack. The callback may open or close menus itself, so
    // the loop condition reads the count again.
    if (pFn) pFn(0, pMenu);
  } while (All && Open() > 0 && IsIndex(Open() - 1) && (m_sAutoCloseMenu & Bit(Open() - 1)));

  tMLScreen* pScreen = Current();
  if (!pScreen) return;
  const int32_t Active = MLScreenUsers_Active();
  // The stack has dropped below the level recorded for the short cut, so each active user's
  // highlight is taken back through PopQuickNav. With a recorded level of 2, this happens once
  // fewer than two menus are open.
  if (m_sShortCutOpenMenuNo != 0 && Open() < m_sShortCutOpenMenuNo) {
    for (int32_t User = 0; User < Active; ++User) {
      m_sShortCutOpenMenuNo = 0;
      m_spCurrentShortCutOpenArea = nullptr;
      tMLBaseControl* pBefore = pScreen->GetHighlighted(User);
      pScreen->m_OldHighlight.PopQuickNav(User, pScreen);
      if (pBefore) pScreen->PushOldHighlight(User, pBefore, pScreen->GetHighlighted(User));
    }
  }
  for (int32_t User = 0; User < Active; ++User) {
    pScreen->SetCursor(User, true, true);
    tMLBaseControl* pHigh = pScreen->GetHighlighted(User);
    if (pHigh && pHigh->GetMove() != tMLBaseControl::DIR_NONE && !tMenuLib::GetGoToScreen())
      m_sAutoMove[User] = pHigh->GetMove();
  }
}

// ---------------------------------------------------------------------------
// Stepping a menu's value
// ---------------------------------------------------------------------------
bool tMLScreen::AutoMenu(int32_t User, tMLBaseControl* pCtrl, int32_t Dir, bool RequireDataTypeMenu,
                         const char* pSound) {
  QFASSERT(User >= 0, "User>=0");
  if (!pCtrl) return false;
  tMLBaseControl* pMenu = pCtrl->OpensAMenu();
  if (!pMenu) return false;
  const int32_t MenuType = MenuDataType();
  // Without a registered "menu" type this is null; the step can still go ahead if the caller does
  // not require the type, but no value is written.
  tMLBaseControl* pDS = MenuType >= 0 ? pCtrl->FindCtrlInheritsRenderStateOfDataType(MenuType) : nullptr;
  if (RequireDataTypeMenu && (!pDS || pDS->GetDataType() != MenuType)) return false;
  if (pMenu->GetCtrlType() != tMLBaseControl::MENU) return false;

  // Called before the items are scanned, so changes the function makes to the menu take part in
  // the step.
  pMenu->CallSelectFn(User, nullptr, ACTION_PREAUTOMENU);
  pMenu->SetTextFromData(true);
  tFindResult Items;
  Items.Clear();
  Items.m_RadioGroup = -1;
  ScanMenuShortCuts(pMenu, Items);
  tMLBaseControl* pNext = Items.GetResult(Dir, false);
  // With no item in that direction, or just the checked one again, nothing is played, written or
  // called.
  if (!pNext || pNext == Items.m_pChecked) return false;

  if (pSound) PlayMenuSound(pSound);
  pNext->Check();
  if (pNext->GetCtrlType() == tMLBaseControl::MENUITEM) {
    tMLBaseControl* pRow = pNext->FindParentDataStoreRow();
    // The row's parameter goes before the item's own, the same rule by which GetMenuEnum finds an
    // item, so the value written leads back to this item.
    WriteMenuValue(pDS, (pRow ? pRow : pNext)->GetSelectFnParam());
  }
  // The item's own function takes precedence; the menu's function is the fallback and receives the
  // item as its control.
  if (pNext->GetSelectFn()) {
    pNext->CallSelectFn(User, nullptr, ACTION_MAINACTION);
  } else if (tMLSelectFunc* pFn = pMenu->GetSelectFn()) {
    pFn->Call(pNext, nullptr, ACTION_MAINACTION, User);
  }
  return true;
}
