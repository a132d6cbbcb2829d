// The scene-graph viewer of a container: records of its subtree laid out by
// a small force step each frame and drawn as coloured lines with labels.
#include "QFWorld/QFWorldTreeViewer.h"

#include <cmath>
#include <utility>
#include <vector>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

// Zoom factor applied to line lengths and to the pan; DisplayTree keeps it between 0.1 and 32,
// which also keeps its division by the scale away from zero.
float tQFWorldTreeViewer::WorldScale = 1.0f;
// The pan is held unscaled in WorldPos; SWorldPos is the same pan times WorldScale, and only that
// one places the root.
qfvector tQFWorldTreeViewer::WorldPos(0.0f, 0.0f, 0.0f);
qfvector tQFWorldTreeViewer::SWorldPos(0.0f, 0.0f, 0.0f);
qfvector tQFWorldTreeViewer::ScreenCtr(0.0f, 0.0f, 0.0f);
// The limit is inclusive and the root is depth 0, so 4 draws five levels.
int32_t tQFWorldTreeViewer::s_MaxDepth = 4;
bool tQFWorldTreeViewer::s_DrawLeaves = false;
// Lives for one frame: DisplayTree sets it on a button press and clears it after the frame is
// drawn.
int32_t tQFWorldTreeViewer::TreeKick = 0;
float tQFWorldTreeViewer::Closest = 10000.0f;
_SCD_Tree* tQFWorldTreeViewer::FocusNode = nullptr;

namespace {

using tView = tQFWorldTreeViewer;

constexpr float SCALE_FACTOR = 0.4f;
constexpr float WORLD_POS_SCALE = 16.0f;
constexpr float FOCUS_RADIUS = 40.0f;
constexpr uint32_t BLACK_COLOR = 0x000000FF;
constexpr uint32_t ON_SCREEN_COLOR = 0x8080FFFF;
constexpr uint32_t UNSCISSORED_COLOR = 0x00FF00FF;
constexpr uint32_t SCISSORED_COLOR = 0xAFAF00FF;
constexpr uint32_t CULLED_COLOR = 0xFF0000FF;
constexpr uint32_t UNUSED_COLOR = 0x5F5F5FFF;
constexpr uint32_t SELECTED_COLOR = 0xFFFFFFFF;
constexpr uint32_t CLEAR_COLOUR = 0x88;
constexpr uint32_t CROSS_COLOUR = 0xFF4040FF;
// Tick count of the previous frame, kept between frames so that the pan and zoom steps follow
// elapsed time and not frame rate.
uint32_t s_LastTime = 0;

float Length(const qfvector& v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }

// The unit vector of v; a zero-length (or not finite) vector has none and
// contributes nothing.
qfvector Unit(const qfvector& v) {
  const float l = Length(v);
  // The negated test also catches NaN, which compares false with everything, while isfinite
  // catches a length whose squares overflowed to infinity.
  if (!(l > 0.0f) || !std::isfinite(l)) return qfvector(0.0f, 0.0f, 0.0f);
  return qfvector(v.X / l, v.Y / l, v.Z / l);
}

// A draw of 7500 gives 7.5 with Offset 0 and 2.5 with Offset 5, so the offset decides how far the
// result can lean to negative values. Z stays 0, which keeps the whole layout in one plane.
qfvector RandomDirection(float Offset) {
  const float x = static_cast<float>(QFAlgebra_Rnd(10000)) / 1000.0f - Offset;
  const float y = static_cast<float>(QFAlgebra_Rnd(10000)) / 1000.0f - Offset;
  return qfvector(x, y, 0.0f);
}

// A false answer hides the whole subtree, since both drawing walks pass it on to WalkRecords.
bool Shown(const _SCD_Tree* p, int32_t Depth) {
  return Depth <= tView::s_MaxDepth && (p->NumConnections > 0 || tView::s_DrawLeaves);
}

void Line(const qfvector& a, const qfvector& b, uint32_t Colour) {
  const tQF2DCoord s{a.X, a.Y}, e{b.X, b.Y};
  QF2D_PlotLine(&s, &e, Colour, 2.0f);
}

// One record: its name, a random direction, its children counted and its
// child array claimed (filled by the caller).
_SCD_Tree* NewRecord(_SCD_Tree* pParent, tQFWorldNode_Base* pNode) {
  _SCD_Tree* p = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "QFWorldTreeViewer.cpp") _SCD_Tree();
  if (!p) return nullptr;
  p->Name = pNode->GetName();
  p->Vector = Unit(RandomDirection(0.0f));
  p->Force = qfvector(0.0f, 0.0f, 0.0f);
  p->pParent = pParent;
  // The scene node is only pointed to, so it must outlive the record; DeleteTree frees records and
  // leaves the scene alone.
  p->SceneNode = pNode;
  p->LineColor = UNUSED_COLOR;
  p->Cull = QFCULL_UNDEFINED;
  int32_t n = 0;
  // GetNext takes no cursor, so the walk must run to its end before another walk of the same node
  // begins.
  for (tQFWorldNode_Base* c = pNode->GetFirst(); c; c = pNode->GetNext()) ++n;
  if (n > 0) {
    p->Nodes = new (XQMEM_NORMAL, __LINE__, "QFWorldTreeViewer.cpp") _SCD_Tree*[n]();
    // The count is set only once the array exists, so a failed claim leaves a record that every
    // later walk treats as a leaf.
    if (p->Nodes) p->NumConnections = n;
  }
  return p;
}

