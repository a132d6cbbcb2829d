// The 3D control: its record, nodes, link to the screen's scene graph,
// visibility, control variables and copying.
#include "MenuLib/MLControl3.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "MenuLib/MLAnimControlBase.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

// The extra last entry is a null, so the list can be walked without knowing VAR_MAX.
const char* const tMLControl3::XMLTags[VAR_MAX + 1] = {"Models", "Matrix", "ReplaceTexture", "UVs", "Origin", nullptr};

int32_t tMLControl3::s_SequenceNum = 0;
tQFBinSort tMLControl3::m_SortBin;
tMLControl3::tEventInfo tMLControl3::s_EventInfo = {0, 0, nullptr};
// Holds no usable value until Initialise has filled it.
msmatrix tMLControl3::m_Negate;

namespace {

// Node flag: the world matrix is under the parent's.
constexpr uint32_t NODE_FLAGS = 0x10;
// The sizes of the control's own sort bin.
constexpr int32_t SORT_BIN_SIZE = 256;
constexpr int32_t SORT_BIN_MESHES = 32;

// A heap copy of a text (null for null).
char* HeapCopy(const char* pText) {
  // The caller owns the copy and gives it back with HeapFree. Null also comes back when the memory
  // cannot be claimed, so a null result does not prove that the text was null.
  if (!pText) return nullptr;
  const size_t Length = std::strlen(pText);
  char* p = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, __FILE__));
  if (p) std::memcpy(p, pText, Length + 1);
  return p;
}

// Takes the pointer by reference and clears it, so a second call on the same pointer does nothing.
void HeapFree(char*& rpText) {
  if (rpText) tXQMem::Release(rpText);
  rpText = nullptr;
}

// The node of that path (found or made), with its bounding box of the same
// path as its process interface, flag 0x10; one reference held on each.
tQFWorldNode_List* MakeNode(const char* pPath) {
  tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pPath);
  if (!pNode) return nullptr;
  pNode->SetFlags(NODE_FLAGS);
  // If the box cannot be had, the node is still returned, with the process interface it already
  // had, if any.
  if (tQFWorldAPI_BoundingBox* pBox = tQFAssetPool::FindOrCreate<tQFWorldAPI_BoundingBox>(pPath)) {
    // A node found again may still carry the box it had: one reference each.
    if (tQFWorldProcessAPI* pOld = pNode->GetQFWorldProcessAPI())
      if (pOld->GetAsset() == pBox) pBox->DecRef();
    pNode->SetQFWorldProcessAPI(pBox, true);
  }
  return pNode;
}

// Releases a node's process interface and then the node itself.
void ReleaseNode(tQFWorldNode_List* pNode) {
  // The interface is read before it is detached, because afterwards the node no longer leads to
  // it. Its asset is released once the node has let go of it, and the node itself goes last.
  tQFWorldProcessAPI* pAPI = pNode->GetQFWorldProcessAPI();
  pNode->SetQFWorldProcessAPI(nullptr, true);
  if (pAPI && pAPI->GetAsset()) pAPI->GetAsset()->SafeRelease();
  pNode->SafeRelease();
}

// Destroys a controller the factory made (null: none) and clears the pointer.
void DestroyController(tMLAnimControlBase*& rpCtrl) {
  if (rpCtrl) QFDelete(rpCtrl);
  rpCtrl = nullptr;
}

