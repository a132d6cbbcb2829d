// Recording fake of the neighbour that the engine's start-up, reset and
// disc-error handling call and that is not built yet: the post-processing
// start-up.  Links in place of its placeholder (MSPostProcessPlaceholder.cpp).
// The screen, the input manager, the Home-button menu and the movie module
// are the real modules: their starts join the log when they are first seen
// to have happened.
//
//   FakeNeighbours_Reset();
//   ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tFakeNeighboursLog {
  std::vector<std::string> m_Started;    // start-ups of the neighbours, in order
};

// Everything back to its start: an empty log.
void FakeNeighbours_Reset();
const tFakeNeighboursLog& FakeNeighbours_Log();
