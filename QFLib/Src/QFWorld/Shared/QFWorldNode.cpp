// World nodes: the container's lists, loading, world matrices, the pass and
// the light list.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <typeinfo>
#include <vector>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFLight/QFLight.h"
#include "QFThread/QFThread.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {

const char* const kFile = "QFWorldNode";

// Longest names kept from a record (the rest is read and dropped).
constexpr int32_t PARENT_NAME_SIZE = 512;
constexpr int32_t OBJECT_NAME_SIZE = 128;
constexpr uint32_t NULL_OBJECT_ID = QFAsset_FourCC("NULL");

bool InList(const tQFWorldNode_List::tLink& rHead, const void* pLink) {
  for (const tQFPrevNext* p = rHead.GetNext(); p && p != &rHead; p = p->GetNext())
    if (p == pLink) return true;
  return false;
}

// A node whose type is the container itself, not a kind derived from it:
// the walks below step into such a node in place, and hand any other node
// to its own virtual function.
bool IsPlainList(const tQFWorldNode_Base* pNode) { return typeid(*pNode) == typeid(tQFWorldNode_List); }

// The walks' explicit stack: its first entries stay in place, so a shallow
// tree costs no allocation; a deep one spills onto the heap.
template <typename T>
class tWalkStack {
 public:
  bool Empty() const { return m_Size == 0; }
  size_t Size() const { return m_Size; }
  T& Back() { return At(m_Size - 1); }
  T& At(size_t i) { return i < LOCAL ? m_Local[i] : m_Heap[i - LOCAL]; }
  void Push(const T& rItem) {
    if (m_Size < LOCAL)
      m_Local[m_Size] = rItem;
    else
      m_Heap.push_back(rItem);
    ++m_Size;
  }
  void Pop() {
    if (m_Size > LOCAL) m_Heap.pop_back();
    --m_Size;
  }

 private:
  static constexpr size_t LOCAL = 32;
  T m_Local[LOCAL];
  std::vector<T> m_Heap;
  size_t m_Size = 0;
};

void ReleaseRing(tQFPrevNext& rHead) {
  while (rHead.GetNext() && rHead.GetNext() != &rHead) rHead.GetNext()->ReleaseNodeFwd();
}

}  // namespace

// ---------------------------------------------------------------------------
// The null object
// ---------------------------------------------------------------------------
tNullNodeAPI& tNullNodeAPI::Get() {
  static tNullNodeAPI s_Null;
  return s_Null;
}

// ---------------------------------------------------------------------------
// The node base
// ---------------------------------------------------------------------------
constinit uint32_t tQFWorldNode_Base::m_UpdateCounter = 0;
constinit bool tQFWorldNode_Base::m_RenderingShadows = false;

tQFWorldNode_Base::tQFWorldNode_Base(const char* pName)
    : tQFAsset(pName),
      m_AnonymousData(nullptr),
      m_LastUpdate(0),
      m_Dirty(true),
      m_pParent(nullptr),
      m_Flags(0),
      m_Visibility(QFCULL_UNDEFINED) {}

namespace {
// The tree whose attachments must come from the main thread (see
// SetMainThreadRoot).
std::atomic<const tQFWorldNode_Base*> s_pMainThreadRoot{nullptr};
}  // namespace

tQFWorldNode_Base::~tQFWorldNode_Base() {
  const tQFWorldNode_Base* pSelf = this;
  s_pMainThreadRoot.compare_exchange_strong(pSelf, nullptr);
}

void tQFWorldNode_Base::SetMainThreadRoot(const tQFWorldNode_Base* pRoot) { s_pMainThreadRoot = pRoot; }

void tQFWorldNode_Base::SetFlags(uint32_t Flags) {
  m_Flags = ((m_Flags | Flags) & ~FLAG_LOW_BITS) | (Flags & FLAG_LOW_BITS);
}

