// Shortcuts and quick-navigation areas: the tables of the controls bound to
// controller buttons by their styles, the claiming of those buttons before
// movement, the shortcut's action after it, and the jumps between the areas
// of a screen.
#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLShortCutButtons.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"

namespace {

// The number of open menus, within the stack's bounds.
int32_t OpenMenus() {
  const int32_t Open = tMLScreen::GetNumMenusOpen();
  return Open < 0 ? 0 : (Open > tMLScreen::MAXMENUS ? tMLScreen::MAXMENUS : Open);
}

int32_t ActionOf(const tMLBaseControl* pCtrl) {
  return pCtrl && pCtrl->GetStyle() ? pCtrl->GetStyle()->GetShortCutAction() : tMLStyle::SHORTCUTACTION_NONE;
}

int32_t ShortCutOf(const tMLBaseControl* pCtrl) {
  return pCtrl && pCtrl->GetStyle() ? pCtrl->GetStyle()->GetShortCut() : tMLStyle::SHORTCUT_NONE;
}

bool ShownAndEnabled(const tMLBaseControl* pCtrl) { return pCtrl->GetVisible() && !pCtrl->GetDisabled(); }

// The next control of a depth-first walk below pTop (pTop's own siblings are
// not visited); bEnter: pCtrl's children are walked.
tMLBaseControl* NextInWalk(tMLBaseControl* pCtrl, const tMLBaseControl* pTop, bool bEnter) {
  if (bEnter && pCtrl->GetChild()) return pCtrl->GetChild();
  for (tMLBaseControl* p = pCtrl; p && p != pTop; p = p->GetParent())
    if (p->GetNext()) return p->GetNext();
  return nullptr;
}

// The step of a shortcut released with Released: for a mask of both kinds of
// bits (odd: right, down ...; even: left, up ...) +1 when the released bit is
// of the kind whose bits are higher, else -1; for several bits of one kind +1
// when the released bit is below the others, else -1; 0 for a single bit.
int32_t StepOf(uint32_t Mask, uint32_t Released) {
  const uint32_t ODD = 0xAAAAAAAAu;
  const uint32_t EVEN = 0x55555555u;
  const uint32_t Bit = Released & (~Released + 1u);
  if (Bit == 0 || (Mask & (Mask - 1u)) == 0) return 0;
  if ((Mask & ODD) && (Mask & EVEN)) {
    const uint32_t HigherKind = (Mask & ODD) > (Mask & EVEN) ? ODD : EVEN;
    return (Bit & HigherKind) ? 1 : -1;
  }
  return Bit < (Mask & ~Bit) ? 1 : -1;
}

// The menu-item collection of ScanMenuShortCuts and UpdateMenuShortCuts:
// pChecked stands for the checked item when given.  True ends the walk.
bool CollectMenuItems(tMLBaseControl* pTop, tMLScreen::tFindResult& r, const tMLBaseControl* pChecked, bool bAdopt) {
  tMLBaseControl* p = pTop;
  while (p) {
    if (!ShownAndEnabled(p)) {
      p = NextInWalk(p, pTop, false);
      continue;
    }
    const int8_t Group = static_cast<int8_t>(p->GetRadioGroup());
    const bool bChecked = pChecked ? p == pChecked : p->GetChecked();
    if (p->GetCtrlType() == tMLBaseControl::MENUITEM) {
      if (bAdopt && r.m_RadioGroup == -1 && !r.m_pFirst) r.m_RadioGroup = Group;
      bool bJoins = true;
      if (!r.m_pFirst || Group != r.m_RadioGroup) {
        if (r.m_pChecked) {
          bJoins = false;
        } else {
          r.m_pLast = nullptr;
          r.m_pBeforeChecked = nullptr;
          r.m_pAfterChecked = nullptr;
          r.m_pFirst = p;
          r.m_RadioGroup = Group;
        }
      }
      if (bJoins) {
        if (r.m_pChecked && !r.m_pAfterChecked) r.m_pAfterChecked = p;
        if (bChecked && !r.m_pChecked) {
          r.m_pChecked = p;
          r.m_pBeforeChecked = r.m_pLast;
        }
        r.m_pLast = p;
      }
    } else if (Group != 0 && Group != r.m_RadioGroup) {
      if (r.m_pChecked) return true;
      r.m_pFirst = nullptr;
      r.m_pLast = nullptr;
      r.m_RadioGroup = -1;
    }
    p = NextInWalk(p, pTop, true);
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The collections
// ---------------------------------------------------------------------------
void tMLScreen::tFindResult::Clear() { *this = tFindResult(); }

tMLBaseControl* tMLScreen::tFindResult::GetResult(int32_t Dir, bool Update) {
  if (m_InValid) return nullptr;
  tMLBaseControl* pAnswer;
  if (m_pChecked) {
    if (Dir > 0) {
      if (!m_pAfterChecked) m_pAfterChecked = m_pFirst;
      pAnswer = m_pAfterChecked;
    } else if (Dir < 0) {
      pAnswer = m_pBeforeChecked ? m_pBeforeChecked : m_pLast;
    } else {
      pAnswer = m_pChecked;
    }
  } else {
    pAnswer = Dir < 0 ? m_pLast : m_pFirst;
  }
  if (Update && Dir != 0 && pAnswer) UpdateMenuShortCuts(pAnswer->GetRoot(), pAnswer, *this);
  return pAnswer;
}

bool tMLScreen::ScanMenuShortCuts(tMLBaseControl* pCtrl, tFindResult& rSCut) {
  return CollectMenuItems(pCtrl, rSCut, nullptr, false);
}

bool tMLScreen::UpdateMenuShortCuts(tMLBaseControl* pCtrl, tMLBaseControl* pChecked, tFindResult& rSCut) {
  const int8_t Group = rSCut.m_RadioGroup;
  rSCut.Clear();
  rSCut.m_RadioGroup = Group;
  return CollectMenuItems(pCtrl, rSCut, pChecked, true);
}

void tMLScreen::tShortCut::Reset() {
  for (tFindResult& r : m_FindResult) r.Clear();
  for (uint32_t& rExists : m_Exists) rExists = 0;
}

void tMLScreen::tShortCut::Scan(tMLBaseControl* pCtrl, int32_t MenuNo) {
  if (MenuNo < 0 || MenuNo > MAXMENUS) return;
  const uint32_t LevelBit = 1u << MenuNo;
  if (!pCtrl) {
    for (uint32_t& rExists : m_Exists) rExists &= ~LevelBit;
    m_ButtonsUsed[MenuNo] = 0;
    return;
  }
  // pCtrl, its following siblings and every descendant, shown or not.
  const tMLBaseControl* pTop = pCtrl->GetParent();
  for (tMLBaseControl* p = pCtrl; p; p = NextInWalk(p, pTop, true)) {
    const tMLStyle* pStyle = p->GetStyle();
    if (!pStyle) {
      QFFAIL("NULL Pointer about to be accessed");
      continue;
    }
    if (pStyle->GetShortCutAction() < tMLStyle::SHORTCUTACTION_GOTO) continue;
    const int32_t ShortCut = pStyle->GetShortCut();
    const uint32_t Buttons = MLShortCut_Buttons(ShortCut);
    if (Buttons == 0) continue;
    m_Exists[ShortCut] |= LevelBit;
    m_ButtonsUsed[MenuNo] |= Buttons;
  }
}

void tMLScreen::tShortCut::Find(tMLBaseControl* pCtrl, int32_t MenuNo) {
  for (tMLBaseControl* p = pCtrl; p;) {
    if (!ShownAndEnabled(p)) {
      p = NextInWalk(p, pCtrl, false);
      continue;
    }
    const tMLStyle* pStyle = p->GetStyle();
    if (pStyle && pStyle->GetShortCutAction() >= tMLStyle::SHORTCUTACTION_GOTO &&
        MLShortCut_Buttons(pStyle->GetShortCut()) != 0 && pStyle->GetShortCutDistance() >= MenuNo) {
      tFindResult& r = m_FindResult[pStyle->GetShortCut()];
      if (!r.m_pFirst) {
        r.m_pFirst = p;
        r.m_MenuNo = static_cast<int8_t>(MenuNo);
      }
      if (r.m_MenuNo == MenuNo) {
        if (r.m_pChecked && !r.m_pAfterChecked) r.m_pAfterChecked = p;
        if (p->GetChecked() && !r.m_pChecked) {
          r.m_pChecked = p;
          r.m_pBeforeChecked = r.m_pLast;
        }
        r.m_pLast = p;
      }
    }
    p = NextInWalk(p, pCtrl, true);
  }
}

bool tMLScreen::tShortCut::Forget(bool (*pIsGone)(const tMLBaseControl*, const void*), const void* pData) {
  bool bForgot = false;
  for (tFindResult& r : m_FindResult) {
    const tMLBaseControl* const Names[] = {r.m_pFirst, r.m_pLast, r.m_pChecked, r.m_pBeforeChecked,
                                           r.m_pAfterChecked};
    for (const tMLBaseControl* p : Names) {
      if (p && pIsGone(p, pData)) {
        r.Clear();
        bForgot = true;
        break;
      }
    }
  }
  return bForgot;
}

uint32_t tMLScreen::GetAndZeroShortCutButtons(int32_t User) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return 0;
  const uint32_t Buttons = m_sShortCuts.m_PrevButtons[User];
  m_sShortCuts.m_PrevButtons[User] = 0;
  return Buttons;
}

// ---------------------------------------------------------------------------
// Before and after movement
// ---------------------------------------------------------------------------
void tMLScreen::ShortCutsPreMove(int32_t User) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  tShortCut& rS = m_sShortCuts;
  rS.m_Index = -1;
  rS.m_ShortCutPressed = false;
  tMenuLib* pLib = tMenuLib::Get();
  const int32_t Open = OpenMenus();
  uint32_t Interest = 0;
  for (int32_t Level = 0; Level <= Open; ++Level) Interest |= rS.m_ButtonsUsed[Level];
  uint32_t Held = pLib->GetButtons(User);
  const uint32_t Released = pLib->GetReleasedButtons(User);
  if (((Held | Released) & Interest) == 0) return;

  // The collections as the controls stand now: the top menu at distance 0.
  rS.Reset();
  for (int32_t Distance = 0; Distance < Open; ++Distance)
    if (tMLBaseControl* pMenu = m_spOpenMenus[Open - 1 - Distance]) rS.Find(pMenu, Distance);
  if (m_pRoot) rS.Find(m_pRoot, Open);
  rS.m_ShortCutPressed = true;

  for (int32_t ShortCut = 0; ShortCut < NUMSHORTCUTS; ++ShortCut) {
    tFindResult& r = rS.m_FindResult[ShortCut];
    if (!r.m_pFirst) continue;
    const uint32_t Mask = MLShortCut_Buttons(ShortCut);
    if (const uint32_t HeldHere = Held & Mask) {
      // Movement and selection do not see it; the input poll gets it back.
      rS.m_PrevButtons[User] |= HeldHere;
      Held &= ~HeldHere;
      pLib->SetButtons(User, Held);
      if (ActionOf(r.GetResult(rS.m_Dir, false)) == tMLStyle::SHORTCUTACTION_MAINCLOSEMENUS) {
        // The menus above the control's level close; the count is taken once,
        // so a stack that does not shrink cannot keep this loop going.  Its
        // release then selects nothing until no shortcut button is involved.
        const int32_t Keep = OpenMenus() - r.m_MenuNo;
        if (OpenMenus() > Keep) {
          for (int32_t Closes = OpenMenus() - Keep; Closes > 0 && OpenMenus() > Keep; --Closes)
            CloseMenu(true, false, 0, false);
          rS.m_IgnoreShortcut = true;
        }
      }
    }
    const uint32_t ReleasedHere = Released & Mask;
    if (!ReleasedHere || rS.m_IgnoreShortcut) continue;

    // The first shortcut released this frame fires.
    rS.m_Dir = static_cast<int8_t>(StepOf(Mask, ReleasedHere));
    tMLBaseControl* pTarget = r.GetResult(rS.m_Dir, false);
    rS.m_Index = static_cast<int8_t>(ShortCut);
    if (Released & tQFInput::ACTION_SELECT) m_spSelectDown[User] = nullptr;
    pLib->SetReleasedButtons(User, Released & ~(tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK | Mask));
    if (ActionOf(pTarget) == tMLStyle::SHORTCUTACTION_OPEN) {
      tMLBaseControl* pArea = pTarget->FindParentArea();
      if (pArea && pArea == m_spCurrentShortCutOpenArea) {
        // Pressed again: the area closes.
        for (int32_t Closes = OpenMenus(); Closes > 0 && OpenMenus() > 0; --Closes) CloseMenu(true, false, 0, false);
        rS.m_Index = -1;
        m_spCurrentShortCutOpenArea = nullptr;
      } else if (Open == 0) {
        m_sShortCutOpenMenuNo = static_cast<int8_t>(Open + 1);
        m_spCurrentShortCutOpenArea = pArea;
        PushOldHighlight(User, m_pHighlighted[User], pTarget);
        tMLBaseControl* pNew =
            pArea ? m_OldHighlight.FindHighlightableControl(HIGHLIGHTCHANGE_SHORTCUT, User, pArea, false) : nullptr;
        if (!pNew) pNew = pTarget;
        SetHighlight(User, HIGHLIGHTCHANGE_SHORTCUT, pNew, -1, true);
        if (!m_spSelectDown[User]) m_spSelectDown[User] = m_pHighlighted[User];
        m_pScrollingBar[Open][User] = nullptr;
        PressHighlight(User, true);
        m_sPlayedNoMove = false;
        SetCursor(User, true, true);
      } else {
        rS.m_Index = -1;
      }
    }
    return;
  }
}

void tMLScreen::ShortCutsPostMove(int32_t User) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  tShortCut& rS = m_sShortCuts;
  if (rS.m_Index < 0 || rS.m_Index >= NUMSHORTCUTS) {
    if (!rS.m_ShortCutPressed) rS.m_IgnoreShortcut = false;
    return;
  }
  if (rS.m_IgnoreShortcut) return;
  tMLBaseControl* pTarget = rS.m_FindResult[rS.m_Index].GetResult(rS.m_Dir, false);
  if (!pTarget) return;
  tMenuLib* pLib = tMenuLib::Get();
  switch (ActionOf(pTarget)) {
    case tMLStyle::SHORTCUTACTION_OPEN:
      // This frame's selection selects the control the highlight moved to.
      pLib->SetReleasedButtons(User, pLib->GetReleasedButtons(User) | tQFInput::ACTION_SELECT);
      break;
    case tMLStyle::SHORTCUTACTION_NEXT: {
      if (rS.m_Dir == 0) rS.m_Dir = 1;
      // AutoMenu itself leaves a control that opens no menu alone.
      AutoMenu(User, pTarget, rS.m_Dir, false, rS.m_Dir > 0 ? "TabsRight" : "TabsLeft");
      break;
    }
    case tMLStyle::SHORTCUTACTION_MAINACTION:
    case tMLStyle::SHORTCUTACTION_MAINCLOSEMENUS:
      if (ShortCutOf(m_pHighlighted[User]) == rS.m_Index)
        SetHighlight(-1, HIGHLIGHTCHANGE_SHORTCUT, pTarget, -1, true);
      pTarget->Check();
      pTarget->CallSelectFn(User, pTarget, ACTION_MAINACTION);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Quick-navigation areas
// ---------------------------------------------------------------------------
tMLBaseControl* tMLScreen::FindNextQuickNav(int32_t User, tMLBaseControl* pCtrl, int32_t ShortCut,
                                            int32_t SelectParam) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User) || !pCtrl) return nullptr;
  tMLBaseControl* pRoot = pCtrl->GetRoot();
  // The area the walk starts in is not the next one.
  const tMLBaseControl* pStartArea = pCtrl->FindParentArea();
  // Two passes: from pCtrl to the tree's end, then from the root until pCtrl
  // comes round again (or the end, when pCtrl lies where the walk does not
  // go).  Each control is visited at most once per pass.
  for (int32_t Pass = 0; Pass < 2; ++Pass) {
    tMLBaseControl* p = Pass == 0 ? NextInWalk(pCtrl, nullptr, ShownAndEnabled(pCtrl)) : pRoot;
    while (p && !(Pass == 1 && p == pCtrl)) {
      const bool bShown = ShownAndEnabled(p);
      const bool bArea = p->GetQuickNav() != tMLBaseControl::NORMALNAV ||
                         ActionOf(p) == tMLStyle::SHORTCUTACTION_AREA;
      if (bShown && bArea && p != pStartArea && (ShortCut == 0 || ShortCutOf(p) == ShortCut) &&
          (SelectParam == 0 || p->GetSelectFnParam() == SelectParam)) {
        if (tMLBaseControl* pFound = m_OldHighlight.FindHighlightableControl(HIGHLIGHTCHANGE_QUICKNAV, User, p, true)) {
          if (pFound->HowVisible(false) != 0) pFound->EnsureVisible(nullptr, true);
          m_pScrollingBar[OpenMenus()][User] = nullptr;
          return pFound;
        }
      }
      p = NextInWalk(p, nullptr, bShown);
    }
  }
  return nullptr;
}

tMLBaseControl* tMLScreen::MoveToNextQuickNavArea(int32_t User, int32_t ShortCut, int32_t SelectParam) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return nullptr;
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  if (!pScreen || !pScreen->m_pRoot) return nullptr;
  tMLBaseControl* pOld = pScreen->m_pHighlighted[User];
  tMLBaseControl* pNew = pScreen->FindNextQuickNav(User, pOld ? pOld : pScreen->m_pRoot, ShortCut, SelectParam);
  if (pNew && pNew != pOld) {
    pScreen->PushOldHighlight(User, pOld, pNew);
    if (tMLStyle* pStyle = pNew->GetStyle()) pStyle->PlayOver();
    pScreen->SetHighlight(User, HIGHLIGHTCHANGE_QUICKNAV, pNew, -1, true);
    return pNew;
  }
  // The search's select functions may have moved the highlight.
  if (pScreen->m_pHighlighted[User] != pOld) pScreen->SetHighlight(User, HIGHLIGHTCHANGE_CURSOR, pOld, -1, true);
  PlayMenuSound("NoMove");
  return nullptr;
}
