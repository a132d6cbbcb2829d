// The control tree: linking and unlinking, copying a control or a subtree
// under new names, swapping the data of two subtrees, deletion marks,
// release and destruction, and the searches.
#include <cstdio>
#include <cstring>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// The built-in functions a screen copies per target; their data (the target
// screen or menu) is an asset that a control holding such a copy keeps alive.
const char* const s_LinkFunctions[] = {"//Menulib/FGoTo", "//Menulib/FSOpen", "//Menulib/FMenu", "//Menulib/FOpen"};

// Takes the caller's pointer by reference and clears it, so a second release of the same member
// does nothing.
void ReleaseDS(tMLDS*& rpDS) {
  if (rpDS) rpDS->DecRef();
  rpDS = nullptr;
}

// Counterpart of ReleaseDS. When a binding is copied, the new source must be held before the old
// one is released: both may be the same object, and its count must not touch zero in between.
void HoldDS(tMLDS* pDS) {
  if (pDS) pDS->IncRef();
}

template <class T>
void Swap(T& rA, T& rB) {
  T Temp = rA;
  rA = rB;
  rB = Temp;
}

// NORMAL unless DISABLED; the checked bit stays.
uint8_t WithoutHighlight(uint8_t State) { return (State & 3) == DISABLED ? State : static_cast<uint8_t>(State & 4); }

// pCtrl is pTree or lies inside it.  A control linked there would become its
// own ancestor (a description that names a control again inside itself), and
// every walk up the tree would never end.
bool IsWithin(const tMLBaseControl* pCtrl, const tMLBaseControl* pTree) {
  for (; pCtrl; pCtrl = pCtrl->m_pParent)
    if (pCtrl == pTree) return true;
  return false;
}

// Match callback that the destructor hands to ForgetMenusOf, with the dying control as pThis. A
// null pCtrl matches nothing.
bool IsSameControl(const tMLBaseControl* pCtrl, const void* pThis) { return pCtrl && pCtrl == pThis; }

// Guards the two sibling insertions. A sibling ends up under the target's parent, so the walk
// starts at that parent and not at the target. Moving A next to its grandchild C, whose parent is
// B, walks B then A, finds A and refuses.
bool RefusedAsOwnAncestor(const tMLBaseControl* pCtrl, const tMLBaseControl* pTarget) {
  if (!pTarget || !IsWithin(pTarget->m_pParent, pCtrl)) return false;
  QFFAILF("6;Control '%s' cannot be placed inside its own child '%s'", pCtrl->GetName(), pTarget->GetName());
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Linking
// ---------------------------------------------------------------------------
bool tMLBaseControl::Unlink() {
  // The neighbours are joined to each other first, while this control's own links still say who
  // they are. In A, B, C, unlinking B leaves A and C pointing at each other.
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  // Only the first child is referenced by the parent, so the head moves just when this control is
  // that child.
  if (m_pParent && m_pParent->m_pChild == this) m_pParent->m_pChild = m_pNext;
  m_pParent = nullptr;
  // Stale sibling links would let a second Unlink (or the destructor's)
  // rewrite the former neighbours' links.
  m_pNext = nullptr;
  m_pPrev = nullptr;
  return true;
}

// Places this control directly behind pCtrl under the same parent. With a null pCtrl the control
// is merely unlinked, and the call still returns true.
bool tMLBaseControl::AddControlAfter(tMLBaseControl* pCtrl) {
  if (pCtrl == this) return true;
  // Checked before Unlink, so a refused move leaves the control where it was.
  if (RefusedAsOwnAncestor(this, pCtrl)) return false;
  Unlink();
  if (pCtrl) {
    m_pPrev = pCtrl;
    // pCtrl's next link is read after Unlink, because this control may itself have been that next
    // one, and before the link is overwritten below. Moving A behind B in A, B, C first gives B, C
    // and then B, A, C.
    m_pNext = pCtrl->m_pNext;
    if (m_pNext) m_pNext->m_pPrev = this;
    pCtrl->m_pNext = this;
    m_pParent = pCtrl->m_pParent;
  }
  if (tMLScreen* pScreen = GetScreen()) LinkToScreen(pScreen);
  return true;
}

// Places this control directly in front of pCtrl. Unlike AddControlAfter it needs a target, and a
// null one is reported and refused.
bool tMLBaseControl::AddControlBefore(tMLBaseControl* pCtrl) {
  if (!pCtrl) {
    QFFAILL(ASSERT_FATAL, "Null pointer passed to AddControlBefore");
    return false;
  }
  if (pCtrl == this) return true;
  if (RefusedAsOwnAncestor(this, pCtrl)) return false;
  Unlink();
  m_pNext = pCtrl;
  m_pPrev = pCtrl->m_pPrev;
  // With no predecessor pCtrl was the first child, so the parent's head must now point here. A
  // target without predecessor and parent needs neither step.
  if (m_pPrev) {
    m_pPrev->m_pNext = this;
  } else if (pCtrl->m_pParent) {
    pCtrl->m_pParent->m_pChild = this;
  }
  pCtrl->m_pPrev = this;
  m_pParent = pCtrl->m_pParent;
  if (tMLScreen* pScreen = GetScreen()) LinkToScreen(pScreen);
  return true;
}

// Appends this control as the last child of pParent, so children keep the order in which they are
// added. A control that is already a child of pParent moves to the end.
bool tMLBaseControl::AddControlInside(tMLBaseControl* pParent) {
  if (!pParent) {
    QFFAIL("Null pointer passed to AddControlInside");
    return false;
  }
  // IsWithin also accepts a control as lying within itself. Both cases return false, but only
  // placement inside a real descendant is reported.
  if (pParent == this || IsWithin(pParent, this)) {
    if (pParent != this) QFFAILF("6;Control '%s' cannot be placed inside its own child '%s'", GetName(), pParent->GetName());
    return false;
  }
  Unlink();
  m_pParent = pParent;
  if (!pParent->m_pChild) {
    pParent->m_pChild = this;
  } else {
    // No tail pointer is kept, so each append walks the whole sibling list.
    tMLBaseControl* pLast = pParent->m_pChild;
    while (pLast->m_pNext) pLast = pLast->m_pNext;
    pLast->m_pNext = this;
    m_pPrev = pLast;
  }
  if (tMLScreen* pScreen = GetScreen()) LinkToScreen(pScreen);
  return true;
}

// ---------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::CreateCopy(const char* pName) {
  // Makes an empty control of type BASE. The contents come afterwards from CopyFrom, which leaves
  // the type bits chosen here alone.
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pName, nullptr, BASE, true);
}

