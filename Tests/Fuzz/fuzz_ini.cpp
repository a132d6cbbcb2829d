// INI files: arbitrary bytes as an INI file, then every section and variable
// read with GetString and GetInteger.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Support/QuietAsserts.h"
#include "QFIni/QFIni.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  // The 1 MiB cap also keeps the narrowing of Size to int32_t in range.
  if (Size > (1u << 20)) return 0;
  tQFIni Ini;
  Ini.Parse(reinterpret_cast<const char*>(pData), static_cast<int32_t>(Size));
  size_t Sum = 0;
  for (tQFIni::tSection* pSection = Ini.GetFirstSection(); pSection; pSection = pSection->GetNextSection()) {
    Sum += std::strlen(pSection->GetName());
    // Any non-null result passes, so sections sharing a name do not trap.
    if (Ini.GetSection(pSection->GetName()) == nullptr) __builtin_trap();
    for (tQFIni::tVariable* pVar = pSection->GetFirstVariable(); pVar; pVar = pVar->GetNextVariable()) {
      Sum += std::strlen(pVar->GetName());
      if (pVar->GetString()) Sum += std::strlen(pVar->GetString());
      if (pVar->GetComment()) Sum += std::strlen(pVar->GetComment());
      // Through uint32_t a negative value is not sign-extended: -1 adds 4294967295.
      Sum += static_cast<uint32_t>(pVar->GetInteger());
      if (pSection->GetVariable(pVar->GetName()) == nullptr) __builtin_trap();
    }
  }
  // The result depends on Sum, so the optimiser cannot drop the reads that feed it.
  return Sum == 0xFFFFFFFF ? 1 : 0;
}
