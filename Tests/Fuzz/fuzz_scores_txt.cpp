// The local leaderboards' default entries: arbitrary bytes read as
// "Scores.txt" (with the spare zero byte the file read adds); the reading
// always returns, and every record afterwards has its name terminated inside
// its field and a rank within the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Screen/ScreenLeaderboard.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  static const bool s_bTables = (tScreenLeaderboard::InitialisePreLoad(), true);
  (void)s_bTables;
  tScreenLeaderboard::ClearScores();
  std::vector<char> Text(pData, pData + Size);
  Text.push_back(0);
  tScreenLeaderboard::ReadDefaultScores(Text.data(), static_cast<int32_t>(Size));
  for (int32_t Table = 0; Table < tScreenLeaderboard::NUM_TABLES; ++Table)
    for (int32_t Column = 0; Column < tScreenLeaderboard::NUM_COLUMNS; ++Column)
      for (int32_t Row = 0; Row < tScreenLeaderboard::NUM_RANKS; ++Row) {
        const tScreenLeaderboard::tScores* pEntry = tScreenLeaderboard::GetLocalScore(Table, Row, Column);
        if (!pEntry || strnlen(pEntry->szPlayerName, tScreenLeaderboard::NAME_SIZE) >= tScreenLeaderboard::NAME_SIZE)
          std::abort();
        if (pEntry->iRank < 0 || pEntry->iRank > tScreenLeaderboard::NUM_RANKS) std::abort();
      }
  return 0;
}
