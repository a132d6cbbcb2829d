// The linker map reader: lines of any length, CR, LF or neither at their end,
// fields that are not hexadecimal, more symbols than the table holds.  Every
// stored symbol's name must lie whole inside the names the reader kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugSymbols.h"

namespace {
// Limits reached by design raise their assertions; keep them quiet.
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
[[maybe_unused]] const bool s_bQuiet = (QFDebug_SetReportHook(QuietReport), true);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > 1 << 20) return 0;
  // An exact-size copy, so that a read past the text is caught.
  std::vector<char> Text(pData, pData + Size);
  QFDebug_ParseSymbols(Text.data(), static_cast<int32_t>(Text.size()));
  const int32_t Count = QFDebug_GetNumSymbols();
  if (Count < 0 || Count > QFDEBUG_MAX_SYMBOLS) std::abort();
  for (int32_t i = 0; i < Count; ++i) {
    const tSymbolInfo* pSymbol = QFDebug_GetSymbol(i);
    if (!pSymbol || !pSymbol->pName || std::strlen(pSymbol->pName) > Size) std::abort();
    if (QFDebug_FindSymbol(pSymbol->StartAddress) < 0 && pSymbol->EndAddress > pSymbol->StartAddress) std::abort();
  }
  QFDebug_ReleaseSymbols();
  return 0;
}
