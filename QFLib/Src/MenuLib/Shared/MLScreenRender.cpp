// A screen's drawing and the menu area: Render with its two halves, the open
// menus' refresh and wipe, the background and pointer pictures, the debug
// line, the menu area (safe zone or a size of the game's), a screen's world
// matrix and the development build's resize keys.
#include <cstdio>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLGlobals.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"

constinit int32_t tMLScreen::m_sDebugInfo = -1;

namespace {

// A menu's wipe lasts this long.
constexpr float MENU_FADE_MS = 250.0f;
// Refresh bits of an open menu (m_sUpdateMenu).
constexpr int32_t UPDATEMENU_ALL = 1;
constexpr int32_t UPDATEMENU_TEXT = 2;
constexpr int32_t UPDATEMENU_POSITION = 4;
// The bit of the registry's "GPI" that shows the debug line.
constexpr int32_t DEBUGINFO_SCREEN_NAMES = 4;
// Drawing with the full parent transition and no tint.
constexpr uint8_t FULL_TRANSITION = 255;
constexpr uint32_t NO_TINT = 0xFFFFFFFF;
// The background picture is drawn untinted.
constexpr uint32_t BACKGROUND_COLOUR = 0xFFFFFFFF;

#if !ORBIAN_RELEASE_BUILD
// A coordinate of the menu area as a whole pixel of the 16-bit fields (NaN
// as 0, saturated).
int16_t ToPixel(float Value) {
  if (!(Value == Value)) return 0;
  if (Value <= -32768.0f) return -32768;
  if (Value >= 32767.0f) return 32767;
  return static_cast<int16_t>(Value);
}
#endif

// The frame guard: QFScreen_Ready breaks into the debugger while it is set.
void SetBreakOnReady(int32_t Value) { __atomic_store_n(&g_BreakOnReady, Value, __ATOMIC_RELAXED); }

// The number of open menus, within the table.
int32_t OpenMenus() {
  const int32_t Open = tMLScreen::GetNumMenusOpen();
  return Open < 0 ? 0 : (Open > tMLScreen::MAXMENUS ? tMLScreen::MAXMENUS : Open);
}

// A layer's count of menus above it (-1 to 10, the tooltip's own layer
// counting -1) fits the signed 8-bit field.
int8_t MenusAbove(int32_t Count) { return static_cast<int8_t>(Count); }

// The stack index of the menu that wipes: the top one, or the one below it
// when the top menu is the preview's parent (the menu below it was opened
// from a menu root).
int32_t FadingMenu(int32_t Open) {
  if (Open >= 2) {
    const tMLBaseControl* pParent = tMLScreen::GetMenuParent(Open - 2);
    if (pParent && !pParent->GetParent()) return Open - 2;
  }
  return Open - 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Render
// ---------------------------------------------------------------------------
void tMLScreen::Render(bool bQFScreenReady, bool bRenderThisFrame, bool) {
  const tQF2DCoord Origin = *QF2D_GetOrigin();
  if (bRenderThisFrame) RenderPart1();

  // Highlights that asked to be scrolled into view, users from 0 upward.
  const int32_t Active = tMenuLib::Get() ? tMenuLib::Get()->GetNumActiveUsers() : 0;
  for (int32_t User = 0; m_sEnsureHighlightVisible && User < Active && User < tMenuLib::MAXUSERS; ++User) {
    const uint32_t Bit = 1u << User;
    if ((m_sEnsureHighlightVisible & Bit) == 0) continue;
    m_sEnsureHighlightVisible &= ~Bit;
    if (tMLBaseControl* pHigh = m_pHighlighted[User]) pHigh->EnsureVisible(nullptr, true);
  }
  m_sEnsureHighlightVisible = 0;

  if (bRenderThisFrame) {
    tMLHistory::PlaySound();
    RenderPart2();
  }

  // Both run also on a frame that draws nothing, so fades and the frame's
  // listeners keep time.
  g_QFCB_MenuLibFrame.CallFns(nullptr);
  tMLBaseControl::EndFrame();

  if (bRenderThisFrame) {
    if (m_sDebugInfo < 0) m_sDebugInfo = QFSys_GetRegInt("GPI", 0);
    if (m_sDebugInfo & DEBUGINFO_SCREEN_NAMES) {
      char Line[2 * tQFAssetName::MAX_LENGTH + 8];
      DebugInfoLine(Line, sizeof(Line));
      // The default style's colour is see-through; the line is drawn white.
      qffontstyle Style;
      Style.FGColour = 0xFFFFFFFF;
      QFFont_Plot(&Style, m_sTRCScreen.BotRight.X - m_sTRCScreen.TopLeft.X, m_sTRCScreen.TopLeft.X,
                  m_sTRCScreen.TopLeft.Y, Line, true, nullptr, 0);
    }
    SetBreakOnReady(0);
    if (bQFScreenReady) {
      QFScreen_Ready();
      QFScreen_RecordPrimitivesEnd();
      // Called straight, with no screen: the global handler does not hear it.
      const int32_t Row = m_sModal < 0 ? 0 : (m_sModal >= MAXMODAL ? MAXMODAL - 1 : m_sModal);
      if (tMLScreenEventFunc* pFunc = m_pEvents[Row][tMenuLib::EVENT_POSTSCREENREADY])
        pFunc->Call(nullptr, 0, nullptr, nullptr);
    }
  }
  QF2D_SetOrigin(Origin.X, Origin.Y);
}

void tMLScreen::RenderPart1() {
  SetBreakOnReady(1);
  QF2D_SetClipZone(nullptr);
  QF2D_SetOrigin(m_sDefaultOrigin.X, m_sDefaultOrigin.Y);
  PlotBG();
}

void tMLScreen::RenderPart2() {
  const int32_t OpenAtStart = OpenMenus();
  m_sNumMenusOpenAbove = MenusAbove(OpenAtStart - (m_sToolTipOpen ? 1 : 0));
  if (m_pRoot) m_pRoot->Draw(m_pScrollingBar[0][0], FULL_TRANSITION, NO_TINT);
  m_sNumMenusOpenAbove = 0;
  PostRender();

  for (int32_t c = 0; c < OpenMenus(); ++c) {
    const int32_t Open = OpenMenus();
    m_sNumMenusOpenAbove = MenusAbove(Open - 1 - c - (m_sToolTipOpen ? 1 : 0));
    tMLBaseControl* pMenu = m_spOpenMenus[c];
    const int32_t Bits = m_sUpdateMenu[c];
    if (pMenu && (m_sUpdateModals || (Bits & (UPDATEMENU_ALL | UPDATEMENU_TEXT)))) {
      pMenu->SetTextFromData(true);
      // A refresh runs game code, which may close menus.
      if (OpenMenus() <= c) break;
    }
    if (pMenu && (m_sUpdateModals || (Bits & (UPDATEMENU_ALL | UPDATEMENU_POSITION)))) {
      pMenu->CalcPositions();
      if (OpenMenus() <= c) break;
    }
    if (!pMenu) continue;

    tMLBaseControl* pBar = m_pScrollingBar[c + 1][0];
    if (c == FadingMenu(Open) && c >= Open - 2 && m_sMenuFadeType >= 0) {
      const float Fraction = static_cast<float>(QFSys_TimeDiff(m_sMenuFadeTime, QFSys_GetTime())) / MENU_FADE_MS;
      if (Fraction > 1.0f) {
        m_sMenuFadeType = -1;
        pMenu->Draw(pBar, FULL_TRANSITION, NO_TINT);
      } else if (Fraction != 0.0f) {
        pMenu->Fade(nullptr, Fraction, m_sMenuFadeType);
      }
      // At the opening frame itself the menu is not drawn.
    } else {
      pMenu->Draw(pBar, FULL_TRANSITION, NO_TINT);
    }
  }
  m_sNumMenusOpenAbove = 0;
  m_sUpdateModals = false;
  QF2D_SetOrigin(m_sDefaultOrigin.X, m_sDefaultOrigin.Y);
}

void tMLScreen::PlotBG() {
  tQFBitmap* pPicture = m_pBackground ? m_pBackground : m_spDefaultBackground;
  if (pPicture) {
    QF2D_SpriteScale(pPicture, &m_sMaxScreen, QF2D_PLOTMODULATEALPHA, BACKGROUND_COLOUR);
    return;
  }
  const uint32_t Fill = (static_cast<uint32_t>(m_sFillColour[0]) << 24) |
                        (static_cast<uint32_t>(m_sFillColour[1]) << 16) |
                        (static_cast<uint32_t>(m_sFillColour[2]) << 8) | m_sFillColour[3];
  if (Fill == 0) return;
  const tQF2DBox Zone = *QF2D_GetClipZone();
  const tQF2DCoordCol Quad[4] = {{Zone.TopLeft.X, Zone.TopLeft.Y, Fill},
                                 {Zone.BotRight.X, Zone.TopLeft.Y, Fill},
                                 {Zone.TopLeft.X, Zone.BotRight.Y, Fill},
                                 {Zone.BotRight.X, Zone.BotRight.Y, Fill}};
  QF2D_PlotQuad(Quad, QF2D_PLOTMODULATEALPHA);
}

void tMLScreen::PlotMouseCursor() {
  if (!m_pMouseCursor) return;
  const tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  if (!pScreen) return;
  QF2D_SpritePlot(m_pMouseCursor, pScreen->m_VCursorX[0], pScreen->m_VCursorY[0], QF2D_PLOTMODULATEALPHA,
                  BACKGROUND_COLOUR);
}

void tMLScreen::DebugInfoLine(char* pBuffer, int32_t Size) const {
  if (!pBuffer || Size <= 0) return;
  const tMLBaseControl* pHigh = m_pHighlighted[0];
  std::snprintf(pBuffer, static_cast<size_t>(Size), "%s : %s", GetName(), pHigh ? pHigh->GetName() : "");
}

// ---------------------------------------------------------------------------
// The open menus' refresh bits
// ---------------------------------------------------------------------------
void tMLScreen::SetUpdateMenu(int32_t Update, int32_t Modifier) {
  const int32_t Index = GetNumMenusOpen() + Modifier - 1;
  // With no menu open and no modifier the index is -1; a large modifier runs
  // past the table.  Either would write outside it.
  if (Index < 0 || Index >= MAXMENUS) {
    QFFAIL("SetUpdateMenu called with no modifier and no menu open resulting in memory overwrite!");
    return;
  }
  m_sUpdateMenu[Index] = Update;
}

// ---------------------------------------------------------------------------
// The menu area
// ---------------------------------------------------------------------------
void tMLScreen::SetSafeZone(bool PlotInsideSafeZoneOnly) {
  m_sPlotInsideSafeZoneOnly = PlotInsideSafeZoneOnly;
  if (PlotInsideSafeZoneOnly) {
    QF2D_GetSafeZone(&m_sTRCScreen);
  } else {
    QF2D_GetScreenRect(&m_sTRCScreen);
  }
}

void tMLScreen::SetScreenSize(int32_t Width, int32_t Height, float XScale, float YScale) {
  // In 64 bits: the negation of the most negative width would overflow.
  const int64_t Left = -static_cast<int64_t>(Width) / 2;
  const int64_t Top = -static_cast<int64_t>(Height) / 2;
  m_sTRCScreen.TopLeft.X = static_cast<float>(Left);
  m_sTRCScreen.TopLeft.Y = static_cast<float>(Top);
  m_sTRCScreen.BotRight.X = static_cast<float>(Left + Width);
  m_sTRCScreen.BotRight.Y = static_cast<float>(Top + Height);
  m_ScaleX = XScale;
  m_ScaleY = YScale;
  m_InvScaleX = 1.0f / XScale;
  m_InvScaleY = 1.0f / YScale;
}

const msmatrix* tMLScreen::GetMatrix() {
  if (!m_pWorldNode) return QFMatrix_GetUnity();
  if (m_ScreenSpace != 0.0f && tMenuLib::Get()) {
    m_pWorldNode->GetLocator().SetMatrix(tMenuLib::Get()->GetScreenSpaceMatrix(m_ScreenSpace), 0);
    m_pWorldNode->SetDirty();
  }
  return m_pWorldNode->GetWorldMatrix();
}

#if !ORBIAN_RELEASE_BUILD
bool tMLScreen::DebugResize(uint32_t PositionButtons, uint32_t SizeButtons) {
  const tMenuLib* pLib = tMenuLib::Get();
  if (!pLib) return false;
  const uint32_t Held = pLib->GetNoDebounceButtons(0);
  const uint32_t Directions = Held & (tQFInput::ACTION_LEFT | tQFInput::ACTION_RIGHT | tQFInput::ACTION_UP |
                                      tQFInput::ACTION_DOWN);
  const bool bMove = (Held & PositionButtons) != 0;
  const bool bSize = (Held & SizeButtons) != 0;
  if (!Directions || (!bMove && !bSize)) return false;

  const float DX = ((Directions & tQFInput::ACTION_RIGHT) ? 1.0f : 0.0f) - ((Directions & tQFInput::ACTION_LEFT) ? 1.0f : 0.0f);
  const float DY = ((Directions & tQFInput::ACTION_DOWN) ? 1.0f : 0.0f) - ((Directions & tQFInput::ACTION_UP) ? 1.0f : 0.0f);
  if (bMove) {
    m_sTRCScreen.TopLeft.X += DX;
    m_sTRCScreen.BotRight.X += DX;
    m_sTRCScreen.TopLeft.Y += DY;
    m_sTRCScreen.BotRight.Y += DY;
  }
  if (bSize) {
    m_sTRCScreen.BotRight.X += DX;
    m_sTRCScreen.BotRight.Y += DY;
  }
  m_sScreenX = ToPixel(m_sTRCScreen.TopLeft.X);
  m_sScreenY = ToPixel(m_sTRCScreen.TopLeft.Y);
  m_sScreenW = ToPixel(m_sTRCScreen.BotRight.X - m_sTRCScreen.TopLeft.X);
  m_sScreenH = ToPixel(m_sTRCScreen.BotRight.Y - m_sTRCScreen.TopLeft.Y);
  if (tMLScreen* pCurrent = tMLHistory::GetCurrentScreen()) pCurrent->AddUpdate(UPDATE_POSITIONONEFRAME);
  return true;
}
#endif
