// The credits list: arbitrary bytes parsed as "credits.txt"; the rows stay
// within their count and every text lies inside the text block, terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Screen/ScreenCredits.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();

// The block's bytes used: every text and its terminator lie before the end
// of the last text.
void CheckText(const char* pLine, const char* pBlock, const char* pEnd) {
  if (!pLine) return;
  if (pLine < pBlock || pLine >= pEnd) std::abort();
  const size_t Room = static_cast<size_t>(pEnd - pLine);
  if (strnlen(pLine + 1, Room - 1) >= Room - 1) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 18)) return 0;
  tScreenCredits::Parse(pData, static_cast<int32_t>(Size));
  if (tScreenCredits::m_NumLines < 0) std::abort();
  if (tScreenCredits::m_NumLines > 0) {
    const char* pBlock = tScreenCredits::m_pCreditsQFText;
    const char* pEnd = pBlock + tScreenCredits::m_TextBytes;
    for (int32_t Row = 0; Row < tScreenCredits::m_NumLines; ++Row) {
      if (!tScreenCredits::m_ppLines[Row]) std::abort();
      CheckText(tScreenCredits::m_ppLines[Row], pBlock, pEnd);
      CheckText(tScreenCredits::m_ppLines2[Row], pBlock, pEnd);
    }
  }
  tScreenCredits::Release();
  return 0;
}
