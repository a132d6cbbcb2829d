// The 3D control's rectangle mapped onto its world node, the drawing of its
// children in the frame of a node and of its models after them, and the
// pointer mapped into the control.
#include <cmath>

#include "MenuLib/MLControl3.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFLocator.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"

namespace {

// a / b, or Fallback where b is 0 (a box that would be infinite or NaN).
float DivOr(float a, float b, float Fallback) { return b != 0.0f ? a / b : Fallback; }

// The left edge of the screen in 2D units, less one unit.
constexpr int32_t SCREEN_CENTRE_X = 320;
// The depth clear of the separate plot: the depth only.
constexpr uint32_t CLEAR_DEPTH_ONLY = 12;
// The mesh sort of the separate plot: sort, draw and clear.
constexpr uint32_t SORT_DRAW_CLEAR = 7;

}  // namespace

// ---------------------------------------------------------------------------
// Scale and position
// ---------------------------------------------------------------------------
void tMLControl3::SetInternalSize(float W, float H, float D) {
  m_InternalWidth = W;
  m_InternalHeight = H;
  m_InternalDepth = D;
  CalculateScale();
}

void tMLControl3::CalculateScale() {
  if (!m_pWorldNode) return;
  const float W = static_cast<float>(m_Width);
  const float H = static_cast<float>(m_Height);
  const float iw = m_InternalWidth;
  const float ih = m_InternalHeight;
  const float id = m_InternalDepth;
  float sx = 1.0f, sy = 1.0f, sz = 1.0f;
  float bw = iw, bh = ih, bd = id;
  if (iw != 0.0f)
    sx = W / iw;
  else
    bw = W;
  if (ih != 0.0f) {
    sy = H / ih;
    if (iw == 0.0f) {
      sx = sy;
      bw = DivOr(W, sx, W);
    }
  } else {
    sy = sx;
    bh = DivOr(H, sy, H);
  }
  const float d = m_InitialDepth != 0.0f ? m_InitialDepth : (W < H ? W : H);
  if (id != 0.0f) {
    sz = d / id;
    if (iw == 0.0f && ih == 0.0f) {
      sx = sy = sz;
      bw = DivOr(W, sx, W);
      bh = DivOr(H, sy, H);
    }
  } else {
    bd = d;
  }
  const float f = GetParentControl3() ? 1.0f : -1.0f;
  m_pWorldNode->GetLocator().SetScale(sx, f * sy, f * sz);
  m_pWorldNode->SetDirty();
  if (tQFWorldProcessAPI* pAPI = m_pWorldNode->GetQFWorldProcessAPI())
    if (tQFWorldAPI_BoundingBox* pBox = dynamic_cast<tQFWorldAPI_BoundingBox*>(pAPI)) {
      tQFCullBox* pBound = pBox->GetBoundBox();
      pBound->m_Min = qfvector(-bw * 0.5f, -bh * 0.5f, -bd * 0.5f);
      pBound->m_Max = qfvector(bw * 0.5f, bh * 0.5f, bd * 0.5f);
    }
}

bool tMLControl3::SetVerticalPosition() {
  const bool Result = tMLBaseControl::SetVerticalPosition();
  CheckLinkedToScrenWorldNode();
  if (m_pDS[VAR_MATRIX]) {
    if (m_pWorldNode) {
      tQFLocator& rLocator = m_pWorldNode->GetLocator();
      rLocator.SetPosition(0.0f, 0.0f, 0.0f);
      rLocator.SetScale(1.0f, -1.0f, -1.0f);
      m_pWorldNode->SetDirty();
      if (tQFWorldAPI_BoundingBox* pBox = dynamic_cast<tQFWorldAPI_BoundingBox*>(m_pWorldNode->GetQFWorldProcessAPI())) {
        const float W = static_cast<float>(m_Width), H = static_cast<float>(m_Height);
        pBox->GetBoundBox()->m_Min = qfvector(-W * 0.5f, -H * 0.5f, -0.5f);
        pBox->GetBoundBox()->m_Max = qfvector(W * 0.5f, H * 0.5f, 0.5f);
      }
    }
  } else {
    UpdatePosition();
    CalculateScale();
  }
  return Result;
}