// The force step over one record's children.
void BalanceOne(int32_t Depth, _SCD_Tree* pNode) {
  const int32_t n = pNode->NumConnections;
  // This is the length of the line that leads to this record, before zoom. With two or more
  // children it is 120 at the root and 40 at depth 2 (120 / 3); with one child or none, depth 2
  // gives about 6.7.
  pNode->MaxRadius = (n > 1 ? 120.0f : 20.0f) / static_cast<float>(Depth + 1);
  for (int32_t i = 0; i < n; ++i) {
    _SCD_Tree* a = pNode->Nodes[i];
    a->Force = qfvector(0.0f, 0.0f, 0.0f);
    for (int32_t j = 0; j < n; ++j) {
      _SCD_Tree* b = pNode->Nodes[j];
      // Leaves push nobody, so only siblings that have children of their own spread the others
      // apart.
      if (j == i || b->NumConnections == 0) continue;
      if (tView::TreeKick) {
        // A kick replaces the push with a new random direction. A child whose siblings are all
        // leaves never gets here and keeps its direction.
        a->Vector = RandomDirection(5.0f);
        continue;
      }
      const qfvector d(b->Vector.X - a->Vector.X, b->Vector.Y - a->Vector.Y, b->Vector.Z - a->Vector.Z);
      const qfvector u = Unit(d);
      // The force points at the sibling and AffectTree subtracts it, so a positive k drives the
      // two apart. At a distance of 2, k is 6 and the child moves 0.06 away before it is made unit
      // length again.
      const float k = 8.0f - Length(d);
      a->Force += qfvector(u.X * k, u.Y * k, u.Z * k);
    }
    // Subtracting this force turns each child towards its parent's own direction, so branches grow
    // outwards and do not fold back. The root has no direction to pass on and is left out.
    if (pNode->pParent) {
      const qfvector u = Unit(qfvector(-pNode->Vector.X, -pNode->Vector.Y, -pNode->Vector.Z));
      const float k = 16.0f - Length(pNode->Vector);
      a->Force += qfvector(u.X * k, u.Y * k, u.Z * k);
    }
  }
}

// Calls Visit(Depth, Record) on each record from pRoot (depth 0) down, a
// record before its children and the children in order, as a recursive walk
// would; a false answer skips the record's children.  An explicit stack, so
// a chain of records of any length is walked without recursion.
template <typename tVisit>
void WalkRecords(_SCD_Tree* pRoot, tVisit Visit) {
  std::vector<std::pair<int32_t, _SCD_Tree*>> Stack{{0, pRoot}};
  while (!Stack.empty()) {
    // The pair is copied, not referenced, because pop_back destroys the stack's entry while Depth
    // and p are still needed.
    const auto [Depth, p] = Stack.back();
    Stack.pop_back();
    if (!Visit(Depth, p)) continue;
    // Children are pushed last to first so that the first one is popped first.
    for (int32_t i = p->NumConnections - 1; i >= 0; --i) Stack.push_back({Depth + 1, p->Nodes[i]});
  }
}

