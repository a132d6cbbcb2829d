// A screen's selection: pressing the highlighted control (and dragging a
// list with the pointer), releasing it into its select function, the second
// action, auto-click, back and next through the screen history, tooltips,
// and the same inside open pop-up menus.
#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "MLScreenUsers.h"

namespace {

// Auto-click waits this long after the control took the highlight.
constexpr uint32_t AUTO_CLICK_DELAY_MS = 1000;
// The data-store value handed to a closing menu that has none.
constexpr int32_t NO_MENU_VALUE = 0;

// The sub-menu a menu item opens, or null for any other control.
tMLBaseControl* SubMenuOf(tMLBaseControl* pCtrl) {
  if (!pCtrl || pCtrl->GetCtrlType() != tMLBaseControl::MENUITEM) return nullptr;
  return static_cast<tMLMenuItem*>(pCtrl)->GetSubMenu();
}

// The top open menu, or null.
tMLBaseControl* TopMenu() {
  const int32_t Open = tMLScreen::GetNumMenusOpen();
  return Open > 0 && Open <= tMLScreen::MAXMENUS ? tMLScreen::m_spOpenMenus[Open - 1] : nullptr;
}

// Calls pCtrl's select function with (User, pParent, Action), or, when it
// has none, the top menu's with (pCtrl, null, Action, User).
void CallOrTopMenu(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User) {
  if (pCtrl->GetSelectFn()) {
    pCtrl->CallSelectFn(User, pParent, Action);
  } else if (tMLBaseControl* pTop = TopMenu()) {
    if (tMLSelectFunc* pFn = pTop->GetSelectFn()) pFn->Call(pCtrl, nullptr, Action, User);
  }
}

// The main action of a chosen control: the on-screen keyboard for an
// editable text, else its dependants refreshed and its select function.
void MainAction(tMLScreen* pScreen, tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User) {
  if (tMLBaseControl* pEdit = pCtrl->FindCtrlInheritsRenderStateEditable()) {
    tMLKeyboard::Open(pEdit, nullptr, ACTION_MAINACTION, User, nullptr);
    return;
  }
  if (pCtrl->GetDependants()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  pCtrl->CallSelectFn(User, pParent, Action);
}

bool ResetsTransitions(const tMLBaseControl* pCtrl) {
  return pCtrl && pCtrl->GetStyle() && pCtrl->GetStyle()->GetResetNonVisibleTransitions();
}

// A second-action button released: the release sound waits for the next
// frame, the select function hears ACTION_SECONDACTION now.
void SecondAction(tMLBaseControl* pHigh, int32_t User) {
  tMLScreen::m_sReleaseSoundStyle = pHigh->GetStyle();
  tMLScreen::m_sReleaseDragged = false;
  pHigh->CallSelectFn(User, nullptr, ACTION_SECONDACTION);
}

// A highlighted control with a sub text gets its tooltip once, after the
// user left the buttons alone for the tooltip delay, on the current screen.
void ToolTipStep(const tMLScreen* pScreen, tMLBaseControl* pHigh, int32_t User) {
  if (!pHigh || pHigh == tMLScreen::m_spLastToolTip || tMLScreen::m_sToolTipOpen ||
      tMLHistory::GetCurrentScreen() != pScreen)
    return;
  const char* pSub = pHigh->GetSubText();
  const uint32_t Delay = tMLScreen::m_sToolTipDelay > 0 ? static_cast<uint32_t>(tMLScreen::m_sToolTipDelay) * 1000u : 0u;
  if (!pSub || !pSub[0] || QFSys_TimeDiff(tMenuLib::Get()->GetLastInputTime(User), QFSys_GetTime()) <= Delay) return;
  tMLScreen::m_spLastToolTip = pHigh;
  tMLScreen::OpenToolTip(pHigh);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pressing
// ---------------------------------------------------------------------------
void tMLScreen::PressHighlight(int32_t User, bool PlaySound) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  tMLBaseControl* const pBar = m_pScrollingBar[MLScreenUsers_Level()][User];
  tMLBaseControl* const pHigh = m_pHighlighted[User];
  if (tMLBaseControl* pDown = m_spSelectDown[User]) {
    if (pBar) {
      // The list moves with the pointer, one to one.
      int32_t Offset = m_AnalogueScroll[User] + (m_PressCursorY[User] - m_RCursorY[User]);
      const int32_t Window = pBar->GetStyle() ? pBar->GetStyle()->GetInternalHeight(pBar->GetCurrentHeight())
                                              : pBar->GetCurrentHeight();
      const int32_t Max = pBar->GetTotalHeight() - Window;
      // The upper bound first, then 0: content shorter than its window stays
      // at the top.
      if (Offset > Max) Offset = Max;
      if (Offset < 0) Offset = 0;
      pBar->ScrollVTo(static_cast<int16_t>(Offset));
      m_AnalogueScroll[User] = static_cast<int16_t>(Offset);
      pBar->UpdateScrollBarAtBotFlag(Offset >= Max);
      m_PressCursorX[User] = m_RCursorX[User];
      m_PressCursorY[User] = m_RCursorY[User];
    }
    if (PlaySound && pDown->GetStyle()) pDown->GetStyle()->PlayPress(pDown->GetAllowDrag());
    if (!pBar) {
      if (pDown == pHigh) {
        pDown->SetState(CLICKED);
      } else if (pDown->GetAllowDrag()) {
        if (!pDown->GetDisabled()) pDown->SetState(CLICKED);
        if (pHigh) pHigh->SetState(OVER);
      } else {
        if (!pDown->GetDisabled()) pDown->SetState(NORMAL);
        if (pHigh) pHigh->SetState(CLICKED);
      }
    }
    return;
  }
  if (!pBar && pHigh) {
    if (pHigh->GetStyle()) pHigh->GetStyle()->PlayPress(pHigh->GetAllowDrag());
    pHigh->SetState(CLICKED);
    m_spSelectDown[User] = pHigh;
    m_PressCursorX[User] = m_RCursorX[User];
    m_PressCursorY[User] = m_RCursorY[User];
  } else if (pBar) {
    m_spSelectDown[User] = pBar;
    m_PressCursorX[User] = m_RCursorX[User];
    m_PressCursorY[User] = m_RCursorY[User];
    m_AnalogueScroll[User] = pBar->GetVScrollOffset();
  }
}

// ---------------------------------------------------------------------------
// Selection on the screen
// ---------------------------------------------------------------------------
void tMLScreen::NormalSelection(int32_t User) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  tMenuLib* const pLib = tMenuLib::Get();
  const uint32_t Held = pLib->GetButtons(User);
  const uint32_t Released = pLib->GetReleasedButtons(User);
  tMLBaseControl* const pHigh = m_pHighlighted[User];

  if (Held & tQFInput::ACTION_SELECT) {
    PressHighlight(User, true);
    return;
  }
  if (Released & tQFInput::ACTION_SELECT) {
    if (!m_sIgnoreSelectButton) {
      tMLStyle::StopDragSound();
      tMLBaseControl* const pDown = m_spSelectDown[User];
      if (pDown && !pDown->GetDisabled()) {
        pDown->SetState(NORMAL);
        if (pHigh && (pHigh == pDown || pDown->GetAllowDrag()) && !m_pScrollingBar[MLScreenUsers_Level()][User]) {
          const bool bReset = ResetsTransitions(pDown);
          if (pHigh->GetStyle()) pHigh->GetStyle()->PlayRelease(pHigh != pDown);
          pHigh->Check();
          // What the selection changed decides whether the automatic move
          // still applies.
          const int32_t MenusBefore = GetNumMenusOpen();
          const tMLScreen* const pScreenBefore = tMLHistory::GetCurrentScreen();
          MainAction(this, pHigh, pDown, ACTION_MAINACTION, User);
          if (GetNumMenusOpen() == MenusBefore && tMLHistory::GetCurrentScreen() == pScreenBefore &&
              !tMenuLib::GetGoToScreen() && m_pHighlighted[User])
            m_sAutoMove[User] = m_pHighlighted[User]->GetMove();
          if (bReset) m_sInitFade = 2;
        }
      }
    }
    m_spSelectDown[User] = nullptr;
    return;
  }
  if ((Released & tMenuLib::GetSecondActionButtons()) && pHigh) {
    SecondAction(pHigh, User);
    return;
  }
  if (pHigh && pHigh->GetAutoClick() && pHigh != m_pLastAutoClick &&
      QFSys_TimeDiff(pLib->GetLastHighlightChangeTime(User), QFSys_GetTime()) > AUTO_CLICK_DELAY_MS) {
    m_pLastAutoClick = pHigh;
    pHigh->Check();
    MainAction(this, pHigh, nullptr, ACTION_AUTOCLICK, User);
    if (ResetsTransitions(pHigh)) m_sInitFade = 2;
    return;
  }
  if (Released & tQFInput::ACTION_BACK) {
    if (tMenuLib::GetAllowNextPrevButtons() && (pLib->GetIgnoreUserMask() & (1u << User)) == 0) {
      if ((Held | Released) & tQFInput::ACTION_BUTTON4) {
        tMLHistory::Next();
        m_sQuickNaved = true;
      } else {
        tMLHistory::Prev(true, 1);
      }
    }
    return;
  }
  ToolTipStep(this, pHigh, User);
}

// ---------------------------------------------------------------------------
// Selection in the pop-up menus
// ---------------------------------------------------------------------------
void tMLScreen::MenuSelection(int32_t User, bool OpenMenu) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  tMenuLib* const pLib = tMenuLib::Get();
  const uint32_t Held = pLib->GetButtons(User);
  const uint32_t Released = pLib->GetReleasedButtons(User);
  const int32_t Open = GetNumMenusOpen();
  const bool bUseLR = Open > 0 && Open <= MAXMENUS && m_sUseLRAsSelBack[Open - 1];
  const bool bSelect =
      (Released & tQFInput::ACTION_SELECT) || (bUseLR && (Released & tQFInput::ACTION_RIGHT));
  const bool bBack = (Released & tQFInput::ACTION_BACK) || (bUseLR && (Released & tQFInput::ACTION_LEFT));

