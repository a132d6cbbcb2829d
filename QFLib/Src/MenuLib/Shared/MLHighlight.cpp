// A screen's highlight: setting it for a user (focus, states, events),
// moving it off controls that can no longer take it, putting it back on a
// screen change, the pointer's highlight with its return target, and the
// virtual cursor that follows the highlight.
#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "MLScreenUsers.h"

// ---------------------------------------------------------------------------
// Setting the highlight
// ---------------------------------------------------------------------------
void tMLScreen::SetHighlight(int32_t StartUser, tHighlightChangeReason Reason, tMLBaseControl* pCtrl, int32_t LinkNo,
                             bool UpdateCursor) {
  int32_t First = 0;
  int32_t Last = 0;
  if (!MLScreenUsers_Range(StartUser, First, Last)) return;
  for (int32_t User = First; User < Last; ++User) {
    tMLPointerLead& rLead = MLScreenUsers_PointerLead(User);
    if (Reason == HIGHLIGHTCHANGE_MOUSE) {
      rLead = POINTERLEAD_POINTER;
    } else if (Reason != HIGHLIGHTCHANGE_OLDHIGHLIGHTINVALID) {
      rLead = POINTERLEAD_NONE;
    } else if (rLead != POINTERLEAD_NONE) {
      rLead = POINTERLEAD_DISPLACED;
    }
    tMLBaseControl* pOld = m_pHighlighted[User];
    if (pOld == pCtrl) continue;
    tMenuLib::Get()->SetLastHighlightChangeTimeToNow(User);

    // The old highlight and its gain-focus ancestors lose the focus, nearest
    // first.
    for (tMLBaseControl* p = pOld; p; p = p->GetParent())
      if (p->GetGainFocus()) p->CallSelectFn(User, nullptr, ACTION_LOSTFOCUS);
    CloseToolTip();

    // States stay while another active user holds or highlights the control.
    const int32_t Active = MLScreenUsers_Active();
    if (tMLBaseControl* pDown = m_spSelectDown[User]; pDown && !pDown->GetDisabled()) {
      bool bHeldElsewhere = false;
      for (int32_t Other = 0; Other < Active; ++Other)
        if (Other != User && m_spSelectDown[Other] == pDown) bHeldElsewhere = true;
      if (!bHeldElsewhere) pDown->SetState(NORMAL);
    }
    if (pOld && !pOld->GetDisabled()) {
      bool bHighlightedElsewhere = false;
      for (int32_t Other = 0; Other < Active; ++Other)
        if (Other != User && m_pHighlighted[Other] == pOld) bHighlightedElsewhere = true;
      if (!bHighlightedElsewhere) pOld->SetState(NORMAL);
    }

    m_spSelectDown[User] = nullptr;
    m_pScrollingBar[MLScreenUsers_Level()][User] = nullptr;
    m_pHighlighted[User] = pCtrl;
    m_pHighlightBeforeMouseOver[User] = pCtrl;

    if (pCtrl) {
      // 0 keeps the control's link; -1 clears it.
      if (LinkNo != 0) pCtrl->SetHighlightedLink(static_cast<int8_t>(LinkNo < -1 ? -1 : (LinkNo > INT8_MAX ? INT8_MAX : LinkNo)));
      if (pCtrl->GetGainFocus()) pCtrl->GainFocus(User, true);
      if (pCtrl->GetState() == NORMAL) pCtrl->SetState(OVER);
      for (tMLBaseControl* p = pCtrl->GetParent(); p; p = p->GetParent())
        if (p->GetGainFocus()) p->GainFocus(User, true);
      if (UpdateCursor) {
        SetCursor(User, true, true);
        m_sResetCursor = true;
      }
    }

    // Both handlers run, directly: neither answer matters.
    void* const pUser = reinterpret_cast<void*>(static_cast<intptr_t>(User));
    if (tMLScreenEventFunc* pScreenFn = GetScreenEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE))
      pScreenFn->Call(this, Reason, pCtrl, pUser);
    if (tMLScreenEventFunc* pGlobal = GetGlobalEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE))
      pGlobal->Call(this, Reason, pCtrl, pUser);
  }
}