void BalanceTree(_SCD_Tree* pRoot) {
  WalkRecords(pRoot, [](int32_t Depth, _SCD_Tree* p) {
    BalanceOne(Depth, p);
    return true;
  });
}

// Runs after BalanceTree has finished, so every force was measured before any record moved here.
// The root itself is never moved, and making each vector unit length again means a step changes
// direction, not line length.
void AffectTree(_SCD_Tree* pRoot) {
  std::vector<_SCD_Tree*> Stack{pRoot};
  while (!Stack.empty()) {
    _SCD_Tree* p = Stack.back();
    Stack.pop_back();
    for (int32_t i = 0; i < p->NumConnections; ++i) {
      _SCD_Tree* c = p->Nodes[i];
      c->Force = qfvector(c->Force.X * 0.01f, c->Force.Y * 0.01f, c->Force.Z * 0.01f);
      c->Vector = Unit(qfvector(c->Vector.X - c->Force.X, c->Vector.Y - c->Force.Y, c->Vector.Z - c->Force.Z));
      Stack.push_back(c);
    }
  }
}

uint32_t ColourOf(tQFCullResult Cull, uint32_t Keep) {
  switch (Cull) {
    case QFCULL_CULLED: return CULLED_COLOR;
    case QFCULL_SCISSORED: return SCISSORED_COLOR;
    case QFCULL_UNSCISSORED: return UNSCISSORED_COLOR;
    case QFCULL_ONSCREEN: return ON_SCREEN_COLOR;
    // Any other result keeps the colour the record already had, which is UNUSED_COLOR until a
    // first known result arrives.
    default: return Keep;
  }
}

// The lines from each shown record's parent (the root's from Origin), its
// cull colour, and the record nearest the focus cross.
void DrawTreeLines(const qfvector& Origin, _SCD_Tree* pRoot) {
  WalkRecords(pRoot, [&](int32_t Depth, _SCD_Tree* p) {
    if (!Shown(p, Depth)) return false;
    // The parent was visited earlier in this walk, so its DrawPos already belongs to this frame.
    // The root takes Origin because it may have no parent.
    const qfvector& From = Depth == 0 ? Origin : p->pParent->DrawPos;
    p->Cull = p->SceneNode->IsVisible(QFCULL_UNDEFINED, QFCamera_GetCurrent());
    p->LineColor = ColourOf(p->Cull, p->LineColor);
    // The minus sign draws a record opposite to its Vector: with MaxRadius 40, scale 2 and Vector
    // (0.6, 0.8), the offset is (-48, -64).
    const float r = -p->MaxRadius * tView::WorldScale;
    p->Position = qfvector(p->Vector.X * r, p->Vector.Y * r, p->Vector.Z * r);
    p->DrawPos = qfvector(From.X + p->Position.X, From.Y + p->Position.Y, From.Z + p->Position.Z);
    Line(From, p->DrawPos, p->LineColor);
    const float d = Length(qfvector(p->DrawPos.X - tView::ScreenCtr.X, p->DrawPos.Y - tView::ScreenCtr.Y,
                                    p->DrawPos.Z - tView::ScreenCtr.Z));
    if (d < tView::Closest) {
      tView::Closest = d;
      tView::FocusNode = p;
    }
    return true;
  });
}

void DrawTreeText(_SCD_Tree* pRoot) {
  WalkRecords(pRoot, [](int32_t Depth, _SCD_Tree* p) {
    // The same test as in DrawTreeLines, so a label is drawn only where that walk has just set
    // DrawPos.
    if (!Shown(p, Depth)) return false;
    const char* pName = p->Name ? p->Name : "";
    const float x = p->DrawPos.X - QFFont_GetWidth(nullptr, pName, nullptr) / 2.0f;
    const float y = p->DrawPos.Y - QFFont_GetHeight(nullptr, true) / 2.0f;
    // A black copy one unit up and left goes first, so the coloured text lands on top of it and
    // stands out from the lines.
    QFFont_PlotI(nullptr, 0, BLACK_COLOR, pName, x - 1.0f, y - 1.0f);
    QFFont_PlotI(nullptr, 0, p == tView::FocusNode ? SELECTED_COLOR : p->LineColor, pName, x, y);
    return true;
  });
}

