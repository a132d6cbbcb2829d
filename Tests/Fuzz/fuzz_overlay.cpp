// Overlay files: arbitrary bytes through the overlay's memory load, then the
// viewport in every fit mode and the release.  Every link of a loaded
// overlay points inside its own arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Overlay/Overlay.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();

template <class T>
void Inside(const T* p, const T* pFirst, size_t Count) {
  if (p && (p < pFirst || p >= pFirst + Count)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  tOverlay* p = tOverlay::LoadFromMemory(pData, static_cast<uint32_t>(Size), "fuzz.dat");
  if (!p) return 0;
  const tOverlay::tNode* pNodes = p->m_pNodes.get();
  for (uint32_t n = 0; n < p->m_NumNodes; ++n) {
    const tOverlay::tNode& r = pNodes[n];
    for (const tOverlay::tNode* pLink : {r.m_pParent, r.m_pSibling, r.m_pChild, r.m_pNextInGroup, r.m_pPrevSelectable,
                                         r.m_pNextSelectable, r.m_pClipNode})
      Inside(pLink, pNodes, p->m_NumNodes);
    Inside(r.m_pGroup, p->m_pGroups.data(), p->m_pGroups.size());
    if (r.m_pPos.size() != p->m_NumFrames || r.m_pBounds.size() != p->m_NumFrames) std::abort();
  }
  if (p->m_pDrawOrder.size() != size_t(p->m_NumFrames) * p->m_NumNodes) std::abort();
  for (uint32_t Mode : {0x00u, 0x40u, 0x80u, 0xC0u, 0x41u, 0x92u, 0x58u})
    p->SetViewport(1280.0f, 720.0f, 640.0f, 480.0f, Mode);
  tOverlay::Release(p);
  return 0;
}