// Tells whether pFunc runs one of the built-in link functions. The function behind the object is
// compared, not the object's address, so a per-target copy of a built-in also matches.
bool tMLBaseControl::IsBuiltInLink(const tMLSelectFunc* pFunc) {
  if (!pFunc || !pFunc->HasFunction()) return false;
  for (const char* pPath : s_LinkFunctions) {
    tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find(pPath);
    if (!pBuiltIn) continue;
    // The comparison is finished before the reference obtained from Find goes back, as the object
    // may not outlive it.
    const bool bSame = pBuiltIn->HasFunction() && pFunc->IsSameFunctionAs(pBuiltIn);
    pBuiltIn->DecRef();
    if (bSame) return true;
  }
  return false;
}

void tMLBaseControl::ReleaseHeldLinkData() {
  if (m_pHeldLinkData) m_pHeldLinkData->DecRef();
  m_pHeldLinkData = nullptr;
}

// Makes this control a duplicate of pSrc in data, bindings and layout, but not in name, tree
// position or control type. Links and highlight start afresh. Counted objects gain a reference for
// this control, which the destructor or the next CopyFrom gives back.
void tMLBaseControl::CopyFrom(tMLBaseControl* pSrc) {
  if (!pSrc || pSrc == this) return;
  // The new style is held before the old one is released, since both may be the same style with a
  // single reference left.
  if (pSrc->m_pStyle) pSrc->m_pStyle->IncRef();
  if (m_pStyle) m_pStyle->DecRef();
  m_pStyle = pSrc->m_pStyle;

  // Copied as a plain pointer: no reference is taken here and the destructor releases none.
  m_pSelectFn = pSrc->m_pSelectFn;
  m_SelectFnValue = pSrc->m_SelectFnValue;

  if (pSrc->m_pData) {
    if (m_pData) tXQMem::Release(m_pData);
    // The block is the header up to m_Buffer, then the main text's area, then the sub text. All of
    // it is copied at once, so a data type's cached value travels along with its text.
    const int32_t Bytes = static_cast<int32_t>(offsetof(tData, m_Buffer)) +
                          TextAreaBytes(pSrc->m_pData->m_SizeOfText) + pSrc->m_pData->m_SizeOfSubText;
    m_pData = static_cast<tData*>(tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, GetName()));
    if (m_pData) std::memcpy(m_pData, pSrc->m_pData, static_cast<size_t>(Bytes));
  }

  ReleaseHeldLinkData();
  // Tests the function pointer just copied, so the reference belongs to the new target.
  if (IsBuiltInLink(m_pSelectFn))
    if (tQFAsset* pData = static_cast<tQFAsset*>(m_pSelectFn->GetData())) {
      pData->IncRef();
      m_pHeldLinkData = pData;
    }

  // Each binding with one reference on its data source (or on the control
  // the visibility follows); what this control held before goes back.
  HoldDS(pSrc->m_pDisabledValues);
  ReleaseDS(m_pDisabledValues);
  m_pDisabledValues = pSrc->m_pDisabledValues;
  m_pDisabledVariable = pSrc->m_pDisabledVariable;
  HoldDS(pSrc->m_pCheckedValues);
  ReleaseDS(m_pCheckedValues);
  m_pCheckedValues = pSrc->m_pCheckedValues;
  m_pCheckedVariable = pSrc->m_pCheckedVariable;
  HoldDS(pSrc->m_pSSValues);
  ReleaseDS(m_pSSValues);
  m_pSSValues = pSrc->m_pSSValues;
  m_pSSVariable = pSrc->m_pSSVariable;
  HoldDS(pSrc->m_pValues);
  ReleaseDS(m_pValues);
  m_pValues = pSrc->m_pValues;
  m_pVariable = pSrc->m_pVariable;
  // FLAG_VIS_IS_CONTROL decides which of the two pointers carries the reference: the followed
  // control or the data source. The source's flag applies here, because it is the source's binding
  // that is being held.
  if (pSrc->m_Flags & FLAG_VIS_IS_CONTROL) {
    if (pSrc->m_pVisVariable) static_cast<tMLBaseControl*>(pSrc->m_pVisVariable)->IncRef();
  } else {
    HoldDS(pSrc->m_pVisValues);
  }
  // Must run before m_Flags is overwritten below, because it reads this control's old flag to know
  // what kind of reference to drop.
  ReleaseVisBinding();
  m_pVisValues = pSrc->m_pVisValues;
  m_pVisVariable = pSrc->m_pVisVariable;

  m_Flags = pSrc->m_Flags;
  // Links are not copied. The list goes here, and the counters and highlighted link are reset to
  // match further down.
  if (m_pLinks) tXQMem::Release(m_pLinks);
  m_pLinks = nullptr;
  // All of the source's second flag word except the control type, which stays as CreateCopy set
  // it.
  m_Flags2 = (pSrc->m_Flags2 & ~CTRLTYPE_MASK) | (m_Flags2 & CTRLTYPE_MASK);
  if (pSrc->m_pAnimations) m_pAnimations = pSrc->m_pAnimations->CopyList(this);

  m_X = pSrc->m_X;
  m_Y = pSrc->m_Y;
  m_TotalHeight = pSrc->m_TotalHeight;
  m_VertOffset = pSrc->m_VertOffset;
  m_TotalWidth = pSrc->m_TotalWidth;
  m_HorizOffset = pSrc->m_HorizOffset;
  m_ScrollRequiredHeight = pSrc->m_ScrollRequiredHeight;
  m_Width = pSrc->m_Width;
  m_Height = pSrc->m_Height;
  m_LineHeight = pSrc->m_LineHeight;
  m_LineHeightPerecent = pSrc->m_LineHeightPerecent;
  m_InitialLineHeight = pSrc->m_InitialLineHeight;
  m_InitialWidth = pSrc->m_InitialWidth;
  m_InitialHeight = pSrc->m_InitialHeight;
  m_Logic = pSrc->m_Logic;
  m_TextID = pSrc->m_TextID;
  m_SubTextID = pSrc->m_SubTextID;
  m_RadioGroup = pSrc->m_RadioGroup;
  m_StateSet = pSrc->m_StateSet;
  m_EditLength = pSrc->m_EditLength;
  m_Transition = pSrc->m_Transition;
  m_CheckedTransition = pSrc->m_CheckedTransition;
  m_DataType = pSrc->m_DataType;
  m_HighlightTransition = pSrc->m_HighlightTransition;
  m_FromStyle = pSrc->m_FromStyle;
  m_NumLinks = 0;
  m_MaxNumLinks = 0;
  m_HighlightedLink = -1;
  // Only the checked bit survives. Both highlight and DISABLED live in the low two bits, so a copy
  // of a disabled control starts enabled.
  m_State = static_cast<uint8_t>(pSrc->m_State & 4);
}

