// Placeholder of the world until the module exists: containers and bounding
// boxes are assets found or made by name, a container keeps its children in
// order and its object, and the other world types register nothing.
#include "QFWorld/QFWorld.h"

#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {
// The flag bits that SetFlags replaces; the bits above are ORed in.
constexpr uint32_t LOW_FLAG_BITS = 0x1F;
}  // namespace

tQFWorldNode_List::tType tQFWorldNode_List::m_Type;
tQFWorldAPI_BoundingBox::tType tQFWorldAPI_BoundingBox::m_Type;

// --- Nodes ---
tQFWorldNode_Base::tQFWorldNode_Base(const char* pName)
    : tQFAsset(pName), m_Dirty(true), m_pParent(nullptr), m_Flags(0), m_pNextSibling(nullptr) {}

tQFWorldNode_Base::~tQFWorldNode_Base() {}

void tQFWorldNode_Base::SetFlags(uint32_t Flags) { m_Flags = (m_Flags & ~LOW_FLAG_BITS) | Flags; }

// --- Containers ---
tQFWorldNode_List::tType::tType() : tQFAsset::tType(TypeID, "Container") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFWorldNode_List::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_List(pName);
}

tQFWorldNode_List::tQFWorldNode_List(const char* pName)
    : tQFWorldNode_Base(pName), m_pObjectToRender(nullptr), m_pFirstChild(nullptr), m_pLastItem(nullptr) {}

tQFWorldNode_List::~tQFWorldNode_List() {
  while (m_pFirstChild) RemoveChild(m_pFirstChild);
  if (m_pParent) static_cast<tQFWorldNode_List*>(m_pParent)->RemoveChild(this);
}

void tQFWorldNode_List::Initialise() {}

// Makes pChild a child of pParent; a node attached elsewhere is refused (a
// node is in one parent's list only).
static bool AttachTo(tQFWorldNode_List* pParent, tQFWorldNode_Base* pChild) {
  if (!pChild) return false;
  QFASSERT(!pChild->m_pParent, "Error Connecting Node: the node is already attached");
  if (pChild->m_pParent) return false;
  pChild->m_pParent = pParent;
  return true;
}

void tQFWorldNode_List::AddChild(tQFWorldNode_Base* pChild) {
  if (!AttachTo(this, pChild)) return;
  pChild->m_pNextSibling = m_pFirstChild;
  m_pFirstChild = pChild;
}

void tQFWorldNode_List::AddChildAtEnd(tQFWorldNode_Base* pChild) {
  if (!AttachTo(this, pChild)) return;
  pChild->m_pNextSibling = nullptr;
  tQFWorldNode_Base** ppLink = &m_pFirstChild;
  while (*ppLink) ppLink = &(*ppLink)->m_pNextSibling;
  *ppLink = pChild;
}

void tQFWorldNode_List::RemoveChild(tQFWorldNode_Base* pChild) {
  for (tQFWorldNode_Base** ppLink = &m_pFirstChild; *ppLink; ppLink = &(*ppLink)->m_pNextSibling) {
    if (*ppLink != pChild) continue;
    *ppLink = pChild->m_pNextSibling;
    if (m_pLastItem == pChild) m_pLastItem = nullptr;
    pChild->m_pNextSibling = nullptr;
    pChild->m_pParent = nullptr;
    return;
  }
}

tQFWorldNode_Base* tQFWorldNode_List::GetFirst() {
  m_pLastItem = m_pFirstChild;
  return m_pLastItem;
}

tQFWorldNode_Base* tQFWorldNode_List::GetNext() {
  if (m_pLastItem) m_pLastItem = m_pLastItem->m_pNextSibling;
  return m_pLastItem;
}

void tQFWorldNode_List::SetQFWorldProcessAPI(tQFWorldProcessAPI* pObject, bool) { m_pObjectToRender = pObject; }

void tQFWorldNode_List::SetDirty() {
  for (tQFWorldNode_Base* p = m_pFirstChild; p; p = p->m_pNextSibling) p->SetDirty();
  m_Dirty = true;
}

// --- Cull volumes ---
tQFWorldAPI_BoundingBox::tType::tType() : tQFAsset::tType(TypeID, "BoundingBoX") {
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tQFWorldAPI_BoundingBox::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldAPI_BoundingBox(pName);
}

tQFWorldAPI_BoundingBox::tQFWorldAPI_BoundingBox(const char* pName) : tQFAsset(pName), m_Matrix(*QFMatrix_GetUnity()) {}

tQFWorldAPI_BoundingBox::~tQFWorldAPI_BoundingBox() {}

void tQFWorldAPI_BoundingBox::Initialise() {}
void tQFWorldAPI_BBXPortal::Initialise() {}
void tQFWorldAPI_BoundingSphere::Initialise() {}