void tMLControl3::GetPlacingCorner(float& rX, float& rY) {
#if ORBIAN_RELEASE_BUILD
  int32_t X = m_X, Y = m_Y;
  if (m_pParent && m_pParent->GetCtrlType() != CONTROL3) {
    X -= m_pParent->GetHorizOffset();
    Y -= m_pParent->GetVertOffset();
  }
  rX = static_cast<float>(X);
  rY = static_cast<float>(Y);
#else
  rX = static_cast<float>(GetScreenX());
  rY = static_cast<float>(GetScreenY());
  // The screen position counts from the screen, while a nested control is
  // placed and drawn in its nearest 3D ancestor's frame: its corner is taken
  // relative to the ancestor's, as the release build's position within the
  // parent already is.
  if (tMLBaseControl* pParent3 = GetParentControl3()) {
    rX -= static_cast<float>(pParent3->GetScreenX());
    rY -= static_cast<float>(pParent3->GetScreenY());
  }
#endif
}

void tMLControl3::UpdatePosition() {
#if ORBIAN_RELEASE_BUILD
  const bool Place = m_UpdatePosition;
#else
  const bool Place = true;
#endif
  if (Place && m_pWorldNode) {
    tQFLocator& rLocator = m_pWorldNode->GetLocator();
    const qfvector* pPos = rLocator.GetPosition();
    const float z = pPos ? pPos->Z : 0.0f;
    float x, y;
    GetPlacingCorner(x, y);
    if (tMLBaseControl* pParent3 = GetParentControl3()) {
      // This node hangs under the ancestor's, which stands at its centre.
      x = x - static_cast<float>(pParent3->m_Width / 2);
      y = static_cast<float>(pParent3->m_Height / 2) - y - static_cast<float>(m_Height);
    }
    rLocator.SetPosition(x + m_Width * 0.5f, y + m_Height * 0.5f, z);
    m_pWorldNode->SetDirty();
  }
  tMLBaseControl::UpdatePosition();
#if ORBIAN_RELEASE_BUILD
  m_PositionSet = true;
#endif
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
uint8_t tMLControl3::Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) {
  if (m_Node == NODE_NONE) return tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);

  const msmatrix* pOld3D = QF2D_Get3D();
  msmatrix Saved3D;
  if (pOld3D) Saved3D = *pOld3D;
  const int16_t SavedOffsetX = m_RenderOffsetX;
  const int16_t SavedOffsetY = m_RenderOffsetY;

  const float W = static_cast<float>(m_Width), H = static_cast<float>(m_Height);
  const int16_t InternalLeft = m_pStyle ? m_pStyle->GetInternalLeft() : 0;
  const int16_t InternalTop = m_pStyle ? m_pStyle->GetInternalTop() : 0;
  m_RenderOffsetX = static_cast<int16_t>(static_cast<int32_t>(-m_X - InternalLeft - W * 0.5f));
  m_RenderOffsetY = static_cast<int16_t>(static_cast<int32_t>(-m_Y - H * 0.5f - InternalTop));

  msmatrix M = *QFMatrix_GetUnity();
  if (m_ScreenSpace) {
    if (const msmatrix* pScreen = tMenuLib::Get() ? tMenuLib::Get()->GetScreenSpaceMatrix(SCREEN_SPACE_DEPTH) : nullptr)
      M = *pScreen;
  } else if (tQFWorldNode_List* pNode = m_Node == NODE_WORLD ? m_pWorldNode : m_pAnimNode) {
    QFMatrix_Multiply(&M, pNode->GetWorldMatrix(), &m_Negate);
  }
  if (m_pDS[VAR_MATRIX] && m_pDS[VAR_ORIGIN]) {
    const int32_t Horiz = m_Origin.GetHoriz(), Vert = m_Origin.GetVert();
    const float x = Horiz == 0 ? W * 0.5f : (Horiz == 2 ? -W * 0.5f : 0.0f);
    const float y = Vert == 0 ? H * 0.5f : (Vert == 2 ? -H * 0.5f : 0.0f);
    msmatrix T = *QFMatrix_GetUnity();
    QFMatrix_CreateIT(&T, x, y, 0.0f);
    msmatrix Shifted = M;
    QFMatrix_Multiply(&Shifted, &M, &T);
    QF2D_Set3D(&Shifted);
  } else {
    QF2D_Set3D(&M);
  }

  const bool ClipSaved = m_sbSoftwareClip;
  const tQF2DBox SavedClip = m_sClipBox;
  SetClipZone(nullptr);

  const uint8_t Result = tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);

  QF2D_Set3D(pOld3D ? &Saved3D : nullptr);
  if (ClipSaved) SetClipZone(&SavedClip);
  m_RenderOffsetX = SavedOffsetX;
  m_RenderOffsetY = SavedOffsetY;

