// The size tree and the claim-list dump of a memory type: the claimed blocks
// gathered by name and identifier, for the asset browser's memory pages and
// the debug output.  Both run under the heap mutex, which the heap takes.
#include <cstring>

#include "XQMem/Shared/XQMemInternal.h"

namespace {

// The tree's and the dump's own claims, which their walks leave out.
constexpr int32_t TREE_NODE_ID = -2;
constexpr const char* TREE_NODE_NAME = "&TS#";
constexpr int32_t DUMP_ARRAY_ID = -3;
constexpr const char* DUMP_ARRAY_NAME = "DumpClaimListInternal";

// The fixed descriptors: the root's blank one, the unknown one of the tree
// (identifier 0, budget string "UnK") and the unknown one of the dump
// (identifier -1).  Names are the heap's handles, made on first use.
tXQMem_Descriptor MakeDescriptor(int32_t ID, const char* pName, const char* pBudgetString) {
  tXQMem_Descriptor d{};
  d.m_ID = ID;
  d.m_pName = XQMem_NameToHandle(pName);
  d.m_BudgetID = 0xFF;
  d.m_pBudgetString = XQMem_NameToHandle(pBudgetString);
  return d;
}
const tXQMem_Descriptor& TreeUnknown() {
  static const tXQMem_Descriptor s_Desc = MakeDescriptor(0, "UnK", "UnK");
  return s_Desc;
}
const tXQMem_Descriptor& DumpUnknown() {
  static const tXQMem_Descriptor s_Desc = MakeDescriptor(-1, "UnK", nullptr);
  return s_Desc;
}

const char* NameOf(const tXQMem_Descriptor& d) {
  const char* p = d.GetName();
  return p ? p : "";
}

bool IsOwnClaim(const tXQMem_Descriptor& d, int32_t ID, const char* pName) {
  return d.m_ID == ID && std::strcmp(NameOf(d), pName) == 0;
}

// The block's descriptor, or the given unknown one when it has none.
const tXQMem_Descriptor& DescriptorOf(const tXQMem_Block* p, const tXQMem_Descriptor& Unknown) {
  const tXQMem_Descriptor* pDesc = p->m_Flags.GetDescriptor();
  return pDesc ? *pDesc : Unknown;
}

// Names compare as signed characters on every host, as the console's do.
signed char CharAt(const tXQMem_TreeSize* p, int32_t Index) {
  return static_cast<signed char>(p->m_pName[Index]);
}

tXQMem_TreeSize* NewNode() {
  return new (XQMEM_NORMAL, TREE_NODE_ID, TREE_NODE_NAME) tXQMem_TreeSize{};
}

void LinkAfter(tXQMem_TreeSize* pParent, tXQMem_TreeSize* pPrev, tXQMem_TreeSize* pNode) {
  if (pPrev) {
    pNode->m_pNext = pPrev->m_pNext;
    pPrev->m_pNext = pNode;
  } else {
    pNode->m_pNext = pParent->m_pChild;
    pParent->m_pChild = pNode;
  }
}

// pInto takes pNode's claims; pNode, referred to by nothing, goes at once.
void Absorb(tXQMem_TreeSize* pInto, tXQMem_TreeSize* pNode) {
  pInto->m_Size += pNode->m_Size;
  pInto->m_NumClaims += pNode->m_NumClaims;
  if (pInto->m_pChild)
    pInto->m_MaxClaimSize = 0;
  else if (pNode->m_MaxClaimSize > pInto->m_MaxClaimSize)
    pInto->m_MaxClaimSize = pNode->m_MaxClaimSize;
  QFDelete(pNode);
}

// Inserts pNode below pParent, whose children differ from the index on.
void Insert(tXQMem_TreeSize* pNode, tXQMem_TreeSize* pParent, int32_t Index) {
  for (;;) {
    tXQMem_TreeSize* pPrev = nullptr;
    tXQMem_TreeSize* pChild = pParent->m_pChild;
    const signed char c = CharAt(pNode, Index);
    while (pChild && CharAt(pChild, Index) < c) {
      pPrev = pChild;
      pChild = pChild->m_pNext;
    }

    if (pNode->m_Length == Index) {
      // The name ends here: among the children that end here too, in
      // ascending identifier order, an equal one takes the claim.
      while (pChild && pChild->m_Length == Index && pChild->m_ID < pNode->m_ID) {
        pPrev = pChild;
        pChild = pChild->m_pNext;
      }
      if (pChild && pChild->m_Length == Index && pChild->m_ID == pNode->m_ID)
        Absorb(pChild, pNode);
      else
        LinkAfter(pParent, pPrev, pNode);
      return;
    }

    if (!pChild || CharAt(pChild, Index) != c) {
      LinkAfter(pParent, pPrev, pNode);
      return;
    }

    // Same character: the first position after the index where they differ,
    // up to the child's length.
    int32_t b = Index + 1;
    while (b < pChild->m_Length && pChild->m_pName[b] == pNode->m_pName[b]) ++b;
    if (b == pChild->m_Length) {
      if (pChild->m_pChild) {
        pChild->m_Size += pNode->m_Size;
        pChild->m_NumClaims += 1;
        pChild->m_MaxClaimSize = 0;
        pParent = pChild;
        Index = pChild->m_Length;
        continue;
      }
      if (pNode->m_Length == pChild->m_Length && pNode->m_ID == pChild->m_ID) {
        Absorb(pChild, pNode);
        return;
      }
    }

    // Split the child at b: a copy of it goes below it, beside the node.
    tXQMem_TreeSize* pCopy = NewNode();
    if (!pCopy) {
      QFDelete(pNode);
      return;
    }
    *pCopy = *pChild;
    pCopy->m_pNext = nullptr;
    pChild->m_pChild = pCopy;
    pChild->m_Length = b;
    pChild->m_Size += pNode->m_Size;
    pChild->m_NumClaims += pNode->m_NumClaims;
    if (pNode->m_Size > pChild->m_MaxClaimSize) pChild->m_MaxClaimSize = pNode->m_Size;
    // The node goes first when its character is smaller; two names that both
    // end here keep ascending identifier order.
    const signed char nc = CharAt(pNode, b);
    const signed char cc = CharAt(pCopy, b);
    const bool bNodeFirst = nc < cc || (nc == cc && pNode->m_ID < pCopy->m_ID);
    if (bNodeFirst) {
      pNode->m_pNext = pCopy;
      pChild->m_pChild = pNode;
    } else {
      pCopy->m_pNext = pNode;
      pNode->m_pNext = nullptr;
    }
    return;
  }
}

}  // namespace

