// List nodes with a data block.
#include "QFList/QFDLList.h"

#include "XQMem/XQMem.h"

// A list node that carries one data block, either claimed by CreateData or handed in through
// LinkData. m_AutoRelease records which node owns its block, so ReleaseData frees owned memory and
// merely forgets the rest.
tQFDLList::tQFDLList(tQFDLList* pPrev, tQFDLList* pNext, int32_t DataSize)
    : tQFTypedPrevNext<tQFDLList>(pPrev, pNext, false), m_pData(nullptr), m_AutoRelease(false) {
  if (DataSize != 0) CreateData(XQMEM_NORMAL, DataSize);
}

tQFDLList::~tQFDLList() { ReleaseData(); }

void* tQFDLList::CreateData(uint32_t MemType, int32_t Size) {
  ReleaseData();
  if (Size != 0) {
    m_pData = tXQMem::Claim(Size, static_cast<int32_t>(MemType), __LINE__, "QFDllist");
    m_AutoRelease = true;
  }
  return m_pData;
}

void tQFDLList::ReleaseData() {
  if (m_AutoRelease && m_pData) tXQMem::Release(m_pData);
  m_pData = nullptr;
}

void tQFDLList::LinkData(void* pData, bool AutoRelease) {
  ReleaseData();
  m_pData = pData;
  m_AutoRelease = AutoRelease;
}

tQFDLList* tQFDLList::FindNodeWithData(const void* pData) {
  // The walk begins at the next node and stops at null or back here, so this node's own block is
  // not tested and a ring cannot loop for ever.
  for (tQFDLList* p = GetNext(); p && p != this; p = p->GetNext())
    if (p->m_pData == pData) return p;
  return nullptr;
}

tQFDLList* tQFDLList::FindNodeWithDataReverse(const void* pData) {
  for (tQFDLList* p = GetPrev(); p && p != this; p = p->GetPrev())
    if (p->m_pData == pData) return p;
  return nullptr;
}