void tQFWorldNode_Base::SetHidden(bool Hidden) {
  if (Hidden)
    m_Flags |= FLAG_HIDDEN;
  else
    m_Flags &= ~FLAG_HIDDEN;
}

bool tQFWorldNode_Base::StartLoad(tQFAssetFile& rFile, int32_t, int32_t Version) {
  if (Version >= 2) {
    QFASSERTF(false, "World asset version number %d unrecognised", Version);
    return false;
  }
  uint32_t Flags = 0;
  float Elements[16];
  uint32_t ParentType = 0;
  char ParentName[PARENT_NAME_SIZE];
  if (!rFile.Get32(&Flags) || !rFile.Get32s(Elements, 16) || !rFile.Get32(&ParentType) ||
      !rFile.GetStringRounded(ParentName, PARENT_NAME_SIZE))
    return false;
  m_Flags = Flags;
  msmatrix Matrix;
  for (int32_t i = 0; i < 16; ++i) Matrix[i] = Elements[i];
  m_Locator.SetMatrix(&Matrix, 0);
  m_Dirty = true;
  if (ParentType == 0) return true;
  // Only containers have children: attaching through another type would
  // treat that asset as a node.
  if (ParentType != tQFWorldNode_List::TypeID) {
    QFASSERTF(false, "World node <%s>: parent <%s> is not a container", GetName(), ParentName);
    return true;
  }
  if (tQFAsset* pParent = tQFAssetPool::Find(ParentName, ParentType, true)) {
    static_cast<tQFWorldNode_List*>(pParent)->AddChild(this);
    pParent->DecRef();
  }
  return true;
}

void tQFWorldNode_Base::ProcessWorld(qfcamera* pCamera, bool ShadowPass) {
  const bool OldShadows = m_RenderingShadows;
  const uint32_t OldInherits = m_Flags & FLAG_INHERITS;
  m_RenderingShadows = ShadowPass;
  m_Flags &= ~FLAG_INHERITS;
  Process(pCamera);
  m_Flags = (m_Flags & ~FLAG_INHERITS) | OldInherits;
  m_RenderingShadows = OldShadows;
}

// ---------------------------------------------------------------------------
// The container
// ---------------------------------------------------------------------------
namespace {
// Every world type registers whenever the containers are linked (programs
// that name the volumes only by their type ids still find them).
[[maybe_unused]] const bool s_bListRegistered =
    (tQFWorldNode_List::GetAssetType(), tQFWorldAPI_BoundingBox::GetAssetType(),
     tQFWorldAPI_BoundingSphere::GetAssetType(), tQFWorldAPI_BBXPortal::GetAssetType(), true);
}

tQFWorldNode_List::tType::tType() : tQFAsset::tType(TypeID, "Container") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFWorldNode_List::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile) tQFWorldNode_List(pName);
}

tQFAsset::tType* tQFWorldNode_List::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tQFWorldNode_List::Initialise() {}

tQFWorldNode_List::tQFWorldNode_List(const char* pName)
    : tQFWorldNode_Base(pName),
      m_ObjectToRender(&tNullNodeAPI::Get()),
      m_InheritVisibilityChild(nullptr, nullptr, true),
      m_NOInheritVisibilityChild(nullptr, nullptr, true),
      m_HiddenChild(nullptr, nullptr, true),
      m_ListNo(0),
      m_FlagsWNList(0),
      m_Padding(0),
      m_pList{&m_InheritVisibilityChild, &m_NOInheritVisibilityChild, &m_HiddenChild},
      m_pLastItem(nullptr),
      m_pWorldMatrix(&m_OwnWorldMatrix),
      m_pObjectAsset(nullptr) {
  tNullNodeAPI::Get().m_Matrix = *QFMatrix_GetUnity();
  m_OwnWorldMatrix = *QFMatrix_GetUnity();
}

