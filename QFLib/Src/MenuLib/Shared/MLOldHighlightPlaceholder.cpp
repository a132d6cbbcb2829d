// Placeholder of the remembered highlights until the history is built: the
// empty head record a screen holds.
#include "MenuLib/MLHistory.h"
#include "XQMem/XQMem.h"

tMLOldHighlight::tMLOldHighlight() : m_pParent(nullptr), m_HighlightLinkNum{-1, -1, -1, -1}, m_pData(nullptr), m_pNext(nullptr) {}

tMLOldHighlight::~tMLOldHighlight() {
  if (m_pData) tXQMem::Release(m_pData);
}
