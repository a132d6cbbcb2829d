// The pointer against the control tree: the inside test of one control, the
// cursor moved into a control's content, the recursive hit test, what a
// control does when it gains the focus, the matrix a tree is drawn in and
// the small tree helpers the navigation uses.
#include <cstdint>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFWorld/QFWorld.h"
#include "MLControlGeometry.h"

namespace {

// Everything drawn in screen space sits at this depth.
constexpr float SCREEN_SPACE_DEPTH = 50.0f;
// The kinds of node that place a 3D control.
constexpr int32_t NODE_WORLD = 1;
constexpr int32_t NODE_ANIM = 2;

// The two rectangles of a control: its outer box and its internal area.
struct tBoxes {
  float m_Left, m_Top, m_Right, m_Bottom;
  float m_InLeft, m_InTop, m_InRight, m_InBottom;
};

bool HalfOpenInside(float X, float Y, float Left, float Top, float Right, float Bottom) {
  return Left <= X && X < Right && Top <= Y && Y < Bottom;
}

// A text whose links are stale is laid out again; the layout alone places
// the links in the text's own content, so they are moved to where the
// drawing puts them: the control's content origin on the screen, which is
// minus its content offsets.
void LayOutLinksAsDrawn(tMLBaseControl* pCtrl) {
  pCtrl->CalculateFormatting(false, 0, 0xFFFFFFFFu);
  if (!pCtrl->m_pLinks || pCtrl->m_NumLinks <= 0) return;
  const float OriginX = -static_cast<float>(pCtrl->GetHorizOffset());
  const float OriginY = -static_cast<float>(pCtrl->GetVertOffset());
  for (int32_t Link = 0; Link < pCtrl->m_NumLinks; ++Link) {
    tQF2DBox& rBox = pCtrl->m_pLinks[Link].m_Box;
    rBox.TopLeft.X += OriginX;
    rBox.BotRight.X += OriginX;
    rBox.TopLeft.Y += OriginY;
    rBox.BotRight.Y += OriginY;
  }
}

}  // namespace

// The boxes of the control as it is drawn: under a running checked
// animation those of the animation as it stands, else the layout's.
static tBoxes ControlBoxes(tMLBaseControl* pCtrl) {
  tBoxes b;
  const tMLStyle* pStyle = pCtrl->GetStyle();
  tMLAnim* pAnim = pStyle ? pStyle->GetCheckedAnim() : nullptr;
  if (pAnim && pCtrl->GetCheckedTransition() != 0) {
    tMLBaseControl::m_RenderOffsetX = 0;
    tMLBaseControl::m_RenderOffsetY = 0;
    tMLAnimTransition Transition;
    pCtrl->Draw_SetUpTransition(Transition, 0xFFFFFFFFu);
    pAnim->DoAnim(pCtrl, Transition, pCtrl->GetCheckedTransition(), 0);
    const tQF2DBox& rOuter = Transition.m_Combined.m_Box;
    const tQF2DBox& rInner = Transition.m_Combined.m_ChildBox;
    b = {rOuter.TopLeft.X, rOuter.TopLeft.Y, rOuter.BotRight.X, rOuter.BotRight.Y,
         rInner.TopLeft.X, rInner.TopLeft.Y, rInner.BotRight.X, rInner.BotRight.Y};
    return b;
  }
  const int32_t X = pCtrl->m_X;
  const int32_t Y = pCtrl->m_Y;
  const int32_t InLeft = X + (pStyle ? pStyle->GetInternalLeft() : 0);
  const int32_t InTop = Y + (pStyle ? pStyle->GetInternalTop() : 0);
  const int32_t InWidth = pStyle ? MLGeometry_InternalWidth(pStyle, pCtrl->m_Width) : pCtrl->m_Width;
  const int32_t InHeight = pStyle ? MLGeometry_InternalHeight(pStyle, pCtrl->m_Height) : pCtrl->m_Height;
  b = {static_cast<float>(X), static_cast<float>(Y), static_cast<float>(X + pCtrl->m_Width),
       static_cast<float>(Y + pCtrl->m_Height), static_cast<float>(InLeft), static_cast<float>(InTop),
       static_cast<float>(InLeft + InWidth), static_cast<float>(InTop + InHeight)};
  return b;
}