tQFWorldNode_List::~tQFWorldNode_List() {
  // Children are left detached, never pointing at this node.
  for (tLink* pHead : m_pList)
    while (pHead->GetNext() != pHead) RemoveChild(pHead->GetNext()->m_Data);
  if (m_pParent) m_pParent->RemoveChild(this);
  if (m_pObjectAsset) {
    tQFAsset* pAsset = m_pObjectAsset;
    m_pObjectAsset = nullptr;
    m_ObjectToRender = &tNullNodeAPI::Get();
    pAsset->Release();
  }
}

int32_t tQFWorldNode_List::Count(const tLink& rHead) {
  int32_t n = 0;
  for (const tQFPrevNext* p = rHead.GetNext(); p && p != &rHead; p = p->GetNext()) ++n;
  return n;
}

bool tQFWorldNode_List::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  if (!tQFWorldNode_Base::StartLoad(rFile, DataSize, Version)) return false;
  uint32_t ObjectType = 0;
  char ObjectName[OBJECT_NAME_SIZE];
  if (!rFile.Get32(&ObjectType) || !rFile.GetStringRounded(ObjectName, OBJECT_NAME_SIZE)) return false;
  if (ObjectType == NULL_OBJECT_ID) {
    m_ObjectToRender = &tNullNodeAPI::Get();
    return true;
  }
  // A container draws nothing itself: taking one as an object would share
  // its object (or hold a reference on itself).
  if (ObjectType == tQFWorldNode_List::TypeID) {
    QFASSERTF(false, "World node <%s>: container <%s> cannot be its object", GetName(), ObjectName);
    return true;
  }
  tQFAsset* pAsset = tQFAssetPool::Find(ObjectName, ObjectType, true);
  if (!pAsset) {
    QFASSERTF(false, "9;Cannot get a Process API from %s, as that asset has not been loaded yet!", ObjectName);
    return true;
  }
  // The same rule for what was found, whatever type the file named: a
  // container as its own object would destroy itself when it lets go of it.
  if (pAsset == this || pAsset->GetTypeID() == tQFWorldNode_List::TypeID) {
    QFASSERTF(false, "World node <%s>: container <%s> cannot be its object", GetName(), ObjectName);
    pAsset->DecRef();
    return true;
  }
  tQFWorldProcessAPI* pObject = pAsset->GetProcessAPI();
  if (!pObject) {
    QFASSERTF(false, "World node <%s>: asset <%s> has no world-process interface", GetName(), ObjectName);
    pAsset->DecRef();
    return true;
  }
  tQFAsset* pOld = m_pObjectAsset;
  m_pObjectAsset = pAsset;
  SetQFWorldProcessAPI(pObject, true);
  if (pOld) pOld->Release();
  // Zero until the first pass computes it.
  for (int32_t i = 0; i < 16; ++i) (*m_pWorldMatrix)[i] = 0.0f;
  return true;
}

void tQFWorldNode_List::SetQFWorldProcessAPI(tQFWorldProcessAPI* pObject, bool UpdateMatrixStack) {
  m_ObjectToRender = pObject ? pObject : &tNullNodeAPI::Get();
  m_FlagsWNList &= static_cast<uint8_t>(~OWNS_WORLD_MATRIX);
  msmatrix* pStack = (pObject && UpdateMatrixStack) ? pObject->GetStack() : nullptr;
  if (pStack) {
    m_pWorldMatrix = pStack;
  } else {
    m_pWorldMatrix = &m_OwnWorldMatrix;
    m_FlagsWNList |= OWNS_WORLD_MATRIX;
  }
  m_Dirty = true;
}

