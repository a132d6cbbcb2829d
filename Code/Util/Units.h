// The frame-rate globals, refreshed once a frame by the main loop.
//
//   Units_SetFPS(1000.0f / FrameMS);             // the main loop, once a frame
//   vPos += vVelocity * g_fInvFrameTime;         // speeds are per second
//
// Code that reads them during a frame sees the rate of the frame that just
// ended.  Before the first call they describe 60 frames a second, except
// g_FramesPerSecond, which starts at 1.0.  Main thread only.
#pragma once

extern float g_FramesPerSecond;  // frames per second
extern float g_fFrameTime;       // milliseconds per frame
extern float g_fInvFrameTime;    // seconds per frame: the time step

// Sets the three globals from fFps and the engine's animation frame rate
// (g_QFAnimFPS) to 30.0.
void Units_SetFPS(float fFps);