// Duplicates this control, and its subtree when Recurse is set, under names built from prefix,
// name and postfix. The pool's current group is changed on the way and restored at the end, so
// recursive calls do not disturb each other. The top copy is returned unlinked, for the caller to
// place.
tMLBaseControl* tMLBaseControl::Copy(const char* Prefix, const char* Postfix, bool Recurse, const char* pNewName) {
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(GetGroup() ? GetGroup() : tQFAssetPool::GetRoot());

  const char* pPrefix = Prefix ? Prefix : "";
  // A path in the prefix selects the group: "Menus/Shop/New_" gives group "Menus/Shop", created if
  // it cannot be selected, and name prefix "New_". A path too long for the buffer is not applied,
  // but is still cut from the name.
  if (const char* pSlash = std::strrchr(pPrefix, '/')) {
    char GroupPath[MAX_BINDING_TEXT + 1];
    const size_t Length = static_cast<size_t>(pSlash - pPrefix);
    if (Length < sizeof(GroupPath)) {
      std::memcpy(GroupPath, pPrefix, Length);
      GroupPath[Length] = 0;
      if (!tQFAssetPool::SetGroup(GroupPath)) tQFAssetPool::CreateGroup(GroupPath, true);
    }
    pPrefix = pSlash + 1;
  }

  char Name[MAX_BINDING_TEXT + 1];
  // With prefix "New_", name "Buy" and postfix "_2" the copy is called "New_Buy_2". pNewName
  // replaces only the middle part and only for the top control, as children are copied with null.
  std::snprintf(Name, sizeof(Name), "%s%s%s", pPrefix, pNewName ? pNewName : GetName(), Postfix ? Postfix : "");
  char Unique[tQFAssetName::MAX_LENGTH + 1];
  std::snprintf(Unique, sizeof(Unique), "%s", GetUniqueName(tQFAssetName(Name), TypeID));

  tMLBaseControl* pCopy = CreateCopy(Unique);
  if (pCopy) {
    pCopy->CopyFrom(this);
    pCopy->SetNoSave(true);
    if (Recurse)
      for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
        if (tMLBaseControl* pChildCopy = pChild->Copy(pPrefix, Postfix, true, nullptr))
          pChildCopy->AddControlInside(pCopy);
  }

  tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
  return pCopy;
}