void tQFWorldNode_List::DoAddChild(tQFWorldNode_Base* pChild, bool AtEnd) {
  if (!pChild) return;
  if (pChild->m_AnonymousData) {
    QFASSERTF(false, "Error Connecting Node:\nAttaching <%s> to <%s>,\n Node <%s> Is already attached to node <%s>",
              pChild->GetName(), GetName(), pChild->GetName(),
              pChild->m_pParent ? pChild->m_pParent->GetName() : "NONE");
    return;
  }
  // Only this node or a container with children can be one of its
  // ancestors: a new leaf hung under a deep chain costs no walk up it.
  const tQFWorldNode_List* pChildList = dynamic_cast<const tQFWorldNode_List*>(pChild);
  bool bMayBeAncestor = pChild == this;
  if (pChildList)
    for (const tLink* pHead : pChildList->m_pList) bMayBeAncestor = bMayBeAncestor || pHead->GetNext() != pHead;
  for (const tQFWorldNode_Base* p = this; bMayBeAncestor && p; p = p->m_pParent)
    if (p == pChild) {
      QFASSERTF(false, "Node <%s> has itself as an ancestor", pChild->GetName());
      return;
    }
#if !ORBIAN_RELEASE_BUILD
  if (const tQFWorldNode_Base* pWatched = s_pMainThreadRoot.load(); pWatched && !tQFThread::IsGraphicsThread()) {
    const tQFWorldNode_Base* pTop = this;
    while (pTop->m_pParent) pTop = pTop->m_pParent;
    QFASSERTF(pTop != pWatched, "4;Node <%s> attached to <%s> off the main thread, under <%s>, which the main thread processes",
              pChild->GetName(), GetName(), pWatched->GetName());
  }
#endif
  tLink* pLink = new (XQMEM_NORMAL, __LINE__, kFile) tLink();
  if (!pLink) return;
  pLink->m_Data = pChild;
  pChild->m_AnonymousData = pLink;
  pChild->m_pParent = this;
  tLink& rHead = (pChild->m_Flags & FLAG_INHERIT_MASK) ? m_InheritVisibilityChild : m_NOInheritVisibilityChild;
  if (AtEnd)
    pLink->LinkNodeBefore(rHead);
  else
    pLink->LinkNodeAfter(rHead);
}

void tQFWorldNode_List::RemoveChild(tQFWorldNode_Base* pChild) {
  if (!pChild || pChild->m_pParent != this || !pChild->m_AnonymousData) return;
  tLink* pLink = static_cast<tLink*>(pChild->m_AnonymousData);
  if (m_pLastItem == pLink) m_pLastItem = nullptr;
  pLink->UnLinkNodeFwd();
  QFDelete(pLink);
  pChild->m_AnonymousData = nullptr;
  pChild->m_pParent = nullptr;
}

void tQFWorldNode_List::HideChild(tQFWorldNode_Base* pChild) {
  if (!pChild || pChild->m_pParent != this || !pChild->m_AnonymousData) return;
  tLink* pLink = static_cast<tLink*>(pChild->m_AnonymousData);
  if (InList(m_HiddenChild, pLink)) return;
  if (m_pLastItem == pLink) m_pLastItem = nullptr;
  pLink->UnLinkNodeFwd();
  pLink->LinkNodeAfter(m_HiddenChild);
}

void tQFWorldNode_List::UnHideChild(tQFWorldNode_Base* pChild) {
  if (!pChild || pChild->m_pParent != this || !pChild->m_AnonymousData) return;
  tLink* pLink = static_cast<tLink*>(pChild->m_AnonymousData);
  if (!InList(m_HiddenChild, pLink)) return;
  if (m_pLastItem == pLink) m_pLastItem = nullptr;
  pLink->UnLinkNodeFwd();
  pLink->LinkNodeAfter((pChild->m_Flags & FLAG_INHERITS) ? m_InheritVisibilityChild : m_NOInheritVisibilityChild);
}

void tQFWorldNode_List::SetHidden(bool Hidden) {
  if (m_pParent) {
    if (Hidden)
      m_pParent->HideChild(this);
    else
      m_pParent->UnHideChild(this);
  }
  tQFWorldNode_Base::SetHidden(Hidden);
}

