// Previews of graphs and nodes (the asset browser's and the debug views'),
// and the state graph's development view: buttons that send the current
// state's commands, rows of the blending states and sliders of the control
// variables, worked with the pointer cursor's select button.
#include <cmath>
#include <cstdio>

#include "QF2D/QF2D.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFGraph.h"
#include "QFAnimBlender/QFGraphNodes.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFCursor/QFCursor.h"
#include "QFFont/QFFont.h"
#include "QFScreen/MSScreenRecord.h"

namespace {
// A mask for the word from GetButtons: only this bit is tested, so other buttons held at the same
// time don't matter.
constexpr uint32_t kSelectButton = 0x10;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr float kPlugSize = 6.0f;
constexpr float kButtonWidth = 100.0f;
constexpr float kRowWidth = 200.0f;
constexpr float kSliderHeight = 10.0f;

// The cursor's buttons at the last development view (main thread only).
uint32_t s_PreviousButtons = 0;

// The corners go row by row, not round the edge as in Outline; the same colour at all four gives a
// flat fill.
void Fill(float X, float Y, float W, float H, uint32_t Colour) {
  const tQF2DCoordCol Corners[4] = {{X, Y, Colour}, {X + W, Y, Colour}, {X, Y + H, Colour}, {X + W, Y + H, Colour}};
  QF2D_PlotQuad(Corners, QF2D_PLOTMODULATEALPHA);
}

void Outline(float X, float Y, float W, float H, uint32_t Colour) {
  const tQF2DCoord c[4] = {{X, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}};
  for (int32_t i = 0; i < 4; ++i) QF2D_PlotLine(&c[i], &c[(i + 1) % 4], Colour, 1.0f);
}

float FontHeight() { return QFFont_GetHeight(nullptr, false); }

void Text(float X, float Y, const char* pText) { QFFont_PlotI(nullptr, 0, kWhite, pText, X, Y); }

void CentredText(float CentreX, float Y, const char* pText) {
  qffontstyle Style;
  Text(CentreX - QFFont_GetWidth(&Style, pText, nullptr) * 0.5f, Y, pText);
}

// The far edges are excluded: with X 100 and W 50, 100 is inside and 150 is not, so two rectangles
// that only touch never both claim a point.
bool Inside(float PX, float PY, float X, float Y, float W, float H) {
  return PX >= X && PX < X + W && PY >= Y && PY < Y + H;
}
}  // namespace

void tQFGraphNode::DrawRect(float X, float Y, float Width, float Height, uint32_t Colour, bool bFilled) {
  if (bFilled)
    Fill(X, Y, Width, Height, Colour);
  else
    Outline(X, Y, Width, Height, Colour);
}

// rX and rY are where the graph's own origin lies on the screen. They are only read here, although
// tQFAnimationGraph::Preview shifts them through the same kind of reference.
void tQFGraphNode::Preview(float& rX, float& rY) {
  const float s = m_fDisplayScale;
  const float X = rX + m_fX * s, Y = rY + m_fY * s, W = m_fWidth * s, H = m_fHeight * s;
  DrawRect(X, Y, W, H, m_bActive ? 0x808080c0u : 0x40404080u, true);
  DrawRect(X, Y, W, H, m_bActive ? 0xffff00ffu : 0x000000ffu, false);
  // Plug offsets scale with the node, but the squares keep a fixed size; taking off half of
  // kPlugSize centres them on the plug's point.
  for (int32_t i = 0; i < m_nPlugs && m_pPlugs; ++i)
    DrawRect(X + m_pPlugs[i].m_fX * s - kPlugSize * 0.5f, Y + m_pPlugs[i].m_fY * s - kPlugSize * 0.5f, kPlugSize,
             kPlugSize, 0xffff00ffu, true);
  CentredText(X + W * 0.5f, Y, GetName());
}

