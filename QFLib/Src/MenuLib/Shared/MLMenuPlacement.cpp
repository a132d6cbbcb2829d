// Where a pop-up menu opens (beside its anchor within the menu area, flipping
// or scrolling where it does not fit, with the side it fades in from) and the
// tooltips, small boxes opened through the same stack.
//
// Placement is computed in 32 bits and narrowed to 16 at the end; floats
// become integers by truncation toward zero.
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "MLControlGeometry.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {

typedef tMLBaseControl C;

// Tooltip texts longer than this many characters use the multi-line box.
constexpr int32_t TOOLTIP_SINGLE_LINE_CHARS = 40;
constexpr float TOOLTIP_WIDTH_DIVISOR = 3.0f;
constexpr float TOOLTIP_MAX_WIDTH = 300.0f;
// A text resolved through functions that keep naming further functions
// stops after this many look-ups.
constexpr int32_t TOOLTIP_MAX_RESOLVES = 8;
// The largest asset path a tooltip text may name.
constexpr size_t MAX_PATH_TEXT = 255;
// The temporary parent's size for a directional placement.
constexpr int16_t TEMP_PARENT_SIZE = 1024;

int32_t Right() { return tMLScreen::m_sScreenX + tMLScreen::m_sScreenW; }
int32_t Bottom() { return tMLScreen::m_sScreenY + tMLScreen::m_sScreenH; }

// The menu switches vertical scrolling on or off itself: its own setting
// (scrolling on, not following its content) is kept.
bool ScrollsManually(const tMLBaseControl* pMenu) {
  return (pMenu->m_Flags2 & (C::FLAG2_SCROLLV | C::FLAG2_SCROLLV_AUTO)) == C::FLAG2_SCROLLV;
}

// The menu scrolls within Room pixels of the menu area.
void ScrollWithin(tMLBaseControl* pMenu, int32_t Room) {
  if (ScrollsManually(pMenu)) return;
  pMenu->SetScrollV(true, false);
  const tMLStyle* pStyle = pMenu->GetStyle();
  const int32_t Internal = pStyle ? pStyle->GetInternalHeight(MLGeometry_Short(Room)) : Room;
  pMenu->SetScrollMaxRequiredHeight(MLGeometry_Short(Internal));
}

void PlaceParent(tMLBaseControl* pParent, int32_t X, int32_t Y) {
  pParent->SetPosition(MLGeometry_Short(X), MLGeometry_Short(Y));
  pParent->CalcPositions();
}

tMLBaseControl* TempParent() {
  if (!tMLScreen::m_spTempMenuParent) {
    tMLStyle* pStyle = tMLStyle::Find("//Menulib/SMenuParent", true);
    tMLScreen::m_spTempMenuParent =
        new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("//MenuLib/CTempMenuParent", pStyle, C::BASE, true);
    // The control holds its own reference on the style.
    if (pStyle) pStyle->DecRef();
  }
  return tMLScreen::m_spTempMenuParent;
}

// The number of characters of the engine's text encoding in pText.
int32_t CountChars(const char* pText) {
  int32_t Count = 0;
  for (const char* p = pText; *p; p = QFFont_EncodeStringNextChar(p)) ++Count;
  return Count;
}

bool IsPathText(const char* pText) {
  return pText && (pText[0] == '/' || pText[0] == '\\') && std::strlen(pText) <= MAX_PATH_TEXT;
}

void SetGlobalToolTip(const char* pText) {
  if (tMLGlobalDS* pDS = tMenuLib::GetGlobalDS()) pDS->SetToolTip(pText);
}

// The anchor's box on the screen, where menus are placed: GetRect gives its
// x within the parent's content (its y is on the screen already), so the
// menu of a control inside another would open away from the control.
void AnchorBox(C* pAnchor, tQF2DBox& rBox) {
  pAnchor->GetRect(&rBox);
  const float Shift = static_cast<float>(pAnchor->GetScreenX() - pAnchor->GetRelativeX());
  rBox.TopLeft.X += Shift;
  rBox.BotRight.X += Shift;
}

