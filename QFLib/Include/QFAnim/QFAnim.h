// Animation data.
#pragma once

void QFAnim_Initialise();

// The engine's animation frame rate in frames per second: 60.0 from the
// start, and the game sets it each frame.
extern float g_QFAnimFPS;
