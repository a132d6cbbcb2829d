#include "Support/Fakes/FakeProgressionNeighbours.h"

#include <map>
#include <tuple>

#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenPuzzleSelect.h"

namespace {
struct tState {
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> m_Names;
  std::vector<FakeLeaderboardEntry> m_Entries;
  int32_t m_PuzzleUnlocks = 0;
};
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
}  // namespace

void FakeProgressionNeighbours_Reset() {
  tState& r = State();
  r.m_Names.clear();
  r.m_Entries.clear();
  r.m_PuzzleUnlocks = 0;
}

void FakeLeaderboard_SetName(int32_t SeriesIndex, int32_t Row, int32_t Column, const std::string& Name) {
  State().m_Names[{SeriesIndex, Row, Column}] = Name;
}
std::vector<FakeLeaderboardEntry> FakeLeaderboard_Entries() { return State().m_Entries; }

void tScreenLeaderboard::RegisterLocalScore(int32_t SeriesIndex, int32_t Column, const char* pName, int32_t Score,
                                            int32_t Difficulty, bool bQuest) {
  State().m_Entries.push_back({SeriesIndex, Column, pName ? pName : "", Score, Difficulty, bQuest});
}

const char* tScreenLeaderboard::GetLocalScore(int32_t SeriesIndex, int32_t Row, int32_t Column) {
  const auto It = State().m_Names.find({SeriesIndex, Row, Column});
  return It != State().m_Names.end() ? It->second.c_str() : "";
}

int32_t FakePuzzleSelect_UnlockCount() { return State().m_PuzzleUnlocks; }
void tScreenPuzzleSelect::UnlockPuzzles() { ++State().m_PuzzleUnlocks; }