// "Anim_" before the last component of the path (cut to the path limit).
void AnimNodePath(const char* pName, char* pOut, int32_t Size) {
  // pLast ends up behind the last slash of either kind. For "Menu/Hud/Ship" it points at "Ship", 9
  // characters in; those 9 are copied as they are, giving "Menu/Hud/Anim_Ship". A name without a
  // slash, "Ship", gives "Anim_Ship".
  const char* pLast = pName;
  for (const char* p = pName; *p; ++p)
    if (*p == '/' || *p == '\\') pLast = p + 1;
  std::snprintf(pOut, static_cast<size_t>(Size), "%.*sAnim_%s", static_cast<int>(pLast - pName), pName, pLast);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
tMLControl3::tMLControl3(const char* pName, tMLStyle* pStyle)
    : tMLBaseControl(pName, pStyle, CONTROL3, true),
      m_pRender(nullptr),
      m_pPreMove(nullptr),
      m_InternalWidth(0.0f),
      m_InternalHeight(0.0f),
      m_InternalDepth(0.0f),
      m_InitialDepth(0.0f),
      m_IncludeLights(false),
      m_ScreenSpace(false),
      m_ResizeToFullScreen(false),
      m_SeperateWorldPlot(false),
      m_Origin{0},
      m_pFirstModels{},
      m_NumFirstModels(0),
      m_CurrentAnimType(0),
      m_NumTriggers(0),
      m_Materials(),
      m_pDS{},
      m_pVariable{},
      m_pWorldNode(nullptr),
      m_pAnimNode(nullptr),
      m_TransformUVs(false),
      m_UVTransform{},
      m_ScaleU(0.0f),
      m_ScaleV(0.0f),
      m_pMoveDirection{},
      m_pModelPrefix(nullptr),
      m_pReplaceTextureString(nullptr),
      m_pAnimCtrl_Container(nullptr),
      m_pAnimCtrl_Models(nullptr),
      m_Node(NODE_NONE)
#if ORBIAN_RELEASE_BUILD
      ,
      m_UpdatePosition(true),
      m_PositionSet(false)
#endif
{
  // The base constructor has already taken the style, so the base set-up is not repeated. Init
  // destroys any controllers it finds, which is why the initialiser list must have set both
  // pointers to null first.
  Init(pStyle, false);
  const char* pPath = pName ? pName : "";
  m_pWorldNode = MakeNode(pPath);
  SetInternalSize(0.0f, 0.0f, 0.0f);
  char AnimPath[MAX_PATH + 1];
  AnimNodePath(pPath, AnimPath, sizeof(AnimPath));
  m_pAnimNode = MakeNode(AnimPath);
  // The animation node is looked up by path, so it may come back already attached elsewhere. It
  // leaves that parent before it goes under this control's world node; if it is there already,
  // nothing is done.
  if (m_pWorldNode && m_pAnimNode && m_pAnimNode->GetpParent() != m_pWorldNode) {
    if (tQFWorldNode_Base* pOld = m_pAnimNode->GetpParent()) pOld->RemoveChild(m_pAnimNode);
    m_pWorldNode->AddChild(m_pAnimNode);
  }
  for (int32_t v = 0; v < VAR_MAX; ++v) {
    m_pDS[v] = nullptr;
    m_pVariable[v] = nullptr;
  }
}

// Resets the callbacks, the move directions, the controllers and the UV box. Nodes, models, bound
// variables and the texture string are left alone. Recurse says whether the base control is set up
// again as well.
void tMLControl3::Init(tMLStyle* pStyle, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  m_pRender = nullptr;
  m_pPreMove = nullptr;
  for (tMLBaseControl*& rMove : m_pMoveDirection) rMove = nullptr;
  // Without a factory the two controller pointers stay as they are, which is null on a new
  // control, so code that uses them has to allow for null.
  if (s_pAnimCtrlFactory) {
    // A second set-up would otherwise lose the pair made before.
    DestroyController(m_pAnimCtrl_Container);
    DestroyController(m_pAnimCtrl_Models);
    m_pAnimCtrl_Container = s_pAnimCtrlFactory();
    m_pAnimCtrl_Models = s_pAnimCtrlFactory();
  }
  m_UVTransform.Set(0.0f, 0.0f, 1.0f, 1.0f);
  m_TransformUVs = false;
}

// Takes things down from the inside out: controllers and models first, then the animation node,
// then the world node above it, and last the strings, bindings, triggers and materials.
tMLControl3::~tMLControl3() {
  DestroyController(m_pAnimCtrl_Container);
  DestroyController(m_pAnimCtrl_Models);
  SetModelPrefix(nullptr, false);
  if (m_pWorldNode) {
    if (m_pAnimNode) {
      // LinkToScreen may have handed this node to the screen as a shadow, so the screen must drop
      // it before the node is released.
      if (tMLScreen* pScreen = GetScreen()) pScreen->RemoveShadow(m_pAnimNode);
      if (m_pAnimNode->GetpParent() == m_pWorldNode) m_pWorldNode->RemoveChild(m_pAnimNode);
      ReleaseNode(m_pAnimNode);
      m_pAnimNode = nullptr;
    }
    // Detached from the scene first, so that the parent does not keep a child whose reference has
    // been given back.
    if (tQFWorldNode_Base* pParent = m_pWorldNode->GetpParent()) pParent->RemoveChild(m_pWorldNode);
    ReleaseNode(m_pWorldNode);
    m_pWorldNode = nullptr;
  } else if (m_pAnimNode) {
    // The animation node can exist alone when making the world node failed; it has no place under
    // a parent of ours then and is just released.
    ReleaseNode(m_pAnimNode);
    m_pAnimNode = nullptr;
  }
  HeapFree(m_pModelPrefix);
  HeapFree(m_pReplaceTextureString);
  ReleaseAnims();
  for (int32_t v = 0; v < VAR_MAX; ++v) ClearVariable(static_cast<tVarName>(v));
  // Runs over the whole array and not just up to m_NumTriggers, so a data source held in a slot
  // beyond the count is released too.
  for (int32_t i = 0; i < MAX_TRIGGERS; ++i) {
    if (m_Triggers[i].m_pDS) m_Triggers[i].m_pDS->DecRef();
    m_Triggers[i].m_pDS = nullptr;
  }
  m_Materials.Release();
}

void tMLControl3::Initialise() {
  QFMatrix_CreateIS(&m_Negate, 1.0f, -1.0f, -1.0f);
  // The fourth row is written out as 0, 0, 0, 1, so the matrix carries no offset.
  m_Negate.m44[3][0] = m_Negate.m44[3][1] = m_Negate.m44[3][2] = 0.0f;
  m_Negate.m44[3][3] = 1.0f;
  // The matrix is built afresh on each call, but the sort bin is set up once however often this
  // runs.
  static bool s_SortBinReady = false;
  if (!s_SortBinReady) {
    m_SortBin.DoInitSort(tQFModel::tMesh::GetNumSortBins(), SORT_BIN_SIZE, SORT_BIN_MESHES);
    s_SortBinReady = true;
  }
}

// Gives the new control just its name, with no style; the settings are carried over by CopyFrom.
tMLBaseControl* tMLControl3::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3(pName, nullptr);
}

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------
tQFLocator* tMLControl3::GetLocator() const { return m_pWorldNode ? &m_pWorldNode->GetLocator() : nullptr; }

