// A log of the starts of the neighbours that the engine's start-up, reset
// and disc-error handling call: the screen, the input manager, the
// Home-button menu, the movie module and the post-processing set-ups, all
// real modules.  A start joins the log when it is first seen to have
// happened (at the latest when the log is read), in the start-up's order.
// The fake replaces no placeholder.
//
//   FakeNeighbours_Reset();
//   ...
//   FakeNeighbours_Log().m_Started;   // {"QFScreen_Initialise", ...}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tFakeNeighboursLog {
  std::vector<std::string> m_Started;    // start-ups of the neighbours, in order
};

// Everything back to its start: an empty log, with the starts already made
// counted as seen.
void FakeNeighbours_Reset();
const tFakeNeighboursLog& FakeNeighbours_Log();
