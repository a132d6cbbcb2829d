// The profile-name keyboard's two file loads in the screen suites: the real
// loading manager (started once, on its own thread), the loads held pending
// while a test looks at a busy keyboard, then let go and finished.
//
//   KeyboardLoads_Hold();                        // BusyLoadingFiles() is true
//   (KeyboardLoads_Suspend(): the same, the loads left for the code to ask)
//   KeyboardLoads_Finish();                      // ... and false again
//   tKeyboardManager::Get()->Reset(false);       // the handles dropped
#pragma once

#include <thread>

#include "Keyboard/KeyboardManager.h"
#include "LoadingManager/LoadingManager.h"
#include "Screen/BackgroundLoads.h"
#include "Support/FileLayerFixture.h"

inline void KeyboardLoads_Start() {
  if (g_pLoadingManager) return;
  EnsureFileLayer();
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
}

// Loading suspended, with nothing of the keyboard's files left over: the
// files an earlier test loaded (or failed to find) stay in the loading
// manager's cache, or are still loading, and a repeated request would share
// that load.  The keyboard (closed) drops its handles, the loads under way
// finish and the cache lets the files go, so the keyboard's next requests
// are new loads, held.
inline void KeyboardLoads_Suspend() {
  KeyboardLoads_Start();
  tKeyboardManager::Get()->Reset(false);
  g_pLoadingManager->SuspendLoading(false);
  BackgroundLoads_Finish();
  g_pLoadingManager->FileCacheFlush();
  g_pLoadingManager->SuspendLoading(true);
}

inline void KeyboardLoads_Hold() {
  KeyboardLoads_Suspend();
  tKeyboardManager::LoadResourceFiles();
}

// Lets the loads run and waits (by polling the files, not the clock) until
// neither is pending.
inline void KeyboardLoads_Finish() {
  KeyboardLoads_Start();
  g_pLoadingManager->SuspendLoading(false);
  while (tKeyboardManager::BusyLoadingFiles()) {
    g_pLoadingManager->Update();
    std::this_thread::yield();
  }
  g_pLoadingManager->Update();
}
