// Recording fakes of the neighbours that the engine's start-up, reset and
// disc-error handling call and that are not built yet: the Home-button menu,
// and the post-processing start-up.  Links in place of their placeholders
// (QFScreen/WII/MSScreenHomeMenuPlaceholder.cpp and
// MSPostProcessPlaceholder.cpp).  The screen, the input manager and the movie
// module are the real modules: their starts join the log when they are first
// seen to have happened.
//
//   FakeNeighbours_Reset();
//   FakeScreen_SetHomeMenuActive(true);   // the Home menu is open
//   ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tFakeNeighboursLog {
  std::vector<std::string> m_Started;    // start-ups of the neighbours, in order
};

// Everything back to its start: empty log, no Home menu, no movie.
void FakeNeighbours_Reset();
const tFakeNeighboursLog& FakeNeighbours_Log();

void FakeScreen_SetHomeMenuActive(bool bActive);