// Negative indices and those from m_NumFirstModels upwards give null, so callers can count up
// until null comes back.
tQFModel* tMLControl3::GetModel(int32_t Index) const {
  return Index >= 0 && Index < m_NumFirstModels ? m_pFirstModels[Index] : nullptr;
}

// The result points into the control's own array and is valid no longer than the control.
tMLControl3::tTrigger* tMLControl3::GetTrigger(int32_t Index) {
  return Index >= 0 && Index < m_NumTriggers ? &m_Triggers[Index] : nullptr;
}

tQFAnimTree* tMLControl3::GetAnimTree(int32_t Index) {
  tTrigger* p = GetTrigger(Index);
  return p ? p->m_pAnimTrees : nullptr;
}

// Accepts null and controls of any type, and gives null for whatever is not a 3D control. The
// static getters below build on this and can be called for any control without a check beforehand.
tMLControl3* tMLControl3::Cast(tMLBaseControl* pCtrl) {
  return pCtrl && pCtrl->GetCtrlType() == CONTROL3 ? dynamic_cast<tMLControl3*>(pCtrl) : nullptr;
}

tQFWorldNode_Base* tMLControl3::GetWorldNode(tMLBaseControl* pCtrl) {
  tMLControl3* p = Cast(pCtrl);
  return p ? p->m_pWorldNode : nullptr;
}