// A link's box as the text last recorded it, where it was drawn (the frame
// menus are placed in); a text not laid out yet is formatted first, and a
// link it does not have gives the control's own box.  The box is taken as it
// stands: taking off the parent's scroll offset again (as the link geometry
// of navigation does) would put a menu opened from a link in a scrolled list
// above its link.
void LinkBox(C* pAnchor, int32_t Link, tQF2DBox& rBox) {
  if (pAnchor->GetNumLinks() < 0) pAnchor->CalculateFormatting(false, 0, 0xFFFFFFFF);
  if (!pAnchor->m_pLinks || Link < 0 || Link >= pAnchor->GetNumLinks()) {
    AnchorBox(pAnchor, rBox);
    return;
  }
  rBox = pAnchor->m_pLinks[Link].m_Box;
}

}  // namespace

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------
void tMLScreen::PositionMenu(tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                             tMLBaseControl* pPosition, int32_t MinWidth) {
  if (!pMenu) return;
  pMenu->ResetScrollPositions();
  pMenu->ResetNonVisibleTransitions(false);
  m_sPlayCloseMenu = false;
  MuteReleaseSound();
  if (!m_sMuteOpenMenu && !m_sDisableInput && m_sSound) PlayMenuSound("OpenMenu");
  const int32_t Index = m_sNumOpenMenus;
  if (Index >= 0 && Index < MAXMENUS) {
    m_sUseLRAsSelBack[Index] = false;
    m_sAutoCloseMenu |= 1u << Index;
  }
  QFASSERT(Index < MAXMENUS, "Maximum number of menus open on this screen");
  CalcMenuPosition(pMenu, pParent, Direction, pPosition, MinWidth);
  m_sMenuFadeTime = QFSys_GetTime();
}

// The top of a menu opened above (DIR_UP) or below its anchor's box, whose
// top and bottom are y0 and y1: on the side asked for where it fits, else
// the other side, else scrolled within the room there is; the fade follows
// the side taken.
int32_t tMLScreen::MenuTop(tMLBaseControl* pMenu, int32_t Direction, float y0, float y1) {
  const int32_t ScreenY = m_sScreenY;
  const int32_t H = pMenu->GetCurrentHeight();
  int32_t Y = MLGeometry_Int(y1);
  int32_t Dir = Direction;
  bool bPlaced = false;
  if (Dir == C::DIR_UP) {
    if (MLGeometry_Int(y0) - H >= ScreenY) {
      Y = MLGeometry_Int(y0) - H;
      bPlaced = true;
    } else if (MLGeometry_Int(y1) + H <= Bottom()) {
      Y = MLGeometry_Int(y1);
      ScrollWithin(pMenu, Bottom() - MLGeometry_Int(y1));
      m_sMenuFadeType = C::DIR_DOWN;
      bPlaced = true;
    } else {
      Dir = C::DIR_DOWN;
      m_sMenuFadeType = C::DIR_DOWN;
    }
  }
  if (!bPlaced) {
    const bool bDown = Dir == C::DIR_DOWN;
    const int32_t First = bDown ? MLGeometry_Int(y1) : MLGeometry_Int(y0);
    int32_t t = First;
    Y = t;
    if (t + H > Bottom()) {
      bool bFlipped = false;
      if (Bottom() - t < t - ScreenY) {
        const int32_t e = bDown ? MLGeometry_Int(y0) : MLGeometry_Int(y1);
        if (e - H >= ScreenY) {
          Y = e - H;
          bFlipped = true;
          if (m_sMenuFadeType == C::DIR_DOWN) m_sMenuFadeType = C::DIR_UP;
        } else {
          t = e;
          if ((MLGeometry_Int(y1) + H - Bottom()) < (H + ScreenY - MLGeometry_Int(y0))) t = First;
        }
      }
      if (!bFlipped) {
        if (bDown) {
          if ((MLGeometry_Int(y1) + H - Bottom()) <= (H + ScreenY - MLGeometry_Int(y0))) {
            Y = t;
            ScrollWithin(pMenu, Bottom() - t);
          } else {
            Y = ScreenY;
            ScrollWithin(pMenu, t - ScreenY);
            m_sMenuFadeType = C::DIR_UP;
          }
        } else if (Bottom() - H >= ScreenY) {
          Y = Bottom() - H;
        } else {
          Y = ScreenY;
          ScrollWithin(pMenu, m_sScreenH);
        }
      }
    }
  }
  return Y;
}

