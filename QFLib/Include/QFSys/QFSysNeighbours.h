// What the engine's start-up, reset and disc-error handling call of modules
// that are not built yet.
//
// Each group below belongs to the module named above it, and has a
// placeholder definition in that module's own folder (a file named
// "...Placeholder.cpp") that does the least the engine needs: start-ups do
// nothing, the input manager has 8 users that do not vibrate, there is no
// sound, no movie and no Home menu, and presenting a frame runs the frame's
// system checks, waits for the next frame at the display rate and fires
// g_QFCB_FrameSwap.  When a module is built, its group moves to the module's
// own header and its placeholder source is deleted.
#pragma once

#include "QFAsset/QFAssetEx.h"

#include <cstdint>

#include "QFFMV/QFFMV.h"

// ---------------------------------------------------------------------------
// Screen (QFScreen, QF2D, QFFont, MSPostProcess, the Home menu)
// ---------------------------------------------------------------------------
void QFScreen_Initialise(bool bFlag);
// Ends the frame: hands finished loads on, runs the reset and drive-status
// checks, presents the frame at the next retrace and fires g_QFCB_FrameSwap.
void QFScreen_Ready();
void QFScreen_SetGamma(float Gamma, bool bFlag);
// Presents a frame from the console half (the disc-error message loop): the
// reset check, the next retrace and g_QFCB_FrameSwap.
void MSScreen_Ready();
// Steps the fade-out before a reset (bFinish completes it); true once the
// fade is complete.
bool MSScreen_ResetFade(bool bFinish);
// The disc-error texts: no disc, wrong disc, cannot read, fatal.
void MSScreen_SetDiskErrorMessages(const char** ppMessages);
// Draws the text for a drive state.
void MSScreen_DisplayDriveStatusErrorMessage(int32_t DriveState);
// True when the console is set to 16:9 output.
bool MSScreen_IsWideScreen();
void MSScreenHomeMenu_Initialise();
// True while the Home-button menu is open.
bool MSScreenHomeMenu_IsActive();
void QF2D_Initialise();
void QFFont_Initialise(int32_t NumChars);
void MSPostProcess_Initialise();

class tZNSplineModel {
 public:
  static void Initialise();
};

// ---------------------------------------------------------------------------
// Animation (QFAnim, QFAnimBlender)
// ---------------------------------------------------------------------------
void QFAnim_Initialise();
void QFAnimBlender_Initialise();

// ---------------------------------------------------------------------------
// Particles (QFParticle)
// ---------------------------------------------------------------------------
class tQFModelEmitter {
 public:
  static void Initialise();
};
class tWIISpriteEmitter {
 public:
  static void Initialise();
};
class tWIIPointEmitter {
 public:
  static void Initialise();
};
class tQFForce {
 public:
  static void Initialise();
};
class tQFPlane {
 public:
  static void Initialise();
};
class tQFPolygon {
 public:
  static void Initialise();
};

// ---------------------------------------------------------------------------
// World (QFWorld)
// ---------------------------------------------------------------------------
class tQFWorldNode_List {
 public:
  static void Initialise();
};
class tQFWorldAPI_BBXPortal {
 public:
  static void Initialise();
};
class tQFWorldAPI_BoundingBox {
 public:
  static void Initialise();
};
class tQFWorldAPI_BoundingSphere {
 public:
  static void Initialise();
};

// ---------------------------------------------------------------------------
// Asset types of the asset browser and the generic assets (QFAsset)
// ---------------------------------------------------------------------------
class tQFAssetDebug {
 public:
  static void Initialise();
};

// ---------------------------------------------------------------------------
// Input (QFInput)
// ---------------------------------------------------------------------------
class tQFInput {
 public:
  enum : int32_t { NUM_USERS = 8 };

  // One logical player.
  class tUser {
   public:
    virtual ~tUser() = default;
    // Strength 0.0 and time 0 stop the vibration.
    virtual void Vibrate(float Strength, int32_t Time) = 0;
  };

  // The input manager, created on the first call.
  static tQFInput* Get();
  virtual ~tQFInput() = default;
  // User 0 to 7.
  virtual tUser* GetUser(int32_t Index) = 0;
};

// ---------------------------------------------------------------------------
// Sound (QFSnd)
// ---------------------------------------------------------------------------
class tQFSnd {
 public:
  // True once the sound interface exists.
  static bool Created();
  // The sound interface, created on the first call.
  static tQFSnd* Get();
  virtual ~tQFSnd() = default;
  // Pauses (true) or resumes every sound of an effect, or every sound (null).
  virtual void PauseAll(const char* pEffect, bool bPause) = 0;
};

// ---------------------------------------------------------------------------
// Movies (QFFMV)
// ---------------------------------------------------------------------------
// tQFFMV (Initialise, GetState, Reset) is declared in "QFFMV/QFFMV.h".
