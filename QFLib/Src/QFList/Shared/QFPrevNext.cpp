// Intrusive doubly linked list nodes.
#include "QFList/QFPrevNext.h"

#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

void* tQFPrevNext::GetData() const { return nullptr; }

tQFPrevNext::~tQFPrevNext() {
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
}

void tQFPrevNext::Init(tQFPrevNext* pPrev, tQFPrevNext* pNext, bool Cyclic) {
  if (pPrev && pNext) {
    // Linking between two nodes that are not neighbours would cut the nodes
    // between them out of the list; the caller has the wrong pair.
    QFASSERT(pPrev->m_pNext == pNext, "Both pPrev & pNext set but elements are not consequtive in the list");
    m_pPrev = pPrev;
    m_pNext = pNext;
  } else if (pPrev) {
    m_pPrev = pPrev;
    m_pNext = pPrev->m_pNext;
  } else if (pNext) {
    m_pPrev = pNext->m_pPrev;
    m_pNext = pNext;
  } else {
    m_pPrev = Cyclic ? this : nullptr;
    m_pNext = Cyclic ? this : nullptr;
  }
  if (m_pPrev) m_pPrev->m_pNext = this;
  if (m_pNext) m_pNext->m_pPrev = this;
}

tQFPrevNext* tQFPrevNext::LinkNodeAfter(tQFPrevNext& rPos) {
  m_pPrev = &rPos;
  m_pNext = rPos.m_pNext;
  if (m_pNext) m_pNext->m_pPrev = this;
  rPos.m_pNext = this;
  return this;
}

tQFPrevNext* tQFPrevNext::LinkNodeBefore(tQFPrevNext& rPos) {
  m_pNext = &rPos;
  m_pPrev = rPos.m_pPrev;
  if (m_pPrev) m_pPrev->m_pNext = this;
  rPos.m_pPrev = this;
  return this;
}

tQFPrevNext* tQFPrevNext::LinkListAfter(tQFPrevNext* pList) {
  if (!pList) return nullptr;
  tQFPrevNext* pFirst = pList->ScanToStart();
  tQFPrevNext* pLast = pList->ScanToEnd();
  pFirst->m_pPrev = this;
  pLast->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = pLast;
  m_pNext = pFirst;
  return pLast;
}

void tQFPrevNext::Detach() {
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pPrev = nullptr;
  m_pNext = nullptr;
}

tQFPrevNext* tQFPrevNext::UnLinkNodeFwd() {
  tQFPrevNext* pOldNext = m_pNext;
  Detach();
  return pOldNext == this ? nullptr : pOldNext;
}

tQFPrevNext* tQFPrevNext::UnLinkNodeBack() {
  tQFPrevNext* pOldPrev = m_pPrev;
  Detach();
  return pOldPrev == this ? nullptr : pOldPrev;
}

tQFPrevNext* tQFPrevNext::ReleaseNodeFwd() {
  tQFPrevNext* pOldNext = m_pNext;
  QFDelete(this);
  return pOldNext == this ? nullptr : pOldNext;
}

tQFPrevNext* tQFPrevNext::ReleaseNodeBack() {
  tQFPrevNext* pOldPrev = m_pPrev;
  QFDelete(this);
  return pOldPrev == this ? nullptr : pOldPrev;
}

bool tQFPrevNext::IsOnRing() const {
  for (const tQFPrevNext* p = m_pNext; p; p = p->m_pNext)
    if (p == this) return true;
  return false;
}

void tQFPrevNext::ReleaseList() {
  // On a ring the forward pass meets every node, the previous one included,
  // so only a list with ends has a backward part left to release.
  tQFPrevNext* pPrev = IsOnRing() ? nullptr : m_pPrev;
  for (tQFPrevNext* p = this; p;) p = p->ReleaseNodeFwd();
  for (tQFPrevNext* p = pPrev; p;) p = p->ReleaseNodeBack();
}

tQFPrevNext* tQFPrevNext::ScanToStart() {
  tQFPrevNext* p = this;
  while (p->m_pPrev) {
    if (p->m_pPrev == this) return this;
    p = p->m_pPrev;
  }
  return p;
}

tQFPrevNext* tQFPrevNext::ScanToEnd() {
  tQFPrevNext* p = this;
  while (p->m_pNext) {
    if (p->m_pNext == this) return this;
    p = p->m_pNext;
  }
  return p;
}

tQFPrevNext* tQFPrevNext::Sort(tQFListCmpFn pCmpFn) {
  tQFPrevNext* pFirst = ScanToStart();
  bool Changed = true;
  while (Changed) {
    Changed = false;
    tQFPrevNext* pCur = pFirst;
    // A pass ends at the end of the list, or, on a ring, where the walk would
    // come back to the first node (the sort is meant for lists with ends, but
    // a ring must not make it walk for ever).
    while (pCur->m_pNext && pCur->m_pNext != pFirst) {
      tQFPrevNext* pNext = pCur->m_pNext;
      if (pCmpFn(pCur->GetData(), pNext->GetData()) > 0) {
        // Exchange pCur and pNext: pCur moves one place on and is compared
        // again with its new next node.
        tQFPrevNext* pBefore = pCur->m_pPrev;
        tQFPrevNext* pAfter = pNext->m_pNext;
        if (pAfter != pCur) {  // else a ring of two: only its start moves
          if (pBefore) pBefore->m_pNext = pNext;
          pNext->m_pPrev = pBefore;
          pNext->m_pNext = pCur;
          pCur->m_pPrev = pNext;
          pCur->m_pNext = pAfter;
          if (pAfter) pAfter->m_pPrev = pCur;
        }
        if (pCur == pFirst) pFirst = pNext;
        Changed = true;
      } else {
        pCur = pNext;
      }
    }
  }
  return pFirst;
}

tQFPrevNext* tQFPrevNext::FindNode(tQFListCmpFn CmpFn, const void* Data) {
  if (CmpFn(Data, GetData()) == 0) return this;
  tQFPrevNext* p = m_pNext;
  for (; p && p != this; p = p->m_pNext)
    if (CmpFn(Data, p->GetData()) == 0) return p;
  if (p == this) return nullptr;  // a ring: every node has been tested
  for (p = m_pPrev; p; p = p->m_pPrev)
    if (CmpFn(Data, p->GetData()) == 0) return p;
  return nullptr;
}