int32_t tMLControl3::GetControl3Node(tMLBaseControl* pCtrl) {
  tMLControl3* p = Cast(pCtrl);
  return p ? p->m_Node : NODE_NONE;
}

bool tMLControl3::GetScreenSpace(tMLBaseControl* pCtrl) {
  tMLControl3* p = Cast(pCtrl);
  return p && p->m_ScreenSpace;
}

tQFWorldNode_Base* tMLControl3::GetAnimNode(tMLBaseControl* pCtrl) {
  tMLControl3* p = Cast(pCtrl);
  return p ? p->m_pAnimNode : nullptr;
}

// One matrix is shared by all 3D controls. The argument merely decides whether the caller gets it:
// null for any other kind of control.
const msmatrix* tMLControl3::GetNegateMatrix(tMLBaseControl* pCtrl) { return Cast(pCtrl) ? &m_Negate : nullptr; }

int16_t tMLControl3::GetMinWidth() {
  return m_ResizeToFullScreen ? tMLScreen::m_sScreenW : tMLBaseControl::GetMinWidth();
}

int16_t tMLControl3::GetMinHeight(int16_t Width) {
  return m_ResizeToFullScreen ? tMLScreen::m_sScreenH : tMLBaseControl::GetMinHeight(Width);
}

// ---------------------------------------------------------------------------
// The screen's scene graph
// ---------------------------------------------------------------------------
tQFWorldNode_List* tMLControl3::FindTargetNode(tMLScreen* pScreen) {
  // A 3D control inside another goes under that control's child node and so belongs to its part of
  // the scene; otherwise it goes directly under the screen's node. With neither, the result is
  // null and the callers leave the node where it is.
  if (tMLControl3* pParent3 = Cast(GetParentControl3())) return pParent3->GetChildNode();
  return pScreen ? pScreen->GetWorldNode() : nullptr;
}

// Brings the world node under its proper parent and then works out visibility afresh, even if the
// parent was already right. Without a screen or a world node, just the base class is linked.
void tMLControl3::LinkToScreen(tMLScreen* pScreen) {
  if (m_pWorldNode && pScreen) {
    tQFWorldNode_List* pTarget = FindTargetNode(pScreen);
    if (pTarget && m_pWorldNode->GetpParent() != pTarget) {
      if (tQFWorldNode_Base* pOld = m_pWorldNode->GetpParent()) {
        QFFAILF("7;Control3 still attached to an old screen / control");
        // The tree refuses a node that still has a parent: it leaves the old
        // one first, or the control would stay in the old screen's scene.
        pOld->RemoveChild(m_pWorldNode);
      }
      pTarget->AddChildAtEnd(m_pWorldNode);
      // Only the outermost 3D control registers a shadow; one nested in another 3D control does
      // not. UnLinkFromScreen takes the registration back.
      if (!GetParentControl3()) pScreen->AddShadow(m_pAnimNode);
    }
    bool Visible = true;
    // Climbs to the root and stops at the first control that is invisible or deleted, so one
    // hidden ancestor is enough to hide this control.
    for (tMLBaseControl* p = this; p && Visible; p = p->GetParent()) Visible = p->GetVisible() && !p->GetDeleted();
    DoVisibilityChanged(Visible);
    // Two separate switches: visibility hides the animation node, while separate plotting hides
    // the world node above it. Changing one must not overwrite the other.
    m_pWorldNode->SetHidden(m_SeperateWorldPlot);
  }
  tMLBaseControl::LinkToScreen(pScreen);
}