void tMLScreen::CalcMenuPosition(tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                                 tMLBaseControl* pPosition, int32_t MinWidth) {
  if (!pMenu) return;
  tMLBaseControl* pTemp = TempParent();
  if (!pTemp) return;
  pTemp->SetPosition(0, 0);
  if (pMenu->GetParent()) pMenu->Unlink();
  pMenu->AddControlInside(pTemp);

  tMLBaseControl* pAnchor = pPosition ? pPosition : pParent;
  if (Direction == -1 || Direction == -2) {
    const int32_t Arrow = pAnchor && pAnchor->GetStyle() ? pAnchor->GetStyle()->GetMenuArrow() : 0;
    Direction = Direction == -2 && Arrow == 0 ? C::DIR_DOWN : Arrow;
    // Without an anchor there is nothing to lie beside.
    if (!pAnchor) Direction = C::DIR_NONE;
  }
  if (Direction < C::DIR_NONE || Direction > C::DIR_START) Direction = C::DIR_NONE;
  if (Direction != C::DIR_NONE && Direction != C::DIR_START && !pAnchor) Direction = C::DIR_NONE;

  if (!ScrollsManually(pMenu)) pMenu->SetScrollV(false, false);
  pMenu->SetTextFromData(true);

  const int32_t ScreenX = m_sScreenX;
  const int32_t ScreenY = m_sScreenY;
  int32_t X = 0;
  int32_t Y = 0;
  if (Direction == C::DIR_NONE || Direction == C::DIR_START) {
    pTemp->SetWidth(m_sScreenW);
    pTemp->SetHeight(m_sScreenH);
    m_sMenuFadeType = Direction == C::DIR_NONE ? 0 : -1;
    pTemp->CalcPositions();
    X = ScreenX + (m_sScreenW - pMenu->GetCurrentWidth()) / 2;
    Y = ScreenY + (m_sScreenH - pMenu->GetCurrentHeight()) / 2;
  } else {
    pTemp->SetWidth(TEMP_PARENT_SIZE);
    pTemp->SetHeight(TEMP_PARENT_SIZE);
    m_sMenuFadeType = Direction;
    tQF2DBox R;
    const bool bLink = pAnchor->GetHighlightedLink() >= 0;
    if (bLink) {
      LinkBox(pAnchor, pAnchor->GetHighlightedLink(), R);
    } else {
      AnchorBox(pAnchor, R);
    }
    float x0 = R.TopLeft.X;
    float y0 = R.TopLeft.Y;
    float x1 = R.BotRight.X;
    float y1 = R.BotRight.Y;
    for (tMLBaseControl* p = pAnchor; p; p = p->GetParent()) {
      if (p->GetStyle() && p->GetStyle()->GetCentreOnHighlight()) {
        const int32_t Half = MLGeometry_Int((y1 - y0) * 0.5f);
        const int32_t Middle = ScreenY + m_sScreenH / 2;
        y0 = static_cast<float>(Middle - Half);
        y1 = static_cast<float>(Middle + Half);
        break;
      }
    }
    X = MLGeometry_Int(x0);

    // Horizontal.
    if (Direction == C::DIR_UP || Direction == C::DIR_DOWN) {
      int32_t Width = bLink ? MLGeometry_Int(x1 - x0) : pAnchor->GetCurrentWidth();
      if (Width < MinWidth) Width = MinWidth;
      pMenu->SetWidth(MLGeometry_Short(Width));
      pTemp->CalcPositions();
      Y = MLGeometry_Int(y1);
    } else {
      pMenu->SetWidth(-1);
      pTemp->CalcPositions();
      const int32_t W = pMenu->GetCurrentWidth();
      if (Direction == C::DIR_LEFT) {
        if (x0 - static_cast<float>(W) >= static_cast<float>(ScreenX)) {
          X = MLGeometry_Int(x0 - static_cast<float>(W));
        } else if (static_cast<float>(W) + x1 <= static_cast<float>(Right())) {
          X = MLGeometry_Int(x1);
          m_sMenuFadeType = C::DIR_RIGHT;
        } else {
          X = ScreenX;
        }
      } else {
        if (static_cast<float>(W) + x1 <= static_cast<float>(Right())) {
          X = MLGeometry_Int(x1);
        } else if (x0 - static_cast<float>(W) >= static_cast<float>(ScreenX)) {
          X = MLGeometry_Int(x0) - W;
          m_sMenuFadeType = C::DIR_LEFT;
        } else {
          X = Right() - W;
        }
      }
    }

    // Vertical.
    Y = MenuTop(pMenu, Direction, y0, y1);
  }

  PlaceParent(pTemp, X, Y);
  const int32_t Width = pMenu->GetCurrentWidth();
  if (X + Width > Right() && Width < m_sScreenW) {
    X = Right() - Width;
    PlaceParent(pTemp, X, Y);
  }
  const int32_t Height = pMenu->GetCurrentHeight();
  if (Y + Height > Bottom()) {
    Y = ScreenY + (m_sScreenH - Height) / 2;
    PlaceParent(pTemp, X, Y);
  }
  // The menu becomes a root again where the layout put it: its position is
  // now the screen position it had inside the parent.
  const int32_t Left = X + (pTemp->GetStyle() ? pTemp->GetStyle()->GetInternalLeft() : 0) + pMenu->GetRelativeX();
  const int32_t Top = Y + (pTemp->GetStyle() ? pTemp->GetStyle()->GetInternalTop() : 0) + pMenu->GetRelativeY();
  pMenu->Unlink();
  pMenu->SetPosition(MLGeometry_Short(Left), MLGeometry_Short(Top));
}

