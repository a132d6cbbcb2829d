// Registry files: arbitrary bytes as "QF.reg", then every key of the table
// read as a string and as an integer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Support/QuietAsserts.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {
// Parses the input into a table held by the global g_MSSystem, where look-ups by key alone can
// find it, then reads it by entry and by the fixed key list. The global is copied first and put
// back at the end.
QFDEBUG_QUIET_ASSERTS();

const char* const kKeys[] = {"warninglevel", "debuglog", "User", "mcardassetpath", "mcardiconpath",
                             "mcardbannerpath", "mcardiconspeed", "ambient", "GPI", "soaktest"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  // The spare bytes past the input start as zero, and the parser is told only Size.
  std::vector<char> Buffer(Size + QFSYS_CONFIG_SPARE);
  if (Size) std::memcpy(Buffer.data(), pData, Size);
  tMSSystem Saved = g_MSSystem;
  g_MSSystem.pRegistry = QFSys_ParseConfig(g_MSSystem.NumRegs, Buffer.data(), static_cast<int32_t>(Size));
  // Checked before the count bounds the walk over the table.
  if (g_MSSystem.NumRegs < 0 || g_MSSystem.NumRegs > 256) std::abort();
  size_t Sum = 0;
  for (int32_t i = 0; i < g_MSSystem.NumRegs; ++i) {
    const tQFSys_Registry& e = g_MSSystem.pRegistry[i];
    Sum += std::strlen(e.pID);
    if (e.pData) Sum += std::strlen(e.pData);
    Sum += QFSys_GetRegInt(e.pID, 0);
    if (const char* p = QFSys_GetRegString(e.pID, "")) Sum += std::strlen(p);
  }
  for (const char* pKey : kKeys) {
    if (const char* p = QFSys_GetRegString(pKey, "")) Sum += std::strlen(p);
    Sum += QFSys_GetRegInt(pKey, 0);
  }
  // Must precede the restore, which overwrites the pointer to the parsed table.
  tXQMem::Release(g_MSSystem.pRegistry);
  g_MSSystem = Saved;
  return Sum == 0xFFFFFFFF ? 1 : 0;
}
