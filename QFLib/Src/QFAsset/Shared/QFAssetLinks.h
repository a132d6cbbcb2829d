// The reference links that assets and chunks both keep: each has a parent it
// refers to (m_pRefParent) and a list of referrers (m_pRefChild, then along
// the referrers' m_pRefSibling).
#pragma once

// Takes rNode out of its parent's referrers; answers whether the parent has
// referrers left.
template <class T>
bool QFAsset_UnlinkReferrer(T& rNode) {
  T* pParent = rNode.m_pRefParent;
  for (T** ppLink = &pParent->m_pRefChild; *ppLink; ppLink = &(*ppLink)->m_pRefSibling) {
    if (*ppLink == &rNode) {
      *ppLink = rNode.m_pRefSibling;
      break;
    }
  }
  rNode.m_pRefSibling = nullptr;
  rNode.m_pRefParent = nullptr;
  return pParent->m_pRefChild != nullptr;
}

// Cuts every referrer of rNode loose (rNode is going away); pForget runs on
// each one.
template <class T, class F>
void QFAsset_ForgetReferrers(T& rNode, F pForget) {
  for (T* p = rNode.m_pRefChild; p;) {
    T* pNext = p->m_pRefSibling;
    p->m_pRefParent = nullptr;
    p->m_pRefSibling = nullptr;
    pForget(*p);
    p = pNext;
  }
  rNode.m_pRefChild = nullptr;
}