void tQFAnimationNode::Preview(float& rX, float& rY) {
  tQFGraphNode::Preview(rX, rY);
  const tQFAnim* pAnim = GetAnim();
  const int32_t Frames = pAnim ? pAnim->NumFrames() : 0;
  // Without frames there is no progress to show, and the division below would be by zero.
  if (Frames <= 0) return;
  const float s = m_fDisplayScale;
  const float X = rX + m_fX * s, Y = rY + m_fY * s, W = m_fWidth * s, H = 10.0f * s;
  // The filled part is the share of frames played: frame 30 of 120 on a node drawn 200 wide fills
  // 50.
  DrawRect(X, Y, W * m_fFrame / static_cast<float>(Frames), H, m_bActive ? 0x000000c0u : 0x80800080u, true);
  DrawRect(X, Y, W, H, m_bActive ? 0x000000c0u : 0x40404080u, false);
}

void tQFAnimationGraph::Preview(float& rX, float& rY) {
  // Fits the nodes' box into the screen; an extent that is 0 or not finite
  // leaves its axis out of the choice (both out: the scale stays).
  bool bAny = false;
  float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
  for (int32_t i = 0; i < m_nNodes; ++i) {
    const tQFGraphNode* p = m_pNodes[i];
    if (!p) continue;
    // The first node found sets all four limits, so the zeros they start with can't stretch the
    // box towards the origin.
    if (!bAny || p->m_fX < MinX) MinX = p->m_fX;
    if (!bAny || p->m_fY < MinY) MinY = p->m_fY;
    if (!bAny || p->m_fX + p->m_fWidth > MaxX) MaxX = p->m_fX + p->m_fWidth;
    if (!bAny || p->m_fY + p->m_fHeight > MaxY) MaxY = p->m_fY + p->m_fHeight;
    bAny = true;
  }
  const float w = MaxX - MinX, h = MaxY - MinY;
  // The room on an axis divided by the box's extent. With a screen width of 1280 and rX 20 the
  // room is 940, so a box 470 wide gives a scale of 2.
  const float ScaleX = (static_cast<float>(__QFScreen.Width) * 0.5f + 320.0f - rX) / w;
  const float ScaleY = (static_cast<float>(__QFScreen.Height) * 0.5f + 240.0f - rY) / h;
  const bool bUseX = bAny && w != 0.0f && std::isfinite(w) && std::isfinite(ScaleX);
  const bool bUseY = bAny && h != 0.0f && std::isfinite(h) && std::isfinite(ScaleY);
  if (bUseX || bUseY) {
    // With both axes usable the smaller scale wins, as the larger would push the other axis past
    // its room.
    tQFGraphNode::m_fDisplayScale = !bUseY ? ScaleX : (!bUseX ? ScaleY : (ScaleX < ScaleY ? ScaleX : ScaleY));
    // Puts the box's near corner on the origin passed in: with rX 20, MinX 100 and scale 1.5, rX
    // becomes -130 and the leftmost node is drawn at -130 + 150 = 20.
    rX -= MinX * tQFGraphNode::m_fDisplayScale;
    rY -= MinY * tQFGraphNode::m_fDisplayScale;
  }
  tQFGraph::Preview(rX, rY);
}

void tQFAnimationGraph::Debug(float X, float Y) {
  // Local copies, because Preview moves the origin it is given.
  float x = X + 20.0f, y = Y;
  Preview(x, y);
  // The scale is shared by the nodes, so the one fitted to this graph must not stay behind for the
  // next drawing.
  tQFGraphNode::m_fDisplayScale = 0.75f;
}

void tQFStateGraph::Debug(float X, float Y) {
  tQFCursor* pCursor = tQFCursor::Get();
  // Without a cursor the position stays far outside any button or slider, so no hit test succeeds.
  float CX = -1.0e9f, CY = -1.0e9f;
  uint32_t Buttons = 0;
  if (pCursor) {
    pCursor->GetPosition(CX, CY);
    Buttons = pCursor->GetButtons();
  }
  // True only in the view where the button goes down; holding it does not send the command again.
  const bool bPressed = (Buttons & kSelectButton) && !(s_PreviousButtons & kSelectButton);
  const float fh = FontHeight();
  tState* pLast = GetLastState();
  tQFStateNode* pNode = pLast ? pLast->GetStateNode() : nullptr;
  const char* pCommand = nullptr;
  for (int32_t i = 0; pNode && i < pNode->GetNumTransitions(); ++i) {
    const tQFStateNode::tTransition* t = pNode->GetTransition(i);
    Fill(X, Y, kButtonWidth, fh + 4.0f, 0x808080c0u);
    Outline(X, Y, kButtonWidth, fh + 4.0f, 0x00000080u);
    CentredText(X + kButtonWidth * 0.5f, Y + 2.0f, t->Name());
    if (bPressed && !pCommand && Inside(CX, CY, X, Y, kButtonWidth, fh + 4.0f)) pCommand = t->Name();
    Y += fh + 10.0f;
  }
  // The command may change the list: it is sent after the buttons.
  if (pCommand) Command(pCommand);
  // This must follow the press test above: DisplayControlVars makes its own against the same
  // s_PreviousButtons and then overwrites it.
  DisplayControlVars(X, Y + 30.0f);
}