void tQFWorldNode_List::SetDirty() {
  // Depth first in list order, each container's children before the
  // container itself, so nodes of other kinds get their own SetDirty in the
  // order a recursive walk gives; an explicit stack, so a tree of any depth
  // is marked without recursion.
  struct tFrame {
    tQFWorldNode_List* pList;
    int32_t List;  // 0: independent children, 1: inheriting, 2: hidden
    tLink* pNext;
  };
  auto Head = [](tQFWorldNode_List* pList, int32_t List) {
    return List == 0 ? &pList->m_NOInheritVisibilityChild
                     : List == 1 ? &pList->m_InheritVisibilityChild : &pList->m_HiddenChild;
  };
  tWalkStack<tFrame> Stack;
  Stack.Push({this, 0, m_NOInheritVisibilityChild.GetNext()});
  while (!Stack.Empty()) {
    tFrame& rFrame = Stack.Back();
    if (rFrame.pNext != Head(rFrame.pList, rFrame.List)) {
      tQFWorldNode_Base* pChild = rFrame.pNext->m_Data;
      rFrame.pNext = rFrame.pNext->GetNext();
      if (IsPlainList(pChild)) {
        tQFWorldNode_List* pChildList = static_cast<tQFWorldNode_List*>(pChild);
        Stack.Push({pChildList, 0, pChildList->m_NOInheritVisibilityChild.GetNext()});
      } else {
        pChild->SetDirty();
      }
    } else if (rFrame.List < 2) {
      ++rFrame.List;
      rFrame.pNext = Head(rFrame.pList, rFrame.List)->GetNext();
    } else {
      rFrame.pList->m_Dirty = true;
      Stack.Pop();
    }
  }
}

msmatrix* tQFWorldNode_List::GetWorldMatrix() {
  if (!m_pParent || !(m_Flags & FLAG_LOCAL_SPACE)) {
    uint32_t& rState = *m_Locator.GetState();
    if (!m_pWorldMatrix) return const_cast<msmatrix*>(QFMatrix_GetUnity());
    if (m_Dirty || !(rState & tQFLocator::STATE_WORLD)) {
      m_Locator.CalculateWorld(m_pWorldMatrix, QFMatrix_GetUnity());
      rState |= tQFLocator::STATE_WORLD;
      m_LastUpdate = ++m_UpdateCounter;
    }
    m_Dirty = false;
    return m_pWorldMatrix;
  }
  // A node in its parent's space needs its parent's matrix first: the run
  // of such containers above it is gathered, the matrix above the run is
  // taken, and the run is brought up to date from the top down.
  tWalkStack<tQFWorldNode_List*> Run;
  Run.Push(this);
  tQFWorldNode_Base* pTop = m_pParent;
  while (IsPlainList(pTop) && pTop->m_pParent && (pTop->m_Flags & FLAG_LOCAL_SPACE)) {
    Run.Push(static_cast<tQFWorldNode_List*>(pTop));
    pTop = pTop->m_pParent;
  }
  const msmatrix* pParentMatrix = pTop->GetWorldMatrix();
  for (; !Run.Empty(); Run.Pop()) {
    tQFWorldNode_List* pNode = Run.Back();
    pParentMatrix = pNode->UpdateUnderParent(pParentMatrix);
  }
  return m_pWorldMatrix;
}

msmatrix* tQFWorldNode_List::UpdateUnderParent(const msmatrix* pParentMatrix) {
  const uint32_t ParentStamp = m_pParent->m_LastUpdate;
  if (m_Dirty || !(*m_Locator.GetState() & tQFLocator::STATE_WORLD)) {
    m_Locator.CalculateWorld(m_pWorldMatrix, pParentMatrix);
    m_LastUpdate = ++m_UpdateCounter;
  } else if (m_LastUpdate < ParentStamp) {
    m_Locator.CalculateWorld(m_pWorldMatrix, pParentMatrix);
    m_LastUpdate = ParentStamp;
  }
  m_Dirty = false;
  return m_pWorldMatrix;
}