void tMLControl3::UnLinkFromScreen() {
  if (m_pWorldNode) {
    if (tQFWorldNode_Base* pParent = m_pWorldNode->GetpParent()) {
      // A parent that has no parent itself is the top of the scene, which marks this as an
      // outermost control with a shadow to remove. This has to be asked before RemoveChild, after
      // which the world node has no parent to ask.
      if (!pParent->GetpParent() && m_pAnimNode)
        if (tMLScreen* pScreen = GetScreen()) pScreen->RemoveShadow(m_pAnimNode);
      pParent->RemoveChild(m_pWorldNode);
    }
  }
  // Stays hidden until LinkToScreen or a change of visibility shows it again.
  if (m_pAnimNode) m_pAnimNode->SetHidden(true);
}

bool tMLControl3::Unlink() {
  // Done ahead of the base class because UnLinkFromScreen still needs GetScreen to find the
  // shadow's owner.
  UnLinkFromScreen();
  return tMLBaseControl::Unlink();
}

// Compares the parent node the control should have with the one it has and links again only on a
// difference, so calling it often costs little. With no target nothing changes.
void tMLControl3::CheckLinkedToScrenWorldNode() {
  if (!m_pWorldNode) return;
  tMLScreen* pScreen = GetScreen();
  tQFWorldNode_List* pTarget = FindTargetNode(pScreen);
  if (pTarget && pTarget != m_pWorldNode->GetpParent()) LinkToScreen(pScreen);
}

bool tMLControl3::AddControlAfter(tMLBaseControl* pControl) {
  // The control takes its place in the control tree first: LinkToScreen looks at its ancestors for
  // both the target node and the visibility. The screen comes from the neighbour. The two methods
  // below follow the same order.
  const bool Result = tMLBaseControl::AddControlAfter(pControl);
  if (pControl) LinkToScreen(pControl->GetScreen());
  return Result;
}

bool tMLControl3::AddControlBefore(tMLBaseControl* pControl) {
  const bool Result = tMLBaseControl::AddControlBefore(pControl);
  if (pControl) LinkToScreen(pControl->GetScreen());
  return Result;
}

bool tMLControl3::AddControlInside(tMLBaseControl* pControl) {
  const bool Result = tMLBaseControl::AddControlInside(pControl);
  if (pControl) LinkToScreen(pControl->GetScreen());
  return Result;
}

// ---------------------------------------------------------------------------
// Visibility
// ---------------------------------------------------------------------------
void tMLControl3::DoVisibilityChanged(bool Visible) {
  // Hidden equal to Visible means that the node is in the wrong state, and only then is it
  // written. A visible control whose node is hidden gives true == true and is shown.
  if (m_pAnimNode && m_pAnimNode->GetHidden() == Visible) m_pAnimNode->SetHidden(!Visible);
}

void tMLControl3::VisibilityChanged(bool Visible, bool ResetNonVisibleTransitions) {
  DoVisibilityChanged(Visible);
  tMLBaseControl::VisibilityChanged(Visible, ResetNonVisibleTransitions);
}

void tMLControl3::SetDeleted(bool Deleted) {
  tMLBaseControl::SetDeleted(Deleted);
  // Evaluated after the base class has stored the flag. A control without a parent stays hidden
  // even when its deletion is taken back.
  DoVisibilityChanged(GetParent() && GetVisible() && !Deleted);
}

void tMLControl3::SetDoSeperateWorldPlot(bool Seperate) {
  m_SeperateWorldPlot = Seperate;
  // While the control is in no scene, only the flag is kept; LinkToScreen applies it later.
  if (m_pWorldNode && m_pWorldNode->GetpParent()) m_pWorldNode->SetHidden(Seperate);
}

void tMLControl3::SetIncludeLights(bool Include) {
  if (Include == m_IncludeLights) return;
  // Stored before the reload below, so that the models are loaded under the new setting.
  m_IncludeLights = Include;
  // The reload frees the stored prefix before reading it.
  char* pCopy = HeapCopy(m_pModelPrefix);
  SetModelPrefix(pCopy, true);
  HeapFree(pCopy);
}