// ---------------------------------------------------------------------------
// Moving the highlight off a control
// ---------------------------------------------------------------------------
namespace {

// Whether a style's shortcut keeps its control out of neighbour searches.
bool HasBlockingShortCut(const tMLBaseControl* pCtrl) {
  const tMLStyle* pStyle = pCtrl->GetStyle();
  if (!pStyle) return false;
  const int32_t ShortCut = pStyle->GetShortCut();
  return ShortCut != tMLStyle::SHORTCUT_NONE && ShortCut != tMLStyle::SHORTCUT_BUTTON4;
}

// The first highlightable control of a sibling of pFrom, previous siblings
// nearest first, then next ones; pExcept does not count.
tMLBaseControl* FindInSiblings(tMLBaseControl* pFrom, tMLBaseControl* pExcept, int32_t User) {
  for (int32_t Pass = 0; Pass < 2; ++Pass) {
    for (tMLBaseControl* p = Pass == 0 ? pFrom->GetPrev() : pFrom->GetNext(); p;
         p = Pass == 0 ? p->GetPrev() : p->GetNext()) {
      if (HasBlockingShortCut(p)) continue;
      tMLBaseControl* pFound = p->FindHighlightableControl(User, false, tMenuLib::DEFCURSOR_NONE);
      if (pFound && pFound != pExcept) return pFound;
    }
  }
  return nullptr;
}

}  // namespace

void tMLScreen::CheckHighlight(int32_t StartUser, tMLBaseControl* pCtrl, tMLBaseControl* pMoveTo) {
  QFASSERT(pCtrl != nullptr, "pCtrl");
  // Without a control there is nothing to move away from.
  if (!pCtrl) return;
  int32_t First = 0;
  int32_t Last = 0;
  if (!MLScreenUsers_Range(StartUser, First, Last)) return;
  for (int32_t User = First; User < Last; ++User) {
    if (!pCtrl->IsSelfOrInside(m_pHighlighted[User])) continue;
    tMLBaseControl* pLevel = pCtrl;
    tMLBaseControl* pParent = pMoveTo ? pMoveTo : pCtrl->GetParent();
    tMLBaseControl* pFound = nullptr;
    // Each pass climbs one level, so the walk ends at the root.
    while (pLevel && !pFound) {
      for (tMLBaseControl* p = pParent; p; p = p->GetParent()) {
        if (!p->GetVisible() || p->GetDisabled()) {
          pLevel = p;
          pParent = p->GetParent();
        }
      }
      if (!HasBlockingShortCut(pLevel)) pFound = FindInSiblings(pLevel, pCtrl, User);
      pLevel = pParent;
      pParent = pParent ? pParent->GetParent() : nullptr;
    }
    SetHighlight(User, HIGHLIGHTCHANGE_OLDHIGHLIGHTINVALID, pFound, -1, true);
  }
}

#if ORBIAN_RELEASE_BUILD
void tMLScreen::ResetHighlight(int32_t StartUser, tHighlightChangeReason Reason) {
  const tHighlightChangeReason SearchReason = Reason;
  const tHighlightChangeReason SetReason = Reason;
#else
void tMLScreen::ResetHighlight(int32_t StartUser) {
  const tHighlightChangeReason SearchReason = HIGHLIGHTCHANGE_RESETHIGHLIGHT;
  const tHighlightChangeReason SetReason = HIGHLIGHTCHANGE_SCREENCHANGE;
#endif
  int32_t First = 0;
  int32_t Last = 0;
  if (!MLScreenUsers_Range(StartUser, First, Last)) return;
  for (int32_t User = First; User < Last; ++User) {
    m_pHighlightBeforeMouseOver[User] = nullptr;
    tMLBaseControl* pFound =
        m_pRoot ? m_OldHighlight.FindHighlightableControl(SearchReason, User, m_pRoot, false) : nullptr;
    SetHighlight(User, SetReason, pFound, -1, true);
    tMenuLib::Get()->SetLastHighlightChangeTimeToNow(User);
  }
}

void tMLScreen::PushOldHighlight(int32_t User, tMLBaseControl* pOldHighlight, tMLBaseControl* pNewHighlight) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  tMLBaseControl* pNewArea = pNewHighlight ? pNewHighlight->FindParentArea() : nullptr;
  tMLBaseControl* pOldArea = pOldHighlight ? pOldHighlight->FindParentArea() : nullptr;
  if (pNewArea && pNewArea != pOldArea) m_OldHighlight.Store(User, pOldArea, pOldHighlight);
}