// ---------------------------------------------------------------------------
// Inside test and cursor transformation
// ---------------------------------------------------------------------------
tMLBaseControl::tInside tMLBaseControl::IsPointInside(const tMLCursorInfo& rCursor) {
  const float X = rCursor.GetX();
  const float Y = rCursor.GetY();
  const tBoxes b = ControlBoxes(this);
  if (!HalfOpenInside(X, Y, b.m_Left, b.m_Top, b.m_Right, b.m_Bottom)) return INSIDE_False;
  if (HalfOpenInside(X, Y, b.m_InLeft, b.m_InTop, b.m_InRight, b.m_InBottom)) return INSIDE_Internals;
  return INSIDE_Padding;
}

void tMLBaseControl::TransformCursor(tMLCursorInfo& rCursor) {
  const tMLAnim* pAnim = m_pStyle ? m_pStyle->GetCheckedAnim() : nullptr;
  if (pAnim && m_CheckedTransition != 0) {
    const tBoxes b = ControlBoxes(this);
    rCursor.AddOffset(static_cast<float>(m_HorizOffset) - b.m_InLeft, static_cast<float>(m_VertOffset) - b.m_InTop);
    return;
  }
  const int32_t Left = m_pStyle ? m_pStyle->GetInternalLeft() : 0;
  const int32_t Top = m_pStyle ? m_pStyle->GetInternalTop() : 0;
  rCursor.AddOffset(static_cast<float>(m_HorizOffset - m_X - Left), static_cast<float>(m_VertOffset - m_Y - Top));
}

