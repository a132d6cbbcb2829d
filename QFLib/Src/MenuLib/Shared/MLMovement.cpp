// Movement of a user's highlight: the screen's per-user step (direction
// buttons, automatic moves, quick navigation with ACTION_BUTTON4 and the
// pointer) and the spatial search of the control tree up, down, left and
// right through rows and lines, containers, text links and scroll lists.
//
// Geometry.  Controls are compared on the screen (GetScreenX/Y); a scroll
// container's window starts at its screen y plus its style's internal top
// and is as high as its internal height.  Distances, offsets and the page
// and margin fractions are worked in 32 bits and narrowed through the one
// float conversion of the 2D module.
#include <cstdint>

#include "MLControlGeometry.h"
#include "MLScreenUsers.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLHooks.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"

namespace {

typedef tMLBaseControl tCtrl;

// Added to the distance of a row outside its scroll window.
constexpr int32_t OUTSIDE_WINDOW = 10000;
// The page thresholds of page-wise movement and the margin band of scrolling,
// as fractions of a window's height.
constexpr float PAGE_DOWN = 0.9f;
constexpr float PAGE_UP = 0.1f;
constexpr float BAND_DOWN = 0.45f;
constexpr float BAND_UP = 0.55f;

int32_t Fraction(float Part, int32_t Height) { return MLGeometry_Int(Part * static_cast<float>(Height)); }

int32_t VisibleHeight(const tCtrl* p) {
  return p->GetStyle() ? MLGeometry_InternalHeight(p->GetStyle(), p->m_Height) : p->m_Height;
}
int32_t MaxOffset(const tCtrl* p) {
  const int32_t Max = p->m_TotalHeight - VisibleHeight(p);
  return Max > 0 ? Max : 0;
}
bool CanScroll(const tCtrl* p, bool Up) { return Up ? p->m_VertOffset > 0 : p->m_VertOffset < MaxOffset(p); }

// Screen y of a scroll container's window.
int32_t WindowTop(tCtrl* p) { return p->GetScreenY() + (p->GetStyle() ? p->GetStyle()->GetInternalTop() : 0); }

// The scroll container a control lies in (not the control itself).
tCtrl* ScrollParentOf(tCtrl* p) { return p && p->GetParent() ? p->GetParent()->FindScrollParent() : nullptr; }

bool Inside(const tCtrl* pOuter, const tCtrl* p) {
  for (; p; p = p->GetParent())
    if (p == pOuter) return true;
  return false;
}

bool StartsLine(const tCtrl* p) { return !p->GetPrev() || p->m_LineHeight != -1; }

tCtrl* FirstOfLine(tCtrl* p) {
  while (!StartsLine(p)) p = p->GetPrev();
  return p;
}
tCtrl* LastChild(tCtrl* p) {
  tCtrl* pLast = p->GetChild();
  while (pLast && pLast->GetNext()) pLast = pLast->GetNext();
  return pLast;
}

// The first control of the row below p (down), or the last control of the
// row above it (up).
tCtrl* RowBelow(tCtrl* p) {
  tCtrl* s = p->GetNext();
  while (s && !StartsLine(s)) s = s->GetNext();
  return s;
}
tCtrl* RowAbove(tCtrl* p) { return FirstOfLine(p)->GetPrev(); }

bool HasLinks(const tCtrl* p) { return p->m_NumLinks != 0 && p->m_pLinks; }
int32_t NumLinks(tCtrl* p) {
  if (p->m_NumLinks < 0) p->CalculateFormatting(false, 0, 0xFFFFFFFF);
  return p->m_pLinks && p->m_NumLinks > 0 ? p->m_NumLinks : 0;
}

// Whether the control takes the highlight itself (its style allows it, or
// it has links); one that does not but has children is entered.
bool SelfAccepts(const tCtrl* p) { return (p->GetStyle() && p->GetStyle()->GetAcceptHighlight()) || HasLinks(p); }
bool NeedsEntering(const tCtrl* p) { return p->GetChild() && !SelfAccepts(p); }

// Horizontal distance of a span from X: 0 inside, else the gap.
int32_t Gap(int32_t X, int32_t Left, int32_t Right) {
  if (X < Left) return Left - X;
  if (X >= Right) return X - Right + 1;
  return 0;
}

// A link's box on the screen: the text's layout places its links in screen
// coordinates, as the virtual cursor's link centres are.
struct tSpan {
  int32_t m_Left, m_Top, m_Right, m_Bottom;
};
tSpan LinkSpan(tCtrl* p, int32_t Link) {
  const tQF2DBox& rBox = p->m_pLinks[Link].m_Box;
  return {MLGeometry_Int(rBox.TopLeft.X), MLGeometry_Int(rBox.TopLeft.Y), MLGeometry_Int(rBox.BotRight.X),
          MLGeometry_Int(rBox.BotRight.Y)};
}
tSpan CtrlSpan(tCtrl* p) {
  const int32_t X = p->GetScreenX();
  const int32_t Y = p->GetScreenY();
  return {X, Y, X + p->m_Width, Y + p->m_Height};
}
// The control's span, or its link's.
tSpan SpanOf(tCtrl* p, int32_t Link) { return Link >= 0 && Link < NumLinks(p) ? LinkSpan(p, Link) : CtrlSpan(p); }

bool SameLine(tCtrl* p, int32_t A, int32_t B) {
  const tQFFontLink& rA = p->m_pLinks[A];
  const tQFFontLink& rB = p->m_pLinks[B];
  return rA.m_Box.TopLeft.Y == rB.m_Box.TopLeft.Y || rA.m_pLink == rB.m_pLink;
}
int32_t FirstLinkOfLine(tCtrl* p, int32_t Link) {
  while (Link > 0 && SameLine(p, Link - 1, Link)) --Link;
  return Link;
}
// The link of Link's line nearest X (the first of equals).
int32_t NearestOnLine(tCtrl* p, int32_t Link, int32_t X) {
  const int32_t Count = NumLinks(p);
  int32_t Best = -1;
  int32_t BestGap = INT32_MAX;
  for (int32_t L = FirstLinkOfLine(p, Link); L < Count && SameLine(p, L, Link); ++L) {
    const tSpan S = LinkSpan(p, L);
    const int32_t G = Gap(X, S.m_Left, S.m_Right);
    if (G < BestGap) {
      BestGap = G;
      Best = L;
    }
  }
  return Best;
}

int16_t ToShort(int32_t Value) { return MLGeometry_Short(Value); }

// The vertical search of UpDown.
struct tUpDownSearch {
  bool m_Up;
  int32_t m_X;
  int32_t m_Group;
  int32_t m_User;
  tCtrl::tQuickNav m_Mode;
  tCtrl* m_pRef;
  bool m_Restricted;
  tMLStyle::tShortCutAction m_Action;