void DrawLegend() {
  const struct {
    const char* m_pText;
    uint32_t m_Colour;
  } Legend[] = {{"OnScreen", ON_SCREEN_COLOR},       {"UnscisoredColor", UNSCISSORED_COLOR},
                {"ScisoredColor", SCISSORED_COLOR},  {"CulledColor", CULLED_COLOR},
                {"UnusedColor", UNUSED_COLOR},       {"SelectedColor", SELECTED_COLOR}};
  float y = 256.0f;
  for (const auto& l : Legend) {
    QFFont_PlotI(nullptr, 0, l.m_Colour, l.m_pText, 20.0f, y);
    y += 16.0f;
  }
}

void ClearScreen() { QFScreen_Clear(CLEAR_COLOUR, 0xF, 0xF); }

// A float that is not finite counts as 0.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// Returns a tree that the caller must free with DeleteTree, or null when not even the root record
// could be claimed.
_SCD_Tree* tQFWorldTreeViewer::GatherTreeInfo(_SCD_Tree* pParent, tQFWorldNode_Base* pNode) {
  _SCD_Tree* pRoot = NewRecord(pParent, pNode);
  if (!pRoot) return nullptr;
  std::vector<_SCD_Tree*> Stack{pRoot};
  std::vector<tQFWorldNode_Base*> Children;
  while (!Stack.empty()) {
    _SCD_Tree* p = Stack.back();
    Stack.pop_back();
    // Each node's own walk ends before its children's records start theirs.
    Children.clear();
    for (tQFWorldNode_Base* c = p->SceneNode->GetFirst(); c; c = p->SceneNode->GetNext()) Children.push_back(c);
    int32_t Kept = 0;
    // NumConnections is the room in Nodes as counted by NewRecord, so the bound keeps writes
    // inside the array, and at 0 nothing is stored.
    for (size_t k = 0; k < Children.size() && Kept < p->NumConnections; ++k) {
      // A child whose record could not be claimed is left out.
      if (_SCD_Tree* pChild = NewRecord(p, Children[k])) {
        p->Nodes[Kept++] = pChild;
        Stack.push_back(pChild);
      }
    }
    // Shrinking the count to what was stored keeps null entries out of every later walk.
    p->NumConnections = Kept;
  }
  return pRoot;
}

void tQFWorldTreeViewer::DeleteTree(_SCD_Tree* pRecord) {
  std::vector<_SCD_Tree*> Stack;
  if (pRecord) Stack.push_back(pRecord);
  while (!Stack.empty()) {
    _SCD_Tree* p = Stack.back();
    Stack.pop_back();
    // The children are put on the stack before their array is freed, since afterwards nothing else
    // would lead to them.
    for (int32_t i = 0; i < p->NumConnections; ++i) Stack.push_back(p->Nodes[i]);
    if (p->Nodes) QFDeleteArray(p->Nodes);
    QFDelete(p);
  }
}

void tQFWorldTreeViewer::ProcessTreeFrame(_SCD_Tree* pRoot) {
  Line(qfvector(ScreenCtr.X - 40.0f, ScreenCtr.Y, 0.0f), qfvector(ScreenCtr.X + 40.0f, ScreenCtr.Y, 0.0f),
       CROSS_COLOUR);
  Line(qfvector(ScreenCtr.X, ScreenCtr.Y - 40.0f, 0.0f), qfvector(ScreenCtr.X, ScreenCtr.Y + 40.0f, 0.0f),
       CROSS_COLOUR);
  BalanceTree(pRoot);
  AffectTree(pRoot);
  // A zero direction puts the root exactly on Origin, whatever its MaxRadius.
  pRoot->Vector = qfvector(0.0f, 0.0f, 0.0f);
  const qfvector Origin(ScreenCtr.X + SWorldPos.X, ScreenCtr.Y + SWorldPos.Y, ScreenCtr.Z + SWorldPos.Z);
  Closest = 10000.0f;
  DrawTreeLines(Origin, pRoot);
  // Closest starts each frame at 10000, so if no record was drawn within 40 units of the cross,
  // last frame's focus is dropped before the labels are coloured.
  if (Closest > FOCUS_RADIUS) FocusNode = nullptr;
  DrawTreeText(pRoot);
  DrawLegend();
}