// ---------------------------------------------------------------------------
// Control variables
// ---------------------------------------------------------------------------
void tMLControl3::ClearVariable(tVarName Var) {
  // Gives back the reference held on the data source. The variable pointer is not counted and is
  // simply dropped. Clearing an empty slot does nothing.
  if (m_pDS[Var]) m_pDS[Var]->DecRef();
  m_pDS[Var] = nullptr;
  m_pVariable[Var] = nullptr;
}

namespace {

// A box read from "%f,%f,%f,%f"; false unless all four read.  A value that
// is not finite counts as the whole texture.
bool ReadBox(const char* pText, tQF2DBox& rBox) {
  // The numbers are gathered here first, so a text that fails halfway leaves rBox untouched.
  // "0,0,0.5,1" gives the left half of the texture; "0,0,0.5" fails for want of the third comma.
  // Whatever follows the fourth number is not looked at.
  float v[4];
  const char* p = pText;
  for (int32_t i = 0; i < 4; ++i) {
    if (!tMLXML::ScanFloat(&p, &v[i])) return false;
    if (i < 3) {
      if (*p != ',') return false;
      ++p;
    }
  }
  for (float f : v)
    if (!std::isfinite(f)) {
      rBox.Set(0.0f, 0.0f, 1.0f, 1.0f);
      return true;
    }
  rBox.Set(v[0], v[1], v[2], v[3]);
  return true;
}

// The box from (0,0) to (1,1) changes nothing, so a control with this box needs no UV transform.
bool IsWholeTexture(const tQF2DBox& r) {
  return r.TopLeft.X == 0.0f && r.TopLeft.Y == 0.0f && r.BotRight.X == 1.0f && r.BotRight.Y == 1.0f;
}

// An exact comparison suits finding changes, since the stored box is a plain copy of the last one.
// It relies on both boxes being finite: a NaN differs even from itself and would count as a change
// at each call.
bool SameBox(const tQF2DBox& a, const tQF2DBox& b) {
  return a.TopLeft.X == b.TopLeft.X && a.TopLeft.Y == b.TopLeft.Y && a.BotRight.X == b.BotRight.X &&
         a.BotRight.Y == b.BotRight.Y;
}

}  // namespace

// The name is tried as a variable first. If it is one, it is bound here and SetTextFromData reads
// its value later; if not, the text itself is the value and is applied at once. Matrix and origin
// have no such literal form, so for them an unknown name just leaves the slot empty.
void tMLControl3::SetControl3Variable(tVarName VariableName, const char* pName) {
  if (VariableName < 0 || VariableName >= VAR_MAX) return;
  ClearVariable(VariableName);
  const bool Found = pName && FindVar(pName, &m_pDS[VariableName], &m_pVariable[VariableName]);
  bool Applies = Found;
  if (!Found) {
    m_pDS[VariableName] = nullptr;
    m_pVariable[VariableName] = nullptr;
    switch (VariableName) {
      case VAR_MODELS:
        SetModelPrefix(pName, false);
        break;
      case VAR_REPLACE_TEXTURE:
        SetReplaceTextureString(pName, m_TransformUVs ? &m_UVTransform : nullptr);
        break;
      case VAR_UVS:
        if (pName) ReadBox(pName, m_UVTransform);
        // A literal box matters only if it differs from the whole texture. A bound variable counts
        // as applying in any case, because its value can change later.
        Applies = !IsWholeTexture(m_UVTransform);
        break;
      default:
        break;
    }
  }
  if (VariableName != VAR_UVS) return;
  // If a transform is in force and stays so, new UVs are enough. Switching it on or off means
  // setting the texture string again, from a copy because the setter replaces the stored one.
  // Without a string only the flag is kept, for the next string that is set.
  if (m_pReplaceTextureString) {
    if (Applies && m_TransformUVs) {
      UpdateUVs();
    } else {
      char* pCopy = HeapCopy(m_pReplaceTextureString);
      SetReplaceTextureString(pCopy, Applies ? &m_UVTransform : nullptr);
      HeapFree(pCopy);
    }
  } else {
    m_TransformUVs = Applies;
  }
}