namespace {
// A container part-way through its pass: the list being walked (its
// independent children, then its inheriting ones), the next link in it,
// taken before the child is processed so that a child may leave its list,
// and the container's result once its independent children are done.
struct tPassFrame {
  tQFWorldNode_List* pList;
  tQFWorldNode_List::tLink* pNext;
  bool bInheriting;
  tQFCullResult Result;
};
}  // namespace

void tQFWorldNode_List::Process(qfcamera* pCamera) {
  // The pass runs on an explicit stack, so a tree of any depth is walked
  // without recursion; a node of a derived kind runs its own Process.
  tWalkStack<tPassFrame> Stack;
  auto Enter = [&](tQFWorldNode_List* pList) {
    if (pList->m_Flags & (FLAG_HIDDEN | FLAG_FILE_HIDDEN)) return;
    pList->GetWorldMatrix();
    Stack.Push({pList, pList->m_NOInheritVisibilityChild.GetNext(), false, QFCULL_UNDEFINED});
  };
  Enter(this);
  while (!Stack.Empty()) {
    tPassFrame& rFrame = Stack.Back();
    tQFWorldNode_List* pList = rFrame.pList;
    tLink* pHead = rFrame.bInheriting ? &pList->m_InheritVisibilityChild : &pList->m_NOInheritVisibilityChild;
    if (rFrame.pNext != pHead) {
      tQFWorldNode_Base* pChild = rFrame.pNext->m_Data;
      rFrame.pNext = rFrame.pNext->GetNext();
      if (IsPlainList(pChild))
        Enter(static_cast<tQFWorldNode_List*>(pChild));
      else
        pChild->Process(pCamera);
      continue;
    }
    if (!rFrame.bInheriting) {
      rFrame.Result = pList->CullResult(pCamera);
      pList->m_Visibility = rFrame.Result;
      if (rFrame.Result == QFCULL_CULLED) {
        Stack.Pop();
        continue;
      }
      rFrame.bInheriting = true;
      rFrame.pNext = pList->m_InheritVisibilityChild.GetNext();
      continue;
    }
    const tQFCullResult Result = rFrame.Result;
    Stack.Pop();
    if (!(pList->m_Flags & FLAG_LIGHT)) pList->m_ObjectToRender->Process(pCamera, Result);
  }
}

tQFCullResult tQFWorldNode_List::CullResult(qfcamera* pCamera) {
  if (!m_pParent) return m_ObjectToRender->IsVisible(QFCULL_UNDEFINED, pCamera);
  const tQFCullResult ParentResult = m_pParent->m_Visibility;
  return (static_cast<uint32_t>(ParentResult) & m_Flags & FLAG_INHERIT_MASK)
             ? ParentResult
             : m_ObjectToRender->IsVisible(ParentResult, pCamera);
}

tQFWorldNode_Base* tQFWorldNode_List::GetFirst() {
  m_ListNo = 0;
  m_pLastItem = m_pList[0];
  return GetNext();
}

tQFWorldNode_Base* tQFWorldNode_List::GetNext() {
  while (m_ListNo < 3) {
    tLink* pHead = m_pList[m_ListNo];
    tLink* pNext = m_pLastItem ? m_pLastItem->GetNext() : nullptr;
    if (pNext && pNext != pHead) {
      m_pLastItem = pNext;
      return pNext->m_Data;
    }
    if (++m_ListNo < 3) m_pLastItem = m_pList[m_ListNo];
  }
  m_pLastItem = nullptr;
  return nullptr;
}