void tQFStateGraph::DisplayControlVars(float X, float Y) {
  tQFCursor* pCursor = tQFCursor::Get();
  float CX = -1.0e9f, CY = -1.0e9f;
  uint32_t Buttons = 0;
  if (pCursor) {
    pCursor->GetPosition(CX, CY);
    Buttons = pCursor->GetButtons();
  }
  const bool bHeld = (Buttons & kSelectButton) != 0;
  const bool bPressed = bHeld && !(s_PreviousButtons & kSelectButton);
  const float fh = FontHeight();
  // This buffer hides the function Text, which is why the calls below are written ::Text.
  char Text[32];
  for (int32_t i = 0; i < m_nStatesInList; ++i) {
    const tState& s = *m_pStateList[i];
    Fill(X, Y, kRowWidth, fh + 2.0f, 0x80808080u);
    // The bar is the state's weight as last set by Evaluate: 0.25 fills 50 of the 200. A state
    // just entered shows 0.
    Fill(X, Y, kRowWidth * s.m_fBlendWeight, fh + 2.0f, 0x808080c0u);
    Outline(X, Y, kRowWidth, fh + 2.0f, 0x00000080u);
    if (s.m_pStateNode) ::Text(X + 2.0f, Y + 1.0f, s.m_pStateNode->GetName());
    std::snprintf(Text, sizeof(Text), "%6.2f", static_cast<double>(s.m_fBlendWeight));
    qffontstyle Style;
    ::Text(X + kRowWidth - 2.0f - QFFont_GetWidth(&Style, Text, nullptr), Y + 1.0f, Text);
    Y += fh + 12.0f;
  }
  const float SX = static_cast<float>(__QFScreen.Width) * 0.5f + 70.0f;
  float SY = 260.0f - static_cast<float>(__QFScreen.Height) * 0.5f;
  for (int32_t i = 0; i < m_nVariables; ++i) {
    tQFGraphValue& v = m_pVariables[i];
    // A press picks the slider, and it stays picked while the button is held, so a drag may leave
    // the bar without losing it or catching another.
    if (bPressed && Inside(CX, CY, SX, SY, kRowWidth, kSliderHeight)) m_pEditValue = &v;
    // Maps the pointer's place on the bar to the range: with minimum -1 and range 2, a pointer 50
    // from the left of 200 gives -0.5.
    if (bHeld && m_pEditValue == &v) v.SetValue(v.MinValue() + v.Range() * (CX - SX) / kRowWidth);
    // A variable whose range is 0 shows an empty bar instead of dividing by zero.
    const float Share = v.Range() != 0.0f ? (v.Value() - v.MinValue()) / v.Range() : 0.0f;
    Fill(SX, SY, kRowWidth * Share, kSliderHeight, 0xffff00ffu);
    Outline(SX, SY, kRowWidth, kSliderHeight, 0x000000ffu);
    ::Text(SX, SY - fh, v.Name());
    std::snprintf(Text, sizeof(Text), "%6.2f", static_cast<double>(v.Value()));
    ::Text(SX + kRowWidth + 5.0f, SY, Text);
    SY += fh + 20.0f;
  }
  // Letting go ends the drag; otherwise a later press beside the sliders would go on moving the
  // old variable.
  if (!bHeld) m_pEditValue = nullptr;
  s_PreviousButtons = Buttons;
  tState* pLast = GetLastState();
  // The last state is fetched again here, and its graph is drawn below the rows, as Y has moved
  // down past them.
  if (tQFAnimationGraph* pGraph = pLast ? pLast->GetGraph() : nullptr) pGraph->Debug(X, Y);
}
