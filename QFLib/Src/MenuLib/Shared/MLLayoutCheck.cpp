// The layout check: the visible texts and panels of control trees, in the
// order they are drawn, measured as the controls draw them and held to the
// rules in MLLayoutCheck.h.
#include "MenuLib/MLLayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "MLControlGeometry.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFCamera/QFCamera.h"
#include "QFMaths/QFVector.h"
#include "QFFont/QFFont.h"

namespace {

// The plotter's flag for a text set from the top of its box.
constexpr uint32_t LAYOUT_FORMAT_TOP = 0x10;
// The longest piece of a text a report quotes.
constexpr size_t QUOTED_CHARS = 40;

// A text or a panel, in drawing order (a control's background is drawn
// before its text, its text before its children).
struct tItem {
  tMLBaseControl* m_pCtrl;
  const char* m_pTree;
  int32_t m_Order;
  tQF2DBox m_Box;    // the text's laid-out box as shown (cut by a list's window), or the panel's
  tQF2DBox m_Whole;  // the text's whole laid-out box
  tQF2DBox m_Inner;  // a text's room: its control's inner box
  uint32_t m_Colour;  // the text's colour, or the panel's
  bool m_bScrolls;    // a text that scrolls sideways
  bool m_bRotated;
  bool m_bHidden;   // wholly under a later panel
  bool m_bPicture;  // a panel that draws a picture: its colour only tints it
};

struct tCollected {
  std::vector<tItem> m_Texts;
  std::vector<tItem> m_Panels;
  int32_t m_Order = 0;
};

bool Intersect(const tQF2DBox& a, const tQF2DBox& b, float Slack) {
  return a.TopLeft.X < b.BotRight.X - Slack && b.TopLeft.X < a.BotRight.X - Slack &&
         a.TopLeft.Y < b.BotRight.Y - Slack && b.TopLeft.Y < a.BotRight.Y - Slack;
}
bool Contains(const tQF2DBox& rOuter, const tQF2DBox& rInner, float Slack) {
  return rInner.TopLeft.X >= rOuter.TopLeft.X - Slack && rInner.TopLeft.Y >= rOuter.TopLeft.Y - Slack &&
         rInner.BotRight.X <= rOuter.BotRight.X + Slack && rInner.BotRight.Y <= rOuter.BotRight.Y + Slack;
}
tQF2DBox MakeBox(float X0, float Y0, float X1, float Y1) {
  tQF2DBox Box;
  Box.Set(X0, Y0, X1, Y1);
  return Box;
}

// The text laid out where the control draws it (as its own formatting does,
// without the frame's render offsets): the box, in the tree's units.
tQF2DBox TextBox(tMLBaseControl* pCtrl, const char* pText, float ContentX, float ContentY) {
  tMLStyle* pStyle = pCtrl->GetStyle();
  qffontstyle Style = *pStyle->GetQFFontStyle(pCtrl->GetRenderState(), pCtrl->GetStateSet(), 0xFFFFFFFF);
  if (pCtrl->GetHideScrollBar()) Style.Format |= 0x4000;
  const int32_t Rotation = pStyle->GetRotation();
  const bool bRotated = (Rotation & 1) != 0;
  const int32_t Width16 = pCtrl->GetCurrentWidth();
  const int32_t ContentWidth = (pCtrl->GetScrollH() != tMLBaseControl::SCROLLH_OFF && pCtrl->m_TotalWidth > Width16)
                                   ? pCtrl->m_TotalWidth
                                   : Width16;
  const int32_t InnerContent = MLGeometry_InternalWidth(pStyle, ContentWidth);
  const int32_t InnerHeight = MLGeometry_InternalHeight(pStyle, pCtrl->GetCurrentHeight());
  float Width = static_cast<float>(bRotated ? InnerHeight : InnerContent);
  float X = 0.0f;
  if (Style.Format & QFFONT_FORMAT_CENTRE) X = Width * 0.5f;
  if (Style.Format & QFFONT_FORMAT_RIGHT) X = Width;
  if (pCtrl->GetScrollH() != tMLBaseControl::SCROLLH_OFF && !pStyle->GetMultiLine()) Width = 10000.0f;
  float Y = 0.0f;
  if (Rotation == tMLStyle::ROTATE_CW90) {
    Style.Format |= QFFONT_FORMAT_CW90;
    Y = X + static_cast<float>(pStyle->GetInternalTop());
    X = static_cast<float>(InnerContent / 2);
  } else if (Rotation == tMLStyle::ROTATE_CW270) {
    Style.Format |= QFFONT_FORMAT_CCW90;
    Y = static_cast<float>(pStyle->GetInternalTop() + pCtrl->GetCurrentHeight()) - X;
    X = static_cast<float>(InnerContent / 2);
  } else if (!(Style.Format & LAYOUT_FORMAT_TOP)) {
    Y = static_cast<float>(InnerHeight);
    if (Style.Format & QFFONT_FORMAT_VCENTRE) Y *= 0.5f;
  }
  return QFFont_Plot(&Style, Width, ContentX + X, ContentY + Y, pText, false, nullptr, 0);
}

tQF2DBox Clipped(const tQF2DBox& a, const tQF2DBox& rClip) {
  return MakeBox(std::max(a.TopLeft.X, rClip.TopLeft.X), std::max(a.TopLeft.Y, rClip.TopLeft.Y),
                 std::min(a.BotRight.X, rClip.BotRight.X), std::min(a.BotRight.Y, rClip.BotRight.Y));
}
// No clip.
const tQF2DBox NO_CLIP = {{-1e30f, -1e30f}, {1e30f, 1e30f}};

// A box of the tree's units in the picture's 2D units: through the tree's
// 3D plane and the current camera, or moved by its 2D origin.
tQF2DBox ToPicture(const tMLLayoutCheck::tTree& rTree, const tQF2DBox& rBox) {
  if (!rTree.m_pPlane)
    return MakeBox(rBox.TopLeft.X + rTree.m_Origin.X, rBox.TopLeft.Y + rTree.m_Origin.Y,
                   rBox.BotRight.X + rTree.m_Origin.X, rBox.BotRight.Y + rTree.m_Origin.Y);
  tQF2DBox Out = MakeBox(1e30f, 1e30f, -1e30f, -1e30f);
  for (int32_t Corner = 0; Corner < 4; ++Corner) {
    const qfvector Point((Corner & 1) ? rBox.BotRight.X : rBox.TopLeft.X,
                         (Corner & 2) ? rBox.BotRight.Y : rBox.TopLeft.Y, 0.0f);
    qfvector World, Screen;
    QFVector_TransformCoord(&World, &Point, rTree.m_pPlane);
    QFCamera_WorldToScreen(&World, &Screen, nullptr);
    Out.TopLeft.X = std::min(Out.TopLeft.X, Screen.X);
    Out.TopLeft.Y = std::min(Out.TopLeft.Y, Screen.Y);
    Out.BotRight.X = std::max(Out.BotRight.X, Screen.X);
    Out.BotRight.Y = std::max(Out.BotRight.Y, Screen.Y);
  }
  return Out;
}

// Collects the control and its subtree; (ParentX, ParentY) is the corner of
// the parent's content, less its scroll.
void Collect(tMLBaseControl* pCtrl, const tMLLayoutCheck::tTree& rTree, float ParentX, float ParentY,
             const tQF2DBox& rClip, tCollected& rOut) {
  const char* pTree = rTree.m_pName;
  if (!pCtrl->GetVisible()) return;
  tMLStyle* pStyle = pCtrl->GetStyle();
  if (!pStyle) return;
  const float X = ParentX + static_cast<float>(pCtrl->m_X);
  const float Y = ParentY + static_cast<float>(pCtrl->m_Y);
  const float W = static_cast<float>(pCtrl->GetCurrentWidth());
  const float H = static_cast<float>(pCtrl->GetCurrentHeight());

  const uint32_t Background = pStyle->GetColour(pCtrl->GetRenderState(), pCtrl->GetStateSet());
  const float L = X + static_cast<float>(pStyle->GetMarginLeft());
  const float T = Y + static_cast<float>(pStyle->GetMarginTop());
  const tQF2DBox Back = Clipped(MakeBox(L, T, L + W - static_cast<float>(pStyle->GetMarginWidth()),
                                        T + H - static_cast<float>(pStyle->GetMarginHeight())),
                                rClip);
  if ((Background & 0xFF) >= tMLLayoutCheck::PANEL_ALPHA && Back.BotRight.X > Back.TopLeft.X &&
      Back.BotRight.Y > Back.TopLeft.Y) {
    tItem Panel{};
    Panel.m_pCtrl = pCtrl;
    Panel.m_pTree = pTree;
    Panel.m_Order = rOut.m_Order++;
    Panel.m_Box = ToPicture(rTree, Back);
    Panel.m_Colour = Background;
    tMLBitmap* pImage = pStyle->m_pImages[tMLStyle::IMAGE_MAIN];
    Panel.m_bPicture = pImage && pImage->GetQFBitmap(pCtrl->GetRenderState());
    rOut.m_Panels.push_back(Panel);
  }

  const float InnerX = X + static_cast<float>(pStyle->GetInternalLeft());
  const float InnerY = Y + static_cast<float>(pStyle->GetInternalTop());
  const float ContentX = InnerX - static_cast<float>(pCtrl->GetHScrollOffset());
  const float ContentY = InnerY - static_cast<float>(pCtrl->GetVScrollOffset());
  if (const char* pText = MLGeometry_Text(pCtrl)) {
    const tQF2DBox Whole = TextBox(pCtrl, pText, ContentX, ContentY);
    // A text scrolled out of its list's window is not seen; one at the
    // window's edge is cut by it.
    const tQF2DBox Box = Clipped(Whole, rClip);
    if (Box.BotRight.X > Box.TopLeft.X && Box.BotRight.Y > Box.TopLeft.Y) {
      tItem Text{};
      Text.m_pCtrl = pCtrl;
      Text.m_pTree = pTree;
      Text.m_Order = rOut.m_Order++;
      Text.m_Box = ToPicture(rTree, Box);
      Text.m_Whole = ToPicture(rTree, Whole);
      Text.m_Inner = ToPicture(
          rTree, MakeBox(InnerX, InnerY, InnerX + static_cast<float>(pStyle->GetInternalWidth(pCtrl->GetCurrentWidth())),
                         InnerY + static_cast<float>(pStyle->GetInternalHeight(pCtrl->GetCurrentHeight()))));
      Text.m_Colour = pStyle->GetFontColour(pCtrl->GetRenderState(), pCtrl->GetStateSet());
      Text.m_bScrolls = pCtrl->GetScrollH() != tMLBaseControl::SCROLLH_OFF;
      Text.m_bRotated = (pStyle->GetRotation() & 1) != 0;
      rOut.m_Texts.push_back(Text);
    }
  }
  // A list that scrolls shows its children only within its inner box.
  tQF2DBox Clip = rClip;
  if (pCtrl->GetScrollV() || pCtrl->GetScrollH() != tMLBaseControl::SCROLLH_OFF)
    Clip = Clipped(MakeBox(InnerX, InnerY, InnerX + static_cast<float>(pStyle->GetInternalWidth(pCtrl->GetCurrentWidth())),
                           InnerY + static_cast<float>(pStyle->GetInternalHeight(pCtrl->GetCurrentHeight()))),
                   rClip);
  for (tMLBaseControl* pChild = pCtrl->GetChild(); pChild; pChild = pChild->GetNext())
    Collect(pChild, rTree, ContentX, ContentY, Clip, rOut);
}

// A report's pieces, written with printf's formats (the string
// concatenations of literals trip gcc's bounds warnings).
std::string Format(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pFormat, ...) {
  char Buffer[512];
  va_list Args;
  va_start(Args, pFormat);
  std::vsnprintf(Buffer, sizeof(Buffer), pFormat, Args);
  va_end(Args);
  return Buffer;
}

// The control, its screen, its text (the start of it) and its box.
std::string Describe(const tItem& r) {
  std::string Text = MLGeometry_Text(r.m_pCtrl) ? MLGeometry_Text(r.m_pCtrl) : "";
  if (Text.size() > QUOTED_CHARS) Text.resize(QUOTED_CHARS);
  for (char& c : Text)
    if (c == '\n' || c == '\r') c = ' ';
  const tQF2DBox& b = r.m_Box;
  return Format("screen '%s' control '%s' \"%s\" (%.0f x %.0f at %.0f, %.0f)", r.m_pTree ? r.m_pTree : "?",
                r.m_pCtrl->GetName() ? r.m_pCtrl->GetName() : "?", Text.c_str(),
                static_cast<double>(b.BotRight.X - b.TopLeft.X), static_cast<double>(b.BotRight.Y - b.TopLeft.Y),
                static_cast<double>(b.TopLeft.X), static_cast<double>(b.TopLeft.Y));
}

std::string Size(const tQF2DBox& r) {
  return Format("%.0f x %.0f at %.0f, %.0f", static_cast<double>(r.BotRight.X - r.TopLeft.X),
                static_cast<double>(r.BotRight.Y - r.TopLeft.Y), static_cast<double>(r.TopLeft.X),
                static_cast<double>(r.TopLeft.Y));
}

float Channel(uint32_t Colour, int32_t Shift) { return static_cast<float>((Colour >> Shift) & 0xFF) / 255.0f; }

float Luminance(float R, float G, float B) {
  const auto Linear = [](float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * Linear(R) + 0.7152f * Linear(G) + 0.0722f * Linear(B);
}

}  // namespace

float tMLLayoutCheck::Contrast(uint32_t A, uint32_t B) {
  const float La = Luminance(Channel(A, 24), Channel(A, 16), Channel(A, 8));
  const float Lb = Luminance(Channel(B, 24), Channel(B, 16), Channel(B, 8));
  const float Hi = La > Lb ? La : Lb;
  const float Lo = La > Lb ? Lb : La;
  return (Hi + 0.05f) / (Lo + 0.05f);
}

const char* tMLLayoutCheck::FaultName(tFault Fault) {
  switch (Fault) {
    case FAULT_TOO_LONG: return "text too long for its box";
    case FAULT_OUTSIDE_SAFE_AREA: return "text outside the safe area";
    case FAULT_OVERLAP: return "texts overlap";
    case FAULT_HIDDEN: return "text partly covered";
    case FAULT_LOW_CONTRAST: return "text colour of low contrast";
  }
  return "fault";
}

int32_t tMLLayoutCheck::CheckTrees(const tTree* pTrees, int32_t Count, const tQF2DBox& rSafeArea, tReportFn* pReport,
                                   void* pUser) {
  tCollected All;
  for (int32_t i = 0; i < Count; ++i)
    if (pTrees[i].m_pRoot) Collect(pTrees[i].m_pRoot, pTrees[i], 0.0f, 0.0f, NO_CLIP, All);

  int32_t Faults = 0;
  const auto Report = [&](tFault Fault, const std::string& rLine) {
    ++Faults;
    const std::string Line = Format("%s: %s", rLine.c_str(), FaultName(Fault));
    if (pReport) pReport(Fault, Line.c_str(), pUser);
  };

  // Texts wholly under a later panel are not seen; one partly under it is
  // cut by it.
  for (tItem& rText : All.m_Texts) {
    for (const tItem& rPanel : All.m_Panels) {
      if (rPanel.m_Order < rText.m_Order || !Intersect(rText.m_Box, rPanel.m_Box, SLACK)) continue;
      if (Contains(rPanel.m_Box, rText.m_Box, 0.0f)) {
        rText.m_bHidden = true;
        break;
      }
    }
  }
  for (const tItem& rText : All.m_Texts) {
    if (rText.m_bHidden) continue;
    for (const tItem& rPanel : All.m_Panels) {
      if (rPanel.m_Order < rText.m_Order || !Intersect(rText.m_Box, rPanel.m_Box, SLACK)) continue;
      Report(FAULT_HIDDEN, Format("%s under '%s' of screen '%s' (%s)", Describe(rText).c_str(),
                                  rPanel.m_pCtrl->GetName(), rPanel.m_pTree, Size(rPanel.m_Box).c_str()));
    }
  }

  for (size_t i = 0; i < All.m_Texts.size(); ++i) {
    const tItem& rText = All.m_Texts[i];
    if (rText.m_bHidden) continue;
    if (!rText.m_bScrolls && !rText.m_bRotated && !Contains(rText.m_Inner, rText.m_Whole, SLACK))
      Report(FAULT_TOO_LONG, Format("%s in a box of %s", Describe(rText).c_str(), Size(rText.m_Inner).c_str()));
    if (!Contains(rSafeArea, rText.m_Box, SLACK))
      Report(FAULT_OUTSIDE_SAFE_AREA, Format("%s beyond %s", Describe(rText).c_str(), Size(rSafeArea).c_str()));
    for (size_t j = i + 1; j < All.m_Texts.size(); ++j) {
      const tItem& rOther = All.m_Texts[j];
      if (rOther.m_bHidden || !Intersect(rText.m_Box, rOther.m_Box, SLACK)) continue;
      Report(FAULT_OVERLAP, Format("%s and %s", Describe(rText).c_str(), Describe(rOther).c_str()));
    }
    // The panel it lies on: the last drawn before it that holds it (a
    // picture's colours are not known here: a text on one is not checked).
    const tItem* pBehind = nullptr;
    for (const tItem& rPanel : All.m_Panels)
      if (rPanel.m_Order < rText.m_Order && Contains(rPanel.m_Box, rText.m_Box, SLACK)) pBehind = &rPanel;
    if (pBehind && !pBehind->m_bPicture) {
      // The text's colour as it shows: blended over the panel by its alpha.
      const float A = Channel(rText.m_Colour, 0);
      uint32_t Shown = 0xFF;
      for (int32_t Shift = 24; Shift >= 8; Shift -= 8) {
        const float c = Channel(rText.m_Colour, Shift) * A + Channel(pBehind->m_Colour, Shift) * (1.0f - A);
        Shown |= static_cast<uint32_t>(std::lround(c * 255.0f)) << Shift;
      }
      const float Ratio = Contrast(Shown, pBehind->m_Colour);
      if (Ratio < MIN_CONTRAST) {
        Report(FAULT_LOW_CONTRAST, Format("%s %08X on %08X of '%s' (%.2f : 1)", Describe(rText).c_str(),
                                          static_cast<unsigned>(rText.m_Colour), static_cast<unsigned>(pBehind->m_Colour),
                                          pBehind->m_pCtrl->GetName(), static_cast<double>(Ratio)));
      }
    }
  }
  return Faults;
}

int32_t tMLLayoutCheck::CheckOpenScreens(tReportFn* pReport, void* pUser) {
  tMenuLib* pLib = tMenuLib::Get();
  if (!pLib) return 0;
  // The screens as the menu library draws them: from the default origin, a
  // screen with a camera distance in its 3D plane, seen by the menus'
  // camera.
  qfcamera* pSavedCamera = QFCamera_GetCurrent();
  QFCamera_SetCurrent(nullptr, pLib->GetCamera());
  std::vector<tTree> Trees;
  for (int32_t i = 0; i < pLib->GetNumScreens(); ++i) {
    tMLScreen* pScreen = pLib->GetScreen(i);
    if (!pScreen || !pScreen->GetRoot()) continue;
    tTree Tree{pScreen->GetRoot(), pScreen->GetName(), tMLScreen::m_sDefaultOrigin, nullptr};
    if (pScreen->GetDefCameraDist() != 0.0f) Tree.m_pPlane = pScreen->GetMatrix();
    Trees.push_back(Tree);
  }
  tQF2DBox Safe;
  QF2D_GetSafeZone(&Safe);
  const int32_t Faults = CheckTrees(Trees.data(), static_cast<int32_t>(Trees.size()), Safe, pReport, pUser);
  if (pSavedCamera) QFCamera_SetCurrent(nullptr, pSavedCamera);
  return Faults;
}
