// A control's own text: where it is set in the control and how it is
// plotted, the hyperlinks the font finds in it (recorded in the control's
// link array), their underlines and the hyperlink style's box behind the
// highlighted one, and the link geometry navigation and hit tests read.
#include <cstdint>

#include "MLControlGeometry.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"

namespace {

// The plotter's flags the control tests or adds.
constexpr uint32_t FORMAT_TOP = 0x10;
constexpr uint32_t FORMAT_HIDDEN_SCROLL_BAR = 0x4000;
// The width a single-line text that scrolls sideways is set in: no wrap.
constexpr float UNWRAPPED_WIDTH = 10000.0f;

const char* const HYPERLINK_STYLE = "//Screens/Main/SHyperlink";

// The hyperlink style, kept (with its reference) once found.  Until a
// description defines it, each text with links looks again, so that a
// screen loaded later still gets its boxes.
tMLStyle* HyperlinkStyle() {
  static tMLStyle* s_pStyle = nullptr;
  if (!s_pStyle) s_pStyle = tMLStyle::Find(HYPERLINK_STYLE, false);
  return s_pStyle;
}

int32_t LinkCount(const tMLBaseControl* p) { return p->m_NumLinks < 0 ? -p->m_NumLinks : p->m_NumLinks; }

}  // namespace

// ---------------------------------------------------------------------------
// Setting and drawing the text
// ---------------------------------------------------------------------------
void tMLBaseControl::CalculateFormatting(bool bRender, int32_t TextFormat, uint32_t Modulate) {
  m_NumLinks = 0;
  const char* pText = MLGeometry_Text(this);
  if (!pText || !m_pStyle) return;
  const tMLState RenderState = GetRenderState();
  qffontstyle Style = *m_pStyle->GetQFFontStyle(RenderState, m_StateSet, Modulate);
  Style.Format |= static_cast<uint32_t>(TextFormat);
  if (GetHideScrollBar()) Style.Format |= FORMAT_HIDDEN_SCROLL_BAR;

  const int32_t Rotation = m_pStyle->GetRotation();
  const bool bRotated = (Rotation & 1) != 0;
  const int32_t ContentWidth =
      (GetScrollH() != SCROLLH_OFF && m_TotalWidth > m_Width) ? m_TotalWidth : m_Width;
  const int32_t InnerContent = MLGeometry_InternalWidth(m_pStyle, ContentWidth);
  const int32_t InnerHeight = MLGeometry_InternalHeight(m_pStyle, m_Height);
  float Width = static_cast<float>(bRotated ? InnerHeight : InnerContent);
  float X = 0.0f;
  if (Style.Format & QFFONT_FORMAT_CENTRE) X = Width * 0.5f;
  if (Style.Format & QFFONT_FORMAT_RIGHT) X = Width;
  if (GetScrollH() != SCROLLH_OFF && !m_pStyle->GetMultiLine()) Width = UNWRAPPED_WIDTH;

  float Y = 0.0f;
  if (Rotation == tMLStyle::ROTATE_CW90) {
    Style.Format |= QFFONT_FORMAT_CW90;
    Y = X + static_cast<float>(m_pStyle->GetInternalTop());
    X = static_cast<float>(InnerContent / 2);
  } else if (Rotation == tMLStyle::ROTATE_CW270) {
    Style.Format |= QFFONT_FORMAT_CCW90;
    Y = static_cast<float>(m_pStyle->GetInternalTop() + m_Height) - X;
    X = static_cast<float>(InnerContent / 2);
  } else if (!(Style.Format & FORMAT_TOP)) {
    Y = static_cast<float>(InnerHeight);
    if (Style.Format & QFFONT_FORMAT_VCENTRE) Y *= 0.5f;
  }
  if (bRender) {
    X += static_cast<float>(m_RenderOffsetX);
    Y += static_cast<float>(m_RenderOffsetY);
  }

  // A highlighted link is drawn by Render after its box: the text waits.
  const bool bPlotNow = bRender && !((RenderState & 3) != NORMAL && m_HighlightedLink >= 0);
  // The array holds m_MaxNumLinks links and the end record; a text that
  // gained links since it was measured gets no more than that.
  const int32_t Capacity = m_pLinks ? m_MaxNumLinks + 1 : 0;
  QFFont_Plot(&Style, Width, X, Y, pText, bPlotNow, m_pLinks, Capacity);
  if (!m_pLinks) return;
  int32_t Made = QFFont_GetNumLinks();
  if (Made > m_MaxNumLinks || QFFont_GetNumDroppedLinks() > 0) {
    QFFAILF("4;Control '%s' has more links than its link array holds (%d): the others are dropped", GetName(),
            static_cast<int>(m_MaxNumLinks));
    if (Made > m_MaxNumLinks) Made = m_MaxNumLinks;
    m_pLinks[Made] = tQFFontLink{};
  }
  m_NumLinks = static_cast<int8_t>(Made);
}