// Exchanges the data of two subtrees of the same shape, pairing children by position, while the
// controls stay linked where they are. Styles, bindings and geometry members are not exchanged.
void tMLBaseControl::RecursiveSwapData(tMLBaseControl* pOther) {
  if (!pOther || pOther == this) return;
  Swap(m_SelectFnValue, pOther->m_SelectFnValue);
  Swap(m_pLinks, pOther->m_pLinks);
  Swap(m_NumLinks, pOther->m_NumLinks);
  Swap(m_MaxNumLinks, pOther->m_MaxNumLinks);
  Swap(m_Flags2, pOther->m_Flags2);
  // Of the first flag word only the break bits change sides. The rest, such as
  // FLAG_VIS_IS_CONTROL, describes members that stay behind.
  const uint32_t MyBreak = m_Flags & FLAG_BREAK_MASK;
  m_Flags = (m_Flags & ~FLAG_BREAK_MASK) | (pOther->m_Flags & FLAG_BREAK_MASK);
  pOther->m_Flags = (pOther->m_Flags & ~FLAG_BREAK_MASK) | MyBreak;
  Swap(m_pData, pOther->m_pData);
  Swap(m_StateSet, pOther->m_StateSet);
  // Checked and disabled states move with the data; highlights stay behind.
  const uint8_t MyState = WithoutHighlight(m_State);
  m_State = WithoutHighlight(pOther->m_State);
  pOther->m_State = MyState;

  tMLBaseControl* pMine = m_pChild;
  tMLBaseControl* pTheirs = pOther->m_pChild;
  for (; pMine && pTheirs; pMine = pMine->m_pNext, pTheirs = pTheirs->m_pNext) pMine->RecursiveSwapData(pTheirs);
  // The walk never goes into the side that is missing.
  if (pMine || pTheirs) QFFAIL("Out of sync replication");
}

// ---------------------------------------------------------------------------
// Deletion, release and destruction
// ---------------------------------------------------------------------------
void tMLBaseControl::SetDeleted(bool Deleted) {
  // A control already in the wanted state ends the walk, so its children are not visited or
  // changed.
  if (GetDeleted() == Deleted) return;
  SetFlag(FLAG_DELETED, Deleted);
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->SetDeleted(Deleted);
}

