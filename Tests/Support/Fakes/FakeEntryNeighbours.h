// Recording fakes of the neighbours that the engine's start-up, reset and
// disc-error handling call and that are not built yet: the post-processing
// start-up and the movie player.  Links in place of their placeholders
// (MSPostProcessPlaceholder.cpp and QFFMV).  The screen, the input manager
// and the Home-button menu are the real modules: their starts join the log
// when they are first seen to have happened.
//
//   FakeNeighbours_Reset();
//   ...
//   EXPECT_EQ(FakeNeighbours_Log().m_MovieResets, 1);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tFakeNeighboursLog {
  int32_t m_MovieResets = 0;
  std::vector<std::string> m_Started;    // start-ups of the neighbours, in order
};

// Everything back to its start: empty log, no movie.
void FakeNeighbours_Reset();
const tFakeNeighboursLog& FakeNeighbours_Log();

void FakeFMV_SetState(int32_t State);
// What tQFFMV::OpenStream answers: the opener's stream (made with the
// engine's new form, since the caller deletes it so), or null without one.
#include "QFFMV/QFFMV.h"
typedef tQFFMV::tStream* (*tFakeStreamOpener)(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS);
void FakeFMV_SetOpener(tFakeStreamOpener pOpener);