void tMLBaseControl::Render(uint32_t Modulate) {
  if (!MLGeometry_Text(this) || !m_pStyle) return;
  const tMLState RenderState = GetRenderState();
  const int32_t Highlighted = (RenderState & 3) == NORMAL ? -1 : m_HighlightedLink;
  CalculateFormatting(true, static_cast<int32_t>(m_TextFormat), Modulate);
  tMLStyle* pHyperlink = m_NumLinks > 0 ? HyperlinkStyle() : nullptr;
  const bool bBoxed = pHyperlink && Highlighted >= 0 && Highlighted < m_NumLinks;

  if (m_pLinks) {
    const bool bRotated = (m_pStyle->GetRotation() & 1) != 0;
    const uint32_t LineColour = tMLStyle::Modulate(m_pStyle->GetFontColour(RenderState, m_StateSet), Modulate);
    for (int32_t i = m_NumLinks - 1; i >= 0; --i) {
      const tQF2DBox& rBox = m_pLinks[i].m_Box;
      if (i == Highlighted && bBoxed) {
        const float Left = rBox.TopLeft.X - static_cast<float>(pHyperlink->GetInternalLeft());
        const float Top = rBox.TopLeft.Y - static_cast<float>(pHyperlink->GetInternalTop());
        const float Width = rBox.BotRight.X - rBox.TopLeft.X + static_cast<float>(pHyperlink->m_TotalHorizSpace);
        const float Height = rBox.BotRight.Y - rBox.TopLeft.Y + static_cast<float>(pHyperlink->m_TotalVertSpace);
        pHyperlink->Draw(MLGeometry_ShortOf(Left), MLGeometry_ShortOf(Top), MLGeometry_ShortOf(Width),
                         MLGeometry_ShortOf(Height), RenderState, 0, 0.0f, Modulate, true);
        continue;
      }
      tQF2DCoordCol Start, End;
      if (bRotated) {
        Start = {rBox.BotRight.X - 1.0f, rBox.TopLeft.Y, LineColour};
        End = {rBox.BotRight.X - 1.0f, rBox.BotRight.Y, LineColour};
        QF2D_PlotLine(&Start, &End, QF2D_PLOTSOLID);
      } else {
        Start = {rBox.TopLeft.X, rBox.BotRight.Y - 1.0f, LineColour};
        End = {rBox.BotRight.X, rBox.BotRight.Y - 1.0f, LineColour};
        QF2D_PlotLine(&Start, &End, QF2D_PLOTADDMODULATEALPHA);
      }
    }
  }
  if (Highlighted < 0) return;  // plotted by CalculateFormatting
  // The text waited for the boxes.  Without the hyperlink style (or with a
  // highlight beyond the links) it is drawn plainly rather than not at all.
  if (bBoxed)
    QFFont_DoPlot(Highlighted, tMLStyle::Modulate(pHyperlink->GetFontColour(RenderState, 0), Modulate));
  else
    QFFont_DoPlot(-1, 0);
}

void tMLBaseControl::DrawBoundary(uint32_t Colour) {
  const float X0 = static_cast<float>(GetScreenX());
  const float Y0 = static_cast<float>(GetScreenY());
  const float X1 = X0 + static_cast<float>(m_Width);
  const float Y1 = Y0 + static_cast<float>(m_Height);
  const tQF2DCoord Corners[4] = {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}};
  for (int32_t i = 0; i < 4; ++i) QF2D_PlotLine(&Corners[i], &Corners[(i + 1) & 3], Colour, 1.0f);
}

// ---------------------------------------------------------------------------
// Link geometry
// ---------------------------------------------------------------------------
void tMLBaseControl::CheckIfLinkNeedsToBeHighlighted() {
  const int32_t Count = LinkCount(this);
  if (!m_pStyle || m_pStyle->GetAcceptHighlight() || Count == 0) return;
  if (m_HighlightedLink < 0)
    m_HighlightedLink = 0;
  else if (m_HighlightedLink >= Count)
    m_HighlightedLink = static_cast<int8_t>(Count - 1);
}

int16_t tMLBaseControl::GetLinkCentreX(int32_t Link) {
  if (m_NumLinks < 0) CalculateFormatting(false, 0, 0xFFFFFFFF);
  if (!m_pLinks || Link < 0 || Link >= m_NumLinks) return 0;
  const tQF2DBox& rBox = m_pLinks[Link].m_Box;
  return MLGeometry_ShortOf((rBox.TopLeft.X + rBox.BotRight.X) * 0.5f);
}

int16_t tMLBaseControl::GetLinkCentreY(int32_t Link) {
  if (m_NumLinks < 0) CalculateFormatting(false, 0, 0xFFFFFFFF);
  if (!m_pLinks || Link < 0 || Link >= m_NumLinks) return 0;
  const tQF2DBox& rBox = m_pLinks[Link].m_Box;
  return MLGeometry_ShortOf((rBox.TopLeft.Y + rBox.BotRight.Y) * 0.5f);
}

void tMLBaseControl::GetLinkRect(int32_t Link, tQF2DBox* pBox) {
  if (!pBox) return;
  if (m_NumLinks < 0) CalculateFormatting(false, 0, 0xFFFFFFFF);
  if (!m_pLinks || Link < 0 || Link >= m_NumLinks) {
    GetRect(pBox);
    return;
  }
  *pBox = m_pLinks[Link].m_Box;
  const float Offset = static_cast<float>(GetParentVertOffset());
  pBox->TopLeft.Y -= Offset;
  pBox->BotRight.Y -= Offset;
}

void tMLBaseControl::GetHighlightRect(tQF2DBox* pBox) {
  if (!pBox) return;
  if (m_HighlightedLink < 0) {
    GetRect(pBox);
    return;
  }
  if (m_NumLinks < 0)
    QFFAILF("2;The links of control '%s' were not laid out before their highlight was measured", GetName());
  GetLinkRect(m_HighlightedLink, pBox);
}
