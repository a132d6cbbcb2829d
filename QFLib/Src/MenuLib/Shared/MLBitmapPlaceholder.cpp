// Placeholder of the menu bitmaps until they are built: one record per path,
// frame count and rate, without pictures (0 wide and high), that goes with
// its last usage; drawing draws nothing.
#include <strings.h>

#include <cstring>

#include "MenuLib/MLBitmap.h"
#include "XQMem/XQMem.h"

namespace {

// The records made, with what they were asked for.
struct tEntry {
  tMLBitmap* m_pMap;
  char m_Name[64];
  int32_t m_Frames;
  int32_t m_FPS;
  tEntry* m_pNext;
};
tEntry* s_pEntries = nullptr;

}  // namespace

tMLBitmap* tMLBitmap::MakeOrFind(const char* pBitmapName, int32_t Frames, int32_t FPS) {
  const char* pName = pBitmapName ? pBitmapName : "";
  for (tEntry* p = s_pEntries; p; p = p->m_pNext) {
    if (p->m_Frames == Frames && p->m_FPS == FPS && strcasecmp(p->m_Name, pName) == 0) {
      ++p->m_pMap->m_UsageCount;
      return p->m_pMap;
    }
  }
  tMLBitmap* pMap = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBitmap;
  tEntry* pEntry = static_cast<tEntry*>(tXQMem::Claim(sizeof(tEntry), XQMEM_NORMAL, __LINE__, "MLBitmap entry"));
  if (!pMap || !pEntry) {
    if (pEntry) tXQMem::Release(pEntry);
    return pMap;
  }
  pEntry->m_pMap = pMap;
  std::strncpy(pEntry->m_Name, pName, sizeof(pEntry->m_Name) - 1);
  pEntry->m_Name[sizeof(pEntry->m_Name) - 1] = '\0';
  pEntry->m_Frames = Frames;
  pEntry->m_FPS = FPS;
  pEntry->m_pNext = s_pEntries;
  s_pEntries = pEntry;
  return pMap;
}

void tMLBitmap::DecRef() {
  if (--m_UsageCount > 0) return;
  for (tEntry** pp = &s_pEntries; *pp; pp = &(*pp)->m_pNext) {
    if ((*pp)->m_pMap != this) continue;
    tEntry* pGone = *pp;
    *pp = pGone->m_pNext;
    tXQMem::Release(pGone);
    break;
  }
  QFDelete(this);
}

float tMLBitmap::GetWidth() const { return 0.0f; }

float tMLBitmap::GetHeight() const { return 0.0f; }

tQFBitmap* tMLBitmap::GetQFBitmap(tMLState) const { return nullptr; }

void tMLBitmap::Draw(float, float, tMLState, uint32_t) const {}

void tMLBitmap::DrawScaled(float, float, float, float, tMLState, uint32_t) const {}