void tQFWorldNode_List::EnumerateNodes(tEnumerateFn pFn, tQFWorldNode_Base* pRoot, void* pUserData) {
  if (!pFn || !pRoot) return;
  // Each entry is a container whose children are being handed out and the
  // next link to hand (taken before the child is visited); an explicit
  // stack, so a tree of any depth is walked without recursion.
  struct tFrame {
    tQFWorldNode_List* pList;
    tLink* pNext;
    bool bInheriting;
  };
  tWalkStack<tFrame> Stack;
  auto Visit = [&](tQFWorldNode_Base* pNode) {
    if (!pFn(pNode, pUserData)) return;
    if (tQFWorldNode_List* pList = dynamic_cast<tQFWorldNode_List*>(pNode))
      Stack.Push({pList, pList->m_NOInheritVisibilityChild.GetNext(), false});
  };
  Visit(pRoot);
  while (!Stack.Empty()) {
    tFrame& rFrame = Stack.Back();
    tLink* pHead = rFrame.bInheriting ? &rFrame.pList->m_InheritVisibilityChild
                                      : &rFrame.pList->m_NOInheritVisibilityChild;
    if (rFrame.pNext != pHead) {
      tQFWorldNode_Base* pChild = rFrame.pNext->m_Data;
      rFrame.pNext = rFrame.pNext->GetNext();
      Visit(pChild);
    } else if (!rFrame.bInheriting) {
      rFrame.bInheriting = true;
      rFrame.pNext = rFrame.pList->m_InheritVisibilityChild.GetNext();
    } else {
      Stack.Pop();
    }
  }
}

void tQFWorldNode_List::PreviewLines(tPreviewLineFn pFn, void* pUser) {
  if (!pFn) return;
  static const char* const s_Results[] = {"QFCULL_UNDEFINED", "QFCULL_CULLED", "QFCULL_SCISSORED",
                                          "QFCULL_UNSCISSORED", "QFCULL_ONSCREEN"};
  char Line[640];
  auto Emit = [&]() { pFn(Line, 0.0f, pUser); };
  std::snprintf(Line, sizeof(Line), "Interface");
  Emit();
  tQFAsset* pAsset = m_ObjectToRender->GetAsset();
  std::snprintf(Line, sizeof(Line), "\tAsset:\t%s", pAsset ? pAsset->GetName() : "NULL");
  Emit();
  if (m_pParent)
    std::snprintf(Line, sizeof(Line), "\tParent:\t%s", m_pParent->GetName());
  else
    std::snprintf(Line, sizeof(Line), "\tParent:\tNONE");
  Emit();
  std::snprintf(Line, sizeof(Line), "\tVis Relationship: %s",
                (m_Flags & FLAG_INHERITS) ? "Inherits Visibility" : "Independent Visibility");
  Emit();
  std::snprintf(Line, sizeof(Line), "\tSpace Relationship: %s",
                (m_Flags & FLAG_LOCAL_SPACE) ? "Local Space" : "World Space");
  Emit();
  std::snprintf(Line, sizeof(Line), "\tProcessing Enabled: %s", (m_Flags & FLAG_LIGHT) ? "No" : "Yes");
  Emit();
  std::snprintf(Line, sizeof(Line), "State");
  Emit();
  const char* pResult = "QFCULL_UNDEFINED";
  switch (m_Visibility) {
    case QFCULL_CULLED: pResult = s_Results[1]; break;
    case QFCULL_SCISSORED: pResult = s_Results[2]; break;
    case QFCULL_UNSCISSORED: pResult = s_Results[3]; break;
    case QFCULL_ONSCREEN: pResult = s_Results[4]; break;
    default: pResult = s_Results[0]; break;
  }
  std::snprintf(Line, sizeof(Line), "\tVisibility:\t%s%s", pResult,
                m_Visibility == QFCULL_UNDEFINED ? "(See Parent)" : "");
  Emit();
  std::snprintf(Line, sizeof(Line), "\t%d\tChildren (No Inherit Visibility)", CountIndependent());
  Emit();
  std::snprintf(Line, sizeof(Line), "\t%d\tChildren (Inherit Visibility)", CountInheriting());
  Emit();
  std::snprintf(Line, sizeof(Line), "\t%d\tChildren (Hidden)", CountHidden());
  Emit();
}

