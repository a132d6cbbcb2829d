#include "Support/TestMaterials.h"

#include <new>

#include "XQMem/XQMem.h"

void TestMaterial_SetPasses(tWIIMaterial& rMaterial, const std::vector<tTEV>& Passes) {
  tXQMem::Release(rMaterial.m_WII.pTEVs);
  rMaterial.m_WII = tWIIMaterial::tPasses{0, nullptr};
  if (Passes.empty()) return;
  const int32_t Count = static_cast<int32_t>(Passes.size());
  void* p = tXQMem::Claim(Count * static_cast<int32_t>(sizeof(tTEV)), XQMEM_NORMAL, __LINE__, "TestMaterials");
  if (!p) return;
  tTEV* pPasses = static_cast<tTEV*>(p);
  for (int32_t i = 0; i < Count; ++i) new (&pPasses[i]) tTEV(Passes[static_cast<size_t>(i)]);
  rMaterial.m_WII = tWIIMaterial::tPasses{Count, pPasses};
}