// ---------------------------------------------------------------------------
// The browser's row and the viewer's loop
// ---------------------------------------------------------------------------
void tQFWorldNode_List::DebugSelectAsset(tQFAssetDebugList& rList) {
  // DisplayTree casts the user pointer straight back to tQFWorldNode_List, so it must be passed as
  // exactly that type.
  rList.AddRow(tQFAssetDebug::DisplayAsset, DisplayTree, this, nullptr, "Display Tree");
}

tQFAssetDebugList::RetType tQFWorldNode_List::DisplayTree(void* pUserData) {
  tQFWorldNode_List* pList = static_cast<tQFWorldNode_List*>(pUserData);
  tQFInput::tUser* pUser = tQFInput::Get()->GetUser(0);
  // Waits until no button reads as pressed, so that a press made before the viewer opened is not
  // taken as one of its commands.
  while (pUser->ReadInput()->m_Pressed) {
    ClearScreen();
    QFScreen_Ready();
  }
  pList->PreserveInvisInfoForDebug(QFCamera_GetCurrent());
  // The tree is a snapshot taken once: nodes added later do not appear, and the nodes it points to
  // must stay alive until the loop ends.
  _SCD_Tree* pRoot = tView::GatherTreeInfo(nullptr, pList);
  if (!pRoot) return tQFAssetDebugList::RETTYPE_NONE;
  const float TickTenths = 0.1f * static_cast<float>(QFSys_GetFastTimeFrequency());
  for (;;) {
    const uint32_t Now = QFSys_GetFastTime();
    // Time is counted in tenths of a second, and the unsigned subtraction stays right when the
    // tick counter wraps.
    const float dt = TickTenths > 0.0f ? static_cast<float>(Now - s_LastTime) / TickTenths : 0.0f;
    s_LastTime = Now;
    ClearScreen();
    const tQFInput::tReadData* pRead = pUser->ReadInput();
    const float* a = pRead->m_AnalogueValues;
    tView::WorldScale += Finite((a[tQFInput::INDEX_WINGLEFT] - a[tQFInput::INDEX_WINGRIGHT]) * SCALE_FACTOR * dt);
    if (tView::WorldScale < 0.1f) tView::WorldScale = 0.1f;
    if (tView::WorldScale > 32.0f) tView::WorldScale = 32.0f;
    tView::SWorldPos = qfvector(tView::WorldPos.X * tView::WorldScale, tView::WorldPos.Y * tView::WorldScale,
                                tView::WorldPos.Z * tView::WorldScale);
    // Dividing by the scale keeps the speed on screen the same at any zoom: at scale 4 a full push
    // with dt 1 adds 4 here, which SWorldPos turns back into 16.
    tView::WorldPos.X += Finite(WORLD_POS_SCALE * dt * (a[tQFInput::INDEX_RIGHT] - a[tQFInput::INDEX_LEFT]) /
                                tView::WorldScale);
    tView::WorldPos.Y += Finite(WORLD_POS_SCALE * dt * (a[tQFInput::INDEX_DOWN] - a[tQFInput::INDEX_UP]) /
                                tView::WorldScale);
    const uint32_t Pressed = pRead->m_Pressed;
    if (Pressed & tQFInput::ACTION_BUTTON4) tView::TreeKick = 1;
    if (Pressed & tQFInput::ACTION_BUTTON3) {
      tView::WorldPos = qfvector(0.0f, 0.0f, 0.0f);
      tView::WorldScale = 1.0f;
    }
    if (Pressed & tQFInput::ACTION_BACK) break;
    const char* pTitle = "Scene Graph Viewer";
    QFFont_PlotI(nullptr, 0, 0xFFFFFFFF, pTitle, 320.0f - QFFont_GetWidth(nullptr, pTitle, nullptr) / 2.0f, 20.0f);
    tView::ProcessTreeFrame(pRoot);
    QFScreen_Ready();
    tView::TreeKick = 0;
  }
  tView::DeleteTree(pRoot);
  return tQFAssetDebugList::RETTYPE_NONE;
}
