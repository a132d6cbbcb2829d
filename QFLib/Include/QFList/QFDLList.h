// A list node carrying an untyped data block, which it may own.
//
//   tQFDLList Head;                                        // fixed head, no data
//   tQFDLList* pNode = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFDLList(&Head, nullptr, 0);
//   pNode->LinkData(pRequest, false);                      // foreign data, never released
//   Head.FindNodeWithData(pRequest);                       // pNode
//   pNode->ReleaseNodeFwd();                               // unlinks and releases the node
#pragma once

#include <cstdint>

#include "QFList/QFPrevNext.h"

class tQFDLList : public tQFTypedPrevNext<tQFDLList> {
 public:
  // A node linked as by Init (never cyclic) with no data; a nonzero DataSize
  // claims a data block of that size (CreateData with XQMEM_NORMAL).
  tQFDLList(tQFDLList* pPrev = nullptr, tQFDLList* pNext = nullptr, int32_t DataSize = 0);
  // Releases an owned data block, then unlinks as every node does.
  ~tQFDLList() override;

  void* GetData() const override { return m_pData; }

  // Releases any owned block, then claims Size bytes with the flag word
  // MemType; the node owns the new block.  Returns it (null when Size is 0 or
  // the claim fails).
  void* CreateData(uint32_t MemType, int32_t Size);
  // Releases the block when the node owns it; the node has no data afterwards.
  void ReleaseData();
  // Releases any owned block, then carries pData; with AutoRelease the node
  // releases it later.
  void LinkData(void* pData, bool AutoRelease);

  // The first node after this one (forward; backward for the Reverse form),
  // up to the end of the list or back round to this node, whose data is
  // pData.  This node is never tested: it serves as the head.
  tQFDLList* FindNodeWithData(const void* pData);
  tQFDLList* FindNodeWithDataReverse(const void* pData);

  void* m_pData;
  bool m_AutoRelease;
};