void tQFWorldNode_List::Preview(float& rX, float& rY) {
  tQFFontPreviewPos Pos{&rX, &rY};
  PreviewLines(QFFont_DrawPreviewLine, &Pos);
}

// ---------------------------------------------------------------------------
// The light list
// ---------------------------------------------------------------------------
tQFWorldNode_LightList::tQFWorldNode_LightList(tQFWorldNode_List* pRoot) : m_pPreProcess(nullptr, nullptr, true) {
  tQFWorldNode_List::EnumerateNodes(
      [](tQFWorldNode_Base* pNode, void* pUser) {
        tQFWorldNode_List* pList = dynamic_cast<tQFWorldNode_List*>(pNode);
        tQFWorldProcessAPI* pObject = pList ? pList->GetQFWorldProcessAPI() : nullptr;
        tQFAsset* pAsset = pObject ? pObject->GetAsset() : nullptr;
        if (!pAsset || pAsset->GetTypeID() != tQFLight::TypeID) return true;
        tLink* pLink = new (XQMEM_NORMAL, __LINE__, kFile) tLink();
        if (!pLink) return true;
        pLink->m_Data = pList;
        pLink->LinkNodeBefore(*static_cast<tLink*>(pUser));
        pList->SetFlags(pList->GetFlags() | tQFWorldNode_Base::FLAG_LIGHT);
        return true;
      },
      pRoot, &m_pPreProcess);
}

tQFWorldNode_LightList::~tQFWorldNode_LightList() { ReleaseRing(m_pPreProcess); }

int32_t tQFWorldNode_LightList::GetCount() const {
  int32_t n = 0;
  for (const tQFPrevNext* p = m_pPreProcess.GetNext(); p != &m_pPreProcess; p = p->GetNext()) ++n;
  return n;
}

void tQFWorldNode_LightList::Process(qfcamera* pCamera) {
  for (tLink* p = m_pPreProcess.GetNext(); p != &m_pPreProcess; p = p->GetNext()) {
    tQFWorldProcessAPI* pObject = p->m_Data->GetQFWorldProcessAPI();
    const tQFCullResult Result = pObject->IsVisible(QFCULL_ONSCREEN, pCamera);
    if (Result != QFCULL_CULLED) pObject->Process(pCamera, Result);
  }
}

void tQFWorldNode_List::PreserveInvisInfoForDebug(qfcamera*) {
  // An explicit stack: a tree of any depth is walked without recursion.
  std::vector<tQFWorldNode_Base*> Stack{this};
  while (!Stack.empty()) {
    tQFWorldNode_Base* pNode = Stack.back();
    Stack.pop_back();
    if (pNode->m_Visibility == QFCULL_UNDEFINED && pNode->m_pParent)
      pNode->m_Visibility = pNode->m_pParent->m_Visibility;
    if (pNode->GetHidden() || pNode->m_Visibility == QFCULL_CULLED)
      pNode->m_Flags |= FLAG_FILE_HIDDEN;
    else
      pNode->m_Flags &= ~static_cast<uint32_t>(FLAG_FILE_HIDDEN);
    tQFWorldNode_List* pList = dynamic_cast<tQFWorldNode_List*>(pNode);
    if (!pList) continue;
    // Independent children first, then inheriting ones: pushed in reverse.
    const size_t First = Stack.size();
    for (tLink* pHead : {&pList->m_NOInheritVisibilityChild, &pList->m_InheritVisibilityChild})
      for (tLink* p = pHead->GetNext(); p != pHead; p = p->GetNext()) {
        if (p->m_Data == pNode) {
#if !ORBIAN_RELEASE_BUILD
          QFFAILF("4;Node <%s> has itself as a parent", pNode->GetName());
#endif
          continue;
        }
        Stack.push_back(p->m_Data);
      }
    std::reverse(Stack.begin() + static_cast<std::ptrdiff_t>(First), Stack.end());
  }
}
