// The Home-button menu's draw sink: the console layer's menu draws in menu
// units (origin at the centre, y up, the menu projection's half-extent to
// each edge); this maps them onto the visible 2D screen and draws boxes with
// the engine's 2D quads and texts with the default font.
#include <cmath>

#include "QF2D/QF2D.h"
#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"

namespace {

// The 2D layer's squashed projection on a 16:9 console spans a sixth of the
// screen rectangle's width more on each side: the whole picture.
constexpr float SQUASH_MARGIN = 1.0f / 6.0f;

// The mapping of menu units onto 2D units, for the current frame.
struct tMapping {
  float m_Left, m_Top, m_XScale, m_YScale;  // 2D units per menu unit
  float m_HalfWidth, m_HalfHeight;
};

tMapping Mapping() {
  tMapping m;
  MSScreenHomeMenu_GetViewExtent(&m.m_HalfWidth, &m.m_HalfHeight);
  tQF2DBox Box;
  QF2D_GetScreenRect(&Box);
  float Left = Box.TopLeft.X, Right = Box.BotRight.X;
  if (MSScreen_IsWideScreen() && MSScreen_GetWideScreenSquashEnabled()) {
    const float Margin = (Right - Left) * SQUASH_MARGIN;
    Left -= Margin;
    Right += Margin;
  }
  m.m_Left = Left;
  m.m_Top = Box.TopLeft.Y;
  m.m_XScale = (Right - Left) / (2.0f * m.m_HalfWidth);
  m.m_YScale = (Box.BotRight.Y - Box.TopLeft.Y) / (2.0f * m.m_HalfHeight);
  return m;
}

float ScreenX(const tMapping& m, float x) { return m.m_Left + (x + m.m_HalfWidth) * m.m_XScale; }
float ScreenY(const tMapping& m, float y) { return m.m_Top + (m.m_HalfHeight - y) * m.m_YScale; }

void FillRect(float x0, float y0, float x1, float y1, uint32_t Colour) {
  const tMapping m = Mapping();
  const float Left = ScreenX(m, x0), Right = ScreenX(m, x1);
  const float Top = ScreenY(m, y1), Bottom = ScreenY(m, y0);
  const tQF2DCoordCol Quad[4] = {
      {Left, Top, Colour}, {Right, Top, Colour}, {Left, Bottom, Colour}, {Right, Bottom, Colour}};
  QF2D_PlotQuad(Quad, (Colour & 0xFF) == 0xFF ? QF2D_PLOTSOLID : QF2D_PLOTMODULATEALPHA);
}

// The run as engine text, in the default font scaled so that its line is
// `Height` menu units tall.
struct tText {
  char m_Bytes[HBM_MAX_TEXT * 3 + 4];
  qffontstyle m_Style;
};

bool MakeText(const uint16_t* pRun, uint32_t Length, float Height, const tMapping& m, tText& rText) {
  uint16_t Units[HBM_MAX_TEXT + 1];
  const uint32_t n = Length < HBM_MAX_TEXT ? Length : HBM_MAX_TEXT;
  for (uint32_t i = 0; i < n; ++i) Units[i] = pRun[i];
  Units[n] = 0;
  QFFont_EncodeString(rText.m_Bytes, Units, static_cast<int32_t>(sizeof rText.m_Bytes));
  const float LineHeight = QFFont_GetHeight(nullptr, false);
  if (!(LineHeight > 0.0f) || !(Height > 0.0f)) return false;
  const float Scale = Height * m.m_YScale / LineHeight;
  rText.m_Style.m_XScale = Scale * m.m_XScale / m.m_YScale;
  rText.m_Style.m_YScale = Scale;
  return true;
}

void DrawText(float x, float y, float Height, const uint16_t* pRun, uint32_t Length, uint32_t Colour) {
  const tMapping m = Mapping();
  tText Text;
  if (!MakeText(pRun, Length, Height, m, Text)) return;
  Text.m_Style.FGColour = Colour;
  QFFont_Plot(&Text.m_Style, 10000.0f, ScreenX(m, x), ScreenY(m, y), Text.m_Bytes, true, nullptr);
}

float TextWidth(const uint16_t* pRun, uint32_t Length, float Height) {
  const tMapping m = Mapping();
  tText Text;
  if (!MakeText(pRun, Length, Height, m, Text)) return 0.0f;
  return QFFont_GetWidth(&Text.m_Style, Text.m_Bytes, nullptr) / m.m_XScale;
}

void ViewExtent(float* pHalfWidth, float* pHalfHeight) { MSScreenHomeMenu_GetViewExtent(pHalfWidth, pHalfHeight); }

const HostHBMDrawSink s_Sink = {FillRect, DrawText, TextWidth, ViewExtent};

}  // namespace

const HostHBMDrawSink* MSScreenHomeMenu_DrawSink() { return &s_Sink; }