// ---------------------------------------------------------------------------
// The pointer's highlight
// ---------------------------------------------------------------------------
bool tMLScreen::MouseOver(int32_t User, tMLBaseControl* pOver) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return false;
  if (void* pAnswer = CallEvent(tMenuLib::EVENT_MOUSEHIGHLIGHT, User, pOver, m_pHighlightBeforeMouseOver[User])) {
    // A handler that answers the control under the pointer or one of its
    // ancestors names the control to highlight (the main menu gives its
    // items the pointer over their parts this way); read as a plain veto it
    // would leave the pointer unable ever to highlight such an item.  Any
    // other answer vetoes.  Only pointers are compared: the answer is not
    // read.
    tMLBaseControl* pTarget = pOver;
    while (pTarget && static_cast<void*>(pTarget) != pAnswer) pTarget = pTarget->GetParent();
    if (!pTarget) return false;
    pOver = pTarget;
  }
  if (pOver == m_pHighlighted[User]) return true;
  tMLBaseControl* const pOld = m_pHighlighted[User];
  tMLBaseControl* const pOldReturn = m_pHighlightBeforeMouseOver[User];
  // The pointer moving off a pressed control keeps the press: releasing
  // over another control then drags onto it (or selects nothing).
  tMLBaseControl* const pHeld = m_spSelectDown[User];
  // The hit test has just chosen the link under the pointer: it is kept
  // (link 0), where -1 would clear it and leave the text's first link.
  const int32_t Link = pOver && pOver->GetNumLinks() > 0 ? 0 : -1;
  SetHighlight(User, HIGHLIGHTCHANGE_MOUSE, pOver, Link, true);
  m_spSelectDown[User] = pHeld;
  if (pOver && pOver->GetStyle()) pOver->GetStyle()->PlayOver();
  // A control the buttons cannot reach keeps the one they can as the place
  // to return to.
  if (pOver && pOver->GetStyle() && pOver->GetStyle()->GetMouseOnly()) {
    const bool bOldReachable = pOld && !(pOld->GetStyle() && pOld->GetStyle()->GetMouseOnly());
    m_pHighlightBeforeMouseOver[User] = bOldReachable ? pOld : pOldReturn;
  }
  return true;
}

void tMLScreen::ReceivedDigitalInput(int32_t User) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  if (m_pHighlighted[User] != m_pHighlightBeforeMouseOver[User])
    SetHighlight(User, HIGHLIGHTCHANGE_CURSOR, m_pHighlightBeforeMouseOver[User], -1, true);
}

// ---------------------------------------------------------------------------
// The virtual cursor
// ---------------------------------------------------------------------------
void tMLScreen::SetCursor(int32_t StartUser, bool X, bool Y) {
  int32_t First = 0;
  int32_t Last = 0;
  if (!MLScreenUsers_Range(StartUser, First, Last)) return;
  for (int32_t User = First; User < Last; ++User) {
    tMLBaseControl* pHigh = m_pHighlighted[User];
    if (!pHigh) continue;
    if (tMLBaseControl* pBar = m_pScrollingBar[MLScreenUsers_Level()][User]) {
      if (Y) m_VCursorY[User] = pBar->GetScrollThumbCentre();
      continue;
    }
    const int32_t Links = pHigh->GetNumLinks() < 0 ? -pHigh->GetNumLinks() : pHigh->GetNumLinks();
    if (pHigh->GetHighlightedLink() >= Links && pHigh->GetHighlightedLink() >= 0)
      pHigh->SetHighlightedLink(static_cast<int8_t>(Links - 1));
    const int32_t Link = pHigh->GetHighlightedLink();
    if (X) m_VCursorX[User] = Link >= 0 ? pHigh->GetLinkCentreX(Link) : MLScreenUsers_Short(pHigh->GetCentreX());
    if (Y) m_VCursorY[User] = Link >= 0 ? pHigh->GetLinkCentreY(Link) : MLScreenUsers_Short(pHigh->GetCentreY());
  }
}

float tMLBaseControl::GetCentreX() {
  const int32_t Left = m_pStyle ? m_pStyle->GetInternalLeft() : 0;
  const int32_t Width = m_pStyle ? m_pStyle->GetInternalWidth(m_Width) : m_Width;
  return static_cast<float>(GetScreenX() + Left) + static_cast<float>(Width) * 0.5f;
}

float tMLBaseControl::GetCentreY() {
  const int32_t Top = m_pStyle ? m_pStyle->GetInternalTop() : 0;
  const int32_t Height = m_pStyle ? m_pStyle->GetInternalHeight(m_Height) : m_Height;
  return static_cast<float>(GetScreenY() + Top) + static_cast<float>(Height) * 0.5f;
}