  bool Accepts(tCtrl* p) const {
    const bool bQuickNav = m_Mode == tCtrl::QUICKNAV || m_Restricted;
    return p->GetAcceptHighlight(true, m_Group, bQuickNav, m_Up ? -1 : 1,
                                 m_Restricted ? m_Action : tMLStyle::SHORTCUTACTION_NONE, m_User);
  }
  // The best candidate of the row that starts (down) or ends (up) at pRow;
  // *ppOtherEnd gets the row's last (down) or first (up) control.
  tCtrl* ScanRow(tCtrl* pRow, tCtrl** ppOtherEnd) const {
    tCtrl* pBest = nullptr;
    int32_t BestGap = INT32_MAX;
    tCtrl* p = pRow;
    for (;;) {
      if (Accepts(p)) {
        const tSpan S = CtrlSpan(p);
        const int32_t G = Gap(m_X, S.m_Left, S.m_Right);
        if (G < BestGap) {
          BestGap = G;
          pBest = p;
        }
      }
      *ppOtherEnd = p;
      if (m_Up) {
        if (StartsLine(p)) break;
        p = p->GetPrev();
      } else {
        p = p->GetNext();
        if (!p || StartsLine(p)) break;
      }
    }
    return pBest;
  }
  // Where a candidate lies against the reference's window: -1 before it in
  // the direction, 0 inside, +1 beyond it.
  int32_t AgainstWindow(tCtrl* p) const {
    const int32_t Top = WindowTop(m_pRef);
    const int32_t Bottom = Top + VisibleHeight(m_pRef);
    const tSpan S = CtrlSpan(p);
    if (!m_Up) return S.m_Bottom > Bottom ? 1 : (S.m_Top < Top ? -1 : 0);
    return S.m_Top < Top ? 1 : (S.m_Bottom > Bottom ? -1 : 0);
  }
  // Whether a page-wise candidate lies past the page.
  bool PastPage(tCtrl* p) const {
    const int32_t Top = WindowTop(m_pRef);
    const int32_t Height = VisibleHeight(m_pRef);
    const tSpan S = CtrlSpan(p);
    return m_Up ? S.m_Top - Top < Fraction(PAGE_UP, Height) : S.m_Bottom - Top > Fraction(PAGE_DOWN, Height);
  }
  tCtrl* FindRow(tCtrl* pStart);
  // Entering a container: its settings change the mode.
  void Enter(tCtrl* p) {
    if (p->GetQuickNav() != tCtrl::NORMALNAV) {
      if (m_Mode == tCtrl::QUICKNAV) m_Mode = tCtrl::NORMALNAV;
      if (m_Restricted && p->GetStyle() && p->GetStyle()->GetShortCutAction() == m_Action) m_Restricted = false;
    }
    if (p->GetStyle() && p->GetStyle()->GetJumpInWithoutScroll()) {
      m_Mode = tCtrl::ENTERWITHOUTSCROLL;
      m_pRef = p;
    }
  }
};

// Positions within a scroll container's content.
int32_t ContentY(tCtrl* pScroll, int32_t ScreenY) { return ScreenY - WindowTop(pScroll) + pScroll->m_VertOffset; }

// The row search of a move from pStart: rows of its level one way, climbing
// out of containers at a level's end and entering the containers it takes.
// Each control is looked at once: rows go one way, entering goes down and
// climbing goes up.  Null when the tree ends with nothing remembered.
tCtrl* tUpDownSearch::FindRow(tCtrl* pStart) {
  tCtrl* pRemembered = nullptr;
  tCtrl* pLevel = pStart;
  tCtrl* pRow = m_Up ? RowAbove(pStart) : RowBelow(pStart);
  for (;;) {
    tCtrl* pTake = nullptr;
    if (!pRow) {
      tCtrl* pLeave = pLevel->GetParent();
      if (pLeave && pLeave == m_pRef) {
        // Out of the reference container.
        if (pRemembered) {
          pTake = pRemembered;
          pRemembered = nullptr;
          if (m_Mode == tCtrl::PAGEUPDOWN) m_Mode = tCtrl::NORMALNAV;
        } else {
          m_Mode = m_Mode == tCtrl::ENTERWITHOUTSCROLL ? tCtrl::NORMALNAV : tCtrl::QUICKNAV;
        }
        m_pRef = nullptr;
      }
      if (!pTake) {
        if (!pLeave) {
          // The tree's end: what was remembered, else nothing.
          if (!pRemembered) break;
          pTake = pRemembered;
          pRemembered = nullptr;
        } else {
          if (pLeave->GetQuickNav() != tCtrl::NORMALNAV) {
            if (m_Mode == tCtrl::QUICKNAV) m_Mode = tCtrl::NORMALNAV;
            if (tMenuLib::GetRestrictMovementByQuickNav()) {
              m_Restricted = true;
              m_Action = static_cast<tMLStyle::tShortCutAction>(
                  pLeave->GetStyle() ? pLeave->GetStyle()->GetShortCutAction() : tMLStyle::SHORTCUTACTION_NONE);
            }
          }
          pLevel = pLeave;
          pRow = m_Up ? RowAbove(pLeave) : RowBelow(pLeave);
          continue;
        }
      }
    } else {
      tCtrl* pOtherEnd = pRow;
      tCtrl* pBest = ScanRow(pRow, &pOtherEnd);
      pLevel = pRow;
      pRow = m_Up ? pOtherEnd->GetPrev() : RowBelow(pRow);
      if (!pBest) continue;
      if (m_Mode == tCtrl::TOPBOTTOMNAV) {
        pRemembered = pBest;
      } else if (m_Mode == tCtrl::PAGEUPDOWN && m_pRef) {
        if (PastPage(pBest)) {
          pTake = pRemembered ? pRemembered : pBest;
          pRemembered = nullptr;
        } else {
          pRemembered = pBest;
        }
      } else if (m_Mode == tCtrl::ENTERWITHOUTSCROLL && m_pRef) {
        const int32_t Where = AgainstWindow(pBest);
        if (Where == 0) {
          pTake = pBest;
        } else if (Where > 0 && !pRemembered) {
          pRemembered = pBest;
        }
      } else {
        pTake = pBest;
      }
      if (!pTake) continue;
    }
    if (!NeedsEntering(pTake)) {
      return pTake;
    }
    // Entering: the search goes on inside, from its first row (down) or
    // its last (up).
    Enter(pTake);
    pLevel = pTake->GetChild();
    pRow = m_Up ? LastChild(pTake) : pTake->GetChild();
  }
  return nullptr;
}

// The lists a move from pStart to pResult's link ResultLink passes through
// scroll: within one list it follows the move, a list left with more to show
// shows it first, lists entered start at their top or bottom.  False when
// pStart keeps the highlight this time (its list scrolled towards it or
// showed the rest of itself instead).  *ppResultScroll gets the result's
// list.
bool ScrollForMove(tCtrl* pStart, tCtrl* pResult, int32_t ResultLink, bool bUnchanged, bool bQuickMode,
                   const tUpDownSearch& S, tCtrl** ppScrollingBar, tCtrl** ppResultScroll) {
  tCtrl* pStartScroll = ScrollParentOf(pStart);
  tCtrl* pResultScroll = pResult->GetScrollV() && pResult != pStart ? pResult : ScrollParentOf(pResult);
  if (pResult == pStart && pStart->GetScrollV()) pResultScroll = pStart;
  const tSpan Start = SpanOf(pStart, pStart->m_HighlightedLink);
  if (pStartScroll == pResultScroll) {
    if (tCtrl* pScroll = pStartScroll) {
      const int32_t WTop = WindowTop(pScroll);
      const int32_t WBottom = WTop + VisibleHeight(pScroll);
      if ((!S.m_Up && Start.m_Bottom > WBottom) || (S.m_Up && Start.m_Top < WTop)) {
        // The start itself is out of view: the list comes to it first.
        const int32_t Edge = ContentY(pScroll, S.m_Up ? Start.m_Top : Start.m_Bottom);
        pScroll->Scroll(S.m_Up, ToShort(Edge), ppScrollingBar, pStart, false);
        return false;
      }
      int32_t Target;
      if (pResult == pScroll || (bUnchanged && !bQuickMode)) {
        Target = S.m_Up ? -1 : pScroll->m_TotalHeight + 1;
      } else {
        const tSpan R = SpanOf(pResult, ResultLink);
        Target = ContentY(pScroll, S.m_Up ? R.m_Top : R.m_Bottom);
      }
      if (!pScroll->Scroll(S.m_Up, ToShort(Target), ppScrollingBar, pResult, false)) return false;
    }
  } else if (pStartScroll && !Inside(pStartScroll, pResultScroll) && !bQuickMode && CanScroll(pStartScroll, S.m_Up)) {
    // Leaving a list that has more to show: it shows it first.
    pStartScroll->ScrollVTo(ToShort(S.m_Up ? 0 : MaxOffset(pStartScroll)));
    pStartScroll->SetScrollHighlight(S.m_Up, !S.m_Up);
    if (ppScrollingBar) *ppScrollingBar = pStartScroll;
    return false;
  } else {
    // Every list from the result's up to the start's starts at its top
    // (down, or to the farthest control) or its bottom (up).
    int32_t Guard = 0;
    for (tCtrl* pScroll = pResultScroll; pScroll && pScroll != pStartScroll && Guard < 256;
         pScroll = ScrollParentOf(pScroll), ++Guard) {
      if (pScroll->GetStyle() && pScroll->GetStyle()->GetJumpInWithoutScroll()) continue;
      const int32_t Offset = (!S.m_Up || S.m_Mode == tCtrl::TOPBOTTOMNAV) ? 0 : MaxOffset(pScroll);
      pScroll->ScrollVTo(ToShort(Offset));
      const tSpan R = SpanOf(pResult, ResultLink);
      const int32_t Top = ContentY(pScroll, R.m_Top) - pScroll->m_VertOffset + Offset;
      const int32_t Bottom = Top + (R.m_Bottom - R.m_Top);
      const bool bAbove = Top < Offset;
      const bool bBelow = Bottom > Offset + VisibleHeight(pScroll);
      pScroll->SetScrollHighlight(bAbove, bBelow);
      if ((bAbove || bBelow) && ppScrollingBar) *ppScrollingBar = pScroll;
    }
  }
  *ppResultScroll = pResultScroll;
  return true;
}

// The result's outer lists keep it inside the margin band.
void KeepInBand(tCtrl* pResult, int32_t ResultLink, tCtrl* pResultScroll, bool Up) {
  int32_t Guard = 0;
  for (tCtrl* pOuter = ScrollParentOf(pResultScroll); pOuter && Guard < 256; pOuter = ScrollParentOf(pOuter), ++Guard) {
    const tSpan R = SpanOf(pResult, ResultLink);
    const int32_t Height = VisibleHeight(pOuter);
    const int32_t Offset = pOuter->m_VertOffset;
    if (!Up) {
      const int32_t Bottom = ContentY(pOuter, R.m_Bottom);
      if (Bottom > Offset + Fraction(BAND_DOWN, Height)) {
        int32_t New = Bottom - Fraction(BAND_DOWN, Height);
        if (New > MaxOffset(pOuter)) New = MaxOffset(pOuter);
        pOuter->ScrollVTo(ToShort(New));
      }
    } else {
      const int32_t Top = ContentY(pOuter, R.m_Top);
      if (Top < Offset + Fraction(BAND_UP, Height)) {
        int32_t New = Top - Fraction(BAND_UP, Height);
        if (New < 0) New = 0;
        pOuter->ScrollVTo(ToShort(New));
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Up and down
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::UpDown(bool Up, int16_t X, int32_t Group, tMLBaseControl** ppScrollingBar,
                                       tQuickNav QuickNav, int32_t User) {
  if (ppScrollingBar) *ppScrollingBar = nullptr;
  tUpDownSearch S{Up, X, Group, User, QuickNav, nullptr, false, tMLStyle::SHORTCUTACTION_NONE};
  int32_t Link = m_HighlightedLink;
  if (S.m_Mode != NORMALNAV) {
    Link = -1;
    tCtrl* pScroll = ScrollParentOf(this);
    if (S.m_Mode == QUICKNAV && pScroll && CanScroll(pScroll, Up)) {
      S.m_Mode = PAGEUPDOWN;
      S.m_pRef = pScroll;
      Link = m_HighlightedLink;
    }
  } else if (m_pStyle && m_pStyle->GetJumpInWithoutScroll()) {
    S.m_Mode = ENTERWITHOUTSCROLL;
    S.m_pRef = this;
  }
  const bool bQuickMode = S.m_Mode != NORMALNAV;

  tCtrl* pResult = nullptr;
  int32_t ResultLink = -1;
  // A link of this control's next or previous line.
  if (Link >= 0 && (S.m_Mode == NORMALNAV || S.m_Mode == PAGEUPDOWN || S.m_Mode == ENTERWITHOUTSCROLL)) {
    const int32_t Found = FindQuickNavLink(Link, true, Up, S.m_Mode, S.m_pRef);
    if (Found >= 0) {
      pResult = this;
      ResultLink = Found;
    }
  }

  if (!pResult) pResult = S.FindRow(this);

  // The link of a result with links: the first (down) or last (up) unless
  // one was chosen, then the one of its line nearest the cursor.
  if (pResult && NumLinks(pResult) > 0 && (pResult != this || ResultLink >= 0)) {
    if (ResultLink < 0) {
      ResultLink = Up ? NumLinks(pResult) - 1 : 0;
      const int32_t Moved = pResult->FindQuickNavLink(ResultLink, false, Up, S.m_Mode, S.m_pRef);
      if (Moved >= 0) ResultLink = Moved;
    }
    ResultLink = NearestOnLine(pResult, ResultLink, X);
  }
  // Nothing found: this control stays, on its far link when none was lit.
  if (!pResult) {
    pResult = this;
    ResultLink = m_HighlightedLink;
    if (GetAcceptHighlight(false, Group, false, false, User) && NumLinks(this) > 0 && m_HighlightedLink < 0)
      ResultLink = Up ? 0 : NumLinks(this) - 1;
  }
  const bool bUnchanged = pResult == this && ResultLink == m_HighlightedLink;

  tCtrl* pResultScroll = nullptr;
  if (!ScrollForMove(this, pResult, ResultLink, bUnchanged, bQuickMode, S, ppScrollingBar, &pResultScroll))
    return this;
  KeepInBand(pResult, ResultLink, pResultScroll, Up);
  pResult->m_HighlightedLink = static_cast<int8_t>(ResultLink);
  return pResult;
}

// ---------------------------------------------------------------------------
// Left and right
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::LeftRight(bool Left, int16_t Y, bool& rMoveY, int32_t Group,
                                          tMLBaseControl** ppScrollingBar, bool QuickNav, int32_t User) {
  rMoveY = false;
  tCtrl* pBar = ppScrollingBar ? *ppScrollingBar : nullptr;
  tCtrl* pStart = pBar ? pBar : this;
  const int8_t StartLink = pStart->m_HighlightedLink;
  tCtrl* pResult = nullptr;

  // The next link on the same line.
  if (StartLink >= 0 && StartLink < NumLinks(pStart) && !QuickNav) {
    const int32_t Next = StartLink + (Left ? -1 : 1);
    if (Next >= 0 && Next < NumLinks(pStart) &&
        pStart->m_pLinks[Next].m_Box.TopLeft.Y == pStart->m_pLinks[StartLink].m_Box.TopLeft.Y) {
      pStart->m_HighlightedLink = static_cast<int8_t>(Next);
      pResult = pStart;
    }
  }
  if (!pResult) pStart->m_HighlightedLink = -1;

  // A hooks control answers first.
  if (!pResult && pStart->GetCtrlType() == HOOKS)
    pResult = static_cast<tMLHooks*>(pStart)->PreMove(Left ? tMLHooks::MOVE_Left : tMLHooks::MOVE_Right);

  // The siblings on the line, climbing out of containers.
  bool bRestricted = false;
  tMLStyle::tShortCutAction Action = tMLStyle::SHORTCUTACTION_NONE;
  auto Accepts = [&](tCtrl* p) {
    return bRestricted ? p->GetAcceptHighlight(true, Group, QuickNav, Action, User)
                       : p->GetAcceptHighlight(true, Group, QuickNav, false, User);
  };
  for (tCtrl* k = pStart; !pResult && k;) {
    tCtrl* pParent = k->GetParent();
    const bool bFree = pParent && !pParent->GetAutoPositionChildren();
    if (!Left) {
      for (tCtrl* s = k->GetNext(); s && !pResult; s = s->GetNext()) {
        if (StartsLine(s) && !bFree) break;
        if (Accepts(s)) pResult = s;
      }
    } else {
      for (tCtrl* c = k; c->GetPrev() && !pResult && (!StartsLine(c) || bFree); c = c->GetPrev())
        if (Accepts(c->GetPrev())) pResult = c->GetPrev();
    }
    if (pResult || !pParent) break;
    if (tMenuLib::GetRestrictMovementByQuickNav() && pParent->GetQuickNav() != NORMALNAV) {
      bRestricted = true;
      Action = static_cast<tMLStyle::tShortCutAction>(pParent->GetStyle() ? pParent->GetStyle()->GetShortCutAction()
                                                                           : tMLStyle::SHORTCUTACTION_NONE);
    }
    k = pParent;
  }

  // Entering: the row nearest Y, then its first (right) or last (left)
  // control that takes the highlight.
  int32_t Guard = 0;
  while (pResult && pResult != pStart && NeedsEntering(pResult) && Guard++ < 256) {
    tCtrl* pScroll = pResult->FindScrollParent();
    const int32_t YIn = Y + pResult->GetVertOffset();
    int32_t Min = INT16_MIN;
    int32_t Max = INT16_MAX;
    if (pScroll) {
      Min = WindowTop(pScroll) + pResult->GetVertOffset();
      Max = Min + VisibleHeight(pScroll);
    }
    tCtrl* pBestRow = nullptr;
    int32_t BestDist = INT32_MAX;
    for (tCtrl* pRow = pResult->GetChild(); pRow; pRow = RowBelow(pRow)) {
      bool bAny = false;
      bool bInRange = false;
      for (tCtrl* p = pRow; p && (p == pRow || !StartsLine(p)); p = p->GetNext()) {
        bool bIn = false;
        if (p->GetAcceptHighlight(Group, bIn, ToShort(Min), ToShort(Max), User)) {
          bAny = true;
          bInRange = bInRange || bIn;
        }
      }
      if (!bAny) continue;
      int32_t Dist = Gap(YIn, pRow->m_Y, pRow->m_Y + pRow->m_Height);
      if (!bInRange) Dist += OUTSIDE_WINDOW;
      if (Dist <= BestDist) {
        BestDist = Dist;
        pBestRow = pRow;
      }
    }
    tCtrl* pPick = nullptr;
    for (tCtrl* p = pBestRow; p && (p == pBestRow || !StartsLine(p)); p = p->GetNext()) {
      if (!Accepts(p)) continue;
      pPick = p;
      if (!Left) break;
    }
    if (!pPick) {
      pResult = nullptr;
      break;
    }
    pResult = pPick;
    rMoveY = true;
  }

  // A text's link on the line nearest Y.
  if (pResult && pResult != pStart && NumLinks(pResult) > 0 && pResult->m_HighlightedLink < 0) {
    tCtrl* pScroll = ScrollParentOf(pResult);
    const int32_t Count = NumLinks(pResult);
    int32_t Best = -1;
    int32_t BestDist = INT32_MAX;
    for (int32_t L = 0; L < Count; ++L) {
      const tSpan Sp = LinkSpan(pResult, L);
      int32_t Dist = Gap(Y, Sp.m_Top, Sp.m_Bottom);
      if (pScroll) {
        const int32_t WTop = WindowTop(pScroll);
        if (Sp.m_Bottom <= WTop || Sp.m_Top >= WTop + VisibleHeight(pScroll)) Dist += OUTSIDE_WINDOW;
      }
      if (Dist < BestDist) {
        BestDist = Dist;
        Best = L;
      }
    }
    if (Best >= 0 && !Left)
      while (Best + 1 < Count && SameLine(pResult, Best + 1, Best)) ++Best;
    pResult->m_HighlightedLink = static_cast<int8_t>(Best);
    rMoveY = true;
  }

  if (!pResult) {
    pResult = pStart;
    pStart->m_HighlightedLink = StartLink;
  }
  if (pResult == pBar) pResult = this;

  // A list that shows the result only in part lights its arrows.
  if (ppScrollingBar) *ppScrollingBar = nullptr;
  if (tCtrl* pScroll = pResult->GetScrollV() ? pResult : ScrollParentOf(pResult)) {
    const int32_t WTop = WindowTop(pScroll);
    const tSpan R = SpanOf(pResult, pResult->m_HighlightedLink);
    const bool bAbove = R.m_Top < WTop;
    const bool bBelow = R.m_Bottom > WTop + VisibleHeight(pScroll);
    if (bAbove || bBelow) {
      if (ppScrollingBar) *ppScrollingBar = pScroll;
      const bool bBoth = pScroll == pResult;
      pScroll->SetScrollHighlight(bAbove || bBoth, bBelow || bBoth);
    }
  }
  return pResult;
}

// ---------------------------------------------------------------------------
// Links and menu openers
// ---------------------------------------------------------------------------
int32_t tMLBaseControl::FindQuickNavLink(int32_t LinkNum, bool SkipFirstLine, bool Up, tQuickNav QuickNav,
                                         tMLBaseControl* pPageScroll) {
  const int32_t Count = NumLinks(this);
  if (LinkNum < 0 || LinkNum >= Count) return -1;
  int32_t L = LinkNum;
  if (SkipFirstLine) {
    if (!Up) {
      while (L < Count && SameLine(this, L, LinkNum)) ++L;
    } else {
      while (L >= 0 && SameLine(this, L, LinkNum)) --L;
    }
    if (L < 0 || L >= Count) return -1;
  }
  // The first link of the next line in the direction, or -1.
  auto NextLine = [&](int32_t From) {
    int32_t N = From;
    if (!Up) {
      while (N < Count && SameLine(this, N, From)) ++N;
      return N < Count ? N : -1;
    }
    while (N >= 0 && SameLine(this, N, From)) --N;
    return N;
  };
  int32_t Answer = L;
  if (pPageScroll && (QuickNav == PAGEUPDOWN || QuickNav == ENTERWITHOUTSCROLL)) {
    const int32_t Top = WindowTop(pPageScroll);
    const int32_t Height = VisibleHeight(pPageScroll);
    if (QuickNav == PAGEUPDOWN) {
      Answer = -1;
      for (int32_t N = L; N >= 0; N = NextLine(N)) {
        const tSpan S = LinkSpan(this, N);
        const bool bPasses =
            Up ? S.m_Top - Top >= Fraction(PAGE_UP, Height) : S.m_Bottom - Top <= Fraction(PAGE_DOWN, Height);
        if (!bPasses) break;
        Answer = N;
      }
    } else {
      for (int32_t N = L; N >= 0; N = NextLine(N)) {
        const tSpan S = LinkSpan(this, N);
        if (Up ? S.m_Bottom - Top <= Height : S.m_Top >= Top) {
          Answer = N;
          break;
        }
      }
    }
  } else if (QuickNav != NORMALNAV && pPageScroll) {
    QFFAILF("FindQuickNavLink: quick-navigation mode %d has no link search", static_cast<int>(QuickNav));
  }
  return Answer < 0 ? -1 : FirstLinkOfLine(this, Answer);
}

namespace {

// The first visible, enabled control opening a menu in p's subtree (p itself
// when CheckSelf); Budget bounds the controls looked at.
tCtrl* FindMenuOpener(tCtrl* p, bool CheckSelf, int32_t& rBudget) {
  if (--rBudget < 0 || !p->GetVisible() || p->GetDisabled()) return nullptr;
  if (CheckSelf && p->OpensAMenu()) return p;
  for (tCtrl* c = p->GetChild(); c; c = c->GetNext())
    if (tCtrl* pFound = FindMenuOpener(c, true, rBudget)) return pFound;
  return nullptr;
}

int32_t CountTree(const tCtrl* p) {
  int32_t Count = 0;
  for (const tCtrl* c = p; c;) {
    ++Count;
    if (c->GetChild()) {
      c = c->GetChild();
      continue;
    }
    while (c && c != p && !c->GetNext()) c = c->GetParent();
    if (!c || c == p) break;
    c = c->GetNext();
  }
  return Count;
}

}  // namespace

tMLBaseControl* tMLBaseControl::FindNextPrevMenuOpen(bool Next, bool AllowParents, bool CheckSelf) {
  // Each control once per pass: the walk ends when it is back at the start,
  // or when it has stepped as often as the tree has controls.
  const int32_t Size = CountTree(GetRoot());
  int32_t Budget = 2 * Size + 2;
  tCtrl* p = this;
  bool bCheck = CheckSelf;
  for (int32_t Steps = 0; Steps <= Size; ++Steps) {
    if (bCheck) {
      if (tCtrl* pFound = FindMenuOpener(p, true, Budget)) return pFound;
      if (Budget < 0) return nullptr;
    }
    tCtrl* pStep = Next ? p->GetNext() : p->GetPrev();
    if (!pStep) {
      tCtrl* pParent = p->GetParent();
      const bool bKept = tMenuLib::GetRestrictMovementByQuickNav() && pParent &&
                         pParent->GetQuickNav() != NORMALNAV && pParent->GetStyle() &&
                         pParent->GetStyle()->GetShortCutAction() != tMLStyle::SHORTCUTACTION_NONE;
      if (AllowParents && pParent && !bKept) {
        // On from the parent, among its siblings.
        p = pParent;
        bCheck = false;
        continue;
      }
      pStep = pParent ? pParent->GetChild() : p;
      if (!Next)
        while (pStep->GetNext()) pStep = pStep->GetNext();
    }
    if (pStep == this) return nullptr;
    p = pStep;
    bCheck = true;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The screen's movement step
// ---------------------------------------------------------------------------
bool tMLScreen::Movement(int32_t User) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return false;
  // An automatic move waits for the next frame, when it acts as a direction.
  if (m_sAutoMove[User]) return false;
  tMenuLib* pLib = tMenuLib::Get();
  int32_t Level = GetNumMenusOpen();
  Level = Level < 0 ? 0 : (Level > MAXMENUS ? MAXMENUS : Level);
  tMLBaseControl** ppBar = &m_pScrollingBar[Level][User];
  bool bOpenMenu = false;

  if (tMLBaseControl* pHigh = m_pHighlighted[User]) {
    const uint32_t Held = pLib->GetButtons(User);
    const bool bQuick = (Held & tQFInput::ACTION_BUTTON4) != 0;
    if (tMLSelectFunc* pFn = pHigh->GetSelectFn()) pFn->Call(pHigh, nullptr, ACTION_PREMOVEMENT, User);
    // The select functions may have moved the highlight.
    pHigh = m_pHighlighted[User];
    tMLBaseControl* pDown = m_spSelectDown[User];
    const int32_t Group = pDown && pDown->GetAllowDrag() ? pDown->GetRadioGroup() : 0;
    const int32_t Auto = m_sAutoMove2[User];
    // The first direction in the order left, right, up, down.  A menu that
    // takes left and right as select and back leaves them to the selection.
    const int32_t TopMenu = GetNumMenusOpen() - 1;
    const bool bLRSelect = TopMenu >= 0 && TopMenu < MAXMENUS && m_sUseLRAsSelBack[TopMenu];
    const struct {
      uint32_t m_Button;
      int32_t m_Dir;
    } Directions[] = {{tQFInput::ACTION_LEFT, tMLBaseControl::DIR_LEFT},
                      {tQFInput::ACTION_RIGHT, tMLBaseControl::DIR_RIGHT},
                      {tQFInput::ACTION_UP, tMLBaseControl::DIR_UP},
                      {tQFInput::ACTION_DOWN, tMLBaseControl::DIR_DOWN}};
    int32_t Dir = tMLBaseControl::DIR_NONE;
    for (const auto& r : Directions) {
      const bool bSide = r.m_Dir == tMLBaseControl::DIR_LEFT || r.m_Dir == tMLBaseControl::DIR_RIGHT;
      if (Dir == tMLBaseControl::DIR_NONE && !(bSide && bLRSelect) && ((Held & r.m_Button) || Auto == r.m_Dir))
        Dir = r.m_Dir;
    }
    if (pHigh && (Dir == tMLBaseControl::DIR_UP || Dir == tMLBaseControl::DIR_DOWN)) {
      MoveUpDown(User, pHigh, Dir == tMLBaseControl::DIR_UP, bQuick, Group, ppBar);
    } else if (pHigh && (Dir == tMLBaseControl::DIR_LEFT || Dir == tMLBaseControl::DIR_RIGHT)) {
      bOpenMenu = MoveLeftRight(User, pHigh, Dir == tMLBaseControl::DIR_LEFT, bQuick, Group, ppBar);
    }
    if (bQuick && Dir != tMLBaseControl::DIR_NONE) m_sQuickNaved = true;

    if (pLib->GetReleasedButtons(User) & tQFInput::ACTION_BUTTON4) {
      if (!m_sQuickNaved) {
        MoveToNextQuickNavArea(User, tMLStyle::SHORTCUT_BUTTON4, 0);
      } else {
        m_sQuickNaved = false;
      }
    }
  }

  // The pointer: when it moved, and while the pointer's highlight is gone or
  // displaced by the screen (a still pointer takes a control that can again
  // take the highlight, as a moving one would).
  const tMLPointerLead Lead = MLScreenUsers_PointerLead(User);
  const bool bPointerLooks = pLib->GetMouseMoved(User) || Lead == POINTERLEAD_DISPLACED ||
                             (Lead == POINTERLEAD_POINTER && !m_pHighlighted[User]);
  if (bPointerLooks && pLib->GetCursor(User) && !pLib->GetDigitalLocked(User)) FollowPointer(User, ppBar);
  return bOpenMenu;
}

// "NoMove" once until the highlight moves again.
void tMLScreen::PlayNoMoveOnce() {
  if (m_sPlayedNoMove) return;
  PlayMenuSound("NoMove");
  m_sPlayedNoMove = true;
}

// Up or down from the highlight (a quick move that finds nothing tries a
// normal one); the highlight and the cursor follow, or "NoMove" sounds.
void tMLScreen::MoveUpDown(int32_t User, tMLBaseControl* pHigh, bool bUp, bool bQuick, int32_t Group,
                           tMLBaseControl** ppBar) {
  const int8_t OldLink = pHigh->GetHighlightedLink();
  tMLBaseControl* pTo = pHigh->UpDown(bUp, m_VCursorX[User], Group, ppBar,
                                      bQuick ? tMLBaseControl::QUICKNAV : tMLBaseControl::NORMALNAV, User);
  if (bQuick && pTo == pHigh && pHigh->GetHighlightedLink() == OldLink)
    pTo = pHigh->UpDown(bUp, m_VCursorX[User], Group, ppBar, tMLBaseControl::NORMALNAV, User);
  if (!pTo) pTo = pHigh;
  if (pTo != pHigh || pTo->GetHighlightedLink() != OldLink || *ppBar) {
    if (tMLStyle* pStyle = pTo->GetStyle()) pStyle->PlayOver();
    // The link the search chose stays (an unlit one is -1 either way).
    SetHighlight(User, HIGHLIGHTCHANGE_CURSOR, pTo, pTo->GetHighlightedLink(), false);
    SetCursor(User, false, true);
    m_sPlayedNoMove = false;
  } else {
    m_VCursorY[User] = MLGeometry_Short(pHigh->GetScreenY() + (bUp ? 0 : pHigh->m_Height));
    PlayNoMoveOnce();
  }
}

// Left or right from the highlight: along the line, else the next menu of a
// shortcut's menu bar, back out of a sub-menu or into a previewed one, else
// an automatic menu or "NoMove".  Answers whether a menu is to open.
bool tMLScreen::MoveLeftRight(int32_t User, tMLBaseControl* pHigh, bool bLeft, bool bQuick, int32_t Group,
                              tMLBaseControl** ppBar) {
  tMenuLib* pLib = tMenuLib::Get();
  bool bOpenMenu = false;
  const int32_t Step = bLeft ? -1 : 1;
  bool bMoveY = false;
  if (!(bQuick && AutoMenu(User, pHigh, Step, true, nullptr))) {
    const int8_t OldLink = pHigh->GetHighlightedLink();
    tMLBaseControl* pTo = pHigh->LeftRight(bLeft, m_VCursorY[User], bMoveY, Group, ppBar, bQuick, User);
    if (bQuick && pTo == pHigh && pHigh->GetHighlightedLink() == OldLink)
      pTo = pHigh->LeftRight(bLeft, m_VCursorY[User], bMoveY, Group, ppBar, false, User);
    if (!pTo) pTo = pHigh;
    const bool bMoved = pTo != pHigh || pTo->GetHighlightedLink() != OldLink;
    const int32_t Open = GetNumMenusOpen();
    bool bHandled = false;
    if (!bMoved && tMenuLib::GetNextPrevMenuViaLeftRight() && m_sShortCutOpenMenuNo != 0 && Open > 0) {
      // The next menu of a menu bar opened by a shortcut.
      int32_t From = Open - 1;
      while (From > 0 && (m_sAutoCloseMenu & (1u << From))) --From;
      tMLBaseControl* pParent = GetMenuParent(From);
      if (tMLBaseControl* pFound = pParent ? pParent->FindNextPrevMenuOpen(!bLeft, true, false) : nullptr) {
        const int8_t Keep = m_sShortCutOpenMenuNo;
        for (int32_t Closes = GetNumMenusOpen(); Closes > 0 && GetNumMenusOpen() > 0; --Closes)
          CloseMenu(true, false, 0, false);
        m_sShortCutOpenMenuNo = Keep;
        SetHighlight(User, HIGHLIGHTCHANGE_CLOSEMENU, nullptr, -1, false);
        m_spSelectDown[User] = pFound;
        pLib->SetReleasedButtons(User, pLib->GetReleasedButtons(User) | tQFInput::ACTION_SELECT);
        pFound->EnsureVisible(nullptr, false);
        bHandled = true;
      }
    }
    if (!bMoved && !bHandled && Open > 1) {
      tMLBaseControl* pTopParent = GetMenuParent(Open - 1);
      if (bLeft && pTopParent && pTopParent->GetGainFocus()) {
        // Back to the item whose sub-menu this is.
        pHigh->SetState(CLICKED);
        SetHighlight(User, HIGHLIGHTCHANGE_CURSOR, pTopParent, -1, true);
        pLib->SetReleasedButtons(User, pLib->GetReleasedButtons(User) | tQFInput::ACTION_SELECT);
        bOpenMenu = true;
        bHandled = true;
      } else if (!bLeft && pHigh->GetGainFocus() && GetMenuParent(Open - 2) == m_spOpenMenus[Open - 1]) {
        // Into the previewed sub-menu.
        m_spSelectDown[User] = pHigh;
        pLib->SetReleasedButtons(User, pLib->GetReleasedButtons(User) | tQFInput::ACTION_SELECT);
        bOpenMenu = true;
        bHandled = true;
      }
    }
    if (bMoved) {
      if (tMLStyle* pStyle = pTo->GetStyle()) pStyle->PlayOver();
      SetHighlight(User, HIGHLIGHTCHANGE_CURSOR, pTo, pTo->GetHighlightedLink(), true);
      m_sPlayedNoMove = false;
    } else if (!bHandled) {
      const bool bAutoMenu = !bQuick && pHigh->GetStyle() && pHigh->GetStyle()->GetAllowAutoMenu() &&
                             AutoMenu(User, pHigh, Step, true, nullptr);
      if (!bAutoMenu) PlayNoMoveOnce();
    }
  }
  SetCursor(User, true, bMoveY);
  return bOpenMenu;
}

// The pointer moved: the control under it takes the highlight (a list's bar
// takes the drag); empty space lights nothing but keeps the control to
// return to.
void tMLScreen::FollowPointer(int32_t User, tMLBaseControl** ppBar) {
  tMenuLib* pLib = tMenuLib::Get();
  tMLBaseControl* pHigh = m_pHighlighted[User];
  tMLBaseControl* pRoot = pHigh ? pHigh->GetRoot() : m_pRoot;
#if !ORBIAN_RELEASE_BUILD
  bool bMenuRoot = false;
  for (int32_t i = 0; i < MAXMENUS; ++i) bMenuRoot = bMenuRoot || (m_spOpenMenus[i] && m_spOpenMenus[i] == pRoot);
  if (pRoot != m_pRoot && !bMenuRoot) QFFAIL("5;Highlighted control's root control doesn't match the screen's root control");
#endif
  tMLCursorInfo Cursor;
  float X = 0.0f;
  float Y = 0.0f;
  bool bPoint = false;
  if (Cursor.InitCursor(pLib->GetCursor(User))) {
    Cursor.TransformCursor(GetMatrix());
    bPoint = Cursor.IntersectCursorLine(X, Y);
  }
  if (bPoint) {
    m_RCursorX[User] = MLGeometry_ShortOf(X);
    m_RCursorY[User] = MLGeometry_ShortOf(Y);
  }
  tMLBaseControl* pHit = pRoot ? pRoot->HitTest(Cursor, true, User) : nullptr;
  if (pHit && pHit->GetScrollV()) {
    // The list's bar: the pointer drags it.
    *ppBar = pHit;
    if (bPoint) {
      m_VCursorX[User] = m_RCursorX[User];
      m_VCursorY[User] = m_RCursorY[User];
    }
  } else {
    // A control within a hidden or disabled ancestor could not keep the
    // highlight: the pointer over it is over nothing.
    if (pHit && !MLScreenUsers_ShownAndEnabled(pHit)) pHit = nullptr;
    if (pHit) {
      *ppBar = nullptr;
      if (MouseOver(User, pHit)) {
        if (bPoint) {
          m_VCursorX[User] = m_RCursorX[User];
          m_VCursorY[User] = m_RCursorY[User];
        }
      } else {
        pHit = nullptr;
      }
    }
    if (!pHit) {
      // Empty space: no highlight, but the control to return to stays.
      tMLBaseControl* pReturn = m_pHighlightBeforeMouseOver[User];
      SetHighlight(User, HIGHLIGHTCHANGE_MOUSE, nullptr, -1, false);
      m_pHighlightBeforeMouseOver[User] = pReturn;
    }
  }
  pLib->SetMouseMoved(User, false);
}