// ---------------------------------------------------------------------------
// Per-frame data
// ---------------------------------------------------------------------------
namespace {

bool IsFiniteMatrix(const msmatrix& m) {
  for (int32_t i = 0; i < 16; ++i)
    if (!std::isfinite(m[i])) return false;
  return true;
}

}  // namespace

// Pulls the bound values into the control, then lets the base class do the same, and last updates
// the position and the animation. Those last two run on each call, even when no values are read.
void tMLControl3::SetTextFromData(bool UpdateThisControl) {
  // The flag is good for one forced update and is cleared as it is taken.
  if (m_Flags & FLAG_TEXT_PENDING) {
    m_Flags &= ~FLAG_TEXT_PENDING;
    UpdateThisControl = true;
  }
  if (UpdateThisControl || GetUpdateTextPerFrame()) {
    if (m_pVariable[VAR_MODELS] && m_pDS[VAR_MODELS])
      SetModelPrefix(m_pVariable[VAR_MODELS]->GetString(m_pDS[VAR_MODELS]->GetValues()), false);
    if (m_pVariable[VAR_REPLACE_TEXTURE] && m_pDS[VAR_REPLACE_TEXTURE])
      SetReplaceTextureString(m_pVariable[VAR_REPLACE_TEXTURE]->GetString(m_pDS[VAR_REPLACE_TEXTURE]->GetValues()),
                              m_TransformUVs ? &m_UVTransform : nullptr);
    if (m_pVariable[VAR_MATRIX] && m_pDS[VAR_MATRIX] && m_pAnimNode) {
      msmatrix M;
      m_pVariable[VAR_MATRIX]->GetMSMatrix(&M, m_pDS[VAR_MATRIX]->GetValues());
      // A matrix with a NaN or an infinity is reported and dropped, and the node keeps the last
      // good one.
      if (IsFiniteMatrix(M)) {
        m_pAnimNode->GetLocator().SetMatrix(&M, 0);
        m_pAnimNode->SetDirty();
      } else {
        QFFAILF("7;Control3 '%s' matrix has values that are not finite", GetName());
      }
      // The origin is read only along with a bound matrix. Just the low 8 bits count: 257 is
      // stored as 1.
      if (m_pVariable[VAR_ORIGIN] && m_pDS[VAR_ORIGIN])
        m_Origin.m_Value =
            static_cast<uint8_t>(m_pVariable[VAR_ORIGIN]->GetInteger(m_pDS[VAR_ORIGIN]->GetValues()) & 0xFF);
    }
    if (m_pVariable[VAR_UVS] && m_pDS[VAR_UVS]) {
      tQF2DBox Box;
      // The whole texture stands in when the variable yields no box.
      Box.Set(0.0f, 0.0f, 1.0f, 1.0f);
      if (const tQF2DBox* pBox = m_pVariable[VAR_UVS]->GetQF2DBox(m_pDS[VAR_UVS]->GetValues())) {
        Box = *pBox;
        if (!std::isfinite(Box.TopLeft.X) || !std::isfinite(Box.TopLeft.Y) || !std::isfinite(Box.BotRight.X) ||
            !std::isfinite(Box.BotRight.Y))
          Box.Set(0.0f, 0.0f, 1.0f, 1.0f);
      }
      if (!SameBox(Box, m_UVTransform)) {
        m_UVTransform = Box;
        // The first box that differs has to go in through the texture string, to switch the
        // transform on; later ones only need the UVs updated.
        if (!m_TransformUVs) {
          char* pCopy = HeapCopy(m_pReplaceTextureString);
          SetReplaceTextureString(pCopy, &m_UVTransform);
          HeapFree(pCopy);
        } else {
          UpdateUVs();
        }
      }
    }
  }
  tMLBaseControl::SetTextFromData(UpdateThisControl);
  UpdatePosition();
  // Without a menu library the step is 0 milliseconds.
  Animate(tMenuLib::Get() ? tMenuLib::Get()->GetTimeStepMS() : 0.0f);
}