#if ORBIAN_RELEASE_BUILD
  if (m_SeperateWorldPlot && m_PositionSet) RenderModel();
#else
  if (m_SeperateWorldPlot) RenderModel();
#endif
  return Result;
}

void tMLControl3::Render(uint32_t ModulateColour) {
  if (!m_pRender || m_pRender->Call(this, ModulateColour)) tMLBaseControl::Render(ModulateColour);
}

void tMLControl3::TestCoord(const msmatrix* pMatrix, float X, float Y, tQF2DBox& rMinMax) {
  const qfvector Point(X, Y, 0.0f);
  qfvector World(0.0f, 0.0f, 0.0f);
  QFVector_TransformCoord(&World, &Point, pMatrix ? pMatrix : QFMatrix_GetUnity());
  qfvector Screen(0.0f, 0.0f, 0.0f);
  float InverseW = 0.0f;
  QFCamera_WorldToScreen(&World, &Screen, &InverseW);
  if (Screen.X < rMinMax.TopLeft.X) rMinMax.TopLeft.X = Screen.X;
  if (Screen.Y < rMinMax.TopLeft.Y) rMinMax.TopLeft.Y = Screen.Y;
  if (Screen.X > rMinMax.BotRight.X) rMinMax.BotRight.X = Screen.X;
  if (Screen.Y > rMinMax.BotRight.Y) rMinMax.BotRight.Y = Screen.Y;
}

void tMLControl3::RenderModel() {
  tQF2DBox MinMax;
  MinMax.Set(100000.0f, 100000.0f, -100000.0f, -100000.0f);
  float x, y;
  GetPlacingCorner(x, y);
  const float W = static_cast<float>(m_Width), H = static_cast<float>(m_Height);
  const msmatrix* pMatrix = GetMatrix();
  TestCoord(pMatrix, x, y, MinMax);
  TestCoord(pMatrix, x + W, y, MinMax);
  TestCoord(pMatrix, x + W, y + H, MinMax);
  TestCoord(pMatrix, x, y + H, MinMax);
  const int32_t LeftEdge = SCREEN_CENTRE_X - MSCamera_GetDisplayWidth() / 2 + 1;
  if (MinMax.BotRight.X < static_cast<float>(LeftEdge)) return;
  QF2D_ClearRegion(&MinMax, 0, CLEAR_DEPTH_ONLY);
  qfcamera* pCamera = QFCamera_GetCurrent();
  if (!m_pAnimNode || !pCamera) return;
  m_pAnimNode->GetWorldMatrix();
  // The menu is drawn with re-skinning off, and nothing else draws the
  // models under this control: a skinned one (a frog placed under an
  // anchor) is skinned again here, once a frame, or it keeps the pose of its
  // first draw for ever.
  const bool bReskin = tQFModel::ReskinningEnabled();
  tQFModel::EnableReskinning(true);
  tQFBinSort* pSaved = tQFBinSort::GetSortBin();
  tQFBinSort::SetSortBin(&m_SortBin);
  m_pAnimNode->ProcessWorld(pCamera, false);
  tQFBinSort::SortMeshList(SORT_DRAW_CLEAR);
  tQFBinSort::SetSortBin(pSaved);
  tQFModel::EnableReskinning(bReskin);
}

