// Recording fakes of the neighbours that the engine's start-up, reset and
// disc-error handling call: the screen, the input users and the movie
// player.  Links in place of the placeholders of QFScreen/WII
// (MSScreenPlaceholder.cpp), QFInput and QFFMV.  The aspect is the screen
// module's own (MSScreen_IsWideScreen), which tests choose through the
// console settings (Support/TestSettings.h).
//
//   FakeNeighbours_Reset();
//   FakeScreen_SetFadeFrames(3);      // the reset fade completes on its third step
//   ...
//   EXPECT_EQ(FakeNeighbours_Log().m_MSReady, 10);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tFakeNeighboursLog {
  int32_t m_QFReady = 0;        // QFScreen_Ready calls
  int32_t m_MSReady = 0;        // MSScreen_Ready calls
  int32_t m_FadeSteps = 0;      // MSScreen_ResetFade (false) calls
  int32_t m_FadeFinishes = 0;   // MSScreen_ResetFade (true) calls
  float m_Gamma = 0.0f;         // the last QFScreen_SetGamma
  int32_t m_GammaSets = 0;
  std::vector<int32_t> m_DriveMessages;  // MSScreen_DisplayDriveStatusErrorMessage states
  int32_t m_VibrateStops[8] = {};        // Vibrate (0.0, 0) per user
  int32_t m_OtherVibrates = 0;
  int32_t m_MovieResets = 0;
  std::vector<std::string> m_Started;    // start-ups of the neighbours, in order
};

// Everything back to its start: empty log, fade complete on its first step,
// no Home menu, no movie.
void FakeNeighbours_Reset();
const tFakeNeighboursLog& FakeNeighbours_Log();

void FakeScreen_SetFadeFrames(int32_t Frames);
void FakeScreen_SetHomeMenuActive(bool bActive);
void FakeFMV_SetState(int32_t State);