tXQMem_TreeSize* tXQMem_TreeSize::m_pRoot = nullptr;

void tXQMem_TreeSize::DeleteTree(tXQMem_TreeSize* pRoot) {
  // The pending nodes form one chain: a node's children join its front.
  tXQMem_TreeSize* pWork = pRoot;
  if (pRoot) pRoot->m_pNext = nullptr;
  while (pWork) {
    tXQMem_TreeSize* p = pWork;
    pWork = p->m_pNext;
    if (tXQMem_TreeSize* pLast = p->m_pChild) {
      while (pLast->m_pNext) pLast = pLast->m_pNext;
      pLast->m_pNext = pWork;
      pWork = p->m_pChild;
    }
    QFDelete(p);
  }
}

bool tXQMem_TreeSize::Init() {
  tXQMem_HeapI::LockHeaps();
  DeleteTree(m_pRoot);
  m_pRoot = NewNode();
  if (m_pRoot) {
    m_pRoot->m_ID = 0;
    m_pRoot->m_pName = "";
    m_pRoot->m_NumClaims = 1;
  }
  tXQMem_HeapI::UnlockHeaps();
  return m_pRoot != nullptr;
}

tXQMem_TreeSize* tXQMem_MemType::CalcTreeBreakdown(bool UnMarkedOnly) {
  tXQMem_TreeSize* pRoot = tXQMem_TreeSize::m_pRoot;
  if (!pRoot) return nullptr;
  for (tXQMem_Block* p = m_pStart; p && p != m_pEnd; p = p->GetNext()) {
    if (p->IsEmpty() || (UnMarkedOnly && p->m_Flags.IsMarked())) continue;
    const tXQMem_Descriptor& Desc = DescriptorOf(p, TreeUnknown());
    if (IsOwnClaim(Desc, TREE_NODE_ID, TREE_NODE_NAME)) continue;
    tXQMem_TreeSize* pNode = NewNode();
    if (!pNode) continue;
    pNode->m_ID = Desc.m_ID;
    pNode->m_pName = NameOf(Desc);
    pNode->m_pBudgetString = Desc.GetBudgetString();
    pNode->m_Length = static_cast<int32_t>(std::strlen(pNode->m_pName));
    pNode->m_Size = p->GetSize();
    pNode->m_NumClaims = 1;
    pNode->m_MaxClaimSize = pNode->m_Size;
    Insert(pNode, pRoot, 0);
  }
  return pRoot;
}

void tXQMem_MemType::DumpClaimList(bool UnMarkedOnly) {
  QFDebug_Printf("Filename,Line,Number of claims,Total claim size,Average claim size\n");
  auto Counts = [&](const tXQMem_Block* p, const tXQMem_Descriptor*& pDesc) {
    if (p->IsEmpty() || (UnMarkedOnly && p->m_Flags.IsMarked())) return false;
    pDesc = &DescriptorOf(p, DumpUnknown());
    return pDesc->m_ID != DUMP_ARRAY_ID;
  };
  int32_t Count = 0;
  const tXQMem_Descriptor* pDesc = nullptr;
  for (tXQMem_Block* p = m_pStart; p && p != m_pEnd; p = p->GetNext())
    if (Counts(p, pDesc)) ++Count;
  if (Count == 0) return;
  tTotaliser* pList = QFNewArray<tTotaliser>(static_cast<size_t>(Count), XQMEM_NORMAL, DUMP_ARRAY_ID, DUMP_ARRAY_NAME);
  if (!pList) return;
  // The array's own block, when it carries no descriptor, may be met by the
  // second walk: the entries never pass the count.
  int32_t Used = 0;
  for (tXQMem_Block* p = m_pStart; p && p != m_pEnd; p = p->GetNext()) {
    if (!Counts(p, pDesc)) continue;
    const char* pName = NameOf(*pDesc);
    int32_t i = 0;
    while (i < Used && !(pList[i].m_pDesc->m_ID == pDesc->m_ID && std::strcmp(NameOf(*pList[i].m_pDesc), pName) == 0))
      ++i;
    if (i == Used) {
      if (Used == Count) continue;
      pList[Used++] = tTotaliser{pDesc, 0, 0};
    }
    pList[i].m_Total += p->GetSize();
    pList[i].m_Num += 1;
  }
  for (int32_t i = 0; i < Used; ++i)
    QFDebug_Printf("\"%s\",%d,%d,%d,%d\n", NameOf(*pList[i].m_pDesc), static_cast<int>(pList[i].m_pDesc->m_ID),
                   static_cast<int>(pList[i].m_Num), static_cast<int>(pList[i].m_Total),
                   static_cast<int>(pList[i].m_Total / pList[i].m_Num));
  QFDeleteArray(pList);
}