// ---------------------------------------------------------------------------
// The pointer
// ---------------------------------------------------------------------------
void tMLControl3::TransformCursor(tMLCursorInfo& rCursor) {
  const float HalfW = m_Width * 0.5f, HalfH = m_Height * 0.5f;
  if (m_ScreenSpace) {
    const msmatrix* pScreen = tMenuLib::Get() ? tMenuLib::Get()->GetScreenSpaceMatrix(SCREEN_SPACE_DEPTH) : nullptr;
    msmatrix M = pScreen ? *pScreen : *QFMatrix_GetUnity();
    rCursor.ResetCursor();
    rCursor.TransformCursor(&M);
    rCursor.AddOffset(HalfW, HalfH);
    return;
  }
  if (m_Node == NODE_NONE || !m_pWorldNode || !m_pAnimNode) {
    tMLBaseControl::TransformCursor(rCursor);
    return;
  }
  // The node's place under the node the cursor already stands in, flipped
  // into the menu's frame: the same frame the children are drawn in.
  m_pAnimNode->GetWorldMatrix();
  msmatrix Local = *QFMatrix_GetUnity();
  if (const msmatrix* pWorld = m_pWorldNode->GetLocator().GetMatrix()) QFMatrix_Copy(&Local, pWorld);
  if (m_Node == NODE_ANIM)
    if (const msmatrix* pAnim = m_pAnimNode->GetLocator().GetMatrix()) QFMatrix_Multiply(&Local, &Local, pAnim);
  msmatrix M = *QFMatrix_GetUnity();
  QFMatrix_Multiply(&M, &Local, &m_Negate);
  rCursor.TransformCursor(&M);
  rCursor.AddOffset(HalfW, HalfH);
}

tMLBaseControl::tInside tMLControl3::IsPointInside(const tMLCursorInfo& rCursor) {
  if (!m_pWorldNode) return INSIDE_False;
  tQFWorldAPI_BoundingBox* pBox = dynamic_cast<tQFWorldAPI_BoundingBox*>(m_pWorldNode->GetQFWorldProcessAPI());
  if (!pBox) return INSIDE_False;
  qfvector Dir(0.0f, 0.0f, 0.0f);
  rCursor.GetDirection(&Dir);
  Dir = qfvector(Dir.X * 10.0f, Dir.Y * 10.0f, Dir.Z * 10.0f);
  tQFCullBox Box = *pBox->GetBoundBox();
  // The bounding box is in the node's own units: a control whose "Scale"
  // gives its model's size draws that model scaled onto its rectangle, so the
  // box is scaled the same way before it is compared with the pointer, which
  // stands in the menu's units.  Without a scale (the node's own scale 1) the
  // box is the control's rectangle already.  Unscaled, a unit-wide puzzle box
  // drawn 240 units wide could only be picked within half a unit of its
  // centre.
  if (const qfvector* pScale = m_pWorldNode->GetLocator().GetScale()) {
    const float sx = std::fabs(pScale->X), sy = std::fabs(pScale->Y);
    if (std::isfinite(sx) && sx > 0.0f) {
      Box.m_Min.X *= sx;
      Box.m_Max.X *= sx;
    }
    if (std::isfinite(sy) && sy > 0.0f) {
      Box.m_Min.Y *= sy;
      Box.m_Max.Y *= sy;
    }
  }
  const float cx = m_X + m_Width * 0.5f, cy = m_Y + m_Height * 0.5f;
  Box.m_Min.X += cx;
  Box.m_Max.X += cx;
  Box.m_Min.Y += cy;
  Box.m_Max.Y += cy;
  Box.m_Min.Z = -1.0f;
  Box.m_Max.Z = 1.0f;
  return IntersectLineBox(rCursor.GetStart(), &Dir, Box) ? INSIDE_Internals : INSIDE_False;
}

bool tMLControl3::IntersectLineBox(const qfvector* pvLineStart, const qfvector* pvLineDir, const tQFCullBox& rBox) {
  const qfvector& S = *pvLineStart;
  const qfvector& D = *pvLineDir;
  const float Start[3] = {S.X, S.Y, S.Z};
  const float Dir[3] = {D.X, D.Y, D.Z};
  const float Min[3] = {rBox.m_Min.X, rBox.m_Min.Y, rBox.m_Min.Z};
  const float Max[3] = {rBox.m_Max.X, rBox.m_Max.Y, rBox.m_Max.Z};
  // z faces, then y faces, then x faces: the maximum plane first.
  for (int32_t Axis = 2; Axis >= 0; --Axis) {
    if (Dir[Axis] == 0.0f) continue;
    const int32_t A = (Axis + 1) % 3, B = (Axis + 2) % 3;
    for (const float Plane : {Max[Axis], Min[Axis]}) {
      const float t = (Plane - Start[Axis]) / Dir[Axis];
      if (!(t >= 0.0f && t <= 1.0f)) continue;
      const float PA = Start[A] + t * Dir[A], PB = Start[B] + t * Dir[B];
      if (PA >= Min[A] && PA <= Max[A] && PB >= Min[B] && PB <= Max[B]) return true;
    }
  }
  return false;
}