// Releases the subtree from the leaves up, one reference for each control.
void tMLBaseControl::ReleaseWithChildren() {
  tMLBaseControl* pChild = m_pChild;
  while (pChild) {
    // Read before the release, which may destroy the child, and whose Unlink clears the sibling
    // link anyway.
    tMLBaseControl* pNext = pChild->m_pNext;
    pChild->ReleaseWithChildren();
    pChild = pNext;
  }
  // The highlight is dropped while this control surely still exists, as Release may destroy it.
  if (tMLScreen* pScreen = GetScreen()) pScreen->CheckHighlight(-1, this, nullptr);
  Release();
}

// Gives back the one reference of the visibility binding, on the kind of object
// FLAG_VIS_IS_CONTROL names. Both pointers are cleared, so a repeated call does nothing.
void tMLBaseControl::ReleaseVisBinding() {
  if (m_Flags & FLAG_VIS_IS_CONTROL) {
    if (m_pVisVariable) static_cast<tMLBaseControl*>(m_pVisVariable)->DecRef();
  } else if (m_pVisValues) {
    m_pVisValues->DecRef();
  }
  m_pVisValues = nullptr;
  m_pVisVariable = nullptr;
}

tMLBaseControl::~tMLBaseControl() {
  if (tMLScreen* pScreen = GetScreen()) pScreen->CheckHighlight(-1, this, nullptr);
  // Neither the menu stack nor the keyboard may keep a control that goes.
  tMLScreen::ForgetMenusOf(IsSameControl, this);
  tMLKeyboard::ForgetControl(this);
  // An eased animation still moving the control would write into it after
  // it is gone.
  tMLAnimInstance::RemoveForControl(this);
  while (tMLAnimInstance* pAnim = m_pAnimations) {
    // The head moves on before the delete, since the next link cannot be read afterwards.
    m_pAnimations = pAnim->GetNext();
    QFDelete(pAnim);
  }
  Unlink();
  // Children outlive their parent only when someone else holds them; they
  // must not point at a freed control.
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->m_pParent = nullptr;
  m_pChild = nullptr;
  if (m_pLinks) tXQMem::Release(m_pLinks);
  m_pLinks = nullptr;
  if (m_pStyle) m_pStyle->DecRef();
  m_pStyle = nullptr;
  ReleaseVisBinding();
  ReleaseDS(m_pValues);
  ReleaseDS(m_pSSValues);
  ReleaseDS(m_pDisabledValues);
  ReleaseDS(m_pCheckedValues);
  ReleaseHeldLinkData();
  if (m_pData) tXQMem::Release(m_pData);
  m_pData = nullptr;
}

// ---------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::FindNextCtrlType(tCtrlType Type, bool Checked) {
  // Searches this control, its later siblings and all their subtrees, each control before its
  // children. An invisible or unchecked control cannot match itself, but its children are still
  // searched.
  for (tMLBaseControl* p = this; p; p = p->m_pNext) {
    if (p->GetVisible() && (!Checked || p->GetChecked()) && p->GetCtrlType() == Type) return p;
    if (p->m_pChild)
      if (tMLBaseControl* pFound = p->m_pChild->FindNextCtrlType(Type, Checked)) return pFound;
  }
  return nullptr;
}

// Children are asked first, so a sortable descendant wins over this control.
tMLBaseControl* tMLBaseControl::FindSortableControl() {
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
    if (tMLBaseControl* pFound = pChild->FindSortableControl()) return pFound;
  return GetSort() ? this : nullptr;
}

// The starting control is tested unconditionally. Below it the walk enters only children that
// inherit the render state, so one that does not cuts off its whole branch.
tMLBaseControl* tMLBaseControl::FindCtrlInheritsRenderStateOfDataType(int32_t DataType) {
  if (m_DataType == DataType) return this;
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
    if (pChild->GetInheritRenderState())
      if (tMLBaseControl* pFound = pChild->FindCtrlInheritsRenderStateOfDataType(DataType)) return pFound;
  return nullptr;
}

tMLBaseControl* tMLBaseControl::FindCtrlInheritsRenderStateEditable() {
  if (GetEditable()) return this;
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
    if (pChild->GetInheritRenderState())
      if (tMLBaseControl* pFound = pChild->FindCtrlInheritsRenderStateEditable()) return pFound;
  return nullptr;
}

void tMLBaseControl::ResetScrollPositions() {
  m_VertOffset = 0;
  // Such a control starts shifted by its style's full inner width: a width of 200 gives an offset
  // of -200. Without a style it starts at 0.
  m_HorizOffset =
      (GetScrollH() == SCROLLH_ALLWAYS && m_pStyle) ? static_cast<int16_t>(-m_pStyle->GetInternalWidth(0)) : 0;
  m_Flags &= ~FLAG_SCROLL_AT_BOTTOM;
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->ResetScrollPositions();
}