// Lets go of just what came from bound variables; literal models and textures stay. The bindings
// themselves are kept, so a later SetTextFromData can fetch the values again.
void tMLControl3::ReleaseResources() {
  if (m_pDS[VAR_REPLACE_TEXTURE]) SetReplaceTextureString("", m_TransformUVs ? &m_UVTransform : nullptr);
  if (m_pDS[VAR_MODELS]) SetModelPrefix("", false);
  if (m_pDS[VAR_UVS]) {
    char* pCopy = HeapCopy(m_pReplaceTextureString);
    SetReplaceTextureString(pCopy, nullptr);
    HeapFree(pCopy);
    // Back to the whole texture, so that SetTextFromData sees any other box from the variable as a
    // change and applies it again.
    m_UVTransform.Set(0.0f, 0.0f, 1.0f, 1.0f);
  }
  tMLBaseControl::ReleaseResources();
}

// ---------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------
void tMLControl3::CopyFrom(tMLBaseControl* pFromCtrl) {
  // The base part is copied from any kind of control, the rest only from another 3D control.
  // Copying from itself must stop here, since ClearVariable below would wipe the bindings before
  // they were read.
  tMLBaseControl::CopyFrom(pFromCtrl);
  tMLControl3* pFrom = Cast(pFromCtrl);
  if (!pFrom || pFrom == this) return;
  m_InternalWidth = pFrom->m_InternalWidth;
  m_InternalHeight = pFrom->m_InternalHeight;
  m_InternalDepth = pFrom->m_InternalDepth;
  m_InitialDepth = pFrom->m_InitialDepth;
  m_IncludeLights = pFrom->m_IncludeLights;
  m_SeperateWorldPlot = pFrom->m_SeperateWorldPlot;
  m_pRender = pFrom->m_pRender;
  m_Node = pFrom->m_Node;
  m_ScreenSpace = pFrom->m_ScreenSpace;
  m_ResizeToFullScreen = pFrom->m_ResizeToFullScreen;
  m_TransformUVs = pFrom->m_TransformUVs;
  // The pointers are taken over as they are: the copy moves to the same controls as the source
  // does, not to copies of them.
  for (int32_t i = 0; i < 4; ++i) m_pMoveDirection[i] = pFrom->m_pMoveDirection[i];
  for (int32_t v = 0; v < VAR_MAX; ++v) {
    // The old binding goes first, or its reference would be lost when the slot is overwritten.
    ClearVariable(static_cast<tVarName>(v));
    m_pDS[v] = pFrom->m_pDS[v];
    m_pVariable[v] = pFrom->m_pVariable[v];
    // The copy holds a reference of its own on each bound data source.
    if (m_pDS[v]) m_pDS[v]->IncRef();
  }
  // The box and the flag must be in place before the texture string is set below, which is handed
  // both.
  m_UVTransform = pFrom->m_UVTransform;
  if (m_pWorldNode && pFrom->m_pWorldNode)
    if (const qfvector* pPos = pFrom->m_pWorldNode->GetLocator().GetPosition())
      m_pWorldNode->GetLocator().SetPosition(*pPos);
  CopyTriggers(pFrom);
  SetModelPrefix(pFrom->m_pModelPrefix, false);
  // The source keeps its own string; the temporary copy is freed as soon as the setter has
  // returned.
  char* pList = HeapCopy(pFrom->m_pReplaceTextureString);
  SetReplaceTextureString(pList, m_TransformUVs ? &m_UVTransform : nullptr);
  HeapFree(pList);
}