// ---------------------------------------------------------------------------
// Hit test
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::HitTest(const tMLCursorInfo& rCursor, bool RequireAllowHighlight, int32_t User) {
  // A hidden control hides its whole subtree.
  if (!GetVisibleIgnoringTransition()) return nullptr;
  const tInside Inside = IsPointInside(rCursor);
  const float X = rCursor.GetX();
  const float Y = rCursor.GetY();

  tMLCursorInfo Local = rCursor;
  TransformCursor(Local);
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
    if (tMLBaseControl* pHit = pChild->HitTest(Local, RequireAllowHighlight, User)) return pHit;

  if (Inside == INSIDE_False) return nullptr;
  if (RequireAllowHighlight && !GetAcceptHighlight(false, 0, false, true, User)) {
    // A scrolling control that refuses the highlight is still hit on its bar.
    if (!GetScrollV()) return nullptr;
    const int32_t InWidth = m_pStyle ? MLGeometry_InternalWidth(m_pStyle, m_Width) : m_Width;
    int32_t Right = m_X + (m_pStyle ? m_pStyle->GetInternalLeft() : 0) + InWidth;
    if (!GetHideScrollBar()) Right -= m_VScrollBarWidth;
    return X > static_cast<float>(Right) ? this : nullptr;
  }
  if (HowVisible(true) > 0) return nullptr;

  if (m_NumLinks < 0) LayOutLinksAsDrawn(this);
  if (m_NumLinks <= 0 || !m_pLinks) return this;
  // The text records its links where it draws them: on the screen (or the
  // plane of the 3D control it lies in), not in this control's parent.  The
  // cursor is taken back there, less every content offset the ancestors
  // added on the way down.
  const float DrawnX = X - rCursor.m_OffsetX;
  const float DrawnY = Y - rCursor.m_OffsetY;
  // The last link drawn lies on top.
  for (int32_t Link = m_NumLinks - 1; Link >= 0; --Link) {
    const tQF2DBox& rBox = m_pLinks[Link].m_Box;
    const float Left = static_cast<float>(MLGeometry_Int(rBox.TopLeft.X));
    const float Top = static_cast<float>(MLGeometry_Int(rBox.TopLeft.Y));
    const float Right = static_cast<float>(MLGeometry_Int(rBox.BotRight.X));
    const float Bottom = static_cast<float>(MLGeometry_Int(rBox.BotRight.Y));
    if (!HalfOpenInside(DrawnX, DrawnY, Left, Top, Right, Bottom)) continue;
    m_HighlightedLink = static_cast<int8_t>(Link);
    if (HowVisible(true) <= 0) return this;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------
void tMLBaseControl::GainFocus(int32_t User, bool ClosePreviewMenus) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  tMLBaseControl* const pRoot = GetRoot();
  tMLBaseControl* const pSub =
      GetCtrlType() == MENUITEM ? static_cast<tMLMenuItem*>(this)->GetSubMenu() : nullptr;
  if (pSub) {
    if (m_pSelectFn) {
      CallSelectFn(-1, pRoot, ACTION_OPENSUBMENU);
    } else {
      QFASSERT(pRoot->GetCtrlType() == MENU, "Expecting a menu");
      if (tMLSelectFunc* pRootFn = pRoot->GetSelectFn()) pRootFn->Call(this, nullptr, ACTION_OPENSUBMENU, User);
    }
    // A preview opens without its sound.
    tMLScreen::m_sMuteOpenMenu = true;
    tMLScreen::OpenMenu(User, pSub, pRoot, -1, nullptr, 0);
    tMLScreen::m_sMuteOpenMenu = false;
    return;
  }
  if (ClosePreviewMenus) tMLScreen::ClosePreviewMenus(0, 0);
  CallSelectFn(User, pRoot, ACTION_GAINEDFOCUS);
}

// ---------------------------------------------------------------------------
// Matrix and tree helpers
// ---------------------------------------------------------------------------
const msmatrix* tMLBaseControl::GetMatrix() {
  // Shared by every call: valid until the next one (main thread only).
  static msmatrix s_Result;
  // The frame the control is placed and drawn in: its nearest 3D ancestor's,
  // never its own.  A 3D control's own node already stands at the control's
  // centre; its separate world plot projects its corners, which are in the
  // parent's frame, through this matrix, and the frog's obstacle test asks
  // whether a world screen's 3D control is placed in an unmoved frame.
  for (tMLBaseControl* p = m_pParent; p; p = p->m_pParent) {
    if (p->GetCtrlType() != CONTROL3) continue;
    const int32_t Kind = tMLControl3::GetControl3Node(p);
    if (Kind == 0) continue;
    msmatrix M;
    bool bHave = false;
    if (tMLControl3::GetScreenSpace(p)) {
      if (const msmatrix* pScreen = tMenuLib::Get()->GetScreenSpaceMatrix(SCREEN_SPACE_DEPTH)) {
        M = *pScreen;
        bHave = true;
      }
    } else {
      tQFWorldNode_Base* pNode =
          Kind == NODE_WORLD ? tMLControl3::GetWorldNode(p) : (Kind == NODE_ANIM ? tMLControl3::GetAnimNode(p) : nullptr);
      const msmatrix* pNegate = tMLControl3::GetNegateMatrix(p);
      if (pNode && pNode->GetWorldMatrix() && pNegate) {
        QFMatrix_Multiply(&M, pNode->GetWorldMatrix(), pNegate);
        bHave = true;
      }
    }
    if (bHave) {
      msmatrix Half;
      QFMatrix_CreateIT(&Half, static_cast<float>(-(p->m_Width / 2)), static_cast<float>(-(p->m_Height / 2)), 0.0f);
      QFMatrix_Multiply(&s_Result, &M, &Half);
      return &s_Result;
    }
    break;
  }
  tMLScreen* pScreen = GetScreen();
  return pScreen ? pScreen->GetMatrix() : nullptr;
}

tMLBaseControl* tMLBaseControl::FindParentArea() {
  for (tMLBaseControl* p = this; p; p = p->m_pParent) {
    if (p->GetQuickNav() != NORMALNAV) return p;
    if (p->m_pStyle && p->m_pStyle->GetShortCutAction() == tMLStyle::SHORTCUTACTION_AREA) return p;
  }
  return nullptr;
}

tMLBaseControl* tMLBaseControl::GetParentControl3() {
  for (tMLBaseControl* p = m_pParent; p; p = p->m_pParent)
    if (p->GetCtrlType() == CONTROL3) return p;
  return nullptr;
}
