// The frame-rate globals.
#include "Util/Units.h"

#include "QFAnim/QFAnim.h"

float g_FramesPerSecond = 1.0f;
float g_fFrameTime = 1000.0f / 60.0f;
float g_fInvFrameTime = 1.0f / 60.0f;

// fFps must not be zero, as both times divide by it; 50 gives 20 ms and 0.02 s.
void Units_SetFPS(float fFps) {
  g_FramesPerSecond = fFps;
  g_fFrameTime = 1000.0f / fFps;
  g_fInvFrameTime = 1.0f / fFps;
  g_QFAnimFPS = 30.0f;
}