  if (Held & tQFInput::ACTION_SELECT) {
    PressHighlight(User, true);
    return;
  }
  if (bSelect) {
    tMLBaseControl* const pDown = m_spSelectDown[User];
    if (pDown && !pDown->GetDisabled()) pDown->SetState(NORMAL);
    tMLStyle::MuteReleaseSound();
    tMLBaseControl* pHigh = m_pHighlighted[User];
    if (pDown && pDown == pHigh) {
      const bool bReset = ResetsTransitions(pHigh);
      tMLStyle::StopDragSound();
      bool bSelectIt = true;
      if (tMLBaseControl* pSub = SubMenuOf(pHigh)) {
        if (pHigh->GetGainFocus() && !OpenMenu) {
          // The sub-menu shows as a preview: it opens as a real menu in its
          // place.  Each round must change the stack, or the walk stops.
          for (int32_t Round = 0; Round < MAXMENUS; ++Round) {
            const int32_t Now = GetNumMenusOpen();
            tMLBaseControl* const pPreviewParent = Now >= 2 ? GetMenuParent(Now - 2) : nullptr;
            if (!pPreviewParent || pPreviewParent->GetParent()) break;
            tMLBaseControl* const pItem = m_pHighlighted[User];
            tMLBaseControl* const pItemSub = SubMenuOf(pItem);
            if (!pItemSub) break;
            CallOrTopMenu(pItem, pItem, ACTION_OPENSUBMENU, User);
            tMLScreen::OpenMenu(User, pItemSub, pItem, -1, nullptr, 0);
            if (GetNumMenusOpen() == Now && GetMenuParent(Now - 2) == pPreviewParent) break;
          }
          pHigh = m_pHighlighted[User];
        } else {
          CallOrTopMenu(pHigh, pDown, ACTION_OPENSUBMENU, User);
          m_sMuteOpenMenu = true;
          tMLScreen::OpenMenu(User, pSub, pHigh, -1, nullptr, 0);
          m_sMuteOpenMenu = false;
          bSelectIt = false;
        }
      }
      if (bSelectIt && pHigh) {
        const int32_t Level = GetNumMenusOpen();
        if (Level < MAXMENUS) SetMenuParent(Level, pHigh);
        QFASSERT(Level + 1 < MAXMENUS, "Too many menus open");
        if (Level + 1 < MAXMENUS) SetMenuParent(Level + 1, nullptr);
        tMLBaseControl* const pTop = TopMenu();
        tMLSelectFunc* const pTopFn = pTop ? pTop->GetSelectFn() : nullptr;
        if (Level > 0 && Level <= MAXMENUS && (m_sAutoCloseMenu & (1u << (Level - 1)))) {
          bool bUpdateDS = false;
          int32_t Value = NO_MENU_VALUE;
          if (pTop && pTop->GetCtrlType() == tMLBaseControl::MENU) {
            bUpdateDS = true;
            tMLBaseControl* pRow = pHigh->FindParentDataStoreRow();
            Value = (pRow ? pRow : pHigh)->GetSelectFnParam();
          }
          CloseMenu(true, bUpdateDS, Value, false);
        }
        if (!(Held & tQFInput::ACTION_RIGHT)) {
          m_sReleaseSoundStyle = pHigh->GetStyle();
          m_sReleaseDragged = false;
          pHigh->Check();
          if (tMLBaseControl* pEdit = pHigh->FindCtrlInheritsRenderStateEditable()) {
            tMLKeyboard::Open(pEdit, nullptr, ACTION_MAINACTION, User, nullptr);
          } else {
            if (pHigh->GetSelectFn()) {
              pHigh->CallSelectFn(User, pDown, ACTION_MAINACTION);
            } else if (pTopFn) {
              pTopFn->Call(pHigh, nullptr, ACTION_MAINACTION, User);
            }
            if (pHigh->GetDependants()) Update(true);
          }
        }
      }
      if (bReset) m_sInitFade = 2;
    }
    m_spSelectDown[User] = nullptr;
    return;
  }
  tMLBaseControl* const pHigh = m_pHighlighted[User];
  if ((Released & tMenuLib::GetSecondActionButtons()) && pHigh) {
    SecondAction(pHigh, User);
    return;
  }
  if (bBack) {
    tMLBaseControl* const pOpener = Open >= 2 ? GetMenuParent(Open - 1) : nullptr;
    if (pOpener && pOpener->GetGainFocus()) {
      CloseMenu(true, false, 0, false);
    } else {
      CloseMenu(false, false, 0, false);
    }
    return;
  }
  ToolTipStep(this, pHigh, User);
}
