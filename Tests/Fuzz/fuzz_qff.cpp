// The sound definition file: arbitrary bytes as "Vantrel/WII.QFF" through the
// engine's parser, then FindType of every type and FindVar of every variable
// name found.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QFSnd/QFSndData.h"
#include "Support/QuietAsserts.h"
#include "XQMem/XQMem.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  void* pImage = tXQMem::Claim(static_cast<int32_t>(Size ? Size : 1), XQMEM_NORMAL, __LINE__, "fuzz_qff.cpp");
  if (!pImage) return 0;
  if (Size) std::memcpy(pImage, pData, Size);
  tQFSnd_QFFHeader* pQFF = tQFSnd_QFFHeader::Parse(static_cast<unsigned char*>(pImage), static_cast<int32_t>(Size), nullptr);
  if (!pQFF) return 0;
  size_t Sum = 0;
  for (int32_t t = 0; t < pQFF->m_NumTypes; ++t) {
    tQFSnd_Type& Type = pQFF->m_Types[t];
    // No module is registered: every type answers null.
    if (pQFF->FindType(Type.m_ID) != nullptr) __builtin_trap();
    for (int32_t i = 0; i < Type.m_pVars->m_NumVars; ++i) {
      tQFSnd_Variable* pVar = nullptr;
      const char* pName = Type.m_pVars->m_Vars[i].m_pName;
      const int32_t Slot = Type.m_pVars->FindVar(pName, pVar);
      // Look-ups compare 127 characters: a longer name finds nothing, or a
      // variable named by its first 127 characters.
      if (std::strlen(pName) > 127) continue;
      if (Slot < 0 || Slot > i || !pVar) __builtin_trap();
      Sum += std::strlen(pVar->m_pName);
      if ((pVar->m_Flags & QFSND_VAR_STRING) && pVar->m_Value.m_pString) Sum += std::strlen(pVar->m_Value.m_pString);
    }
  }
  tQFSnd_QFFHeader::Release(pQFF);
  return Sum == 0xFFFFFFFF ? 1 : 0;
}
