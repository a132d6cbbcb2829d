#include "Support/Fakes/FakeProgressionNeighbours.h"

#include <algorithm>
#include <map>

#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Screen/ScreenPuzzleSelect.h"

namespace {
struct tState {
  bool m_bJigsaws = false;
  // The jigsaws handed out, each with the call that answered it; never
  // released while the program runs, so pointers stay valid.
  std::map<const JigsawLogic*, FakeJigsawCall> m_Jigsaws;
  std::vector<FakeJigsawCall> m_GetCalls;
  std::vector<FakeJigsawCall> m_UnlockCalls;
  int32_t m_PiecesLeft = 0;
  std::vector<int32_t> m_PiecesLeftCalls;
  int32_t m_PuzzleUnlocks = 0;
  // The jigsaws (series, index, square flag) that answer locked.
  std::vector<FakeJigsawCall> m_Locked;
  std::vector<int32_t> m_Prepared = {-1, -1, -1};
  bool m_bPuzzleReady = true;
};
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
}  // namespace

void FakeProgressionNeighbours_Reset() {
  tState& r = State();
  r.m_bJigsaws = false;
  r.m_GetCalls.clear();
  r.m_UnlockCalls.clear();
  r.m_PiecesLeft = 0;
  r.m_PiecesLeftCalls.clear();
  r.m_PuzzleUnlocks = 0;
  r.m_Locked.clear();
  r.m_Prepared = {-1, -1, -1};
  r.m_bPuzzleReady = true;
}

void FakeJigsaw_SetAvailable(bool bAvailable) { State().m_bJigsaws = bAvailable; }
std::vector<FakeJigsawCall> FakeJigsaw_GetCalls() { return State().m_GetCalls; }
std::vector<FakeJigsawCall> FakeJigsaw_UnlockCalls() { return State().m_UnlockCalls; }
void FakeJigsaw_SetPiecesLeft(int32_t Pieces) { State().m_PiecesLeft = Pieces; }
std::vector<int32_t> FakeJigsaw_PiecesLeftCalls() { return State().m_PiecesLeftCalls; }

JigsawLogic* JigsawManager::GetJigsaw(int32_t Index, int32_t Series, bool bIsSquare) {
  tState& r = State();
  const FakeJigsawCall Call{Index, Series, bIsSquare};
  r.m_GetCalls.push_back(Call);
  if (!r.m_bJigsaws) return nullptr;
  JigsawLogic* pJigsaw = new JigsawLogic();
  r.m_Jigsaws[pJigsaw] = Call;
  return pJigsaw;
}

int32_t JigsawManager::NumJigsawsPiecesLeftForSeries(int32_t Series) {
  State().m_PiecesLeftCalls.push_back(Series);
  return State().m_PiecesLeft;
}

void FakeJigsaw_SetLocked(int32_t Series, int32_t Index, bool bIsSquare, bool bLocked) {
  std::vector<FakeJigsawCall>& rLocked = State().m_Locked;
  const FakeJigsawCall Key{Index, Series, bIsSquare};
  std::erase(rLocked, Key);
  if (bLocked) rLocked.push_back(Key);
}

bool JigsawManager::IsLocked(int32_t Series, int32_t Index, bool bIsSquare) {
  const std::vector<FakeJigsawCall>& rLocked = State().m_Locked;
  const FakeJigsawCall Key{Index, Series, bIsSquare};
  return std::find(rLocked.begin(), rLocked.end(), Key) != rLocked.end();
}

bool JigsawLogic::UnlockAPiece() {
  tState& r = State();
  const auto It = r.m_Jigsaws.find(this);
  if (It == r.m_Jigsaws.end()) return false;
  r.m_UnlockCalls.push_back(It->second);
  return true;
}

int32_t FakePuzzleSelect_UnlockCount() { return State().m_PuzzleUnlocks; }
void tScreenPuzzleSelect::UnlockPuzzles() { ++State().m_PuzzleUnlocks; }
std::vector<int32_t> FakePuzzleSelect_Prepared() { return State().m_Prepared; }
void FakePuzzleSelect_SetReady(bool bReady) { State().m_bPuzzleReady = bReady; }
void tScreenPuzzleSelect::PreparePuzzle(int32_t Series, int32_t Index, int32_t Kind) {
  State().m_Prepared = {Series, Index, Kind};
}
void tScreenPuzzleSelect::ReleasePuzzle() {}
bool tScreenPuzzleSelect::IsSelectedPuzzleReady() { return State().m_bPuzzleReady; }
const char* tScreenPuzzleSelect::GetSelectedPuzzleImagePath() { return ""; }
