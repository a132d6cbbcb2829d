// The output aspect and the projection state that every drawing path
// switches between: the screen module defines them, and the layers that draw
// below it (cameras, 2D, text, materials, meshes) and the system's settings
// call them, so this header includes nothing of the engine and sits below
// them all.
//
//   MSScreen_Set2D(true, true);       // 2D: 640 × 480 units, squashed on a 16:9 console
//   ... 2D drawing ...
//   MSScreen_Set3D();                 // the current camera's projection
//   ... the caller loads its own position matrix and draws ...
//
// The projection and the cull mode are cached: a switch to the mode already
// in force, or to the cull mode last set here, sends nothing.  Code that sets
// the projection or the cull mode behind the cache calls MSScreen_SetDirty.
// Main thread only.
#pragma once

#include "Platform/GX.h"

// True when the console is set to 16:9 output.  The setting is read once: on
// the console before the program's entry, here at the first use (the console
// layer's settings come from the command line, after static initialisation).
bool MSScreen_IsWideScreen();
// Reads the console's aspect setting again: for tests that change it.
void MSScreen_ReadAspectSetting();
// The squash of 4:3 drawing into the middle of a 16:9 picture (on at load);
// it takes effect only on a 16:9 console.
void MSScreen_EnableWideScreenSquash(bool bEnable);
bool MSScreen_GetWideScreenSquashEnabled();

// The 2D projection: the frame buffer in pixels, or the render target's size
// while one is set.  With WideScreenSquash on a 16:9 console (squash enabled)
// the 640 units fill the middle three quarters of the picture.  The position
// matrix slot 0 becomes the identity.  The current camera's fog is switched
// off with DisableFog, else to the camera's own setting; culling goes off.
void MSScreen_Set2D(bool WideScreenSquash, bool DisableFog);
// The current camera's projection (loaded only when the mode is not 3D
// already) and the camera's own fog setting.  The position matrix is left to
// the caller.
void MSScreen_Set3D();
// Forgets the projection cache: the next switch sends its projection again.
void MSScreen_SetDirty();
// Sends the cull mode only when it differs from the one last set here.
void MSScreen_SetCullMode(GXCullMode Mode);
// The projection state as at load (no mode, no cull mode set, squash
// enabled): for tests that start the graphics layer afresh.
void MSScreen_ResetProjectionState();