// ---------------------------------------------------------------------------
// Tooltips
// ---------------------------------------------------------------------------
void tMLScreen::OpenToolTip(tMLBaseControl* pToolTipCtrl) {
  if (!pToolTipCtrl) return;
  m_spLastToolTip = pToolTipCtrl;
  m_sToolTipOpenedTime = QFSys_GetTime();
  m_sMuteOpenMenu = true;
  MuteReleaseSound();

  m_spToolTipText = pToolTipCtrl->GetSubText();
  if (pToolTipCtrl->GetSelectFn()) pToolTipCtrl->CallSelectFn(-1, nullptr, ACTION_TOOLTIP);
  const char* pText = m_spToolTipText;
  tMLBaseControl* pBox = nullptr;
  for (int32_t Resolves = 0; Resolves < TOOLTIP_MAX_RESOLVES && IsPathText(pText); ++Resolves) {
    if (tMLSelectFunc* pFn = tMLSelectFunc::Find(pText)) {
      const char* pBefore = m_spToolTipText;
      pFn->Call(pToolTipCtrl, nullptr, ACTION_TOOLTIP, -1);
      pFn->DecRef();
      if (m_spToolTipText != pBefore) {
        pText = m_spToolTipText;
        continue;
      }
    }
    if ((pBox = tMLBaseControl::Find(pText, false))) pBox->DecRef();
    break;
  }
  if (!pBox) SetGlobalToolTip(pText ? pText : "");

  int32_t Width = 0;
  if (!pBox && (!pText || !*pText)) {
    SetGlobalToolTip("");
    m_sToolTipOpen = false;
  } else {
    if (!pBox) {
      const char* pName = "//screens/main/CToolTipBox";
      if (CountChars(pText) > TOOLTIP_SINGLE_LINE_CHARS) {
        pName = "//screens/main/CToolTipBoxML";
        float TextWidth = QFFont_GetWidth(nullptr, pText, nullptr) / TOOLTIP_WIDTH_DIVISOR;
        if (TextWidth > TOOLTIP_MAX_WIDTH) TextWidth = TOOLTIP_MAX_WIDTH;
        Width = MLGeometry_Int(TextWidth);
      }
      if ((pBox = tMLBaseControl::Find(pName, false))) pBox->DecRef();
    }
    if (pBox) {
      pBox->SetTextFromData(true);
      m_sToolTipOpening = true;
      const int32_t Before = m_sNumOpenMenus;
      OpenMenu(0, pBox, pToolTipCtrl, tMLBaseControl::DIR_DOWN, nullptr, Width);
      if (m_sNumOpenMenus == Before + 1 && m_spOpenMenus[Before] == pBox) {
        m_sToolTipCloseFn = m_spMenuCloseFn[Before];
        SetMenuCloseFn(ToolTipClosing, true);
        m_sToolTipOpen = true;
      } else {
        // The box did not go on the stack (it was full): no tooltip.
        SetGlobalToolTip("");
        m_sToolTipOpen = false;
      }
    }
  }
  m_sMuteOpenMenu = false;
  m_sToolTipOpening = false;
}

void tMLScreen::ToolTipClosing(int32_t User, tMLBaseControl*) {
  m_sToolTipOpen = false;
  if (!m_sToolTipCloseFn) return;
  const int32_t Open = m_sNumOpenMenus;
  m_sToolTipCloseFn(User, Open > 0 && Open <= MAXMENUS ? m_spOpenMenus[Open - 1] : nullptr);
}

void tMLScreen::CloseToolTip() {
  if (m_sToolTipOpen) {
    const bool bMute = m_sMuteOpenMenu;
    m_sMuteOpenMenu = true;
    CloseMenu(false, false, 0, false);
    m_sMuteOpenMenu = bMute;
  }
  SetGlobalToolTip("");
}
