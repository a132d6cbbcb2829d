// The profile-name keyboard's two file loads in the screen suites: the real
// loading manager (started once, on its own thread), the loads held pending
// while a test looks at a busy keyboard, then let go and finished.
//
//   KeyboardLoads_Hold();                        // BusyLoadingFiles() is true
//   KeyboardLoads_Finish();                      // ... and false again
//   tKeyboardManager::Get()->Reset(false);       // the handles dropped
#pragma once

#include <thread>

#include "Keyboard/KeyboardManager.h"
#include "LoadingManager/LoadingManager.h"
#include "Support/FileLayerFixture.h"

inline void KeyboardLoads_Start() {
  if (g_pLoadingManager) return;
  EnsureFileLayer();
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
}

// The files an earlier test loaded (or failed to find) stay in the loading
// manager's cache, and a repeated request would share that finished load:
// the keyboard (closed) drops its handles and the cache lets the files go
// first, so the requests are new loads, held.
inline void KeyboardLoads_Hold() {
  KeyboardLoads_Start();
  tKeyboardManager::Get()->Reset(false);
  g_pLoadingManager->FileCacheFlush();
  g_pLoadingManager->SuspendLoading(true);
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
