// Vertical scrolling of scroll containers: the margin-band step that keeps
// the highlight in view, the eased move to an offset, bringing a control
// into view through nested containers, and how far a control lies outside
// its container's window.
#include <cstdint>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "QFFont/QFFont.h"
#include "MLControlGeometry.h"

namespace {

// The rate at which the scroll animation accelerates toward its target.
constexpr float SCROLL_RATE = 0.01f;

// The visible height of a scroll container (its internal height).
int32_t WindowOf(const tMLBaseControl* pScroll) {
  const tMLStyle* pStyle = pScroll->GetStyle();
  return pStyle ? MLGeometry_InternalHeight(pStyle, pScroll->GetCurrentHeight()) : pScroll->GetCurrentHeight();
}

// An offset kept within 0 .. total - window: the upper bound first, so that
// content shorter than its window stays at the top.
int32_t ClampOffset(const tMLBaseControl* pScroll, int32_t Offset) {
  const int32_t Max = pScroll->GetTotalHeight() - WindowOf(pScroll);
  if (Offset > Max) Offset = Max;
  return Offset < 0 ? 0 : Offset;
}

// The control's span (its highlighted link's when it has one) in the
// content coordinates of pScroll, an ancestor.
void SpanIn(tMLBaseControl* pCtrl, const tMLBaseControl* pScroll, int32_t& rTop, int32_t& rBottom) {
  rTop = pCtrl->m_Y;
  rBottom = pCtrl->m_Y + pCtrl->m_Height;
  const int32_t Link = pCtrl->GetHighlightedLink();
  if (Link >= 0 && pCtrl->m_pLinks && Link < pCtrl->GetNumLinks()) {
    // Links lie where the text was drawn, on the screen: the parent's
    // offset takes them into its content, where m_Y is.
    const tQF2DBox& rBox = pCtrl->m_pLinks[Link].m_Box;
    const int32_t ToParent = pCtrl->GetParentVertOffset();
    rTop = MLGeometry_Int(rBox.TopLeft.Y) + ToParent;
    rBottom = MLGeometry_Int(rBox.BotRight.Y) + ToParent;
  }
  for (const tMLBaseControl* p = pCtrl->GetParent(); p && p != pScroll; p = p->GetParent()) {
    const int32_t Shift =
        p->m_Y + (p->GetStyle() ? p->GetStyle()->GetInternalTop() : 0) - p->GetVScrollOffset();
    rTop += Shift;
    rBottom += Shift;
  }
}

}  // namespace

tMLBaseControl* tMLBaseControl::FindScrollParent() {
  for (tMLBaseControl* p = this; p; p = p->m_pParent)
    if (p->GetScrollV()) return p;
  return nullptr;
}

bool tMLBaseControl::Scroll(bool Up, int16_t Y, tMLBaseControl** ppScrollingBar, tMLBaseControl* pHighlight,
                            bool AllowScrollMoreThanAPage) {
  const int32_t Window = WindowOf(this);
  const int32_t Old = m_VertOffset;
  const int32_t Low = MLGeometry_Int((1.0f - m_VScrollMargin) * static_cast<float>(Window));
  const int32_t High = MLGeometry_Int(m_VScrollMargin * static_cast<float>(Window));
  int32_t New = Old;
  if (!Up && Y - Old > Low) New = Y - Low;
  if (Up && Y - Old < High) New = Y - High;
  bool bWhole = true;
  // At most the band's width in one step: the highlight stays where it was.
  const int32_t MaxStep = Low;
  if (!AllowScrollMoreThanAPage && (New - Old > MaxStep || Old - New > MaxStep)) {
    New = New > Old ? Old + MaxStep : Old - MaxStep;
    bWhole = false;
    if (ppScrollingBar) *ppScrollingBar = this;
    const bool bLightUp = (this == pHighlight) ? !Up : Up;
    SetScrollHighlight(GetScrollHighlightUp() || bLightUp, GetScrollHighlightDown() || !bLightUp);
  }
  if (this == pHighlight) {
    if (ppScrollingBar) *ppScrollingBar = this;
    SetScrollHighlight(true, true);
  }
  ScrollVTo(static_cast<int16_t>(ClampOffset(this, New)));
  return bWhole;
}

void tMLBaseControl::ScrollVTo(int16_t NewVOffset) {
  if (tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, this, true))
    pAnim->SetTarget(static_cast<float>(m_HorizOffset), static_cast<float>(NewVOffset), SCROLL_RATE);
}

void tMLBaseControl::EnsureVisible(tMLBaseControl* pSecondary, bool ReCentre) {
  tMLBaseControl* pScroll = m_pParent ? m_pParent->FindScrollParent() : nullptr;
  if (!pScroll) return;
  int32_t Top = 0;
  int32_t Bottom = 0;
  SpanIn(this, pScroll, Top, Bottom);
  const int32_t Window = WindowOf(pScroll);
  if (pSecondary && pSecondary != this) {
    tMLBaseControl* pOther = pSecondary->m_pParent ? pSecondary->m_pParent->FindScrollParent() : nullptr;
    if (pOther == pScroll) {
      int32_t SecTop = 0;
      int32_t SecBottom = 0;
      SpanIn(pSecondary, pScroll, SecTop, SecBottom);
      const int32_t BothTop = SecTop < Top ? SecTop : Top;
      const int32_t BothBottom = SecBottom > Bottom ? SecBottom : Bottom;
      if (BothBottom - BothTop <= Window) {
        Top = BothTop;
        Bottom = BothBottom;
      }
    } else if (pOther) {
      pSecondary->EnsureVisible(nullptr, ReCentre);
    }
  }
  pScroll->UpdateScrollBarAtBotFlag(false);
  const int32_t Old = pScroll->GetVScrollOffset();
  int32_t New = Old;
  if (ReCentre) {
    // The clamp puts a centre in the first half-window at 0, one in the
    // last at the end.
    New = (Top + Bottom) / 2 - Window / 2;
  } else if (Top <= Old) {
    New = Top;
  } else if (Bottom >= Old + Window) {
    New = Bottom - Window;
  }
  New = ClampOffset(pScroll, New);
  if (New != Old) pScroll->ScrollVTo(static_cast<int16_t>(New));
  // Nested containers follow: the container itself into view in its own.
  pScroll->EnsureVisible(nullptr, true);
}

int16_t tMLBaseControl::HowVisible(bool AllowPartiallyVisible) {
  tMLBaseControl* pScroll = m_pParent ? m_pParent->FindScrollParent() : nullptr;
  if (!pScroll) return 0;
  int32_t Top = 0;
  int32_t Bottom = 0;
  SpanIn(this, pScroll, Top, Bottom);
  const int32_t WindowTop = pScroll->GetVScrollOffset();
  const int32_t WindowBottom = WindowTop + WindowOf(pScroll);
  if (AllowPartiallyVisible && Bottom > WindowTop && Top < WindowBottom) return 0;
  int32_t Distance = 0;
  if (Top < WindowTop) {
    Distance = WindowTop - Top;
  } else if (Bottom > WindowBottom) {
    Distance = Bottom - WindowBottom;
  }
  return MLGeometry_Short(Distance);
}
